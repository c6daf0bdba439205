// Sources written for lwasm: each small source below gives the bytes lwasm
// 4.18 gives it (recorded from lwasm 4.18 with -9 --format=decb; lwasm is not
// needed to run these tests). The cases where this assembler used to give
// other bytes without an error come first, each in the form that differed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/asm/assembler.h"

namespace {

// Every assembled byte as "@addr: bytes", a new "@addr:" after each gap, so
// that bytes written where lwasm writes none (or none where it writes
// some) show up.
std::string assembled(const asm_result& r) {
    // Builds a string in the format of the expected bytes. Each run of written addresses opens one
    // "@addr:" group, each byte follows as " XX", and every group after the first is preceded by a
    // space. For example, bytes written only at $1000 and $1005 give "@1000: 01 @1005: 02". So a
    // byte written, or left unwritten, at the wrong address changes the text even when the values
    // agree.
    std::string out;
    char buffer[16];
    // long, not uint16_t, so the loop can reach 0x10000 and stop.
    for (long a = 0; a < 0x10000; ++a) {
        if (!r.written[size_t(a)]) continue;
        // a == 0 is tested first so that a - 1 is never taken at address 0. Any other address
        // opens a group only when the one before it was not written.
        if (a == 0 || !r.written[size_t(a - 1)]) {
            // Sixteen characters hold the longest header, " @FFFF:", with its terminator. %lX
            // matches the long address.
            std::snprintf(buffer, sizeof buffer, "%s@%04lX:", out.empty() ? "" : " ", a);
            out += buffer;
        }
        // Each written byte becomes a space and two uppercase hex digits.
        std::snprintf(buffer, sizeof buffer, " %02X", r.memory[size_t(a)]);
        out += buffer;
    }
    return out;
}

// One source with the bytes lwasm gives it. The name labels a failure through SCOPED_TRACE.
struct lwasm_case {
    const char* name;
    const char* source;
    // Written in assembled()'s format, so the comparison also checks which addresses were written.
    const char* expected;  // lwasm 4.18's bytes
};

// lwasm 4.18
const lwasm_case lwasm_cases[] = {
    {"text after the operand is a comment", " ORG $1000\n LDY #T22 +T2\nT22 EQU 5\nT2 EQU 1\n", "@1000: 10 8E 00 05"},
    {"a space before a comma ends the list", " ORG $1000\n FCB 1 ,2\n", "@1000: 01"},
    {"an offset written as 0 is a 5-bit (indirect: 8-bit) zero", " ORG $1000\n LDA 0,X\n LDA [0,Y]\n LDA ,U\n", "@1000: A6 00 A6 B8 00 A6 C4"},
    {"a symbol worth 0 is the no-offset form", " ORG $1000\nz EQU 0\n LDA z,X\n LDA [z,S]\n", "@1000: A6 84 A6 F4"},
    {"forward address: extended", " ORG $1000\n LDA zp\nzp EQU $12\n", "@1000: B6 00 12"},
    {"forward offset: 16 bits", " ORG $1000\n LDA o,X\n LDA [o,Y]\n LDA z,U\no EQU 3\nz EQU 0\n", "@1000: A6 89 00 03 A6 B9 00 03 A6 C9 00 00"},
    {"a symbol defined from a later one counts as forward", " ORG $1000\nzp EQU later-1\n LDA zp\nlater EQU $13\n", "@1000: B6 00 12"},
    {"PCR to a later label: 16 bits", " ORG $1000\n LEAX data,PCR\ndata FCB 1\n", "@1000: 30 8D 00 00 01"},
    {"label,PCR on the label's own line: 16 bits", " ORG $1000\nhere LEAX here,PCR\n LEAX *,PCR\n", "@1000: 30 8D FF FC 30 8C FD"},
    {"the line's own label is forward: extended", " ORG $0010\nhere LDA here\n", "@0010: B6 00 10"},
    {"the line's own label as an offset: 16 bits", " ORG $0010\nhere LDA here,X\n", "@0010: A6 89 00 10"},
    {"< outside the direct page takes the low byte", " ORG $1000\n SETDP $D0\n LDA <$C00D\n LDA <far\nfar EQU $3040\n", "@1000: 96 0D 96 40"},
    {"* before an operand means direct", " ORG $1000\n JMP *+3\n LDA *\n LDX *+2\n", "@1000: 0E 03 96 02 9E 02"},
    {"bitwise operators share one level, from the left", " ORG $1000\n FCB 6^3&5,1|2&3,12&6|1,5!2\n FCB 1&&0||1,2+3*4-1\n", "@1000: 05 03 05 07 01 0D"},
    {"ALIGN without a value writes zeros", " ORG $1000\n FCB 1\n ALIGN 4\n FCB 2\n", "@1000: 01 00 00 00 02"},
    {"local labels with @ end at a blank line", " ORG $1000\na NOP\nloop@ BRA loop@\nb NOP\n BRA loop@\n\nloop@ BRA loop@\n", "@1000: 12 20 FE 12 20 FB 20 FE"},
    {"local labels with ? and $", " ORG $1000\nx? NOP\n BRA x?\n\nx? BRA x?\ny$ BRA y$\n", "@1000: 12 20 FD 20 FE 20 FE"},
    {"macros with arguments and local labels", " ORG $1000\nm MACRO\n LDA #\\1\nl@ LDB #\\2\n BRA l@\n ENDM\n m 5,6\n m 7,8\n", "@1000: 86 05 C6 06 20 FC 86 07 C6 08 20 FC"},
    {"macro name and all arguments", " ORG $1000\nn MACRO\n FCB \\*\n FCC /\\0/\n FCB {2},9\n ENDM\n n 1,2,3\n", "@1000: 01 02 03 6E 1D"},
    {"macros in macros", " ORG $1000\nin MACRO\n FCB \\1\n ENDM\nout MACRO\n in \\2\n in \\1\n ENDM\n out 1,2\n", "@1000: 02 01"},
    {". is the current address", " ORG $1000\n FDB .\n FDB .+1\n", "@1000: 10 00 10 03"},
    {"listing directives", " ORG $1000\n NAM prog\n TTL title\n PAG\n SPC 2\n PAGE\n OPT l\n NOP\n", "@1000: 12"},
    {"data directives and their aliases", " ORG $1000\n FCN /AB/\n FQB $12345678\n BSZ 2\n .DB 1\n .DW 2\n .ASCII /x/\n FCS /AB/\n ZMD 1\n .BYTE 3\n .WORD 4\n .ASCIZ /y/\n .QUAD 5\n FCB 9\n", "@1000: 41 42 00 12 34 56 78 00 00 01 00 02 78 41 C2 00 00 03 00 04 79 00 00 00 00 05 09"},
    {"RMD reserves words", " ORG $1000\n FCB 1\n RMD 2\n FCB 2\n", "@1000: 01 @1005: 02"},
    {"FCC with byte values after it", " ORG $1000\n PRAGMA m80ext\n FCC \"AB\",13,0\n", "@1000: 41 42 0D 00"},
    {"two-character constants", " ORG $1000\n LDD #\"AB\n FDB \"CD\n", "@1000: CC 41 42 43 44"},
    {"number forms", " ORG $1000\n FCB @17,17Q,0FFH,101B,&12,17O\n", "@1000: 0F 0F FF 05 0C 0F"},
    {"boolean operators and unary ^", " ORG $1000\n FCB 2^3,^1&$FF,1&&2,0||3\n", "@1000: 01 FE 01 01"},
    {"# comment lines, ! labels, name = value", " ORG $1000\n# line\n! NOP\nq = 5\nr=6\n FCB q,r\n", "@1000: 12 05 06"},
    {"an ENDC that closes nothing is passed over", " ORG $1000\n NOP\n ENDC\n NOP\n", "@1000: 12 12"},
    {"line numbers in front", " ORG $1000\n0010  NOP\n0020 here LDA #1\n", "@1000: 12 86 01"},
    {"REORG", " FCB 1\n* gap\n ORG $2000\n FCB 2\n REORG\n FCB 3\n", "@0000: 01 03 @2000: 02"},
    {"pragma 6800compat", " ORG $1000\n PRAGMA 6800compat\n INX\n DEX\n TAB\n ABA\n CLC\n SEI\n WAI\n", "@1000: 30 01 30 1F 1F 89 4D 34 04 AB E0 1C FE 1A 10 3C FF"},
    {"pragma 6809conv", " ORG $1000\n PRAGMA 6809conv\n ASRD\n CLRD\n NEGD\n TSTD\n", "@1000: 47 56 4F 5F 43 53 83 FF FF ED 7E"},
    {"pragma qrts", " ORG $1000\n PRAGMA qrts\n BMI ?RTS\n NOP\n BNE ?RTS\n TST $10\n RTS\n BEQ ?RTS\n", "@1000: 2A 01 39 12 26 FC 0D 10 39 27 FD"},
    {"pragma autobranchlength", " ORG $1000\n PRAGMA autobranchlength\n BNE fwd\nfwd NOP\nback NOP\n BNE back\n LBRA back\n BRA far\n RMB 200\nfar BRA >back\n", "@1000: 10 26 00 00 12 12 26 FD 20 FB 16 00 C8 @10D5: 16 FF 2D"},
    {"pragma pcaspcr", " ORG $1000\n PRAGMA pcaspcr\n LDA 1,PC\n", "@1000: A6 8D EF FD"},
    {"pragma noindex0tonone", " ORG $1000\n PRAGMA noindex0tonone\nz EQU 0\n LDA z,X\n LDA [z,X]\n", "@1000: A6 00 A6 98 00"},
    {"pragma noforwardrefmax", " ORG $1000\n PRAGMA noforwardrefmax\n LDA zp\n LDA o,X\nzp EQU $12\no EQU 3\n", "@1000: 96 12 A6 03"},
    {"OPT passes over pragmas it does not know", " ORG $1000\n OPT frobnicate,c\n NOP\n", "@1000: 12"},
    {"*PRAGMAPUSH and *PRAGMAPOP", " ORG $1000\n *PRAGMAPUSH 6800compat\n PRAGMA 6800compat\n INX\n *PRAGMAPOP 6800compat\n PRAGMA noforwardrefmax\n LDA zp\nzp EQU $12\n", "@1000: 30 01 96 12"},
};

// Each case must assemble without error and write exactly its expected bytes at exactly its
// expected addresses. The text after << is evaluated only when the assertion fails, so errors[0]
// is read only for a failed assembly. ASSERT stops the whole test at the first such case, while
// EXPECT_EQ lets every byte mismatch be reported.
TEST(LwasmSources, GiveLwasmsBytes) {
    for (const lwasm_case& c : lwasm_cases) {
        SCOPED_TRACE(c.name);
        // This file name is the one the error and warning messages carry.
        const asm_result r = asm_assemble(c.source, "l.asm");
        ASSERT_TRUE(r.ok) << r.errors[0];
        EXPECT_EQ(assembled(r), c.expected);
    }
}

// The forms lwasm has that this assembler took later, each with lwasm
// 4.18's bytes.
const lwasm_case lwasm_forms[] = {
    {"anonymous labels back and ahead", " ORG $1000\n! NOP\n BRA <\n BRA >\n NOP\n! NOP\n", "@1000: 12 20 FD 20 01 12 12"},
    {"a ! line's own label is neither < nor >", " ORG $1000\n! NOP\n! BRA <\n! BRA >\n! NOP\n", "@1000: 12 20 FD 20 00 12"},
    {"anonymous labels in a macro, each expansion its own",
     " ORG $1000\nm MACRO\n! DECA\n BNE <\n BEQ >\n ENDM\n m\n NOP\n! NOP\n m\n!\n NOP\n",
     "@1000: 4A 26 FD 27 01 12 12 4A 26 FD 27 00 12"},
    {"anonymous labels across local blocks", " ORG $1000\nx@ NOP\n! NOP\n\n BRA <\n BRA >\n\n! NOP\n", "@1000: 12 12 20 FD 20 00 12"},
    {"anonymous labels as values", " ORG $1000\n! NOP\n LDX #<\n LDX #>\n FDB <,>\n! NOP\n",
     "@1000: 12 8E 10 00 8E 10 0B 10 00 10 0B 12"},
    {"m80ext: 'AB in 16-bit immediates", " ORG $1000\n PRAGMA m80ext\n LDD #'FN\n LDX #'AB'\n LDX #'F'\n LDA #'F\n CMPU #\"HI\"\n",
     "@1000: CC 46 4E 8E 41 42 8E 46 27 86 46 11 83 48 49"},
    {"two-character constants with a closing quote", " ORG $1000\n FDB \"AB\"\n LDD #\"CD\n", "@1000: 41 42 CC 43 44"},
    {"cescapes", " ORG $1000\n PRAGMA cescapes\n FCC \"a\\r\\n\\t\\x41\\101\\0\"\n FCN /\\a\\b\\f\\v/\n FCS /\\\\\\e\\12x/\n",
     "@1000: 61 0D 0A 09 41 41 00 07 08 0C 0B 00 5C 5C 0A F8"},
    {"without cescapes a backslash is a backslash", " ORG $1000\n FCC \"a\\r\\n\"\n", "@1000: 61 5C 72 5C 6E"},
    {"# opens a comment in the operation field", " ORG $1000\n\t\t#LDA\tPIA0+3\nlab #LDA 3\n FDB lab\n", "@1000: 10 00"},
    {"ORG back over assembled bytes: the later byte wins", " ORG $1000\n JMP $1234\n ORG $1001\n FCB $56\n", "@1000: 7E 56 34"},
    {"IFP1 and IFP2: both assembled", " ORG $1000\n IFP1\n FCB 1\n ELSE\n FCB 2\n ENDC\n IFP2\n FCB 3\n ENDC\n", "@1000: 01 03"},
    {"STRUCT offsets and sizeof",
     " ORG $1000\npt STRUCT\nx RMB 2\ny RMB 1\n ENDSTRUCT\nrec STRUCT\na RMB 1\np pt\nb RMD 1\n ENDSTRUCT\n"
     " FCB sizeof{pt},pt.x,pt.y,sizeof{rec},rec.p,rec.p.y,rec.b,sizeof{rec.p}\nv rec\n FDB v,v.p.y,v.b\n LDA rec.b,X\n LDA pt.x,Y\n",
     "@1000: 03 00 02 06 01 03 04 03 @100E: 10 08 10 0B 10 0C A6 04 A6 A4"},
    {"pragma shadow: a macro in an instruction's or directive's place",
     " ORG $1000\n PRAGMA shadow\nlda MACRO\n FCB \\1\n ENDM\n lda 5\n PRAGMA noshadow\n lda 5\nfcb MACRO\n FDB \\1\n ENDM\n"
     " PRAGMA shadow\n fcb 7\n",
     "@1000: 05 96 05 00 07"},
    {"pragma symbolnocase", " ORG $1000\n PRAGMA symbolnocase\nFoo NOP\n PRAGMA nosymbolnocase\n FDB foo,FOO,Foo\n FDB later,LATER\n"
     " PRAGMA symbolnocase\nLater NOP\n",
     "@1000: 12 10 00 10 00 10 00 10 0B 10 0B 12"},
    {"pragma symbolnocase: SET in another case sets the same symbol", " ORG $1000\n PRAGMA symbolnocase\nv SET 1\nV SET 2\n FCB v,V\n",
     "@1000: 02 02"},
    {"pragma nooutput: the address moves, nothing is written", " ORG $1000\n PRAGMA nooutput\n LDA #1\n PRAGMA output\nx FCB 2\n FDB x\n",
     "@1002: 02 10 02"},
    {"pragma newsource: spaces inside operands",
     " ORG $1000\n PRAGMA newsource\n LDA # 1 + 2\n FCB 1 , 2 ; c\n FCB 3;c\n LDX 3 , Y\n PSHS A , B\n LDA #' \n FCC \"a b\"\n"
     " PRAGMA nonewsource\n FCB 1 , 2\n",
     "@1000: 86 03 01 02 03 AE 23 34 06 86 20 61 20 62 01"},
    {"pragma emuext", " ORG $1000\n PRAGMA emuext\n BREAK\n LOG\n FDB 0\n", "@1000: 11 3E 10 3E 00 00"},
    {"pragma testmode", " ORG $1000\n PRAGMA testmode\n LDA #1 ;.8601\n FDB * ;.1002\n FROB 1 ;.E:32\n NOP ;.12\n",
     "@1000: 86 01 10 02 12"},
    {"pragma testmode: a line that fails as expected writes nothing",
     " ORG $1000\n PRAGMA testmode\n FCB 1 ;.01\n LDA nowhere ;.E:53\n FCC \"ab\" ;.6162\n NOP\n", "@1000: 01 @1004: 61 62 12"},
    {"pragma 6309conv leaves 6809conv's instructions", " ORG $1000\n PRAGMA 6309conv,6809conv\n ASRD\n TSTD\n", "@1000: 47 56 ED 7E"},
    {"pragma nolist", " ORG $1000\n PRAGMA nolist\nhid NOP\n PRAGMA list\nshown FDB hid\n", "@1000: 12 10 00"},
    {"STRUCT with ENDS and RMQ", " ORG $1000\ns STRUCT\nw RMQ 1\nq RMB 3\n ENDS\n FCB s.q,sizeof{s}\n", "@1000: 04 07"},
};

// The same check as above, run over the later forms; it again stops at the first source that fails
// to assemble.
TEST(LwasmSources, LaterFormsGiveLwasmsBytes) {
    for (const lwasm_case& c : lwasm_forms) {
        SCOPED_TRACE(c.name);
        const asm_result r = asm_assemble(c.source, "l.asm");
        ASSERT_TRUE(r.ok) << r.errors[0];
        EXPECT_EQ(assembled(r), c.expected);
    }
}

// Pragma nolist, as lwasm: the lines under it that assemble no bytes stay
// out of the listing, and the symbols defined under it out of the symbol
// table and the symbol file.
TEST(LwasmSources, NolistHidesLinesAndSymbols) {
    const asm_result r = asm_assemble(
        " ORG $1000\n PRAGMA nolist\nhid NOP\nquiet EQU 5\n* hidden remark\n PRAGMA list\nshown FDB hid\n* seen remark\n", "n.asm");
    // The source assembles under nolist as it would anywhere else. NOP at $1000 is one byte, which
    // puts shown at $1001, and FDB hid resolves, since the assembly is ok.
    ASSERT_TRUE(r.ok) << r.errors[0];
    // Both names defined under nolist are left out of the symbol table, although FDB hid still
    // uses hid's value.
    EXPECT_EQ(r.symbols.count("hid"), 0u);
    EXPECT_EQ(r.symbols.count("quiet"), 0u);
    EXPECT_EQ(r.symbols.at("shown"), 0x1001);
    // The symbol file has a single "name EQU $hex" line, for shown only.
    EXPECT_EQ(asm_symbol_file(r), "shown EQU $1001\n");
    // hid NOP assembled a byte, so it is listed even under nolist.
    EXPECT_NE(r.listing.find("hid NOP"), std::string::npos);
    EXPECT_EQ(r.listing.find("quiet"), std::string::npos);
    EXPECT_EQ(r.listing.find("hidden remark"), std::string::npos);
    EXPECT_EQ(r.listing.find("PRAGMA"), std::string::npos);
    EXPECT_NE(r.listing.find("shown FDB hid"), std::string::npos);
    EXPECT_NE(r.listing.find("seen remark"), std::string::npos);
}

// What lwasm warns about, or takes where this assembler used to refuse it,
// is a warning that names the line: the bytes are still lwasm's.
TEST(LwasmSources, WarningsNameTheLines) {
    const asm_result overlap = asm_assemble(" ORG $1000\n JMP $1234\n ORG $1001\n FCB $56\n IFP1\n ENDC\n", "w.asm");
    ASSERT_TRUE(overlap.ok);
    // Exactly two warnings, in source order. Each names the later line, and the overlap also names
    // the line that wrote first.
    ASSERT_EQ(overlap.warnings.size(), 2u);
    EXPECT_EQ(overlap.warnings[0],
              "w.asm:4: warning: address $1001 is assembled twice (first at w.asm:2); the later bytes are kept, as lwasm does");
    EXPECT_EQ(overlap.warnings[1], "w.asm:5: warning: IFP1 is not supported: its lines are assembled (as lwasm does)");
    // For an image laid out by ORG (the system ROM, the cartridges) the
    // overlap is the layout mistake it usually is there.
    asm_options strict;
    strict.overlap_is_error = true;
    const asm_result refused = asm_assemble(" ORG $F19C\n FDB 1,2\n ORG $F19E\n NOP\n", "w.asm", strict);
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0], "w.asm:4: error: address $F19E is assembled twice (first at w.asm:2)");
}

