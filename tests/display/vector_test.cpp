// The vector picture: where the beam area lands in pictures of any shape,
// the light of a line across and along it, the afterglow against the exact
// path's ladder, crossings, and that nothing is written outside the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "display/persistence.h"
#include "display/vector.h"

namespace {

constexpr uint32_t SENTINEL = 0xA5C3E1F0;

// A picture with its own grey level per pixel (the picture is grey: the
// three channels agree).
struct picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int at(int x, int y) const { return static_cast<int>(pixels[static_cast<size_t>(y) * width + x] & 0xFF); }
    int64_t total() const {
        int64_t sum = 0;
        for (uint32_t p : pixels) sum += p & 0xFF;
        return sum;
    }
};

picture render(int width, int height, bool glow = false, int beam_width_milli = 0) {
    picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, SENTINEL);
    vector_options options;
    options.glow = glow;
    options.beam_width_milli = beam_width_milli;
    vector_render(p.pixels.data(), width, height, width, options);
    return p;
}

// One frame holding just these segments: intensity 127 is value 254.
struct seg {
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
};
void one_frame(std::initializer_list<seg> segments) {
    vector_clear();
    for (const seg& s : segments) vector_add_segment(s.x0, s.y0, s.x1, s.y1, s.intensity);
    vector_end_frame();
}

// The fitted area worked out by hand: the beam area's 33:41 at the
// picture's full height when the picture is wider than that, else at its
// full width; centred.
struct area {
    double x, y, width, height;
};
area expected_area(int width, int height) {
    if (static_cast<double>(width) / height >= 33.0 / 41.0) {
        const double w = std::round(height * 33.0 / 41.0);
        return {std::floor((width - w) / 2), 0, w, static_cast<double>(height)};
    }
    const double h = std::round(width * 41.0 / 33.0);
    return {0, std::floor((height - h) / 2), static_cast<double>(width), h};
}

// The brightest pixel of the picture (the first one in reading order).
void brightest(const picture& p, int& bx, int& by) {
    int best = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) > best) best = p.at(x, y), bx = x, by = y;
}

TEST(VectorGeometry, BeamAreaFitsCentredInAnyShape) {
    struct size_case {
        const char* name;
        int width, height;
    };
    const size_case sizes[] = {
        {"portrait window", 1080, 1344}, {"landscape 16:9", 1280, 720}, {"square", 500, 500},
        {"tall and narrow", 200, 900},   {"exact aspect", 330, 410},   {"tiny", 9, 7},
    };
    struct point_case {
        const char* name;
        int32_t x, y;
    };
    const point_case points[] = {
        {"top left", 0, 0},         {"top right", 32999, 0},         {"bottom left", 0, 40999},
        {"bottom right", 32999, 40999}, {"centre", 16500, 20500}, {"a third in", 11000, 13667},
    };
    for (const size_case& c : sizes) {
        SCOPED_TRACE(c.name);
        const area a = expected_area(c.width, c.height);
        for (const point_case& pc : points) {
            SCOPED_TRACE(pc.name);
            one_frame({{pc.x, pc.y, pc.x, pc.y, 127}});
            // Where the point lies in pixels; with the thinnest beam, the
            // brightest pixel is the one it falls in, or a neighbour when it
            // falls on a pixel's edge.
            const double px = a.x + pc.x * a.width / 33000.0, py = a.y + pc.y * a.height / 41000.0;
            int bx = -1, by = -1;
            brightest(render(c.width, c.height, false, 1), bx, by);
            const picture p = render(c.width, c.height, true);
            EXPECT_LE(std::abs(bx + 0.5 - px), 1.0) << "column " << bx << " for " << px;
            EXPECT_LE(std::abs(by + 0.5 - py), 1.0) << "row " << by << " for " << py;
            // Black around the beam area, glow included.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const bool inside = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
                    if (!inside) {
                        ASSERT_EQ(p.pixels[static_cast<size_t>(y) * c.width + x], 0u) << x << "," << y;
                    }
                }
        }
    }
}

// 330x410 pixels: 100 beam units a pixel, so beam coordinates ending in 50
// fall on pixel centres.
constexpr int W = 330, H = 410;

