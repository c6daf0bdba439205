#include "display/vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The beam area in beam units; segments are clipped to it when recorded.
constexpr double AREA_WIDTH = 33000.0;
constexpr double AREA_HEIGHT = 41000.0;

// The most segments kept for one frame. A frame of the built-in game draws
// a few hundred; one that draws more (a runaway program) keeps its first
// ones, as the phosphor cannot show more anyway.
constexpr int MAX_FRAME_SEGMENTS = 16384;

// The light of a fresh segment fades by this much a frame, as the exact
// path's intensity does (display/persistence.h).
constexpr int FADE_PER_FRAME = 32;

// Light is summed per pixel with 14 bits for the frame being drawn and 14
// for the brightest finished frame, under a 4-bit frame tag (0 = unlit).
constexpr uint32_t LIGHT_MAX = 0x3FFF;
constexpr int BEST_SHIFT = 14;
constexpr int TAG_SHIFT = 28;

// The coverage profile, indexed by squared distance from the segment.
constexpr int PROFILE_ENTRIES = 4096;

// The glow: the picture at a quarter of its size, blurred twice with a box
// of this radius per 1000 rows of the picture, added back at this gain
// (in 256ths of the blurred light).
constexpr int GLOW_RADIUS_PER_1000_ROWS = 3;
constexpr int GLOW_GAIN = 640;

struct vector_segment {
    float x0, y0, x1, y1;  // beam units, inside the beam area
    uint8_t value;         // what the exact path writes: 2 x intensity mod 256
};

struct vector_frame {
    std::vector<vector_segment> segments;
    bool same_as_newer;  // the same segments as the frame after it: its light is never the brightest
};

struct vector_state {
    vector_segment pending[MAX_FRAME_SEGMENTS];  // the frame being drawn by the beam
    int pending_count;
    vector_frame frames[VECTOR_AFTERGLOW_FRAMES];  // ended frames; frames[newest] is the last one
    int newest;                                    // index of the last ended frame
    int ended;                                     // ended frames kept, up to VECTOR_AFTERGLOW_FRAMES

    // The renderer's buffers, kept between calls and grown as needed.
    std::vector<uint32_t> light;    // packed per pixel of the fitted area; all zero between renders
    std::vector<int> row_lo;        // per row, the first lit column, or the width when none
    std::vector<int> row_hi;        // per row, one past the last lit column, or 0 when none
    std::vector<uint16_t> profile;  // coverage in 256ths by squared distance
    float profile_radius;           // the outer radius the profile was built for
    std::vector<uint32_t> quarter;  // glow: the light at quarter size
    std::vector<uint32_t> blur;     // glow: scratch for the blur passes
    std::vector<uint16_t> wide;     // glow: quarter rows widened to the full width
    std::vector<uint16_t> glow_row; // glow: one full row
};

vector_state vs;

struct fitted_area {
    int x, y;           // top left corner in the picture
    int width, height;  // size in pixels
};

fitted_area fit(int width, int height) {
    // 33:41, portrait: whichever side of the picture is the tighter one.
    fitted_area a{};
    const int64_t w = width, h = height;
    if (w * 41 >= h * 33) {
        a.height = height;
        a.width = static_cast<int>(std::max<int64_t>(1, (h * 33 + 20) / 41));
    } else {
        a.width = width;
        a.height = static_cast<int>(std::min<int64_t>(h, std::max<int64_t>(1, (w * 41 + 16) / 33)));
    }
    a.x = (width - a.width) / 2;
    a.y = (height - a.height) / 2;
    return a;
}

