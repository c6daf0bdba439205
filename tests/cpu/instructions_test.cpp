// Condition codes and results of the instructions, with the points where
// this CPU decides what the datasheet leaves open.
#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

// Adds nothing to FlatCpu, so every test here starts from its SetUp: flat memory zeroed, the write
// listener removed and every register zero. The branch test below also calls clear() itself before
// each run.
class Instructions : public FlatCpu {};

// H here follows the low nibble: it is set when the low nibble subtracts without a borrow and
// cleared when it borrows. For SBCA #0E from 1F with C set, F - E - 1 = 0 needs no borrow, so H
// (0x20) is set. With #0F, F - F - 1 borrows, so H is clear and the result is 0F.
TEST_F(Instructions, SubtractionHalfCarryIsNoBorrowFromBit3) {
    // Each case is loaded at CODE (0x4000) into zeroed memory and run for its step count. Every
    // register not named in the expected state must be zero, so the expected CC lists exactly the
    // flags left set: E 0x80, F 0x40, H 0x20, I 0x10, N 0x08, Z 0x04, V 0x02, C 0x01. In "CMPB #80
    // with 7F", 7F - 80 = FF gives N, V and C, and F - 0 in the low nibble gives H, so CC is 0x2B.
    run_instruction_cases({
        {"SUBA #1 from 10: borrow out of bit 3, H clear", {0x80, 0x01},  // SUBA #$01
         {.a = 0x10}, {}, {.a = 0x0F, .pc = 0x4002}, 2, {}},
        {"SUBA #1 from 1F: H set", {0x80, 0x01},  // SUBA #$01
         {.a = 0x1F}, {}, {.a = 0x1E, .pc = 0x4002, .cc = 0x20}, 2, {}},
        {"CMPA #10 with 10: Z and H", {0x81, 0x10},  // CMPA #$10
         {.a = 0x10}, {}, {.a = 0x10, .pc = 0x4002, .cc = 0x24}, 2, {}},
        {"SBCA #0E from 1F with C: H set", {0x82, 0x0E},  // SBCA #$0E
         {.a = 0x1F, .cc = 0x01}, {}, {.a = 0x10, .pc = 0x4002, .cc = 0x20}, 2, {}},
        {"SBCA #0F from 1F with C: H clear", {0x82, 0x0F},  // SBCA #$0F
         {.a = 0x1F, .cc = 0x01}, {}, {.a = 0x0F, .pc = 0x4002, .cc = 0x00}, 2, {}},
        {"SUBB #1 from 0: borrow and negative", {0xC0, 0x01},  // SUBB #$01
         {.b = 0x00}, {}, {.b = 0xFF, .pc = 0x4002, .cc = 0x09}, 2, {}},
        {"SUBA #1 from 80: overflow", {0x80, 0x01},  // SUBA #$01
         {.a = 0x80}, {}, {.a = 0x7F, .pc = 0x4002, .cc = 0x02}, 2, {}},
        {"CMPB #80 with 7F: overflow, negative, borrow", {0xC1, 0x80},  // CMPB #$80
         {.b = 0x7F}, {}, {.b = 0x7F, .pc = 0x4002, .cc = 0x2B}, 2, {}},
        {"SBCB #FF from 0 with C: borrow through, H clear", {0xC2, 0xFF},  // SBCB #$FF
         {.b = 0x00, .cc = 0x01}, {}, {.b = 0x00, .pc = 0x4002, .cc = 0x05}, 2, {}},
        {"SUBA keeps E F I", {0x80, 0x00},  // SUBA #$00
         {.a = 0x00, .cc = 0xD0}, {}, {.a = 0x00, .pc = 0x4002, .cc = 0xF4}, 2, {}},
    });
}