TEST(VectorLines, CrossSectionIsSymmetricAndLightMatchesLengthTimesWidth) {
    struct line_case {
        const char* name;
        seg s;
        int dx, dy;  // a step across the line, in pixels
    };
    const line_case cases[] = {
        {"horizontal", {8050, 20550, 24050, 20550, 127}, 0, 1},
        {"vertical", {16550, 10050, 16550, 30050, 127}, 1, 0},
        {"45 degrees", {8050, 12050, 22050, 26050, 127}, 1, -1},
    };
    for (int milli : {0, 20}) {
        for (const line_case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(milli ? "wide beam" : "default beam");
            one_frame({c.s});
            const picture p = render(W, H, false, milli);
            const double width = milli ? H * milli / 1000.0 : std::max(1.0, H / 300.0);
            // The middle of the line, on a pixel centre.
            const int mx = (c.s.x0 + c.s.x1) / 200, my = (c.s.y0 + c.s.y1) / 200;
            EXPECT_EQ(p.at(mx, my), 254);
            for (int k = 1; k <= static_cast<int>(width) + 2; ++k)
                EXPECT_NEAR(p.at(mx + k * c.dx, my + k * c.dy), p.at(mx - k * c.dx, my - k * c.dy), 1) << "step " << k;
            const double length = std::hypot(c.s.x1 - c.s.x0, c.s.y1 - c.s.y0) / 100.0;
            const double r = width / 2;
            const double expected = 254.0 * (length * width + std::numbers::pi * r * r);
            EXPECT_NEAR(static_cast<double>(p.total()), expected, 0.03 * expected);
        }
    }
}

TEST(VectorLines, EndsAndDotsAreRound) {
    // A beam 12 pixels wide (radius 6): five pixels from an end point is
    // inside the beam in every direction, five along both axes (7.1) is not.
    constexpr int milli = 30;
    struct end_case {
        const char* name;
        seg s;
        int ex, ey;  // the end point's pixel
        int ox, oy;  // outward along the line
    };
    const end_case cases[] = {
        {"right end of a horizontal line", {8050, 20550, 20050, 20550, 127}, 200, 205, 1, 0},
        {"top end of a vertical line", {16550, 10050, 16550, 30050, 127}, 165, 100, 0, -1},
        {"a dot", {16550, 20550, 16550, 20550, 127}, 165, 205, 1, 0},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        one_frame({c.s});
        const picture p = render(W, H, false, milli);
        EXPECT_EQ(p.at(c.ex + 5 * c.ox, c.ey + 5 * c.oy), 254) << "five pixels out along the line";
        EXPECT_EQ(p.at(c.ex + 5 * c.ox + 5 * c.oy, c.ey + 5 * c.oy + 5 * c.ox), 0) << "the square corner";
        EXPECT_EQ(p.at(c.ex + 8 * c.ox, c.ey + 8 * c.oy), 0) << "past the beam's radius";
        // Round: equal light at equal distances from the end point, outward and sideways.
        for (int k = 0; k <= 7; ++k)
            EXPECT_NEAR(p.at(c.ex + k * c.ox, c.ey + k * c.oy), p.at(c.ex + k * c.oy, c.ey + k * c.ox), 1) << k;
    }
    // The dot's light is its disc's area at full value.
    one_frame({{16550, 20550, 16550, 20550, 127}});
    const double r = H * milli / 1000.0 / 2;
    const double disc = 254.0 * std::numbers::pi * r * r;
    EXPECT_NEAR(static_cast<double>(render(W, H, false, milli).total()), disc, 0.03 * disc);
}

