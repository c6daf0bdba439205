// Operand addressing, the stacks and the register codes of EXG and TFR.
#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

class Addressing : public FlatCpu {};

TEST_F(Addressing, IndexedFormsEdgeCases) {
    run_instruction_cases({
        {"LEAX -1,X wraps 0 to FFFF", {0x30, 0x1F},  // LEAX -1,X
         {.x = 0x0000}, {}, {.x = 0xFFFF, .pc = 0x4002}, 5, {}},
        {"LEAX 15,X upper end of the 5-bit offset", {0x30, 0x0F},  // LEAX 15,X
         {.x = 0x1000}, {}, {.x = 0x100F, .pc = 0x4002}, 5, {}},
        {"LEAX -16,Y lower end, result zero sets Z", {0x30, 0x30},  // LEAX -16,Y
         {.y = 0x0010, .cc = 0x0B}, {}, {.x = 0x0000, .y = 0x0010, .pc = 0x4002, .cc = 0x0F}, 5, {}},
        {"LDA ,X+ at FFFF wraps X", {0xA6, 0x80},  // LDA ,X+
         {.x = 0xFFFF}, {{0xFFFF, 0x5A}}, {.a = 0x5A, .x = 0x0000, .pc = 0x4002}, 6, {}},
        {"LDD ,Y++", {0xEC, 0xA1},  // LDD ,Y++
         {.y = 0x2000}, {{0x2000, 0x81}, {0x2001, 0x02}},
         {.a = 0x81, .b = 0x02, .y = 0x2002, .pc = 0x4002, .cc = 0x08}, 8, {}},
        {"LDB ,-U", {0xE6, 0xC2},  // LDB ,-U
         {.u = 0x2001}, {{0x2000, 0x00}}, {.u = 0x2000, .pc = 0x4002, .cc = 0x04}, 6, {}},
        {"LDX ,--S", {0xAE, 0xE3},  // LDX ,--S
         {.s = 0x2002}, {{0x2000, 0x12}, {0x2001, 0x34}}, {.x = 0x1234, .s = 0x2000, .pc = 0x4002}, 8, {}},
        {"LDA B,X with B negative", {0xA6, 0x85},  // LDA B,X
         {.b = 0xFE, .x = 0x2002}, {{0x2000, 0x44}}, {.a = 0x44, .b = 0xFE, .x = 0x2002, .pc = 0x4002}, 5, {}},
        {"LDB A,Y with A positive", {0xE6, 0xA6},  // LDB A,Y
         {.a = 0x7F, .y = 0x2000}, {{0x207F, 0x33}}, {.a = 0x7F, .b = 0x33, .y = 0x2000, .pc = 0x4002}, 5, {}},
        {"LDA -128,U 8-bit offset", {0xA6, 0xC8, 0x80},  // LDA -128,U
         {.u = 0x2080}, {{0x2000, 0x21}}, {.a = 0x21, .u = 0x2080, .pc = 0x4003}, 5, {}},
        {"LDA -1,S 16-bit offset wraps", {0xA6, 0xE9, 0xFF, 0xFF},  // LDA -1,S (16-bit)
         {.s = 0x0000}, {{0xFFFF, 0x66}}, {.a = 0x66, .pc = 0x4004}, 8, {}},
        {"LDA D,X", {0xA6, 0x8B},  // LDA D,X
         {.a = 0x10, .b = 0x01, .x = 0x1000}, {{0x2001, 0x99}},
         {.a = 0x99, .b = 0x01, .x = 0x1000, .pc = 0x4002, .cc = 0x08}, 8, {}},
        {"LDA d8,PCR counts from after the offset", {0xA6, 0x8C, 0x10},  // LDA $4013,PCR
         {}, {{0x4013, 0x37}}, {.a = 0x37, .pc = 0x4003}, 5, {}},
        {"LDA d8,PCR ignores the register field", {0xA6, 0xEC, 0xFE},  // LDA $4001,PCR (S field)
         {}, {}, {.a = 0xEC, .pc = 0x4003, .cc = 0x08}, 5, {}},
        {"LDA d16,PCR", {0xA6, 0x8D, 0x01, 0x00},  // LDA $4104,PCR
         {}, {{0x4104, 0x01}}, {.a = 0x01, .pc = 0x4004}, 9, {}},
        {"LDA ,X no offset", {0xA6, 0x84},  // LDA ,X
         {.x = 0x3000}, {{0x3000, 0x02}}, {.a = 0x02, .x = 0x3000, .pc = 0x4002}, 4, {}},
        {"LDA [d16] reads the pointer, 5 extra", {0xA6, 0x9F, 0x20, 0x00},  // LDA [$2000]
         {}, {{0x2000, 0x30}, {0x2001, 0x00}, {0x3000, 0x80}}, {.a = 0x80, .pc = 0x4004, .cc = 0x08}, 9, {}},
        {"LEAY [,X+] steps by 1, 5 extra", {0x31, 0x90},  // LEAY [,X+]
         {.x = 0x1000}, {{0x1000, 0xAB}, {0x1001, 0xCD}}, {.x = 0x1001, .y = 0xABCD, .pc = 0x4002}, 9, {}},
        {"LEAY [,-X] steps by 1, 5 extra", {0x31, 0x92},  // LEAY [,-X]
         {.x = 0x1001}, {{0x1000, 0x00}, {0x1001, 0x00}}, {.x = 0x1000, .pc = 0x4002, .cc = 0x04}, 9, {}},
        {"LDA [,S++]", {0xA6, 0xF1},  // LDA [,S++]
         {.s = 0x2000}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}}, {.a = 0x05, .s = 0x2002, .pc = 0x4002}, 10, {}},
        {"LDA [,--U]", {0xA6, 0xD3},  // LDA [,--U]
         {.u = 0x2002}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}}, {.a = 0x05, .u = 0x2000, .pc = 0x4002}, 10, {}},
        {"LDA [,Y]", {0xA6, 0xB4},  // LDA [,Y]
         {.y = 0x2000}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}}, {.a = 0x05, .y = 0x2000, .pc = 0x4002}, 7, {}},
        {"LDA [B,X]", {0xA6, 0x95},  // LDA [B,X]
         {.b = 0x01, .x = 0x1FFF}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}},
         {.a = 0x05, .b = 0x01, .x = 0x1FFF, .pc = 0x4002}, 8, {}},
        {"LDA [A,X]", {0xA6, 0x96},  // LDA [A,X]
         {.a = 0xFF, .x = 0x2001}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}},
         {.a = 0x05, .x = 0x2001, .pc = 0x4002}, 8, {}},
        {"LDA [d8,X]", {0xA6, 0x98, 0x02},  // LDA [2,X]
         {.x = 0x1FFE}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}}, {.a = 0x05, .x = 0x1FFE, .pc = 0x4003}, 8, {}},
        {"LDA [d16,X]", {0xA6, 0x99, 0x10, 0x00},  // LDA [$1000,X]
         {.x = 0x1000}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}}, {.a = 0x05, .x = 0x1000, .pc = 0x4004}, 11, {}},
        {"LDA [D,X]", {0xA6, 0x9B},  // LDA [D,X]
         {.a = 0x10, .b = 0x00, .x = 0x1000}, {{0x2000, 0x30}, {0x2001, 0x10}, {0x3010, 0x05}},
         {.a = 0x05, .b = 0x00, .x = 0x1000, .pc = 0x4002}, 11, {}},
        {"LDA [d8,PCR]", {0xA6, 0x9C, 0x10},  // LDA [$4013,PCR]
         {}, {{0x4013, 0x30}, {0x4014, 0x10}, {0x3010, 0x05}}, {.a = 0x05, .pc = 0x4003}, 8, {}},
        {"LDA [d16,PCR]", {0xA6, 0x9D, 0xFF, 0xFC},  // LDA [$4000,PCR]
         {}, {{0xA69D, 0x09}}, {.a = 0x09, .pc = 0x4004}, 12, {}},
    });
}

