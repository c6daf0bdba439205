// The frame scheduler with the real CPU: which cycles are stepped in which
// mode, where a frame ends, the cycle cap, and whole programs drawing
// through timer-1 ramps and BLANK. Cycle counts of the instructions used are
// the MC6809 data sheet's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "hardware/frame.h"
#include "hardware/via.h"
#include "drawing_programs.h"
#include "sound/psg.h"
#include "test_support.h"

namespace {

using hw_test::hex_eq;
using hw_test::reg_write;
using hw_test::segment;

constexpr int STEP = -1;  // in a list of writes: step `value` cycles instead

void run_ops(const std::vector<reg_write>& ops) {
    for (const reg_write& op : ops) {
        if (op.reg == STEP) hw_test::step_cycles(op.value);
        else via_write(op.reg, op.value);
    }
}

// Power-on with `image` as the system ROM: the VIA, the beam and RAM as the
// machine starts them.
void boot(const std::vector<uint8_t>& image) {
    ASSERT_EQ(image.size(), SYSTEM_ROM_SIZE);
    hw_test::reset_chips();
    std::memset(&address_space[RAM_BASE], 0, RAM_SIZE);
    machine_use_rom(image.data());
    machine_init();
    machine_use_rom(nullptr);
}

void load(uint16_t address, const std::vector<uint8_t>& bytes) {
    std::memcpy(&address_space[address], bytes.data(), bytes.size());
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        square_rom = hw_programs::rom_image(hw_programs::square_source());
        ASSERT_FALSE(square_rom.empty());
        boot(square_rom);
    }
    void TearDown() override { beam_observer = nullptr; }
    std::vector<uint8_t> square_rom;
};

TEST_F(FrameTest, FirstCallAfterMachineInitRunsOneInstruction) {
    hw_test::record_segments();
    emulate_frame();
    EXPECT_EQ(frame_last.instructions, 1u);
    EXPECT_EQ(frame_last.cycles, 4u);  // LDS #$CC00
    EXPECT_TRUE(hex_eq("pc", cpu.pc, 0xE004));
    EXPECT_FALSE(via.frame_end);
    EXPECT_FALSE(frame_last.capped);
    EXPECT_TRUE(hw_test::recorded_segments().empty());
}

struct square_case {
    const char* name;
    int32_t pot_x, pot_y;
};

TEST_F(FrameTest, ProgramDrawsASquareAndReadsTheJoystick) {
    const int32_t side = (hw_programs::SQUARE_SCALE + 1) * hw_programs::SQUARE_RATE;  // 2,000 units
    const int32_t x0 = 16500, y0 = 20500, x1 = x0 + side, y1 = y0 - side;           // up is -Y
    const std::vector<segment> square = {
        {x0, y0, x1, y0, 0x5A}, {x1, y0, x1, y1, 0x5A}, {x1, y1, x0, y1, 0x5A}, {x0, y1, x0, y0, 0x5A}};
    const square_case cases[] = {
        {"joystick at rest", 128, 128}, {"left and up", 0, 255}, {"right and down", 255, 0},
        {"in between", 37, 200},        {"one off each end", 1, 254},
    };
    for (const square_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(square_rom);
        joy_pot_x = c.pot_x;
        joy_pot_y = c.pot_y;
        emulate_frame();  // the reset's first instruction
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            address_space[0xC880] = address_space[0xC881] = 0xEE;
            hw_test::record_segments();
            emulate_frame();
            EXPECT_EQ(hw_test::recorded_segments(), square);
            EXPECT_EQ(frame_last.segments, 4u);
            EXPECT_EQ(address_space[0xC880], c.pot_x);
            EXPECT_EQ(address_space[0xC881], c.pot_y);
            EXPECT_FALSE(frame_last.capped);
            // The frame ended at the poll, well before timer 2's 30,000 cycles.
            EXPECT_LT(frame_last.cycles, 30000u);
            EXPECT_TRUE(hex_eq("pc", cpu.pc, VIA_WAIT_LOOP_PC));
        }
    }
}

