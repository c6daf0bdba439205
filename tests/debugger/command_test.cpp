// The debugger's command language and symbol files, without a machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/runner/debug_command.h"
#include "tools/runner/runner.h"
#include "tools/runner/symbols.h"

namespace {

// Each case parses one line into a fresh debug_command and compares every field, so a stray value
// in an unused field also fails. Blank and comment lines succeed as debug_op::none instead of
// failing. The short forms b, s, x and q give the same ops as the full words. Counts take 0x hex,
// so "s 0x10" steps 16.
TEST(DebugParse, CommandsTakeTheirArguments) {
    // The expected result. args keeps address and register words as text, unresolved, because
    // debug_parse is given no symbols. count is the default when the line gives none: 1 for step
    // and watch, 0 for the other cases shown. access is a mask of DEBUG_WATCH_READ and
    // DEBUG_WATCH_WRITE. bytes holds only what follows '=' in a mem store.
    struct parse_case {
        const char* name;
        const char* line;
        debug_op op;
        std::vector<std::string> args;
        uint64_t count;
        uint8_t access;
        std::vector<uint8_t> bytes;
    };
    // The read/write/access word comes before the address and never lands in args. With no such
    // word, a watch covers writes to one byte. "reg pc START" keeps both words, leaving the label
    // for later.
    const parse_case cases[] = {
        {"blank line", "   ", debug_op::none, {}, 0, 0, {}},
        {"comment", "# stop at the poll", debug_op::none, {}, 0, 0, {}},
        {"break at a label", "break frame_start", debug_op::break_at, {"frame_start"}, 0, 0, {}},
        {"break by alias", "b $E000", debug_op::break_at, {"$E000"}, 0, 0, {}},
        {"step defaults to one", "step", debug_op::step, {}, 1, 0, {}},
        {"step in hex", "s 0x10", debug_op::step, {}, 16, 0, {}},
        {"watch defaults to writes", "watch lives", debug_op::watch, {"lives"}, 1, DEBUG_WATCH_WRITE, {}},
        {"watch reads of a range", "watch read $D000 16", debug_op::watch, {"$D000"}, 16, DEBUG_WATCH_READ, {}},
        {"watch both", "watch access $C800", debug_op::watch, {"$C800"}, 1,
         DEBUG_WATCH_READ | DEBUG_WATCH_WRITE, {}},
        {"watch the whole VIA window", "watch access $D000 4096", debug_op::watch, {"$D000"}, 4096,
         DEBUG_WATCH_READ | DEBUG_WATCH_WRITE, {}},
        {"until a frame", "until 120", debug_op::until, {}, 120, 0, {}},
        {"show registers", "reg", debug_op::reg, {}, 0, 0, {}},
        {"set a register to a label", "reg pc START", debug_op::reg, {"pc", "START"}, 0, 0, {}},
        {"dump memory", "mem $C800 32", debug_op::mem, {"$C800"}, 32, 0, {}},
        {"store bytes", "mem lives = 9 $FF", debug_op::mem, {"lives"}, 0, 0, {9, 0xFF}},
        {"disassemble around PC", "disas", debug_op::disas, {}, 0, 0, {}},
        {"disassemble at a label", "x reset 4", debug_op::disas, {"reset"}, 4, 0, {}},
        {"screen", "screen shot.png", debug_op::screen, {"shot.png"}, 0, 0, {}},
        {"quit", "q", debug_op::quit, {}, 0, 0, {}},
    };
    // ASSERT_TRUE returns from the whole test, so the first line that fails to parse also skips
    // every case after it; the parser's error text is printed with it.
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.name);
        debug_command got;
        std::string error;
        ASSERT_TRUE(debug_parse(c.line, got, error)) << error;
        EXPECT_EQ(got.op, c.op);
        EXPECT_EQ(got.args, c.args);
        EXPECT_EQ(got.count, c.count);
        EXPECT_EQ(got.access, c.access);
        EXPECT_EQ(got.bytes, c.bytes);
    }
}

