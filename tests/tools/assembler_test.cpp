// The assembler against hand-assembled bytes from the MC6809 datasheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/encoding_cases.h"
#include "tools/asm/assembler.h"

namespace {

using namespace tools_test;

// Each case is one instruction assembled alone at $1000. The eight-space indent keeps it out of
// the label column. Because ASSERT_TRUE returns from this helper, the first case that fails to
// assemble skips the rest of the list.
void check_encodings(const std::vector<encoding_case>& cases) {
    for (const encoding_case& c : cases) {
        SCOPED_TRACE(c.source);
        asm_result r = asm_assemble(std::string("        ORG $1000\n        ") + c.source + "\n");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        // Both sides go through to_hex, so a mismatch prints as readable hex bytes.
        EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), to_hex(parse_hex(c.expected)));
    }
}

// The case tables come from encoding_cases.h; each test runs one of them through check_encodings.
TEST(Assembler, EncodesEveryOpcodeRowOfPage0) { check_encodings(page0_cases); }
TEST(Assembler, EncodesPages1And2) { check_encodings(page1_and_2_cases); }
TEST(Assembler, EncodesEveryIndexedForm) { check_encodings(indexed_cases); }

TEST(Assembler, ChoosesDirectOrExtendedBySetdp) {
    // Direct addressing (96) is chosen when the address's high byte equals the page set by SETDP,
    // which is assumed to be 0 before any SETDP. Otherwise extended addressing (B6 plus two
    // address bytes) is used. Example: after SETDP $D0, $D00D becomes 96 0D, while $C00D and even
    // $0012 stay extended. The < prefix takes only the low byte, and > forces extended whatever
    // the page.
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
        // Google Test builds the streamed message only when the assertion fails.
        ASSERT_TRUE(r.ok) << r.errors[0];
        EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), c.expected);
    }
}

// start is the address where the comparison begins. It differs from $1000 when the case sets its
// own ORG or the bytes of interest come after reserved space.
struct program_case {
    const char* name;
    const char* source;  // assembled from $1000 unless it says otherwise
    uint16_t start;
    const char* expected;
};

// The same rule applies here: the first program that fails to assemble skips the remaining cases
// of the list.
void check_programs(const std::vector<program_case>& cases) {
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper ORG puts code at $1000 unless the case's source moves it. The name p.asm
        // only labels error messages.
        asm_result r = asm_assemble(std::string(" ORG $1000\n") + c.source, "p.asm");
        ASSERT_TRUE(r.ok) << r.errors[0];
        // The expected bytes, then nothing written up to the next gap.
        std::vector<uint8_t> expected = parse_hex(c.expected), got = bytes_at(r, c.start);
        // When bytes_at returns more than expected and the byte just past the expected run was
        // never written, the surplus is dropped. If that byte was written, the longer output stays
        // and the comparison fails, so stray extra bytes are still caught.
        if (got.size() > expected.size() && !r.written[c.start + expected.size()]) got.resize(expected.size());
        EXPECT_EQ(to_hex(got), to_hex(expected));
    }
}

TEST(Assembler, Directives) {
    // In "RMB reserves", the reserved addresses are left unwritten and appear as 00 in the
    // expected run. In "ALIGN reserves", FCB 1 sits at $1000, ALIGN 4 moves to $1004, and *&$FF
    // gives 04. Plain IF accepts a symbol defined further down. $12 is NOP, so in the skipped
    // block neither FROB nor the out-of-range LDA produces bytes or errors.
    check_programs({
        {"FCB and FDB lists", " FCB 1, 2,3\n FDB $1234,-1\n", 0x1000, "01 02 03 12 34 FF FF"},
        {"FCC with any delimiter", " FCC \"a b\"\n FCC /;*/\n FCC 'x'\n", 0x1000, "61 20 62 3B 2A 78"},
        {"RMB reserves without writing", " FCB 1\n RMB 3\n FCB 2\n", 0x1000, "01 00 00 00 02"},
        {"FILL", " FILL $E5,4\n FCB 0\n", 0x1000, "E5 E5 E5 E5 00"},
        {"ALIGN reserves", " FCB 1\n ALIGN 4\nhere FCB *&$FF\n", 0x1000, "01 00 00 00 04"},
        {"ALIGN fills", " FCB 1\n ALIGN 4,$EE\n FCB 2\n", 0x1000, "01 EE EE EE 02"},
        {"ALIGN when aligned", " ALIGN 16\n FCB 9\n", 0x1000, "09"},
        {"ORG moves on", " FCB 1\n ORG $1004\n FCB 2\n", 0x1000, "01 00 00 00 02"},
        {"label on ORG takes the new address", "here ORG $1002\n FDB here\n", 0x1002, "10 02"},
        {"EQU", "five EQU 5\n FCB five,five*2\n", 0x1000, "05 0A"},
        {"SET redefines", "n SET 1\n FCB n\nn SET n+1\n FCB n\n", 0x1000, "01 02"},
        {"IF true", " IF 1\n FCB 1\n ELSE\n FCB 2\n ENDIF\n", 0x1000, "01"},
        {"IF false", " IF 0\n FCB 1\n ELSE\n FCB 2\n ENDIF\n", 0x1000, "02"},
        {"IF nested in a false IF", " IF 0\n IF 1\n FCB 1\n ELSE\n FCB 2\n ENDIF\n ELSE\n FCB 3\n ENDIF\n", 0x1000, "03"},
        {"IF on a comparison", "v EQU 3\n IF v>2\n FCB 1\n ENDIF\n IF v==2\n FCB 2\n ENDIF\n", 0x1000, "01"},
        {"IF on a later symbol", " IF later\n FCB 1\n ENDIF\nlater EQU 1\n", 0x1000, "01"},
        {"skipped lines are not checked", " IF 0\n FROB\n LDA #999\n ENDIF\n NOP\n", 0x1000, "12"},
        {"END stops", " NOP\n END\n NOP\n", 0x1000, "12"},
        {"SETDP", " SETDP $10\n LDA $1020\n SETDP 0\n LDA $1020\n", 0x1000, "96 20 B6 10 20"},
        {"lower case", "        org $1000\n        lda #1\n        fcb 2\n", 0x1000, "86 01 02"},
    });
}

