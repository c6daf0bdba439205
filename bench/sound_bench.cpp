// The sound thread's work per block: audio_fill for 128 stereo frames with
// three tones, noise on two channels and an envelope running. The device
// needs a block every 2.9 ms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sound/psg.h"

static void BM_audio_fill(benchmark::State& state) {
    psg_init();
    const uint8_t setup[][2] = {
        {0, 0x1C}, {1, 0x01},  // tone A: period 284
        {2, 0x64}, {3, 0x00},  // tone B: period 100
        {4, 0x03}, {5, 0x00},  // tone C: period 3, above the sample rate
        {6, 0x01},             // noise at its fastest: four shifts per sample
        {7, 0x20},             // all tones on, noise on A and B
        {8, 0x0F}, {9, 0x0C}, {10, 0x10},  // C follows the envelope
        {11, 0x20}, {12, 0x00}, {13, 0x0E},  // triangle envelope, period 32
    };
    for (const auto& w : setup) psg_write_register(w[0], w[1]);
    int16_t out[2 * 128];
    for (auto _ : state) {
        audio_fill(nullptr, out, 128);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 128);
    state.SetLabel("128-frame block");
}
BENCHMARK(BM_audio_fill)->Unit(benchmark::kMicrosecond);