// The shifts and rotates treat H differently. ASL sets H from bit 3 of the operand, so 08 sets it
// and 40 clears an H already set. ASR and ROL keep whatever H was, so ROLB 48 leaves H clear even
// though bit 3 is set. NEG is 0 minus the operand with the subtraction rule for H, so NEGA 0 sets
// H and NEGB 01 does not.
TEST_F(Instructions, ReadModifyWriteOnAccumulators) {
    // V after ASL and ROL is bit 7 xor bit 6 of the operand: C0 gives 1 xor 1 = 0, 40 and 48 give
    // 0 xor 1 = 1, and ROLA 80 gives 1 xor 0 = 1. LSR clears N but keeps V, so LSRA 01 from cc 0A
    // ends at Z, V and C, which is 0x07.
    run_instruction_cases({
        {"NEGA 80: N V C H", {0x40},  // NEGA
         {.a = 0x80}, {}, {.a = 0x80, .pc = 0x4001, .cc = 0x2B}, 2, {}},
        {"NEGA 0: Z H, C clear", {0x40},  // NEGA
         {.a = 0x00, .cc = 0x01}, {}, {.a = 0x00, .pc = 0x4001, .cc = 0x24}, 2, {}},
        {"NEGB 01", {0x50},  // NEGB
         {.b = 0x01}, {}, {.b = 0xFF, .pc = 0x4001, .cc = 0x09}, 2, {}},
        {"COMA: V cleared, C set", {0x43},  // COMA
         {.a = 0xFF, .cc = 0x02}, {}, {.a = 0x00, .pc = 0x4001, .cc = 0x05}, 2, {}},
        {"LSRA: N cleared, V kept", {0x44},  // LSRA
         {.a = 0x01, .cc = 0x0A}, {}, {.a = 0x00, .pc = 0x4001, .cc = 0x07}, 2, {}},
        {"RORA: C into bit 7", {0x46},  // RORA
         {.a = 0x02, .cc = 0x01}, {}, {.a = 0x81, .pc = 0x4001, .cc = 0x08}, 2, {}},
        {"RORB: bit 0 into C, V kept", {0x56},  // RORB
         {.b = 0x01, .cc = 0x02}, {}, {.b = 0x00, .pc = 0x4001, .cc = 0x07}, 2, {}},
        {"ASRA keeps bit 7 and H", {0x47},  // ASRA
         {.a = 0x81, .cc = 0x20}, {}, {.a = 0xC0, .pc = 0x4001, .cc = 0x29}, 2, {}},
        {"ASRA with H clear leaves it clear", {0x47},  // ASRA
         {.a = 0x08}, {}, {.a = 0x04, .pc = 0x4001}, 2, {}},
        {"ASLA 08: H from bit 3", {0x48},  // ASLA
         {.a = 0x08}, {}, {.a = 0x10, .pc = 0x4001, .cc = 0x20}, 2, {}},
        {"ASLA C0: N C, V clear", {0x48},  // ASLA
         {.a = 0xC0}, {}, {.a = 0x80, .pc = 0x4001, .cc = 0x09}, 2, {}},
        {"ASLB 40: V set", {0x58},  // ASLB
         {.b = 0x40, .cc = 0x20}, {}, {.b = 0x80, .pc = 0x4001, .cc = 0x0A}, 2, {}},
        {"ROLA: C into bit 0, V from bits 7 and 6, H kept", {0x49},  // ROLA
         {.a = 0x80, .cc = 0x21}, {}, {.a = 0x01, .pc = 0x4001, .cc = 0x23}, 2, {}},
        {"ROLB 40: V, no carry", {0x59},  // ROLB
         {.b = 0x48}, {}, {.b = 0x90, .pc = 0x4001, .cc = 0x0A}, 2, {}},
        {"DECA 80: V, C kept", {0x4A},  // DECA
         {.a = 0x80, .cc = 0x01}, {}, {.a = 0x7F, .pc = 0x4001, .cc = 0x03}, 2, {}},
        {"DECA 01: Z", {0x4A},  // DECA
         {.a = 0x01}, {}, {.a = 0x00, .pc = 0x4001, .cc = 0x04}, 2, {}},
        {"DECB 00 wraps", {0x5A},  // DECB
         {.b = 0x00, .cc = 0x02}, {}, {.b = 0xFF, .pc = 0x4001, .cc = 0x08}, 2, {}},
        {"INCA 7F: V N", {0x4C},  // INCA
         {.a = 0x7F}, {}, {.a = 0x80, .pc = 0x4001, .cc = 0x0A}, 2, {}},
        {"INCB FF: Z, C kept", {0x5C},  // INCB
         {.b = 0xFF, .cc = 0x01}, {}, {.b = 0x00, .pc = 0x4001, .cc = 0x05}, 2, {}},
        {"TSTA clears V", {0x4D},  // TSTA
         {.a = 0x80, .cc = 0x23}, {}, {.a = 0x80, .pc = 0x4001, .cc = 0x29}, 2, {}},
        {"CLRB: Z only of N Z V C, H kept", {0x5F},  // CLRB
         {.b = 0x55, .cc = 0x2B}, {}, {.pc = 0x4001, .cc = 0x24}, 2, {}},
    });
}