// The zero reference 128 on channel 1, Y held at 128 (no Y movement), X
// rate 10, multiplexer off; made with ZERO asserted as at power-on, so the
// beam is at the centre.
const std::vector<reg_write> RATE_10 = {{VIA_ORB, 0x83}, {VIA_ORA, 0x00}, {VIA_ORB, 0x82}, {VIA_ORB, 0x81},
                                        {VIA_ORB, 0x80}, {VIA_ORB, 0x81}, {VIA_ORA, 10}};

struct mode_case {
    const char* name;
    std::vector<reg_write> ops;  // after RATE_10; timer 2 is then loaded with 0
    int ramp_cycles;             // cycles on which the beam integrated
    int sr_count;
    uint32_t segments;
    uint32_t stepped_cycles;
    uint16_t t1_counter;
};

TEST_F(FrameTest, EachStepTheModeTableChooses) {
    const mode_case cases[] = {
        {"ZERO asserted: idle, whatever port B, timer 1 and the shift register hold",
         {{VIA_PCR, 0xCC}, {VIA_ACR, 0x98}, {VIA_ORB, 0x01}, {VIA_SR, 0xFF}, {VIA_T1CL, 50}, {VIA_T1CH, 0}}, 0, 0, 0,
         0, 39},
        {"timer-ramp: one-shot armed, ramp while PB7 is low, RAMP on port B ignored",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_ORB, 0x81}, {VIA_T1CL, 50}, {VIA_T1CH, 0}}, 11, 8, 0, 11, 39},
        {"timer-ramp: PB7 going high in the instruction stops the ramp, the rest is stepped",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_ORB, 0x81}, {VIA_T1CL, 4}, {VIA_T1CH, 0}}, 5, 8, 0, 11, 0xFFF9},
        {"timer-ramp without PB7 output: PB7 left high holds the beam",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x80}, {VIA_T1CL, 0}, {VIA_T1CH, 0}, {STEP, 1}, {VIA_ACR, 0x18},
          {VIA_T1CL, 50}, {VIA_T1CH, 0}},
         0, 8, 0, 11, 39},
        {"timer-ramp without PB7 output: PB7 low since power-on integrates",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x18}, {VIA_T1CL, 50}, {VIA_T1CH, 0}}, 11, 8, 0, 11, 39},
        {"free-running timer 1 with RAMP high: idle",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0xD8}, {VIA_ORB, 0x81}, {VIA_T1CL, 50}, {VIA_T1CH, 0}, {VIA_SR, 0xFF}}, 0, 0, 0,
         0, 39},
        {"RAMP high with timer 1 not armed: idle",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x18}, {VIA_ORB, 0x81}, {VIA_SR, 0xFF}}, 0, 0, 0, 0, 0xFFFF},
        {"port-ramp with ACR bit 7 clear integrates",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x18}, {VIA_ORB, 0x01}, {VIA_SR, 0xFF}}, 11, 8, 0, 11, 0xFFF5},
        {"port-ramp with ACR bit 7 set holds the beam but opens and closes segments",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_ORB, 0x01}, {VIA_SR, 0x80}}, 0, 8, 1, 11, 0xFFF5},
        {"port-ramp with free-running timer 1 and ACR bit 7 clear integrates",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x58}, {VIA_ORB, 0x01}, {VIA_T1CL, 50}, {VIA_T1CH, 0}}, 11, 8, 0, 11, 39},
        {"port-ramp once the one-shot has expired",
         {{VIA_PCR, 0xCE}, {VIA_ACR, 0x18}, {VIA_T1CL, 0}, {VIA_T1CH, 0}, {STEP, 1}, {VIA_ORB, 0x01}}, 11, 8, 0, 11,
         0xFFF4},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(square_rom);
        run_ops(RATE_10);
        run_ops(c.ops);
        run_ops({{VIA_T2CL, 0}, {VIA_T2CH, 0}});  // the frame ends with the next instruction
        load(0xC000, {0x3D, 0x20, 0xFE});         // MUL (11 cycles); BRA *
        cpu.pc = 0xC000;
        ASSERT_EQ(beam.beam_x, 16500);
        emulate_frame();
        EXPECT_EQ(frame_last.instructions, 1u);
        EXPECT_EQ(frame_last.cycles, 11u);
        EXPECT_EQ(beam.beam_x - 16500, 10 * c.ramp_cycles);
        EXPECT_EQ(beam.beam_y, 20500);
        EXPECT_EQ(via.sr_count, c.sr_count);
        EXPECT_EQ(frame_last.segments, c.segments);
        EXPECT_EQ(frame_last.stepped_cycles, c.stepped_cycles);
        EXPECT_TRUE(hex_eq("t1_counter", via.t1_counter, c.t1_counter));
    }
}