// INCLUDEBIN: the file's bytes as they are (a zero, $FF, CR LF and ^Z among
// them), found as INCLUDE finds files; lwasm 4.18's bytes.
TEST(LwasmSources, IncludebinTakesAFilesBytes) {
    // AFTERGLOW_SOURCE_DIR joins the path by string-literal concatenation, so it must expand to a
    // string literal.
    asm_options options;
    options.include_dirs = {AFTERGLOW_SOURCE_DIR "/tests/tools/fixtures"};
    // The first INCLUDEBIN writes the file's six bytes at $1000 to $1005, so end is $1006 and FDB
    // data,end gives 10 00 10 06 at $1006. The quoted name, at $100A, finds the same file and
    // gives the same six bytes.
    const asm_result r = asm_assemble(" ORG $1000\ndata INCLUDEBIN six_bytes.bin\nend FDB data,end\n INCLUDEBIN \"six_bytes.bin\"\n", "b.asm", options);
    ASSERT_TRUE(r.ok) << r.errors[0];
    EXPECT_EQ(assembled(r), "@1000: 00 FF 41 0D 0A 1A 10 00 10 06 00 FF 41 0D 0A 1A");
    // A file not found in the include directories is one error, naming the file as written.
    const asm_result missing = asm_assemble(" INCLUDEBIN none.bin\n", "b.asm", options);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], "b.asm:1: error: cannot open binary file 'none.bin'");
    // With allow_include off, the existing file is refused too; the other options stay as they
    // were.
    options.allow_include = false;
    const asm_result refused = asm_assemble(" INCLUDEBIN six_bytes.bin\n", "b.asm", options);
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0], "b.asm:1: error: INCLUDEBIN is not allowed here ('six_bytes.bin')");
}