// The cycle totals give the cost of each addressing form on a read-modify-write. Direct and ,X
// cost 6, extended and a 5-bit offset such as 2,Y cost 7, and ,X+ costs 8. JMP costs 3 for direct,
// 4 for extended and 8 for [d16].
TEST_F(Instructions, ReadModifyWriteOnMemory) {
    // Direct addressing puts DP above the operand byte: DP 20 with $10 addresses 2010, and JMP
    // <$34 with DP 12 lands at 1234. TST reads without writing, so its byte is listed only to show
    // it is still 00.
    run_instruction_cases({
        {"NEG <$10", {0x00, 0x10},  // NEG <$10
         {.dp = 0x20}, {{0x2010, 0x01}}, {.pc = 0x4002, .dp = 0x20, .cc = 0x09}, 6, {{0x2010, 0xFF}}},
        {"INC ,X", {0x6C, 0x84},  // INC ,X
         {.x = 0x2000}, {{0x2000, 0x7F}}, {.x = 0x2000, .pc = 0x4002, .cc = 0x0A}, 6, {{0x2000, 0x80}}},
        {"ASL $2000", {0x78, 0x20, 0x00},  // ASL $2000
         {}, {{0x2000, 0x88}}, {.pc = 0x4003, .cc = 0x23}, 7, {{0x2000, 0x10}}},
        {"CLR $2000", {0x7F, 0x20, 0x00},  // CLR $2000
         {.cc = 0x0B}, {{0x2000, 0x88}}, {.pc = 0x4003, .cc = 0x04}, 7, {{0x2000, 0x00}}},
        {"TST 2,Y does not write", {0x6D, 0x22},  // TST 2,Y
         {.y = 0x2000}, {{0x2002, 0x00}}, {.y = 0x2000, .pc = 0x4002, .cc = 0x04}, 7, {{0x2002, 0x00}}},
        {"COM <$00", {0x03, 0x00},  // COM <$00
         {}, {{0x0000, 0x0F}}, {.pc = 0x4002, .cc = 0x09}, 6, {{0x0000, 0xF0}}},
        {"DEC ,X+", {0x6A, 0x80},  // DEC ,X+
         {.x = 0x2000}, {{0x2000, 0x01}}, {.x = 0x2001, .pc = 0x4002, .cc = 0x04}, 8, {{0x2000, 0x00}}},
        {"JMP <$34", {0x0E, 0x34},  // JMP <$34
         {.dp = 0x12}, {}, {.pc = 0x1234, .dp = 0x12}, 3, {}},
        {"JMP [$2000]", {0x6E, 0x9F, 0x20, 0x00},  // JMP [$2000]
         {}, {{0x2000, 0x56}, {0x2001, 0x78}}, {.pc = 0x5678}, 8, {}},
        {"JMP $1234", {0x7E, 0x12, 0x34},  // JMP $1234
         {}, {}, {.pc = 0x1234}, 4, {}},
    });
}

// The second case traces DAA. 99 + 99 = 132 leaves A = 32 with H and C set. H adds 06 to give 38,
// and C adds 60 to give 98; C stays set and N follows bit 7, so CC ends 0x29. DAA on 9A with no
// flags adds 06 for the low digit A, and adds 60 because the high digit 9 comes with a low digit
// above 9. The sum wraps to 00 with Z and C.
TEST_F(Instructions, AdditionAndDecimalAdjust) {
    // Half carry comes from bit 3 and includes the carry in. ADCA #0F to 00 with C gives 0 + F + 1
    // = 10, so H is set; ADCB #FF to 00 with C likewise sets H alongside Z and C. ADDD and SUBD
    // keep H from the state before: 0x20 goes in and is still set after. The 16-bit compares set
    // N, Z, V and C from the difference and clear whichever do not hold.
    run_instruction_cases({
        {"ADDA #99 to 99: H V C", {0x8B, 0x99},  // ADDA #$99
         {.a = 0x99}, {}, {.a = 0x32, .pc = 0x4002, .cc = 0x23}, 2, {}},
        {"ADDA #99, DAA: 98 with C still set", {0x8B, 0x99, 0x19},  // ADDA #$99 / DAA
         {.a = 0x99}, {}, {.a = 0x98, .pc = 0x4003, .cc = 0x29}, 4, {}, "", 2},
        {"DAA 9A: 00 with Z and C", {0x19},  // DAA
         {.a = 0x9A}, {}, {.a = 0x00, .pc = 0x4001, .cc = 0x05}, 2, {}},
        {"DAA clears V, keeps H", {0x19},  // DAA
         {.a = 0x0F, .cc = 0x22}, {}, {.a = 0x15, .pc = 0x4001, .cc = 0x20}, 2, {}},
        {"DAA A0: high correction, carry out", {0x19},  // DAA
         {.a = 0xA0}, {}, {.a = 0x00, .pc = 0x4001, .cc = 0x05}, 2, {}},
        {"DAA 45 unchanged", {0x19},  // DAA
         {.a = 0x45, .cc = 0x08}, {}, {.a = 0x45, .pc = 0x4001, .cc = 0x00}, 2, {}},
        {"ADDB #01 to 7F: V N H", {0xCB, 0x01},  // ADDB #$01
         {.b = 0x7F}, {}, {.b = 0x80, .pc = 0x4002, .cc = 0x2A}, 2, {}},
        {"ADDA clears H when no half carry", {0x8B, 0x01},  // ADDA #$01
         {.a = 0x01, .cc = 0x20}, {}, {.a = 0x02, .pc = 0x4002}, 2, {}},
        {"ADCA #0F to 00 with C: half carry from carry in", {0x89, 0x0F},  // ADCA #$0F
         {.a = 0x00, .cc = 0x01}, {}, {.a = 0x10, .pc = 0x4002, .cc = 0x20}, 2, {}},
        {"ADCB #FF to 00 with C: carry and zero", {0xC9, 0xFF},  // ADCB #$FF
         {.b = 0x00, .cc = 0x01}, {}, {.b = 0x00, .pc = 0x4002, .cc = 0x25}, 2, {}},
        {"ADDD #8000 to 8000: V C Z, H kept", {0xC3, 0x80, 0x00},  // ADDD #$8000
         {.a = 0x80, .b = 0x00, .cc = 0x20}, {}, {.pc = 0x4003, .cc = 0x27}, 4, {}},
        {"ADDD <$10: carry across the bytes", {0xD3, 0x10},  // ADDD <$10
         {.a = 0x00, .b = 0xFF}, {{0x0010, 0x00}, {0x0011, 0x01}}, {.a = 0x01, .b = 0x00, .pc = 0x4002}, 6, {}},
        {"SUBD #1 from 0", {0x83, 0x00, 0x01},  // SUBD #$0001
         {}, {}, {.a = 0xFF, .b = 0xFF, .pc = 0x4003, .cc = 0x09}, 4, {}},
        {"SUBD #1 from 8000: V, H untouched", {0x83, 0x00, 0x01},  // SUBD #$0001
         {.a = 0x80, .b = 0x00, .cc = 0x20}, {}, {.a = 0x7F, .b = 0xFF, .pc = 0x4003, .cc = 0x22}, 4, {}},
        {"CMPX #1234 equal", {0x8C, 0x12, 0x34},  // CMPX #$1234
         {.x = 0x1234, .cc = 0x0B}, {}, {.x = 0x1234, .pc = 0x4003, .cc = 0x04}, 4, {}},
        {"CMPY #8000 with 7FFF: N V C", {0x10, 0x8C, 0x80, 0x00},  // CMPY #$8000
         {.y = 0x7FFF}, {}, {.y = 0x7FFF, .pc = 0x4004, .cc = 0x0B}, 5, {}},
        {"CMPD $2000 smaller", {0x10, 0xB3, 0x20, 0x00},  // CMPD $2000
         {.a = 0x00, .b = 0x01}, {{0x2000, 0x00}, {0x2001, 0x02}},
         {.a = 0x00, .b = 0x01, .pc = 0x4004, .cc = 0x09}, 8, {}},
        {"CMPU ,X", {0x11, 0xA3, 0x84},  // CMPU ,X
         {.x = 0x2000, .u = 0x1000}, {{0x2000, 0x10}, {0x2001, 0x00}},
         {.x = 0x2000, .u = 0x1000, .pc = 0x4003, .cc = 0x04}, 7, {}},
        {"CMPS #0 greater", {0x11, 0x8C, 0x00, 0x00},  // CMPS #$0000
         {.s = 0x0001}, {}, {.s = 0x0001, .pc = 0x4004}, 5, {}},
    });
}

