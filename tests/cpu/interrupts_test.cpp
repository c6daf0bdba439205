// Interrupt acceptance, the SYNC and CWAI waits, software interrupts, RTI,
// reset and the cycles each call of cpu_step reports.
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

constexpr uint16_t IRQ_HANDLER = 0x5000;
constexpr uint16_t FIRQ_HANDLER = 0x6000;
constexpr uint16_t STACK = 0x3000;

class Interrupts : public FlatCpu {
protected:
    void SetUp() override {
        clear();
        set_vector(VECTOR_IRQ, IRQ_HANDLER);
        set_vector(VECTOR_FIRQ, FIRQ_HANDLER);
        set_vector(VECTOR_SWI, 0x7000);
        set_vector(VECTOR_SWI2, 0x7100);
        set_vector(VECTOR_SWI3, 0x7200);
        load(IRQ_HANDLER, {0x12});   // NOP
        load(FIRQ_HANDLER, {0x12});  // NOP
        cpu.s = STACK;
        cpu.pc = CODE;
    }
    static std::vector<uint8_t> stack_bytes(int n) {
        return std::vector<uint8_t>(&flat_memory[STACK - n], &flat_memory[STACK]);
    }
};

TEST_F(Interrupts, IrqEntryStacksEverythingWithESet) {
    load(CODE, {0x12});  // NOP
    cpu = {.a = 0x0A, .b = 0x0B, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = STACK, .pc = CODE, .dp = 0xDD, .cc = 0x4F};
    EXPECT_EQ(step(1, 0), 21);  // 19 for the entry, 2 for the handler's NOP
    EXPECT_EQ(cpu.pc, IRQ_HANDLER + 1);
    EXPECT_EQ(cpu.cc, 0xDF);  // E and I set, F unchanged
    EXPECT_EQ(cpu.s, STACK - 12);
    const std::vector<uint8_t> stacked = {0xCF, 0x0A, 0x0B, 0xDD, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x00};
    EXPECT_EQ(stack_bytes(12), stacked);  // CC (E set), A, B, DP, X, Y, U, PC of the interrupted instruction
}

TEST_F(Interrupts, FirqEntryStacksPcAndCcWithEClear) {
    load(CODE, {0x12});  // NOP
    cpu.cc = 0x80 | 0x0F;  // E set beforehand, F and I clear
    EXPECT_EQ(step(0, 1), 12);  // 10 for the entry, 2 for the NOP
    EXPECT_EQ(cpu.pc, FIRQ_HANDLER + 1);
    EXPECT_EQ(cpu.cc, 0x5F);  // E cleared, F and I set
    EXPECT_EQ(cpu.s, STACK - 3);
    const std::vector<uint8_t> stacked = {0x0F, 0x40, 0x00};
    EXPECT_EQ(stack_bytes(3), stacked);
}

TEST_F(Interrupts, LineLevelsAndMasks) {
    struct line_case {
        const char* name;
        uint8_t cc;
        int irq, firq;
        int cycles;
        uint16_t pc;
        uint16_t s;
        uint8_t cc_after;
    };
    const line_case cases[] = {
        {"no line: the instruction runs", 0x00, 0, 0, 2, CODE + 1, STACK, 0x00},
        {"IRQ masked by I: ignored", 0x10, 1, 0, 2, CODE + 1, STACK, 0x10},
        {"FIRQ masked by F: ignored", 0x40, 0, 1, 2, CODE + 1, STACK, 0x40},
        {"both lines, both unmasked: FIRQ only", 0x00, 1, 1, 12, FIRQ_HANDLER + 1, STACK - 3, 0x50},
        {"both lines, FIRQ masked: IRQ", 0x40, 1, 1, 21, IRQ_HANDLER + 1, STACK - 12, 0xD0},
        {"IRQ with F clear leaves F clear", 0x00, 1, 0, 21, IRQ_HANDLER + 1, STACK - 12, 0x90},
        {"any non-zero level asserts", 0x00, 0x80, 0, 21, IRQ_HANDLER + 1, STACK - 12, 0x90},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(CODE, {0x12});  // NOP
        cpu.cc = c.cc;
        EXPECT_EQ(step(c.irq, c.firq), c.cycles);
        EXPECT_EQ(cpu.pc, c.pc);
        EXPECT_EQ(cpu.s, c.s);
        EXPECT_EQ(cpu.cc, c.cc_after);
    }
}