TEST(Assembler, Expressions) {
    // Worked values: 2+3<<1 is 10, so + binds tighter than <<. 1|2&3 is (1|2)&3 = 3. -7/2 is -3
    // (FF FD) and -7%3 is -1 (FF FF), truncating toward zero. In FCB 2 * 3, the space before *
    // ends the operand, leaving only 02.
    check_programs({
        {"number forms", " FCB $1F,0x1F,0X1f,%11111,31,'A,'A'\n", 0x1000, "1F 1F 1F 1F 1F 41 41"},
        // | ^ & share one level, as in lwasm: 6^3&5 is (6^3)&5.
        {"precedence", " FDB 1+2*3,(1+2)*3,2+3<<1,1|2&3,6^3&5\n", 0x1000, "00 07 00 09 00 0A 00 03 00 05"},
        {"division truncates toward zero", " FDB 7/2,-7/2,7%3,-7%3\n", 0x1000, "00 03 FF FD 00 01 FF FF"},
        {"unary", " FDB -1,~0,-(-5),!0,!7,+3\n", 0x1000, "FF FF FF FF 00 05 00 01 00 00 00 03"},
        {"chained unary", " FCB -----1,--~!0\n", 0x1000, "FF FE"},
        {"shifts", " FDB 1<<15,$8000>>15,-16>>2\n", 0x1000, "80 00 00 01 FF FC"},
        {"comparisons", " FCB 1<2,2<1,2<=2,3>=4,5=5,5!=5,5==5\n", 0x1000, "01 00 01 00 01 00 01"},
        {"current address", " FDB *,*+2\n", 0x1000, "10 00 10 02"},
        {"spaces inside parentheses", " FDB (1 + 2),( 3 * 4 )\n", 0x1000, "00 03 00 0C"},
        {"space then * starts a comment", " FCB 2 * 3\n", 0x1000, "02"},
        {"text after the operand is a comment", " LDA #1 load one, or so\n", 0x1000, "86 01"},
        {"semicolon in a character", " FCB ';,1 ; comment\n", 0x1000, "3B 01"},
    });
}

TEST(Assembler, DeepParenthesesAreAnErrorNotACrash) {
    // 100 nested parentheses must give exactly one error, while 60 must still assemble, so the
    // nesting limit lies from 60 to 99.
    std::string deep = " FCB " + std::string(100, '(') + "1" + std::string(100, ')') + "\n";
    asm_result r = asm_assemble(deep, "deep.asm");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "deep.asm:1: error: syntax error: parentheses nested too deeply");
    std::string fine = " FCB " + std::string(60, '(') + "1" + std::string(60, ')') + "\n";
    EXPECT_TRUE(asm_assemble(fine).ok);
}

TEST(Assembler, LocalLabelsBelongToThePrecedingLabel) {
    // A .name label is stored under the preceding ordinary label plus the name. "second:" shows
    // that a trailing colon is accepted on a label.
    asm_result r = asm_assemble(
        "        ORG $1000\n"
        "first   LDB #2\n"
        ".loop   DECB\n"
        "        BNE .loop\n"
        "second: LDB #3\n"
        ".loop   DECB\n"
        "        BNE .loop\n"
        "        BRA first.loop\n"
        "k       EQU 4\n"
        "        BRA .loop\n");
    ASSERT_TRUE(r.ok) << r.errors[0];
    // Worked offsets: BRA first.loop at $100A is 20 F6, and $100C - 10 = $1002. The last BRA .loop
    // at $100C is 20 F9, and $100E - 7 = $1007, so it still reaches second.loop: the k EQU line
    // did not open a new scope.
    EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), "C6 02 5A 26 FD C6 03 5A 26 FD 20 F6 20 F9");
    EXPECT_EQ(r.symbols.at("first.loop"), 0x1002);
    EXPECT_EQ(r.symbols.at("second.loop"), 0x1007);
    // Only qualified names enter the symbol table, never the bare .loop.
    EXPECT_EQ(r.symbols.count(".loop"), 0u);
}

