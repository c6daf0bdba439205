// The afterglow: the pair tables and the composition of the intensity buffer
// into the RGB565 screen, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "display/persistence.h"
#include "display/raster.h"

namespace {

// Every composition overwrites this pattern, so a screen pixel that compose_frame skipped still
// reads 0xA5A5 instead of passing for black.
constexpr uint16_t SCREEN_SENTINEL = 0xA5A5;
// The intensity buffer holds one byte per pixel and the screen one 16-bit word per pixel, so the
// tests index both with the same row * SCREEN_WIDTH + column.
constexpr int PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;

// RGB565 grey worked out from its parts: red and blue take the top five bits
// of the intensity, green the top six.
uint16_t grey(int v) {
    // Worked example: v = 40 gives red 5, green 10 and blue 5, so 5 * 2048 + 10 * 32 + 5 = 10565 =
    // 0x2945; v = 255 gives 31, 63, 31 = 0xFFFF.
    const int red = v / 8, green = v / 4, blue = v / 8;
    return static_cast<uint16_t>(red * 2048 + green * 32 + blue);
}

// One frame of decay takes 32 off and floors at zero: 33 leaves 1, while 32 and anything below
// leave 0.
int faded(int v) { return v > 32 ? v - 32 : 0; }

class PersistenceTest : public ::testing::Test {
protected:
    // Called again inside the table-driven tests to reset between cases; it zeroes the whole
    // storage, margin included, not just the displayed bytes.
    void SetUp() override {
        build_persistence_tables();
        std::fill(intensity_buffer, intensity_buffer + INTENSITY_BUFFER_BYTES, uint8_t{0});
        screen.assign(PIXELS, SCREEN_SENTINEL);
    }
    // compose_frame both paints the screen and writes the faded intensities back into the buffer,
    // which later checks rely on.
    void compose() { compose_frame(screen.data(), intensity_buffer); }
    uint16_t at(int column, int row) const { return screen[row * SCREEN_WIDTH + column]; }

    std::vector<uint16_t> screen;
};

TEST_F(PersistenceTest, HandWorkedGreysOnScreen) {
    struct grey_case {
        int intensity;
        uint16_t colour;
    };
    // The cases sit on both sides of the steps: 3 and 4 cross the first green step, 7 and 8 the
    // first red and blue step, and 32 and 33 give the same colour.
    const grey_case cases[] = {
        {0, 0x0000}, {1, 0x0000},  {3, 0x0000},   {4, 0x0020},   {7, 0x0020},   {8, 0x0841},   {40, 0x2945},
        {128, 0x8410}, {254, 0xFFFF}, {255, 0xFFFF}, {33, 0x2104}, {32, 0x2104}, {222, 0xDEFB}, {30, 0x18E3},
    };
    // Each intensity once as a left and once as a right pixel of row 7.
    for (size_t k = 0; k < std::size(cases); ++k) {
        // Column 4k is the even left pixel of a pair and 4k + 3 the odd right pixel of the next
        // pair; the 14 cases reach column 55.
        intensity_buffer[7 * SCREEN_WIDTH + 4 * k] = static_cast<uint8_t>(cases[k].intensity);
        intensity_buffer[7 * SCREEN_WIDTH + 4 * k + 3] = static_cast<uint8_t>(cases[k].intensity);
    }
    compose();
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].intensity);
        EXPECT_EQ(at(4 * k, 7), cases[k].colour);
        EXPECT_EQ(at(4 * k + 3, 7), cases[k].colour);
        EXPECT_EQ(grey(cases[k].intensity), cases[k].colour);  // the model used below agrees by hand
    }
}

// The colour table is indexed by right * 256 + left and holds the right colour in the high half,
// e.g. 0x8028 means right 128 (0x8410) and left 40 (0x2945).
TEST_F(PersistenceTest, TableEntries) {
    struct colour_entry {
        uint16_t index;
        uint32_t value;
    };
    const colour_entry colours[] = {
        {0xFF00, 0xFFFF0000}, {0x00FF, 0x0000FFFF}, {0x0000, 0x00000000}, {0x8028, 0x84102945},
        {0x0407, 0x00200020}, {0x0301, 0x00000000}, {0xFEFF, 0xFFFFFFFF},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(pair_colour_table[c.index], c.value) << std::hex << pair_colour_table[c.index];
    }
    struct decay_entry {
        uint16_t index;
        uint16_t value;
    };
    // The decay table uses the same index layout, e.g. 0x2021 is right 32, which fades to 0, and
    // left 33, which fades to 1, giving 0x0001.
    const decay_entry decays[] = {
        {0xFFFF, 0xDFDF}, {0xFE00, 0xDE00}, {0x2021, 0x0001}, {0x0000, 0x0000}, {0x2120, 0x0100}, {0x00FE, 0x00DE},
    };
    for (const auto& d : decays) {
        SCOPED_TRACE(d.index);
        EXPECT_EQ(pair_decay_table[d.index], d.value) << std::hex << pair_decay_table[d.index];
    }
}

