// The vector picture in motion: a square that stands still or falls at a
// steady speed (tests/display/square_rom.asm) and the built-in game's
// lander, run through the front end on the headless platform and drawn at a
// desktop's 1080x1344. A moving shape must stay the shape, with a trail
// that is dimmer and short; the long trail keeps the pictures it always gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/vector.h"
#include "frontend/frontend.h"
#include "hardware/machine.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

constexpr int WIDTH = 1080, HEIGHT = 1344;

// The square ROM's fall per frame, in steps of 8 beam units, at $FFF0.
constexpr size_t SPEED_OFFSET = 0xFFF0 - 0xE000;

std::vector<uint8_t> square_rom(uint16_t speed) {
    std::ifstream in(AFTERGLOW_SQUARE_ROM, std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() == 8192) {
        image[SPEED_OFFSET] = static_cast<uint8_t>(speed >> 8);
        image[SPEED_OFFSET + 1] = static_cast<uint8_t>(speed);
    }
    return image;
}

// A run from power-on: `frames` frames of `rom` (nullptr: the built-in
// one), button 2 pressed for one frame at `press` (0: never).
void run(const std::vector<uint8_t>* rom, uint32_t frames, uint32_t press = 0) {
    machine_use_rom(rom ? rom->data() : nullptr);
    headless_set_ticks(0);
    frontend_startup();
    for (uint32_t f = 1; f <= frames; ++f) {
        headless_set_buttons(f == press ? BUTTON_2 : 0);
        frontend_frame();
    }
    headless_set_buttons(0);
    machine_use_rom(nullptr);
}

std::vector<uint32_t> picture(int width, int height, bool glow) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    vector_options options;
    options.glow = glow;
    vector_render(pixels.data(), width, height, width, options);
    return pixels;
}

// 64-bit FNV-1a over the pixels, each as four bytes, low byte first.
uint64_t hash_of(const std::vector<uint32_t>& pixels) {
    uint64_t h = 14695981039346656037ull;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) h = (h ^ ((p >> (8 * i)) & 0xFF)) * 1099511628211ull;
    return h;
}

TEST(VectorMotionRecord, Print) {
    const std::vector<uint8_t> falling = square_rom(12);
    ASSERT_EQ(falling.size(), 8192u);
    run(&falling, 30);
    std::printf("square 30 glow %016llx\n", (unsigned long long)hash_of(picture(WIDTH, HEIGHT, true)));
    std::printf("square 30 plain %016llx\n", (unsigned long long)hash_of(picture(WIDTH, HEIGHT, false)));
    run(nullptr, 200, 60);
    std::printf("lander 200 glow %016llx\n", (unsigned long long)hash_of(picture(WIDTH, HEIGHT, true)));
    std::printf("lander 200 big %016llx\n", (unsigned long long)hash_of(picture(2 * WIDTH, 2 * HEIGHT, true)));
    run(nullptr, 150);
    std::printf("title 150 glow %016llx\n", (unsigned long long)hash_of(picture(WIDTH, HEIGHT, true)));
}

}  // namespace
