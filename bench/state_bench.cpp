// Save states: what F5 and F7 cost on top of a frame. A save takes the
// machine and encodes it (file writing aside); a load decodes, checks every
// field and installs it. Both should stay well under a frame (20 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/state.h"

static void BM_state_capture_encode(benchmark::State& state) {
    frontend_startup();
    for (int i = 0; i < 200; ++i) frontend_frame();
    static state_record record;
    const uint64_t rom = state_rom_hash(machine_rom());
    for (auto _ : state) {
        state_capture(record);
        benchmark::DoNotOptimize(state_encode(record, rom));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 158001);
}
BENCHMARK(BM_state_capture_encode);

static void BM_state_decode_install(benchmark::State& state) {
    frontend_startup();
    for (int i = 0; i < 200; ++i) frontend_frame();
    static state_record record;
    state_capture(record);
    const std::vector<uint8_t> bytes = state_encode(record, state_rom_hash(machine_rom()));
    std::string error;
    for (auto _ : state) {
        if (!state_load_bytes(bytes.data(), bytes.size(), error)) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_state_decode_install);
