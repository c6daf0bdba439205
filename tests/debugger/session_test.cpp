// Whole debugger sessions: afterglow-run with a script of commands, its
// transcript read back. The programs are small ROMs and CPU-mode programs
// whose cycles are counted by hand from the datasheet, and the built-in ROM
// through its symbol file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/test_rom.h"
#include "tools/asm/assembler.h"
#include "tools/runner/runner.h"

#include "tests/runner/runner_test_support.h"

namespace {

namespace fs = std::filesystem;
using runner_test::run;
using runner_test::run_result;

// Gives each test a directory of its own under the build tree. Removing it first matters because
// every case of a loop reuses one name. Without that, files left by an earlier case or run (a.png,
// out.wav, shot.png) could satisfy or spoil the existence checks.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "debugger-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode writes each "\n" as is. The temporary stream is flushed and closed at the end of the
// statement.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Assembles `source` into `name`.bin (the bytes first..first+size-1) and its
// symbols into `name`.sym.
void assemble(const fs::path& dir, const std::string& name, const std::string& source, uint16_t first,
              uint32_t size) {
    // ASSERT_TRUE in this void helper only returns from the helper. The calling test goes on and
    // runs with whatever files exist. Only the first assembler error is shown.
    const asm_result r = test_rom_assemble(source, name + ".asm");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    // Writes size bytes of the assembled image starting at first. $E000 with $2000 gives the 8K
    // ending at $FFFF for a ROM; $0100 with $20 gives $0100-$011F for the CPU program.
    std::ofstream(dir / (name + ".bin"), std::ios::binary).write(reinterpret_cast<const char*>(&r.memory[first]), size);
    write_text(dir / (name + ".sym"), asm_symbol_file(r));
}

// Each piece must appear in the transcript after the one before it.
void expect_in_order(const std::string& transcript, const std::vector<std::string>& pieces) {
    // at moves past the end of each match, so pieces cannot overlap, and a piece listed twice
    // needs a second occurrence further on. The first missing piece ends the check with one
    // failure that prints the whole transcript.
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = transcript.find(piece, at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "'" << piece << "' not found (in order) in the transcript:\n" << transcript;
            return;
        }
        at = found + piece.size();
    }
}