struct expiry_case {
    const char* name;
    std::vector<reg_write> ops;
    int ramp_cycles;
};

TEST_F(FrameTest, TheInstructionDuringWhichTimer2ExpiresIsSteppedToItsEnd) {
    const expiry_case cases[] = {
        {"port-ramp", {{VIA_PCR, 0xCE}, {VIA_ACR, 0x18}, {VIA_ORB, 0x01}}, 5},
        {"timer-ramp", {{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_ORB, 0x81}, {VIA_T1CL, 50}, {VIA_T1CH, 0}}, 5},
        {"timer-ramp whose ramp ends first", {{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_T1CL, 0}, {VIA_T1CH, 0}}, 1},
    };
    for (const expiry_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(square_rom);
        run_ops(RATE_10);
        run_ops(c.ops);
        run_ops({{VIA_T2CL, 1}, {VIA_T2CH, 0}});  // passes below zero on the second cycle
        load(0xC000, {0xEC, 0x84, 0x20, 0xFE});   // LDD ,X (5 cycles); BRA *
        cpu.x = 0xC100;
        cpu.pc = 0xC000;
        emulate_frame();
        EXPECT_EQ(frame_last.instructions, 1u);
        EXPECT_EQ(frame_last.cycles, 5u);
        EXPECT_EQ(frame_last.stepped_cycles, 5u);
        EXPECT_EQ(beam.beam_x - 16500, 10 * c.ramp_cycles);
        EXPECT_TRUE(hex_eq("t2_counter", via.t2_counter, 0xFFFC));
        EXPECT_TRUE(hex_eq("ifr T2", via.ifr & VIA_IFR_T2, VIA_IFR_T2));
        EXPECT_FALSE(via.frame_end);
    }
}

TEST_F(FrameTest, ReadingTheFlagsAt0xF1A0EndsTheFrame) {
    run_ops({{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_ORB, 0x81}, {VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}});
    cpu.dp = 0xD0;
    cpu.s = 0xCC00;
    cpu.a = 0x20;
    cpu.pc = 0xF19E;  // BITA <$0D; the next instruction is at 0xF1A0
    emulate_frame();
    EXPECT_EQ(frame_last.instructions, 1u);
    EXPECT_EQ(frame_last.cycles, 4u);
    EXPECT_TRUE(hex_eq("pc", cpu.pc, 0xF1A0));
    EXPECT_TRUE(hex_eq("ifr T2", via.ifr & VIA_IFR_T2, VIA_IFR_T2));
    // The poll then succeeds at once and the program goes on to its next frame.
    emulate_frame();
    EXPECT_GT(frame_last.instructions, 2u);
}

TEST_F(FrameTest, TheSamePollElsewhereWaitsForTimer2) {
    run_ops({{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_ORB, 0x81}, {VIA_T2CL, 100}, {VIA_T2CH, 0}});
    load(0xC000, {0x95, 0x0D, 0x27, 0xFC});  // BITA <$0D (4 cycles); BEQ back (3 cycles)
    cpu.dp = 0xD0;
    cpu.a = 0x20;
    cpu.pc = 0xC000;
    emulate_frame();
    // Timer 2 passes below zero on cycle 101, inside the fifteenth BITA.
    EXPECT_EQ(frame_last.cycles, 102u);
    EXPECT_EQ(frame_last.instructions, 29u);
    EXPECT_TRUE(hex_eq("pc", cpu.pc, 0xC002));
}

