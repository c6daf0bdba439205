// Whole frames of the front end on the headless platform: emulation,
// composition and the bookkeeping around them.
#include <benchmark/benchmark.h>

#include "frontend/core.h"
#include "frontend/frontend.h"

static void BM_frontend_frame(benchmark::State& state) {
    frontend_startup();
    for (auto _ : state) frontend_frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_frontend_frame);