// The new forms' mistakes, each named.
TEST(LwasmSources, MistakesInTheLaterForms) {
    // Each source must fail, and its first error must be the given message; any later errors are
    // not checked.
    const struct {
        const char* name;
        const char* source;
        const char* message;
    } cases[] = {
        {"< with no ! before", " ORG $1000\n BRA <\n! NOP\n", "t.asm:2: error: no anonymous label ('!') before this line for '<'"},
        {"> with no ! after", "! NOP\n BRA >\n", "t.asm:2: error: no anonymous label ('!') after this line for '>'"},
        {"<< is not lwasm's", "! NOP\n BRA <<\n",
         "t.asm:2: error: syntax error: '<<' is not an anonymous label reference (lwasm takes only '<' and '>')"},
        {"'A in a 16-bit operand under m80ext", " PRAGMA m80ext\n LDX #'F\n",
         "t.asm:2: error: syntax error: ' needs two characters in a 16-bit operand under pragma m80ext"},
        {"'AB without m80ext", " LDD #'FN\n", "t.asm:1: error: syntax error: unexpected 'N'"},
        {"\\x without digits", " PRAGMA cescapes\n FCC /\\xg/\n", "t.asm:2: error: syntax error: \\x needs hex digits"},
        {"STRUCT left open", "s STRUCT\nx RMB 1\n", "t.asm:1: error: STRUCT without ENDSTRUCT"},
        {"ENDSTRUCT alone", " ENDSTRUCT\n", "t.asm:1: error: ENDSTRUCT without STRUCT"},
        {"code inside STRUCT", "s STRUCT\n FCB 1\n ENDS\n", "t.asm:2: error: only RMB, RMD, RMQ and structure names go inside STRUCT, not FCB"},
        {"STRUCT without a name", " STRUCT\n ENDS\n", "t.asm:1: error: STRUCT needs a name in the label field"},
        {"sizeof of what is no structure", "s STRUCT\nx RMB 1\n ENDS\n FCB sizeof{s.x}\n", "t.asm:4: error: undefined symbol 'sizeof{s.x}'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const asm_result r = asm_assemble(c.source, "t.asm");
        EXPECT_FALSE(r.ok);
        // Ends the test before errors[0] would be read from an empty vector.
        ASSERT_FALSE(r.errors.empty());
        EXPECT_EQ(r.errors[0], c.message);
    }
}

TEST(LwasmSources, LocalLabelsStayInTheirBlock) {
    const asm_result r = asm_assemble(" ORG $1000\nloop@ NOP\n\n BRA loop@\n", "l.asm");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "l.asm:4: error: undefined symbol 'loop@'");
    // Nor are they in the symbol table: no other block can reach them.
    const asm_result ok = asm_assemble(" ORG $1000\nmain NOP\nloop@ BRA loop@\n", "l.asm");
    ASSERT_TRUE(ok.ok);
    // Only one symbol: main is there, while loop@ is not, though it is defined and used in main's
    // block.
    EXPECT_EQ(ok.symbols.size(), 1u);
    EXPECT_EQ(ok.symbols.count("main"), 1u);
}

