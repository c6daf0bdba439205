#include "frontend/rewind.h"

#include <cstring>
#include <deque>
#include <type_traits>

#include "display/vector.h"
#include "frontend/frontend.h"
#include "frontend/state.h"

// A difference is a list of runs, each: the count of equal bytes skipped,
// the count of bytes that differ, then those bytes XORed; both counts are
// unsigned LEB128 (7 bits a byte, low first, the top bit set on all but the
// last). Equal bytes at the end are not written. A run of differing bytes
// takes in short equal stretches (fewer than 8 bytes) rather than open a
// new run for each: a run's two counts cost about as much.

namespace {

static_assert(std::is_trivially_copyable_v<state_record>);
constexpr size_t record_bytes = sizeof(state_record);
constexpr size_t least_skip = 8;  // equal bytes that end a run of differing ones

struct rewind_entry {
    std::vector<uint8_t> delta;  // this frame's record XOR the one before it
    frontend_controls controls;  // what this frame ran with
};

struct rewind_state {
    std::deque<rewind_entry> entries;  // oldest first; the last one leads to `newest`
    size_t delta_bytes = 0;            // the entries' differences together
    bool have_newest = false;          // `newest` holds a record
    uint32_t frame_limit = REWIND_FRAME_LIMIT;
    size_t memory_limit = REWIND_MEMORY_LIMIT;
};

rewind_state rw;
// The newest record kept, whole; a record being taken; a record being
// made for a step back. Static: 158 KB each.
state_record newest, taken, work;
std::vector<uint8_t> scratch;  // a difference being made

uint8_t* bytes_of(state_record& r) { return reinterpret_cast<uint8_t*>(&r); }

size_t entry_cost(const rewind_entry& e) { return e.delta.capacity() + sizeof e; }

void put_count(std::vector<uint8_t>& out, size_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
}

bool get_count(const uint8_t*& p, const uint8_t* end, size_t& n) {
    n = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p == end) return false;
        const uint8_t b = *p++;
        n |= static_cast<size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Equal bytes of `a` and `b` from `i` on, up to `size`, a word at a time.
inline size_t skip_equal(const uint8_t* a, const uint8_t* b, size_t i, size_t size) {
    while (i + 8 <= size && load64(a + i) == load64(b + i)) i += 8;
    while (i < size && a[i] == b[i]) ++i;
    return i;
}

void trim() {
    while (!rw.entries.empty() && (rw.entries.size() > rw.frame_limit || rewind_memory() > rw.memory_limit)) {
        rw.delta_bytes -= entry_cost(rw.entries.front());
        rw.entries.pop_front();
    }
}

}  // namespace

void rewind_encode(const uint8_t* now, const uint8_t* before, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    size_t i = 0;
    while (true) {
        const size_t run = skip_equal(now, before, i, size);
        if (run == size) return;
        // The differing run goes on until least_skip equal bytes in a row.
        size_t end = run + 1;
        while (end < size) {
            if (now[end] != before[end]) {
                ++end;
                continue;
            }
            size_t same = end;
            while (same < size && same - end < least_skip && now[same] == before[same]) ++same;
            if (same - end >= least_skip || same == size) break;
            end = same;
        }
        put_count(out, run - i);
        put_count(out, end - run);
        for (size_t k = run; k < end; ++k) out.push_back(static_cast<uint8_t>(now[k] ^ before[k]));
        i = end;
    }
}

bool rewind_apply(uint8_t* record, size_t size, const uint8_t* delta, size_t delta_size) {
    const uint8_t* p = delta;
    const uint8_t* const end = delta + delta_size;
    size_t at = 0;
    while (p != end) {
        size_t skip = 0, length = 0;
        if (!get_count(p, end, skip) || !get_count(p, end, length)) return false;
        if (skip > size - at || length > size - at - skip || length > static_cast<size_t>(end - p)) return false;
        at += skip;
        for (size_t k = 0; k < length; ++k) record[at + k] ^= p[k];
        at += length;
        p += length;
    }
    return true;
}

void rewind_record() {
    if (rw.have_newest && frontend_frame_count() == newest.frame_count) return;
    if (!rw.have_newest) {
        // Zeroed first: the record's padding then stays the same from
        // capture to capture and never shows as a difference.
        std::memset(static_cast<void*>(&newest), 0, record_bytes);
        std::memset(static_cast<void*>(&taken), 0, record_bytes);
        state_capture(newest);
        rw.have_newest = true;
        return;
    }
    state_capture(taken);
    rewind_encode(bytes_of(taken), bytes_of(newest), record_bytes, scratch);
    rewind_entry e{std::vector<uint8_t>(scratch.begin(), scratch.end()), frontend_last_controls()};
    rw.delta_bytes += entry_cost(e);
    rw.entries.push_back(std::move(e));
    std::memcpy(static_cast<void*>(&newest), &taken, record_bytes);
    trim();
}

bool rewind_step() {
    rewind_record();
    // Two differences: one back to the frame shown, one more to play it from.
    if (rw.entries.size() < 2) return false;
    rewind_entry back = std::move(rw.entries.back());
    rw.entries.pop_back();
    rw.delta_bytes -= entry_cost(back);
    const rewind_entry& shown = rw.entries.back();
    std::memcpy(static_cast<void*>(&work), &newest, record_bytes);
    if (!rewind_apply(bytes_of(work), record_bytes, back.delta.data(), back.delta.size())) {
        rewind_clear();  // a history that does not decode is no history
        return false;
    }
    std::memcpy(static_cast<void*>(&newest), &work, record_bytes);
    if (!rewind_apply(bytes_of(work), record_bytes, shown.delta.data(), shown.delta.size())) {
        rewind_clear();
        return false;
    }
    // The frame stepped back to, played again from the one before it; its
    // trail in the vector picture would be the later frames', so none.
    state_install(work);
    vector_clear();
    frontend_run_frame(shown.controls);
    state_install(newest);
    return true;
}

void rewind_clear() {
    rw.entries.clear();
    rw.delta_bytes = 0;
    rw.have_newest = false;
}

uint32_t rewind_frames() {
    // A frame run since the last record is one more to go back over.
    const size_t pending = rw.have_newest && frontend_frame_count() != newest.frame_count ? 1 : 0;
    const size_t differences = rw.entries.size() + pending;
    return static_cast<uint32_t>(differences > 1 ? differences - 1 : 0);
}

size_t rewind_memory() { return rw.delta_bytes + 3 * record_bytes; }

void rewind_set_limits(uint32_t frames, size_t bytes) {
    rw.frame_limit = frames;
    rw.memory_limit = bytes;
}