// Logic ops, loads and stores set N and Z from the value, clear V and keep C, so LDA #0 from cc 0B
// ends at 0x05. STA sets flags the same way a load does. The 16-bit stores put the high byte at
// the lower address: STX $FFFF puts AB at FFFF and wraps to put CD at 0000.
TEST_F(Instructions, LogicLoadsAndStores) {
    // STD ,--S drops S by two before storing, so S goes from 2002 to 2000 and D lands at 2000-2001
    // in 8 cycles. STU 1,X stores a zero U, which sets Z and overwrites both 77 bytes.
    run_instruction_cases({
        {"ANDA clears V", {0x84, 0x0F},  // ANDA #$0F
         {.a = 0xF0, .cc = 0x03}, {}, {.a = 0x00, .pc = 0x4002, .cc = 0x05}, 2, {}},
        {"BITB keeps B", {0xC5, 0x80},  // BITB #$80
         {.b = 0x81}, {}, {.b = 0x81, .pc = 0x4002, .cc = 0x08}, 2, {}},
        {"EORA", {0x88, 0xFF},  // EORA #$FF
         {.a = 0x0F}, {}, {.a = 0xF0, .pc = 0x4002, .cc = 0x08}, 2, {}},
        {"ORB", {0xCA, 0x01},  // ORB #$01
         {.b = 0x00, .cc = 0x06}, {}, {.b = 0x01, .pc = 0x4002}, 2, {}},
        {"LDA #0: Z, V cleared, C kept", {0x86, 0x00},  // LDA #$00
         {.a = 0x12, .cc = 0x0B}, {}, {.pc = 0x4002, .cc = 0x05}, 2, {}},
        {"STA sets flags from the value", {0xB7, 0x20, 0x00},  // STA $2000
         {.a = 0x80, .cc = 0x02}, {}, {.a = 0x80, .pc = 0x4003, .cc = 0x08}, 5, {{0x2000, 0x80}}},
        {"LDD #8000", {0xCC, 0x80, 0x00},  // LDD #$8000
         {.cc = 0x02}, {}, {.a = 0x80, .b = 0x00, .pc = 0x4003, .cc = 0x08}, 3, {}},
        {"LDX #0", {0x8E, 0x00, 0x00},  // LDX #$0000
         {.x = 0x1234}, {}, {.pc = 0x4003, .cc = 0x04}, 3, {}},
        {"LDU ,X", {0xEE, 0x84},  // LDU ,X
         {.x = 0x2000}, {{0x2000, 0xFE}, {0x2001, 0xDC}}, {.x = 0x2000, .u = 0xFEDC, .pc = 0x4002, .cc = 0x08}, 5, {}},
        {"LDY #1", {0x10, 0x8E, 0x00, 0x01},  // LDY #$0001
         {}, {}, {.y = 0x0001, .pc = 0x4004}, 4, {}},
        {"LDS <$00", {0x10, 0xDE, 0x00},  // LDS <$00
         {}, {{0x0000, 0xC9}, {0x0001, 0x00}}, {.s = 0xC900, .pc = 0x4003, .cc = 0x08}, 6, {}},
        {"STD ,--S", {0xED, 0xE3},  // STD ,--S
         {.a = 0x12, .b = 0x34, .s = 0x2002}, {}, {.a = 0x12, .b = 0x34, .s = 0x2000, .pc = 0x4002}, 8,
         {{0x2000, 0x12}, {0x2001, 0x34}}},
        {"STX $FFFF wraps", {0xBF, 0xFF, 0xFF},  // STX $FFFF
         {.x = 0xABCD}, {}, {.x = 0xABCD, .pc = 0x4003, .cc = 0x08}, 6, {{0xFFFF, 0xAB}, {0x0000, 0xCD}}},
        {"STU 1,X", {0xEF, 0x01},  // STU 1,X
         {.x = 0x2000, .u = 0x0000}, {{0x2001, 0x77}, {0x2002, 0x77}},
         {.x = 0x2000, .pc = 0x4002, .cc = 0x04}, 6, {{0x2001, 0x00}, {0x2002, 0x00}}},
        {"STY $2000", {0x10, 0xBF, 0x20, 0x00},  // STY $2000
         {.y = 0x1234}, {}, {.y = 0x1234, .pc = 0x4004}, 7, {{0x2000, 0x12}, {0x2001, 0x34}}},
        {"STS <$40", {0x10, 0xDF, 0x40},  // STS <$40
         {.s = 0x8001}, {}, {.s = 0x8001, .pc = 0x4003, .cc = 0x08}, 6, {{0x0040, 0x80}, {0x0041, 0x01}}},
    });
}

