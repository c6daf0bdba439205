// The VIA driven through its registers, as a program sees it: read-back,
// flags after a number of cycles, the PB7 and CB2 levels, the sound bus.
// Expected cycle numbers come from the 6522 data sheet's timer rules: a
// one-shot timer loaded with N flags N + 1 cycles after the counter write,
// a free-running one every latch + 1 cycles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "hardware/via.h"
#include "sound/psg.h"
#include "test_support.h"

namespace {

using hw_test::hex_eq;
using hw_test::reg_write;

// A reg_write carries its value as a uint8_t, so one step entry covers at most 255 cycles; a
// longer wait takes several entries or a direct call to step_cycles.
constexpr int STEP = -1;  // in a list of writes: step `value` cycles instead

// Applies writes and steps strictly in list order, so a case can rewrite a register partway
// through a count, as the T1 restart and shift-register rewrite cases do.
void run_ops(const std::vector<reg_write>& ops) {
    for (const reg_write& op : ops) {
        if (op.reg == STEP) hw_test::step_cycles(op.value);
        else via_write(op.reg, op.value);
    }
}

// Each test starts from the power-on chips. cpu.pc is set to 0, away from the wait-loop addresses
// where an IFR read runs timer 2 out (see the last two tests), so ordinary IFR reads here leave
// the counter alone.
class ViaTest : public ::testing::Test {
protected:
    void SetUp() override {
        hw_test::reset_chips();
        cpu.pc = 0x0000;
    }
};

// One row of the timer table. The flag is cleared through IFR after each rise, so a later rise is
// seen as new and not as the old flag still standing.
struct timer_case {
    const char* name;
    std::vector<reg_write> ops;
    uint8_t flag;                 // the IFR bit watched; cleared through IFR after each rise
    int horizon;                  // cycles stepped after the ops
    std::vector<int> rises;       // cycles (counted from 1 after the ops) on which the flag rises
    std::vector<int> frame_ends;  // cycles on which frame_end rises (cleared after each); only for T2 cases
    bool armed_after_ops;         // t1_armed / t2_armed after the ops
    std::vector<uint8_t> pb7;     // t1_pb7 after the ops, then after each rise; empty: not checked
};

// Worked numbers from the table: T1 loaded with 5 flags on cycle 6, and a free-running latch of 5
// flags on 6, 12 and 18. In the T1L-H case the latch becomes 0x0101 = 257, so after the first rise
// on cycle 2 it flags every 258 cycles: 260, then 518. T2 wraps through all 65,536 counts between
// frame ends.
TEST_F(ViaTest, TimersFlagOnTheStatedCycles) {
    // The PB7 cases first fire a one-shot T1 loaded with 0 and clear its flag, which leaves PB7
    // high (0x80). This lets the next write show whether it pulls PB7 low or leaves it.
    const timer_case cases[] = {
        {"one-shot T1 loaded with 5 flags on the 6th cycle, once",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 5}, {VIA_T1CH, 0}}, VIA_IFR_T1, 140000, {6}, {}, true, {0x00, 0x80}},
        {"one-shot T1 loaded with 0 flags on the first cycle",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0}, {VIA_T1CH, 0}}, VIA_IFR_T1, 1000, {1}, {}, true, {0x00, 0x80}},
        {"one-shot T1 loaded with 0x1234 flags on cycle 0x1235",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}}, VIA_IFR_T1, 0x2000, {0x1235}, {}, true, {0x00, 0x80}},
        {"one-shot T1 rewritten restarts from the latch",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 10}, {VIA_T1CH, 0}, {STEP, 5}, {VIA_T1CH, 0}}, VIA_IFR_T1, 100, {11}, {}, true,
         {0x00, 0x80}},
        {"one-shot T1 without PB7 output leaves PB7 high at the write",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0}, {VIA_T1CH, 0}, {STEP, 1}, {VIA_IFR, 0x40},
          {VIA_ACR, 0x00}, {VIA_T1CL, 3}, {VIA_T1CH, 0}},
         VIA_IFR_T1, 100, {4}, {}, true, {0x80, 0x80}},
        {"free-running T1 with latch 5 flags every sixth cycle, PB7 untouched by the write",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0}, {VIA_T1CH, 0}, {STEP, 1}, {VIA_IFR, 0x40},
          {VIA_ACR, 0xC0}, {VIA_T1CL, 5}, {VIA_T1CH, 0}},
         VIA_IFR_T1, 20, {6, 12, 18}, {}, false, {0x80, 0x00, 0x80, 0x00}},
        {"free-running T1 without PB7 output keeps PB7",
         {{VIA_ACR, 0x40}, {VIA_T1CL, 2}, {VIA_T1CH, 0}}, VIA_IFR_T1, 10, {3, 6, 9}, {}, false,
         {0x00, 0x00, 0x00, 0x00}},
        {"T1L-L changes only the next reload",
         {{VIA_ACR, 0x40}, {VIA_T1CL, 2}, {VIA_T1CH, 0}, {VIA_T1LL, 4}}, VIA_IFR_T1, 14, {3, 8, 13}, {}, false, {}},
        {"T1L-H changes only the next reload",
         {{VIA_ACR, 0x40}, {VIA_T1CL, 1}, {VIA_T1CH, 0}, {VIA_T1LH, 1}}, VIA_IFR_T1, 600, {2, 260, 518}, {}, false,
         {}},
        {"T2 loaded with 10 flags on the 11th cycle once and ends a frame every 65,536 cycles",
         {{VIA_T2CL, 10}, {VIA_T2CH, 0}}, VIA_IFR_T2, 140000, {11}, {11, 11 + 65536, 11 + 131072}, true, {}},
        {"T2 at power-on ends a frame on the first cycle without a flag",
         {}, VIA_IFR_T2, 140000, {}, {1, 1 + 65536, 1 + 131072}, false, {}},
        {"T2 counting pulses neither flags nor ends a frame",
         {{VIA_ACR, 0x20}, {VIA_T2CL, 10}, {VIA_T2CH, 0}}, VIA_IFR_T2, 140000, {}, {}, true, {}},
    };
    for (const timer_case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per TEST_F, so each row resets the chips itself; otherwise timers and
        // flags would carry over from the row before.
        hw_test::reset_chips();
        run_ops(c.ops);
        // Only the armed bit of the timer under test is compared; the other timer's armed state is
        // not part of the row.
        const bool armed = c.flag == VIA_IFR_T1 ? via.t1_armed : via.t2_armed;
        EXPECT_EQ(armed, c.armed_after_ops);
        // Starts with PB7 as the ops left it and appends one entry per rise, so a pb7 list holds
        // one more entry than the rises list, e.g. {0x00, 0x80} for the single rise on cycle 6.
        std::vector<uint8_t> pb7{via.t1_pb7};
        std::vector<int> rises, frame_ends;
        for (int cycle = 1; cycle <= c.horizon; ++cycle) {
            via_step_cycle();
            // Every rise of the watched flag must come with IFR bit 7 set. Writing the flag's bit
            // back to IFR clears it, so the next rise is recorded on its own cycle.
            if (via.ifr & c.flag) {
                EXPECT_TRUE(hex_eq("ifr bit 7", via.ifr & VIA_IFR_IRQ, VIA_IFR_IRQ));
                rises.push_back(cycle);
                pb7.push_back(via.t1_pb7);
                via_write(VIA_IFR, c.flag);
            }
            // frame_end is cleared here after each rise, so each recorded cycle marks a new frame
            // end and not a level held over from earlier.
            if (via.frame_end) {
                frame_ends.push_back(cycle);
                via.frame_end = false;
            }
        }
        EXPECT_EQ(rises, c.rises);
        // Frame ends are compared only in T2 rows; the T1 rows give an empty list, and T2 may
        // still end frames while they run.
        if (c.flag == VIA_IFR_T2) {
            EXPECT_EQ(frame_ends, c.frame_ends);
        }
        if (!c.pb7.empty()) {
            EXPECT_EQ(pb7, c.pb7);
        }
        // By the end of the horizon a one-shot T1 has fired, so it must no longer be armed;
        // free-running rows are excluded from this check.
        if (c.flag == VIA_IFR_T1 && !via_t1_free_running(via.acr)) {
            EXPECT_FALSE(via.t1_armed);
        }
    }
}