TEST_F(FrameTest, AFrameWithoutTimer2EndsAtTheCap) {
    run_ops({{VIA_ACR, 0x20}});      // timer 2 counts pulses: it never ends a frame
    load(0xC000, {0x20, 0xFE});      // BRA * (3 cycles)
    cpu.pc = 0xC000;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        emulate_frame();
        EXPECT_TRUE(frame_last.capped);
        EXPECT_EQ(frame_last.cycles, 262146u);  // the first multiple of 3 from 262,144 on
        EXPECT_EQ(frame_last.instructions, 87382u);
    }
}

struct cap_case {
    const char* name;
    uint16_t loops;
    bool capped;
    uint32_t cycles;
};

TEST_F(FrameTest, AFrameThatEndsByItselfIsNotCapped) {
    // Timer 2 counts pulses while X counts down (8 cycles a loop); then CLR
    // makes it timed again, and it passes below zero on the CLR's third
    // cycle. With 32,767 loops the CLR ends on cycle 262,146, past the cap:
    // the frame still ends by timer 2. With one loop more, the cap comes
    // first, at the end of the LEAX on cycle 262,144.
    const cap_case cases[] = {
        {"timer 2 ends the frame in the instruction that crosses the cap", 32767, false, 262146},
        {"the cap ends the frame", 32768, true, 262144},
    };
    for (const cap_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(square_rom);
        // Per-cycle stepping (ZERO released, RAMP low, beam still) so that
        // timer 2 counts every cycle exactly.
        run_ops({{VIA_PCR, 0xCE}, {VIA_ACR, 0xA0}, {VIA_ORB, 0x01}, {VIA_T2CL, 0xFD}, {VIA_T2CH, 0xFF}});
        load(0xC000, {0x8E, static_cast<uint8_t>(c.loops >> 8), static_cast<uint8_t>(c.loops),  // LDX #loops
                      0x30, 0x1F,                                                             // LEAX -1,X
                      0x26, 0xFC,                                                             // BNE back
                      0x7F, 0xD0, 0x0B,                                                       // CLR $D00B
                      0x20, 0xFE});                                                           // BRA *
        cpu.pc = 0xC000;
        emulate_frame();
        EXPECT_EQ(frame_last.capped, c.capped);
        EXPECT_EQ(frame_last.cycles, c.cycles);
        EXPECT_FALSE(via.frame_end);
    }
}

TEST_F(FrameTest, StatsCountSoundWrites) {
    // Latch register 8 and write it twice, then poll.
    load(0xC000, {0x86, 0x08,        // LDA #8
                  0x97, 0x01,        // STA <$01  port A = 8
                  0x86, 0x99,        // LDA #$99
                  0x97, 0x00,        // STA <$00  port B: latch, RAMP high, multiplexer off
                  0x86, 0x91,        // LDA #$91
                  0x97, 0x00,        // STA <$00  port B: write mode
                  0x86, 0x0F,        // LDA #$0F
                  0x97, 0x01,        // STA <$01  port A = $0F: written again
                  0x86, 0x81,        // LDA #$81
                  0x97, 0x00,        // STA <$00  bus inactive
                  0x86, 0x20,        // LDA #$20
                  0x7E, 0xF1, 0x9E});  // JMP $F19E (poll)
    run_ops({{VIA_PCR, 0xCE}, {VIA_ACR, 0x98}, {VIA_T2CL, 0x30}, {VIA_T2CH, 0x75}});
    cpu.dp = 0xD0;
    cpu.pc = 0xC000;
    emulate_frame();
    EXPECT_EQ(frame_last.psg_writes, 2u);
    EXPECT_EQ(frame_last.instructions, 13u);
    EXPECT_TRUE(hex_eq("sound register 8", psg_read_register(8), 0x0F));
}

struct irq_case {
    const char* name;
    uint8_t andcc;  // the mask cleared from CC before the program waits
    uint8_t irqs;   // IRQ entries counted at $C800
};