TEST(VectorGuards, NothingIsWrittenOutsideThePicture) {
    struct frame_case {
        const char* name;
        std::vector<seg> segments;
    };
    const frame_case frames[] = {
        {"far outside the beam area", {{-900000, -900000, -800000, -5000, 127}, {40000, 50000, 90000, 90000, 127}}},
        {"the int32 range's ends",
         {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 127}, {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 127},
          {INT32_MIN, 20500, INT32_MAX, 20500, 127}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 127}}},
        {"partly outside, along every edge",
         {{-5000, 0, 40000, 0, 127}, {0, -5000, 0, 46000, 127}, {32999, -5000, 32999, 46000, 127},
          {-5000, 40999, 40000, 40999, 127}}},
    };
    struct size_case {
        const char* name;
        int width, height, stride;
    };
    const size_case sizes[] = {
        {"portrait", 66, 82, 70}, {"landscape", 120, 40, 130}, {"one pixel", 1, 1, 3},
        {"zero wide", 0, 10, 4},  {"zero high", 10, 0, 10},    {"negative", -5, 10, 10},
        {"stride short of the width", 10, 10, 9},
    };
    constexpr int GUARD = 64;
    for (const frame_case& f : frames) {
        SCOPED_TRACE(f.name);
        vector_clear();
        for (const seg& s : f.segments) vector_add_segment(s.x0, s.y0, s.x1, s.y1, s.intensity);
        vector_end_frame();
        for (const size_case& c : sizes) {
            SCOPED_TRACE(c.name);
            const int rows = std::max(c.height, 0);
            std::vector<uint32_t> storage(2 * GUARD + static_cast<size_t>(rows) * std::max(c.stride, 0), SENTINEL);
            uint32_t* pixels = storage.data() + GUARD;
            vector_render(pixels, c.width, c.height, c.stride, vector_options{});
            const bool drawn = c.width > 0 && c.height > 0 && c.stride >= c.width;
            for (size_t i = 0; i < storage.size(); ++i) {
                const long offset = static_cast<long>(i) - GUARD;
                const bool in_picture = drawn && offset >= 0 && offset / c.stride < c.height && offset % c.stride < c.width;
                if (in_picture) ASSERT_NE(storage[i], SENTINEL) << "pixel left unwritten at " << offset;
                else ASSERT_EQ(storage[i], SENTINEL) << "written outside the picture at " << offset;
            }
        }
    }
}

// The long trail against the exact screen; the short one, the default, is
// tested on moving shapes (vector_motion_test.cpp).
struct long_trail_fixture : ::testing::Test {
    void SetUp() override { vector_set_trail(vector_trail::long_trail); }
    void TearDown() override { vector_set_trail(vector_trail::short_trail); }
};
using VectorAfterglow = long_trail_fixture;

TEST_F(VectorAfterglow, FadesFrameByFrameAsTheExactScreenDoes) {
    // The exact path's ladder, from its own decay table: v, then its fade, ...
    build_persistence_tables();
    for (int intensity : {127, 100, 64, 17, 10, 200}) {
        SCOPED_TRACE(intensity);
        vector_clear();
        vector_add_segment(8050, 20550, 24050, 20550, static_cast<uint8_t>(intensity));
        int exact = static_cast<uint8_t>(2 * intensity);
        for (int frame = 0; frame < VECTOR_AFTERGLOW_FRAMES + 2; ++frame) {
            SCOPED_TRACE(frame);
            vector_end_frame();
            const picture p = render(W, H, false, 20);
            EXPECT_EQ(p.at(160, 205), exact);
            exact = pair_decay_table[exact] & 0xFF;
        }
    }
}

TEST_F(VectorAfterglow, CrossingsAddUpAndSaturateWithinAFrame) {
    struct crossing_case {
        const char* name;
        std::vector<seg> first, second;  // two frames, the second drawn last
        int expected;                    // at the crossing, pixel (165, 205)
    };
    const crossing_case cases[] = {
        {"one line alone", {}, {{8050, 20550, 24050, 20550, 100}}, 200},
        {"two lines cross in a frame: 200 + 200 saturates",
         {}, {{8050, 20550, 24050, 20550, 100}, {16550, 10050, 16550, 30050, 100}}, 255},
        {"two dim lines add: 40 + 60", {}, {{8050, 20550, 24050, 20550, 20}, {16550, 10050, 16550, 30050, 30}}, 100},
        {"a fresh line over a fading one shows the brighter, as the exact screen",
         {{8050, 20550, 24050, 20550, 100}}, {{16550, 10050, 16550, 30050, 90}}, 180},
        {"a bright fading line stays brighter than a dim fresh one across it",
         {{8050, 20550, 24050, 20550, 120}}, {{16550, 10050, 16550, 30050, 50}}, 208},
    };
    for (const crossing_case& c : cases) {
        SCOPED_TRACE(c.name);
        vector_clear();
        for (const seg& s : c.first) vector_add_segment(s.x0, s.y0, s.x1, s.y1, s.intensity);
        vector_end_frame();
        for (const seg& s : c.second) vector_add_segment(s.x0, s.y0, s.x1, s.y1, s.intensity);
        vector_end_frame();
        EXPECT_EQ(render(W, H, false, 20).at(165, 205), c.expected);
    }
}