// input shares its words with input scripts: "left b1" must give the same mask as the script line
// "1 left b1", whose leading 1 is the frame and whose one change is front(). Axes not named stay
// SCRIPT_NO_POT.
TEST(DebugParse, InputTakesTheInputScriptsWords) {
    debug_command got;
    std::string error;
    ASSERT_TRUE(debug_parse("input left b1", got, error)) << error;
    std::vector<script_change> script;
    script_error script_error;
    ASSERT_TRUE(script_parse("1 left b1\n", script, script_error));
    EXPECT_EQ(got.mask, script.front().mask);
    EXPECT_EQ(got.pot_x, SCRIPT_NO_POT);
    EXPECT_EQ(got.pot_y, SCRIPT_NO_POT);
    // got is reused here. A mask of BUTTON_2 alone shows that each parse replaces the earlier left
    // and b1 instead of adding to them.
    ASSERT_TRUE(debug_parse("input x=3 y=250 b2", got, error)) << error;
    EXPECT_EQ(got.mask, static_cast<uint32_t>(BUTTON_2));
    EXPECT_EQ(got.pot_x, 3);
    EXPECT_EQ(got.pot_y, 250);
    // Words with the p2- prefix fill mask2 and the pot2 fields, while b1 still goes to player one.
    // No p2-y is given, so pot2_y stays SCRIPT_NO_POT.
    ASSERT_TRUE(debug_parse("input p2-up p2-b3 p2-x=77 b1", got, error)) << error;
    EXPECT_EQ(got.mask, static_cast<uint32_t>(BUTTON_1));
    EXPECT_EQ(got.mask2, static_cast<uint32_t>(BUTTON_UP | BUTTON_3));
    EXPECT_EQ(got.pot2_x, 77);
    EXPECT_EQ(got.pot2_y, SCRIPT_NO_POT);
    ASSERT_TRUE(debug_parse("input none", got, error)) << error;
    EXPECT_EQ(got.mask, 0u);
    EXPECT_EQ(got.mask2, 0u);
    EXPECT_EQ(got.pot_x, SCRIPT_NO_POT);
    EXPECT_EQ(got.pot_y, SCRIPT_NO_POT);
}

