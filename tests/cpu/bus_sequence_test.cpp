// The order and kind of the CPU's bus accesses, seen through a recording
// bus, and the console's own bus: code fetched straight from the array, data
// through the memory map and the VIA window.
#include "cpu/cpu_core.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "hardware/via.h"
#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

// ---------------------------------------------------------------------------
// A bus that records every data access with the PC at the time.

struct access {
    char kind;         // 'r' read, 'w' write
    uint16_t address;
    uint8_t value;     // the byte written (reads: 0)
    uint16_t pc;       // cpu.pc when the access was made (reads only; writes: 0)
    bool operator==(const access&) const = default;
};

std::ostream& operator<<(std::ostream& out, const access& a) {
    return out << a.kind << " " << hex(a.address, 4) << " " << hex(a.value, 2) << " pc " << hex(a.pc, 4);
}

uint8_t traced_memory[65536];
std::vector<access> trace;

struct recording_bus {
    static uint8_t fetch(uint16_t address) { return traced_memory[address]; }
    static uint8_t read(uint16_t address) {
        trace.push_back({'r', address, 0, cpu.pc});
        return traced_memory[address];
    }
    static void write(uint16_t address, uint8_t value) {
        trace.push_back({'w', address, value, 0});
        traced_memory[address] = value;
    }
};

struct sequence_case {
    const char* name;
    std::vector<uint8_t> code;  // at CODE
    cpu_state before;
    int irq;
    std::vector<access> expected;
};

TEST(BusSequence, DataAccessesInOrderAfterTheInstructionBytes) {
    const uint16_t next2 = CODE + 2, next3 = CODE + 3, next4 = CODE + 4;
    const sequence_case cases[] = {
        {"CLR writes without reading", {0x7F, 0xD0, 0x04}, {}, 0,  // CLR $D004
         {{'w', 0xD004, 0x00, 0}}},
        {"TST reads and does not write", {0x7D, 0xD0, 0x04}, {}, 0,  // TST $D004
         {{'r', 0xD004, 0, next3}}},
        {"INC reads then writes the same address", {0x0C, 0x10}, {.dp = 0x20}, 0,  // INC <$10
         {{'r', 0x2010, 0, next2}, {'w', 0x2010, 0x01, 0}}},
        {"LDD reads high then low", {0xFC, 0x20, 0x00}, {}, 0,  // LDD $2000
         {{'r', 0x2000, 0, next3}, {'r', 0x2001, 0, next3}}},
        {"LDX at FFFF wraps to 0000", {0xBE, 0xFF, 0xFF}, {}, 0,  // LDX $FFFF
         {{'r', 0xFFFF, 0, next3}, {'r', 0x0000, 0, next3}}},
        {"STD writes high then low", {0xFD, 0x20, 0x00}, {.a = 0x12, .b = 0x34}, 0,  // STD $2000
         {{'w', 0x2000, 0x12, 0}, {'w', 0x2001, 0x34, 0}}},
        {"STA does not read", {0xA7, 0x84}, {.a = 0x5A, .x = 0x2000}, 0,  // STA ,X
         {{'w', 0x2000, 0x5A, 0}}},
        {"JMP does not read", {0x7E, 0x20, 0x00}, {}, 0, {}},  // JMP $2000
        {"LEAX does not read", {0x30, 0x89, 0x01, 0x00}, {}, 0, {}},  // LEAX $100,X
        {"LEAX [,Y] reads only the pointer", {0x30, 0xB4}, {.y = 0x2000}, 0,  // LEAX [,Y]
         {{'r', 0x2000, 0, next2}, {'r', 0x2001, 0, next2}}},
        {"LDA [d16,X] reads pointer then operand, after all bytes", {0xA6, 0x99, 0x01, 0x00}, {.x = 0x1F00}, 0,
         // LDA [$100,X]
         {{'r', 0x2000, 0, next4}, {'r', 0x2001, 0, next4}, {'r', 0x0000, 0, next4}}},
        {"JSR pushes return low byte first", {0xBD, 0x20, 0x00}, {.s = 0x3000}, 0,  // JSR $2000
         {{'w', 0x2FFF, 0x03, 0}, {'w', 0x2FFE, 0x40, 0}}},
        {"JSR [d16] reads the pointer before pushing", {0xAD, 0x9F, 0x20, 0x00}, {.s = 0x3000}, 0,  // JSR [$2000]
         {{'r', 0x2000, 0, next4}, {'r', 0x2001, 0, next4}, {'w', 0x2FFF, 0x04, 0}, {'w', 0x2FFE, 0x40, 0}}},
        {"RTS reads high then low", {0x39}, {.s = 0x3000}, 0,  // RTS
         {{'r', 0x3000, 0, CODE + 1}, {'r', 0x3001, 0, CODE + 1}}},
        {"PULS CC,A,X reads in pull order", {0x35, 0x13}, {.s = 0x3000}, 0,  // PULS CC,A,X
         {{'r', 0x3000, 0, next2}, {'r', 0x3001, 0, next2}, {'r', 0x3002, 0, next2}, {'r', 0x3003, 0, next2}}},
        {"RTI reads CC first, then only PC when E is clear", {0x3B}, {.s = 0x3000}, 0,  // RTI
         {{'r', 0x3000, 0, CODE + 1}, {'r', 0x3001, 0, CODE + 1}, {'r', 0x3002, 0, CODE + 1}}},
        {"NOP touches nothing", {0x12}, {.s = 0x3000}, 0, {}},  // NOP
    };
    for (const sequence_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(traced_memory, 0, sizeof traced_memory);
        uint16_t at = CODE;
        for (uint8_t b : c.code) traced_memory[at++] = b;
        cpu = c.before;
        cpu.pc = CODE;
        trace.clear();
        cpu_core::step<recording_bus>(c.irq, 0);
        EXPECT_EQ(trace, c.expected);
    }
}