// In pulse-counting mode (ACR 0x20), timer 2 still drops by one each cycle: 10 - 15 wraps to
// 0xFFFB. The table above shows that this mode never flags and never ends a frame.
TEST_F(ViaTest, Timer2CountingPulsesStillCountsDown) {
    run_ops({{VIA_ACR, 0x20}, {VIA_T2CL, 10}, {VIA_T2CH, 0}, {STEP, 15}});
    EXPECT_TRUE(hex_eq("t2_counter", via.t2_counter, 0xFFFB));
}

// One call to via_step_cycles advancing n cycles at once, followed by the state expected after it.
struct whole_case {
    const char* name;
    std::vector<reg_write> ops;
    int n;
    uint16_t t1_counter;
    uint16_t t2_counter;
    uint8_t ifr;
    uint8_t t1_pb7;
    bool frame_end;
};

// First row: T1 passes zero on cycle 4 and reloads from the latch, which was rewritten to 100. The
// six cycles left over are dropped, so the counter stands at 100 and not 94. T2 shows 1000 - 10 =
// 990, IFR 0xC0 is T1 plus bit 7, and PB7 has toggled high. In the T2 rows, T1 was never loaded
// and stays at 0xFFFF without flagging.
TEST_F(ViaTest, TimersAdvanceByAWholeInstruction) {
    // 0x03E8 = 1000 keeps timer 2 from expiring within any n in the T1 rows, so IFR shows T1
    // alone.
    const reg_write t2_far[] = {{VIA_T2CL, 0xE8}, {VIA_T2CH, 0x03}};  // 1000 cycles away
    const whole_case cases[] = {
        {"free-running T1 drops the cycles beyond its expiry",
         {{VIA_ACR, 0xC0}, {VIA_T1CL, 3}, {VIA_T1CH, 0}, {VIA_T1LL, 100}, t2_far[0], t2_far[1]}, 10, 100, 990, 0xC0,
         0x80, false},
        {"T1 reaching zero exactly has not expired",
         {{VIA_ACR, 0xC0}, {VIA_T1CL, 3}, {VIA_T1CH, 0}, t2_far[0], t2_far[1]}, 3, 0, 997, 0x00, 0x00, false},
        {"one-shot T1 passing zero flags and stands at 0xFFFF",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 3}, {VIA_T1CH, 0}, t2_far[0], t2_far[1]}, 4, 0xFFFF, 996, 0xC0, 0x80, false},
        {"one-shot T1 far from zero just counts",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 50}, {VIA_T1CH, 0}, t2_far[0], t2_far[1]}, 39, 11, 961, 0x00, 0x00, false},
        {"n = 0 repeats the expiry of a counter standing at 0xFFFF",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0xFF}, {VIA_T1CH, 0xFF}, t2_far[0], t2_far[1]}, 0, 0xFFFF, 1000, 0xC0, 0x80,
         false},
        {"T2 passing zero ends the frame and flags",
         {{VIA_T2CL, 10}, {VIA_T2CH, 0}}, 11, 0xFFFF, 0xFFFF, 0xA0, 0x00, true},
        {"T2 reaching zero exactly has not expired",
         {{VIA_T2CL, 10}, {VIA_T2CH, 0}}, 10, 0xFFFF, 0, 0x00, 0x00, false},
        {"T2 counting pulses counts but never expires",
         {{VIA_ACR, 0x20}, {VIA_T2CL, 10}, {VIA_T2CH, 0}}, 20, 0xFFFF, 0xFFFF, 0x00, 0x00, false},
    };
    for (const whole_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        run_ops(c.ops);
        via_step_cycles(c.n);
        EXPECT_TRUE(hex_eq("t1_counter", via.t1_counter, c.t1_counter));
        EXPECT_TRUE(hex_eq("t2_counter", via.t2_counter, c.t2_counter));
        EXPECT_TRUE(hex_eq("ifr", via.ifr, c.ifr));
        EXPECT_TRUE(hex_eq("t1_pb7", via.t1_pb7, c.t1_pb7));
        EXPECT_EQ(via.frame_end, c.frame_end);
    }
}