// An undefined indexed post-byte takes its effective address from bits 6 and 5, the register
// field, used as a number and not as a register: X gives 0, Y 1, U 2, S 3. So 0xBF (field 01)
// reads address 1, 0xCE (field 10) makes LEAX load 2, and the indirect bit in 0x97 brings no
// pointer read. No offset bytes are taken: after 0xBF the PC stops at 4002 and leaves 20 00
// unread. Each such instruction costs 4 cycles, the JMP 3.
TEST_F(Addressing, UndefinedPostBytesUseTheRegisterFieldAsAddress) {
    // The text each undefined post-byte is expected to print. The last case holds two such
    // instructions, so it expects the text twice, and its 8 cycles and PC 4004 cover both.
    const std::string message = "undefined post-byte\n";
    // STA with 0x8F writes A at address 0 and leaves X's target 3000 at zero, which the expected
    // writes check.
    run_instruction_cases({
        {"LDA with 0xBF reads address 1, no pointer", {0xA6, 0xBF, 0x20, 0x00},  // LDA (undefined)
         {.y = 0x1234}, {{0x0001, 0x77}, {0x2000, 0x11}}, {.a = 0x77, .y = 0x1234, .pc = 0x4002}, 4, {}, message},
        {"LEAX with 0x87 gives 0, Z set", {0x30, 0x87},  // LEAX (undefined)
         {.x = 0x5555}, {}, {.x = 0x0000, .pc = 0x4002, .cc = 0x04}, 4, {}, message},
        {"LEAX with 0xAA gives 1", {0x30, 0xAA},  // LEAX (undefined, Y field)
         {.x = 0x5555, .y = 0x3000}, {}, {.x = 0x0001, .y = 0x3000, .pc = 0x4002}, 4, {}, message},
        {"LEAX with 0xCE gives 2", {0x30, 0xCE},  // LEAX (undefined, U field)
         {}, {}, {.x = 0x0002, .pc = 0x4002}, 4, {}, message},
        {"LEAX with 0xFF gives 3, S unchanged", {0x30, 0xFF},  // LEAX (undefined, S field)
         {.s = 0x2000}, {}, {.x = 0x0003, .s = 0x2000, .pc = 0x4002}, 4, {}, message},
        {"LEAX with 0xDF (no extended indirect on U)", {0x30, 0xDF},  // LEAX (undefined)
         {}, {}, {.x = 0x0002, .pc = 0x4002}, 4, {}, message},
        {"LEAX with 0x97 indirect bit, no pointer read", {0x30, 0x97},  // LEAX (undefined)
         {}, {{0x0000, 0x12}, {0x0001, 0x34}}, {.x = 0x0000, .pc = 0x4002, .cc = 0x04}, 4, {}, message},
        {"JMP with 0xFE jumps to 3", {0x6E, 0xFE},  // JMP (undefined)
         {.s = 0x2000}, {}, {.s = 0x2000, .pc = 0x0003}, 3, {}, message},
        {"STA with 0x8F stores at 0", {0xA7, 0x8F},  // STA (undefined)
         {.a = 0x42, .x = 0x3000}, {}, {.a = 0x42, .x = 0x3000, .pc = 0x4002}, 4, {{0x0000, 0x42}, {0x3000, 0x00}},
         message},
        {"two undefined post-bytes in a row, execution continues",
         {0x30, 0x8E,   // LEAX (undefined)
          0x31, 0xBE},  // LEAY (undefined)
         {}, {}, {.x = 0x0000, .y = 0x0001, .pc = 0x4004}, 8, {}, message + message, 2},
    });
}