// Takes the last "hash: " line, from that text to the end of its line, or to the end of the output
// when no newline follows. A missing hash gives "", which callers rule out before comparing, so
// two empty results cannot pass as equal.
std::string hash_line(const std::string& out) {
    const size_t at = out.rfind("hash: ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// A console ROM for the debugger. Cycles from the datasheet: INC extended 7,
// JSR extended 8, LDA # 2, LDB # 2, RTS 5, so `next` over the JSR takes
// 8 + 2 + 2 + 5 = 17 cycles.
const char* const debug_rom = R"(
counter EQU   $C800
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$98          ; ACR: timer 1 one-shot on PB7, timer 2 timed
        STA   <$0B
        LDA   #$81          ; port B: multiplexer off, RAMP released
        STA   <$00
frame   LDA   #$30          ; timer 2: 30,000 cycles
        STA   <$08
        LDA   #$75
        STA   <$09
        INC   counter
call    JSR   work
after   LDA   #$34          ; timer 1 latch low
        STA   <$04
        LDA   #$12          ; timer 1 high: loads the counter, starts it
        STA   <$05
loaded  LDA   #$20
        JMP   wait
work    LDA   #1
        LDB   #2
        RTS
        ORG   $E100
patch   CLR   reset         ; the bus drops writes to the ROM
        BRA   patch
        INCLUDE "frame_wait.asm"
)";

// Runs `script` on the debug ROM (with its symbols) for `frames` frames.
run_result run_debug_rom(const fs::path& dir, const std::string& script, const std::string& frames = "5") {
    // rom.bin covers $E000-$FFFF. frames is passed through as text, "5" unless a test asks for
    // another count.
    assemble(dir, "rom", debug_rom, 0xE000, 0x2000);
    write_text(dir / "script.txt", script);
    return run(dir, {"--rom", "rom.bin", "--symbols", "rom.sym", "--frames", frames, "--debug-script", "script.txt"});
}

// Each case runs its script on the debug ROM for five frames and needs status 0 and its pieces in
// order. A step into work then finish runs LDB # 2 and RTS 5, giving (+7) and PC at after ($E01E).
// The counter watch stops at each frame's INC at $E018, $00 -> $01 then $01 -> $02, with PC at
// $E01B. mem reset still shows $10, the first byte of LDS #$CC00, after the dropped CLR. reg d
// $ABCD gives A=AB B=CD. One step from loaded ($E026) runs LDA #$20, leaving A=20 and PC at $E028.
TEST(DebugSession, StopsAndShowsWhatTheCommandsAskFor) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    struct session_case {
        const char* name;
        const char* script;
        std::vector<std::string> transcript;  // in this order
    };
    const session_case cases[] = {
        {"starts before the first instruction",
         "reg\n",
         {"start: frame 1, cycle 0 of the frame", "reset:", "=> E000", "LDS   #$CC00", "(debug) reg",
          "S=0000 DP=00 CC=50 (.F.I....) PC=E000 reset"}},
        {"next over a JSR lands after it with its cycles",
         "break call\ncontinue\nnext\nreg\n",
         {"1: break at $E01B (call)", "breakpoint 1: frame 2", "=> E01B", "JSR   work", "(debug) next",
          "stepped over the call: frame 2", "(+17)", "after:", "=> E01E", "(debug) reg", "A=01 B=02"}},
        {"finish returns from the routine",
         "break work\ncontinue\nstep\nfinish\n",
         {"breakpoint 1", "=> E02B", "(debug) step", "=> E02D", "(debug) finish", "returned:", "(+7)", "=> E01E"}},
        {"a watchpoint on a RAM byte stops at the writing instruction",
         "watch counter\ncontinue\ncontinue\n",
         {"1: watch write $C800 (counter)", "watchpoint 1: E018 INC   counter wrote $C800 (counter): $00 -> $01",
          "stopped after the watched access", "=> E01B",
          "watchpoint 1: E018 INC   counter wrote $C800 (counter): $01 -> $02"}},
        {"a watchpoint on reads of the VIA",
         "watch read $D00D\ncontinue\n",
         {"1: watch read $D00D", "watchpoint 1: F19E BITA  <$0D read $D00D", "=> F1A0"}},
        {"frame ends at the poll, with the frame's cycles",
         "frame\nframe\n",
         {"frame 1 ended: 4 cycles (+4)", "frame 2 ended:", "=> F1A0"}},
        {"a watched write the bus drops",
         "watch write reset\nreg pc patch\nstep\nmem reset 1\n",
         {"1: watch write $E000 (reset)", "PC=E100 patch",
          "watchpoint 1: E100 CLR   reset wrote $E000 (reset): $10 -> $00 (dropped: not RAM)", "E000  10"}},
        {"until stops after the frame named", "until 3\nreg\n", {"frame 3 ended:", "=> F1A0", "PC=F1A0"}},
        {"a breakpoint wins over until", "break work\nuntil 4\n", {"breakpoint 1: frame 2"}},
        {"registers and memory can be set",
         "reg a 12\nreg d $ABCD\nreg pc loaded\nmem counter = 7 8\nmem counter 2\nstep\nreg\n",
         {"A=0C", "A=AB B=CD", "PC=E026 loaded", "C800  07 08", "stepped", "=> E028", "A=20"}},
        {"disassembly at a label and around PC",
         "disas work 3\nbreak after\ncontinue\ndisas\n",
         {"work:", "   E02B  86 01", "LDA   #$01", "LDB   #$02", "RTS", "   E016", "call:", "   E01B", "JSR   work",
          "after:", "=> E01E"}},
        {"deleted breakpoints no longer stop",
         "break work\nbreak call\nlist\ndelete 1\nlist\ncontinue\n",
         {"1: break at $E02B (work)", "2: break at $E01B (call)", "(debug) list", "1: break at", "(debug) delete 1",
          "deleted 1", "(debug) list\n2: break at $E01B (call)\n", "breakpoint 2"}},
        {"help", "help\n", {"break ADDR", "watch [read|write|access] ADDR [COUNT]", "quit"}},
    };
    for (const session_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir("session");
        const run_result r = run_debug_rom(dir, c.script);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        expect_in_order(r.out, c.transcript);
    }
}