// ACR 0x18 shifts out under the system clock, but the whole-instruction step does not shift: after
// 20 cycles the count, CB2 and the shift flag are all unchanged.
TEST_F(ViaTest, WholeInstructionStepsLeaveTheShiftRegisterStill) {
    run_ops({{VIA_ACR, 0x18}, {VIA_SR, 0xFF}});
    via_step_cycles(20);
    EXPECT_EQ(via.sr_count, 0);
    EXPECT_EQ(via.cb2_shift_out, 0);
    EXPECT_TRUE(hex_eq("ifr", via.ifr & VIA_IFR_SR, 0));
}

struct shift_case {
    const char* name;
    std::vector<reg_write> ops;
    uint8_t cb2_after_ops;
    const char* cb2;  // CB2 after each of the following cycles
    int flag_cycle;   // cycle on which the shift flag rises; 0 = never
};

// ACR bits 4-2 = 110 (0x18) shift out under the system clock. The top bit goes out first, and CB2
// keeps the last bit after the eighth shift, so 0x01 gives seven zeros and then ones. The other
// shift modes tried (0x1C, 0x10, 0x08) leave CB2 low and never flag.
TEST_F(ViaTest, ShiftRegisterShiftsEightBitsOntoCb2) {
    const shift_case cases[] = {
        {"0x80 lights one cycle", {{VIA_ACR, 0x18}, {VIA_SR, 0x80}}, 0, "100000000000", 8},
        {"0xFF holds the beam on after the eighth shift", {{VIA_ACR, 0x18}, {VIA_SR, 0xFF}}, 0, "111111111111", 8},
        {"0x01 lights from the eighth shift on", {{VIA_ACR, 0x18}, {VIA_SR, 0x01}}, 0, "000000011111", 8},
        {"0x5A shifts out its bits from the top", {{VIA_ACR, 0x18}, {VIA_SR, 0x5A}}, 0, "010110100000", 8},
        {"a rewrite mid-shift keeps CB2 and restarts the count",
         {{VIA_ACR, 0x18}, {VIA_SR, 0xFF}, {STEP, 3}, {VIA_SR, 0x00}}, 1, "000000000000", 8},
        {"a rewrite after the flag clears it",
         {{VIA_ACR, 0x18}, {VIA_SR, 0x80}, {STEP, 9}, {VIA_SR, 0x40}}, 0, "010000000000", 8},
        {"shift out under an external clock stands still", {{VIA_ACR, 0x1C}, {VIA_SR, 0xFF}}, 0, "000000000000", 0},
        {"shift out free-running under T2 stands still", {{VIA_ACR, 0x10}, {VIA_SR, 0xFF}}, 0, "000000000000", 0},
        {"shift in under the system clock stands still", {{VIA_ACR, 0x08}, {VIA_SR, 0xFF}}, 0, "000000000000", 0},
        {"the other ACR bits do not disturb shifting", {{VIA_ACR, 0xF8}, {VIA_SR, 0xC0}}, 0, "110000000000", 8},
    };
    for (const shift_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        // Timer 2 well away from zero, so that only the shift flag can rise.
        run_ops({{VIA_T2CL, 0xFF}, {VIA_T2CH, 0x7F}});
        run_ops(c.ops);
        EXPECT_EQ(via.cb2_shift_out, c.cb2_after_ops);
        EXPECT_TRUE(hex_eq("ifr after the ops", via.ifr & VIA_IFR_SR, 0));
        std::string cb2;
        int flag_cycle = 0;
        // Steps until the recorded CB2 string is as long as the expected one, adding one character
        // per cycle from cb2_shift_out, which is 0 or 1.
        for (int cycle = 1; cb2.size() < std::string(c.cb2).size(); ++cycle) {
            via_step_cycle();
            cb2 += static_cast<char>('0' + via.cb2_shift_out);
            // Only the first rise of the shift flag is recorded, and it must come with IFR bit 7
            // set. The flag is never cleared, so later cycles are not counted again.
            if (flag_cycle == 0 && (via.ifr & VIA_IFR_SR)) {
                flag_cycle = cycle;
                EXPECT_TRUE(hex_eq("ifr", via.ifr & VIA_IFR_IRQ, VIA_IFR_IRQ));
            }
            EXPECT_LE(via.sr_count, 8);
        }
        EXPECT_EQ(cb2, c.cb2);
        EXPECT_EQ(flag_cycle, c.flag_cycle);
    }
}