TEST(Assembler, ListsAndExportsSymbols) {
    asm_result r = asm_assemble(
        "* header\n"
        "        ORG $E000\n"
        "value   EQU $12\n"
        "start   LDA #value ; load\n"
        "        FCB 1,2,3,4,5,6,7\n");
    ASSERT_TRUE(r.ok) << r.errors[0];
    EXPECT_EQ(r.symbols.at("value"), 0x12);
    EXPECT_EQ(r.symbols.at("start"), 0xE000);
    // A listing line holds a four-digit address, up to five bytes, then the source line unchanged.
    // The sixth and seventh FCB bytes continue on a line of their own at $E007 with no source
    // text.
    EXPECT_NE(r.listing.find("E000  86 12           start   LDA #value ; load\n"), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find("E002  01 02 03 04 05          FCB 1,2,3,4,5,6,7\nE007  06 07\n"), std::string::npos)
        << r.listing;
    // An EQU line lists its value as = $0012 in place of bytes.
    EXPECT_NE(r.listing.find("= $0012"), std::string::npos) << r.listing;
    // Symbols come out one EQU per line with four-digit hex values, in name order: value was
    // defined first, yet start comes first.
    EXPECT_EQ(asm_symbol_file(r), "start EQU $E000\nvalue EQU $0012\n");
    // The symbol file is itself source.
    asm_result again = asm_assemble(asm_symbol_file(r) + " ORG $10\n FDB start,value\n");
    // Re-assembling the symbol file ahead of new code must define both names again with the same
    // values.
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(to_hex(bytes_at(again, 0x10)), "E0 00 00 12");
}

TEST(Assembler, WrittenFlagsMarkExactlyTheAssembledBytes) {
    // The expected written flags are $C000 (FCB 1), $C003 (FCB 0 after RMB 2 reserves $C001 and
    // $C002) and $FFFF. RMB marks nothing, while FCB 0 counts as written even though it stores
    // zero.
    asm_result r = asm_assemble(" ORG $C000\n FCB 1\n RMB 2\n FCB 0\n ORG $FFFF\n FCB $FF\n");
    ASSERT_TRUE(r.ok);
    // Both arrays cover the full 64K address space, whatever was assembled.
    ASSERT_EQ(r.memory.size(), 0x10000u);
    ASSERT_EQ(r.written.size(), 0x10000u);
    size_t count = 0;
    for (bool w : r.written) count += w;
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(r.written[0xC000]);
    EXPECT_FALSE(r.written[0xC001]);
    EXPECT_TRUE(r.written[0xC003]);
    EXPECT_TRUE(r.written[0xFFFF]);
    EXPECT_EQ(r.memory[0xFFFF], 0xFF);
}

// Under lwasm's pragma noforwardrefmax, a forward reference settles to the
// shortest encoding its final value allows (PC-relative ones excepted).
TEST(Assembler, ForwardReferencesSettleToTheShortestEncodingWithoutForwardRefMax) {
    // Worked sizes: offset 0 uses the no-offset post-byte 84, -16 fits 5 bits (10), 100 needs 8
    // bits (88 64), and 1000 needs 16 (89 03 E8). In "sizes that depend on each other", target is
    // at 0, RMB 122 covers $01 to $7A, and a direct LDA takes $7B and $7C. LEAX then ends at $80,
    // and 0 - $80 = -128 (80). An extended LDA would push the end to $81, and -129 would need 16
    // bits.
    std::vector<program_case> cases = {
        // The first pass cannot know these fit the direct page or a short
        // offset; later passes must find the short forms.
        {"direct, extended and 5-bit offset", " LDA near\n LDB far\n LEAX small,Y\nnear EQU $0040\nfar EQU $4000\nsmall EQU 3\n",
         0x1000, "96 40 F6 40 00 30 23"},
        {"offsets of each size", " LDA o1,X\n LDA o2,X\n LDA o3,X\n LDA o4,X\no1 EQU 0\no2 EQU -16\no3 EQU 100\no4 EQU 1000\n", 0x1000,
         "A6 84 A6 10 A6 88 64 A6 89 03 E8"},
        // A PC-relative offset to a later label takes 16 bits as lwasm gives
        // it, however near the label turns out to be.
        {"PCR to a near later label", " LEAX data,PCR\n NOP\ndata FCB 1\n", 0x1000, "30 8D 00 01 12 01"},
        {"PCR to a far later label", " LEAX data,PCR\n RMB 200\ndata FCB 1\n", 0x1000, "30 8D 00 C8"},
        {"branches forward", " BNE skip\n LBRA skip\n NOP\nskip RTS\n", 0x1000, "26 04 16 00 01 12 39"},
        {"extended to a later page", " JMP later\n ORG $C000\nlater RTS\n", 0x1000, "7E C0 00"},
        // The PCR offset back to target fits 8 bits only if the LDA between
        // is direct, which is known only once zp is defined: both must come
        // out short.
        {"sizes that depend on each other", " ORG 0\ntarget RTS\n RMB 122\n LDA zp\n LEAX target,PCR\nzp EQU $10\n", 0x007B,
         "96 10 30 8C 80"},
        {"forced 8-bit PCR to a later label", " ORG 0\n LEAX <target,PCR\n LDA zp\n RMB 125\ntarget RTS\nzp EQU $10\n", 0x0000,
         "30 8C 7F 96 10"},
        {"label arithmetic", " LDX #end-start\nstart FCC \"abc\"\nend\n", 0x1000, "8E 00 03 61 62 63"},
    };
    // All prefixed sources are built before any c_str() is taken, since push_back can reallocate
    // and move the strings, leaving earlier pointers dangling. The sources vector must outlive
    // check_programs.
    std::vector<std::string> sources;
    for (program_case& c : cases) sources.push_back(std::string(" PRAGMA noforwardrefmax\n") + c.source);
    // Each case's source now points into sources in place of its literal.
    for (size_t k = 0; k < cases.size(); ++k) cases[k].source = sources[k].c_str();
    check_programs(cases);
}