// Liang-Barsky against the beam area; false when nothing of the segment is in it.
bool clip(double& x0, double& y0, double& x1, double& y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, AREA_WIDTH - x0, y0, AREA_HEIGHT - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

// Coverage of a pixel whose centre lies d pixels from the segment, for a
// beam of radius r: full inside r - 1/2, none beyond r + 1/2, linear between,
// so the light across a line sums to its width. Indexed by d^2 so that the
// inner loop needs no square root.
void build_profile(float outer) {
    if (vs.profile_radius == outer && !vs.profile.empty()) return;
    vs.profile.assign(PROFILE_ENTRIES, 0);
    const double r = outer - 0.5;
    for (int i = 0; i < PROFILE_ENTRIES; ++i) {
        const double d = std::sqrt((i + 0.5) * outer * outer / PROFILE_ENTRIES);
        const double c = std::clamp(r + 0.5 - d, 0.0, 1.0);
        vs.profile[i] = static_cast<uint16_t>(std::lround(c * 256.0));
    }
    vs.profile_radius = outer;
}

// Adds one segment's light, tagged with its frame, to the fitted area's
// light buffer. Coordinates are in pixels of the fitted area.
void draw_segment(float x0, float y0, float x1, float y1, uint32_t value, uint32_t tag, const fitted_area& a) {
    const float outer = vs.profile_radius;
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Along and across the segment, per pixel step; a dot has no direction.
    const float ux = length > 1e-6f ? dx / length : 1.0f;
    const float uy = length > 1e-6f ? dy / length : 0.0f;
    const float scale = static_cast<float>(PROFILE_ENTRIES) / (outer * outer);
    const uint16_t* profile = vs.profile.data();

    const int row_first = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - outer)));
    const int row_last = std::min(a.height - 1, static_cast<int>(std::ceil(std::max(y0, y1) + outer)));
    for (int row = row_first; row <= row_last; ++row) {
        const float py = row + 0.5f;
        // The part of the segment within reach of this row, widened by the radius.
        float xa, xb;
        if (std::fabs(dy) < 1e-6f) {
            xa = std::min(x0, x1);
            xb = std::max(x0, x1);
        } else {
            float ta = (py - outer - y0) / dy, tb = (py + outer - y0) / dy;
            if (ta > tb) std::swap(ta, tb);
            ta = std::max(ta, 0.0f);
            tb = std::min(tb, 1.0f);
            if (ta > tb) continue;
            xa = x0 + dx * ta;
            xb = x0 + dx * tb;
            if (xa > xb) std::swap(xa, xb);
        }
        const int col_first = std::max(0, static_cast<int>(std::floor(xa - outer)));
        const int col_last = std::min(a.width - 1, static_cast<int>(std::ceil(xb + outer)));
        if (col_first > col_last) continue;

        uint32_t* line = vs.light.data() + static_cast<size_t>(row) * a.width;
        const float ry = py - y0;
        float rx = col_first + 0.5f - x0;
        bool lit = false;
        for (int col = col_first; col <= col_last; ++col, rx += 1.0f) {
            const float along = rx * ux + ry * uy;
            const float across = ry * ux - rx * uy;
            const float beyond = std::max(0.0f, std::max(-along, along - length));
            const float d2 = beyond * beyond + across * across;
            const float index = d2 * scale;
            if (!(index < PROFILE_ENTRIES)) continue;
            const uint32_t c = (profile[static_cast<int>(index)] * value + 128) >> 8;
            if (c == 0) continue;
            lit = true;
            const uint32_t p = line[col];
            uint32_t cur = p & LIGHT_MAX;
            uint32_t best = (p >> BEST_SHIFT) & LIGHT_MAX;
            if (p >> TAG_SHIFT == tag) {
                cur = std::min(cur + c, LIGHT_MAX);
            } else {
                best = std::max(best, cur);
                cur = c;
            }
            line[col] = tag << TAG_SHIFT | best << BEST_SHIFT | cur;
        }
        if (lit) {
            vs.row_lo[row] = std::min(vs.row_lo[row], col_first);
            vs.row_hi[row] = std::max(vs.row_hi[row], col_last + 1);
        }
    }
}

inline uint32_t lit_value(uint32_t p) { return std::max(p & LIGHT_MAX, (p >> BEST_SHIFT) & LIGHT_MAX); }