// Each write restarts the count, so three steps later sr_count is 3. The read then returns 0xFF
// whatever was written and leaves the count at 3.
TEST_F(ViaTest, ReadingTheShiftRegisterNeitherShowsNorRestartsIt) {
    run_ops({{VIA_ACR, 0x18}});
    for (const uint8_t v : {0x00, 0x5A, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(v));
        run_ops({{VIA_SR, v}, {STEP, 3}});
        EXPECT_TRUE(hex_eq("SR", via_read(VIA_SR), 0xFF));
        EXPECT_EQ(via.sr_count, 3);
    }
}

struct flag_case {
    const char* name;
    uint8_t ifr_before;
    uint8_t ier_before;
    int reg;
    uint8_t value;
    uint8_t ifr_after;
    uint8_t ier_after;
};

// An IFR write clears the flags whose bits are set in the value; bit 7 of the value has no effect.
// An IER write sets the marked enables when bit 7 is 1 and clears them when it is 0: 0x10 with
// 0x85 gives 0x15, and 0x7F with 0x05 gives 0x7A. IER always reads back with bit 7 set.
TEST_F(ViaTest, FlagAndEnableWrites) {
    const flag_case cases[] = {
        {"IFR 0x7F clears every flag and IRQ", 0xE4, 0x00, VIA_IFR, 0x7F, 0x00, 0x00},
        {"IFR 0xFF clears every flag and IRQ", 0xE4, 0x00, VIA_IFR, 0xFF, 0x00, 0x00},
        {"IFR 0x40 with only T1 set clears T1 and IRQ", 0xC0, 0x00, VIA_IFR, 0x40, 0x00, 0x00},
        {"IFR 0x40 with T1 and T2 set keeps IRQ", 0xE0, 0x00, VIA_IFR, 0x40, 0xA0, 0x00},
        {"IFR bit 7 alone changes nothing", 0xC0, 0x00, VIA_IFR, 0x80, 0xC0, 0x00},
        {"IFR clearing an unset flag leaves the rest", 0xA0, 0x00, VIA_IFR, 0x04, 0xA0, 0x00},
        {"IFR write leaves the enables", 0xC0, 0x55, VIA_IFR, 0x40, 0x00, 0x55},
        {"IER 0x05 clears enables 0 and 2", 0x00, 0x7F, VIA_IER, 0x05, 0x00, 0x7A},
        {"IER 0x85 sets enables 0 and 2", 0x00, 0x10, VIA_IER, 0x85, 0x00, 0x15},
        {"IER 0xFF sets every enable", 0x00, 0x00, VIA_IER, 0xFF, 0x00, 0x7F},
        {"IER 0x7F clears every enable", 0x00, 0x7F, VIA_IER, 0x7F, 0x00, 0x00},
        {"IER 0x80 changes nothing", 0x00, 0x12, VIA_IER, 0x80, 0x00, 0x12},
        {"IER write leaves the flags and IRQ", 0xC0, 0x00, VIA_IER, 0xC0, 0xC0, 0x40},
    };
    for (const flag_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        via.ifr = c.ifr_before;
        via.ier = c.ier_before;
        via_write(c.reg, c.value);
        EXPECT_TRUE(hex_eq("ifr", via.ifr, c.ifr_after));
        EXPECT_TRUE(hex_eq("ier", via.ier, c.ier_after));
        EXPECT_TRUE(hex_eq("IFR read", via_read(VIA_IFR), c.ifr_after));
        EXPECT_TRUE(hex_eq("IER read", via_read(VIA_IER), c.ier_after | 0x80));
    }
}