// Used by tables where each case expects exactly one error with exactly this text.
struct error_case {
    const char* name;
    const char* source;
    const char* message;
};

TEST(Assembler, ReportsErrorsWithFileAndLine) {
    // Worked offsets: BRA $0F81 from $1000 ends at $1002, giving -129. BEQ far over RMB 128 puts
    // far at $1082, giving 128. BRA $1100 gives $FE, which is 254. The ORG and count cases require
    // one bad value to yield its single error, with no further errors from the bytes after it.
    const error_case cases[] = {
        {"undefined local label", "a NOP\n BRA .nowhere\n", "t.asm:2: error: undefined symbol 'a.nowhere'"},
        {"duplicate EQU", "x EQU 1\nx EQU 2\n", "t.asm:2: error: duplicate symbol 'x'"},
        {"SET after EQU", "x EQU 1\nx SET 2\n", "t.asm:2: error: duplicate symbol 'x'"},
        {"unknown directive", " FOO\n", "t.asm:1: error: unknown operation 'FOO'"},
        {"immediate jump", " JMP #1\n", "t.asm:1: error: addressing mode not valid for JMP"},
        {"LEA needs indexed", " LEAX $1234\n", "t.asm:1: error: addressing mode not valid for LEAX"},
        {"5-bit forced outside indexed", " LDA <<5\n", "t.asm:1: error: addressing mode not valid for LDA"},
        {"5-bit indirect", " LDA [<<5,X]\n", "t.asm:1: error: addressing mode not valid for LDA"},
        {"offset with auto increment", " LDA 1,X+\n", "t.asm:1: error: addressing mode not valid for LDA"},
        {"PCR auto increment", " LDA ,PCR+\n", "t.asm:1: error: addressing mode not valid for LDA"},
        {"S in PSHS", " PSHS A,S\n", "t.asm:1: error: register S cannot be in the list of PSHS"},
        {"U in PULU", " PULU U\n", "t.asm:1: error: register U cannot be in the list of PULU"},
        {"16-bit immediate", " LDX #$10000\n", "t.asm:1: error: value out of range: 65536 does not fit in 16 bits"},
        {"negative byte", " FCB -129\n", "t.asm:1: error: value out of range: -129 does not fit in a byte"},
        {"word", " FDB 65536\n", "t.asm:1: error: value out of range: 65536 does not fit in a word"},
        {"5-bit forced", " LDA <<16,X\n", "t.asm:1: error: value out of range: 16 does not fit in 5 bits"},
        {"8-bit forced", " LDA <128,X\n", "t.asm:1: error: value out of range: 128 does not fit in 8 bits"},
        {"extended address", " LDA $10000\n", "t.asm:1: error: value out of range: 65536 does not fit in an address"},
        {"ORG", " ORG -1\n", "t.asm:1: error: value out of range: -1 does not fit in an address"},
        // A bad count or address must not move the assembly address outside
        // memory: the bytes after it once landed below address 0.
        {"ORG below 0, then code", " ORG -1\n NOP\n", "t.asm:1: error: value out of range: -1 does not fit in an address"},
        {"ORG back past 0", " FCB 1\n ORG *-2\n FCB 1\n", "t.asm:2: error: value out of range: -1 does not fit in an address"},
        {"negative RMB, then code", " RMB -5\n FCB 1\n", "t.asm:1: error: value out of range: -5 does not fit in a byte count"},
        {"negative FILL count", " FILL 0,-1\n", "t.asm:1: error: value out of range: -1 does not fit in a byte count"},
        {"huge ALIGN", " FCB 1\n ALIGN 100000000,1\n FCB 2\n",
         "t.asm:2: error: value out of range: 100000000 does not fit in an alignment"},
        {"SETDP", " SETDP $100\n", "t.asm:1: error: value out of range: 256 does not fit in a direct page"},
        {"branch backwards", " ORG $1000\n BRA $0F81\n", "t.asm:2: error: branch out of range (offset -129)"},
        {"branch to a later label", " BEQ far\n RMB 128\nfar NOP\n", "t.asm:1: error: branch out of range (offset 128)"},
        {"division by zero", " FCB 1/0\n", "t.asm:1: error: division by zero"},
        {"EQU without a label", " EQU 1\n", "t.asm:1: error: EQU needs a label"},
        {"ELSE without IF", " ELSE\n", "t.asm:1: error: ELSE without IF"},
        {"IF without ENDIF", " NOP\n IF 1\n NOP\n", "t.asm:2: error: IF without ENDIF"},
        {"past the end of memory", " ORG $FFFF\n FDB 1\n", "t.asm:2: error: address beyond $FFFF"},
        {"missing bracket", " LDA [,X\n", "t.asm:1: error: syntax error: missing ']'"},
        {"unknown index register", " LDA 1,Q\n", "t.asm:1: error: syntax error: index register expected"},
        {"TFR with one register", " TFR A\n", "t.asm:1: error: syntax error: TFR needs two registers"},
        {"trailing junk", " LDA #1x\n", "t.asm:1: error: syntax error: bad number"},
        {"unclosed string", " FCC \"abc\n", "t.asm:1: error: syntax error: missing closing delimiter"},
        {"bad label", "1abc NOP\n", "t.asm:1: error: syntax error: bad label"},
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
        // When more than one error is reported, the first two are printed to show the extra one.
        ASSERT_EQ(r.errors.size(), 1u) << r.errors[0] << (r.errors.size() > 1 ? "\n" + r.errors[1] : "");
        EXPECT_EQ(r.errors[0], c.message);
    }
}