TEST(VectorGlow, HaloAroundLinesSwitchableAndDeterministic) {
    one_frame({{8050, 20550, 24050, 20550, 127}, {16550, 10050, 16550, 30050, 127}});
    const picture plain = render(W, H, false);
    const picture glowing = render(W, H, true);
    // Four pixels off the line: dark without the glow, lit with it.
    EXPECT_EQ(plain.at(120, 209), 0);
    EXPECT_GT(glowing.at(120, 209), 0);
    EXPECT_GT(glowing.total(), plain.total());
    // The glow never darkens the picture.
    for (size_t i = 0; i < plain.pixels.size(); ++i) ASSERT_GE(glowing.pixels[i] & 0xFF, plain.pixels[i] & 0xFF);
    // The same segments, the same picture; another size in between changes nothing.
    render(1000, 300, true);
    EXPECT_EQ(render(W, H, true).pixels, glowing.pixels);
    // Cleared: black.
    vector_clear();
    EXPECT_EQ(render(W, H, true).total(), 0);
}

TEST(VectorRecording, SegmentsOfTheFrameBeingDrawnWaitForItsEnd) {
    vector_clear();
    vector_add_segment(8050, 20550, 24050, 20550, 127);
    EXPECT_EQ(render(W, H).total(), 0) << "shown before its frame ended";
    vector_end_frame();
    EXPECT_GT(render(W, H).total(), 0);
    // An intensity whose value wraps to 0 (128 x 2 = 256) draws nothing, as on the exact screen.
    one_frame({{8050, 20550, 24050, 20550, 128}});
    EXPECT_EQ(render(W, H).total(), 0);
}

// The recent frames taken out and put back (what a state carries) give the
// very picture they gave, trail included, for either trail; more frames than
// last keep the newest.
TEST(VectorRecording, RecentFramesPutBackGiveThePictureTheyGave) {
    const vector_trail trails[] = {vector_trail::short_trail, vector_trail::long_trail};
    for (const vector_trail trail : trails) {
        SCOPED_TRACE(trail == vector_trail::short_trail ? "short trail" : "long trail");
        vector_set_trail(trail);
        vector_clear();
        // A bar falling 1,500 units a frame, a still one crossing its path,
        // over more frames than any trail lasts.
        for (int f = 0; f < VECTOR_AFTERGLOW_FRAMES + 3; ++f) {
            vector_add_segment(6000, 36000 - 1500 * f, 27000, 36000 - 1500 * f, 127);
            vector_add_segment(16500, 4000, 16500, 38000, 100);
            vector_end_frame();
        }
        const picture before = render(W, H, true);
        ASSERT_GT(before.total(), 0);
        std::vector<std::vector<vector_recorded_segment>> recent;
        vector_get_recent(recent);
        EXPECT_EQ(recent.size(), static_cast<size_t>(VECTOR_AFTERGLOW_FRAMES));
        // The straight run's next frame, to compare with the one after a put-back.
        const auto next_frame = [] {
            vector_add_segment(6000, 1000, 27000, 1000, 127);
            vector_end_frame();
        };
        next_frame();
        const picture next = render(W, H, true);
        EXPECT_NE(next.pixels, before.pixels);

        vector_clear();
        EXPECT_EQ(render(W, H, true).total(), 0);
        vector_set_recent(recent);
        EXPECT_EQ(render(W, H, true).pixels, before.pixels);
        next_frame();
        EXPECT_EQ(render(W, H, true).pixels, next.pixels);

        // An older frame in front of them is dropped: the newest are kept.
        recent.insert(recent.begin(), std::vector<vector_recorded_segment>{{1000, 1000, 30000, 39000, 254}});
        vector_set_recent(recent);
        EXPECT_EQ(render(W, H, true).pixels, before.pixels);
    }
    vector_set_trail(vector_trail::short_trail);
}

}  // namespace