// 0xFF sets all seven enables, then 0x05 clears enables 0 and 2, leaving 0x7A, which reads back as
// 0xFA.
TEST_F(ViaTest, EnableSequenceFromTheDataSheet) {
    via_write(VIA_IER, 0xFF);
    via_write(VIA_IER, 0x05);
    EXPECT_TRUE(hex_eq("ier", via.ier, 0x7A));
    EXPECT_TRUE(hex_eq("IER read", via_read(VIA_IER), 0xFA));
}

struct read_case {
    const char* name;
    std::vector<reg_write> ops;
    int reg;
    uint8_t expected;
};

// Worked counters: 0x1234 - 0x10 = 0x1224, so T1C-L reads 0x24; 0x5678 - 0x80 = 0x55F8, so T2C-H
// reads 0x55. A T2C-L write alone reads back 0 because the counter is loaded only by the T2C-H
// write. Port B bits 4-3 select the sound bus: 11 latch, 10 write, 01 read, 00 inactive.
TEST_F(ViaTest, RegistersReadBack) {
    // Sound register 3 holds 0x5C; the latch is left at 3 and port B inactive.
    const std::vector<reg_write> psg_r3 = {{VIA_ORA, 3},    {VIA_ORB, 0x19}, {VIA_ORB, 0x01}, {VIA_ORA, 0x5C},
                                           {VIA_ORB, 0x11}, {VIA_ORB, 0x01}, {VIA_ORA, 0x77}};
    // Takes a by value and appends b, so psg_r3 stays unchanged for the following rows.
    auto then = [](std::vector<reg_write> a, const std::vector<reg_write>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const read_case cases[] = {
        {"DDRB", {{VIA_DDRB, 0x5A}}, VIA_DDRB, 0x5A},
        {"DDRA", {{VIA_DDRA, 0xA5}}, VIA_DDRA, 0xA5},
        {"T1C-L is the counter", {{VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}, {STEP, 0x10}}, VIA_T1CL, 0x24},
        {"T1C-H is the counter", {{VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}, {STEP, 0x40}}, VIA_T1CH, 0x11},
        {"T1L-L is the latch", {{VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}, {STEP, 0x40}}, VIA_T1LL, 0x34},
        {"T1L-H is the latch", {{VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}, {VIA_T1LH, 0x56}}, VIA_T1LH, 0x56},
        {"T1L-H write leaves the counter", {{VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}, {VIA_T1LH, 0x56}}, VIA_T1CH, 0x12},
        {"T1L-L write leaves the counter", {{VIA_T1CL, 0x34}, {VIA_T1CH, 0x12}, {VIA_T1LL, 0x99}}, VIA_T1CL, 0x34},
        {"T2C-L is the counter", {{VIA_T2CL, 0x78}, {VIA_T2CH, 0x56}, {STEP, 0x10}}, VIA_T2CL, 0x68},
        {"T2C-H is the counter", {{VIA_T2CL, 0x78}, {VIA_T2CH, 0x56}, {STEP, 0x80}}, VIA_T2CH, 0x55},
        {"T2C-L write alone leaves the counter", {{VIA_T2CL, 0x78}}, VIA_T2CL, 0x00},
        {"SR reads 0xFF", {{VIA_SR, 0x12}}, VIA_SR, 0xFF},
        {"ACR", {{VIA_ACR, 0x98}}, VIA_ACR, 0x98},
        {"PCR", {{VIA_PCR, 0xCE}}, VIA_PCR, 0xCE},
        {"IER at power-on", {}, VIA_IER, 0x80},
        {"port B hides a written bit 5 behind the comparator", {{VIA_ORA, 0x00}, {VIA_ORB, 0x20}}, VIA_ORB, 0x00},
        {"port B bit 5 is the comparator", {{VIA_ORA, 0xFF}, {VIA_ORB, 0x00}}, VIA_ORB, 0x20},
        {"port B bit 7 is ORB while PB7 is low", {{VIA_ACR, 0x80}, {VIA_T1CL, 5}, {VIA_T1CH, 0}, {VIA_ORB, 0x81}},
         VIA_ORB, 0x81},
        {"port B bit 7 is ORB while PB7 is high",
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0}, {VIA_T1CH, 0}, {STEP, 1}, {VIA_ORB, 0x01}}, VIA_ORB, 0x01},
        {"port A with the sound bus inactive is ORA", {{VIA_ORB, 0x01}, {VIA_ORA, 0x42}}, VIA_ORA, 0x42},
        {"port A without handshake likewise", {{VIA_ORB, 0x01}, {VIA_ORA, 0x42}}, VIA_ORA_NH, 0x42},
        {"port A in read mode is the latched sound register", then(psg_r3, {{VIA_ORB, 0x09}}), VIA_ORA, 0x5C},
        {"port A without handshake in read mode likewise", then(psg_r3, {{VIA_ORB, 0x09}}), VIA_ORA_NH, 0x5C},
        {"port A in write mode is ORA", then(psg_r3, {{VIA_ORB, 0x11}}), VIA_ORA, 0x77},
        {"port A in latch mode is ORA", then(psg_r3, {{VIA_ORB, 0x19}}), VIA_ORA, 0x77},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        run_ops(c.ops);
        EXPECT_TRUE(hex_eq("read", via_read(c.reg), c.expected));
    }
}