// Each error shows where it is: the line and column, the line, a caret
// under the offending token, and for a name not defined the nearest
// defined names when one is close. The first line stays the message.
TEST(Assembler, ErrorsShowWhereTheyAre) {
    // Each error text is a header, then "line:col | " and the source line, then a blank gutter of
    // the same width with a caret under the token's first column and ~ for the rest. Columns count
    // from 1, and a tab counts as one. The tab is copied into the caret line so the caret stays
    // aligned. At 1:11 every gutter is one wider. Hints name one or two near names, as with LDAA
    // giving DAA and LDA.
    const struct {
        const char* name;
        const char* source;
        const char* text;  // asm_error_text of the first error
    } cases[] = {
        {"a near-miss name", "start NOP\n\tLDA strat\n",
         "t.asm:2: error: undefined symbol 'strat'\n    2:6 | \tLDA strat\n        | \t    ^~~~~\n        | did you mean 'start'?"},
        {"a distant name has no hint", "start NOP\n LDA nowhere_at_all\n",
         "t.asm:2: error: undefined symbol 'nowhere_at_all'\n    2:6 |  LDA nowhere_at_all\n        |      ^~~~~~~~~~~~~~"},
        {"two names as near", "ab1 NOP\nab2 NOP\n JMP ab\n",
         "t.asm:3: error: undefined symbol 'ab'\n    3:6 |  JMP ab\n        |      ^~\n        | did you mean 'ab1' or 'ab2'?"},
        {"an instruction misspelt", " LDAA #1\n",
         "t.asm:1: error: unknown operation 'LDAA'\n    1:2 |  LDAA #1\n        |  ^~~~\n        | did you mean 'DAA' or 'LDA'?"},
        {"a value too large", " LDA #$1FF\n",
         "t.asm:1: error: value out of range: 511 does not fit in 8 bits\n    1:7 |  LDA #$1FF\n        |       ^~~~"},
        {"a bad number", " LDX #1x\n", "t.asm:1: error: syntax error: bad number\n    1:7 |  LDX #1x\n        |       ^~"},
        {"an addressing mode", " STA #1\n",
         "t.asm:1: error: addressing mode not valid for STA\n    1:6 |  STA #1\n        |      ^~"},
        {"a label defined twice", "start NOP\nstart NOP\n",
         "t.asm:2: error: duplicate symbol 'start'\n    2:1 | start NOP\n        | ^~~~~"},
        {"an index register", " LDA 1,Q\n",
         "t.asm:1: error: syntax error: index register expected\n    1:8 |  LDA 1,Q\n        |        ^"},
        {"a register in the wrong list", " PSHS A,S\n",
         "t.asm:1: error: register S cannot be in the list of PSHS\n    1:9 |  PSHS A,S\n        |         ^"},
        {"a line number in front counts", "0010  JMP strt\nstart NOP\n",
         "t.asm:1: error: undefined symbol 'strt'\n    1:11 | 0010  JMP strt\n         |           ^~~~\n         | did you mean 'start'?"},
        {"junk after the operand", " FCB 1)\n",
         "t.asm:1: error: syntax error: unexpected ')'\n    1:7 |  FCB 1)\n        |       ^"},
        {"a branch too far", " BRA far\n RMB 200\nfar NOP\n",
         "t.asm:1: error: branch out of range (offset 200)\n    1:6 |  BRA far\n        |      ^~~"},
        // Found at the end of the source, shown at the line that opened the block.
        {"an IF never closed", " NOP\n\tIF 1\n NOP\n", "t.asm:2: error: IF without ENDIF\n    2:2 | \tIF 1\n        | \t^~"},
        {"an IFEQ never closed", " IFNE 0\n", "t.asm:1: error: IFNE without ENDC\n    1:2 |  IFNE 0\n        |  ^~~~"},
        {"a MACRO never closed", " NOP\nm MACRO\n NOP\n",
         "t.asm:2: error: MACRO without ENDM\n    2:3 | m MACRO\n        |   ^~~~~"},
        {"a STRUCT never closed", "s STRUCT\nx RMB 1\n",
         "t.asm:1: error: STRUCT without ENDSTRUCT\n    1:3 | s STRUCT\n        |   ^~~~~~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const asm_result r = asm_assemble(c.source, "t.asm");
        ASSERT_FALSE(r.errors.empty());
        // There is one place per error, so any error can be rendered.
        ASSERT_EQ(r.places.size(), r.errors.size());
        EXPECT_EQ(asm_error_text(r, 0), c.text);
        // The rendered text must begin with the plain message, keeping its first line equal to
        // errors[0].
        EXPECT_EQ(asm_error_text(r, 0).substr(0, r.errors[0].size()), r.errors[0]);
    }
}

// Two statements writing one address: with overlap_is_error (the system
// ROM's and the cartridges' builds) an error naming both lines; by default
// a warning, the later bytes kept, as lwasm keeps them.
TEST(Assembler, OverlapIsAnErrorWhenAsked) {
    // FDB 1,2 fills $F19C to $F19F, so the NOP at $F19E overlaps. The message names the line that
    // wrote there first.
    const error_case cases[] = {
        {"assembled twice", " ORG $10\n FCB 1,2\n ORG $11\n FCB 3,4\n", "t.asm:4: error: address $0011 is assembled twice (first at t.asm:2)"},
        {"code grown into a fixed address", " ORG $F19C\n FDB 1,2\n ORG $F19E\n NOP\n",
         "t.asm:4: error: address $F19E is assembled twice (first at t.asm:2)"},
    };
    asm_options strict;
    strict.overlap_is_error = true;
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        const asm_result r = asm_assemble(c.source, "t.asm", strict);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.message);
        const asm_result kept = asm_assemble(c.source, "t.asm");
        ASSERT_TRUE(kept.ok);
        ASSERT_EQ(kept.warnings.size(), 1u);
        // The expected warning is the error text with its first "error" turned into "warning",
        // plus the suffix. find returns the "error" in "t.asm:4: error:", since the file name and
        // line contain none.
        EXPECT_EQ(kept.warnings[0], std::string(c.message).replace(std::string(c.message).find("error"), 5, "warning") + "; the later bytes are kept, as lwasm does");
    }
    const asm_result kept = asm_assemble(cases[0].source, "t.asm");
    EXPECT_EQ(kept.memory[0x10], 1);
    // In the default mode, $11 holds 3 from the second FCB, replacing the 2 written first; $10 and
    // $12 keep 1 and 4.
    EXPECT_EQ(kept.memory[0x11], 3);
    EXPECT_EQ(kept.memory[0x12], 4);
}

}  // namespace