TEST(LwasmSources, DefinesAndPragmasFromTheCommandLine) {
    asm_options options;
    options.defines = {{"DEBUG", 1}, {"LEVEL", 3}};
    options.pragmas = {"6800compat", "noforwardrefmax"};
    // lwasm 4.18 with -DDEBUG -DLEVEL=3 --pragma=6800compat,noforwardrefmax
    const asm_result r = asm_assemble(" ORG $1000\n IFDEF DEBUG\n FCB LEVEL\n ENDC\n INX\n LDA zp\nzp EQU $12\n", "d.asm", options);
    ASSERT_TRUE(r.ok) << r.errors[0];
    EXPECT_EQ(assembled(r), "@1000: 03 30 01 96 12");
    EXPECT_EQ(asm_pragma_error("6800COMPAT"), "");
    EXPECT_EQ(asm_pragma_error("noforwardrefmax"), "");
    EXPECT_EQ(asm_pragma_error("frob"), "unknown pragma 'frob'");
    EXPECT_EQ(asm_pragma_error("cescapes"), "");
    EXPECT_EQ(asm_pragma_error("export"), "pragma 'export' is only for object files (lwasm's --format=obj), which are not supported");
    // Turning off what is not supported, or on what is always so, is fine.
    EXPECT_EQ(asm_pragma_error("noexport"), "");
    EXPECT_EQ(asm_pragma_error("shadow"), "");
    EXPECT_EQ(asm_pragma_error("symbolcase"), "");
    EXPECT_EQ(asm_pragma_error("6809"), "");
    // 6809 is accepted but no6809 is refused, and the message gives the CPU as the reason.
    EXPECT_EQ(asm_pragma_error("no6809"), "pragma 'no6809' is not supported: the console's CPU is an MC6809");
}

