// The assembler against hand-assembled bytes from the MC6809 datasheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/encoding_cases.h"
#include "tools/asm/assembler.h"

namespace {

using namespace tools_test;

void check_encodings(const std::vector<encoding_case>& cases) {
    for (const encoding_case& c : cases) {
        SCOPED_TRACE(c.source);
        asm_result r = asm_assemble(std::string("        ORG $1000\n        ") + c.source + "\n");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), to_hex(parse_hex(c.expected)));
    }
}

TEST(Assembler, EncodesEveryOpcodeRowOfPage0) { check_encodings(page0_cases); }
TEST(Assembler, EncodesPages1And2) { check_encodings(page1_and_2_cases); }
TEST(Assembler, EncodesEveryIndexedForm) { check_encodings(indexed_cases); }

TEST(Assembler, ChoosesDirectOrExtendedBySetdp) {
    const struct {
        const char* name;
        const char* source;
        const char* expected;
    } cases[] = {
        {"page 0 assumed until SETDP", " LDA $0012\n", "96 12"},
        {"high byte is the page", " SETDP $D0\n LDA $D00D\n", "96 0D"},
        {"other page is extended", " SETDP $D0\n LDA $C00D\n", "B6 C0 0D"},
        {"page 0 after SETDP $D0", " SETDP $D0\n LDA $0012\n", "B6 00 12"},
        {"< takes the low byte", " SETDP $D0\n LDA <$0D\n", "96 0D"},
        {"< with a full address", " SETDP $D0\n STA <$D00B\n", "97 0B"},
        {"> forces extended", " SETDP $D0\n LDA >$D00D\n", "B6 D0 0D"},
        {"JMP direct", " JMP $0020\n", "0E 20"},
        {"JSR direct", " JSR $0020\n", "9D 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asm_result r = asm_assemble(std::string(" ORG $1000\n") + c.source);
        ASSERT_TRUE(r.ok) << r.errors[0];
        EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), c.expected);
    }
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