// MUL puts A times B in D and sets only Z (all of D zero) and C (bit 7 of B), keeping N, V and H.
// 80 x 02 = 0100 clears both flags, 0F x 0F = 00E1 sets C from E1, and 00 x FF = 0000 adds Z to cc
// 2A, giving 2E. Each MUL takes 11 cycles.
TEST_F(Instructions, MiscellaneousInherent) {
    // SEX fills A with bit 7 of B, sets N and Z from all of D and keeps V; 7F gives 007F, so the Z
    // set before is cleared. ABX adds B unsigned and leaves CC alone, so FFFF + FF wraps to 00FE.
    // LEAX and LEAY set or clear Z from the result and keep the other flags. LEAS and LEAU leave
    // CC untouched even when the result is zero: LEAS -1,S from 0001 yields 0000 with cc still 00.
    run_instruction_cases({
        {"MUL 80 x 02: Z and C clear", {0x3D},  // MUL
         {.a = 0x80, .b = 0x02, .cc = 0x05}, {}, {.a = 0x01, .b = 0x00, .pc = 0x4001}, 11, {}},
        {"MUL 0F x 0F: C from bit 7", {0x3D},  // MUL
         {.a = 0x0F, .b = 0x0F}, {}, {.a = 0x00, .b = 0xE1, .pc = 0x4001, .cc = 0x01}, 11, {}},
        {"MUL 00 x FF: Z, N V H kept", {0x3D},  // MUL
         {.a = 0x00, .b = 0xFF, .cc = 0x2A}, {}, {.pc = 0x4001, .cc = 0x2E}, 11, {}},
        {"MUL FF x FF", {0x3D},  // MUL
         {.a = 0xFF, .b = 0xFF}, {}, {.a = 0xFE, .b = 0x01, .pc = 0x4001}, 11, {}},
        {"SEX 80: A FF, N, V kept", {0x1D},  // SEX
         {.b = 0x80, .cc = 0x02}, {}, {.a = 0xFF, .b = 0x80, .pc = 0x4001, .cc = 0x0A}, 2, {}},
        {"SEX 00: Z", {0x1D},  // SEX
         {.a = 0x55, .b = 0x00, .cc = 0x08}, {}, {.pc = 0x4001, .cc = 0x04}, 2, {}},
        {"SEX 7F", {0x1D},  // SEX
         {.a = 0xFF, .b = 0x7F, .cc = 0x04}, {}, {.b = 0x7F, .pc = 0x4001}, 2, {}},
        {"ABX FFFF + FF", {0x3A},  // ABX
         {.b = 0xFF, .x = 0xFFFF, .cc = 0x0F}, {}, {.b = 0xFF, .x = 0x00FE, .pc = 0x4001, .cc = 0x0F}, 3, {}},
        {"NOP", {0x12},  // NOP
         {.cc = 0x0F}, {}, {.pc = 0x4001, .cc = 0x0F}, 2, {}},
        {"ORCC sets every flag named", {0x1A, 0x50},  // ORCC #$50
         {.cc = 0x01}, {}, {.pc = 0x4002, .cc = 0x51}, 3, {}},
        {"ANDCC clears", {0x1C, 0xAF},  // ANDCC #$AF
         {.cc = 0xFF}, {}, {.pc = 0x4002, .cc = 0xAF}, 3, {}},
        {"ORCC #04 then BEQ branches", {0x1A, 0x04, 0x27, 0x10},  // ORCC #$04 / BEQ *+$12
         {}, {}, {.pc = 0x4014, .cc = 0x04}, 6, {}, "", 2},
        {"ANDCC #FB then BNE branches", {0x1C, 0xFB, 0x26, 0x10},  // ANDCC #$FB / BNE *+$12
         {.cc = 0x04}, {}, {.pc = 0x4014}, 6, {}, "", 2},
        {"LEAX sets Z only", {0x30, 0x84},  // LEAX ,X
         {.x = 0x0000, .cc = 0x0B}, {}, {.pc = 0x4002, .cc = 0x0F}, 4, {}},
        {"LEAY clears Z", {0x31, 0x21},  // LEAY 1,Y
         {.y = 0x0000, .cc = 0x04}, {}, {.y = 0x0001, .pc = 0x4002}, 5, {}},
        {"LEAS no flags", {0x32, 0x7F},  // LEAS -1,S
         {.s = 0x0001, .cc = 0x00}, {}, {.pc = 0x4002}, 5, {}},
        {"LEAU no flags", {0x33, 0xC4},  // LEAU ,U
         {.u = 0x0000, .cc = 0x00}, {}, {.pc = 0x4002}, 4, {}},
    });
}