// A ROM that reads both pots every frame as a game does: eight comparator
// trials each, from the top bit down, keep the largest DAC value still
// below the pot, which is the pot less one (0 for a pot of 0).
const char* const pots_rom = R"(
pot_x   EQU   $C800
pot_y   EQU   $C801
trial   EQU   $C802
bit     EQU   $C803
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$98          ; ACR: timer 1 one-shot on PB7, timer 2 timed
        STA   <$0B
        LDA   #$81          ; port B: multiplexer off, RAMP released
        STA   <$00
frame   LDA   #$30          ; timer 2: 30,000 cycles
        STA   <$08
        LDA   #$75
        STA   <$09
        LDB   #$80          ; multiplexer on, channel 0: the horizontal pot
        BSR   search
        STA   pot_x
        LDB   #$82          ; channel 1: the vertical pot
        BSR   search
        STA   pot_y
        LDA   #$81
        STA   <$00
        LDA   #$20
        JMP   wait
search  STB   <$00
        CLR   trial
        LDA   #$80
        STA   bit
next    LDA   trial
        ORA   bit
        PSHS  A
        EORA  #$80          ; port A is the DAC value less 128
        STA   <$01
        LDA   <$00
        ANDA  #$20          ; the comparator: the DAC is below the pot
        PULS  A
        BEQ   above
        STA   trial
above   LSR   bit
        BNE   next
        LDA   trial
        RTS
        INCLUDE "frame_wait.asm"
)";

// Each case assembles the pots ROM and reads pot_x and pot_y at $C800-$C801 after the named frame,
// with or without an input script. Reads are the pot less one: x=200 and y=64 read $C7 and $3F,
// and 255 and 1 read $FE and $00. An axis not given reads $7F, a pot of 128. left and up force $00
// and $FE over the given x and y. The debugger's x=90 replaces the script's state whole: x reads
// $59, and y goes back to $7F instead of keeping 64.
TEST(DebugSession, AnalogValuesDriveTheComparatorsSearchToThePot) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    struct pots_case {
        const char* name;
        const char* input;  // the input script; "" for none
        const char* script; // the debugger's commands
        const char* found;  // pot_x and pot_y as `mem` shows them
    };
    const pots_case cases[] = {
        {"both pots from the script", "1 x=200 y=64 b1\n", "until 3\nmem pot_x 2\n", "C800  C7 3F"},
        {"the ends", "1 x=255 y=1\n", "until 3\nmem pot_x 2\n", "C800  FE 00"},
        {"one pot given, the other centred", "1 y=77\n", "until 3\nmem pot_x 2\n", "C800  7F 4C"},
        {"the d-pad wins for its axis", "1 left x=200 up y=10\n", "until 3\nmem pot_x 2\n", "C800  00 FE"},
        {"a later line moves the stick", "1 x=200\n3 x=30 y=220\n", "until 4\nmem pot_x 2\n", "C800  1D DB"},
        {"the debugger's input", "", "input x=17 y=240\nuntil 3\nmem pot_x 2\n", "C800  10 EF"},
        {"input over the script's", "1 x=200 y=64\n", "until 2\ninput x=90\nuntil 4\nmem pot_x 2\n", "C800  59 7F"},
    };
    for (const pots_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir("pots");
        assemble(dir, "rom", pots_rom, 0xE000, 0x2000);
        write_text(dir / "script.txt", c.script);
        std::vector<std::string> args{"--rom", "rom.bin", "--symbols", "rom.sym", "--frames", "5",
                                      "--debug-script", "script.txt"};
        // An empty input string means no input script, so no --input option is added.
        if (*c.input) {
            write_text(dir / "input.txt", c.input);
            args.insert(args.end(), {"--input", "input.txt"});
        }
        const run_result r = run(dir, args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.found), std::string::npos) << r.out;
    }
}

