#include "display/raster.h"

#include <algorithm>
#include <cstdio>


alignas(64) uint8_t intensity_buffer[INTENSITY_BUFFER_BYTES];
int32_t beam_units_per_pixel;

namespace {

constexpr int32_t ROW_STRIDE = SCREEN_WIDTH;
// The start pixel is checked against these, as unsigned values so that a
// negative column or row fails as well. Column 320 and row 240 pass: the walk
// moves a linear offset, and row 240 is the margin's first row.
constexpr uint32_t LAST_START_COLUMN = 320;
constexpr uint32_t LAST_START_ROW = 240;
constexpr int64_t STORAGE_BYTES = INTENSITY_BUFFER_BYTES;
// While the scale times the major extent stays below this, every error term
// of the walk fits in 32 bits: the term never leaves three times that product
// (twice for non-negative coordinates). Segments of the beam area stay below
// 7,000,000.
constexpr int64_t ERROR_PRODUCT_LIMIT = int64_t{1} << 29;

// The walk of a segment whose every pixel lies inside the storage: per pixel
// one store, one sign test and the additions, with the steps fixed per case
// so that no direction is decided inside the loop. The error term says, in
// beam units times the major extent, how far the exact segment has gone past
// the minor border ahead of it by the next major border; touching the border
// counts as crossing it.
template <int32_t MAJOR_STEP, int32_t MINOR_STEP>
void walk_inside(uint8_t* pixels, int32_t offset, int32_t count, int32_t err, int32_t err_per_major,
                 int32_t err_per_minor, uint8_t value) {
    const int32_t err_per_both = err_per_major - err_per_minor;
    do {
        pixels[offset] = value;
        // All ones while err < 0: the minor step is taken unless masked off,
        // without a branch, which the slopes of a picture keep mispredicting.
        const int32_t short_of_border = err >> 31;
        offset += (MAJOR_STEP + MINOR_STEP) - (MINOR_STEP & short_of_border);
        err += err_per_both + (err_per_minor & short_of_border);
    } while (--count != 0);
}

// The same walk for segments that reach past the storage: pixels above row 0
// (X-major segments that rise along beam Y = 0, or any rising segment moved
// to the top left corner) and past its end are skipped. The error term wraps
// instead of overflowing for coordinates far outside the beam area, where
// nothing but the storage bounds is promised.
void walk_checked(uint8_t* pixels, int64_t offset, int64_t count, int64_t major_step, int64_t minor_step,
                  uint64_t err, uint64_t err_per_major, uint64_t err_per_minor, uint8_t value) {
    for (; count > 0; --count) {
        if (static_cast<uint64_t>(offset) < static_cast<uint64_t>(STORAGE_BYTES)) pixels[offset] = value;
        if (static_cast<int64_t>(err) >= 0) {
            offset += minor_step;
            err -= err_per_minor;
        }
        err += err_per_major;
        offset += major_step;
    }
}

}  // namespace