// Branch targets add the signed offset to the PC after the instruction. BSR FE from 4002 comes
// back to 4000, BRA 80 reaches 4002 - 80 = 3F82, and LBRA C000 from 4003 wraps through FFFF to
// 0003. The page-1 10 20 form branches always in 6 cycles, while LBRN and a not-taken LBEQ take 5.
TEST_F(Instructions, SubroutinesAndBranches) {
    // Return addresses go on S with the high byte at the lower address. BSR from S = 3000 leaves S
    // at 2FFE holding 40 and 02, the address 4002 after the two-byte BSR. JSR [,X] saves 4002 too,
    // and RTS reads the two bytes back the same way from 2FFE.
    run_instruction_cases({
        {"BSR pushes the return low byte first", {0x8D, 0xFE},  // BSR *
         {.s = 0x3000}, {}, {.s = 0x2FFE, .pc = 0x4000}, 7, {{0x2FFE, 0x40}, {0x2FFF, 0x02}}},
        {"LBSR", {0x17, 0x10, 0x00},  // LBSR *+$1003
         {.s = 0x3000}, {}, {.s = 0x2FFE, .pc = 0x5003}, 9, {{0x2FFE, 0x40}, {0x2FFF, 0x03}}},
        {"JSR [,X]", {0xAD, 0x94},  // JSR [,X]
         {.x = 0x2000, .s = 0x3000}, {{0x2000, 0x12}, {0x2001, 0x34}},
         {.x = 0x2000, .s = 0x2FFE, .pc = 0x1234}, 10, {{0x2FFE, 0x40}, {0x2FFF, 0x02}}},
        {"JSR $1234", {0xBD, 0x12, 0x34},  // JSR $1234
         {.s = 0x3000}, {}, {.s = 0x2FFE, .pc = 0x1234}, 8, {{0x2FFE, 0x40}, {0x2FFF, 0x03}}},
        {"RTS", {0x39},  // RTS
         {.s = 0x2FFE}, {{0x2FFE, 0x12}, {0x2FFF, 0x34}}, {.s = 0x3000, .pc = 0x1234}, 5, {}},
        {"BRA backwards wraps", {0x20, 0x80},  // BRA *-$7E
         {}, {}, {.pc = 0x3F82}, 3, {}},
        {"BRN never, still 3", {0x21, 0x80},  // BRN *-$7E
         {}, {}, {.pc = 0x4002}, 3, {}},
        {"LBRA wraps through FFFF", {0x16, 0xC0, 0x00},  // LBRA *-$3FFD
         {}, {}, {.pc = 0x0003}, 5, {}},
        {"LBRN moves PC by 4, 5 cycles", {0x10, 0x21, 0x12, 0x34},  // LBRN
         {}, {}, {.pc = 0x4004}, 5, {}},
        {"10 20 always branches, 6 cycles", {0x10, 0x20, 0x01, 0x00},  // LBRA (page-1 form)
         {.cc = 0x0F}, {}, {.pc = 0x4104, .cc = 0x0F}, 6, {}},
        {"LBEQ with Z clear: 5 cycles", {0x10, 0x27, 0x01, 0x00},  // LBEQ
         {}, {}, {.pc = 0x4004}, 5, {}},
        {"LBEQ with Z set: 6 cycles", {0x10, 0x27, 0xFF, 0xFC},  // LBEQ *
         {.cc = 0x04}, {}, {.pc = 0x4000, .cc = 0x04}, 6, {}},
    });
}

