// The disassembler: exact texts for hand-assembled bytes, lengths, the
// marking of undefined encodings, and reassembly of everything it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/encoding_cases.h"
#include "tools/asm/assembler.h"
#include "tools/disasm/disassembler.h"

namespace {

using namespace tools_test;

std::string disassemble(const std::vector<uint8_t>& bytes, uint16_t at, int* length = nullptr) {
    std::vector<uint8_t> memory(0x10000, 0);
    for (size_t k = 0; k < bytes.size(); ++k) memory[uint16_t(at + k)] = bytes[k];
    char text[80];
    int n = disasm_instruction(memory.data(), at, text, sizeof text);
    if (length) *length = n;
    return text;
}

// Assembles one disassembled line at `at` and returns the bytes.
std::vector<uint8_t> reassemble(const std::string& text, uint16_t at, std::string* error) {
    char org[32];
    std::snprintf(org, sizeof org, "        ORG $%04X\n", at);
    asm_result r = asm_assemble(org + std::string("        ") + text + "\n");
    if (!r.ok) {
        *error = r.errors[0];
        return {};
    }
    std::vector<uint8_t> out;
    for (int k = 0; k < 5; ++k)
        if (r.written[uint16_t(at + k)]) out.push_back(r.memory[uint16_t(at + k)]);
    return out;
}

std::string first_word(const std::string& s) {
    std::string w;
    for (char c : s) {
        if (c == ' ') break;
        w += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return w;
}

// Opcodes whose second byte is a post-byte (datasheet: the indexed column,
// LEA, EXG/TFR and the stack instructions).
bool takes_post_byte(int page, int op) {
    if (page == 0)
        return (op >= 0x30 && op <= 0x37) || op == 0x1E || op == 0x1F || (op >= 0x60 && op <= 0x6F) ||
               (op >= 0xA0 && op <= 0xAF) || (op >= 0xE0 && op <= 0xEF);
    if (page == 1) return op == 0xA3 || op == 0xAC || op == 0xAE || op == 0xAF || op == 0xEE || op == 0xEF;
    return op == 0xA3 || op == 0xAC;
}

struct text_case {
    const char* bytes;  // at $1000
    const char* text;
};

TEST(Disassembler, PrintsOperandsInTheAssemblersSyntax) {
    const text_case cases[] = {
        {"12", "NOP"},
        {"86 12", "LDA   #$12"},
        {"10 CE CC 00", "LDS   #$CC00"},
        {"96 0D", "LDA   <$0D"},
        {"B6 D0 0D", "LDA   $D00D"},
        {"B6 00 12", "LDA   >$0012"},
        {"20 FE", "BRA   $1000"},
        {"26 80", "BNE   $0F82"},
        {"2F 7F", "BLE   $1081"},
        {"8D 0E", "BSR   $1010"},
        {"16 0F FD", "LBRA  $2000"},
        {"17 F0 00", "LBSR  $0003"},
        {"10 27 FF FC", "LBEQ  $1000"},
        {"10 21 00 00", "LBRN  $1004"},
        {"1E 89", "EXG   A,B"},
        {"1F 8B", "TFR   A,DP"},
        {"1F 45", "TFR   S,PC"},
        {"34 FF", "PSHS  CC,A,B,DP,X,Y,U,PC"},
        {"36 FF", "PSHU  CC,A,B,DP,X,Y,S,PC"},
        {"35 06", "PULS  A,B"},
        {"37 00", "PULU  #$00"},
        {"3C EF", "CWAI  #$EF"},
        {"10 3F", "SWI2"},
        {"11 3F", "SWI3"},
        {"11 8C 12 34", "CMPS  #$1234"},
        // Indexed: 5-bit offsets, every register.
        {"A6 01", "LDA   1,X"},
        {"A6 3F", "LDA   -1,Y"},
        {"A6 50", "LDA   -16,U"},
        {"A6 6F", "LDA   15,S"},
        {"A6 00", "LDA   <<0,X"},
        // Auto increment/decrement, no offset, accumulators.
        {"A6 80", "LDA   ,X+"},
        {"A6 A1", "LDA   ,Y++"},
        {"A6 C2", "LDA   ,-U"},
        {"A6 E3", "LDA   ,--S"},
        {"A6 84", "LDA   ,X"},
        {"A6 85", "LDA   B,X"},
        {"A6 86", "LDA   A,X"},
        {"A6 8B", "LDA   D,X"},
        // 8- and 16-bit offsets, forced where a shorter form would be chosen.
        {"A6 88 10", "LDA   16,X"},
        {"A6 88 05", "LDA   <5,X"},
        {"A6 88 80", "LDA   -128,X"},
        {"A6 89 12 34", "LDA   $1234,X"},
        {"A6 89 00 05", "LDA   >$0005,X"},
        {"A6 89 FF FF", "LDA   $FFFF,X"},
        // PC relative, as the target address.
        {"A6 8C 0D", "LDA   $1010,PCR"},
        {"A6 8C 80", "LDA   $0F83,PCR"},
        {"A6 8D 0F FC", "LDA   $2000,PCR"},
        {"A6 8D 00 0C", "LDA   >$1010,PCR"},
        {"10 AE 8C 0C", "LDY   $1010,PCR"},
        {"A6 EC 0D", "LDA   $1010,PCR"},
        // Indirect.
        {"A6 90", "LDA   [,X+]"},
        {"A6 91", "LDA   [,X++]"},
        {"A6 B2", "LDA   [,-Y]"},
        {"A6 B3", "LDA   [,--Y]"},
        {"A6 D4", "LDA   [,U]"},
        {"A6 D5", "LDA   [B,U]"},
        {"A6 F6", "LDA   [A,S]"},
        {"A6 9B", "LDA   [D,X]"},
        {"A6 98 05", "LDA   [5,X]"},
        {"A6 98 00", "LDA   [<0,X]"},
        {"A6 99 00 C8", "LDA   [$00C8,X]"},
        {"A6 9C 0D", "LDA   [$1010,PCR]"},
        {"A6 9D 0F FC", "LDA   [$2000,PCR]"},
        {"A6 9F 12 34", "LDA   [$1234]"},
        // Undefined encodings, as the bytes the CPU consumes for them.
        {"01", "FCB   $01 ; undefined opcode"},
        {"87 12", "FCB   $87 ; undefined opcode"},
        {"10 01", "FCB   $10,$01 ; undefined page-1 opcode"},
        {"10 10", "FCB   $10,$10 ; undefined page-1 opcode"},
        {"11 10", "FCB   $11,$10 ; undefined page-2 opcode"},
        {"11 8E 00 00", "FCB   $11,$8E ; undefined page-2 opcode"},
        {"A6 87", "FCB   $A6,$87 ; undefined post-byte"},
        {"A6 BF 12 34", "FCB   $A6,$BF ; undefined post-byte"},
        {"10 AE 8A", "FCB   $10,$AE,$8A ; undefined post-byte"},
        {"1F 60", "FCB   $1F,$60 ; TFR with an illegal register code"},
        {"1E 0C", "FCB   $1E,$0C ; EXG with an illegal register code"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> bytes = parse_hex(c.bytes);
        int length = 0;
        EXPECT_EQ(disassemble(bytes, 0x1000, &length), c.text);
        // The cases above list exactly the bytes of one instruction, except
        // where the CPU stops early (undefined opcodes and post-bytes).
        if (std::strncmp(c.text, "FCB", 3) != 0) {
            EXPECT_EQ(length, int(bytes.size()));
        }
    }
}

struct length_case {
    const char* bytes;
    int length;
};

TEST(Disassembler, KnowsHowManyBytesTheCpuTakes) {
    const length_case cases[] = {
        {"01", 1},           // undefined page-0 opcode: the opcode only
        {"10 01", 2},        // undefined after a prefix: both bytes
        {"11 11", 2},        // a prefix after a prefix is undefined on that page
        {"A6 87 00 00", 2},  // undefined post-byte: up to the post-byte
        {"11 A3 8F", 3},     // the same behind a prefix
        {"A6 9F 00 00", 4},  // [address]
        {"10 AE 99 00 00", 5},
        {"11 A3 9D 00 00", 5},
        {"10 27 00 00", 4},
        {"3F", 1},
    };
    for (const length_case& c : cases) {
        SCOPED_TRACE(c.bytes);
        int length = 0;
        disassemble(parse_hex(c.bytes), 0x2000, &length);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(disasm_instruction(std::vector<uint8_t>(0x10000, 0).data(), 0, nullptr, 0), 2)
            << "NEG <$00 with no text buffer";
    }
}

TEST(Disassembler, WrapsAtTheTopOfMemory) {
    std::vector<uint8_t> memory(0x10000, 0);
    memory[0xFFFF] = 0x8E;  // LDX #$1234 split over the end of memory
    memory[0x0000] = 0x12;
    memory[0x0001] = 0x34;
    char text[40];
    EXPECT_EQ(disasm_instruction(memory.data(), 0xFFFF, text, sizeof text), 3);
    EXPECT_STREQ(text, "LDX   #$1234");
    memory[0xFFFE] = 0x20;  // BRA to $0003
    memory[0xFFFF] = 0x03;
    disasm_instruction(memory.data(), 0xFFFE, text, sizeof text);
    EXPECT_STREQ(text, "BRA   $0003");
}

TEST(Disassembler, TruncatesToTheGivenBuffer) {
    std::vector<uint8_t> bytes = parse_hex("34 FF");
    std::vector<uint8_t> memory(0x10000, 0);
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    char text[8];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(disasm_instruction(memory.data(), 0, text, 6), 2);
    EXPECT_STREQ(text, "PSHS ");
    EXPECT_EQ(text[6], 'x');
}

TEST(Disassembler, ReadsThroughACallback) {
    struct rom {
        uint16_t base;
        std::vector<uint8_t> bytes;
    } r{0xE000, parse_hex("10 8E 12 34")};
    auto read = [](void* context, uint16_t address) -> uint8_t {
        rom* m = static_cast<rom*>(context);
        uint16_t k = uint16_t(address - m->base);
        return k < m->bytes.size() ? m->bytes[k] : 0xFF;
    };
    char text[40];
    EXPECT_EQ(disasm_instruction_read(read, &r, 0xE000, text, sizeof text), 4);
    EXPECT_STREQ(text, "LDY   #$1234");
}

// Every hand-assembled case of the assembler's tables comes back as the same
// instruction, with the datasheet's length, and assembles to the same bytes.
TEST(Disassembler, TurnsEveryTableCaseBackIntoItsInstruction) {
    const char* const aliases[][2] = {{"LSL", "ASL"},   {"LSLA", "ASLA"}, {"LSLB", "ASLB"}, {"BHS", "BCC"},
                                      {"BLO", "BCS"},   {"LBHS", "LBCC"}, {"LBLO", "LBCS"}};
    for (const auto* table : {&page0_cases, &page1_and_2_cases, &indexed_cases}) {
        for (const encoding_case& c : *table) {
            SCOPED_TRACE(c.source);
            std::vector<uint8_t> bytes = parse_hex(c.expected);
            int length = 0;
            std::string text = disassemble(bytes, 0x1000, &length);
            EXPECT_EQ(length, int(bytes.size())) << text;
            std::string mnemonic = first_word(c.source);
            for (auto& a : aliases)
                if (mnemonic == a[0]) mnemonic = a[1];
            EXPECT_EQ(first_word(text), mnemonic) << text;
            std::string error;
            EXPECT_EQ(to_hex(reassemble(text, 0x1000, &error)), to_hex(bytes)) << text << " " << error;
        }
    }
}

// Every opcode of the three pages, with several operand patterns and, for
// indexed instructions, every post-byte: whatever the disassembler prints
// must assemble back to exactly the bytes it decoded.
TEST(Disassembler, EveryEncodingReassemblesToItsBytes) {
    const uint8_t operand_patterns[][4] = {
        {0x00, 0x00, 0x00, 0x00}, {0x12, 0x34, 0x56, 0x78}, {0x7F, 0x80, 0xFF, 0x01}, {0x80, 0x00, 0x7F, 0xFF}};
    int checked = 0;
    for (int page = 0; page < 3; ++page) {
        for (int op = 0; op < 256; ++op) {
            if (page == 0 && (op == 0x10 || op == 0x11)) continue;
            // 0x10 0x20 is the four-byte LBRA, which assembles to 0x16.
            if (page == 1 && op == 0x20) continue;
            for (int post = 0; post < 256; ++post) {
                for (const auto& pattern : operand_patterns) {
                    if (takes_post_byte(page, op) && pattern[0] == 0x12) continue;
                    std::vector<uint8_t> bytes;
                    if (page) bytes.push_back(page == 1 ? 0x10 : 0x11);
                    bytes.push_back(uint8_t(op));
                    bytes.push_back(uint8_t(post));
                    bytes.insert(bytes.end(), std::begin(pattern), std::end(pattern));
                    int length = 0;
                    std::string text = disassemble(bytes, 0x4000, &length);
                    SCOPED_TRACE(to_hex(bytes) + " -> " + text);
                    ASSERT_GE(length, 1);
                    ASSERT_LE(length, 5);
                    std::string error;
                    std::vector<uint8_t> back = reassemble(text, 0x4000, &error);
                    std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + length);
                    // PC-relative forms ignore the register field; the
                    // assembler writes it as 0 (X).
                    size_t post_at = page ? 2 : 1;
                    if (expected.size() > post_at && takes_post_byte(page, op) && op != 0x1E && op != 0x1F && !(op >= 0x34 && op <= 0x37) &&
                        (expected[post_at] & 0x8E) == 0x8C)
                        expected[post_at] &= 0x9F;
                    ASSERT_EQ(to_hex(back), to_hex(expected)) << error;
                    ++checked;
                }
                // Only the post-byte sweep needs all 256 second bytes; the
                // other modes are covered by the operand patterns.
                if (!takes_post_byte(page, op)) break;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
