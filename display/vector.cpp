// The vector picture's recorder and renderer. Segments are kept per frame
// for as long as their light lasts; a picture is drawn from them on demand:
// the light of each frame summed per pixel, the frames combined by their
// brightest, the glow added from a blurred quarter-size copy, then grey
// 0x00RRGGBB out. See display/vector.h for what the picture shows.
#include "display/vector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/beam_area.h"

namespace {

// The beam area in beam units; segments are clipped to it when recorded.
constexpr double AREA_WIDTH = BEAM_X_LIMIT;
constexpr double AREA_HEIGHT = BEAM_Y_LIMIT;

// The most segments kept for one frame. A frame of the built-in game draws
// a few hundred; one that draws more (a runaway program) keeps its first
// ones, as the phosphor cannot show more anyway.
constexpr int MAX_FRAME_SEGMENTS = 16384;

// The long trail: the light of a fresh segment fades by this much a frame,
// as the exact path's intensity does (display/persistence.h).
constexpr int FADE_PER_FRAME = 32;

// The short trail, as the monitor shows a moving shape: a segment's light by
// its age in frames, in 256ths of what it was drawn at. A quarter of the
// light is left after each frame (the phosphor's glow falling off with a
// time constant of about 14 ms at 50 frames a second): one frame back a
// line shows at a quarter, a faint but visible streak; two frames back at a
// sixteenth; after three it is gone. Why a quarter: docs/performance.md.
constexpr int SHORT_FADE[VECTOR_AFTERGLOW_FRAMES] = {256, 64, 16, 4, 0, 0, 0, 0, 0};

// Light is summed per pixel with 14 bits for the frame being drawn and 14
// for the brightest finished frame, under a 4-bit frame tag (0 = unlit).
constexpr uint32_t LIGHT_MAX = 0x3FFF;
constexpr int BEST_SHIFT = 14;
constexpr int TAG_SHIFT = 28;

// The coverage profile, indexed by squared distance from the segment.
constexpr int PROFILE_ENTRIES = 4096;

// The picture is worked on in square tiles of this many pixels (a multiple
// of 4, as the glow works at a quarter of the size).
constexpr int TILE = 16;

// The glow: the picture at a quarter of its size, blurred twice with a box
// of this radius per 1000 rows of the picture, added back at this gain
// (in 256ths of the blurred light).
constexpr int GLOW_RADIUS_PER_1000_ROWS = 3;
constexpr int GLOW_GAIN = 512;

struct vector_segment {
    float x0, y0, x1, y1;  // beam units, inside the beam area
    uint8_t value;         // what the exact path writes: 2 x intensity mod 256
    bool shadowed;         // a later frame drew the very same segment, brighter
};

bool same_segment(const vector_segment& a, const vector_segment& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.value == b.value;
}

bool segment_before(const vector_segment& a, const vector_segment& b) {
    if (a.x0 != b.x0) return a.x0 < b.x0;
    if (a.y0 != b.y0) return a.y0 < b.y0;
    if (a.x1 != b.x1) return a.x1 < b.x1;
    if (a.y1 != b.y1) return a.y1 < b.y1;
    return a.value < b.value;
}

struct vector_frame {
    std::vector<vector_segment> segments;
    std::vector<vector_segment> sorted;  // the same, sorted, once a picture has needed them
    bool sorted_made;                    // `sorted` is up to date
    uint32_t number;                     // this frame's number: 1 for the first ended since start-up
    uint32_t checked_through;            // `segments` were compared with the later frames up to this number
};

struct vector_state {
    vector_segment pending[MAX_FRAME_SEGMENTS];  // the frame being drawn by the beam
    int pending_count;
    vector_frame frames[VECTOR_AFTERGLOW_FRAMES];  // ended frames; frames[newest] is the last one
    uint32_t frames_ended;                         // frames ended since start-up; numbers the frames
    int newest;                                    // index of the last ended frame
    int ended;                                     // ended frames kept, up to VECTOR_AFTERGLOW_FRAMES
    vector_trail trail;                            // how long light lasts in the pictures drawn

