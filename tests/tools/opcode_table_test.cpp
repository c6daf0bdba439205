// The shared opcode tables against the MC6809 datasheet's opcode map and
// cycle table, transcribed here row by row.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cpu/opcodes.h"

namespace {

// One row of 16 opcodes: the mode most entries have, then per opcode
// "MNEMONIC cycles" with an optional mode letter after the cycles where the
// entry differs from the row, or "-" for undefined.
// Modes: i inherent, 1 immediate 8-bit, 2 immediate 16-bit, d direct,
// x indexed, e extended, r relative 8-bit, R relative 16-bit, p register
// pair, s register list on S, u register list on U, P prefix.
struct row {
    int page;
    int first;  // opcode of the first entry
    char mode;
    const char* entries;
};

// Base cycles as this console's CPU counts them: the datasheet's, with SYNC
// at 2, CWAI at 16, long conditional branches at their untaken 5 and
// 0x10 0x20 at 6; indexed forms before the post-byte's extra cycles; stack
// instructions before one cycle per byte.
const row rows[] = {
    {0, 0x00, 'd', "NEG 6, -, -, COM 6, LSR 6, -, ROR 6, ASR 6, ASL 6, ROL 6, DEC 6, -, INC 6, TST 6, JMP 3, CLR 6"},
    {0, 0x10, 'i', "? 0P, ? 0P, NOP 2, SYNC 2, -, -, LBRA 5R, LBSR 9R, -, DAA 2, ORCC 3 1, -, ANDCC 3 1, SEX 2, EXG 8p, TFR 6p"},
    {0, 0x20, 'r', "BRA 3, BRN 3, BHI 3, BLS 3, BCC 3, BCS 3, BNE 3, BEQ 3, BVC 3, BVS 3, BPL 3, BMI 3, BGE 3, BLT 3, BGT 3, BLE 3"},
    {0, 0x30, 'x', "LEAX 4, LEAY 4, LEAS 4, LEAU 4, PSHS 5s, PULS 5s, PSHU 5u, PULU 5u, -, RTS 5i, ABX 3i, RTI 6i, CWAI 16 1, MUL 11i, -, SWI 19i"},
    {0, 0x40, 'i', "NEGA 2, -, -, COMA 2, LSRA 2, -, RORA 2, ASRA 2, ASLA 2, ROLA 2, DECA 2, -, INCA 2, TSTA 2, -, CLRA 2"},
    {0, 0x50, 'i', "NEGB 2, -, -, COMB 2, LSRB 2, -, RORB 2, ASRB 2, ASLB 2, ROLB 2, DECB 2, -, INCB 2, TSTB 2, -, CLRB 2"},
    {0, 0x60, 'x', "NEG 6, -, -, COM 6, LSR 6, -, ROR 6, ASR 6, ASL 6, ROL 6, DEC 6, -, INC 6, TST 6, JMP 3, CLR 6"},
    {0, 0x70, 'e', "NEG 7, -, -, COM 7, LSR 7, -, ROR 7, ASR 7, ASL 7, ROL 7, DEC 7, -, INC 7, TST 7, JMP 4, CLR 7"},
    {0, 0x80, '1', "SUBA 2, CMPA 2, SBCA 2, SUBD 4 2, ANDA 2, BITA 2, LDA 2, -, EORA 2, ADCA 2, ORA 2, ADDA 2, CMPX 4 2, BSR 7r, LDX 3 2, -"},
    {0, 0x90, 'd', "SUBA 4, CMPA 4, SBCA 4, SUBD 6, ANDA 4, BITA 4, LDA 4, STA 4, EORA 4, ADCA 4, ORA 4, ADDA 4, CMPX 6, JSR 7, LDX 5, STX 5"},
    {0, 0xA0, 'x', "SUBA 4, CMPA 4, SBCA 4, SUBD 6, ANDA 4, BITA 4, LDA 4, STA 4, EORA 4, ADCA 4, ORA 4, ADDA 4, CMPX 6, JSR 7, LDX 5, STX 5"},
    {0, 0xB0, 'e', "SUBA 5, CMPA 5, SBCA 5, SUBD 7, ANDA 5, BITA 5, LDA 5, STA 5, EORA 5, ADCA 5, ORA 5, ADDA 5, CMPX 7, JSR 8, LDX 6, STX 6"},
    {0, 0xC0, '1', "SUBB 2, CMPB 2, SBCB 2, ADDD 4 2, ANDB 2, BITB 2, LDB 2, -, EORB 2, ADCB 2, ORB 2, ADDB 2, LDD 3 2, -, LDU 3 2, -"},
    {0, 0xD0, 'd', "SUBB 4, CMPB 4, SBCB 4, ADDD 6, ANDB 4, BITB 4, LDB 4, STB 4, EORB 4, ADCB 4, ORB 4, ADDB 4, LDD 5, STD 5, LDU 5, STU 5"},
    {0, 0xE0, 'x', "SUBB 4, CMPB 4, SBCB 4, ADDD 6, ANDB 4, BITB 4, LDB 4, STB 4, EORB 4, ADCB 4, ORB 4, ADDB 4, LDD 5, STD 5, LDU 5, STU 5"},
    {0, 0xF0, 'e', "SUBB 5, CMPB 5, SBCB 5, ADDD 7, ANDB 5, BITB 5, LDB 5, STB 5, EORB 5, ADCB 5, ORB 5, ADDB 5, LDD 6, STD 6, LDU 6, STU 6"},
    {1, 0x20, 'R', "LBRA 6, LBRN 5, LBHI 5, LBLS 5, LBCC 5, LBCS 5, LBNE 5, LBEQ 5, LBVC 5, LBVS 5, LBPL 5, LBMI 5, LBGE 5, LBLT 5, LBGT 5, LBLE 5"},
    {1, 0x30, 'i', "-, -, -, -, -, -, -, -, -, -, -, -, -, -, -, SWI2 20"},
    {1, 0x80, '2', "-, -, -, CMPD 5, -, -, -, -, -, -, -, -, CMPY 5, -, LDY 4, -"},
    {1, 0x90, 'd', "-, -, -, CMPD 7, -, -, -, -, -, -, -, -, CMPY 7, -, LDY 6, STY 6"},
    {1, 0xA0, 'x', "-, -, -, CMPD 7, -, -, -, -, -, -, -, -, CMPY 7, -, LDY 6, STY 6"},
    {1, 0xB0, 'e', "-, -, -, CMPD 8, -, -, -, -, -, -, -, -, CMPY 8, -, LDY 7, STY 7"},
    {1, 0xC0, '2', "-, -, -, -, -, -, -, -, -, -, -, -, -, -, LDS 4, -"},
    {1, 0xD0, 'd', "-, -, -, -, -, -, -, -, -, -, -, -, -, -, LDS 6, STS 6"},
    {1, 0xE0, 'x', "-, -, -, -, -, -, -, -, -, -, -, -, -, -, LDS 6, STS 6"},
    {1, 0xF0, 'e', "-, -, -, -, -, -, -, -, -, -, -, -, -, -, LDS 7, STS 7"},
    {2, 0x30, 'i', "-, -, -, -, -, -, -, -, -, -, -, -, -, -, -, SWI3 20"},
    {2, 0x80, '2', "-, -, -, CMPU 5, -, -, -, -, -, -, -, -, CMPS 5, -, -, -"},
    {2, 0x90, 'd', "-, -, -, CMPU 7, -, -, -, -, -, -, -, -, CMPS 7, -, -, -"},
    {2, 0xA0, 'x', "-, -, -, CMPU 7, -, -, -, -, -, -, -, -, CMPS 7, -, -, -"},
    {2, 0xB0, 'e', "-, -, -, CMPU 8, -, -, -, -, -, -, -, -, CMPS 8, -, -, -"},
};

opcode_mode mode_of(char letter) {
    switch (letter) {
    case 'i': return opcode_mode::inherent;
    case '1': return opcode_mode::immediate8;
    case '2': return opcode_mode::immediate16;
    case 'd': return opcode_mode::direct;
    case 'x': return opcode_mode::indexed;
    case 'e': return opcode_mode::extended;
    case 'r': return opcode_mode::relative8;
    case 'R': return opcode_mode::relative16;
    case 'p': return opcode_mode::register_pair;
    case 's': return opcode_mode::register_list_s;
    case 'u': return opcode_mode::register_list_u;
    case 'P': return opcode_mode::prefix;
    default: ADD_FAILURE() << "bad mode letter " << letter; return opcode_mode::undefined;
    }
}

struct expected_entry {
    bool listed = false;
    bool defined = false;
    std::string mnemonic;
    int cycles = 0;
    opcode_mode mode = opcode_mode::undefined;
};

TEST(OpcodeTables, MatchTheDatasheetMap) {
    expected_entry expected[3][256];
    for (const row& r : rows) {
        std::stringstream entries(r.entries);
        std::string entry;
        int op = r.first;
        while (std::getline(entries, entry, ',')) {
            ASSERT_LT(op, r.first + 16) << r.entries;
            expected_entry& e = expected[r.page][op++];
            e.listed = true;
            std::stringstream fields(entry);
            std::string mnemonic, cycles, mode;
            fields >> mnemonic >> cycles >> mode;
            if (mnemonic == "-") continue;
            e.defined = true;
            e.mnemonic = mnemonic;
            size_t digits = 0;
            e.cycles = std::stoi(cycles, &digits);
            char letter = digits < cycles.size() ? cycles[digits] : !mode.empty() ? mode[0] : r.mode;
            e.mode = mode_of(letter);
        }
        ASSERT_EQ(op, r.first + 16) << r.entries;
    }
    int defined[3] = {0, 0, 0};
    for (int page = 0; page < 3; ++page) {
        for (int op = 0; op < 256; ++op) {
            const opcode_info& info = opcode_lookup(page, uint8_t(op));
            const expected_entry& e = expected[page][op];
            SCOPED_TRACE("page " + std::to_string(page) + " opcode " + std::to_string(op));
            if (!e.defined) {
                EXPECT_EQ(info.mode, opcode_mode::undefined) << info.mnemonic;
                EXPECT_STREQ(info.mnemonic, "???");
                continue;
            }
            ++defined[page];
            EXPECT_EQ(info.mode, e.mode) << info.mnemonic;
            EXPECT_EQ(int(info.cycles), e.cycles) << info.mnemonic;
            if (e.mode != opcode_mode::prefix) {
                EXPECT_EQ(info.mnemonic, e.mnemonic);
            }
        }
    }
    // Page 0: 256 less the 33 undefined opcodes (the two prefixes count as
    // defined here); page 1: 39 opcodes; page 2: 9.
    EXPECT_EQ(defined[0], 256 - 33);
    EXPECT_EQ(defined[1], 39);
    EXPECT_EQ(defined[2], 9);
}

TEST(OpcodeTables, LookupSelectsThePage) {
    EXPECT_STREQ(opcode_lookup(0, 0x3F).mnemonic, "SWI");
    EXPECT_STREQ(opcode_lookup(1, 0x3F).mnemonic, "SWI2");
    EXPECT_STREQ(opcode_lookup(2, 0x3F).mnemonic, "SWI3");
    EXPECT_EQ(opcode_lookup(1, 0x10).mode, opcode_mode::undefined);
    EXPECT_EQ(opcode_lookup(2, 0x11).mode, opcode_mode::undefined);
    static_assert(opcode_lookup(0, 0x86).cycles == 2, "usable in constant expressions");
}

}  // namespace