TEST_F(ViaTest, PortAInWriteModeIsOraNotTheSoundRegister) {
    // Latch register 14 (the buttons), then hold the bus in write mode; the
    // buttons change underneath without the CPU writing.
    run_ops({{VIA_ORA, 14}, {VIA_ORB, 0x19}, {VIA_ORA, 0x77}, {VIA_ORB, 0x11}});
    // The sound chip's port A input changes without any CPU write. In write mode port A still
    // reads ORA (0x77); after ORB 0x09 selects read mode, it reads the input, 0xFE.
    psg_set_port_a_input(0xFE);
    EXPECT_TRUE(hex_eq("port A in write mode", via_read(VIA_ORA), 0x77));
    via_write(VIA_ORB, 0x09);
    EXPECT_TRUE(hex_eq("port A in read mode", via_read(VIA_ORA), 0xFE));
}

TEST_F(ViaTest, ReadsChangeNothing) {
    // These ops leave flags set, the shift register partway through shifting and the sound bus in
    // read mode. This gives the 16 reads as much state as possible to disturb.
    run_ops({{VIA_ACR, 0x98}, {VIA_T1CL, 9}, {VIA_T1CH, 0}, {VIA_T2CL, 3}, {VIA_T2CH, 0}, {VIA_SR, 0xF0},
             {STEP, 5}, {VIA_ORB, 0x09}});
    ASSERT_NE(via.ifr, 0);
    // One past VIA_WAIT_LOOP_PC, so the IFR read among the 16 does not run timer 2 out, and every
    // field must compare equal afterwards.
    cpu.pc = VIA_WAIT_LOOP_PC + 1;
    const via_state before = via;
    for (int reg = 0; reg < 16; ++reg) {
        SCOPED_TRACE(reg);
        via_read(reg);
        EXPECT_TRUE(via == before);
    }
}

