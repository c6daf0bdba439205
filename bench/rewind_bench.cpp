// Rewind: what keeping every frame costs, in time before each frame and in
// memory, and what one step back costs. The game is played as a person
// would: a game started, the lander turned and thrust, crashed, the title
// again; the figures are averages over such play.
#include <benchmark/benchmark.h>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/rewind.h"
#include "platform/headless.h"

namespace {

// The controls during frame `frame` of a 1,000-frame round of play.
uint32_t played(uint32_t frame) {
    frame %= 1000;
    if (frame >= 60 && frame < 64) return BUTTON_1;
    if (frame >= 120 && frame < 170) return BUTTON_LEFT | BUTTON_1;
    if (frame >= 170 && frame < 260) return BUTTON_RIGHT;
    if (frame >= 300 && frame < 420) return BUTTON_UP;
    if (frame >= 500 && frame < 504) return BUTTON_1;
    return 0;
}

void start(uint32_t warm_up) {
    headless_set_ticks(0);
    headless_set_buttons(0);
    frontend_startup();
    rewind_set_limits(REWIND_FRAME_LIMIT, REWIND_MEMORY_LIMIT);
    for (uint32_t f = 1; f <= warm_up; ++f) {
        headless_set_buttons(played(f));
        frontend_frame();
    }
}

}  // namespace

// rewind_record before each frame (the frame itself outside the timing);
// counters: the bytes a kept frame takes (its difference and bookkeeping),
// the frames kept once the history is full and its whole size then, the
// three whole records included.
static void BM_rewind_record(benchmark::State& state) {
    start(100);
    rewind_record();
    const size_t fixed = rewind_memory();
    uint32_t frame = 100;
    for (auto _ : state) {
        rewind_record();
        state.PauseTiming();
        headless_set_buttons(played(++frame));
        frontend_frame();
        state.ResumeTiming();
    }
    const uint32_t kept = rewind_frames();
    state.counters["frames_kept"] = kept;
    state.counters["bytes_per_frame"] = kept ? static_cast<double>(rewind_memory() - fixed) / kept : 0;
    state.counters["history_MiB"] = static_cast<double>(rewind_memory()) / (1 << 20);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_rewind_record)->Iterations(3000);

// The first 100 frames after start-up: the white start-up flash fading
// through the whole intensity buffer, the largest differences a game makes.
static void BM_rewind_record_startup_flash(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        start(0);
        rewind_record();
        const size_t fixed = rewind_memory();
        state.ResumeTiming();
        for (uint32_t f = 1; f <= 100; ++f) {
            frontend_frame();
            rewind_record();
        }
        state.PauseTiming();
        state.counters["bytes_per_frame"] = static_cast<double>(rewind_memory() - fixed) / 100;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_rewind_record_startup_flash)->Iterations(5);

// The frames of play at the same pace with and without keeping them: the
// whole cost of rewind to a running game.
static void BM_rewind_frames_kept(benchmark::State& state) {
    start(100);
    const bool keep = state.range(0) != 0;
    uint32_t frame = 100;
    for (auto _ : state) {
        headless_set_buttons(played(++frame));
        if (keep) rewind_record();
        frontend_frame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_rewind_frames_kept)->Arg(0)->Arg(1)->Iterations(2000);

// One step back through a full history: two differences undone, the frame
// played again, the state put back.
static void BM_rewind_step(benchmark::State& state) {
    start(100);
    for (uint32_t f = 101; f <= 1600; ++f) {
        headless_set_buttons(played(f));
        rewind_record();
        frontend_frame();
    }
    for (auto _ : state) {
        if (!rewind_step()) {
            state.SkipWithError("the history ran out");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_rewind_step)->Iterations(1000);