TEST(LwasmSources, EndInAnIncludedFileAndIncl) {
    const std::string dir = testing::TempDir();
    // Each std::ofstream is a temporary, destroyed at the end of its statement. That flushes and
    // closes the file before asm_assemble_file opens it.
    std::ofstream(dir + "lwasm_inner.asm") << " FCB 2\n END\n FCB 3\n";
    std::ofstream(dir + "lwasm_outer.asm") << " ORG $1000\n FCB 1\n INCL lwasm_inner.asm\n FCB 4\n";
    // lwasm 4.18: END in an included file ends the whole assembly.
    const asm_result r = asm_assemble_file(dir + "lwasm_outer.asm");
    ASSERT_TRUE(r.ok) << r.errors[0];
    // FCB 1 goes at $1000 and FCB 2 from the included file at $1001. END there then ends
    // everything, so neither FCB 3 nor the outer FCB 4 is assembled.
    EXPECT_EQ(assembled(r), "@1000: 01 02");
    // With pragma m80ext it ends the included file only (as the Motorola
    // assembler does; lwasm 4.18 itself crashes on this source).
    asm_options m80;
    m80.pragmas = {"m80ext"};
    const asm_result ended = asm_assemble_file(dir + "lwasm_outer.asm", m80);
    ASSERT_TRUE(ended.ok) << ended.errors[0];
    // Under m80ext, END ends only lwasm_inner.asm: FCB 3 after it is skipped, and the outer FCB 4
    // lands at $1002.
    EXPECT_EQ(assembled(ended), "@1000: 01 02 04");
}