// After the write of T1C-H the counter runs down from the latch; the stop
// comes a few cycles later.
TEST(DebugSession, ViaAfterATimer1LoadShowsCounterAndLatch) {
    // The breakpoint at loaded stops just after the STA that writes timer 1's high byte. The regex
    // needs the whole T1 line, with the latch at $1234 and the counter captured as four hex
    // digits. $7530 in the T2 line is the 30,000 cycles the ROM loads.
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("via");
    const run_result r = run_debug_rom(dir, "break loaded\ncontinue\nvia\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(T1   \(4-7\) counter \$([0-9A-F]{4}) \(\d+\)  latch \$1234 \(4660\)  one-shot, armed, PB7 low)")))
        << r.out;
    // Base 16 turns the captured digits into the counter value for the range checks.
    const int counter = std::stoi(m[1].str(), nullptr, 16);
    EXPECT_LE(counter, 0x1234);
    EXPECT_GE(counter, 0x1234 - 8);  // at most the STA's own 4 cycles and the ramp's first
    expect_in_order(r.out, {"T2   (8-9) counter", "latch $7530  timed, armed",
                            "ACR  (11)  $98  timer 1 one-shot on PB7; timer 2 timed"});
}

// Eight commands fail, each with one error line, and the session still sets the breakpoint at work
// and stops there. Any failed command makes the exit status RUNNER_EXIT_DEBUG_ERRORS. until 99
// fails because it lies past --frames 5; reg a $100 fails because the value does not fit in one
// byte.
TEST(DebugSession, BadCommandsAndUnknownLabelsAreReportedAndTheSessionGoesOn) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("errors");
    const run_result r = run_debug_rom(dir,
                                       "launch\nbreak nowhere\nstep 0\nreg q 1\nmem\nreg a $100\n"
                                       "delete 9\nuntil 99\nbreak work\ncontinue\nreg\n");
    EXPECT_EQ(r.status, RUNNER_EXIT_DEBUG_ERRORS) << r.out << r.err;
    expect_in_order(r.out, {"(debug) launch\nerror: unknown command 'launch' (try help)\n",
                            "(debug) break nowhere\nerror: unknown label 'nowhere'\n",
                            "(debug) step 0\nerror: step: '0' is not a positive whole number\n",
                            "(debug) reg q 1\nerror: reg: no register 'q'", "(debug) mem\nerror: usage: mem",
                            "(debug) reg a $100\nerror: reg: a holds one byte",
                            "(debug) delete 9\nerror: delete: no breakpoint or watchpoint 9\n",
                            "(debug) until 99\nerror: until: frame 99 is after the last frame (--frames 5)",
                            "(debug) break work\n1: break at $E02B (work)", "breakpoint 1", "PC=E02B work"});
    // Each error is one line.
    std::istringstream lines(r.out);
    int errors = 0;
    // rfind from position 0 can only match at the start, so this counts the lines that begin with
    // "error: "; the bool adds 0 or 1.
    for (std::string line; std::getline(lines, line);) errors += line.rfind("error: ", 0) == 0;
    EXPECT_EQ(errors, 8);
}

// With three frames, continue runs to the end. step and until are then refused, while mem still
// reads memory, here counter as $02.
TEST(DebugSession, RunningCommandsAreRefusedOnceTheRunIsOver) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("over");
    const run_result r = run_debug_rom(dir, "continue\nstep\nuntil 9\nmem counter 1\n", "3");
    EXPECT_EQ(r.status, RUNNER_EXIT_DEBUG_ERRORS) << r.out << r.err;
    expect_in_order(r.out, {"the run is over: frame 3 has ended", "error: step: the run is over",
                            "error: until: the run is over", "C800  02"});
}

// putc is called once a character; the program ends with status 7.
const char* const cpu_program = R"(
        ORG   $0100
start   LDS   #$8000
        LDX   #msg
loop    LDA   ,X+
        BEQ   done
        JSR   putc
        BRA   loop
done    LDA   #7
        STA   $FF01
putc    STA   $FF00
        INC   count
        RTS
count   FCB   0
msg     FCC   "hi"
        FCB   0
)";