struct pcr_case {
    uint8_t pcr;
    uint8_t ca2_level;
};

// CA2 is low for 0xCC, 0x0D, 0x1C and 0xFD, all of which have bits 3-1 = 110. The CB2 bits above
// and bit 0 do not change the result, and every other pattern leaves CA2 at 1.
TEST_F(ViaTest, PcrDecodesZeroFromTheCa2Bits) {
    // CA2 is held low only in manual output mode, bits 3-1 = 110.
    const pcr_case cases[] = {{0xCC, 0}, {0xCE, 1}, {0x0C, 0}, {0x0E, 1}, {0x00, 1}, {0x02, 1},
                              {0x0D, 0}, {0x1C, 0}, {0x08, 1}, {0x04, 1}, {0xEE, 1}, {0xFD, 0}};
    for (const pcr_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pcr));
        hw_test::reset_chips();
        via_write(VIA_PCR, c.pcr);
        EXPECT_EQ(via.ca2_level, c.ca2_level);
    }
}

struct psg_bus_case {
    const char* name;
    std::vector<reg_write> ops;
    std::vector<reg_write> sound_registers;  // expected contents afterwards
    uint32_t writes;                         // sound register writes made by the ops
};

// The rows show which writes decode: a port A write in latch mode relatches, but a value of 16 or
// more keeps the old register number. Each port A write in write mode writes again. Entering write
// mode, or another port B write while in it, writes what port A holds. Read and inactive modes
// write nothing.
TEST_F(ViaTest, SoundBusDecoding) {
    const psg_bus_case cases[] = {
        {"latch then write",
         {{VIA_ORA, 7}, {VIA_ORB, 0x19}, {VIA_ORB, 0x01}, {VIA_ORA, 0x3F}, {VIA_ORB, 0x11}, {VIA_ORB, 0x01}},
         {{7, 0x3F}, {5, 0x00}}, 1},
        {"a latch of 16 or more keeps the latched number",
         {{VIA_ORA, 3}, {VIA_ORB, 0x19}, {VIA_ORA, 0x15}, {VIA_ORB, 0x01}, {VIA_ORA, 0x3F}, {VIA_ORB, 0x11}},
         {{3, 0x3F}, {5, 0x00}}, 1},
        {"each port A write in latch mode latches again",
         {{VIA_ORB, 0x19}, {VIA_ORA, 2}, {VIA_ORA, 6}, {VIA_ORB, 0x01}, {VIA_ORA, 0x1E}, {VIA_ORB, 0x11}},
         {{6, 0x1E}, {2, 0x00}}, 1},
        {"each port A write in write mode writes again",
         {{VIA_ORA, 9}, {VIA_ORB, 0x19}, {VIA_ORB, 0x11}, {VIA_ORA, 0x3F}, {VIA_ORA, 0x3F}, {VIA_ORA, 0x0C}},
         {{9, 0x0C}}, 4},
        {"entering write mode writes what port A holds",
         {{VIA_ORA, 4}, {VIA_ORB, 0x19}, {VIA_ORA, 0xA5}, {VIA_ORB, 0x10}}, {{4, 0xA5}}, 1},
        {"a port B write in write mode writes again",
         {{VIA_ORA, 4}, {VIA_ORB, 0x19}, {VIA_ORA, 0xA5}, {VIA_ORB, 0x11}, {VIA_ORB, 0x91}}, {{4, 0xA5}}, 2},
        {"read mode writes nothing",
         {{VIA_ORA, 4}, {VIA_ORB, 0x19}, {VIA_ORB, 0x09}, {VIA_ORA, 0x5A}, {VIA_ORB, 0x01}}, {{4, 0x00}}, 0},
        {"inactive bus writes nothing",
         {{VIA_ORA, 4}, {VIA_ORB, 0x19}, {VIA_ORB, 0x01}, {VIA_ORA, 0x5A}, {VIA_ORA_NH, 0x5B}}, {{4, 0x00}}, 0},
        {"port A without handshake drives the bus too",
         {{VIA_ORA_NH, 8}, {VIA_ORB, 0x18}, {VIA_ORB, 0x10}, {VIA_ORA_NH, 0x0F}}, {{8, 0x0F}}, 2},
        {"other port B bits do not decode",
         {{VIA_ORA, 4}, {VIA_ORB, 0x19}, {VIA_ORB, 0xE7}, {VIA_ORA, 0x5A}}, {{4, 0x00}}, 0},
    };
    for (const psg_bus_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        // Zeroes sound registers 0-13 so that registers the row never writes read 0. The count is
        // taken after this, so the difference holds only the writes made by the ops.
        for (int r = 0; r < 14; ++r) psg_write_register(r, 0);
        const uint32_t writes_before = via_psg_write_count;
        run_ops(c.ops);
        EXPECT_EQ(via_psg_write_count - writes_before, c.writes);
        for (const reg_write& r : c.sound_registers) {
            SCOPED_TRACE(r.reg);
            EXPECT_TRUE(hex_eq("sound register", psg_read_register(r.reg), r.value));
        }
    }
}