TEST_F(Interrupts, NothingIsLatchedBetweenCalls) {
    load(CODE, {0x12, 0x1C, 0xEF, 0x12});  // NOP / ANDCC #$EF / NOP
    cpu.cc = 0x10;
    EXPECT_EQ(step(1, 0), 2);  // masked: ignored
    EXPECT_EQ(step(0, 0), 3);  // unmask with the line already low again
    EXPECT_EQ(step(0, 0), 2);  // no entry
    EXPECT_EQ(cpu.pc, CODE + 4);
    EXPECT_EQ(cpu.s, STACK);
}

TEST_F(Interrupts, LongestCallIsIrqEntryThenSwi2) {
    load(IRQ_HANDLER, {0x10, 0x3F});  // SWI2
    load(CODE, {0x12});               // NOP
    EXPECT_EQ(step(1, 0), 39);
    EXPECT_EQ(cpu.pc, 0x7100);
    EXPECT_EQ(cpu.s, STACK - 24);
}

TEST_F(Interrupts, SoftwareInterrupts) {
    struct swi_case {
        const char* name;
        std::vector<uint8_t> code;
        uint8_t cc;
        int cycles;
        uint16_t vector_target;
        uint8_t cc_after;
    };
    const swi_case cases[] = {
        {"SWI masks I and F", {0x3F}, 0x00, 19, 0x7000, 0xD0},        // SWI
        {"SWI2 leaves I and F", {0x10, 0x3F}, 0x05, 20, 0x7100, 0x85},  // SWI2
        {"SWI3 leaves I and F", {0x11, 0x3F}, 0x50, 20, 0x7200, 0xD0},  // SWI3
    };
    for (const swi_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(CODE, c.code);
        cpu.cc = c.cc;
        cpu.a = 0xAA;
        EXPECT_EQ(step(), c.cycles);
        EXPECT_EQ(cpu.pc, c.vector_target);
        EXPECT_EQ(cpu.cc, c.cc_after);
        EXPECT_EQ(cpu.s, STACK - 12);
        EXPECT_EQ(flat_memory[STACK - 12], c.cc | CC_E);  // stacked CC has E set, the old masks
        EXPECT_EQ(flat_memory[STACK - 11], 0xAA);
        EXPECT_EQ(word(STACK - 2), CODE + c.code.size());  // the return address is after the instruction
    }
}

TEST_F(Interrupts, ReturnFromInterrupt) {
    struct rti_case {
        const char* name;
        uint8_t cc_before;
        std::vector<uint8_t> stack;
        int cycles;
        cpu_state after;
    };
    const rti_case cases[] = {
        {"pulled E clear: CC and PC only, even with E set before", 0x80, {0x01, 0x12, 0x34}, 6,
         {.s = STACK + 3, .pc = 0x1234, .cc = 0x01}},
        {"pulled E set: the entire state", 0x00,
         {0x8F, 0x0A, 0x0B, 0xDD, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x12, 0x34}, 15,
         {.a = 0x0A, .b = 0x0B, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = STACK + 12, .pc = 0x1234, .dp = 0xDD,
          .cc = 0x8F}},
    };
    for (const rti_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(STACK, c.stack);
        load(CODE, {0x3B});  // RTI
        cpu.cc = c.cc_before;
        EXPECT_EQ(step(), c.cycles);
        expect_registers(cpu, c.after);
    }
}

TEST_F(Interrupts, SyncWaitsAndWakes) {
    // SYNC, then lines low: one cycle per call and PC stays on the next instruction.
    load(CODE, {0x13, 0x86, 0x42});  // SYNC / LDA #$42
    cpu.cc = 0x50;
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu.wait_state, CPU_WAIT_SYNC);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(cpu.pc, CODE + 1);
    }
    // A masked IRQ ends the wait and the next instruction runs in the same call.
    EXPECT_EQ(step(1, 0), 2);
    EXPECT_EQ(cpu.wait_state, CPU_RUNNING);
    EXPECT_EQ(cpu.a, 0x42);
    EXPECT_EQ(cpu.pc, CODE + 3);
    EXPECT_EQ(cpu.s, STACK);
}