// Direct addressing takes DP as the high byte: with DP=20, <$10 reads 2010, and the different byte
// preset at 0010 would show a read that ignored DP. A 16-bit access at FFFF wraps its second byte
// to 0000. This holds for LDX $FFFF and for STD <$FF with DP=FF, which writes A at FFFF and B at
// 0000 and sets N from AB.
TEST_F(Addressing, DirectAndExtended) {
    run_instruction_cases({
        {"LDA <$10 uses DP as the high byte", {0x96, 0x10},  // LDA <$10
         {.dp = 0x20}, {{0x2010, 0x3C}, {0x0010, 0x01}}, {.a = 0x3C, .pc = 0x4002, .dp = 0x20}, 4, {}},
        {"LDX >$FFFF takes its low byte from 0", {0xBE, 0xFF, 0xFF},  // LDX $FFFF
         {}, {{0xFFFF, 0x12}, {0x0000, 0x34}}, {.x = 0x1234, .pc = 0x4003}, 6, {}},
        {"STD <$FF with DP FF writes FFFF then 0000", {0xDD, 0xFF},  // STD <$FF
         {.a = 0xAB, .b = 0xCD, .dp = 0xFF}, {}, {.a = 0xAB, .b = 0xCD, .pc = 0x4002, .dp = 0xFF, .cc = 0x08}, 5,
         {{0xFFFF, 0xAB}, {0x0000, 0xCD}}},
    });
}

