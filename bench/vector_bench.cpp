// The vector picture: a frame of the built-in game, with its trail (the
// short one, the default, and the long one) and glow, drawn at the sizes a
// desktop shows it. The input is what the beam really drew: the segments of
// the open ROM's title and of a game in play, recorded through the beam
// observer while the front end runs them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/vector.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "hardware/beam.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

struct recorded_segment {
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
};
using recorded_frame = std::vector<recorded_segment>;

std::vector<recorded_segment>* recording = nullptr;

void record(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    recording->push_back({x0, y0, x1, y1, intensity});
}

// Frames 1..`last` of the built-in ROM with `buttons` held from `press` to
// `release`, then `held` from `release` on (frame numbers count from 1).
std::vector<recorded_frame> record_frames(uint32_t last, uint32_t press, uint32_t release, uint32_t buttons,
                                          uint32_t held) {
    std::vector<recorded_frame> frames;
    headless_set_ticks(0);
    frontend_startup();
    beam_observer = record;
    for (uint32_t f = 1; f <= last; ++f) {
        headless_set_buttons(f >= press && f < release ? buttons : f >= release ? held : 0);
        recorded_frame frame;
        recording = &frame;
        frontend_frame();
        frames.push_back(std::move(frame));
    }
    beam_observer = nullptr;
    recording = nullptr;
    return frames;
}

// The title after three seconds, and a game in play: started with button 2
// at frame 60, the lander thrusting from frame 200 on (its flame and the
// trails of its moves differ from frame to frame).
const std::vector<recorded_frame>& title_frames() {
    static const std::vector<recorded_frame> frames = record_frames(150, 0, 0, 0, 0);
    return frames;
}
const std::vector<recorded_frame>& play_frames() {
    static const std::vector<recorded_frame> frames = record_frames(228, 60, 61, BUTTON_2, 0);
    return frames;
}

// Loads the last VECTOR_AFTERGLOW_FRAMES frames into the picture's recorder.
size_t load(const std::vector<recorded_frame>& frames) {
    vector_clear();
    const size_t first = frames.size() - VECTOR_AFTERGLOW_FRAMES;
    for (size_t f = first; f < frames.size(); ++f) {
        for (const recorded_segment& s : frames[f]) vector_add_segment(s.x0, s.y0, s.x1, s.y1, s.intensity);
        vector_end_frame();
    }
    return frames.back().size();
}

void run_render(benchmark::State& state, const std::vector<recorded_frame>& frames, bool glow,
                vector_trail trail = vector_trail::short_trail) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const size_t segments = load(frames);
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    vector_options options;
    options.glow = glow;
    vector_set_trail(trail);
    for (auto _ : state) {
        vector_render(picture.data(), width, height, width, options);
        benchmark::ClobberMemory();
    }
    vector_set_trail(vector_trail::short_trail);
    state.counters["segments_per_frame"] = static_cast<double>(segments);
    state.SetItemsProcessed(state.iterations());
}

void BM_vector_title(benchmark::State& state) { run_render(state, title_frames(), true); }
void BM_vector_play(benchmark::State& state) { run_render(state, play_frames(), true); }
void BM_vector_play_no_glow(benchmark::State& state) { run_render(state, play_frames(), false); }
// The long trail draws up to nine frames of a moving lander instead of four.
void BM_vector_play_long_trail(benchmark::State& state) {
    run_render(state, play_frames(), true, vector_trail::long_trail);
}

// A desktop's portrait window at about 80 % of a 1080p display's height is
// 1080x1344 drawable pixels on a high-density display; twice that on 4K.
BENCHMARK(BM_vector_title)->Args({1080, 1344})->Args({2160, 2688})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_play)->Args({1080, 1344})->Args({2160, 2688})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_play_no_glow)->Args({1080, 1344})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_play_long_trail)->Args({1080, 1344})->Args({2160, 2688})->Unit(benchmark::kMillisecond);

}  // namespace
