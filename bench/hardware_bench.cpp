// The frame scheduler on a drawing workload: a system ROM that draws a
// hundred strokes a frame with timer-1 ramps and BLANK from the shift
// register, then waits at the end-of-frame poll. Nearly every cycle of such
// a frame is stepped one by one in the beam's modes, the expensive part of
// emulation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "hardware/frame.h"
#include "hardware/via.h"
#include "tests/hardware/drawing_programs.h"

namespace {

bool boot_workload() {
    static const std::vector<uint8_t> rom = hw_programs::rom_image(hw_programs::workload_source());
    if (rom.size() != SYSTEM_ROM_SIZE) return false;
    via = via_state{};
    beam = beam_state{};
    beam_observer = nullptr;
    std::memset(&address_space[RAM_BASE], 0, RAM_SIZE);
    machine_use_rom(rom.data());
    machine_init();
    machine_use_rom(nullptr);
    emulate_frame();  // the first frame is the reset's first instruction
    return true;
}

template <void (*run_frame)()>
void BM_frame_drawing(benchmark::State& state) {
    if (!boot_workload()) {
        state.SkipWithError("the workload does not assemble");
        return;
    }
    uint64_t cycles = 0, stepped = 0, segments = 0;
    for (auto _ : state) {
        run_frame();
        cycles += frame_last.cycles;
        stepped += frame_last.stepped_cycles;
        segments += frame_last.segments;
    }
    state.counters["cycles_per_second"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    state.counters["stepped_share"] = cycles ? static_cast<double>(stepped) / static_cast<double>(cycles) : 0.0;
    state.counters["segments_per_frame"] =
        benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kAvgIterations);
    state.counters["cycles_per_frame"] =
        benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kAvgIterations);
}

// A frame as afterglow-run's debugger runs it while nothing stops it: called
// before every instruction, and shown every data access. What debugging
// costs; emulate_frame without the hooks pays nothing for them.
uint8_t watched_bytes[65536];
uint32_t watched_count = 0;
void debugged_frame() {
    frame_trace_hook = [](uint32_t) {};
    cpu_watch_hook = [](uint16_t address, uint8_t, bool) { watched_count += watched_bytes[address]; };
    emulate_frame();
    frame_trace_hook = nullptr;
    cpu_watch_hook = nullptr;
}

}  // namespace

// What the front end runs.
BENCHMARK(BM_frame_drawing<emulate_frame>)->Name("BM_emulate_frame_drawing");
// The cycle-by-cycle reference, for comparison.
BENCHMARK(BM_frame_drawing<emulate_frame_per_cycle>)->Name("BM_emulate_frame_per_cycle_drawing");
// Under the debugger, for comparison.
BENCHMARK(BM_frame_drawing<debugged_frame>)->Name("BM_emulate_frame_debugged_drawing");