// A full PSHS moves S from C900 to C8F4, twelve bytes, with PC stored highest and CC lowest. The
// PC it pushes is 4002, the address after the instruction. The cycle count grows by one per byte:
// an empty PULS costs 5, a two-byte push 7, and the twelve-byte push and pull 17. PSHU and PULU
// treat S as their other stack pointer. A push from S=0001 wraps, putting B at 0000 and A at FFFF.
TEST_F(Addressing, PushAndPull) {
    // PULS all reads the same layout back, so its last two bytes 50 00 become PC and execution
    // goes on at 5000.
    run_instruction_cases({
        {"PSHS all", {0x34, 0xFF},  // PSHS CC,A,B,DP,X,Y,U,PC
         {.a = 0xA1, .b = 0xB2, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = 0xC900, .dp = 0xD7, .cc = 0x0F},
         {},
         {.a = 0xA1, .b = 0xB2, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = 0xC8F4, .pc = 0x4002, .dp = 0xD7, .cc = 0x0F},
         17,
         {{0xC8FF, 0x02}, {0xC8FE, 0x40}, {0xC8FD, 0x66}, {0xC8FC, 0x55}, {0xC8FB, 0x44}, {0xC8FA, 0x33},
          {0xC8F9, 0x22}, {0xC8F8, 0x11}, {0xC8F7, 0xD7}, {0xC8F6, 0xB2}, {0xC8F5, 0xA1}, {0xC8F4, 0x0F}}},
        {"PSHU pushes S as the other stack pointer", {0x36, 0x40},  // PSHU S
         {.u = 0x3000, .s = 0xBEEF}, {}, {.u = 0x2FFE, .s = 0xBEEF, .pc = 0x4002}, 7,
         {{0x2FFE, 0xBE}, {0x2FFF, 0xEF}}},
        {"PULS nothing", {0x35, 0x00},  // PULS (none)
         {.a = 1, .s = 0x3000, .cc = 0x55}, {}, {.a = 1, .s = 0x3000, .pc = 0x4002, .cc = 0x55}, 5, {}},
        {"PULS all in reverse order", {0x35, 0xFF},  // PULS CC,A,B,DP,X,Y,U,PC
         {.s = 0x2FF4},
         {{0x2FF4, 0xD5}, {0x2FF5, 0x01}, {0x2FF6, 0x02}, {0x2FF7, 0x03}, {0x2FF8, 0x04}, {0x2FF9, 0x05},
          {0x2FFA, 0x06}, {0x2FFB, 0x07}, {0x2FFC, 0x08}, {0x2FFD, 0x09}, {0x2FFE, 0x50}, {0x2FFF, 0x00}},
         {.a = 0x01, .b = 0x02, .x = 0x0405, .y = 0x0607, .u = 0x0809, .s = 0x3000, .pc = 0x5000, .dp = 0x03, .cc = 0xD5},
         17, {}},
        {"PULU S loads S from the U stack", {0x37, 0x40},  // PULU S
         {.u = 0x3000}, {{0x3000, 0x12}, {0x3001, 0x34}}, {.u = 0x3002, .s = 0x1234, .pc = 0x4002}, 7, {}},
        {"PSHS wraps through 0", {0x34, 0x06},  // PSHS A,B
         {.a = 0x11, .b = 0x22, .s = 0x0001}, {},
         {.a = 0x11, .b = 0x22, .s = 0xFFFF, .pc = 0x4002}, 7, {{0x0000, 0x22}, {0xFFFF, 0x11}}},
    });
}

// The push case above checks only the final memory; this one records each write in order. Every
// byte lands one address below the last, starting with PC's low byte at C8FF.
TEST_F(Addressing, PushesWriteInStackOrder) {
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    // A capture-free lambda cannot name the local vector, so this static pointer carries it to the
    // listener.
    static std::vector<std::pair<uint16_t, uint8_t>>* log;
    log = &writes;
    flat_listen_writes(0x0000, 0xFFFF, [](uint16_t a, uint8_t v) { log->push_back({a, v}); });
    load(CODE, {0x34, 0xFF});  // PSHS CC,A,B,DP,X,Y,U,PC
    // PC is CODE, so the pushed bytes 40 02 make CODE plus two, the address after the instruction.
    cpu = cpu_state{.a = 0xA1, .b = 0xB2, .x = 0x1122, .y = 0x3344, .u = 0x5566, .s = 0xC900, .pc = CODE,
                    .dp = 0xD7, .cc = 0x0F};
    // 17 cycles: the 5 of an empty push or pull, plus one for each of the twelve bytes.
    EXPECT_EQ(step(), 17);
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0xC8FF, 0x02}, {0xC8FE, 0x40}, {0xC8FD, 0x66}, {0xC8FC, 0x55}, {0xC8FB, 0x44}, {0xC8FA, 0x33},
        {0xC8F9, 0x22}, {0xC8F8, 0x11}, {0xC8F7, 0xD7}, {0xC8F6, 0xB2}, {0xC8F5, 0xA1}, {0xC8F4, 0x0F}};
    EXPECT_EQ(writes, expected);
}