namespace {

// The conditional family of sources written for lwasm: each test against
// zero, taken and not taken.
TEST(Conditionals, EachTestAgainstZero) {
    // Each IFxx compares its value with zero: EQ is ==, NE is !=, GT is >, GE is >=, LT is <, and
    // LE is <=. Plain IF is true for any non-zero value. Every case closes with ENDC, so ENDC must
    // end a plain IF as well.
    const struct {
        const char* op;
        int value;
        bool taken;
    } cases[] = {
        {"IFEQ", 0, true},   {"IFEQ", 2, false},  {"IFEQ", -1, false}, {"IFNE", 2, true},  {"IFNE", -1, true},
        {"IFNE", 0, false},  {"IFGT", 1, true},   {"IFGT", 0, false},  {"IFGT", -1, false}, {"IFGE", 0, true},
        {"IFGE", 5, true},   {"IFGE", -1, false}, {"IFLT", -1, true},  {"IFLT", 0, false}, {"IFLT", 1, false},
        {"IFLE", 0, true},   {"IFLE", -3, true},  {"IFLE", 1, false},  {"IF", 7, true},    {"IF", 0, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.op) + " " + std::to_string(c.value);
        SCOPED_TRACE(name);
        // The value comes through a symbol, the way sources use the family.
        const std::string source = " ORG $1000\nv EQU " + std::to_string(c.value) + "\n " + c.op +
                                   " v\n FCB 1\n ELSE\n FCB 2\n ENDC\n FCB 9\n";
        asm_result r = asm_assemble(source, "c.asm");
        ASSERT_TRUE(r.ok) << r.errors[0];
        // FCB 9 always follows the block, so the result is "01 09" when the test is taken and "02
        // 09" otherwise.
        EXPECT_EQ(to_hex(bytes_at(r, 0x1000)), c.taken ? "01 09" : "02 09");
    }
}

TEST(Conditionals, SymbolTestsElseAndNesting) {
    // IFDEF answers for the source read so far, so a label defined further down counts as
    // undefined. A local name is qualified by the current scope. In "another routine's local
    // label", .x was defined as a.x, but at the IFDEF the scope is b, so b.x is looked up and the
    // ELSE branch (02) is assembled.
    check_programs({
        {"IFDEF an earlier label", "here NOP\n IFDEF here\n FCB 1\n ENDC\n", 0x1000, "12 01"},
        {"IFNDEF an earlier EQU", "k EQU 4\n IFNDEF k\n FCB 1\n ELSE\n FCB 2\n ENDC\n", 0x1000, "02"},
        {"IFDEF a name never defined", " IFDEF nothing\n FCB 1\n ELSE\n FCB 2\n ENDC\n", 0x1000, "02"},
        {"IFNDEF a name never defined", " IFNDEF nothing\n FCB 1\n ENDC\n", 0x1000, "01"},
        // As in lwasm, "defined" means defined by this point of the source.
        {"IFDEF a label defined further down", " IFDEF later\n FCB 1\n ELSE\n FCB 2\n ENDC\nlater NOP\n", 0x1000, "02 12"},
        {"IFNDEF a label defined further down", " IFNDEF later\n FCB 1\n ENDC\nlater NOP\n", 0x1000, "01 12"},
        {"IFDEF a local label", "main NOP\n.x NOP\n IFDEF .x\n FCB 1\n ENDC\n", 0x1000, "12 12 01"},
        {"IFDEF another routine's local label", "a NOP\n.x NOP\nb NOP\n IFDEF .x\n FCB 1\n ELSE\n FCB 2\n ENDC\n", 0x1000,
         "12 12 12 02"},
        {"nested, inner ELSE", "a EQU 1\nb EQU 0\n IFNE a\n IFNE b\n FCB 1\n ELSE\n FCB 2\n ENDC\n FCB 3\n ELSE\n"
                               " IFEQ b\n FCB 4\n ENDC\n ENDC\n",
         0x1000, "02 03"},
        {"nested, outer ELSE", "a EQU 0\n IFNE a\n IFEQ a\n FCB 1\n ENDC\n ELSE\n IFEQ a\n FCB 4\n ENDC\n ENDC\n", 0x1000, "04"},
        {"a true test inside a false one", " IFEQ 1\n IFEQ 0\n FCB 1\n ENDC\n FCB 2\n ENDC\n FCB 3\n", 0x1000, "03"},
        {"skipped lines are not read", " IFNE 0\n FROB junk\n LDA nowhere\n ENDC\n FCB 3\n", 0x1000, "03"},
        {"ENDIF closes IFEQ, ENDC closes IF", " IFEQ 0\n FCB 1\n ENDIF\n IF 1\n FCB 2\n ENDC\n", 0x1000, "01 02"},
        {"SET value at that point", "n SET 1\n IFNE n\n FCB 1\n ENDC\nn SET 0\n IFNE n\n FCB 2\n ENDC\n", 0x1000, "01"},
        {"the current address", " FCB 0\n IFGT *-$1000\n FCB 1\n ENDC\n", 0x1000, "00 01"},
        {"lower case", " ifne 1\n fcb 1\n else\n fcb 2\n endc\n", 0x1000, "01"},
    });
}

TEST(Conditionals, UnbalancedAndUnresolvableAreErrors) {
    const error_case cases[] = {
        {"IFEQ without ENDC", " NOP\n IFEQ 0\n NOP\n", "t.asm:2: error: IFEQ without ENDC"},
        {"outer level left open", " IFNE 1\n IFDEF x\n ENDC\n", "t.asm:1: error: IFNE without ENDC"},
        {"open around a false branch", " IFEQ 1\n IFGT 1\n ENDC\n ELSE\n", "t.asm:1: error: IFEQ without ENDC"},
        {"ELSE after ELSE", " IFEQ 0\n ELSE\n ELSE\n ENDC\n", "t.asm:3: error: ELSE after ELSE"},
        {"forward reference", " IFNE later\n NOP\n ENDC\nlater EQU 1\n",
         "t.asm:1: error: symbol 'later' is used in a condition before it is defined"},
        {"forward label in an expression", " IFGT 2*(later-*)\n ENDC\nlater NOP\n",
         "t.asm:1: error: symbol 'later' is used in a condition before it is defined"},
        {"undefined symbol", " IFLT nowhere\n ENDC\n", "t.asm:1: error: undefined symbol 'nowhere'"},
        {"IFDEF without a name", " IFDEF\n ENDC\n", "t.asm:1: error: syntax error: IFDEF needs a symbol name"},
        {"IFNDEF of a number", " IFNDEF 1abc\n ENDC\n", "t.asm:1: error: syntax error: IFNDEF needs a symbol name"},
        {"IFEQ without an expression", " IFEQ\n ENDC\n", "t.asm:1: error: syntax error: missing operand"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        asm_result r = asm_assemble(c.source, "t.asm");
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u) << r.errors[0] << (r.errors.size() > 1 ? "\n" + r.errors[1] : "");
        EXPECT_EQ(r.errors[0], c.message);
    }
}

// Operand sizes as lwasm chooses them. Expected bytes are the MC6809
// encodings: post-byte 8C/8D = PC-relative 8/16-bit offset from the end of
// the instruction (9C/9D indirect).
TEST(OperandSizes, PcRelativeToALaterLabelTakesSixteenBits) {
    // LDY later,PCR is five bytes, so later is $1005 and the offset from the instruction's end is
    // 0. With ,PC the value itself becomes the offset: $1005, giving 10 05. Back to $1000 from an
    // LDY ending at $1005 gives -5 (FB). Over RMB 200, LEAX sits at $10C9 and ends at $10CD; -205
    // is FF33, beyond 8 bits.
    check_programs({
        {"LDY later,PCR", " LDY later,PCR\nlater RTS\n", 0x1000, "10 AE 8D 00 00 39"},
        {"lower case", " ldy later,pcr\n nop\nlater rts\n", 0x1000, "10 AE 8D 00 01 12 39"},
        {"an expression of a later label", " LEAX later+2,PCR\n NOP\nlater RTS\n", 0x1000, "30 8D 00 03 12 39"},
        {"later,PC takes the address as the offset", " LDY later,PC\nlater RTS\n", 0x1000, "10 AE 8D 10 05 39"},
        {"indirect", " LDA [later,PCR]\nlater RTS\n", 0x1000, "A6 9D 00 00 39"},
        {"< forces 8 bits", " LDY <later,PCR\nlater RTS\n", 0x1000, "10 AE 8C 00 39"},
        {"< forces 8 bits, indirect", " LDA [<later,PCR]\nlater RTS\n", 0x1000, "A6 9C 00 39"},
        {"an earlier label near: 8 bits", "back RTS\n LDY back,PCR\n", 0x1000, "39 10 AE 8C FB"},
        {"an earlier label far: 16 bits", "back RTS\n RMB 200\n LEAX back,PCR\n", 0x10C9, "30 8D FF 33"},
        {"> forces 16 bits to an earlier label", "back RTS\n LDY >back,PCR\n", 0x1000, "39 10 AE 8D FF FA"},
        {"a local label further down", "f LEAX .d,PCR\n.d FCB 7\n", 0x1000, "30 8D 00 00 07"},
    });
}

TEST(OperandSizes, PrefixesForceTheSizeWhereverTheyApply) {
    // < forces 8 bits even where 5 bits or the no-offset form would fit (A6 88 01, A6 C8 00). <<
    // forces 5 bits and > forces 16.
    check_programs({
        {"< direct to a later EQU", " LDA <zp\nzp EQU $12\n", 0x1000, "96 12"},
        {"> extended on the direct page", " LDA >$0012\n", 0x1000, "B6 00 12"},
        {"> extended to a later EQU", " LDA >zp\nzp EQU $12\n", 0x1000, "B6 00 12"},
        {"<< 5-bit offset", " LDA <<o,X\no EQU -16\n", 0x1000, "A6 10"},
        {"< 8-bit offset where 5 bits would do", " LDA <1,X\n", 0x1000, "A6 88 01"},
        {"< 8-bit zero offset", " LDA <0,U\n", 0x1000, "A6 C8 00"},
        {"> 16-bit offset to a later EQU", " LDA >o,Y\no EQU 3\n", 0x1000, "A6 A9 00 03"},
        {"> 16-bit indirect offset", " LDA [>1,S]\n", 0x1000, "A6 F9 00 01"},
    });
    // In the backwards case, back is at $1000 and RMB 126 puts LEAX at $107E. Its three bytes end
    // at $1081, and $1000 - $1081 = -129, one past the 8-bit range. The PC-relative messages put
    // "offset" before the value.
    const error_case errors[] = {
        {"5 bits too small", " LDA <<o,X\no EQU 16\n", "t.asm:1: error: value out of range: 16 does not fit in 5 bits"},
        {"8 bits too small", " NOP\n LDA <o,X\no EQU 200\n", "t.asm:2: error: value out of range: 200 does not fit in 8 bits"},
        {"8-bit PC-relative too small", " LEAX <far,PCR\n RMB 200\nfar RTS\n",
         "t.asm:1: error: value out of range: offset 200 does not fit in 8 bits"},
        {"8-bit PC-relative backwards", "back RMB 126\n LEAX <back,PCR\n",
         "t.asm:2: error: value out of range: offset -129 does not fit in 8 bits"},
    };
    for (const error_case& c : errors) {
        SCOPED_TRACE(c.name);
        asm_result r = asm_assemble(c.source, "t.asm");
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u) << r.errors[0] << (r.errors.size() > 1 ? "\n" + r.errors[1] : "");
        EXPECT_EQ(r.errors[0], c.message);
    }
}

TEST(Assembler, EndGivesTheEntryAddress) {
    // END's operand becomes the entry address. The NOP after END is never assembled, so $E002
    // stays unwritten.
    asm_result with = asm_assemble(" ORG $E000\n FCB 0\nstart NOP\n END start\n NOP\n");
    ASSERT_TRUE(with.ok) << with.errors[0];
    EXPECT_EQ(with.entry, 0xE001);
    EXPECT_FALSE(with.written[0xE002]);
    asm_result without = asm_assemble(" ORG $E000\n NOP\n END ; done\n");
    ASSERT_TRUE(without.ok) << without.errors[0];
    // Without an operand the entry is -1, and the text after END is read as a comment.
    EXPECT_EQ(without.entry, -1);
}

TEST(Assembler, IncludesCanBeRefused) {
    asm_options options;
    options.allow_include = false;
    // With allow_include false, INCLUDE yields one error naming the requested path, with no
    // cannot-open error for it.
    asm_result r = asm_assemble(" NOP\n INCLUDE \"/etc/passwd\"\n", "t.asm", options);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "t.asm:2: error: INCLUDE is not allowed here ('/etc/passwd')");
}

}  // namespace
