// The sound generator's registers as the CPU sees them: masking, read-back,
// derived periods, levels and the envelope's sixteen shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sound/psg.h"

namespace {

// The chip's output levels, 1.5 dB apart, full scale 32767 (index 31).
constexpr uint32_t LEVELS[32] = {
    0,    184,  219,  260,  309,  368,  437,  519,  617,  734,   872,   1036,  1232,  1464,  1740,  2067,
    2457, 2920, 3471, 4125, 4903, 5827, 6925, 8231, 9782, 11626, 13818, 16422, 19518, 23197, 27570, 32767};

// One tone-clock tick (clock / 8 = 187.5 kHz) in units of 1/32768 sample at 44.1 kHz.
constexpr int32_t TICK = 7707;

// Every case below writes through here, so each write also goes through psg_write_register's
// bookkeeping, including the write counter checked in WriteCountCountsEveryWrite.
void write(int reg, uint8_t value) { psg_write_register(reg, value); }

// Prints values in hexadecimal so a failed comparison shows masks and bit patterns; the 16-byte
// buffer holds "0x", up to eight digits of a 32-bit value and the terminator.
std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

// After init every tone and noise period and count is one tick (register 0 counts as 1), the
// envelope's is TICK / 2 = 3853 (rounded down), the envelope sits at step 31, and the noise
// register is seeded with 1.
TEST(PsgRegisters, PowerOnState) {
    psg_init();
    struct field_case {
        const char* name;
        // int64_t holds every field's value, unsigned levels and signed counts alike, so one table
        // can list them all.
        int64_t actual, expected;
    };
    const field_case cases[] = {
        {"sample_rate", psg.sample_rate, 44100},   {"update_step", psg.update_step, 7707},
        {"period_a", psg.period_a, 7707},          {"period_b", psg.period_b, 7707},
        {"period_c", psg.period_c, 7707},          {"period_n", psg.period_n, 7707},
        {"period_e", psg.period_e, 3853},          {"count_a", psg.count_a, 7707},
        {"count_b", psg.count_b, 7707},            {"count_c", psg.count_c, 7707},
        {"count_n", psg.count_n, 7707},            {"count_e", psg.count_e, 3853},
        {"vol_a", psg.vol_a, 0},                   {"vol_b", psg.vol_b, 0},
        {"vol_c", psg.vol_c, 0},                   {"vol_e", psg.vol_e, 0},
        {"env_a", psg.env_a, 0},                   {"env_b", psg.env_b, 0},
        {"env_c", psg.env_c, 0},                   {"out_a", psg.out_a, 0},
        {"out_b", psg.out_b, 0},                   {"out_c", psg.out_c, 0},
        {"out_n", psg.out_n, 0xFF},                {"env_step", psg.env_step, 31},
        {"env_hold", psg.env_hold, 1},             {"env_alternate", psg.env_alternate, 0},
        {"env_attack", psg.env_attack, 0},         {"env_holding", psg.env_holding, 0},
        {"noise_shift", psg.noise_shift, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected) << c.name << ": " << c.actual << " != " << c.expected;
    }
    for (int r = 0; r < 16; ++r) EXPECT_EQ(psg.regs[r], 0) << "regs[" << r << "]";
}

// The synthesis tests predict samples from LEVELS, so this pins the table they rely on.
TEST(PsgRegisters, OutputLevelsMatchTheChipsTable) {
    psg_init();
    for (int i = 0; i < 32; ++i) EXPECT_EQ(psg.volume_table[i], LEVELS[i]) << "volume_table[" << i << "]";
}

// Init clears the working registers but keeps both the CPU's read-back image and the selected
// register number: regs[3] is 0 while read-back still gives 0xAB.
TEST(PsgRegisters, InitKeepsReadImageAndLatch) {
    psg_init();
    write(3, 0xAB);
    psg_latch = 9;
    psg_init();
    EXPECT_EQ(psg_read_register(3), 0xAB);
    EXPECT_EQ(psg_latch, 9u);
    EXPECT_EQ(psg.regs[3], 0);
    // The latch is shared global state; putting it back to 0 keeps later tests from starting on
    // register 9.
    psg_latch = 0;
}

// Read-back and read_image return the byte exactly as written, while regs keeps only the bits the
// generators use. For example, 0xF3 written to coarse tune B leaves 0x03, and 0xEF written to
// amplitude A leaves 0xEF & 0x1F = 0x0F.
TEST(PsgRegisters, MaskingAndReadBack) {
    struct mask_case {
        const char* name;
        int reg;
        uint8_t value;
        uint8_t used;  // what the tone generators see
    };
    const mask_case cases[] = {
        {"fine tune A keeps 8 bits", 0, 0xFF, 0xFF},   {"coarse tune A keeps 4 bits", 1, 0xFF, 0x0F},
        {"fine tune B keeps 8 bits", 2, 0xA5, 0xA5},   {"coarse tune B keeps 4 bits", 3, 0xF3, 0x03},
        {"fine tune C keeps 8 bits", 4, 0x5A, 0x5A},   {"coarse tune C keeps 4 bits", 5, 0x9C, 0x0C},
        {"noise period keeps 5 bits", 6, 0xFF, 0x1F}, {"mixer keeps 8 bits", 7, 0xC7, 0xC7},
        {"amplitude A keeps 5 bits", 8, 0xEF, 0x0F},   {"amplitude B keeps 5 bits", 9, 0xFF, 0x1F},
        {"amplitude C keeps 5 bits", 10, 0x35, 0x15},  {"envelope fine keeps 8 bits", 11, 0xFF, 0xFF},
        {"envelope coarse keeps 8 bits", 12, 0xFF, 0xFF}, {"shape keeps 4 bits", 13, 0xFA, 0x0A},
        {"port A keeps 8 bits", 14, 0xA5, 0xA5},       {"port B keeps 8 bits", 15, 0x5A, 0x5A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh init for each case, so no earlier write leaks into the next case's registers.
        psg_init();
        write(c.reg, c.value);
        EXPECT_EQ(hex(psg_read_register(c.reg)), hex(c.value)) << "read-back";
        EXPECT_EQ(hex(read_image[c.reg]), hex(c.value)) << "read_image";
        EXPECT_EQ(hex(psg.regs[c.reg]), hex(c.used)) << "regs";
    }
}

// Port A read-back gives whichever came last, the stored input or a CPU write.
TEST(PsgRegisters, PortAInputAndCpuWrites) {
    psg_init();
    psg_set_port_a_input(0xFE);
    EXPECT_EQ(hex(psg_read_register(14)), "0xFE");
    write(14, 0x12);  // the CPU's write replaces the buttons until the next store
    EXPECT_EQ(hex(psg_read_register(14)), "0x12");
    psg_set_port_a_input(0xF0);
    EXPECT_EQ(hex(psg_read_register(14)), "0xF0");
    // Register 7's port direction bits do not matter.
    write(7, 0x40);
    EXPECT_EQ(hex(psg_read_register(14)), "0xF0");
}

// Only the difference is compared, so counts left by earlier tests do not matter, and unsigned
// subtraction stays correct even if the counter wrapped.
TEST(PsgRegisters, WriteCountCountsEveryWrite) {
    const uint32_t before = psg_write_count;
    const int regs[] = {0, 7, 13, 14, 15, 8};
    for (int r : regs) write(r, 1);
    EXPECT_EQ(psg_write_count - before, 6u);
    psg_set_port_a_input(0xFF);  // not a register write
    (void)psg_read_register(3);
    EXPECT_EQ(psg_write_count - before, 6u);
}

// A period is the register value times TICK, with 0 taken as 1 for tones and noise. Envelope 0 is
// half a tick instead. For example, tone A 0x234 = 564 gives 564 * 7707.
TEST(PsgRegisters, DerivedPeriods) {
    struct write_pair {
        int reg;
        uint8_t value;
    };
    struct period_case {
        const char* name;
        std::vector<write_pair> writes;
        // A pointer to member selects the field the case checks, read as psg.*c.field.
        int32_t psg_state::*field;
        int32_t expected;
    };
    // The coarse-first case shows that each write recombines both bytes, not just the byte
    // written.
    const std::vector<period_case> cases = {
        {"tone A period 0 counts as 1", {{0, 0}, {1, 0}}, &psg_state::period_a, TICK},
        {"tone A period 1", {{0, 1}}, &psg_state::period_a, TICK},
        {"tone A period 0x234", {{0, 0x34}, {1, 0x02}}, &psg_state::period_a, 0x234 * TICK},
        {"tone A longest", {{0, 0xFF}, {1, 0x0F}}, &psg_state::period_a, 4095 * TICK},
        {"tone A coarse high bits ignored", {{0, 0xFF}, {1, 0xFF}}, &psg_state::period_a, 4095 * TICK},
        {"tone A coarse first, fine later", {{1, 0x01}, {0, 0x00}}, &psg_state::period_a, 256 * TICK},
        {"tone B period 284", {{2, 284 & 0xFF}, {3, 284 >> 8}}, &psg_state::period_b, 284 * TICK},
        {"tone B period 0 counts as 1", {{2, 0}}, &psg_state::period_b, TICK},
        {"tone C period 1000", {{4, 1000 & 0xFF}, {5, 1000 >> 8}}, &psg_state::period_c, 1000 * TICK},
        {"tone C period 0 counts as 1", {{5, 0}}, &psg_state::period_c, TICK},
        {"noise period 0 counts as 1", {{6, 0}}, &psg_state::period_n, TICK},
        {"noise period 1", {{6, 1}}, &psg_state::period_n, TICK},
        {"noise period 31", {{6, 31}}, &psg_state::period_n, 31 * TICK},
        {"noise high bits ignored", {{6, 0xE3}}, &psg_state::period_n, 3 * TICK},
        {"envelope period 0 is half of 1", {{11, 0}, {12, 0}}, &psg_state::period_e, TICK / 2},
        {"envelope period 1", {{11, 1}}, &psg_state::period_e, TICK},
        {"envelope period 0x1234", {{11, 0x34}, {12, 0x12}}, &psg_state::period_e, 0x1234 * TICK},
        {"envelope all 16 bits", {{11, 0xFF}, {12, 0xFF}}, &psg_state::period_e, 65535 * TICK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        for (const auto& w : c.writes) write(w.reg, w.value);
        EXPECT_EQ(psg.*c.field, c.expected);
    }
}

// A new period moves the running count by the difference, and never leaves
// it at or below zero.
TEST(PsgRegisters, NewPeriodAdjustsTheCount) {
    struct count_case {
        const char* name;
        int reg;                    // the period register written (low byte)
        int32_t psg_state::*count;  // the count it adjusts
        uint8_t old_value, new_value;
        int32_t count_before;       // count just before the second write
        int32_t expected;
    };
    // Tone A from 10 to 20 ticks adds 10 * TICK to a count of 5000. Going from 10 to 1 with a
    // count of 100 would give 100 - 9 * 7707, which is below zero, so the count becomes 1. Exactly
    // 9 * TICK would reach 0 and also becomes 1. Envelope 0 to 1 adds TICK - TICK / 2, because
    // period 0 is half a tick.
    const count_case cases[] = {
        {"tone A longer", 0, &psg_state::count_a, 10, 20, 5000, 5000 + 10 * TICK},
        {"tone A shorter, count stays positive", 0, &psg_state::count_a, 10, 1, 70000, 70000 - 9 * TICK},
        {"tone A shorter, count would be 0", 0, &psg_state::count_a, 10, 1, 9 * TICK, 1},
        {"tone A shorter, count would be negative", 0, &psg_state::count_a, 10, 1, 100, 1},
        {"tone B shorter, small count", 2, &psg_state::count_b, 200, 2, 17, 1},
        {"tone C same period", 4, &psg_state::count_c, 7, 7, 123, 123},
        {"noise shorter, small count", 6, &psg_state::count_n, 31, 0, 50, 1},
        {"noise longer", 6, &psg_state::count_n, 1, 31, 50, 50 + 30 * TICK},
        {"envelope to period 0, small count", 11, &psg_state::count_e, 5, 0, 10, 1},
        {"envelope longer", 11, &psg_state::count_e, 0, 1, 10, 10 + TICK - TICK / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        write(c.reg, c.old_value);
        // Setting the count between the two writes stands for a count partway through its period,
        // as the renderer would leave it.
        psg.*c.count = c.count_before;
        write(c.reg, c.new_value);
        EXPECT_EQ(psg.*c.count, c.expected);
    }
}

// Bit 4 set means the channel follows the envelope (env 0x10) and takes its current level: shape
// 0x00 or 0x08 starts at 32767, 0x04 or 0x0C at 0. Otherwise level n > 0 uses table entry 2n + 1
// (1→3, 8→17, 15→31), and 0 is silent.
TEST(PsgRegisters, AmplitudeSelectsFixedLevelOrEnvelope) {
    struct amplitude_case {
        const char* name;
        int reg;
        uint8_t value;
        uint8_t shape;  // written first: 0x00 starts at the top, 0x04 at the bottom
        uint8_t env;
        uint32_t level;
    };
    const amplitude_case cases[] = {
        {"A level 0 is silent", 8, 0x00, 0x00, 0, 0},
        {"A level 1 uses entry 3", 8, 0x01, 0x00, 0, 260},
        {"A level 8 uses entry 17", 8, 0x08, 0x00, 0, 2920},
        {"A level 15 is full scale", 8, 0x0F, 0x04, 0, 32767},
        {"A follows a falling envelope", 8, 0x1F, 0x00, 0x10, 32767},
        {"A follows a rising envelope", 8, 0x10, 0x04, 0x10, 0},
        {"B level 5 uses entry 11", 9, 0x05, 0x00, 0, 1036},
        {"B follows the envelope", 9, 0x13, 0x08, 0x10, 32767},
        {"C level 14 uses entry 29", 10, 0x0E, 0x00, 0, 23197},
        {"C follows the envelope", 10, 0x1A, 0x0C, 0x10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        // The shape goes first so the envelope already has its starting level when the amplitude
        // write hands it to the channel.
        write(13, c.shape);
        write(c.reg, c.value);
        const uint8_t env = c.reg == 8 ? psg.env_a : c.reg == 9 ? psg.env_b : psg.env_c;
        const uint32_t vol = c.reg == 8 ? psg.vol_a : c.reg == 9 ? psg.vol_b : psg.vol_c;
        EXPECT_EQ(hex(env), hex(c.env));
        EXPECT_EQ(vol, c.level);
    }
}

// A shape write restarts the envelope and hands its first level to the
// channels that follow it, and only to those.
TEST(PsgRegisters, ShapeWriteRestartsEnvelopeChannels) {
    psg_init();
    write(8, 0x10);  // A follows the envelope
    write(9, 0x05);  // B fixed
    write(10, 0x10); // C follows the envelope
    write(13, 0x0C); // rising: starts at the bottom
    EXPECT_EQ(psg.vol_a, 0u);
    EXPECT_EQ(psg.vol_c, 0u);
    write(13, 0x08); // falling: starts at the top
    EXPECT_EQ(psg.vol_a, 32767u);
    EXPECT_EQ(psg.vol_b, 1036u);
    EXPECT_EQ(psg.vol_c, 32767u);

    // The same shape again restarts it: the count and position go back.
    write(11, 3);
    // This puts the envelope mid-course and holding, so the rewrite must set count_e back to the
    // period (3 * TICK), step back to 31 and clear holding.
    psg.count_e = 5;
    psg.env_step = 7;
    psg.env_holding = 1;
    write(13, 0x08);
    EXPECT_EQ(psg.count_e, 3 * TICK);
    EXPECT_EQ(psg.env_step, 31);
    EXPECT_EQ(psg.env_holding, 0);
}

// The envelope shapes as the data manual draws them: the first ramp, and
// what follows it.
enum class ramp { fall, rise };
// What the envelope does once its first 32-step ramp ends.
enum class after { hold_low, hold_high, repeat, alternate };

struct shape_case {
    uint8_t shape;
    ramp first;
    after then;
};
// Shapes 0x00–0x07 ramp once and then drop to the bottom, whichever way they ramped; only from
// 0x08 up do the lower bits choose repeat, alternate or a hold at the top.
constexpr shape_case SHAPES[16] = {
    {0x00, ramp::fall, after::hold_low},  {0x01, ramp::fall, after::hold_low},
    {0x02, ramp::fall, after::hold_low},  {0x03, ramp::fall, after::hold_low},
    {0x04, ramp::rise, after::hold_low},  {0x05, ramp::rise, after::hold_low},
    {0x06, ramp::rise, after::hold_low},  {0x07, ramp::rise, after::hold_low},
    {0x08, ramp::fall, after::repeat},    {0x09, ramp::fall, after::hold_low},
    {0x0A, ramp::fall, after::alternate}, {0x0B, ramp::fall, after::hold_high},
    {0x0C, ramp::rise, after::repeat},    {0x0D, ramp::rise, after::hold_high},
    {0x0E, ramp::rise, after::alternate}, {0x0F, ramp::rise, after::hold_low},
};

// The level index after k steps of 32-step ramps.
int shape_index(const shape_case& s, int64_t k) {
    // During the first 32 steps the index counts up from 0 or down from 31. After that the shape's
    // rule applies. For alternate, the direction flips every 32 steps: shape 0x0A falls first, so
    // at k = 40 (cycle 1) it rises, giving index 8.
    const bool first_rises = s.first == ramp::rise;
    if (k < 32) return first_rises ? static_cast<int>(k) : 31 - static_cast<int>(k);
    switch (s.then) {
        case after::hold_low: return 0;
        case after::hold_high: return 31;
        case after::repeat: return first_rises ? static_cast<int>(k % 32) : 31 - static_cast<int>(k % 32);
        case after::alternate: {
            const bool rises = ((k / 32) % 2 == 0) == first_rises;
            return rises ? static_cast<int>(k % 32) : 31 - static_cast<int>(k % 32);
        }
    }
    // Reached by none of the four enumerators; it only gives the function a return on every path.
    return -1;
}

// Each shape's course, heard on channel A with the tone and noise off (so
// every sample is the envelope's level), for a slow envelope and for the
// shortest one (several steps per sample).
TEST(PsgRegisters, SixteenEnvelopeShapes) {
    // Each sample count spans more than four 32-step cycles. Period 10 gives about 320 * 32768 /
    // 77070 ≈ 136 steps, and periods 1 and 0 give about 340 steps.
    struct period_case {
        const char* name;
        uint16_t period;  // envelope period register
        int samples;
    };
    const period_case periods[] = {
        {"period 10", 10, 320},
        {"period 1", 1, 80},
        {"period 0", 0, 40},
    };
    for (const auto& p : periods) {
        for (const auto& s : SHAPES) {
            SCOPED_TRACE(std::string(p.name) + ", shape " + hex(s.shape));
            psg_init();
            // Mixer 0x3F switches off every tone and noise, and amplitude 0x10 puts channel A on
            // the envelope.
            write(7, 0x3F);
            write(8, 0x10);
            write(11, static_cast<uint8_t>(p.period));
            write(12, static_cast<uint8_t>(p.period >> 8));
            write(13, s.shape);
            // Same rule as DerivedPeriods: period 0 means half a tick.
            const int64_t step_units = p.period == 0 ? TICK / 2 : int64_t{TICK} * p.period;
            std::vector<uint16_t> a(p.samples), b(p.samples), c(p.samples);
            uint16_t* bufs[3] = {a.data(), b.data(), c.data()};
            psg_synthesize(0, bufs, p.samples);
            int mismatches = 0;
            // At most five failures are reported per case, so one wrong shape does not flood the
            // log.
            for (int i = 0; i < p.samples && mismatches < 5; ++i) {
                // Steps completed by the end of sample i. With period 10, sample 0 has 32768 /
                // 77070 = 0 steps, so it holds the starting level. With period 0 it has already
                // taken 32768 / 3853 = 8 steps.
                const int64_t steps = int64_t{32768} * (i + 1) / step_units;
                const uint32_t expected = LEVELS[shape_index(s, steps)];
                if (a[i] != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "sample " << i << " (" << steps << " steps): " << a[i] << " != " << expected;
                }
            }
        }
    }
}

// Once an envelope holds, nothing moves until the shape is written again.
TEST(PsgRegisters, HeldEnvelopeStaysPut) {
    // With period 1, 64 samples are about 64 * 32768 / 7707 ≈ 272 steps, far past the 32-step
    // rise, so shape 0x0D must be holding at the top by then.
    psg_init();
    write(7, 0x3F);
    write(8, 0x10);
    write(11, 1);
    write(13, 0x0D);  // rise, then hold at the top
    std::vector<uint16_t> a(64), b(64), c(64);
    uint16_t* bufs[3] = {a.data(), b.data(), c.data()};
    psg_synthesize(0, bufs, 64);
    ASSERT_EQ(psg.env_holding, 1);
    // This copy is the reference showing that a second render leaves both the count and the step
    // where they were.
    const psg_state held = psg;
    psg_synthesize(0, bufs, 64);
    EXPECT_EQ(psg.count_e, held.count_e);
    EXPECT_EQ(psg.env_step, held.env_step);
    EXPECT_EQ(psg.vol_e, 32767u);
    for (uint16_t v : a) EXPECT_EQ(v, 32767);
    // Rewriting even the same shape restarts it. Shape 0x0D rises, so channel A drops to the
    // bottom level, 0.
    write(13, 0x0D);
    EXPECT_EQ(psg.env_holding, 0);
    EXPECT_EQ(psg.vol_a, 0u);
}

}  // namespace