// A TFR or EXG post-byte holds the source code in its high nibble and the destination in its low
// nibble: 0x81 is A to X. Moving 8 bits into 16 fills the high byte with FF, so A=12 gives X=FF12.
// Moving 16 bits into 8 keeps the low byte. Codes 6, 7 and C to F read as all ones and take no
// write. Each access to one of them prints a line with the code in lower case.
TEST_F(Addressing, TransferAndExchange) {
    // Builds the expected printout, one line per digit in the order given, so "c6c6" expects four
    // lines.
    auto illegal = [](const char* digits) {
        std::string text;
        for (const char* d = digits; *d; ++d) text += std::string("illegal exgtfr reg ") + *d + "\n";
        return text;
    };
    // EXG reads the second register, then the first, then writes the second and then the first,
    // and the results show this order. EXG A,D with A=12, B=34: D becomes FF12 from A, then A gets
    // 34, D's low byte, leaving A=34, B=12. EXG D,A: A gets 34 first, then D is written with FF12,
    // leaving A=FF, B=12. The illegal codes print in the same order, C 6 C 6 for EXG 6,C.
    run_instruction_cases({
        {"TFR A,X fills the high byte with FF", {0x1F, 0x81},  // TFR A,X
         {.a = 0x12}, {}, {.a = 0x12, .x = 0xFF12, .pc = 0x4002}, 6, {}},
        {"TFR X,A takes the low byte", {0x1F, 0x18},  // TFR X,A
         {.x = 0x1234}, {}, {.a = 0x34, .x = 0x1234, .pc = 0x4002}, 6, {}},
        {"TFR PC,X gives the next instruction", {0x1F, 0x51},  // TFR PC,X
         {}, {}, {.x = 0x4002, .pc = 0x4002}, 6, {}},
        {"TFR X,PC jumps", {0x1F, 0x15},  // TFR X,PC
         {.x = 0x1234}, {}, {.x = 0x1234, .pc = 0x1234}, 6, {}},
        {"TFR D,Y", {0x1F, 0x02},  // TFR D,Y
         {.a = 0x80, .b = 0x01}, {}, {.a = 0x80, .b = 0x01, .y = 0x8001, .pc = 0x4002}, 6, {}},
        {"TFR A,CC sets every flag", {0x1F, 0x8A},  // TFR A,CC
         {.a = 0xFF}, {}, {.a = 0xFF, .pc = 0x4002, .cc = 0xFF}, 6, {}},
        {"TFR CC,B reads Z", {0x1F, 0xA9},  // TFR CC,B
         {.cc = 0x04}, {}, {.b = 0x04, .pc = 0x4002, .cc = 0x04}, 6, {}},
        {"TFR S,DP takes the low byte", {0x1F, 0x4B},  // TFR S,DP
         {.s = 0x12D0}, {}, {.s = 0x12D0, .pc = 0x4002, .dp = 0xD0}, 6, {}},
        {"TFR from code 6 gives FFFF", {0x1F, 0x60},  // TFR 6,D
         {.a = 0x12, .b = 0x34}, {}, {.a = 0xFF, .b = 0xFF, .pc = 0x4002}, 6, {}, illegal("6")},
        {"TFR to code 6 stores nothing", {0x1F, 0x06},  // TFR D,6
         {.a = 0x12, .b = 0x34}, {}, {.a = 0x12, .b = 0x34, .pc = 0x4002}, 6, {}, illegal("6")},
        {"TFR from code F to A gives FF", {0x1F, 0xF8},  // TFR 15,A
         {}, {}, {.a = 0xFF, .pc = 0x4002}, 6, {}, illegal("f")},
        {"TFR between two illegal codes", {0x1F, 0x7C},  // TFR 7,12
         {}, {}, {.pc = 0x4002}, 6, {}, illegal("7c")},
        {"EXG X,Y", {0x1E, 0x12},  // EXG X,Y
         {.x = 0x1111, .y = 0x2222}, {}, {.x = 0x2222, .y = 0x1111, .pc = 0x4002}, 8, {}},
        {"EXG A,B", {0x1E, 0x89},  // EXG A,B
         {.a = 0x11, .b = 0x22}, {}, {.a = 0x22, .b = 0x11, .pc = 0x4002}, 8, {}},
        {"EXG A,D", {0x1E, 0x80},  // EXG A,D
         {.a = 0x12, .b = 0x34}, {}, {.a = 0x34, .b = 0x12, .pc = 0x4002}, 8, {}},
        {"EXG D,A", {0x1E, 0x08},  // EXG D,A
         {.a = 0x12, .b = 0x34}, {}, {.a = 0xFF, .b = 0x12, .pc = 0x4002}, 8, {}},
        {"EXG PC,X jumps and keeps the return", {0x1E, 0x51},  // EXG PC,X
         {.x = 0x1234}, {}, {.x = 0x4002, .pc = 0x1234}, 8, {}},
        {"EXG A,CC", {0x1E, 0x8A},  // EXG A,CC
         {.a = 0x04, .cc = 0xD0}, {}, {.a = 0xD0, .pc = 0x4002, .cc = 0x04}, 8, {}},
        {"EXG X,code 6: second read, first read, second write, first write", {0x1E, 0x16},  // EXG X,6
         {.x = 0x1234}, {}, {.x = 0xFFFF, .pc = 0x4002}, 8, {}, illegal("66")},
        {"EXG code 6,code C prints in order C 6 C 6", {0x1E, 0x6C},  // EXG 6,12
         {.a = 1}, {}, {.a = 1, .pc = 0x4002}, 8, {}, illegal("c6c6")},
        {"EXG code E,B: B receives FF", {0x1E, 0xE9},  // EXG 14,B
         {.b = 0x12}, {}, {.b = 0xFF, .pc = 0x4002}, 8, {}, illegal("ee")},
    });
}

}  // namespace
}  // namespace cpu_test