// One box pass of radius r over `count` values spaced `step` apart.
void box_pass(const uint32_t* in, uint32_t* out, int count, int step, int r) {
    // Edges read as black. The sum is divided by the box's size with a
    // 16-bit reciprocal, rounded.
    const uint32_t size = static_cast<uint32_t>(2 * r + 1);
    const uint32_t reciprocal = (65536 + size / 2) / size;
    uint32_t sum = 0;
    for (int i = 0; i < std::min(r, count); ++i) sum += in[i * step];
    for (int i = 0; i < count; ++i) {
        if (i + r < count) sum += in[(i + r) * step];
        out[i * step] = static_cast<uint32_t>((static_cast<uint64_t>(sum) * reciprocal + 32768) >> 16);
        if (i - r >= 0) sum -= in[(i - r) * step];
    }
}

// The glow: the light reduced to a quarter, blurred, and widened back to the
// full width row by row into vs.wide (quarter rows x full width).
void build_glow(const fitted_area& a, int qw, int qh) {
    vs.quarter.assign(static_cast<size_t>(qw) * qh, 0);
    for (int row = 0; row < a.height; ++row) {
        if (vs.row_lo[row] >= vs.row_hi[row]) continue;
        const uint32_t* line = vs.light.data() + static_cast<size_t>(row) * a.width;
        uint32_t* q = vs.quarter.data() + static_cast<size_t>(row >> 2) * qw;
        for (int col = vs.row_lo[row]; col < vs.row_hi[row]; ++col) q[col >> 2] += std::min<uint32_t>(lit_value(line[col]), 255);
    }
    const int r = std::max(1, a.height * GLOW_RADIUS_PER_1000_ROWS / 4000);
    vs.blur.resize(vs.quarter.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < qh; ++y) box_pass(vs.quarter.data() + static_cast<size_t>(y) * qw, vs.blur.data() + static_cast<size_t>(y) * qw, qw, 1, r);
        for (int x = 0; x < qw; ++x) box_pass(vs.blur.data() + x, vs.quarter.data() + x, qh, qw, r);
    }
    // Sums of 16 pixels, at GLOW_GAIN/256, in 1/16 steps of light kept for
    // the vertical interpolation: x GLOW_GAIN / 256 / 16 x 16.
    vs.wide.resize(static_cast<size_t>(qh) * a.width);
    for (int y = 0; y < qh; ++y) {
        const uint32_t* q = vs.quarter.data() + static_cast<size_t>(y) * qw;
        uint16_t* out = vs.wide.data() + static_cast<size_t>(y) * a.width;
        for (int x = 0; x < a.width; ++x) {
            // Pixel x's centre sits at (x + 0.5) / 4 - 0.5 quarter pixels: in eighths, 2x - 3.
            const int pos = 2 * x - 3;
            const int i0 = pos >> 3, f = pos & 7;
            const uint32_t v0 = q[std::clamp(i0, 0, qw - 1)], v1 = q[std::clamp(i0 + 1, 0, qw - 1)];
            const uint32_t v = ((v0 * static_cast<uint32_t>(8 - f) + v1 * static_cast<uint32_t>(f)) * GLOW_GAIN) >> 11;
            out[x] = static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF));
        }
    }
}

}  // namespace

void vector_clear() {
    vs.pending_count = 0;
    for (auto& f : vs.frames) {
        f.segments.clear();
        f.same_as_newer = false;
    }
    vs.ended = 0;
    vs.newest = 0;
}

void vector_add_segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    const uint8_t value = static_cast<uint8_t>(2u * intensity);
    if (value == 0 || vs.pending_count == MAX_FRAME_SEGMENTS) return;
    double ax = x0, ay = y0, bx = x1, by = y1;
    if (!clip(ax, ay, bx, by)) return;
    vs.pending[vs.pending_count++] = {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                                      static_cast<float>(by), value};
}