// Each line must fail, and the error only has to contain the message, so the parser may add more
// text around it. "reg a" fails although a bare "reg" parses, and none is refused next to any
// other input word.
TEST(DebugParse, BadLinesNameWhatIsWrong) {
    struct bad_case {
        const char* name;
        const char* line;
        const char* message;  // part of the error
    };
    const bad_case cases[] = {
        {"unknown command", "jump $E000", "unknown command 'jump'"},
        {"break without an address", "break", "usage: break ADDR"},
        {"step zero", "step 0", "'0' is not a positive whole number"},
        {"step words", "step many", "'many' is not a positive whole number"},
        {"until without a frame", "until", "usage: until FRAME"},
        {"no such register", "reg q 1", "no register 'q'"},
        {"register without a value", "reg a", "usage: reg"},
        {"byte too big", "mem $C800 = 256", "'256' is not a byte"},
        {"nothing to store", "mem $C800 =", "no bytes after '='"},
        {"watch too much", "watch $C800 65537", "not a byte count"},
        {"delete a word", "delete all", "'all' is not a breakpoint"},
        {"continue with an argument", "continue 5", "continue takes no arguments"},
        {"unknown control", "input jump", "unknown word 'jump'"},
        {"none with others", "input none b1", "'none' cannot be combined"},
        {"pot out of range", "input x=999", "'x=999' is not a pot value (x=0 to x=255)"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        debug_command got;
        std::string error;
        EXPECT_FALSE(debug_parse(c.line, got, error));
        // find against npos is a substring test; on a miss the whole error is printed.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Each command must start an indented line of the help text exactly once. The second find begins
// one character past the first match, so a command listed twice is caught.
TEST(DebugParse, HelpListsEveryCommandOnce) {
    std::string help(1, '\n');  // every command's line starts after a newline
    help += debug_help();
    for (const char* command : {"help", "break ADDR", "watch [read|write|access]", "delete", "list", "step [N]", "next",
                                "finish", "continue", "frame", "until FRAME", "reg", "mem ADDR", "disas", "via",
                                "beam", "psg", "screen FILE.png", "input WORD", "quit"}) {
        SCOPED_TRACE(command);
        const std::string line_start = std::string("\n  ") + command;
        const size_t at = help.find(line_start);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(help.find(line_start, at + 1), std::string::npos);
    }
}

// A symbol file as afterglow-asm writes it: constants and labels alike, and
// constants beyond the address space in decimal (which name no address).
const char* const symbol_file =
    "GS_FLY EQU $0001\n"
    "ZT_LEFT EQU -120\n"
    "BIG_COUNT EQU 70000\n"
    "PB_IDLE EQU $0081\n"
    "VIA_IFR EQU $D00D\n"
    "FRAME_TOP EQU $E061\n"
    "frame_start EQU $E061\n"
    "lives EQU $C822\n"
    "terrain EQU $C830\n"
    "wait EQU $F19E\n";

// Parses the shared symbol text into a fresh table. EXPECT_TRUE is used because an ASSERT cannot
// return a value from this function. On failure the calling test goes on with whatever was parsed
// and fails on its lookups.
runner_symbols parsed_symbols() {
    runner_symbols s;
    std::string error;
    EXPECT_TRUE(runner_parse_symbols(symbol_file, s, error)) << error;
    return s;
}

// Only address operands become names: extended, indexed, PC-relative and branch targets, with a
// leading > kept. Immediate (#) and direct-page (<) operands stay numbers. So do addresses with no
// symbol, such as $C823, one past lives. $E061 is both FRAME_TOP and frame_start, and frame_start
// is the one expected.
TEST(DebugSymbols, DisassemblyShowsLabelsForAddressesOnly) {
    const runner_symbols s = parsed_symbols();
    struct symbolize_case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const symbolize_case cases[] = {
        {"call", "JSR   $E061", "JSR   frame_start"},
        {"label over a constant of the same value", "JMP   $E061", "JMP   frame_start"},
        {"data", "DEC   $C822", "DEC   lives"},
        {"indexed from a table", "LDA   $C830,X", "LDA   terrain,X"},
        {"PC-relative", "LEAX  $F19E,PCR", "LEAX  wait,PCR"},
        {"forced extended keeps its mark", "LDA   >$C822", "LDA   >lives"},
        {"immediate stays a number", "LDD   #$E061", "LDD   #$E061"},
        {"direct page stays a number", "BITA  <$0D", "BITA  <$0D"},
        {"no name for the address", "STA   $C823", "STA   $C823"},
        {"branch target", "BEQ   $F19E", "BEQ   wait"},
    };
    for (const symbolize_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runner_symbolize(s, c.text), c.expected);
    }
    // $C835 is terrain ($C830) plus 5, and an exact match gives the bare name. $0000 gives an
    // empty string even though GS_FLY sits one above it.
    EXPECT_EQ(runner_symbol_near(s, 0xC835, 255), "terrain+5");
    EXPECT_EQ(runner_symbol_near(s, 0xC830, 255), "terrain");
    EXPECT_EQ(runner_symbol_near(s, 0x0000, 255), "");
}

// Addresses take decimal, $ or 0x hex in either case, a label, or a label with a + or - offset.
// For example, terrain+$10 = $C830 + $10 = $C840, and wait-2 = $F19E - 2 = $F19C. Offsets wrap in
// 16 bits: $FFFF+2 = $10001 gives $0001, while a bare $10000 is refused. ZT_LEFT (-120) names no
// address, so it reads as an unknown label.
TEST(DebugSymbols, AddressesTakeNumbersLabelsAndOffsets) {
    const runner_symbols s = parsed_symbols();
    struct address_case {
        const char* name;
        const char* text;
        bool ok;
        uint16_t value;
        const char* message;
    };
    const address_case cases[] = {
        {"decimal", "49152", true, 0xC000, ""},
        {"dollar hex", "$d00d", true, 0xD00D, ""},
        {"0x hex", "0xE061", true, 0xE061, ""},
        {"label", "frame_start", true, 0xE061, ""},
        {"label plus", "terrain+$10", true, 0xC840, ""},
        {"label minus", "wait-2", true, 0xF19C, ""},
        {"wraps", "$FFFF+2", true, 0x0001, ""},
        {"unknown label", "landing", false, 0, "unknown label 'landing'"},
        {"a constant beyond the address space", "ZT_LEFT", false, 0, "unknown label 'ZT_LEFT'"},
        {"too big", "$10000", false, 0, "not an address"},
        {"bad offset", "lives+x", false, 0, "'x' is not an offset"},
        {"empty", "", false, 0, "missing"},
    };
    for (const address_case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t value = 0;
        std::string error;
        // On success only the value is checked; on failure only that the error holds the message.
        ASSERT_EQ(runner_parse_address(s, c.text, value, error), c.ok) << error;
        if (c.ok) EXPECT_EQ(value, c.value);
        else EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    uint16_t value = 0;
    std::string error;
    // With an empty symbol table, a label is refused with its own message rather than as an
    // unknown label.
    EXPECT_FALSE(runner_parse_address(runner_symbols{}, "lives", value, error));
    EXPECT_NE(error.find("no symbols loaded"), std::string::npos) << error;
}

TEST(DebugSymbols, MalformedFilesNameTheLine) {
    struct file_case {
        const char* name;
        const char* text;
        const char* message;
    };
    const file_case cases[] = {
        {"no EQU", "reset EQU $E000\nloop $E010\n", "2: expected 'NAME EQU $hhhh'"},
        {"value too big", "big EQU $12345\n", "1: expected"},
        {"negative but not a number", "x EQU -1a\n", "1: expected"},
        {"trailing words", "x EQU $10 $20\n", "1: expected"},
        {"defined twice", "x EQU $10\n\nx EQU $20\n", "3: 'x' is defined twice"},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        runner_symbols s;
        std::string error;
        EXPECT_FALSE(runner_parse_symbols(c.text, s, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