// Each branch pair against the condition written out from the flag meanings,
// for all sixteen N Z V C combinations.
TEST_F(Instructions, BranchConditionsOverAllFlagCombinations) {
    // taken is a plain function pointer, so the lambdas below capture nothing. It receives the
    // four flags in N, Z, V, C order and returns whether the branch should go.
    struct branch { const char* name; uint8_t opcode; bool (*taken)(bool n, bool z, bool v, bool c); };
    // Opcodes run 20 through 2F in order, one per condition. The same byte after a 10 prefix gives
    // the long form tested below.
    const branch branches[] = {
        {"BRA", 0x20, [](bool, bool, bool, bool) { return true; }},
        {"BRN", 0x21, [](bool, bool, bool, bool) { return false; }},
        {"BHI", 0x22, [](bool, bool z, bool, bool c) { return !c && !z; }},
        {"BLS", 0x23, [](bool, bool z, bool, bool c) { return c || z; }},
        {"BHS", 0x24, [](bool, bool, bool, bool c) { return !c; }},
        {"BLO", 0x25, [](bool, bool, bool, bool c) { return c; }},
        {"BNE", 0x26, [](bool, bool z, bool, bool) { return !z; }},
        {"BEQ", 0x27, [](bool, bool z, bool, bool) { return z; }},
        {"BVC", 0x28, [](bool, bool, bool v, bool) { return !v; }},
        {"BVS", 0x29, [](bool, bool, bool v, bool) { return v; }},
        {"BPL", 0x2A, [](bool n, bool, bool, bool) { return !n; }},
        {"BMI", 0x2B, [](bool n, bool, bool, bool) { return n; }},
        {"BGE", 0x2C, [](bool n, bool, bool v, bool) { return n == v; }},
        {"BLT", 0x2D, [](bool n, bool, bool v, bool) { return n != v; }},
        {"BGT", 0x2E, [](bool n, bool z, bool v, bool) { return !z && n == v; }},
        {"BLE", 0x2F, [](bool n, bool z, bool v, bool) { return z || n != v; }},
    };
    // Sixteen branches times sixteen flag sets, each run in both the short and the long form, make
    // 512 steps in all.
    for (const branch& br : branches) {
        // The four bits of flags match the low nibble of CC: 8 is N, 4 is Z, 2 is V and 1 is C.
        for (int flags = 0; flags < 16; ++flags) {
            SCOPED_TRACE(std::string(br.name) + " with NZVC = " + hex(flags, 1));
            // Each mask gives a nonzero int that converts to true, so flags 9 passes N and C as
            // true.
            const bool taken = br.taken(flags & 8, flags & 4, flags & 2, flags & 1);
            // Short form: 3 cycles either way.
            clear();
            // The offset 20 counts from 4002, the PC after the two bytes, so a taken branch ends
            // at 4022.
            load(CODE, {br.opcode, 0x20});  // Bcc *+$22
            cpu.pc = CODE;
            // The high nibble F0 sets E, F, H and I. The checks below then show the outcome still
            // follows N, Z, V and C alone and CC comes back unchanged.
            cpu.cc = uint8_t(0xF0 | flags);
            // Short branches cost 3 cycles whether or not they are taken.
            EXPECT_EQ(step(), 3);
            EXPECT_EQ(cpu.pc, taken ? 0x4022 : 0x4002);
            EXPECT_EQ(cpu.cc, 0xF0 | flags);
            // Long form: 6 taken, 5 not.
            clear();
            // Offset 8000 is the most negative 16-bit value, so 4004 - 8000 wraps to C004, the
            // target when the branch is taken.
            load(CODE, {0x10, br.opcode, 0x80, 0x00});  // LBcc *-$7FFC
            cpu.pc = CODE;
            // Here the high nibble of CC stays clear, so the long form is checked against N, Z, V
            // and C alone.
            cpu.cc = uint8_t(flags);
            EXPECT_EQ(step(), taken ? 6 : 5);
            EXPECT_EQ(cpu.pc, taken ? 0xC004 : 0x4004);
        }
    }
}

