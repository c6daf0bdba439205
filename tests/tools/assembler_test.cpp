// The assembler against hand-assembled bytes from the MC6809 datasheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace {

std::vector<uint8_t> parse_hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

std::string to_hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, s.empty() ? "%02X" : " %02X", b);
        s += buffer;
    }
    return s;
}

// The bytes assembled from `start` up to the last written address.
std::vector<uint8_t> bytes_at(const asm_result& r, uint16_t start) {
    size_t end = start;
    for (size_t a = start; a < 0x10000; ++a)
        if (r.written[a]) end = a + 1;
    return std::vector<uint8_t>(r.memory.begin() + start, r.memory.begin() + long(end));
}

struct encoding_case {
    const char* source;    // one statement, assembled at $1000 with SETDP $00
    const char* expected;  // bytes in hex
};

void check_encodings(const std::vector<encoding_case>& cases) {
    for (const encoding_case& c : cases) {
        SCOPED_TRACE(c.source);
        asm_result r = asm_assemble(std::string("        ORG $1000\n        ") + c.source + "\n");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), to_hex(parse_hex(c.expected)));
    }
}

TEST(Assembler, EncodesCommonInstructions) {
    check_encodings({
        {"NOP", "12"},
        {"LDA #$12", "86 12"},
        {"LDX #$1234", "8E 12 34"},
        {"LDS #$CC00", "10 CE CC 00"},
        {"CMPU #$1234", "11 83 12 34"},
        {"LDA $12", "96 12"},
        {"LDA $1234", "B6 12 34"},
        {"LDA >$12", "B6 00 12"},
        {"LDA <$12", "96 12"},
        {"STA ,X", "A7 84"},
        {"STA 5,Y", "A7 25"},
        {"STA -16,U", "A7 50"},
        {"STA 100,S", "A7 E8 64"},
        {"STA 1000,X", "A7 89 03 E8"},
        {"LDA ,X+", "A6 80"},
        {"LDD ,--S", "EC E3"},
        {"LDA B,X", "A6 85"},
        {"LDA [,X]", "A6 94"},
        {"LDA [$1234]", "A6 9F 12 34"},
        {"JSR $2000", "BD 20 00"},
        {"BRA $1000", "20 FE"},
        {"LBRA $1000", "16 FF FD"},
        {"LBEQ $1000", "10 27 FF FC"},
        {"PSHS A,B,X,PC", "34 96"},
        {"PULU CC,D,DP,Y,S", "37 6F"},
        {"TFR A,DP", "1F 8B"},
        {"EXG X,Y", "1E 12"},
        {"FCB 1,$FF,-1,'A", "01 FF FF 41"},
        {"FDB $1234,-2", "12 34 FF FE"},
        {"FCC \"Hi!\"", "48 69 21"},
        {"FCC /a;b/", "61 3B 62"},
    });
}

TEST(Assembler, ForwardReferencesSettleToTheShortestEncoding) {
    // `near` is defined after its use: the first pass cannot know it fits
    // the direct page, later passes must shrink LDA to two bytes.
    asm_result r = asm_assemble(
        "        ORG $0010\n"
        "        LDA near\n"
        "        LDB far\n"
        "        LEAX small,Y\n"
        "near    EQU $0040\n"
        "far     EQU $4000\n"
        "small   EQU 3\n");
    ASSERT_TRUE(r.ok) << r.errors[0];
    EXPECT_EQ(to_hex(bytes_at(r, 0x10)), "96 40 F6 40 00 30 23");
}

struct error_case {
    const char* name;
    const char* source;
    const char* message;
};

TEST(Assembler, ReportsErrorsWithFileAndLine) {
    const error_case cases[] = {
        {"undefined symbol", " NOP\n LDA nowhere\n", "t.asm:2: error: undefined symbol 'nowhere'"},
        {"duplicate symbol", "a NOP\na NOP\n", "t.asm:2: error: duplicate symbol 'a'"},
        {"unknown operation", " NOP\n\n FROB 1\n", "t.asm:3: error: unknown operation 'FROB'"},
        {"bad addressing mode", " STA #1\n", "t.asm:1: error: addressing mode not valid for STA"},
        {"value out of range", " LDA #256\n", "t.asm:1: error: value out of range: 256 does not fit in 8 bits"},
        {"branch out of range", " ORG $1000\n BRA $1100\n", "t.asm:2: error: branch out of range (offset 254)"},
        {"missing include", " INCLUDE \"no/such/file.asm\"\n", "t.asm:1: error: cannot open include file 'no/such/file.asm'"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        asm_result r = asm_assemble(c.source, "t.asm");
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.message);
    }
}

}  // namespace