TEST_F(FrameTest, TheViaIrqOutputIsTheCpuIrqLine) {
    const std::vector<uint8_t> rom = hw_programs::rom_image(R"(
        ORG  $E000
reset   BRA  reset
irq     INC  $C800      ; count the entries
        LDA  #$40
        STA  $D00D      ; clear the timer 1 flag
        RTI
firq    INC  $C801
        RTI
        ORG  $FFF6
        FDB  firq,irq
        ORG  $FFFE
        FDB  reset
)");
    ASSERT_FALSE(rom.empty());
    const irq_case cases[] = {
        {"IRQ unmasked: timer 1's flag interrupts once", 0xEF, 1},
        {"IRQ masked", 0xFF, 0},
        {"FIRQ unmasked: the line is never driven", 0xBF, 0},
    };
    for (const irq_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(rom);
        run_ops({{VIA_PCR, 0xCE}, {VIA_ACR, 0x00}, {VIA_ORB, 0x81}, {VIA_T1CL, 50}, {VIA_T1CH, 0},
                 {VIA_T2CL, 0xE8}, {VIA_T2CH, 0x03}});
        load(0xC000, {0x1C, c.andcc, 0x20, 0xFE});  // ANDCC #mask; BRA *
        cpu.s = 0xCC00;
        cpu.pc = 0xC000;
        emulate_frame();
        EXPECT_FALSE(frame_last.capped);
        EXPECT_EQ(address_space[0xC800], c.irqs);
        EXPECT_EQ(address_space[0xC801], 0);
        EXPECT_TRUE(hex_eq("ifr T1", via.ifr & VIA_IFR_T1, c.irqs ? 0 : VIA_IFR_T1));
    }
}

// A program that is awkward for the scheduler: dashed strokes (the shift
// register rewritten while a ramp runs), an unlit trip off screen and a lit
// return that opens where it enters, a stroke dropped off screen, a stroke
// integrated by port B's RAMP, a free-running timer 1 expiring inside
// instructions, the timer counters read into RAM, sound writes, and a frame
// timer that runs out mid-stroke.
std::string awkward_source() {
    return std::string(hw_programs::VIA_EQUATES) + R"(
        ORG  $E000
reset   LDS  #$CC00
        LDA  #$D0
        TFR  A,DP
frame   LDA  #$98
        STA  V_ACR
)" + hw_programs::FRAME_START + R"(
        LDD  $C890
        ADDD #211
        STD  $C890
        STB  V_T2CL
        STA  V_T2CH     ; 211 cycles more each time: frames end all over the work
        LDA  #$00
        STA  V_ORA
        STA  V_ORB      ; channel 0 on: Y rate 0
        LDA  #$01
        STA  V_ORB
        LDA  #25
        STA  V_ORA      ; X rate 25
        LDA  #200
        STA  V_T1CL
        LDA  #$00
        STA  V_T1CH
.dash   LDA  #$AA
        STA  V_SR
        LDA  #$40
        BITA V_IFR
        BEQ  .dash
        LDA  #$00
        STA  V_SR
        LDA  #127
        STA  V_ORA      ; unlit, fast, off the right edge
        LDA  #254
        STA  V_T1CL
        LDA  #$00
        STA  V_T1CH
        LDU  #$C900
.w1     LDA  V_T1CL
        STA  ,U+        ; the counters as a program reads them mid-ramp
        LDA  V_T2CL
        STA  ,U+
        LDA  #$40
        BITA V_IFR
        BEQ  .w1
        LDA  #-100
        STA  V_ORA      ; lit on the way back
        LDA  #$FF
        STA  V_SR
        LDA  #254
        STA  V_T1CL
        LDA  #$00
        STA  V_T1CH
        LDA  #$40
.w2     BITA V_IFR      ; enters the screen while nothing touches the VIA
        BEQ  .w2
        LDA  V_T1CH
        STA  ,U+
        LDA  V_T2CH
        STA  ,U+
        LDA  #$00
        STA  V_SR
        LDA  #90
        STA  V_ORA      ; lit again, ending off the right edge
        LDA  #$FF
        STA  V_SR
        LDA  #199
        STA  V_T1CL
        LDA  #$00
        STA  V_T1CH
        LDA  #$40
.w3     BITA V_IFR
        BEQ  .w3
        LDA  #$00
        STA  V_SR
        LDA  #$CC
        STA  V_PCR
        LDA  #$01
        STA  V_ORB      ; under ZERO: back to the centre
        LDA  #$CE
        STA  V_PCR
        LDA  #$18
        STA  V_ACR      ; PB7 not driven: RAMP low on port B integrates
        LDA  #-7
        STA  V_ORA
        LDA  #$FF
        STA  V_SR
        LDB  #40
.p1     DECB
        BNE  .p1
        LDA  #$F0
        STA  V_SR
        LDB  #10
.p2     DECB
        BNE  .p2
        LDA  #$00
        STA  V_ORA
        LDA  #$D8
        STA  V_ACR      ; timer 1 free-running on PB7
        LDA  #5
        STA  V_T1CL
        LDA  #$00
        STA  V_T1CH
        LDA  #$0F
        STA  V_SR
        LDB  #30
.f1     LDA  V_T1CL
        STA  ,U+
        DECB
        BNE  .f1
        LDA  #$07
        STA  V_ORA
        LDA  #$19
        STA  V_ORB      ; latch sound register 7
        LDA  #$11
        STA  V_ORB      ; write mode: register 7 = 7
        LDA  #$3F
        STA  V_ORA      ; and again: register 7 = $3F
        LDA  #$01
        STA  V_ORB
        LDA  #$98
        STA  V_ACR
        LDA  #$81
        STA  V_ORB
        LDA  #$20
        JMP  poll
)" + hw_programs::FRAME_END;
}

