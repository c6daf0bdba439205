// The line rasterizer: hand-worked segments, the out-of-range start, an exact
// model of which pixel the segment takes at each major pixel, and the bounds
// of the storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "display/raster.h"
#include "hardware/bus.h"

namespace {

constexpr int32_t U = 170;            // beam units per pixel after machine_init
constexpr uint8_t SENTINEL = 0x55;    // odd: draw_line only ever writes even values
constexpr int64_t STORAGE = INTENSITY_BUFFER_BYTES;

struct pixel {
    int32_t column;
    int32_t row;
};

// Linear offset of a pixel; column -1 is column 319 of the row above.
int64_t offset_of(pixel p) { return int64_t{p.row} * 320 + p.column; }

std::vector<pixel> row_run(int32_t first_column, int32_t last_column, int32_t row) {
    std::vector<pixel> out;
    for (int32_t c = first_column; c <= last_column; ++c) out.push_back({c, row});
    return out;
}

std::vector<pixel> column_run(int32_t column, int32_t first_row, int32_t last_row) {
    std::vector<pixel> out;
    for (int32_t r = first_row; r <= last_row; ++r) out.push_back({column, r});
    return out;
}

std::vector<pixel> join(std::initializer_list<std::vector<pixel>> parts) {
    std::vector<pixel> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string describe(int64_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, "offset %lld (column %lld, row %lld)", static_cast<long long>(offset),
                  static_cast<long long>(offset % 320), static_cast<long long>(offset / 320));
    return text;
}

// Compares a whole storage with the expectation: `value` at `expected`, the
// sentinel everywhere else. Reports the first few differences.
void expect_storage(const uint8_t* storage, const std::set<int64_t>& expected, uint8_t value) {
    int reported = 0;
    for (int64_t i = 0; i < STORAGE && reported < 5; ++i) {
        const uint8_t want = expected.count(i) ? value : SENTINEL;
        if (storage[i] != want) {
            ADD_FAILURE() << describe(i) << ": 0x" << std::hex << int{storage[i]} << " != 0x" << int{want};
            ++reported;
        }
    }
}

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_scale_ = beam_units_per_pixel;
        beam_units_per_pixel = U;
        std::fill(intensity_buffer, intensity_buffer + STORAGE, SENTINEL);
    }
    void TearDown() override { beam_units_per_pixel = saved_scale_; }

private:
    int32_t saved_scale_ = 0;
};

struct segment_case {
    const char* name;
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
    uint8_t value;                // the byte every pixel receives
    std::vector<pixel> pixels;    // exactly the pixels written
};