    // The renderer's buffers, kept between calls and grown as needed. The
    // fitted area is cut into tiles of TILE x TILE pixels; only the tiles
    // that light or glow reach are worked on.
    int tiles_x, tiles_y;            // tiles across and down the fitted area
    int stride;                      // light buffer row length: tiles_x x TILE
    std::vector<uint32_t> light;     // packed per pixel, whole tiles; all zero between renders
    std::vector<uint8_t> lit_tiles;  // per tile: some light was drawn into it
    std::vector<uint8_t> glow_tiles; // per tile: some glow reaches it
    std::vector<uint16_t> profile;   // coverage in 256ths by squared distance
    float profile_radius;            // the outer radius the profile was built for
    std::vector<uint32_t> quarter;   // glow: the light at quarter size
    std::vector<uint32_t> blur;      // glow: scratch for the blur passes
    std::vector<uint32_t> glow_sum;  // glow: running sums of the vertical pass
    std::vector<uint8_t> active_rows;     // glow: quarter rows that may hold light
    std::vector<uint8_t> dilate_scratch;  // glow: a copy of the marks being spread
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
        // Where this row crosses the beam's outline (a capsule: the band
        // within `outer` of the segment's line between its ends, and a disc
        // round each end), as offsets from x0; one interval, as the capsule
        // is convex.
        const float ry = py - y0;
        float lo = 1e30f, hi = -1e30f;
        {
            // The band: |across| <= outer and 0 <= along <= length.
            float b0 = -1e30f, b1 = 1e30f;
            if (std::fabs(uy) > 1e-6f) {
                float p = (ry * ux - outer) / uy, q = (ry * ux + outer) / uy;
                if (p > q) std::swap(p, q);
                b0 = p;
                b1 = q;
            } else if (std::fabs(ry * ux) > outer) {
                b0 = 1e30f;
            }
            if (std::fabs(ux) > 1e-6f) {
                float p = -ry * uy / ux, q = (length - ry * uy) / ux;
                if (p > q) std::swap(p, q);
                b0 = std::max(b0, p);
                b1 = std::min(b1, q);
            } else if (ry * uy < 0.0f || ry * uy > length) {
                b0 = 1e30f;
            }
            if (b0 <= b1) {
                lo = b0;
                hi = b1;
            }
        }
        for (int end = 0; end < 2; ++end) {
            const float ey = end ? y1 : y0, ex = (end ? x1 : x0) - x0;
            const float d = py - ey;
            if (std::fabs(d) > outer) continue;
            const float half = std::sqrt(outer * outer - d * d);
            lo = std::min(lo, ex - half);
            hi = std::max(hi, ex + half);
        }
        if (lo > hi) continue;
        // The pixels whose centres lie inside, rounded outward.
        const int col_first = std::max(0, static_cast<int>(std::floor(x0 + lo - 0.5f)));
        const int col_last = std::min(a.width - 1, static_cast<int>(std::ceil(x0 + hi - 0.5f)));
        if (col_first > col_last) continue;

        uint32_t* line = vs.light.data() + static_cast<size_t>(row) * vs.stride;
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
            uint8_t* tiles = vs.lit_tiles.data() + static_cast<size_t>(row / TILE) * vs.tiles_x;
            for (int t = col_first / TILE; t <= col_last / TILE; ++t) tiles[t] = 1;
        }
    }
}

inline uint32_t lit_value(uint32_t p) { return std::max(p & LIGHT_MAX, (p >> BEST_SHIFT) & LIGHT_MAX); }