TEST(BusSequence, InterruptEntryPushOrder) {
    std::memset(traced_memory, 0, sizeof traced_memory);
    traced_memory[CODE] = 0x12;  // NOP
    traced_memory[0xFFF6] = 0x40;  // FIRQ vector: CODE
    traced_memory[0xFFF8] = 0x40;  // IRQ vector: CODE
    cpu = {.a = 0xA1, .b = 0xB2, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = 0x3000, .pc = 0x1234, .dp = 0xD7, .cc = 0x00};
    trace.clear();
    cpu_core::step<recording_bus>(0, 1);
    const std::vector<access> firq = {{'w', 0x2FFF, 0x34, 0}, {'w', 0x2FFE, 0x12, 0}, {'w', 0x2FFD, 0x00, 0}};
    EXPECT_EQ(trace, firq);

    cpu = {.a = 0xA1, .b = 0xB2, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = 0x3000, .pc = 0x1234, .dp = 0xD7, .cc = 0x00};
    trace.clear();
    cpu_core::step<recording_bus>(1, 0);
    const std::vector<access> irq = {
        {'w', 0x2FFF, 0x34, 0}, {'w', 0x2FFE, 0x12, 0}, {'w', 0x2FFD, 0x66, 0}, {'w', 0x2FFC, 0x55, 0},
        {'w', 0x2FFB, 0x44, 0}, {'w', 0x2FFA, 0x33, 0}, {'w', 0x2FF9, 0x22, 0}, {'w', 0x2FF8, 0x11, 0},
        {'w', 0x2FF7, 0xD7, 0}, {'w', 0x2FF6, 0xB2, 0}, {'w', 0x2FF5, 0xA1, 0}, {'w', 0x2FF4, 0x80, 0}};
    EXPECT_EQ(trace, irq);
}

// ---------------------------------------------------------------------------
// The console's bus.

class ConsoleBus : public ::testing::Test {
protected:
    void SetUp() override {
        machine_init();
        via = via_state{};
    }
    static void place(uint16_t address, const std::vector<uint8_t>& code) {
        for (uint8_t b : code) address_space[address++] = b;
    }
};

TEST_F(ConsoleBus, CodeInTheIoWindowComesFromTheArray) {
    place(0xD000, {0x86, 0x42, 0xC6, 0x0D});  // LDA #$42 / LDB #$0D
    via.ddra = 0x99;
    cpu.pc = 0xD000;
    EXPECT_EQ(cpu_step(0, 0), 2);
    EXPECT_EQ(cpu_step(0, 0), 2);
    EXPECT_EQ(cpu.a, 0x42);
    EXPECT_EQ(cpu.b, 0x0D);
}