TEST_F(RasterTest, HandWorkedSegmentsWriteExactlyTheirPixels) {
    const std::vector<segment_case> cases = {
        {"shallow slope", 0, 0, 1700, 340, 100, 200, join({row_run(0, 4, 0), row_run(5, 9, 1), {{10, 2}}})},
        {"shallow slope, reversed", 1700, 340, 0, 0, 100, 200,
         join({row_run(0, 4, 0), row_run(5, 9, 1), {{10, 2}}})},
        {"diagonal tie is Y-major", 0, 0, 1700, 1700, 1, 2, [] {
             std::vector<pixel> p;
             for (int k = 0; k <= 10; ++k) p.push_back({k, k});
             return p;
         }()},
        {"diagonal tie, reversed", 1700, 1700, 0, 0, 1, 2, [] {
             std::vector<pixel> p;
             for (int k = 0; k <= 10; ++k) p.push_back({k, k});
             return p;
         }()},
        // From a pixel corner down to the left: the segment meets each row
        // border exactly on a column border, one column per row.
        {"anti-diagonal from a pixel corner", 340, 0, 0, 340, 10, 20, {{2, 0}, {1, 1}, {0, 2}}},
        {"anti-diagonal from a pixel corner, reversed", 0, 340, 340, 0, 10, 20, {{2, 0}, {1, 1}, {0, 2}}},
        {"single point at 127", 100, 100, 100, 100, 127, 254, {{0, 0}}},
        {"single point at 255 writes 254", 100, 100, 100, 100, 255, 254, {{0, 0}}},
        {"single point at 128 writes 0", 100, 100, 100, 100, 128, 0, {{0, 0}}},
        {"short steep segment", 5000, 20000, 5085, 20500, 200, 144, column_run(29, 117, 120)},
        {"short steep segment, reversed", 5085, 20500, 5000, 20000, 200, 144, column_run(29, 117, 120)},
        // A horizontal segment on a row border steps up after its first pixel
        // when walked from P0, and stays when walked from P1.
        {"horizontal on a border", 0, 340, 1700, 340, 1, 2, join({{{0, 2}}, row_run(1, 10, 1)})},
        {"horizontal on a border, reversed", 1700, 340, 0, 340, 1, 2, row_run(0, 10, 2)},
        {"vertical on a border", 340, 0, 340, 1700, 1, 2, join({{{2, 0}}, column_run(1, 1, 10)})},
        {"vertical on a border, reversed", 340, 1700, 340, 0, 1, 2, column_run(2, 0, 10)},
        {"X-major started at P1", 3400, 100, 0, 0, 1, 2, row_run(0, 20, 0)},
        {"X-major started at P1, reversed", 0, 0, 3400, 100, 1, 2, row_run(0, 20, 0)},
        // Column -1 is column 319 of the row above: offsets 319, 639, ..., 3199.
        {"vertical on column border 0 wraps to column 319", 0, 0, 0, 1700, 1, 2,
         join({{{0, 0}}, column_run(-1, 1, 10)})},
        {"vertical on column border 0, reversed", 0, 1700, 0, 0, 1, 2, column_run(0, 0, 10)},
        {"start row 240 lands in the margin", 1000, 40800, 1000, 40900, 1, 2, {{5, 240}}},
        {"row 241 of the margin", 1000, 40600, 1000, 40999, 1, 2, column_run(5, 238, 241)},
        // Along beam Y = 0 from a column border every pixel after the first
        // falls on row -1, outside the storage, and is skipped.
        {"rising along beam Y 0", 0, 0, 1700, 0, 1, 2, {{0, 0}}},
        {"rising to beam Y 0, last pixel above row 0", 0, 100, 1700, 0, 1, 2, row_run(0, 9, 0)},
        {"along beam Y 0, reversed", 1700, 0, 0, 0, 1, 2, row_run(0, 10, 0)},
        {"last pixel one row short of the end point's", 0, 0, 1000, 170, 1, 2, row_run(0, 5, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(intensity_buffer, intensity_buffer + STORAGE, SENTINEL);
        testing::internal::CaptureStdout();
        draw_line(c.x0, c.y0, c.x1, c.y1, c.intensity);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::set<int64_t> expected;
        for (const pixel& p : c.pixels) expected.insert(offset_of(p));
        ASSERT_EQ(expected.size(), c.pixels.size()) << "case lists a pixel twice";
        expect_storage(intensity_buffer, expected, c.value);
    }
}

TEST_F(RasterTest, ColumnMinusOneLandsAtTheRightEdgeOfTheRowAbove) {
    draw_line(0, 0, 0, 1700, 7);
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(intensity_buffer[row * 320 + 319], 14);
    }
    EXPECT_EQ(intensity_buffer[0], 14);
    EXPECT_EQ(intensity_buffer[10 * 320 + 319], SENTINEL);
}

TEST_F(RasterTest, DrawingOverwritesWhatever) {
    draw_line(0, 0, 1700, 0, 100);
    ASSERT_EQ(intensity_buffer[0], 200);
    draw_line(0, 0, 0, 0, 1);
    EXPECT_EQ(intensity_buffer[0], 2);
    draw_line(0, 0, 0, 0, 128);
    EXPECT_EQ(intensity_buffer[0], 0);
}

TEST_F(RasterTest, ReadsTheScaleAtEveryCall) {
    // At 170 units the segment covers columns 0-10 of row 0; at 85 units the
    // same segment covers columns 0-20 of row 1.
    draw_line(0, 100, 1700, 100, 1);
    beam_units_per_pixel = 85;
    draw_line(0, 100, 1700, 100, 2);
    EXPECT_EQ(std::count(intensity_buffer, intensity_buffer + STORAGE, uint8_t{2}), 11);
    EXPECT_EQ(std::count(intensity_buffer, intensity_buffer + STORAGE, uint8_t{4}), 21);
    for (int c = 0; c <= 10; ++c) EXPECT_EQ(intensity_buffer[c], 2) << c;
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(intensity_buffer[320 + c], 4) << c;
}

struct out_of_range_case {
    const char* name;
    int32_t x0, y0, x1, y1;
    std::string message;          // the whole of standard output
    std::vector<pixel> pixels;    // value 2 (intensity 1)
};

TEST_F(RasterTest, StartOutsideTheBeamAreaIsReportedAndWalkedFromTheCorner) {
    const std::vector<out_of_range_case> cases = {
        {"X-major from row 241", 1700, 40999, 3400, 40999, "co-ords out of range: X:10 Y:241\n", row_run(0, 10, 0)},
        {"Y-major from row 241", 1000, 40980, 1000, 40990, "co-ords out of range: X:5 Y:241\n", {{0, 0}}},
        // On a row border the rising walk steps up at once, out of the storage.
        {"first beam Y of row 241", 0, 40970, 1700, 40970, "co-ords out of range: X:0 Y:241\n", {{0, 0}}},
        {"last beam Y of row 240 is accepted", 0, 40969, 0, 40969, "", {{0, 240}}},
        // The walk keeps its steps: rising from offset 0 leaves the storage.
        {"rising from row 241", 0, 40999, 1700, 40000, "co-ords out of range: X:0 Y:241\n", {{0, 0}}},
        {"gently rising from row 241 without a step", 1700, 40980, 0, 40999, "co-ords out of range: X:0 Y:241\n",
         row_run(0, 10, 0)},
        {"column 320 is accepted", 320 * U, 0, 320 * U, 0, "", {{0, 1}}},
        {"column 321 is rejected", 321 * U, 0, 321 * U, 0, "co-ords out of range: X:321 Y:0\n", {{0, 0}}},
        {"negative column is rejected", -1, 0, -U, 0, "co-ords out of range: X:-1 Y:0\n", row_run(0, 1, 0)},
        {"negative row is rejected", 0, -U, 0, -U, "co-ords out of range: X:0 Y:-1\n", {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(intensity_buffer, intensity_buffer + STORAGE, SENTINEL);
        testing::internal::CaptureStdout();
        draw_line(c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        std::set<int64_t> expected;
        for (const pixel& p : c.pixels) expected.insert(offset_of(p));
        expect_storage(intensity_buffer, expected, 2);
    }
}

TEST_F(RasterTest, EveryRejectedCallPrintsItsOwnLine) {
    testing::internal::CaptureStdout();
    draw_line(1700, 40999, 3400, 40999, 1);
    draw_line(1700, 40999, 3400, 40999, 1);
    draw_line(3400, 40999, 3400, 40999, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "co-ords out of range: X:10 Y:241\nco-ords out of range: X:10 Y:241\n"
              "co-ords out of range: X:20 Y:241\n");
}

// ---------------------------------------------------------------------------
// The exact model. The first major pixel takes the start point's own minor
// pixel; every later major pixel k takes the minor pixel in which the exact
// segment lies where it enters k (at major coordinate k x u), and a segment
// lying exactly on a minor border there counts as already across it. The
// minor pixel moves by at most one per major pixel. Exact rational arithmetic
// on non-negative coordinates; no error term.

struct model_line {
    std::vector<int64_t> offsets;  // every pixel of the walk, inside the storage or not
    bool rejected = false;         // start pixel beyond column 320 or row 240
    int64_t column = 0, row = 0;   // the start pixel
    bool limited = false;          // the one-pixel limit changed a pixel
};

model_line model_draw(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t u) {
    struct point {
        int64_t major, minor;
    };
    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const bool x_major = dx > dy;
    const point p0 = x_major ? point{x0, y0} : point{y0, x0};
    const point p1 = x_major ? point{x1, y1} : point{y1, x1};
    const bool start_is_p0 = p0.major < p1.major || (p0.major == p1.major && p0.minor == p1.minor);
    const point s = start_is_p0 ? p0 : p1;
    const point e = start_is_p0 ? p1 : p0;
    const bool increasing = e.minor != s.minor ? e.minor > s.minor : !start_is_p0;
    const int64_t dmaj = e.major - s.major;
    const int64_t dmin = e.minor > s.minor ? e.minor - s.minor : s.minor - e.minor;

    std::vector<point> pixels;  // (major pixel, minor pixel)
    int64_t minor = s.minor / u;
    pixels.push_back({s.major / u, minor});
    model_line out;
    for (int64_t k = s.major / u + 1; k <= e.major / u; ++k) {
        // Minor coordinate at major coordinate k*u, as num / (dmaj * u) pixels.
        const int64_t num = s.minor * dmaj + (increasing ? 1 : -1) * dmin * (k * u - s.major);
        const int64_t den = dmaj * u;
        int64_t at = increasing ? num / den : (num + den - 1) / den - 1;
        const int64_t limit = increasing ? minor + 1 : minor - 1;
        if (increasing ? at > limit : at < limit) {
            at = limit;
            out.limited = true;
        }
        minor = at;
        pixels.push_back({k, minor});
    }
    const point first = pixels.front();
    out.column = x_major ? first.major : first.minor;
    out.row = x_major ? first.minor : first.major;
    out.rejected = !(out.column >= 0 && out.column <= 320 && out.row >= 0 && out.row <= 240);
    const int64_t base = out.rejected ? 0 : out.row * 320 + out.column;
    for (const point& p : pixels) {
        const int64_t column = x_major ? p.major : p.minor;
        const int64_t row = x_major ? p.minor : p.major;
        out.offsets.push_back(base + (row - out.row) * 320 + (column - out.column));
    }
    return out;
}

struct random_family {
    const char* name;
    int32_t scale;
    int count;
    // Draws one segment's end points.
    void (*make)(std::mt19937& rng, int32_t* p);
};

int32_t uniform(std::mt19937& rng, int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

void anywhere(std::mt19937& rng, int32_t* p) {
    p[0] = uniform(rng, 0, 32999);
    p[1] = uniform(rng, 0, 40999);
    p[2] = uniform(rng, 0, 32999);
    p[3] = uniform(rng, 0, 40999);
}

void short_strokes(std::mt19937& rng, int32_t* p) {
    p[0] = uniform(rng, 0, 32999);
    p[1] = uniform(rng, 0, 40999);
    p[2] = std::clamp(p[0] + uniform(rng, -1200, 1200), 0, 32999);
    p[3] = std::clamp(p[1] + uniform(rng, -1200, 1200), 0, 40999);
}

// On pixel borders and half pixels: exact touches, ties and corners.
void on_borders(std::mt19937& rng, int32_t* p) {
    const int32_t step = uniform(rng, 0, 1) ? U : U / 2;
    for (;;) {
        p[0] = uniform(rng, 0, 32999 / step) * step;
        p[1] = uniform(rng, 0, 40999 / step) * step;
        const int32_t d = uniform(rng, -12, 12) * step;
        switch (uniform(rng, 0, 4)) {
        case 0: p[2] = p[0] + d, p[3] = p[1] + d; break;  // diagonal
        case 1: p[2] = p[0] + d, p[3] = p[1] - d; break;  // anti-diagonal
        case 2: p[2] = p[0] + d, p[3] = p[1]; break;      // along a row border
        case 3: p[2] = p[0], p[3] = p[1] + d; break;      // along a column border
        default:
            p[2] = uniform(rng, 0, 32999 / step) * step;
            p[3] = uniform(rng, 0, 40999 / step) * step;
        }
        if (p[2] >= 0 && p[2] <= 32999 && p[3] >= 0 && p[3] <= 40999) return;
    }
}

// Touching beam Y = 0, often from a column border: rising walks reach row -1.
void along_the_top(std::mt19937& rng, int32_t* p) {
    p[0] = uniform(rng, 0, 1) ? uniform(rng, 0, 190) * U : uniform(rng, 0, 32999);
    p[1] = uniform(rng, 0, 3) == 0 ? 0 : uniform(rng, 0, 400);
    p[2] = uniform(rng, 0, 32999);
    p[3] = uniform(rng, 0, 1) ? 0 : uniform(rng, 0, 600);
}

// Starting in the margin rows 240 and 241 (beam Y 40800-40999).
void from_the_bottom(std::mt19937& rng, int32_t* p) {
    p[0] = uniform(rng, 0, 32999);
    p[1] = uniform(rng, 40800, 40999);
    p[2] = uniform(rng, 0, 32999);
    p[3] = uniform(rng, 0, 3) == 0 ? uniform(rng, 40800, 40999) : uniform(rng, 0, 40999);
}

// Long and steep down to the last rows: at 85 units per pixel row 480, the
// first past the storage's end, begins at beam Y 40800.
void down_past_the_end(std::mt19937& rng, int32_t* p) {
    p[0] = uniform(rng, 0, 32999);
    p[1] = uniform(rng, 17000, 20400);
    p[2] = uniform(rng, 0, 32999);
    p[3] = uniform(rng, 40800, 40999);
    if (uniform(rng, 0, 1)) std::swap(p[0], p[2]), std::swap(p[1], p[3]);
}

// Checks draw_into against the model for `family`; the storage is filled
// with the sentinel before and is restored after each segment.
struct model_reach {
    int rejected = 0;  // starts beyond row 240
    int outside = 0;   // pixels above row 0
    int past_end = 0;  // pixels past the storage's end
    int limited = 0;   // segments where the one-pixel limit applied
};

template <typename Draw>
model_reach check_against_model(const random_family& family, uint8_t* storage, Draw draw_into) {
    SCOPED_TRACE(family.name);
    std::mt19937 rng(0xA7E5 + family.count + family.scale);
    const int32_t saved_scale = beam_units_per_pixel;
    beam_units_per_pixel = family.scale;
    std::fill(storage, storage + STORAGE, SENTINEL);
    std::vector<uint8_t> clean(STORAGE, SENTINEL);
    model_reach reach;
    int failures = 0;
    for (int i = 0; i < family.count && failures < 5; ++i) {
        int32_t p[4];
        family.make(rng, p);
        const auto intensity = static_cast<uint8_t>(uniform(rng, 0, 255));
        const auto value = static_cast<uint8_t>(intensity * 2);
        const model_line m = model_draw(p[0], p[1], p[2], p[3], family.scale);

        testing::internal::CaptureStdout();
        draw_into(storage, p[0], p[1], p[2], p[3], intensity);
        const std::string printed = testing::internal::GetCapturedStdout();

        std::string expected_message;
        if (m.rejected) {
            char text[80];
            std::snprintf(text, sizeof text, "co-ords out of range: X:%lld Y:%lld\n", static_cast<long long>(m.column),
                          static_cast<long long>(m.row));
            expected_message = text;
            ++reach.rejected;
        }
        // The one-pixel limit only ever applies to an exact diagonal leaving a
        // pixel corner against the minor direction.
        if (m.limited) {
            ++reach.limited;
            const bool diagonal = std::abs(p[2] - p[0]) == std::abs(p[3] - p[1]);
            const int32_t* start = p[1] < p[3] ? p : p + 2;
            EXPECT_TRUE(diagonal && start[0] % family.scale == 0 && start[1] % family.scale == 0)
                << p[0] << "," << p[1] << " -> " << p[2] << "," << p[3];
        }
        bool ok = printed == expected_message;
        std::string detail;
        for (int64_t off : m.offsets) {
            if (off < 0 || off >= STORAGE) {
                ++(off < 0 ? reach.outside : reach.past_end);
                continue;
            }
            if (storage[off] != value) {
                ok = false;
                detail = "missing " + describe(off);
            }
            storage[off] = SENTINEL;
        }
        if (std::memcmp(storage, clean.data(), STORAGE) != 0) {
            ok = false;
            const auto stray = std::mismatch(storage, storage + STORAGE, clean.data()).first - storage;
            detail += " stray " + describe(stray);
            std::fill(storage, storage + STORAGE, SENTINEL);
        }
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "segment (" << p[0] << ", " << p[1] << ") -> (" << p[2] << ", " << p[3]
                          << ") intensity " << int{intensity} << ": printed \"" << printed << "\" expected \""
                          << expected_message << "\"; " << detail;
        }
    }
    beam_units_per_pixel = saved_scale;
    return reach;
}

// The families are built to reach the corner cases; a change to them must not
// quietly lose that reach.
void expect_reach(const model_reach& total) {
    EXPECT_GT(total.rejected, 100);
    EXPECT_GT(total.outside, 100);
    EXPECT_GT(total.past_end, 100);
    EXPECT_GT(total.limited, 0);
}

const random_family FAMILIES[] = {
    {"anywhere", U, 6000, anywhere},
    {"short strokes", U, 8000, short_strokes},
    {"on pixel borders", U, 8000, on_borders},
    {"along the top", U, 3000, along_the_top},
    {"from the margin rows", U, 3000, from_the_bottom},
    // Finer scales reach past the storage's end (row 482 at 85 units).
    {"anywhere at 85 units", 85, 1500, anywhere},
    {"on pixel borders at 85 units", 85, 1500, on_borders},
    {"short strokes at 100 units", 100, 1500, short_strokes},
    {"down past the end at 85 units", 85, 500, down_past_the_end},
};

TEST_F(RasterTest, RandomSegmentsFollowTheExactModel) {
    model_reach total;
    for (const auto& family : FAMILIES) {
        const model_reach r = check_against_model(family, intensity_buffer,
                            [](uint8_t*, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
                                draw_line(x0, y0, x1, y1, intensity);
                            });
        total.rejected += r.rejected, total.outside += r.outside, total.past_end += r.past_end;
        total.limited += r.limited;
    }
    expect_reach(total);
}

TEST(RasterModelTest, ModelAgreesWithHandWorkedSegments) {
    // The model itself, against segments worked out by hand above.
    struct model_case {
        const char* name;
        int32_t x0, y0, x1, y1;
        std::vector<pixel> pixels;
        bool rejected;
    };
    const std::vector<model_case> cases = {
        {"shallow slope", 0, 0, 1700, 340, join({row_run(0, 4, 0), row_run(5, 9, 1), {{10, 2}}}), false},
        {"horizontal on a border", 0, 340, 1700, 340, join({{{0, 2}}, row_run(1, 10, 1)}), false},
        {"horizontal on a border, reversed", 1700, 340, 0, 340, row_run(0, 10, 2), false},
        {"anti-diagonal from a pixel corner", 340, 0, 0, 340, {{2, 0}, {1, 1}, {0, 2}}, false},
        {"rising along beam Y 0", 0, 0, 1700, 0, join({{{0, 0}}, row_run(1, 10, -1)}), false},
        {"X-major from row 241", 1700, 40999, 3400, 40999, row_run(0, 10, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const model_line m = model_draw(c.x0, c.y0, c.x1, c.y1, U);
        std::vector<int64_t> want;
        for (const pixel& p : c.pixels) want.push_back(offset_of(p));
        EXPECT_EQ(m.offsets, want);
        EXPECT_EQ(m.rejected, c.rejected);
    }
}

// ---------------------------------------------------------------------------
// The bounds of the storage, with guard bytes on both sides.

constexpr int64_t GUARD = 4096;
constexpr uint8_t GUARD_BYTE = 0xA5;  // odd, like the sentinel

struct guarded_storage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(GUARD + STORAGE + GUARD, GUARD_BYTE);
    uint8_t* storage() { return bytes.data() + GUARD; }
    bool guards_intact() const {
        return std::all_of(bytes.begin(), bytes.begin() + GUARD, [](uint8_t b) { return b == GUARD_BYTE; }) &&
               std::all_of(bytes.end() - GUARD, bytes.end(), [](uint8_t b) { return b == GUARD_BYTE; });
    }
};

TEST_F(RasterTest, RiskySegmentsStayInsideTheStorage) {
    guarded_storage g;
    for (const auto& family : FAMILIES) {
        check_against_model(family, g.storage(),
                            [](uint8_t* storage, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
                                draw_line_into(storage, x0, y0, x1, y1, intensity);
                            });
        ASSERT_TRUE(g.guards_intact()) << family.name;
    }
}

TEST_F(RasterTest, CoordinatesFarOutsideTheBeamAreaStayInsideTheStorage) {
    // No caller passes these; the storage bounds hold all the same.
    constexpr int32_t MIN = INT32_MIN, MAX = INT32_MAX;
    struct far_case {
        const char* name;
        int32_t scale, x0, y0, x1, y1;
    };
    const std::vector<far_case> cases = {
        {"full negative range", U, MIN, MIN, MAX, MAX},
        {"full range rising", U, MIN, MAX, MAX, MIN},
        {"long X-major across the storage", U, -5000000, 20000, 5000000, 30000},
        {"long Y-major across the storage", U, 20000, -5000000, 25000, 5000000},
        {"negative to positive near the origin", U, -3000, -3000, 3000, 2000},
        {"steep from below", U, 1000, 2000000, 1200, -2000000},
        {"scale of one", 1, 0, 0, 400000, 300},
        {"scale of one rising", 1, 0, 300, 400000, 0},
        {"huge scale", MAX, MIN, MIN, MAX, MAX},
        {"zero scale draws nothing", 0, 0, 0, 1700, 340},
        {"negative scale draws nothing", -170, 0, 0, 1700, 340},
    };
    guarded_storage g;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beam_units_per_pixel = c.scale;
        testing::internal::CaptureStdout();
        draw_line_into(g.storage(), c.x0, c.y0, c.x1, c.y1, 0xFF);
        draw_line_into(g.storage(), c.x1, c.y1, c.x0, c.y0, 0xFF);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(g.guards_intact());
    }
    beam_units_per_pixel = U;
    // The scales that cannot divide left the storage alone.
    std::fill(g.storage(), g.storage() + STORAGE, SENTINEL);
    for (int32_t scale : {0, -1, -170}) {
        beam_units_per_pixel = scale;
        draw_line_into(g.storage(), 0, 0, 1700, 340, 1);
    }
    beam_units_per_pixel = U;
    EXPECT_EQ(std::count(g.storage(), g.storage() + STORAGE, SENTINEL), STORAGE);
}

}  // namespace