// A vertical box pass of radius r over whole rows: a running sum per
// column, row after row, so that memory is read in order. Edges read as
// black; the sum is divided by the box's size with a rounded 16-bit reciprocal.
void box_rows(const uint32_t* in, uint32_t* out, int width, int rows, int r) {
    const uint32_t reciprocal = (65536 + r) / static_cast<uint32_t>(2 * r + 1);
    std::vector<uint32_t>& sum = vs.glow_sum;
    sum.assign(width, 0);
    for (int y = 0; y < std::min(r, rows); ++y)
        for (int x = 0; x < width; ++x) sum[x] += in[static_cast<size_t>(y) * width + x];
    for (int y = 0; y < rows; ++y) {
        if (y + r < rows) {
            const uint32_t* add = in + static_cast<size_t>(y + r) * width;
            for (int x = 0; x < width; ++x) sum[x] += add[x];
        }
        uint32_t* o = out + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) o[x] = (sum[x] * reciprocal + 32768) >> 16;
        if (y - r >= 0) {
            const uint32_t* sub = in + static_cast<size_t>(y - r) * width;
            for (int x = 0; x < width; ++x) sum[x] -= sub[x];
        }
    }
}

// The same along each row, for the rows marked active; the others are
// black and stay so.
void box_columns(const uint32_t* in, uint32_t* out, int width, int rows, int r, const std::vector<uint8_t>& active) {
    const uint32_t reciprocal = (65536 + r) / static_cast<uint32_t>(2 * r + 1);
    for (int y = 0; y < rows; ++y) {
        const uint32_t* i = in + static_cast<size_t>(y) * width;
        uint32_t* o = out + static_cast<size_t>(y) * width;
        if (!active[y]) {
            std::fill(o, o + width, 0u);
            continue;
        }
        uint32_t sum = 0;
        for (int x = 0; x < std::min(r, width); ++x) sum += i[x];
        for (int x = 0; x < width; ++x) {
            if (x + r < width) sum += i[x + r];
            o[x] = (sum * reciprocal + 32768) >> 16;
            if (x - r >= 0) sum -= i[x - r];
        }
    }
}

// Marks every entry within r of a marked one, along a line of `count`
// entries `step` apart.
void dilate(uint8_t* marks, int count, int step, int r) {
    int last = -1 - r;  // the last marked entry seen, going forward
    std::vector<uint8_t>& copy = vs.dilate_scratch;
    copy.resize(count);
    for (int i = 0; i < count; ++i) copy[i] = marks[i * step];
    for (int i = 0; i < count; ++i) {
        if (copy[i]) last = i;
        if (i - last <= r) marks[i * step] = 1;
    }
    last = count + r;
    for (int i = count - 1; i >= 0; --i) {
        if (copy[i]) last = i;
        if (last - i <= r) marks[i * step] = 1;
    }
}

// The glow: the light reduced to a quarter (sums of 4x4 pixels), blurred
// twice with a box (a tent), and the tiles it reaches marked. A tile is
// TILE pixels square, TILE / 4 quarter pixels.
void build_glow(const fitted_area& a) {
    const int qw = vs.tiles_x * TILE / 4, qh = vs.tiles_y * TILE / 4;
    vs.quarter.assign(static_cast<size_t>(qw) * qh, 0);
    for (int ty = 0; ty < vs.tiles_y; ++ty) {
        for (int tx = 0; tx < vs.tiles_x; ++tx) {
            if (!vs.lit_tiles[static_cast<size_t>(ty) * vs.tiles_x + tx]) continue;
            for (int row = ty * TILE; row < ty * TILE + TILE; ++row) {
                const uint32_t* line = vs.light.data() + static_cast<size_t>(row) * vs.stride + tx * TILE;
                uint32_t* q = vs.quarter.data() + static_cast<size_t>(row >> 2) * qw + tx * (TILE / 4);
                for (int col = 0; col < TILE; ++col) q[col >> 2] += std::min<uint32_t>(lit_value(line[col]), 255);
            }
        }
    }
    const int r = std::max(1, a.height * GLOW_RADIUS_PER_1000_ROWS / 4000);
    // Quarter rows with light; each vertical pass spreads them by r.
    std::vector<uint8_t>& active = vs.active_rows;
    active.assign(qh, 0);
    for (int ty = 0; ty < vs.tiles_y; ++ty)
        for (int tx = 0; tx < vs.tiles_x; ++tx)
            if (vs.lit_tiles[static_cast<size_t>(ty) * vs.tiles_x + tx])
                std::fill(active.begin() + ty * (TILE / 4), active.begin() + (ty + 1) * (TILE / 4), uint8_t{1});
    vs.blur.resize(vs.quarter.size());
    box_columns(vs.quarter.data(), vs.blur.data(), qw, qh, r, active);
    box_rows(vs.blur.data(), vs.quarter.data(), qw, qh, r);
    dilate(active.data(), qh, 1, r);
    box_columns(vs.quarter.data(), vs.blur.data(), qw, qh, r, active);
    box_rows(vs.blur.data(), vs.quarter.data(), qw, qh, r);

    // The glow reaches 2r quarter pixels from the light, and the widening
    // reads one more: the tiles within that reach of a lit tile show it.
    const int reach = (2 * r + 1 + TILE / 4 - 1) / (TILE / 4);
    vs.glow_tiles = vs.lit_tiles;
    for (int ty = 0; ty < vs.tiles_y; ++ty) dilate(vs.glow_tiles.data() + static_cast<size_t>(ty) * vs.tiles_x, vs.tiles_x, 1, reach);
    for (int tx = 0; tx < vs.tiles_x; ++tx) dilate(vs.glow_tiles.data() + tx, vs.tiles_y, vs.tiles_x, reach);
}