TEST_F(ConsoleBus, DataGoesThroughTheMemoryMap) {
    place(0xC000, {
        0xFC, 0xD0, 0x02,  // C000 LDD $D002      DDRB then DDRA
        0xBE, 0xCF, 0xFF,  // C003 LDX $CFFF      RAM high byte, VIA register 0 low byte
        0xB7, 0xE0, 0x00,  // C006 STA $E000      ROM: dropped
        0xB7, 0x12, 0x34,  // C009 STA $1234      cartridge area: dropped
        0xB7, 0xD1, 0x23,  // C00C STA $D123      DDRA through the mirror
        0x7F, 0xD0, 0x04,  // C00F CLR $D004      timer 1 low latch
    });
    address_space[0xCFFF] = 0x77;
    via.ddrb = 0x5A;
    via.ddra = 0xA5;
    via.t1_latch = 0x1234;
    cpu.pc = 0xC000;
    for (int i = 0; i < 6; ++i) cpu_step(0, 0);
    EXPECT_EQ(cpu.a, 0x5A);
    EXPECT_EQ(cpu.b, 0xA5);
    EXPECT_EQ(cpu.x, 0x7700 | via_read(VIA_ORB));
    EXPECT_EQ(address_space[0xE000], system_rom[0]);
    EXPECT_EQ(address_space[0x1234], 0);
    EXPECT_EQ(via.ddra, 0x5A);
    EXPECT_EQ(via.t1_latch, 0x1200);
    EXPECT_EQ(cpu.pc, 0xC012);
}

// The VIA ends the frame when the system ROM reads its interrupt flags from
// the instruction just before 0xF1A0: every way of reading register 13 must
// do so with PC already past the whole instruction.
TEST_F(ConsoleBus, InterruptFlagReadSeesThePcOfTheNextInstruction) {
    struct read_case {
        const char* name;
        std::vector<uint8_t> code;
        cpu_state before;
        bool ends_at_f1a0;  // placed to end just before 0xF1A0, else just before 0xF1A1
    };
    const read_case cases[] = {
        {"LDA extended", {0xB6, 0xD0, 0x0D}, {}, true},  // LDA $D00D
        {"LDA direct", {0x96, 0x0D}, {.dp = 0xD0}, true},  // LDA <$0D
        {"LDA ,X", {0xA6, 0x84}, {.x = 0xD00D}, true},     // LDA ,X
        {"LDB 13,Y", {0xE6, 0x2D}, {.y = 0xD000}, true},   // LDB 13,Y
        {"LDA [d16] through RAM", {0xA6, 0x9F, 0xC8, 0x00}, {}, true},  // LDA [$C800]
        {"LDA d16,X mirror", {0xA6, 0x89, 0x10, 0x00}, {.x = 0xC01D}, true},  // LDA $1000,X
        {"LDD reads 12 then 13", {0xFC, 0xD0, 0x0C}, {}, true},  // LDD $D00C
        {"TST extended", {0x7D, 0xD0, 0x0D}, {}, true},          // TST $D00D
        {"BITA extended", {0xB5, 0xD0, 0x0D}, {}, true},         // BITA $D00D
        {"CMPX reads 12 then 13", {0xBC, 0xD0, 0x0C}, {}, true},  // CMPX $D00C
        {"CMPD page 1", {0x10, 0xB3, 0xD0, 0x0C}, {}, true},      // CMPD $D00C
        {"PULS A from the window", {0x35, 0x02}, {.s = 0xD00D}, true},  // PULS A
        {"LDA extended one byte later", {0xB6, 0xD0, 0x0D}, {}, false},  // LDA $D00D
        {"STA does not read", {0xB7, 0xD0, 0x0D}, {}, false},  // STA $D00D
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        address_space[0xC800] = 0xD0;
        address_space[0xC801] = 0x0D;
        const uint16_t start = uint16_t((c.ends_at_f1a0 ? 0xF1A0 : 0xF1A1) - c.code.size());
        place(start, c.code);
        cpu = c.before;
        cpu.pc = start;
        via.t2_counter = 0x1234;
        cpu_step(0, 0);
        EXPECT_EQ(via.t2_counter, c.ends_at_f1a0 ? 0 : 0x1234);
    }
}

}  // namespace
}  // namespace cpu_test