// What is still not supported says what it is, never different bytes.
TEST(LwasmSources, WhatIsNotSupportedIsNamed) {
    const struct {
        const char* name;
        const char* source;
        const char* message;
    } cases[] = {
        {"sections", " SECTION code\n", "t.asm:1: error: directive SECTION is not supported"},
        {"OS-9 directives outside --format=os9", " OS9 $8C\n", "t.asm:1: error: directive OS9 is only for OS-9 modules (--format=os9)"},
        {"exports", " EXPORT start\n", "t.asm:1: error: directive EXPORT is not supported"},
        {"HD6309 instructions", " LDW #1\n", "t.asm:1: error: HD6309 instruction 'LDW' is not supported: the console's CPU is an MC6809"},
        {"a 6800 instruction without its pragma", " INX\n",
         "t.asm:1: error: unknown operation 'INX' (a 6800 instruction: PRAGMA 6800compat takes it)"},
        {"a convenience instruction without its pragma", " CLRD\n", "t.asm:1: error: unknown operation 'CLRD' (PRAGMA 6809conv takes it)"},
        {"an object-file pragma", " PRAGMA undefextern\n",
         "t.asm:1: error: pragma 'undefextern' is only for object files (lwasm's --format=obj), which are not supported"},
        {"an object-file pragma in OPT", " OPT importundefexport\n",
         "t.asm:1: error: pragma 'importundefexport' is only for object files (lwasm's --format=obj), which are not supported"},
        {"an HD6309 convenience instruction", " PRAGMA 6309conv\n ASRQ\n",
         "t.asm:2: error: HD6309 instruction 'ASRQ' is not supported: the console's CPU is an MC6809 (PRAGMA 6309conv gives "
         "HD6309 code for it)"},
        {"6309conv's instructions without it", " LSLE\n", "t.asm:1: error: unknown operation 'LSLE'"},
        {"emuext's instructions without it", " BREAK\n", "t.asm:1: error: unknown operation 'BREAK' (PRAGMA emuext takes it)"},
        {"newsource: two terms without an operator", " PRAGMA newsource\n FCB 1 2\n", "t.asm:2: error: syntax error: unexpected '2'"},
        {"newsource: a comment needs ';'", " PRAGMA newsource\n NOP hello\n", "t.asm:2: error: syntax error: unexpected 'hello'"},
        {"newsource: no line numbers", " PRAGMA newsource\n0010 NOP\n", "t.asm:2: error: syntax error: bad label"},
        {"symbolnocase: a name twice in two cases", " PRAGMA symbolnocase\nFoo NOP\n PRAGMA nosymbolnocase\nfoo NOP\n",
         "t.asm:4: error: duplicate symbol 'foo'"},
        {"symbolnocase: a later name in another case", "Foo NOP\n PRAGMA symbolnocase\nfoo NOP\n",
         "t.asm:3: error: duplicate symbol 'foo'"},
        {"without symbolnocase case counts", "Foo NOP\n FDB foo\n", "t.asm:2: error: undefined symbol 'foo'"},
        {"testmode: other bytes than the comment says", " PRAGMA testmode\n LDA #1 ;.8602\n",
         "t.asm:2: error: testmode: incorrect assembly"},
        {"testmode: an error expected", " PRAGMA testmode\n NOP ;.E:32\n",
         "t.asm:2: error: testmode: expected error 32 but assembled OK"},
        {"testmode: a directive's bytes", " PRAGMA testmode\n FCB 1 ;.0102\n", "t.asm:2: error: testmode: incorrect assembly (wrong length)"},
        {"the 6309 pragma", " PRAGMA 6309\n", "t.asm:1: error: pragma '6309' is not supported: the console's CPU is an MC6809"},
        {"an unknown pragma", " PRAGMA frob\n", "t.asm:1: error: unknown pragma 'frob'"},
        {"pragma conditionals", " IFPRAGMA m80ext\n ENDC\n", "t.asm:1: error: directive IFPRAGMA is not supported"},
        {"ENDM alone", " ENDM\n", "t.asm:1: error: ENDM without MACRO"},
        {"a macro left open", " NOP\nm MACRO\n NOP\n", "t.asm:2: error: MACRO without ENDM"},
        {"a macro without a name", " MACRO\n ENDM\n", "t.asm:1: error: MACRO needs a name in the label field"},
        {"a macro defined twice", "m MACRO\n ENDM\nm MACRO\n ENDM\n", "t.asm:3: error: duplicate macro 'm'"},
        {"a macro named as an instruction", "lda MACRO\n ENDM\n",
         "t.asm:1: error: macro 'lda' has the name of an instruction (PRAGMA shadow lets it take its place)"},
        {"a macro that calls itself", "m MACRO\n m\n ENDM\n m\n", "t.asm:4: error: macros nested too deeply"},
        {"a macro used before its definition", " m\nm MACRO\n ENDM\n", "t.asm:1: error: unknown operation 'M'"},
        {"ERROR", " ERROR too big\n", "t.asm:1: error: ERROR too big"},
        {"REORG before any ORG", " REORG\n", "t.asm:1: error: REORG without an earlier ORG"},
        {"?RTS with nothing to return through", " PRAGMA qrts\n BRA ?RTS\n",
         "t.asm:2: error: ?RTS with no RTS within 128 bytes before it needs a short conditional branch"},
        {"a two-character constant cut short", " FDB \"A\n", "t.asm:1: error: syntax error: \" needs two characters"},
        {"a digit beyond the base", " FCB 19Q\n", "t.asm:1: error: syntax error: bad number"},
    };
    // The same check as in MistakesInTheLaterForms: each source fails, and its first error is the
    // given message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const asm_result r = asm_assemble(c.source, "t.asm");
        EXPECT_FALSE(r.ok);
        ASSERT_FALSE(r.errors.empty());
        EXPECT_EQ(r.errors[0], c.message);
    }
}