// Checks all 65536 entries; ASSERT stops at the first mismatch instead of reporting thousands.
TEST_F(PersistenceTest, EveryTableEntryFollowsBothPixels) {
    for (int right = 0; right < 256; ++right) {
        for (int left = 0; left < 256; ++left) {
            const int index = right * 256 + left;
            ASSERT_EQ(pair_colour_table[index], uint32_t{grey(right)} * 65536 + grey(left)) << left << " " << right;
            ASSERT_EQ(pair_decay_table[index], faded(right) * 256 + faded(left)) << left << " " << right;
        }
    }
}

TEST_F(PersistenceTest, PairsComposeAndFade) {
    struct pair_case {
        const char* name;
        int column, row;  // of the left pixel (even column)
        uint8_t left, right;
        uint16_t left_colour, right_colour;
        uint8_t left_after, right_after;
    };
    const pair_case cases[] = {
        {"dim left, dark right", 0, 0, 40, 0, 0x2945, 0x0000, 8, 0},
        {"dark left, bright right", 318, 239, 0, 254, 0x0000, 0xFFFF, 0, 222},
        {"just above and at the fade step", 160, 120, 33, 32, 0x2104, 0x2104, 1, 0},
        {"full white", 2, 1, 255, 255, 0xFFFF, 0xFFFF, 223, 223},
        {"first pair of the last row", 0, 239, 128, 4, 0x8410, 0x0020, 96, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the buffer and screen so each case starts from all-black with one lit pair.
        SetUp();
        const int offset = c.row * SCREEN_WIDTH + c.column;
        intensity_buffer[offset] = c.left;
        intensity_buffer[offset + 1] = c.right;
        compose();
        EXPECT_EQ(at(c.column, c.row), c.left_colour);
        EXPECT_EQ(at(c.column + 1, c.row), c.right_colour);
        EXPECT_EQ(intensity_buffer[offset], c.left_after);
        EXPECT_EQ(intensity_buffer[offset + 1], c.right_after);
        // Every other pixel was black and stays so; every screen pixel is written.
        for (int i = 0; i < PIXELS; ++i) {
            if (i == offset || i == offset + 1) continue;
            ASSERT_EQ(screen[i], 0x0000) << i;
            ASSERT_EQ(intensity_buffer[i], 0) << i;
        }
    }
}

TEST_F(PersistenceTest, WhiteBufferComposesWhiteThenFirstGrey) {
    // Only the displayed bytes are filled, so the margin stays zero from SetUp.
    std::fill(intensity_buffer, intensity_buffer + INTENSITY_DISPLAYED_BYTES, uint8_t{0xFF});
    compose();
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint16_t p) { return p == 0xFFFF; }));
    EXPECT_TRUE(std::all_of(intensity_buffer, intensity_buffer + INTENSITY_DISPLAYED_BYTES,
                            [](uint8_t v) { return v == 223; }));
    compose();
    // The second frame shows 223: 27, 55, 27 gives 0xDEFB, and the buffer fades to 191.
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint16_t p) { return p == 0xDEFB; }));
    EXPECT_TRUE(std::all_of(intensity_buffer, intensity_buffer + INTENSITY_DISPLAYED_BYTES,
                            [](uint8_t v) { return v == 191; }));
}

TEST_F(PersistenceTest, StartUpFlashFadesToBlackAndSparesTheMargin) {
    // The start-up fill covers the whole storage, margin included.
    std::fill(intensity_buffer, intensity_buffer + INTENSITY_BUFFER_BYTES, uint8_t{0xFF});
    // Colours shown for 255, 223, 191, ... 31, then 0; left_behind is the buffer after each frame,
    // e.g. frame 7 shows 31 as 0x18E3 and leaves 0.
    const uint16_t expected[] = {0xFFFF, 0xDEFB, 0xBDF7, 0x9CF3, 0x7BEF, 0x5AEB, 0x39E7, 0x18E3, 0x0000, 0x0000};
    const int left_behind[] = {223, 191, 159, 127, 95, 63, 31, 0, 0, 0};
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        // Refilled each frame so every frame has to write every screen pixel again.
        screen.assign(PIXELS, SCREEN_SENTINEL);
        compose();
        for (int i = 0; i < PIXELS; ++i) ASSERT_EQ(screen[i], expected[frame]) << i;
        for (uint32_t i = 0; i < INTENSITY_DISPLAYED_BYTES; ++i) ASSERT_EQ(intensity_buffer[i], left_behind[frame]) << i;
        // compose_frame never reads or fades the margin past INTENSITY_DISPLAYED_BYTES, so it
        // keeps the start-up 0xFF.
        for (uint32_t i = INTENSITY_DISPLAYED_BYTES; i < INTENSITY_BUFFER_BYTES; ++i) ASSERT_EQ(intensity_buffer[i], 0xFF) << i;
    }
}