void vector_end_frame() {
    const int previous = vs.newest;
    vs.newest = (vs.newest + 1) % VECTOR_AFTERGLOW_FRAMES;
    vector_frame& f = vs.frames[vs.newest];
    f.segments.assign(vs.pending, vs.pending + vs.pending_count);
    f.same_as_newer = false;
    vs.pending_count = 0;
    if (vs.ended < VECTOR_AFTERGLOW_FRAMES) ++vs.ended;
    // A picture that stands still redraws the same segments every frame:
    // the older copies are dimmer everywhere, so drawing them is wasted.
    const vector_frame& p = vs.frames[previous];
    vs.frames[previous].same_as_newer =
        vs.ended > 1 && p.segments.size() == f.segments.size() &&
        std::memcmp(p.segments.data(), f.segments.data(), f.segments.size() * sizeof(vector_segment)) == 0;
}

void vector_render(uint32_t* pixels, int width, int height, int stride, const vector_options& options) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    const fitted_area a = fit(width, height);
    const size_t area = static_cast<size_t>(a.width) * a.height;
    if (vs.light.size() != area) vs.light.assign(area, 0);
    vs.row_lo.assign(a.height, a.width);
    vs.row_hi.assign(a.height, 0);

    // The beam's width in pixels: a thousandth of the picture's height per
    // unit asked for, a three-hundredth by default, never under one pixel.
    const float beam_width = std::max(1.0f, options.beam_width_milli > 0 ? a.height * options.beam_width_milli / 1000.0f
                                                                         : a.height / 300.0f);
    build_profile(beam_width / 2 + 0.5f);

    const float sx = static_cast<float>(a.width / AREA_WIDTH), sy = static_cast<float>(a.height / AREA_HEIGHT);
    for (int age = 0; age < vs.ended; ++age) {
        const vector_frame& f = vs.frames[(vs.newest - age + VECTOR_AFTERGLOW_FRAMES) % VECTOR_AFTERGLOW_FRAMES];
        if (f.same_as_newer && age > 0) continue;
        const uint32_t tag = static_cast<uint32_t>(age + 1);
        for (const vector_segment& s : f.segments) {
            const int value = s.value - FADE_PER_FRAME * age;
            if (value <= 0) continue;
            draw_segment(s.x0 * sx, s.y0 * sy, s.x1 * sx, s.y1 * sy, static_cast<uint32_t>(value), tag, a);
        }
    }

    const int qw = (a.width + 3) / 4, qh = (a.height + 3) / 4;
    if (options.glow) build_glow(a, qw, qh);
    vs.glow_row.assign(a.width, 0);

    for (int y = 0; y < height; ++y) {
        uint32_t* out = pixels + static_cast<size_t>(y) * stride;
        const int row = y - a.y;
        if (row < 0 || row >= a.height) {
            std::fill(out, out + width, 0u);
            continue;
        }
        std::fill(out, out + a.x, 0u);
        std::fill(out + a.x + a.width, out + width, 0u);
        uint16_t* glow = vs.glow_row.data();
        if (options.glow) {
            // Between the two quarter rows around this row's centre: in eighths, 2 row - 3.
            const int pos = 2 * row - 3;
            const int i0 = pos >> 3, f = pos & 7;
            const uint16_t* w0 = vs.wide.data() + static_cast<size_t>(std::clamp(i0, 0, qh - 1)) * a.width;
            const uint16_t* w1 = vs.wide.data() + static_cast<size_t>(std::clamp(i0 + 1, 0, qh - 1)) * a.width;
            const uint32_t f0 = static_cast<uint32_t>(8 - f), f1 = static_cast<uint32_t>(f);
            for (int x = 0; x < a.width; ++x) glow[x] = static_cast<uint16_t>((w0[x] * f0 + w1[x] * f1) >> 7);
        }
        uint32_t* dst = out + a.x;
        uint32_t* line = vs.light.data() + static_cast<size_t>(row) * a.width;
        for (int x = 0; x < a.width; ++x) {
            const uint32_t v = std::min<uint32_t>(lit_value(line[x]) + glow[x], 255);
            dst[x] = v * 0x010101u;
        }
        // Leave the light buffer black for the next picture.
        if (vs.row_lo[row] < vs.row_hi[row])
            std::fill(line + vs.row_lo[row], line + vs.row_hi[row], 0u);
    }
}