TEST_F(Interrupts, SyncWakeVariants) {
    struct sync_case {
        const char* name;
        uint8_t cc;
        int irq, firq;
        int cycles;
        uint16_t pc;
        uint16_t s;
    };
    const sync_case cases[] = {
        {"masked FIRQ wakes", 0x50, 0, 1, 2, CODE + 2, STACK},
        {"unmasked IRQ enters, stacking the address after SYNC", 0x00, 1, 0, 21, IRQ_HANDLER + 1, STACK - 12},
        {"unmasked FIRQ enters, stacking PC and CC", 0x00, 0, 1, 12, FIRQ_HANDLER + 1, STACK - 3},
    };
    for (const sync_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(CODE, {0x13, 0x4C});  // SYNC / INCA
        cpu.cc = c.cc;
        EXPECT_EQ(step(), 2);
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(step(c.irq, c.firq), c.cycles);
        EXPECT_EQ(cpu.pc, c.pc);
        EXPECT_EQ(cpu.s, c.s);
        EXPECT_EQ(cpu.wait_state, CPU_RUNNING);
        if (c.s != STACK) {
            EXPECT_EQ(word(STACK - 2), CODE + 1);
        }
    }
}

TEST_F(Interrupts, CwaiStacksFirstAndWaits) {
    load(CODE, {0x3C, 0xEF, 0x12});  // CWAI #$EF / NOP
    cpu.cc = 0x50;
    cpu.a = 0x77;
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(cpu.cc, 0xC0);
    EXPECT_EQ(cpu.s, STACK - 12);
    EXPECT_EQ(flat_memory[STACK - 12], 0xC0);
    EXPECT_EQ(flat_memory[STACK - 11], 0x77);
    EXPECT_EQ(word(STACK - 2), CODE + 2);
    EXPECT_EQ(cpu.wait_state, CPU_WAIT_CWAI);
    // A masked FIRQ keeps it waiting; nothing moves.
    EXPECT_EQ(step(0, 1), 1);
    EXPECT_EQ(step(0, 0), 1);
    EXPECT_EQ(cpu.wait_state, CPU_WAIT_CWAI);
    EXPECT_EQ(cpu.pc, CODE + 2);
    // The IRQ enters without stacking again: 7 plus the handler's NOP.
    EXPECT_EQ(step(1, 0), 9);
    EXPECT_EQ(cpu.s, STACK - 12);
    EXPECT_EQ(cpu.pc, IRQ_HANDLER + 1);
    EXPECT_EQ(cpu.cc, 0xD0);
    EXPECT_EQ(cpu.wait_state, CPU_RUNNING);
    // The handler's RTI returns after the CWAI with everything restored.
    load(IRQ_HANDLER + 1, {0x3B});  // RTI
    cpu.a = 0;
    EXPECT_EQ(step(), 15);
    EXPECT_EQ(cpu.pc, CODE + 2);
    EXPECT_EQ(cpu.a, 0x77);
    EXPECT_EQ(cpu.cc, 0xC0);
    EXPECT_EQ(cpu.s, STACK);
}

TEST_F(Interrupts, CwaiThenFirqKeepsESoRtiPullsEverything) {
    load(CODE, {0x3C, 0xAF, 0x12});  // CWAI #$AF / NOP
    load(FIRQ_HANDLER, {0x3B});      // RTI
    cpu.cc = 0x50;
    cpu.x = 0xBEEF;
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(cpu.cc, 0x80);   // both masks cleared by the CWAI byte
    EXPECT_EQ(step(0, 0), 1);  // no line: keeps waiting
    EXPECT_EQ(cpu.wait_state, CPU_WAIT_CWAI);
    cpu.x = 0;
    EXPECT_EQ(step(0, 1), 7 + 15);  // FIRQ entry without stacking, then the RTI of the whole state
    EXPECT_EQ(cpu.pc, CODE + 2);
    EXPECT_EQ(cpu.x, 0xBEEF);
    EXPECT_EQ(cpu.s, STACK);
    EXPECT_EQ(cpu.cc, 0x80);
}

