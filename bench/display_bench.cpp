// The display's two hot paths: the rasterizer's walk and the per-frame
// composition of the intensity buffer into the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "display/persistence.h"
#include "display/raster.h"
#include "hardware/bus.h"

namespace {

struct bench_segment {
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
};

// Segments with both end points anywhere in the beam area above row 241
// (whose starts print a message), or strokes of up to `reach` beam units per
// axis from a random start; with the pixels they cover (one per major pixel).
std::vector<bench_segment> make_segments(int count, int32_t reach, int64_t* pixels) {
    std::mt19937 rng(12345);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<bench_segment> out;
    *pixels = 0;
    for (int i = 0; i < count; ++i) {
        bench_segment s;
        s.x0 = pick(0, 32999);
        s.y0 = pick(0, 40969);
        if (reach > 0) {
            s.x1 = std::clamp(s.x0 + pick(-reach, reach), 0, 32999);
            s.y1 = std::clamp(s.y0 + pick(-reach, reach), 0, 40969);
        } else {
            s.x1 = pick(0, 32999);
            s.y1 = pick(0, 40969);
        }
        s.intensity = static_cast<uint8_t>(pick(1, 127));
        const bool x_major = std::abs(s.x1 - s.x0) > std::abs(s.y1 - s.y0);
        const int32_t a = (x_major ? s.x0 : s.y0) / BEAM_UNITS_PER_PIXEL;
        const int32_t b = (x_major ? s.x1 : s.y1) / BEAM_UNITS_PER_PIXEL;
        *pixels += std::abs(b - a) + 1;
        out.push_back(s);
    }
    return out;
}

void run_draw_line(benchmark::State& state, int32_t reach) {
    beam_units_per_pixel = BEAM_UNITS_PER_PIXEL;
    int64_t pixels = 0;
    const std::vector<bench_segment> segments = make_segments(4096, reach, &pixels);
    for (auto _ : state) {
        for (const bench_segment& s : segments) draw_line(s.x0, s.y0, s.x1, s.y1, s.intensity);
        benchmark::ClobberMemory();
    }
    state.counters["pixels_per_second"] =
        benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["pixels_per_segment"] = static_cast<double>(pixels) / static_cast<double>(segments.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(segments.size()));
}

// End points anywhere in the beam area.
void BM_draw_line(benchmark::State& state) { run_draw_line(state, 0); }
BENCHMARK(BM_draw_line);

// Short strokes of up to 1,700 beam units (ten pixels) per axis, the kind a
// vector game's text and ships are made of: the set-up weighs more.
void BM_draw_line_short(benchmark::State& state) { run_draw_line(state, 1700); }
BENCHMARK(BM_draw_line_short);

// A displayed buffer that every composition starts from afresh: the
// composition fades it, so it is copied back before each frame. The copy is
// part of the measured time (BM_compose_refill measures it alone): timers
// around every frame cost more than the frame on a virtual machine.
void run_compose(benchmark::State& state, const std::vector<uint8_t>& picture, bool compose) {
    build_persistence_tables();
    alignas(64) static uint16_t screen[SCREEN_WIDTH * SCREEN_HEIGHT];
    for (auto _ : state) {
        std::memcpy(intensity_buffer, picture.data(), picture.size());
        benchmark::ClobberMemory();
        if (compose) compose_frame(screen, intensity_buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Each displayed byte one of the greys that a line drawn at 254 fades
// through, or black: the intensities a picture holds.
std::vector<uint8_t> afterglow_picture() {
    static constexpr uint8_t LADDER[] = {0, 30, 62, 94, 126, 158, 190, 222, 254};
    std::vector<uint8_t> picture(INTENSITY_DISPLAYED_BYTES);
    std::mt19937 rng(778);
    for (auto& b : picture) b = LADDER[rng() % std::size(LADDER)];
    return picture;
}

// Every displayed byte random: all 65,536 pair indices in play, so the
// table lookups leave the first-level cache. The worst case.
std::vector<uint8_t> random_picture() {
    std::vector<uint8_t> picture(INTENSITY_DISPLAYED_BYTES);
    std::mt19937 rng(777);
    for (auto& b : picture) b = static_cast<uint8_t>(rng());
    return picture;
}

void BM_compose_frame(benchmark::State& state) { run_compose(state, afterglow_picture(), true); }
BENCHMARK(BM_compose_frame);

void BM_compose_frame_random(benchmark::State& state) { run_compose(state, random_picture(), true); }
BENCHMARK(BM_compose_frame_random);

// The white start-up flash.
void BM_compose_frame_flash(benchmark::State& state) {
    run_compose(state, std::vector<uint8_t>(INTENSITY_DISPLAYED_BYTES, 0xFF), true);
}
BENCHMARK(BM_compose_frame_flash);

// The copy alone, to take off the figures above.
void BM_compose_refill(benchmark::State& state) { run_compose(state, afterglow_picture(), false); }
BENCHMARK(BM_compose_refill);

// The usual case between games: a screen that has faded to black.
void BM_compose_frame_dark(benchmark::State& state) {
    build_persistence_tables();
    std::memset(intensity_buffer, 0, INTENSITY_DISPLAYED_BYTES);
    alignas(64) static uint16_t screen[SCREEN_WIDTH * SCREEN_HEIGHT];
    for (auto _ : state) {
        compose_frame(screen, intensity_buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_compose_frame_dark);

}  // namespace