// The CPU-only mode runs prog.bin ($0100, $20 bytes) with no console. From the encoding, loop is
// $0107, after the 4-byte LDS and 3-byte LDX, so loop+4 is the JSR at $010B; putc is $0115 and
// count is $011C. In the second case, next over that JSR stops inside putc. The watchpoint on
// count fires first at the INC ($0118), leaving PC at the RTS ($011B).
TEST(DebugSession, CpuOnlyModeStopsAtBreakpointsAndWatchpoints) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    struct cpu_case {
        const char* name;
        const char* script;
        int status;
        std::vector<std::string> transcript;
    };
    const cpu_case cases[] = {
        // LDS # 4, LDX # 3, LDA ,X+ 4+2, BEQ 3: putc is reached at cycle 16
        // (then JSR 8 = 24), and once more 37 cycles later.
        {"breakpoints",
         "break putc\ncontinue\nreg\ncontinue\nreg\ncontinue\n",
         7,
         {"start: cycle 0 (+0)", "breakpoint 1: cycle 24 (+24)", "putc:", "A=68", "breakpoint 1: cycle 61 (+37)",
          "A=69", "the program has ended: exit status 7"}},
        {"watchpoint and next",
         "watch count\nbreak loop+4\ncontinue\nnext\ncontinue\ncontinue\ncontinue\n",
         7,
         {"1: watch write $011C (count)", "2: break at $010B (loop+4)", "breakpoint 2", "=> 010B", "(debug) next",
          "watchpoint 1: 0118 INC   count wrote $011C (count): $00 -> $01", "=> 011B", "RTS", "breakpoint 2",
          "the program has ended: exit status 7"}},
        {"the console's commands are refused",
         "via\nframe\nscreen a.png\ncontinue\n",
         RUNNER_EXIT_DEBUG_ERRORS,
         {"error: via: not in the CPU-only mode", "error: frame: not in the CPU-only mode",
          "error: screen: not in the CPU-only mode", "the program has ended: exit status 7"}},
    };
    for (const cpu_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir("cpu");
        assemble(dir, "prog", cpu_program, 0x0100, 0x20);
        write_text(dir / "script.txt", c.script);
        const run_result r = run(dir, {"--cpu", "prog.bin", "--symbols", "prog.sym", "--debug-script", "script.txt"});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        expect_in_order(r.out, c.transcript);
        EXPECT_NE(r.out.find("h"), std::string::npos);
        // via, frame and screen are refused, so no picture file is written.
        EXPECT_FALSE(fs::exists(dir / "a.png"));
    }
}