struct machine_snapshot {
    cpu_state cpu_regs;
    via_state via_regs;
    beam_state beam_regs;
    frame_stats stats;
    std::vector<uint8_t> ram;
    std::vector<segment> segments;
};

bool same_cpu(const cpu_state& p, const cpu_state& q) {
    return p.a == q.a && p.b == q.b && p.x == q.x && p.y == q.y && p.u == q.u && p.s == q.s && p.pc == q.pc &&
           p.dp == q.dp && p.cc == q.cc && p.wait_state == q.wait_state;
}

machine_snapshot snapshot() {
    return {cpu, via, beam, frame_last, std::vector<uint8_t>(&address_space[RAM_BASE], &address_space[RAM_BASE] + RAM_SIZE),
            hw_test::recorded_segments()};
}

struct run_totals {
    uint32_t segments;
    uint32_t stepped_cycles;
};

// Runs `source` as the system ROM for `frames` frames with emulate_frame,
// then again from power-on with emulate_frame_per_cycle, and expects the
// same machine after every frame.
run_totals expect_same_machines(const std::string& source, int frames) {
    const std::vector<uint8_t> rom = hw_programs::rom_image(source);
    EXPECT_FALSE(rom.empty());
    if (rom.empty()) return {};
    std::vector<machine_snapshot> fast, exact;
    run_totals totals{};
    for (int pass = 0; pass < 2; ++pass) {
        boot(rom);
        joy_pot_x = 200;
        joy_pot_y = 3;
        for (int frame = 0; frame < frames; ++frame) {
            hw_test::record_segments();
            if (pass == 0) {
                emulate_frame();
                fast.push_back(snapshot());
                totals.segments += frame_last.segments;
                totals.stepped_cycles += frame_last.stepped_cycles;
            } else {
                emulate_frame_per_cycle();
                exact.push_back(snapshot());
            }
        }
    }
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        const machine_snapshot& f = fast[frame];
        const machine_snapshot& e = exact[frame];
        EXPECT_EQ(f.segments, e.segments);
        EXPECT_TRUE(same_cpu(f.cpu_regs, e.cpu_regs));
        EXPECT_TRUE(f.via_regs == e.via_regs);
        EXPECT_TRUE(f.beam_regs == e.beam_regs);
        EXPECT_EQ(f.stats.cycles, e.stats.cycles);
        EXPECT_EQ(f.stats.stepped_cycles, e.stats.stepped_cycles);
        EXPECT_EQ(f.stats.instructions, e.stats.instructions);
        EXPECT_EQ(f.stats.segments, e.stats.segments);
        EXPECT_EQ(f.stats.psg_writes, e.stats.psg_writes);
        EXPECT_EQ(f.stats.capped, e.stats.capped);
        EXPECT_EQ(f.ram, e.ram);
    }
    return totals;
}

