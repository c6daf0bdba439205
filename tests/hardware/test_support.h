// Small helpers shared by the console hardware tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hardware/beam.h"
#include "hardware/via.h"

namespace hw_test {

struct reg_write {
    int reg;
    uint8_t value;
};

// The VIA and the beam as they are at power-on, the beam centred and the
// joystick at rest.
inline void reset_chips() {
    via = via_state{};
    beam = beam_state{};
    beam_center();
    joy_pot_x = 128;
    joy_pot_y = 128;
    beam_observer = nullptr;
}

inline void write_all(const std::vector<reg_write>& writes) {
    for (const reg_write& w : writes) via_write(w.reg, w.value);
}

inline void step_cycles(int n) {
    for (int i = 0; i < n; ++i) via_step_cycle();
}

// `field: actual != expected`, in hex.
inline ::testing::AssertionResult hex_eq(const char* field, long long actual, long long expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << field << ": 0x" << std::hex << actual << " != 0x" << expected;
}

struct segment {
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
    bool operator==(const segment&) const = default;
};

inline std::vector<segment>& recorded_segments() {
    static std::vector<segment> segments;
    return segments;
}

inline void record_segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    recorded_segments().push_back({x0, y0, x1, y1, intensity});
}

// Starts recording the segments handed to draw_line.
inline void record_segments() {
    recorded_segments().clear();
    beam_observer = record_segment;
}

inline void PrintTo(const segment& s, std::ostream* os) {
    *os << "(" << s.x0 << "," << s.y0 << ")-(" << s.x1 << "," << s.y1 << ") @0x" << std::hex << int(s.intensity)
        << std::dec;
}

}  // namespace hw_test