// Commands read from standard input when it is not a terminal: echoed like
// a script's.
TEST(DebugSession, PipedCommandsAreEchoed) {
    // Commands come from standard input. fd 0 is pointed at the command file for the run, then
    // restored from the copy made by dup, so later tests read the process's own standard input
    // again.
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("piped");
    assemble(dir, "prog", cpu_program, 0x0100, 0x20);
    write_text(dir / "commands.txt", "break putc\ncontinue\nquit\n");
    const int in = open((dir / "commands.txt").c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    const int saved = dup(0);
    dup2(in, 0);
    // --debug takes commands from standard input instead of a script file.
    const run_result r = run(dir, {"--cpu", "prog.bin", "--symbols", "prog.sym", "--debug"});
    dup2(saved, 0);
    close(saved);
    close(in);
    expect_in_order(r.out, {"(debug) break putc\n1: break at $0115 (putc)", "(debug) continue\nbreakpoint 1",
                            "(debug) quit"});
    // Quit ends the program where it stands: no exit port written.
    EXPECT_EQ(r.status, RUNNER_EXIT_CYCLE_LIMIT) << r.out << r.err;
}

// ---------------------------------------------------------------------------
// The built-in ROM, through the symbol file the build writes beside it.

#ifdef AFTERGLOW_ROM_SYMBOLS
uint16_t rom_symbol(const std::string& name) {
    // Reads the build's symbol file as NAME EQU VALUE triples and parses the value as hex after
    // dropping its first character, the '$'. A name not found is a test failure and gives 0.
    std::ifstream in(AFTERGLOW_ROM_SYMBOLS);
    std::string n, equ, value;
    while (in >> n >> equ >> value)
        if (n == name) return static_cast<uint16_t>(std::stoi(value.substr(1), nullptr, 16));
    ADD_FAILURE() << name << " not in " << AFTERGLOW_ROM_SYMBOLS;
    return 0;
}

// Four uppercase hex digits, the form addresses take in the transcript; eight chars leave room for
// the terminator.
std::string hex4(uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}
#endif

// A first run with --stats gives frame 5's cycle count. The debugger must report the same count
// when until 5 ends that frame, so both count a frame alike. A separate traced run must name
// input_read at its call and show an LDA at input_read's address from the symbol file.
TEST(DebugSession, BuiltInRomByItsLabels) {
#ifndef AFTERGLOW_ROM_SYMBOLS
    GTEST_SKIP() << "this build runs a ROM image from elsewhere, without symbols";
#else
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("builtin");
    // Frame 5's cycles as --stats counts them, for the end of `until 5`.
    const run_result stats = run(dir, {"--frames", "5", "--stats"});
    ASSERT_EQ(stats.status, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(stats.out, m, std::regex(R"(frame=5 cycles=(\d+))")));
    const std::string frame5_cycles = m[1].str();

    // The breakpoint stops at frame_start; delete with no number follows before frame and until 5
    // run on to the frame ends at $F1A0.
    write_text(dir / "script.txt", "break frame_start\ncontinue\nreg\ndelete\nframe\nuntil 5\n");
    const run_result r =
        run(dir, {"--frames", "10", "--symbols", AFTERGLOW_ROM_SYMBOLS, "--debug-script", "script.txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string start = hex4(rom_symbol("frame_start"));
    // The ROM keeps DP at $D0 and starts S at $D000 (rom/README.md).
    expect_in_order(r.out, {"1: break at $" + start + " (frame_start)", "breakpoint 1", "frame_start:", "=> " + start,
                            "(debug) reg", "S=D000 DP=D0", "PC=" + start + " frame_start", "(debug) frame",
                            "ended:", "=> F1A0", "(debug) until 5",
                            "frame 5 ended: " + frame5_cycles + " cycles", "=> F1A0"});

    // The trace names the routines called.
    const run_result t = run(dir, {"--frames", "3", "--symbols", AFTERGLOW_ROM_SYMBOLS, "--trace", "t.trace"});
    ASSERT_EQ(t.status, 0) << t.err;
    const std::string trace = runner_test::slurp_text(dir / "t.trace");
    EXPECT_NE(trace.find("JSR   input_read"), std::string::npos);
    EXPECT_NE(trace.find(hex4(rom_symbol("input_read")) + "  LDA"), std::string::npos);
#endif
}

// ---------------------------------------------------------------------------
// The debugger leaves the frames as they are.

TEST(DebugSession, FramesAreTheSameUnderTheDebugger) {
    // The frame hash after 240 frames under the debugger must equal the plain run's, whatever the
    // script stops at. This shows that stopping, stepping and watching leave emulation unchanged.
    // Every script finishes the run to frame 240, as the last check in the loop requires.
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("hash");
    fs::copy_file(fs::path(AFTERGLOW_SOURCE_DIR) / "tests/runner/long_run_input.txt", dir / "input.txt");
    const std::vector<std::string> common = {"--frames", "240", "--input", "input.txt", "--hash"};
    const run_result plain = run(dir, common);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Rules out a missing hash, which would make two empty hash lines compare equal.
    ASSERT_FALSE(hash_line(plain.out).empty());

    // Stopped at hundreds of the VIA's accesses in the middle of drawing,
    // where the timers and the beam are brought up to date at each stop.
    std::string every_via_access = "until 100\nwatch access $D000 16\n";
    // From frame 100, each continue stops at one read or write of $D000-$D00F. After 400 stops,
    // delete clears the watch and the run finishes.
    for (int i = 0; i < 400; ++i) every_via_access += "continue\n";
    every_via_access += "delete\ncontinue\n";

    struct hash_case {
        const char* name;
        std::string script;
    };
    // $F19C+6 is the frame wait's JMP back to the frame's start, which every
    // frame of the system ROM runs.
    const hash_case cases[] = {
        {"continue", "continue\n"},
        {"stopping inside frames",
         "break $F1A0\nwatch access $D000 16\nwatch write $C800 256\ncontinue\nstep 500\nnext\nfinish\n"
         "continue\nframe\ndelete\nbreak $F19C+6\nuntil 100\ncontinue\ndelete\ncontinue\n"},
        {"stepping over a frame's end", "until 50\nstep 100000\ncontinue\n"},
        {"stopping at every VIA access", every_via_access},
    };
    for (const hash_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir / "script.txt", c.script);
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--debug-script", "script.txt"});
        const run_result r = run(dir, args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(hash_line(r.out), hash_line(plain.out));
        EXPECT_NE(r.out.find("the run is over: frame 240 has ended"), std::string::npos) << r.out;
    }
}

// until 10 then quit in a 100-frame run must give the hash and WAV file of a plain 10-frame run,
// with status 0. quit ends the run after the frames already run.
TEST(DebugSession, QuitEndsTheRunWithTheFramesRunSoFar) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("quit");
    const run_result ten = run(dir, {"--frames", "10", "--hash", "--wav", "ten.wav"});
    ASSERT_EQ(ten.status, 0) << ten.err;
    write_text(dir / "script.txt", "until 10\nquit\n");
    const run_result r = run(dir, {"--frames", "100", "--hash", "--wav", "quit.wav", "--debug-script", "script.txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(hash_line(r.out), hash_line(ten.out));
    EXPECT_EQ(runner_test::slurp_text(dir / "quit.wav"), runner_test::slurp_text(dir / "ten.wav"));
}

// `input` between frames holds the controls from the next frame on, as the
// same change in an input script would.
TEST(DebugSession, InputHoldsControlsLikeAnInputScript) {
    // Each script line takes effect at its frame, so the debugger stops one frame earlier: until
    // 59 then input b1 matches "60 b1", and likewise 63, 89 and 129. Equal hashes after 150 frames
    // show the controls were the same throughout.
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("input");
    write_text(dir / "input.txt", "60 b1\n64 none\n90 right up\n130 none\n");
    const run_result scripted = run(dir, {"--frames", "150", "--input", "input.txt", "--hash"});
    ASSERT_EQ(scripted.status, 0) << scripted.err;
    write_text(dir / "script.txt",
               "until 59\ninput b1\nuntil 63\ninput none\nuntil 89\ninput right up\nuntil 129\ninput none\ncontinue\n");
    const run_result r = run(dir, {"--frames", "150", "--hash", "--debug-script", "script.txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(hash_line(r.out), hash_line(scripted.out));
}

// The screen shot after until 40 must match, byte for byte, the file --png writes after 40 frames.
// A path in a missing directory fails with an error, gives RUNNER_EXIT_DEBUG_ERRORS, and creates
// no directory.
TEST(DebugSession, ScreenWritesThePictureAsPngDoes) {
    if (!RUNNER_HAS_DEBUG || !RUNNER_HAS_PNG) GTEST_SKIP() << "this build has no debugger or no PNG";
    const fs::path dir = fresh_dir("screen");
    ASSERT_EQ(run(dir, {"--frames", "40", "--png", "png.png"}).status, 0);
    write_text(dir / "script.txt", "until 40\nscreen shot.png\nscreen no/such/dir/shot.png\n");
    const run_result r = run(dir, {"--frames", "60", "--debug-script", "script.txt"});
    EXPECT_EQ(r.status, RUNNER_EXIT_DEBUG_ERRORS) << r.out << r.err;
    expect_in_order(r.out, {"wrote shot.png", "error: screen: "});
    EXPECT_EQ(runner_test::slurp_text(dir / "shot.png"), runner_test::slurp_text(dir / "png.png"));
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(DebugSession, BadDebuggerOptionsStopTheRunBeforeItStarts) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    struct option_case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const option_case cases[] = {
        {"both command sources", {"--debug", "--debug-script", "s.txt"}, "cannot be used together"},
        {"missing script", {"--debug-script", "missing.txt", "--wav", "out.wav"}, "cannot read debugger script missing.txt"},
        {"missing symbols", {"--symbols", "missing.sym", "--debug-script", "s.txt"}, "cannot read symbol file missing.sym"},
        {"malformed symbols", {"--symbols", "bad.sym", "--debug-script", "s.txt", "--wav", "out.wav"},
         "bad.sym:2: expected 'NAME EQU $hhhh'"},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir("options");
        // Both files are written for every case, so only the option under test is wrong.
        write_text(dir / "s.txt", "continue\n");
        write_text(dir / "bad.sym", "reset EQU $E000\nloop\n");
        const run_result r = run(dir, c.args);
        EXPECT_EQ(r.status, RUNNER_EXIT_BAD_INPUT) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.wav"));
    }
}

}  // namespace