struct program_case {
    const char* name;
    std::string source;
    int frames;
};

// emulate_frame applies whole instructions, and runs of instructions that
// leave the VIA alone, in one step where nothing but the counters and the
// integrators move; emulate_frame_per_cycle steps every cycle. Both must
// leave the same machine behind, frame after frame.
TEST_F(FrameTest, WholeInstructionStepsMatchCycleSteps) {
    const program_case cases[] = {
        {"square and joystick", hw_programs::square_source(), 6},
        {"hundred strokes", hw_programs::workload_source(), 4},
        {"awkward", awkward_source(), 12},
    };
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_totals totals = expect_same_machines(c.source, c.frames);
        // The programs do draw, in per-cycle modes.
        EXPECT_GT(totals.segments, 0u);
        EXPECT_GT(totals.stepped_cycles, 0u);
    }
}

// A program of random VIA writes and reads, delays and long instructions,
// repeated for ever: whatever state the VIA is driven into, both ways of
// stepping agree.
std::string random_program(uint32_t seed) {
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    static const char* const regs[] = {"V_ORB", "V_ORA", "V_T1CL", "V_T1CH", "V_T2CL", "V_T2CH", "V_SR",
                                       "V_ACR", "V_PCR", "V_IFR",  "$D00E", "$D00F",  "$D006",  "$D007"};
    static const int acr_values[] = {0x98, 0x18, 0xD8, 0x58, 0x00, 0x80, 0xC0, 0x9C, 0xB8};
    std::string src = std::string(hw_programs::VIA_EQUATES) + R"(
        ORG  $E000
reset   LDS  #$CC00
        LDA  #$D0
        TFR  A,DP
frame   LDD  #$3075
        STD  V_T2CL
)";
    for (int i = 0; i < 60; ++i) {
        const int kind = static_cast<int>(next() % 10);
        const std::string n = std::to_string(i);
        if (kind < 5) {
            const char* reg = regs[next() % 14];
            int value = static_cast<int>(next() & 0xFF);
            if (std::string(reg) == "V_ACR") value = acr_values[next() % 9];
            if (std::string(reg) == "V_T2CH") value &= 0x0F;
            src += "        LDA  #" + std::to_string(value) + "\n        STA  " + reg + "\n";
        } else if (kind < 7) {
            src += "        LDA  $D00" + std::string(1, "0123456789ABCDEF"[next() % 16]) + "\n";
        } else if (kind < 9) {
            src += "        LDB  #" + std::to_string(1 + next() % 60) + "\nd" + n + "      DECB\n        BNE  d" + n + "\n";
        } else {
            src += "        MUL\n        EXG  A,B\n";
        }
    }
    src += "        LDA  #$20\n        JMP  poll\n";
    return src + hw_programs::FRAME_END;
}

TEST_F(FrameTest, RandomViaProgramsStepTheSameEitherWay) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        expect_same_machines(random_program(seed), 5);
    }
}

TEST_F(FrameTest, TheWorkloadDrawsAHundredStrokesAFrame) {
    boot(hw_programs::rom_image(hw_programs::workload_source()));
    emulate_frame();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        emulate_frame();
        EXPECT_EQ(frame_last.segments, 4u * hw_programs::WORKLOAD_SQUARES);
        EXPECT_FALSE(frame_last.capped);
        EXPECT_LT(frame_last.cycles, 30000u);
        EXPECT_GT(frame_last.stepped_cycles, frame_last.cycles * 9 / 10);
    }
}

}  // namespace