namespace cpu_test {
namespace {

// The flat bus's write listener: called for writes inside its range only,
// after the byte is stored, and silent once removed.
TEST_F(FlatCpu, WriteListenerRange) {
    // Static so that the capture-free listeners can name it. It is cleared first because a static
    // keeps its contents between runs.
    static std::vector<std::pair<uint16_t, uint8_t>> heard;
    heard.clear();
    // The range is inclusive at both ends, as the expected writes at FF00 and FF01 show.
    flat_listen_writes(0xFF00, 0xFF01, [](uint16_t a, uint8_t v) {
        heard.push_back({a, v});
        // The listener checks that flat_memory already holds v, which proves it runs after the
        // store.
        EXPECT_EQ(flat_memory[a], v);  // already stored
    });
    // STD $FEFF writes A at FEFF and B at FF00. B is zero here, so the third write heard is FF00,
    // 00.
    load(CODE, {
        0x86, 0x41,        // LDA #$41
        0xB7, 0xFE, 0xFF,  // STA $FEFF       below the range
        0xB7, 0xFF, 0x00,  // STA $FF00       first
        0xB7, 0xFF, 0x01,  // STA $FF01       last
        0xB7, 0xFF, 0x02,  // STA $FF02       above
        0xFD, 0xFE, 0xFF,  // STD $FEFF       only its low byte lands inside
    });
    cpu.pc = CODE;
    for (int i = 0; i < 6; ++i) step();
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {{0xFF00, 0x41}, {0xFF01, 0x41}, {0xFF00, 0x00}};
    EXPECT_EQ(heard, expected);
    // A write above the range is still stored; the range only limits what the listener hears.
    EXPECT_EQ(flat_memory[0xFF02], 0x41);

    heard.clear();
    // Passing nullptr for the same range removes the listener, so the rerun store below is not
    // heard.
    flat_listen_writes(0xFF00, 0xFF01, nullptr);
    load(CODE, {0xB7, 0xFF, 0x00});  // STA $FF00
    cpu.pc = CODE;
    step();
    EXPECT_TRUE(heard.empty());

    // A new listener over the whole space must hear exactly one write, so rerunning STA $FF00
    // makes no other write.
    flat_listen_writes(0x0000, 0xFFFF, [](uint16_t a, uint8_t v) { heard.push_back({a, v}); });
    cpu.pc = CODE;
    step();
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace cpu_test