TEST_F(PersistenceTest, PixelDrawnAt254FadesThroughEightGreys) {
    // Drawn by the rasterizer at its brightest: intensity 127 writes 254.
    const int column = 57, row = 99;
    // 254 shows as 0xFFFF like 255, because 254 / 8 = 31 and 254 / 4 = 63; it then fades to 222,
    // 190, and so on.
    intensity_buffer[row * SCREEN_WIDTH + column] = 254;
    const uint16_t expected[] = {0xFFFF, 0xDEFB, 0xBDF7, 0x9CF3, 0x7BEF, 0x5AEB, 0x39E7, 0x18E3, 0x0000, 0x0000, 0x0000};
    for (int frame = 0; frame < 11; ++frame) {
        SCOPED_TRACE(frame);
        compose();
        EXPECT_EQ(at(column, row), expected[frame]);
        // Column 57 is odd, so column 56 is the dark left pixel of the same pair.
        EXPECT_EQ(at(column - 1, row), 0x0000);  // the other pixel of its pair
    }
}

TEST_F(PersistenceTest, FramesShownAboveZero) {
    struct shown_case {
        uint8_t drawn;
        int frames;  // compositions that show an intensity above 0
    };
    // The count covers intensities seen before each composition: 65 shows 65, 33 and 1 (3 frames),
    // while 64 shows 64 and 32 (2 frames).
    const shown_case cases[] = {{254, 8}, {33, 2}, {32, 1}, {1, 1}, {64, 2}, {65, 3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.drawn});
        SetUp();
        intensity_buffer[1001] = c.drawn;
        int shown = 0;
        for (int frame = 0; frame < 12; ++frame) {
            // Sampled before compose, so this is the value the coming composition turns into a
            // colour.
            shown += intensity_buffer[1001] > 0;  // what this composition shows
            compose();
        }
        EXPECT_EQ(shown, c.frames);
    }
}

TEST_F(PersistenceTest, RandomBufferMatchesPixelByPixel) {
    // Fixed seed so any failure repeats with the same buffer.
    std::mt19937 rng(2024);
    std::vector<uint8_t> before(INTENSITY_BUFFER_BYTES);
    // The random bytes fill the margin too, so the memcmp below can show the margin is left
    // untouched.
    for (auto& b : before) b = static_cast<uint8_t>(rng());
    std::memcpy(intensity_buffer, before.data(), before.size());
    compose();
    for (int i = 0; i < PIXELS; ++i) {
        ASSERT_EQ(screen[i], grey(before[i])) << i;
        ASSERT_EQ(intensity_buffer[i], faded(before[i])) << i;
    }
    EXPECT_EQ(std::memcmp(intensity_buffer + INTENSITY_DISPLAYED_BYTES, before.data() + INTENSITY_DISPLAYED_BYTES,
                          INTENSITY_BUFFER_BYTES - INTENSITY_DISPLAYED_BYTES),
              0);
}

// 640 bytes per row is 320 pixels of two bytes each; pair 5 covers columns 10 and 11.
TEST_F(PersistenceTest, FrameBufferWordsHoldTheLeftPixelLow) {
    // Pair p of row r is one 32-bit word at byte r * 640 + 4p, pixel 2p low.
    intensity_buffer[5 * SCREEN_WIDTH + 10] = 40;   // pair 5 of row 5, left
    intensity_buffer[5 * SCREEN_WIDTH + 11] = 128;  // right
    compose();
    uint32_t word;
    // memcpy reads the two adjacent screen words as one host-order 32-bit value; on a
    // little-endian host the lower-addressed left pixel (0x2945) forms the low half.
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(screen.data()) + 5 * 640 + 4 * 5, 4);
    EXPECT_EQ(word, 0x84102945u);
}

}  // namespace