struct skip_case {
    const char* name;
    uint16_t pc;  // the CPU's PC during the read: already past the reading instruction
    std::vector<reg_write> ops;
    bool zeroed;  // the read sets timer 2's counter to 0
    uint8_t read;
};

// Only a read with PC at 0xF1A0, just past a two-byte poll at 0xF19E, zeroes timer 2, and only
// when the T2 flag is clear. A T1 flag alone (read 0xC0) still allows it. The read itself never
// ends the frame.
TEST_F(ViaTest, WaitLoopSkipRunsTimer2Out) {
    const skip_case cases[] = {
        {"poll at 0xF1A0 with the flag clear", 0xF1A0, {{VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}}, true, 0x00},
        {"poll at 0xF1A0 with the flag set", 0xF1A0, {{VIA_T2CL, 5}, {VIA_T2CH, 0}, {STEP, 6}}, false, 0xA0},
        {"poll at 0xF1A0 with only another flag set", 0xF1A0,
         {{VIA_ACR, 0x80}, {VIA_T1CL, 0}, {VIA_T1CH, 0}, {VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}, {STEP, 1}}, true, 0xC0},
        {"read elsewhere", 0xF19F, {{VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}}, false, 0x00},
        {"read just past", 0xF1A1, {{VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}}, false, 0x00},
        {"read at the poll's own address", 0xF19E, {{VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}}, false, 0x00},
    };
    for (const skip_case& c : cases) {
        SCOPED_TRACE(c.name);
        hw_test::reset_chips();
        run_ops(c.ops);
        const uint16_t t2_before = via.t2_counter;
        via.frame_end = false;
        cpu.pc = c.pc;
        EXPECT_TRUE(hex_eq("IFR read", via_read(VIA_IFR), c.read));
        EXPECT_TRUE(hex_eq("t2_counter", via.t2_counter, c.zeroed ? 0 : t2_before));
        EXPECT_FALSE(via.frame_end);
    }
}

// A timer 2 counter zeroed by the skip has not yet expired. The next cycle passes zero, ends the
// frame and raises the T2 flag with bit 7 (0xA0).
TEST_F(ViaTest, SkippedTimer2EndsTheFrameOnTheNextCycle) {
    run_ops({{VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}, {STEP, 100}});
    cpu.pc = VIA_WAIT_LOOP_PC;
    EXPECT_TRUE(hex_eq("IFR read", via_read(VIA_IFR), 0x00));
    EXPECT_FALSE(via.frame_end);
    via_step_cycle();
    EXPECT_TRUE(via.frame_end);
    EXPECT_TRUE(hex_eq("ifr", via.ifr, 0xA0));
}

}  // namespace