void draw_line_into(uint8_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    const int32_t u = beam_units_per_pixel;
    // NOTE: the scale is 170 from machine_init on; a scale of zero or below
    // has no pixels to divide into, and dividing by it would fault.
    if (u <= 0) return;
    const auto value = static_cast<uint8_t>(intensity << 1);

    // The major axis is the longer extent; a tie, a single point included,
    // goes to Y. The walk starts at the end with the lower major coordinate,
    // so the major coordinate only grows. Where the minor coordinates are
    // equal the minor direction is decreasing from P0 and increasing from P1.
    const int64_t dx = x1 > x0 ? int64_t{x1} - x0 : int64_t{x0} - x1;
    const int64_t dy = y1 > y0 ? int64_t{y1} - y0 : int64_t{y0} - y1;
    const bool x_major = dx > dy;
    const bool from_p0 = x_major ? x1 > x0 : y1 > y0;
    const bool minor_increasing = (x_major ? y1 > y0 : x1 > x0) == from_p0;
    const int32_t start_x = from_p0 ? x0 : x1;
    const int32_t start_y = from_p0 ? y0 : y1;
    const int32_t start_major = x_major ? start_x : start_y;
    const int32_t start_minor = x_major ? start_y : start_x;
    const int32_t end_major = x_major ? (from_p0 ? x1 : x0) : (from_p0 ? y1 : y0);
    const int64_t dmaj = x_major ? dx : dy;
    const int64_t dmin = x_major ? dy : dx;

    const int32_t first_major = start_major / u;
    const int32_t last_major = end_major / u;
    const int32_t first_minor = start_minor / u;
    const int32_t frac_major = start_major % u;
    const int32_t frac_minor = start_minor % u;
    // Distance from the start point to its pixel's border in the direction of travel.
    const int64_t to_border = minor_increasing ? int64_t{u} - frac_minor : frac_minor;
    const uint64_t err = static_cast<uint64_t>(dmin) * static_cast<uint64_t>(int64_t{u} - frac_major) -
                         static_cast<uint64_t>(dmaj) * static_cast<uint64_t>(to_border);
    const uint64_t err_per_major = static_cast<uint64_t>(dmin) * static_cast<uint64_t>(u);
    const uint64_t err_per_minor = static_cast<uint64_t>(dmaj) * static_cast<uint64_t>(u);

    const int32_t column = x_major ? first_major : first_minor;
    const int32_t row = x_major ? first_minor : first_major;
    int64_t offset = 0;
    if (static_cast<uint32_t>(column) <= LAST_START_COLUMN && static_cast<uint32_t>(row) <= LAST_START_ROW) {
        offset = int64_t{row} * ROW_STRIDE + column;
    } else {
        // The segment is still walked, from the top left corner.
        std::printf("co-ords out of range: X:%d Y:%d\n", column, row);
    }

    const int64_t count = int64_t{last_major} - first_major + 1;
    if (count <= 0) return;
    const int64_t major_step = x_major ? 1 : ROW_STRIDE;
    const int64_t minor_step = (x_major ? ROW_STRIDE : 1) * (minor_increasing ? 1 : -1);

    // Every pixel is start + k major steps + j minor steps with j <= k, so
    // the walk stays inside the storage if both extremes of that do. With
    // non-negative coordinates the walk crosses at most dmin / u + 1 minor
    // borders, which bounds j more tightly for rising segments near the top.
    const bool exact_error = err_per_minor < static_cast<uint64_t>(ERROR_PRODUCT_LIMIT);
    const auto inside = [&](int64_t minor_moves) {
        const int64_t lowest = offset + (minor_step < 0 ? minor_moves * minor_step : 0);
        const int64_t highest = offset + (count - 1) * major_step + (minor_step > 0 ? minor_moves * minor_step : 0);
        return lowest >= 0 && highest < STORAGE_BYTES;
    };
    const bool non_negative = (x0 | y0 | x1 | y1) >= 0;
    const bool fast = exact_error && (inside(count - 1) ||
                                      (non_negative && inside(std::min<int64_t>(count - 1, dmin / u + 1))));
    if (!fast) {
        walk_checked(pixels, offset, count, major_step, minor_step, err, err_per_major, err_per_minor, value);
        return;
    }

    const auto off = static_cast<int32_t>(offset);
    const auto n = static_cast<int32_t>(count);
    const auto e = static_cast<int32_t>(static_cast<int64_t>(err));
    const auto ej = static_cast<int32_t>(err_per_major);
    const auto en = static_cast<int32_t>(err_per_minor);
    if (x_major) {
        if (minor_increasing) walk_inside<1, ROW_STRIDE>(pixels, off, n, e, ej, en, value);
        else walk_inside<1, -ROW_STRIDE>(pixels, off, n, e, ej, en, value);
    } else {
        if (minor_increasing) walk_inside<ROW_STRIDE, 1>(pixels, off, n, e, ej, en, value);
        else walk_inside<ROW_STRIDE, -1>(pixels, off, n, e, ej, en, value);
    }
}

void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    draw_line_into(intensity_buffer, x0, y0, x1, y1, intensity);
}