// Row `qy` of the quarter buffer widened to full width over one tile's
// columns, into out[0..TILE): pixel x's centre lies at (x + 0.5) / 4 - 0.5
// quarter pixels, so the four pixels over quarter pixel k take 3/8, 1/8,
// 0, 0 of k - 1 and 0, 0, 1/8, 3/8 of k + 1, the rest of k; in eighths x
// 16 (the sum of 16 pixels) x GLOW_GAIN / 256, kept in 1/16 steps for the
// vertical step.
void widen(int qy, int tx, uint16_t* out) {
    const int qw = vs.tiles_x * TILE / 4;
    const uint32_t* q = vs.quarter.data() + static_cast<size_t>(qy) * qw;
    for (int j = 0; j < TILE / 4; ++j) {
        const int k = tx * (TILE / 4) + j;
        const uint32_t left = q[std::max(k - 1, 0)], mid = q[k], right = q[std::min(k + 1, qw - 1)];
        out[4 * j + 0] = static_cast<uint16_t>(std::min<uint32_t>(((left * 3 + mid * 5) * GLOW_GAIN) >> 11, 0xFFFF));
        out[4 * j + 1] = static_cast<uint16_t>(std::min<uint32_t>(((left * 1 + mid * 7) * GLOW_GAIN) >> 11, 0xFFFF));
        out[4 * j + 2] = static_cast<uint16_t>(std::min<uint32_t>(((mid * 7 + right * 1) * GLOW_GAIN) >> 11, 0xFFFF));
        out[4 * j + 3] = static_cast<uint16_t>(std::min<uint32_t>(((mid * 5 + right * 3) * GLOW_GAIN) >> 11, 0xFFFF));
    }
}

