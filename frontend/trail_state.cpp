// The vector picture's recent frames in a state (trail_state.h).
#include "frontend/trail_state.h"

#include <cstring>
#include <vector>

#include "display/vector.h"

namespace {

// Block layout: magic at 0, version at 8, frame count at 12, and one 32-bit segment count per
// frame from 16. The segments follow from SEGMENTS_AT, each TRAIL_STATE_SEGMENT_BYTES long with
// four floats and a value byte. The last 8 bytes hold a 64-bit FNV-1a of everything before them.
constexpr char TRAIL_MAGIC[8] = {'A', 'G', 'L', 'W', 'T', 'R', 'A', 'L'};
constexpr uint32_t TRAIL_VERSION = 1;
constexpr size_t COUNTS_AT = 16;
constexpr size_t SEGMENTS_AT = COUNTS_AT + 4 * TRAIL_STATE_FRAMES;
constexpr size_t HASH_AT = TRAIL_STATE_BYTES - 8;

// Kept between calls: run-ahead saves and loads every frame.
std::vector<std::vector<vector_recorded_segment>> recent;   // as the picture holds them
std::vector<std::vector<vector_recorded_segment>> checked;  // from the block checked last

void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_u32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void put_float(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_u32(p, bits);
}

float get_float(const uint8_t* p) {
    const uint32_t bits = get_u32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint64_t fnv1a(const uint8_t* data, size_t size) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

// The beam area's bounds. An endpoint outside them, or a NaN, which fails every comparison, gets a
// checked trail refused.
bool inside_beam_area(float x, float y) { return x >= 0 && x <= 33000 && y >= 0 && y <= 41000; }

}  // namespace

// Fills exactly TRAIL_STATE_BYTES of out, so the caller must supply that much.
void trail_state_write(uint8_t* out) {
    vector_get_recent(recent);
    // The newest frames that fit, whole.
    size_t frames = 0, segments = 0;
    // Counts frames back from the newest and stops at the frame limit or at the first frame that
    // would exceed the segment budget. Newest frames of 300, 500 and 400 segments under a budget
    // of 1000 would keep only the first two.
    while (frames < recent.size() && frames < TRAIL_STATE_FRAMES &&
           segments + recent[recent.size() - 1 - frames].size() <= TRAIL_STATE_SEGMENTS)
        segments += recent[recent.size() - 1 - frames++].size();

    // Zeroing first leaves unused counts and segment bytes at zero, so equal trails give equal
    // blocks and the hash covers only defined bytes.
    std::memset(out, 0, TRAIL_STATE_BYTES);
    std::memcpy(out, TRAIL_MAGIC, 8);
    put_u32(out + 8, TRAIL_VERSION);
    put_u32(out + 12, static_cast<uint32_t>(frames));
    uint8_t* p = out + SEGMENTS_AT;
    for (size_t i = 0; i < frames; ++i) {
        // Frames are stored oldest first, starting `frames` entries from the end of recent.
        const std::vector<vector_recorded_segment>& f = recent[recent.size() - frames + i];
        put_u32(out + COUNTS_AT + 4 * i, static_cast<uint32_t>(f.size()));
        for (const vector_recorded_segment& s : f) {
            put_float(p, s.x0);
            put_float(p + 4, s.y0);
            put_float(p + 8, s.x1);
            put_float(p + 12, s.y1);
            p[16] = s.value;
            p += TRAIL_STATE_SEGMENT_BYTES;
        }
    }
    const uint64_t h = fnv1a(out, HASH_AT);
    put_u32(out + HASH_AT, static_cast<uint32_t>(h));
    put_u32(out + HASH_AT + 4, static_cast<uint32_t>(h >> 32));
}

bool trail_state_check(const uint8_t* data, size_t size, std::string& error) {
    if (size != TRAIL_STATE_BYTES) {
        error = "the picture's trail is " + std::to_string(size) + " bytes, not " + std::to_string(TRAIL_STATE_BYTES);
        return false;
    }
    if (std::memcmp(data, TRAIL_MAGIC, 8) != 0) {
        error = "the picture's trail is missing";
        return false;
    }
    if (get_u32(data + 8) != TRAIL_VERSION) {
        error = "the picture's trail is of version " + std::to_string(get_u32(data + 8)) + ", not " +
                std::to_string(TRAIL_VERSION);
        return false;
    }
    const uint64_t h = fnv1a(data, HASH_AT);
    if (get_u32(data + HASH_AT) != static_cast<uint32_t>(h) || get_u32(data + HASH_AT + 4) != static_cast<uint32_t>(h >> 32)) {
        error = "the picture's trail is damaged (its check does not match)";
        return false;
    }
    const uint32_t frames = get_u32(data + 12);
    size_t segments = 0;
    // Counts are summed only within the frame limit, so an oversized frame count cannot read past
    // the table of counts.
    for (uint32_t i = 0; i < frames && i < TRAIL_STATE_FRAMES; ++i) segments += get_u32(data + COUNTS_AT + 4 * i);
    if (frames > TRAIL_STATE_FRAMES || segments > TRAIL_STATE_SEGMENTS) {
        error = "the picture's trail holds more than it can";
        return false;
    }
    // checked is rebuilt here and keeps what it holds even when a check fails. trail_state_install
    // takes whatever the last check built, so it belongs after a check that returned true.
    checked.resize(frames);
    const uint8_t* p = data + SEGMENTS_AT;
    for (uint32_t i = 0; i < frames; ++i) {
        checked[i].resize(get_u32(data + COUNTS_AT + 4 * i));
        for (vector_recorded_segment& s : checked[i]) {
            s = {get_float(p), get_float(p + 4), get_float(p + 8), get_float(p + 12), p[16]};
            p += TRAIL_STATE_SEGMENT_BYTES;
            if (!inside_beam_area(s.x0, s.y0) || !inside_beam_area(s.x1, s.y1)) {
                error = "the picture's trail has a line outside the beam area";
                return false;
            }
        }
    }
    return true;
}

void trail_state_install() { vector_set_recent(checked); }
