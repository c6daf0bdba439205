// The vector picture in motion: a square that stands still or falls at a
// steady speed (tests/display/square_rom.asm) and the built-in game's
// lander, run through the front end on the headless platform and drawn at a
// desktop's 1080x1344. A moving shape must stay the shape, with a trail
// that is dimmer and short; the long trail keeps the pictures it always gave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/vector.h"
#include "frontend/core.h"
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

// A column through the middle of the square, top to bottom, as grey levels.
std::vector<int> column(const std::vector<uint32_t>& pixels, int x) {
    std::vector<int> c(HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) c[y] = static_cast<int>(pixels[static_cast<size_t>(y) * WIDTH + x] & 0xFF);
    return c;
}
constexpr int MIDDLE = 540;  // the square spans columns 473-604

// The square's bottom side, the leading one as it falls: the lowest run of
// lit pixels in the column, its brightest level, the row of that level
// (the first one), and how many of its rows are at least half that bright.
struct side {
    int peak = 0, row = -1, width = 0;
};
side bottom_side(const std::vector<int>& c) {
    side s;
    int y = HEIGHT - 1;
    while (y >= 0 && c[y] == 0) --y;
    const int last = y;
    while (y >= 0 && c[y] > 0) {
        if (c[y] >= s.peak) s.peak = c[y], s.row = y;
        --y;
    }
    for (int r = y + 1; r <= last; ++r) s.width += c[r] * 2 >= s.peak;
    return s;
}

// Of the lit pixels, the share at three quarters of full light or more: in
// the picture as shown (glow on), a square standing still has about a
// sixth of its lit pixels bright, its lines' cores; a trail of near-full
// light behind a moving one raises that.
double bright_share(const std::vector<uint32_t>& pixels) {
    int64_t lit = 0, bright = 0;
    for (uint32_t p : pixels) {
        lit += (p & 0xFF) > 0;
        bright += (p & 0xFF) >= 191;
    }
    return lit ? static_cast<double>(bright) / lit : 0.0;
}

struct trail_case {
    const char* name;
    vector_trail trail;
};
const trail_case trails[] = {{"short trail", vector_trail::short_trail}, {"long trail", vector_trail::long_trail}};

// The short trail, the default: a falling square keeps the still square's
// lines, with a dim streak of a few frames above each side. The long trail
// fills the square's path with near-full light (it is there to show that
// these checks tell the two apart).
TEST(VectorMotion, AFallingSquareStaysASharpSquareWithAShortDimTrail) {
    EXPECT_EQ(vector_get_trail(), vector_trail::short_trail) << "the default";
    const std::vector<uint8_t> still_rom = square_rom(0);
    ASSERT_EQ(still_rom.size(), 8192u) << "the test ROM " << AFTERGLOW_SQUARE_ROM;
    run(&still_rom, 20);
    const std::vector<uint32_t> still = picture(WIDTH, HEIGHT, false);
    const side still_side = bottom_side(column(still, MIDDLE));
    const double still_share = bright_share(picture(WIDTH, HEIGHT, true));
    ASSERT_EQ(still_side.peak, 254);
    ASSERT_GE(still_side.width, 4);

    struct speed_case {
        const char* name;
        uint16_t speed;  // steps of 8 beam units a frame
    };
    const speed_case speeds[] = {{"96 units a frame (3 pixels)", 12}, {"200 units (6.5 pixels)", 25}, {"400 units (13 pixels)", 50}};
    for (const trail_case& t : trails) {
        SCOPED_TRACE(t.name);
        const bool short_trail = t.trail == vector_trail::short_trail;
        for (const speed_case& c : speeds) {
            SCOPED_TRACE(c.name);
            const std::vector<uint8_t> rom = square_rom(c.speed);
            run(&rom, 20);
            vector_set_trail(t.trail);
            const std::vector<uint32_t> moving = picture(WIDTH, HEIGHT, false);
            const double share = bright_share(picture(WIDTH, HEIGHT, true));
            vector_set_trail(vector_trail::short_trail);
            const std::vector<int> col = column(moving, MIDDLE);
            const side current = bottom_side(col);
            // A frame's fall: 8 x speed beam units, 1080 / 33000 of a pixel each.
            const double fall = 8.0 * c.speed * WIDTH / 33000.0;
            if (short_trail) {
                // The lines as bright and as wide as the still square's
                // (give or take a row, as the line's centre moves across rows).
                EXPECT_EQ(current.peak, still_side.peak);
                EXPECT_NEAR(current.width, still_side.width, 1);
                EXPECT_NEAR(share, still_share, 0.4 * still_share) << "still " << still_share;
            } else if (fall < 5) {
                EXPECT_GT(current.width, still_side.width + 1) << "the long trail widens the moving side";
                EXPECT_GT(share, 1.5 * still_share) << "still " << still_share;
            }
            // The same line one and more frames back, a frame's fall above it.
            if (fall < 10) continue;  // closer than the beam's width: the lines overlap
            const auto back = [&](int frames) { return col[static_cast<size_t>(std::lround(current.row - frames * fall))]; };
            if (short_trail) {
                EXPECT_GT(back(1), 0) << "the trail one frame back shows";
                EXPECT_LE(back(1), current.peak / 3) << "and is well below the current line";
                EXPECT_LT(back(2), back(1));
                EXPECT_EQ(back(4), 0) << "gone within a few frames";
            } else {
                EXPECT_EQ(back(1), current.peak - 32);
                EXPECT_EQ(back(4), current.peak - 4 * 32);
            }
        }
    }
}

// The long trail gives the pictures recorded before the short trail was
// made (the vector picture as it was then, glow included), at both desktop
// sizes; the short trail gives others. (The built-in game's falling lander
// was recorded again when its landers came to appear lower and to fall
// more slowly at level 1.) Each run made twice gives the same
// picture both times.
TEST(VectorMotion, LongTrailKeepsTheRecordedPicturesAndRunsRepeat) {
    const std::vector<uint8_t> falling = square_rom(12);
    ASSERT_EQ(falling.size(), 8192u);
    struct record_case {
        const char* name;
        const std::vector<uint8_t>* rom;
        uint32_t frames, press;
        int width, height;
        bool glow;
        uint64_t hash;
    };
    const record_case cases[] = {
        {"falling square, frame 30, glow", &falling, 30, 0, WIDTH, HEIGHT, true, 0x3e933eaeabb695d3ull},
        {"falling square, frame 30, no glow", &falling, 30, 0, WIDTH, HEIGHT, false, 0x390b4f1e560b70b2ull},
        {"the built-in game, the lander falling, frame 200", nullptr, 200, 60, WIDTH, HEIGHT, true, 0xe08dfe1f0e398dbcull},
        {"the same at 2160x2688", nullptr, 200, 60, 2 * WIDTH, 2 * HEIGHT, true, 0x3ba44f0b3628062full},
        {"the built-in game's title, frame 150", nullptr, 150, 0, WIDTH, HEIGHT, true, 0x530db609570ce8c5ull},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t short_hash[2] = {};
        for (int i = 0; i < 2; ++i) {
            run(c.rom, c.frames, c.press);
            short_hash[i] = hash_of(picture(c.width, c.height, c.glow));
            vector_set_trail(vector_trail::long_trail);
            EXPECT_EQ(hash_of(picture(c.width, c.height, c.glow)), c.hash) << "run " << i + 1;
            vector_set_trail(vector_trail::short_trail);
        }
        EXPECT_EQ(short_hash[0], short_hash[1]);
        EXPECT_NE(short_hash[0], c.hash);
    }
}

}  // namespace