// One tile's pixels of the picture: light and glow, saturating at white.
void convert_tile(int tx, int ty, bool glow, uint32_t* pixels, int stride, const fitted_area& a) {
    const size_t t = static_cast<size_t>(ty) * vs.tiles_x + tx;
    const bool lit = vs.lit_tiles[t], glowing = glow && vs.glow_tiles[t];
    const int cols = std::min(TILE, a.width - tx * TILE);
    const int rows = std::min(TILE, a.height - ty * TILE);
    // Quarter rows qy - 1 .. qy + 4 around this tile's rows, widened.
    uint16_t wide[TILE / 4 + 2][TILE];
    const int qh = vs.tiles_y * TILE / 4;
    if (glowing)
        for (int i = 0; i < TILE / 4 + 2; ++i) widen(std::clamp(ty * (TILE / 4) - 1 + i, 0, qh - 1), tx, wide[i]);
    for (int r = 0; r < rows; ++r) {
        const int row = ty * TILE + r;
        uint32_t* dst = pixels + static_cast<size_t>(a.y + row) * stride + a.x + tx * TILE;
        uint32_t value[TILE];  // the glow, then the picture
        if (glowing) {
            // Between the two quarter rows around this row's centre: in eighths, 2 row - 3.
            const int pos = 2 * row - 3;
            const int i0 = (pos >> 3) - (ty * (TILE / 4) - 1), f = pos & 7;
            const uint16_t* w0 = wide[i0];
            const uint16_t* w1 = wide[i0 + 1];
            const uint32_t f0 = static_cast<uint32_t>(8 - f), f1 = static_cast<uint32_t>(f);
            for (int x = 0; x < TILE; ++x) value[x] = (w0[x] * f0 + w1[x] * f1) >> 7;
        } else {
            for (int x = 0; x < TILE; ++x) value[x] = 0;
        }
        if (lit) {
            uint32_t* line = vs.light.data() + static_cast<size_t>(row) * vs.stride + tx * TILE;
            // The glow lights what the beam left dark: it adds in proportion
            // to what is still missing to white, so a bright line keeps its
            // own level and only its surroundings brighten.
            for (int x = 0; x < TILE; ++x) {
                const uint32_t light = std::min<uint32_t>(lit_value(line[x]), 255);
                value[x] = light + ((std::min<uint32_t>(value[x], 255) * (256 - light)) >> 8);
            }
            // Leave the light buffer black for the next picture.
            std::fill(line, line + TILE, 0u);
        }
        for (int x = 0; x < cols; ++x) dst[x] = std::min<uint32_t>(value[x], 255) * 0x010101u;
    }
}

vector_frame& frame_at_age(int age) {
    return vs.frames[(vs.newest - age + VECTOR_AFTERGLOW_FRAMES) % VECTOR_AFTERGLOW_FRAMES];
}

// A picture that stands still redraws the same segments every frame: an
// older copy is dimmer all along its length than a later one, so it need not
// be drawn. Each frame is compared once with each later frame, when a
// picture is made (the emulation never pays for it). NOTE: where such a copy
// crossed a trail of its own frame the two added up; without it the crossing
// shows the brighter of the later copy and the trail, a difference of a few
// pixels while a trail fades.
void mark_shadowed() {
    for (int age = vs.ended - 1; age >= 1; --age) {
        vector_frame& f = frame_at_age(age);
        for (int later = age - 1; later >= 0; --later) {
            vector_frame& n = frame_at_age(later);
            if (n.number <= f.checked_through) continue;
            if (!n.sorted_made) {
                n.sorted = n.segments;
                std::sort(n.sorted.begin(), n.sorted.end(), segment_before);
                n.sorted_made = true;
            }
            for (vector_segment& s : f.segments) {
                if (s.shadowed) continue;
                const auto it = std::lower_bound(n.sorted.begin(), n.sorted.end(), s, segment_before);
                s.shadowed = it != n.sorted.end() && same_segment(*it, s);
            }
        }
        f.checked_through = vs.frames_ended;
    }
}

}  // namespace

void vector_set_trail(vector_trail trail) { vs.trail = trail; }

vector_trail vector_get_trail() { return vs.trail; }

void vector_clear() {
    vs.pending_count = 0;
    for (auto& f : vs.frames) f.segments.clear();
    vs.ended = 0;
    vs.newest = 0;
}

void vector_add_segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    const uint8_t value = static_cast<uint8_t>(2u * intensity);
    if (value == 0 || vs.pending_count == MAX_FRAME_SEGMENTS) return;
    // The beam only draws between points on the beam area: clipping is for
    // anything else a caller hands over.
    if (beam_area_contains(x0, y0) && beam_area_contains(x1, y1)) {
        vs.pending[vs.pending_count++] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                          static_cast<float>(y1), value, false};
        return;
    }
    double ax = x0, ay = y0, bx = x1, by = y1;
    if (!clip(ax, ay, bx, by)) return;
    vs.pending[vs.pending_count++] = {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                                      static_cast<float>(by), value, false};
}