// Whatever reads CC as a whole sees the current Z; whatever writes it sets Z.
TEST_F(Instructions, ConditionCodesAsAWhole) {
    // EXG A,CC swaps whole bytes. After CLRA and LDA #0, CC holds Z (04), so A receives 04 and CC
    // receives A's 00; Z is then clear and the BEQ falls through to 4007, in 2 + 2 + 8 + 3 = 15
    // cycles. CWAI #FF keeps every flag, sets E and stacks twelve bytes. S drops from 3000 to
    // 2FF4, and the lowest byte there is CC 84: E plus the Z left by CLRA.
    run_instruction_cases({
        {"CMPA sets Z, PSHS CC stacks it", {0x81, 0x05, 0x34, 0x01},  // CMPA #$05 / PSHS CC
         {.a = 0x05, .s = 0x3000}, {}, {.a = 0x05, .s = 0x2FFF, .pc = 0x4004, .cc = 0x24}, 8, {{0x2FFF, 0x24}}, "", 2},
        {"LDA #0 then TFR CC,B", {0x86, 0x00, 0x1F, 0xA9},  // LDA #$00 / TFR CC,B
         {.a = 0x12}, {}, {.b = 0x04, .pc = 0x4004, .cc = 0x04}, 8, {}, "", 2},
        {"PULS CC with Z set then BEQ", {0x35, 0x01, 0x27, 0x10},  // PULS CC / BEQ *+$12
         {.s = 0x3000}, {{0x3000, 0x04}}, {.s = 0x3001, .pc = 0x4014, .cc = 0x04}, 9, {}, "", 2},
        {"PULS CC with Z clear then BNE", {0x35, 0x01, 0x26, 0x10},  // PULS CC / BNE *+$12
         {.s = 0x3000, .cc = 0x04}, {{0x3000, 0x00}}, {.s = 0x3001, .pc = 0x4014}, 9, {}, "", 2},
        {"EXG A,CC takes Z from A (clear) and gives A the old Z", {0x4F, 0x86, 0x00, 0x1E, 0x8A, 0x27, 0x10},
         // CLRA / LDA #$00 / EXG A,CC / BEQ *+$12
         {.a = 0x04}, {}, {.a = 0x04, .pc = 0x4007}, 15, {}, "", 4},
        {"CWAI stacks the current Z", {0x4F, 0x3C, 0xFF},  // CLRA / CWAI #$FF
         {.s = 0x3000}, {}, {.s = 0x2FF4, .pc = 0x4003, .cc = 0x84, .wait_state = 2}, 18, {{0x2FF4, 0x84}}, "", 2},
    });
}

// An undefined opcode prints its page and byte in lowercase hex and costs 0 cycles. It moves PC
// past the opcode bytes only, leaving registers and flags as they were. After 10 86 the PC is at
// 4002, so the 12 that follows runs as NOP in the next step.
TEST_F(Instructions, UndefinedOpcodesPrintAndCarryOn) {
    // Each undefined opcode takes one step, and the printed lines appear in execution order. In
    // the last case four steps cover 11 8E, 87, 10 FD and the NOP, so PC ends at 4006 and only the
    // NOP's 2 cycles count.
    run_instruction_cases({
        {"01 on page 0", {0x01},  // (undefined)
         {.a = 0x11, .cc = 0x0F}, {}, {.a = 0x11, .pc = 0x4001, .cc = 0x0F}, 0, {}, "unknown page-0 op code: 01\n"},
        {"CF on page 0", {0xCF, 0x86, 0x05},  // (undefined) / LDA #$05
         {}, {}, {.a = 0x05, .pc = 0x4003}, 2, {}, "unknown page-0 op code: cf\n", 2},
        {"11 10 on page 2", {0x11, 0x10},  // (undefined)
         {}, {}, {.pc = 0x4002}, 0, {}, "unknown page-2 op code: 10\n"},
        {"10 10 on page 1", {0x10, 0x10},  // (undefined)
         {}, {}, {.pc = 0x4002}, 0, {}, "unknown page-1 op code: 10\n"},
        {"10 11 on page 1", {0x10, 0x11},  // (undefined)
         {}, {}, {.pc = 0x4002}, 0, {}, "unknown page-1 op code: 11\n"},
        {"10 86 on page 1 (LDA has no page-1 form)", {0x10, 0x86, 0x12},  // (undefined) / NOP
         {}, {}, {.pc = 0x4003}, 2, {}, "unknown page-1 op code: 86\n", 2},
        {"11 83 then undefined then NOP, in order",
         {0x11, 0x8E,  // (undefined)
          0x87,        // (undefined)
          0x10, 0xFD,  // (undefined)
          0x12},       // NOP
         {}, {}, {.pc = 0x4006}, 2, {},
         "unknown page-2 op code: 8e\nunknown page-0 op code: 87\nunknown page-1 op code: fd\n", 4},
    });
}

}  // namespace
}  // namespace cpu_test