// Macros that each use the next one twice: 2^24 lines if nothing stopped
// them. An error, not a hang.
// A macro source that runs into a limit (doubling past the expansion
// budget, or using itself) is one error at the line that reached it, not
// one for every line of every expansion around it. Nesting stops only the
// expansion that went too deep: a macro used after it expands as usual (the
// budget is the whole pass's, so after the doubling none would).
TEST(LwasmSources, MacrosThatRunAwayAreOneError) {
    std::string doubling;
    for (int k = 0; k < 24; ++k) {
        const std::string next = std::to_string(k + 1);
        doubling += 'm';
        doubling += std::to_string(k);
        doubling += " MACRO\n m";
        doubling += next;
        doubling += "\n m";
        doubling += next;
        doubling += "\n ENDM\n";
    }
    doubling += "m24 MACRO\n SPC\n ENDM\n ORG $1000\n m0\n";
    // line is where the single error must be. macros_after appends a macro used after the runaway
    // one and checks that it still expanded.
    struct runaway_case {
        const char* name;
        std::string source;
        int line;
        const char* error;
        bool macros_after;
    };
    const runaway_case cases[] = {
        {"doubling", doubling, 24 * 4 + 5, "macros expand to more than 200000 lines", false},
        {"using itself", " ORG $1000\nself MACRO\n NOP\n self\n self\n ENDM\n self\n", 7, "macros nested too deeply", true},
        {"using each other", " ORG $1000\nping MACRO\n pong\n ENDM\npong MACRO\n NOP\n ping\n ENDM\n ping\n", 9,
         "macros nested too deeply", true},
    };
    for (const runaway_case& c : cases) {
        SCOPED_TRACE(c.name);
        // byte writes its argument at the label after, so after's address must be written and must
        // hold 7.
        const std::string source = c.macros_after ? c.source + "byte MACRO\n FCB \\1\n ENDM\nafter byte 7\n" : c.source;
        const asm_result r = asm_assemble(source, "t.asm");
        // Exactly one error for the whole runaway expansion.
        ASSERT_EQ(r.errors.size(), 1u) << r.errors[0] << "\n" << r.errors[1];
        EXPECT_EQ(r.errors[0], "t.asm:" + std::to_string(c.line) + ": error: " + c.error);
        if (c.macros_after) {
            // after must be in the symbol table before its address is used to index written and
            // memory.
            const auto at = r.symbols.find("after");
            ASSERT_NE(at, r.symbols.end());
            EXPECT_TRUE(r.written[size_t(at->second)]);
            EXPECT_EQ(r.memory[size_t(at->second)], 7);
        }
    }
}

// Code run past $FFFF fails on every line after: the first hundred errors
// are listed and the rest counted, rather than thousands of lines.
TEST(LwasmSources, ErrorsPastTheFirstHundredAreCounted) {
    std::string source = " ORG $FFFF\n";
    for (int k = 0; k < 300; ++k) source += " NOP\n";
    const asm_result r = asm_assemble(source, "t.asm");
    ASSERT_EQ(r.errors.size(), 101u);
    // rfind with a start of 0 looks only at position 0, so this is a prefix test; the text after
    // the prefix is not fixed here.
    EXPECT_EQ(r.errors[0].rfind("t.asm:3: error: ", 0), 0u) << r.errors[0];
    EXPECT_EQ(r.errors[99].rfind("t.asm:102: error: ", 0), 0u) << r.errors[99];
    // The summary carries the file name but no line number.
    EXPECT_EQ(r.errors[100], "t.asm: error: 199 more errors not shown");
    EXPECT_FALSE(r.ok);
}