void vector_end_frame() {
    vs.newest = (vs.newest + 1) % VECTOR_AFTERGLOW_FRAMES;
    vector_frame& f = vs.frames[vs.newest];
    f.segments.assign(vs.pending, vs.pending + vs.pending_count);
    f.sorted_made = false;
    f.number = ++vs.frames_ended;
    f.checked_through = f.number;
    vs.pending_count = 0;
    if (vs.ended < VECTOR_AFTERGLOW_FRAMES) ++vs.ended;
}

void vector_render(uint32_t* pixels, int width, int height, int stride, const vector_options& options) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    const fitted_area a = fit(width, height);
    vs.tiles_x = (a.width + TILE - 1) / TILE;
    vs.tiles_y = (a.height + TILE - 1) / TILE;
    vs.stride = vs.tiles_x * TILE;
    const size_t area = static_cast<size_t>(vs.stride) * vs.tiles_y * TILE;
    if (vs.light.size() != area) vs.light.assign(area, 0);
    vs.lit_tiles.assign(static_cast<size_t>(vs.tiles_x) * vs.tiles_y, 0);

    // The beam's width in pixels: a thousandth of the picture's height per
    // unit asked for, a three-hundredth by default, never under one pixel.
    const float beam_width = std::max(1.0f, options.beam_width_milli > 0 ? a.height * options.beam_width_milli / 1000.0f
                                                                         : a.height / 300.0f);
    build_profile(beam_width / 2 + 0.5f);

    mark_shadowed();
    const float sx = static_cast<float>(a.width / AREA_WIDTH), sy = static_cast<float>(a.height / AREA_HEIGHT);
    const bool long_trail = vs.trail == vector_trail::long_trail;
    for (int age = 0; age < vs.ended; ++age) {
        const vector_frame& f = frame_at_age(age);
        const uint32_t tag = static_cast<uint32_t>(age + 1);
        const int fade = SHORT_FADE[age];
        if (!long_trail && fade == 0) continue;
        for (const vector_segment& s : f.segments) {
            const int value = long_trail ? s.value - FADE_PER_FRAME * age : (s.value * fade + 128) >> 8;
            if (value <= 0 || s.shadowed) continue;
            draw_segment(s.x0 * sx, s.y0 * sy, s.x1 * sx, s.y1 * sy, static_cast<uint32_t>(value), tag, a);
        }
    }
    if (options.glow) build_glow(a);
    else vs.glow_tiles.assign(vs.lit_tiles.size(), 0);

    // Black around the beam area, then tile by tile: black where neither
    // light nor glow reaches, else the light and the glow.
    for (int y = 0; y < height; ++y) {
        uint32_t* out = pixels + static_cast<size_t>(y) * stride;
        if (y < a.y || y >= a.y + a.height) {
            std::fill(out, out + width, 0u);
            continue;
        }
        std::fill(out, out + a.x, 0u);
        std::fill(out + a.x + a.width, out + width, 0u);
    }
    for (int ty = 0; ty < vs.tiles_y; ++ty) {
        const uint8_t* lit = vs.lit_tiles.data() + static_cast<size_t>(ty) * vs.tiles_x;
        const uint8_t* glowing = vs.glow_tiles.data() + static_cast<size_t>(ty) * vs.tiles_x;
        const int rows = std::min(TILE, a.height - ty * TILE);
        for (int tx = 0; tx < vs.tiles_x;) {
            if (lit[tx] || (options.glow && glowing[tx])) {
                convert_tile(tx, ty, options.glow, pixels, stride, a);
                ++tx;
                continue;
            }
            // A run of dark tiles, black in one fill per row.
            int end = tx + 1;
            while (end < vs.tiles_x && !lit[end] && !(options.glow && glowing[end])) ++end;
            const int x0 = tx * TILE, x1 = std::min(end * TILE, a.width);
            for (int r = 0; r < rows; ++r) {
                uint32_t* dst = pixels + static_cast<size_t>(a.y + ty * TILE + r) * stride + a.x;
                std::fill(dst + x0, dst + x1, 0u);
            }
            tx = end;
        }
    }
}