TEST_F(Interrupts, HandlersCountPulsesDrivenByTheTest) {
    // Main program: set the stack, unmask both interrupts, count in X forever.
    load(CODE, {
        0x10, 0xCE, 0x30, 0x00,  // 4000 LDS #$3000
        0x1C, 0xAF,              // 4004 ANDCC #$AF
        0x30, 0x01,              // 4006 LOOP LEAX 1,X
        0x20, 0xFC,              // 4008 BRA LOOP
    });
    load(IRQ_HANDLER, {
        0x7C, 0x20, 0x00,  // 5000 INC $2000      count
        0xB7, 0xFF, 0x00,  // 5003 STA $FF00      acknowledge: the line drops
        0x3B,              // 5006 RTI
    });
    load(FIRQ_HANDLER, {
        0x34, 0x02,        // 6000 PSHS A
        0x7C, 0x20, 0x01,  // 6002 INC $2001      count
        0xB7, 0xFF, 0x01,  // 6005 STA $FF01      acknowledge
        0x35, 0x02,        // 6008 PULS A
        0x3B,              // 600A RTI
    });
    static int irq_line, firq_line;
    irq_line = firq_line = 0;
    flat_listen_writes(0xFF00, 0xFF01, [](uint16_t address, uint8_t) {
        if (address == 0xFF00) irq_line = 0;
        else firq_line = 0;
    });
    int irq_pulses = 0, firq_pulses = 0;
    long cycles = 0;
    for (int i = 0; i < 20000; ++i) {
        if (i % 97 == 50 && !irq_line) irq_line = 1, ++irq_pulses;
        if (i % 131 == 7 && !firq_line) firq_line = 1, ++firq_pulses;
        const int n = step(irq_line, firq_line);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 39);
        cycles += n;
    }
    // Let any pending handler finish.
    for (int i = 0; i < 100 && (irq_line || firq_line); ++i) step(irq_line, firq_line);
    for (int i = 0; i < 100 && cpu.pc >= IRQ_HANDLER; ++i) step();
    EXPECT_EQ(flat_memory[0x2000], irq_pulses & 0xFF);
    EXPECT_EQ(flat_memory[0x2001], firq_pulses & 0xFF);
    EXPECT_GT(irq_pulses, 100);
    EXPECT_GT(firq_pulses, 100);
    EXPECT_EQ(cpu.s, 0x3000);
    EXPECT_EQ(cpu.cc & (CC_I | CC_F), 0);
    EXPECT_GT(cpu.x, 1000);
}

TEST_F(Interrupts, HeldLevelReentersAfterEachRti) {
    load(CODE, {0x1C, 0xEF, 0x12, 0x12});  // ANDCC #$EF / NOP / NOP
    load(IRQ_HANDLER, {0x3B});              // RTI
    EXPECT_EQ(step(), 3);
    // With the line held, every call enters and the handler's RTI runs in it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(step(1, 0), 19 + 15);
        EXPECT_EQ(cpu.pc, CODE + 2);
        EXPECT_EQ(cpu.s, STACK);
    }
    EXPECT_EQ(step(0, 0), 2);
    EXPECT_EQ(cpu.pc, CODE + 3);
}

TEST(Reset, LoadsTheVectorAndMasks) {
    cpu = {.a = 1, .b = 2, .x = 3, .y = 4, .u = 5, .s = 6, .pc = 7, .dp = 8, .cc = 0xFF, .wait_state = 2};
    std::memset(flat_memory, 0, sizeof flat_memory);
    flat_memory[0xFFFE] = 0xE1;
    flat_memory[0xFFFF] = 0x23;
    flat_memory[0xFFFC] = 0x55;  // no NMI: never read
    cpu_reset_flat();
    expect_registers(cpu, {.pc = 0xE123, .cc = 0x50});

    // Over the console's bus the vector comes from the ROM in the address space.
    machine_init();
    cpu = {.a = 1, .b = 2, .x = 3, .y = 4, .u = 5, .s = 6, .pc = 7, .dp = 8, .cc = 0xFF, .wait_state = 1};
    cpu_reset();
    expect_registers(cpu, {.pc = uint16_t(system_rom[0x1FFE] << 8 | system_rom[0x1FFF]), .cc = 0x50});
}

}  // namespace
}  // namespace cpu_test