// lwasm's OS-9 target: MOD's header (sync bytes, size, name offset, type,
// attributes, parity, exec offset, data size) at address 0 whatever came
// before, EMOD's CRC, OS9's SWI2 call; RMB, ORG and `.` in a module are the
// data address. lwasm 4.18 -9 --format=os9's bytes.
TEST(LwasmSources, Os9ModulesGiveLwasmsBytes) {
    // In the first case the module is 24 bytes, the size 00 18 in its header. The name offset 00
    // 0D points at FCS /Hi/, seen as 48 E9 with the last letter's top bit set. The exec offset 00
    // 0F points at LDA #1 (86 01), and the data size 01 00 is MOD's 256. OS9 $8C gives 10 3F 8C,
    // and the last three bytes are EMOD's CRC.
    const lwasm_case cases[] = {
        {"a program module", " MOD eom,name,$11,$81,start,256\nname FCS /Hi/\nstart LDA #1\n OS9 $8C\n CLRB\n EMOD\neom EQU *\n",
         "@0000: 87 CD 00 18 00 0D 11 81 30 00 0F 01 00 48 E9 86 01 10 3F 8C 5F EB 6D 01"},
        {"MOD starts again at 0", " ORG $100\n MOD eom,name,$11,$81,start,256\nname FCS /Hi/\nstart RTS\n EMOD\neom EQU *\n",
         "@0000: 87 CD 00 13 00 0D 11 81 3B 00 0F 01 00 48 E9 39 26 CA 2C"},
        {"data offsets from RMB, ORG and .",
         " ORG $400\n MOD eom,name,$11,$81,start,size\nname FCS /Prog/\n ORG 0\ncount RMB 2\nbuf RMB 16\nsize EQU .\n"
         "start LEAX buf,U\n LDD #count\n OS9 $06\n RTS\n EMOD\neom EQU *\n",
         "@0000: 87 CD 00 1D 00 0D 11 81 35 00 11 00 12 50 72 6F E7 30 42 CC 00 00 10 3F 06 39 9F F5 B3"},
    };
    // os9 turns on the OS-9 target that MOD, EMOD and OS9 need. In the third case, ORG 0 and RMB
    // inside the module count data addresses, so count is 0 and buf is 2. LEAX buf,U therefore
    // gives 30 42, a 5-bit offset from U, and size is 18, the 00 12 in the header.
    asm_options os9;
    os9.os9 = true;
    for (const lwasm_case& c : cases) {
        SCOPED_TRACE(c.name);
        const asm_result r = asm_assemble(c.source, "m.asm", os9);
        ASSERT_TRUE(r.ok) << r.errors[0];
        EXPECT_EQ(assembled(r), c.expected);
    }
    // Outside the OS-9 target the directives are refused, as lwasm refuses them.
    const asm_result refused = asm_assemble(cases[0].source, "m.asm");
    ASSERT_FALSE(refused.errors.empty());
    EXPECT_EQ(refused.errors[0], "m.asm:1: error: directive MOD is only for OS-9 modules (--format=os9)");
    const asm_result open = asm_assemble(" MOD 0,0,0,0,0,0\n NOP\n", "m.asm", os9);
    ASSERT_FALSE(open.errors.empty());
    EXPECT_EQ(open.errors[0], "m.asm:2: error: MOD without EMOD");
}

// A source that fills all of memory again and again is one error once it
// has written four times the address space in a pass, and stops there; up
// to that it assembles (the later bytes kept).
TEST(LwasmSources, WorkPerSourceIsCapped) {
    std::string source;
    // Four passes over all 65536 addresses write 4 * 65536 = 262144 bytes, exactly the cap. So
    // this still assembles, and every byte holds the last FILL's 4.
    for (int k = 0; k < 4; ++k) source += " ORG 0\n FILL " + std::to_string(k + 1) + ",65536\n";
    const asm_result edge = asm_assemble(source, "f.asm");
    ASSERT_TRUE(edge.ok) << edge.errors[0];
    EXPECT_EQ(edge.memory[0], 4);
    EXPECT_EQ(edge.memory[0xFFFF], 4);
    for (int k = 0; k < 300; ++k) source += " ORG 0\n FILL 1,65535\n";
    const asm_result over = asm_assemble(source, "f.asm");
    ASSERT_EQ(over.errors.size(), 1u);
    EXPECT_EQ(over.errors[0],
              "f.asm:10: error: more than 262144 bytes assembled in one pass (four times the address space): the same "
              "addresses written again and again");
}

// The passes together are capped too: a chain of EQUs defined further down
// settles one link per pass, and each pass fills most of memory again
// (under the cap of one pass). Six links settle under the cap, with the
// chain's value in every byte; seven pass it: one error, at the FILL that
// went over, and assembly stops.
TEST(LwasmSources, WorkOverThePassesIsCapped) {
    // chain(n) writes s1 EQU s2 up to sn EQU s(n+1), each defined from a later one, then s(n+1)
    // EQU 7. It then adds four ORG 0 / FILL s1,60000 pairs: 240000 bytes a pass, under the
    // one-pass cap of 262144.
    auto chain = [](int links) {
        std::string source;
        char line[32];
        for (int k = 1; k <= links; ++k) {
            // 32 characters are ample for the small link numbers used here.
            std::snprintf(line, sizeof line, "s%d EQU s%d\n", k, k + 1);
            source += line;
        }
        std::snprintf(line, sizeof line, "s%d EQU 7\n", links + 1);
        source += line;
        // FILL s1 fills with s1's value, which is 7 once the chain has settled.
        for (int k = 0; k < 4; ++k) source += " ORG 0\n FILL s1,60000\n";
        return source;
    };
    const asm_result under = asm_assemble(chain(6), "p.asm");
    ASSERT_TRUE(under.ok) << under.errors[0];
    // memory[0] and memory[59999] are the first and last bytes that a FILL of 60000 from address 0
    // writes.
    EXPECT_EQ(under.memory[0], 7);
    EXPECT_EQ(under.memory[59999], 7);
    const asm_result over = asm_assemble(chain(7), "p.asm");
    ASSERT_EQ(over.errors.size(), 1u);
    EXPECT_EQ(over.errors[0], "p.asm:14: error: more than 2097152 bytes assembled over the passes before the sizes settled");
}

}  // namespace
