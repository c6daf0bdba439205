// The analog side: the DAC, the multiplexer's sample/holds, the comparator,
// the integrators' rates, ZERO, and the segments handed to the rasterizer.
// Expectations are worked out by hand from the circuit: the DAC is port A
// XOR 0x80, X runs at dac - zero reference, Y at zero reference - held Y.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hardware/beam.h"
#include "hardware/via.h"
#include "test_support.h"

namespace {

using hw_test::hex_eq;
using hw_test::reg_write;
using hw_test::segment;

// Each test starts from freshly reset chips. TearDown clears beam_observer so that no observer set
// during a test is left over for the next one.
class BeamTest : public ::testing::Test {
protected:
    void SetUp() override { hw_test::reset_chips(); }
    void TearDown() override { beam_observer = nullptr; }
};

// One multiplexer case: the register writes to make, then the beam fields expected after them. dx
// and dy are the integrator rates that result from the DAC and the two held references.
struct mux_case {
    const char* name;
    std::vector<reg_write> ops;
    int32_t dac, y_hold, offset_hold;
    uint8_t brightness;
    int32_t compare_ref;
    uint8_t compare;
    int32_t dx, dy;
};

// Worked example, first case: ORB 0x03 picks channel 1 with bit 0 set, so nothing is loaded. ORA
// 0x00 gives DAC 0x00 ^ 0x80 = 128, and ORB 0x02 clears bit 0 so the zero reference takes 128. ORA
// 0x7F then gives DAC 255, and ORB 0x00 loads it into Y. That makes dx = 255 - 128 = 127 and dy =
// 128 - 255 = -127.
TEST_F(BeamTest, MultiplexerLoadsTheSelectedSampleHold) {
    const mux_case cases[] = {
        {"zero reference 128, then Y 255",
         {{VIA_ORB, 0x03}, {VIA_ORA, 0x00}, {VIA_ORB, 0x02}, {VIA_ORB, 0x01}, {VIA_ORA, 0x7F}, {VIA_ORB, 0x00}},
         255, 255, 128, 0x00, 128, 0x00, 127, -127},
        {"disabled multiplexer loads nothing", {{VIA_ORB, 0x01}, {VIA_ORA, 0x40}}, 192, 0, 0, 0x00, 0, 0x00, 192, 0},
        {"channel 2 holds the raw port A byte as brightness",
         {{VIA_ORB, 0x05}, {VIA_ORA, 0x90}, {VIA_ORB, 0x04}}, 0x10, 0, 0, 0x90, 128, 0x20, 0x10, 0},
        {"channel 3 holds nothing and compares with 128",
         {{VIA_ORB, 0x07}, {VIA_ORA, 0x7F}, {VIA_ORB, 0x06}}, 255, 0, 0, 0x00, 128, 0x00, 255, 0},
        {"an enabled channel follows every port A write",
         {{VIA_ORB, 0x00}, {VIA_ORA, 0x10}, {VIA_ORA, 0x20}}, 160, 160, 0, 0x00, 128, 0x00, 160, -160},
        {"port A without handshake drives the DAC too",
         {{VIA_ORB, 0x00}, {VIA_ORA_NH, 0x30}}, 176, 176, 0, 0x00, 128, 0x00, 176, -176},
        {"rates are taken against the zero reference",
         {{VIA_ORB, 0x03}, {VIA_ORA, 0xE4}, {VIA_ORB, 0x02}, {VIA_ORB, 0x01}, {VIA_ORA, 0x28}, {VIA_ORB, 0x00},
          {VIA_ORB, 0x01}, {VIA_ORA, 0xF6}},
         118, 168, 100, 0x00, 128, 0x20, 18, -68},
        {"sound bus and RAMP bits leave the multiplexer alone",
         {{VIA_ORB, 0x03}, {VIA_ORA, 0x00}, {VIA_ORB, 0x9A}, {VIA_ORA, 0x05}},
         133, 0, 133, 0x00, 128, 0x00, 0, 133},
    };
    // Every case resets the chips, so no held value carries over from the case before.
    for (const mux_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        hw_test::write_all(c.ops);
        // In the zero-reference case, 0xE4 loads 100 as the reference and 0x28 holds Y at 168.
        // 0xF6 then drives the DAC to 118 with the multiplexer off. That gives dx 18, dy -68, and
        // compare bit set because 118 < 128. In the sound-bus case, port B 0x9A still has bit 0
        // clear and channel bits 01. The reference therefore follows the DAC to 133, giving dx 0
        // and dy 133.
        EXPECT_EQ(beam.dac, c.dac);
        EXPECT_EQ(beam.y_hold, c.y_hold);
        EXPECT_EQ(beam.offset_hold, c.offset_hold);
        EXPECT_TRUE(hex_eq("brightness", beam.brightness, c.brightness));
        EXPECT_EQ(beam.compare_ref, c.compare_ref);
        EXPECT_TRUE(hex_eq("compare", beam.compare, c.compare));
        EXPECT_EQ(beam.dx, c.dx);
        EXPECT_EQ(beam.dy, c.dy);
    }
}

// One comparator case: the two pot values, the writes to make, and the expected bit 5.
struct compare_case {
    const char* name;
    int32_t pot_x, pot_y;
    std::vector<reg_write> ops;
    uint8_t compare;
};

// The test is strictly below: pot 255 with DAC 254 sets the bit, while DAC 255 clears it. In the
// disabled-multiplexer cases the reference is still pot X at 200. DAC 0x47 ^ 0x80 = 199 sets the
// bit, and 0x48 gives 200, which does not.
TEST_F(BeamTest, ComparatorSetsBit5WhileTheDacIsBelowTheReference) {
    const compare_case cases[] = {
        {"pot X 255, DAC 254", 255, 128, {{VIA_ORB, 0x00}, {VIA_ORA, 0x7E}}, 0x20},
        {"pot X 255, DAC 255", 255, 128, {{VIA_ORB, 0x00}, {VIA_ORA, 0x7F}}, 0x00},
        {"pot X 128, DAC 127", 128, 128, {{VIA_ORB, 0x00}, {VIA_ORA, 0xFF}}, 0x20},
        {"pot X 128, DAC 128", 128, 128, {{VIA_ORB, 0x00}, {VIA_ORA, 0x00}}, 0x00},
        {"pot X 0 is never above the DAC", 0, 128, {{VIA_ORB, 0x00}, {VIA_ORA, 0x80}}, 0x00},
        {"pot Y 0 on channel 1, DAC 0", 128, 0, {{VIA_ORB, 0x02}, {VIA_ORA, 0x80}}, 0x00},
        {"pot Y 1 on channel 1, DAC 0", 128, 1, {{VIA_ORB, 0x02}, {VIA_ORA, 0x80}}, 0x20},
        {"channel 1 ignores pot X", 0, 255, {{VIA_ORB, 0x02}, {VIA_ORA, 0x00}}, 0x20},
        {"disabled multiplexer keeps the last pot: below", 200, 128,
         {{VIA_ORB, 0x00}, {VIA_ORA, 0x00}, {VIA_ORB, 0x01}, {VIA_ORA, 0x47}}, 0x20},
        {"disabled multiplexer keeps the last pot: not below", 200, 128,
         {{VIA_ORB, 0x00}, {VIA_ORA, 0x00}, {VIA_ORB, 0x01}, {VIA_ORA, 0x48}}, 0x00},
    };
    for (const compare_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        joy_pot_x = c.pot_x;
        joy_pot_y = c.pot_y;
        hw_test::write_all(c.ops);
        EXPECT_TRUE(hex_eq("compare", beam.compare, c.compare));
        // The comparator output must also read back through the VIA as port B bit 5, which is how
        // a program sees it.
        EXPECT_TRUE(hex_eq("port B bit 5", via_read(VIA_ORB) & 0x20, c.compare));
    }
}

// The comparator is only re-evaluated on a port write, so changing joy_pot_x alone does not change
// beam.compare.
TEST_F(BeamTest, APotChangeShowsAtTheNextPortWrite) {
    joy_pot_x = 200;
    hw_test::write_all({{VIA_ORB, 0x00}, {VIA_ORA, 0x00}});
    EXPECT_TRUE(hex_eq("compare", beam.compare, 0x20));
    joy_pot_x = 0;
    EXPECT_TRUE(hex_eq("compare before a write", beam.compare, 0x20));
    via_write(VIA_ORA, 0x00);
    EXPECT_TRUE(hex_eq("compare after a write", beam.compare, 0x00));
}

// One ZERO case: the writes, and where the beam must be after them.
struct zero_case {
    const char* name;
    std::vector<reg_write> ops;  // made with the beam at (100, 200)
    int32_t x, y;
};

// With ZERO asserted (PCR 0xCC), a port A, port A no-handshake or port B write moves the beam to
// the centre (16500, 20500). Any other register write leaves it where it was. With PCR 0xCE, ZERO
// is released and port writes never move it.
TEST_F(BeamTest, ZeroCentresTheBeamAtPortWrites) {
    const zero_case cases[] = {
        {"asserting ZERO alone leaves the beam", {{VIA_PCR, 0xCC}}, 100, 200},
        {"port A write under ZERO centres", {{VIA_PCR, 0xCC}, {VIA_ORA, 0x10}}, 16500, 20500},
        {"port B write under ZERO centres", {{VIA_PCR, 0xCC}, {VIA_ORB, 0x81}}, 16500, 20500},
        {"port A without handshake under ZERO centres", {{VIA_PCR, 0xCC}, {VIA_ORA_NH, 0x10}}, 16500, 20500},
        {"other writes under ZERO leave the beam", {{VIA_PCR, 0xCC}, {VIA_ACR, 0x98}, {VIA_T1CH, 0}, {VIA_SR, 0xFF}},
         100, 200},
        {"port write with ZERO released leaves the beam", {{VIA_PCR, 0xCE}, {VIA_ORA, 0x10}, {VIA_ORB, 0x00}}, 100,
         200},
    };
    for (const zero_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        beam.beam_x = 100;
        beam.beam_y = 200;
        hw_test::write_all(c.ops);
        EXPECT_EQ(beam.beam_x, c.x);
        EXPECT_EQ(beam.beam_y, c.y);
    }
}

TEST_F(BeamTest, PowerOnAssertsZero) {
    // Every VIA register is 0 at power-on, so CA2 is low until the PCR is written.
    beam.beam_x = 100;
    // The first port write after power-on already centres the beam.
    via_write(VIA_ORA, 0x00);
    EXPECT_EQ(beam.beam_x, 16500);
}

// A run of identical cycles of beam_step_cycle.
struct beam_op {
    // How many times beam_step_cycle is called with the settings below.
    int cycles;
    uint8_t blank;       // cb2_shift_out during these cycles: 1 beam on
    bool ramp;           // ramp_active
    int32_t dx, dy;      // rates during these cycles
    uint8_t brightness;  // brightness during these cycles
};

// One stroke case: the start position, the runs of cycles, the segments expected, and whether one
// is left open.
struct stroke_case {
    const char* name;
    int32_t x, y;  // start position
    std::vector<beam_op> ops;
    std::vector<segment> segments;
    // Expected value of beam.segment_open after all the runs.
    bool open_after;
};

// Worked example, first case: one lit cycle at rates (10, -5) moves the beam from (16500, 20500)
// to (16510, 20495), and the segment opens there. Nine more cycles take it to (16600, 20450). The
// blanking cycle still integrates once more to (16610, 20445) before the segment closes. The area
// runs from 0 to 32999 in X and from 0 to 40999 in Y, so an end at -1, 33000 or 41000 is dropped.
TEST_F(BeamTest, LitStretchesBecomeSegments) {
    const stroke_case cases[] = {
        {"a lit stroke opens after the first integration and closes after the last",
         16500, 20500,
         {{1, 1, true, 10, -5, 0x7F}, {9, 1, true, 10, -5, 0x7F}, {1, 0, true, 10, -5, 0x7F}},
         {{16510, 20495, 16610, 20445, 0x7F}}, false},
        {"a beam lit off screen opens where it enters",
         33000, 20500, {{3, 1, true, -5, 0, 0x50}, {1, 0, false, -5, 0, 0x50}},
         {{32995, 20500, 32985, 20500, 0x50}}, false},
        {"a beam lit off screen and standing still never opens",
         -100, 20500, {{5, 1, false, 0, 0, 0x50}, {1, 0, false, 0, 0, 0x50}}, {}, false},
        {"a beam lit below the bottom never opens",
         16500, 41000, {{5, 1, true, 0, 1, 0x50}, {1, 0, false, 0, 0, 0x50}}, {}, false},
        {"a segment ending at X -1 is dropped",
         10, 100, {{10, 1, true, -1, 0, 0x7F}, {1, 0, true, -1, 0, 0x7F}}, {}, false},
        {"a segment ending at X 33000 is dropped",
         32990, 100, {{9, 1, true, 1, 0, 0x7F}, {1, 0, true, 1, 0, 0x7F}}, {}, false},
        {"a beam lit at X 33000 standing still never opens",
         33000, 100, {{3, 1, false, 0, 0, 0x7F}, {1, 0, false, 0, 0, 0x7F}}, {}, false},
        {"a segment ending at Y 41000 is dropped",
         100, 40990, {{9, 1, true, 0, 1, 0x7F}, {1, 0, true, 0, 1, 0x7F}}, {}, false},
        {"a segment ending on the last unit of the area is drawn",
         32990, 40990, {{1, 1, true, 1, 1, 0x7F}, {7, 1, true, 1, 1, 0x7F}, {1, 0, true, 1, 1, 0x7F}},
         {{32991, 40991, 32999, 40999, 0x7F}}, false},
        {"a bent path is drawn as its chord",
         16500, 20500, {{10, 1, true, 10, 0, 0x7F}, {10, 1, true, 0, 10, 0x7F}, {1, 0, false, 0, 0, 0x7F}},
         {{16510, 20500, 16600, 20600, 0x7F}}, false},
        {"brightness is taken when the segment closes",
         16500, 20500, {{5, 1, true, 1, 1, 0x20}, {5, 1, true, 1, 1, 0x6F}, {1, 0, false, 1, 1, 0x6F}},
         {{16501, 20501, 16510, 20510, 0x6F}}, false},
        {"a segment whose end equals its start is passed on",
         16500, 20500, {{1, 1, false, 9, 9, 0x7F}, {1, 0, false, 9, 9, 0x7F}},
         {{16500, 20500, 16500, 20500, 0x7F}}, false},
        {"a blanked beam moves without drawing",
         16500, 20500, {{10, 0, true, 7, 7, 0x7F}}, {}, false},
        {"an open segment survives an excursion off screen",
         300, 100, {{1, 1, true, -200, 0, 0x7F}, {1, 1, true, -200, 0, 0x7F}, {1, 1, true, 300, 0, 0x7F},
                    {1, 0, false, 0, 0, 0x7F}},
         {{100, 100, 200, 100, 0x7F}}, false},
        {"two lit stretches make two segments",
         16500, 20500,
         {{2, 1, true, 10, 0, 0x7F}, {3, 0, true, 10, 0, 0x7F}, {2, 1, true, 10, 0, 0x40}, {1, 0, false, 0, 0, 0x40}},
         {{16510, 20500, 16530, 20500, 0x7F}, {16560, 20500, 16570, 20500, 0x40}}, false},
        {"a segment still lit stays open",
         16500, 20500, {{4, 1, true, 1, 0, 0x7F}}, {}, true},
    };
    for (const stroke_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        hw_test::record_segments();
        // beam_segment_count is compared as a difference, so the check holds whatever the counter
        // held before the case.
        const uint32_t count_before = beam_segment_count;
        beam.beam_x = c.x;
        beam.beam_y = c.y;
        for (const beam_op& op : c.ops) {
            // cb2_shift_out, brightness and the rates are set before each run, then that run's
            // cycles are stepped.
            via.cb2_shift_out = op.blank;
            beam.dx = op.dx;
            beam.dy = op.dy;
            beam.brightness = op.brightness;
            for (int i = 0; i < op.cycles; ++i) beam_step_cycle(op.ramp);
        }
        EXPECT_EQ(hw_test::recorded_segments(), c.segments);
        EXPECT_EQ(beam_segment_count - count_before, c.segments.size());
        EXPECT_EQ(beam.segment_open, c.open_after);
    }
}

// Starting at INT32_MAX - 5 with rate 127, X wraps to INT32_MIN + 121. Y starts at INT32_MIN + 5
// with rate -127 and wraps to INT32_MAX - 121.
TEST_F(BeamTest, TheIntegratorsWrapInsteadOfOverflowing) {
    beam.beam_x = INT32_MAX - 5;
    beam.beam_y = INT32_MIN + 5;
    beam.dx = 127;
    beam.dy = -127;
    beam_step_cycle(true);
    EXPECT_EQ(beam.beam_x, static_cast<int32_t>(int64_t{INT32_MAX} - 5 + 127 - (int64_t{1} << 32)));
    EXPECT_EQ(beam.beam_y, static_cast<int32_t>(int64_t{INT32_MIN} + 5 - 127 + (int64_t{1} << 32)));
    // After 200 more cycles X has moved 201 * 127 in all from its start, counted modulo 2^32.
    beam_step_cycles(200, true);
    EXPECT_EQ(beam.beam_x, static_cast<int32_t>(int64_t{INT32_MAX} - 5 + 201 * 127 - (int64_t{1} << 32)));
}

// beam_step_cycles against n calls of beam_step_cycle, from states around
// the edges of the beam area, lit and blanked, open and closed.
TEST_F(BeamTest, SteppingManyCyclesMatchesSteppingEachCycle) {
    // The positions straddle each edge of the area (-1/0, 32999/33000, 40999/41000), with points
    // well outside and one at the centre.
    const int32_t xs[] = {-300, -1, 0, 150, 16500, 32900, 32999, 33000, 33400};
    const int32_t ys[] = {-40, 0, 20500, 40999, 41000, 41200};
    const int32_t rates[] = {-255, -17, -1, 0, 1, 9, 127};
    const int ns[] = {0, 1, 2, 5, 39, 255};
    // A fixed-seed linear congruential generator picks the rates, brightness, open flag, blanking,
    // ramp and n, so every run draws the same trials.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int32_t x : xs) {
        for (int32_t y : ys) {
            for (int trial = 0; trial < 24; ++trial) {
                // Value-initialised, so every field not set below starts at zero. The fixed
                // segment start gives an open segment a known origin.
                beam_state start{};
                start.beam_x = x;
                start.beam_y = y;
                start.dx = rates[next() % 7];
                start.dy = rates[next() % 7];
                start.brightness = static_cast<uint8_t>(next());
                start.segment_open = next() & 1;
                start.segment_x0 = 16000;
                start.segment_y0 = 20000;
                const uint8_t blank = next() & 1;
                const bool ramp = next() & 1;
                // n of 0 checks that stepping no cycles changes nothing in either path.
                const int n = ns[next() % 6];
                SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y << " dx " << start.dx << " dy "
                                                  << start.dy << " open " << start.segment_open << " blank "
                                                  << int(blank) << " ramp " << ramp << " n " << n);
                // Blanking is read from the VIA, not the beam, so it is set once and holds for
                // both runs.
                via.cb2_shift_out = blank;

                // The reference run: n single cycles from the start state, with its end state and
                // segments kept.
                beam = start;
                hw_test::record_segments();
                for (int i = 0; i < n; ++i) beam_step_cycle(ramp);
                const beam_state expected = beam;
                const std::vector<segment> expected_segments = hw_test::recorded_segments();

                // The same start is restored and recording restarted, so both runs begin alike.
                beam = start;
                hw_test::record_segments();
                beam_step_cycles(n, ramp);
                // The whole beam_state must match, not just the position, including the open flag
                // and the segment start.
                EXPECT_TRUE(beam == expected);
                EXPECT_EQ(hw_test::recorded_segments(), expected_segments);
            }
        }
    }
}

}  // namespace
