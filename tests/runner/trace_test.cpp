// --trace: one line per instruction with the cycles before it, its address,
// its disassembly and the registers it starts with.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"
#include "tools/runner/runner.h"

#include "tests/runner/runner_test_support.h"

namespace {

using runner_test::run;
using runner_test::run_result;
using runner_test::psg_rom;
using runner_test::write_assembled;
// The whole trace file as one string, read through the shared test helper.
std::string slurp(const std::filesystem::path& path) { return runner_test::slurp_text(path); }

namespace fs = std::filesystem;

// Each test starts from an empty directory of its own; the unwritable-trace test depends on this,
// because any file found there was made by that run.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-trace-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A trace line split into its parts, the instruction's spacing collapsed.
struct trace_line {
    // The fields are kept as text so they compare exactly, leading zeros included.
    std::string cycles, pc, instruction, registers;
};

// The first two words are the cycles and the address. Of the words after them, the last eight are
// the registers, and the words before those are joined with single spaces to form the instruction.
// For example, "22 010A STA $FF01 A=12 ... CC=50" gives the instruction "STA $FF01". A line with
// eight words or fewer after the address puts them all in the registers and leaves the instruction
// empty.
trace_line split(const std::string& line) {
    std::istringstream in(line);
    trace_line t;
    in >> t.cycles >> t.pc;
    std::string word;
    std::vector<std::string> words;
    while (in >> word) words.push_back(word);
    // The registers are the last eight words: A= B= X= Y= U= S= DP= CC=.
    for (size_t i = 0; i < words.size(); ++i) {
        std::string& into = i + 8 < words.size() ? t.instruction : t.registers;
        if (!into.empty()) into += ' ';
        into += words[i];
    }
    return t;
}

// getline drops each newline, so a file ending in a newline gives no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Cycles from the datasheet: LDA # 2, LDB # 2, TFR 6, LEAY 1,X 4+1,
// PSHS A,B 5+2, STA extended 5.
const char* const sequence = R"(
        ORG   $0100
        LDA   #$12
        LDB   #$34
        TFR   D,X
        LEAY  1,X
        PSHS  A,B
        STA   $FF01
)";

TEST(RunnerTrace, CpuModeLinesForAKnownSequence) {
    // Builds without a disassembler cannot produce a trace, so the test is skipped instead of
    // failing.
    if (!RUNNER_HAS_TRACE) GTEST_SKIP() << "this build has no disassembler, so no trace";
    const fs::path dir = fresh_dir("cpu");
    // The six instructions take 2+2+2+2+2+3 = 13 bytes, from $0100 up to $010D.
    write_assembled(dir / "p.bin", sequence, 0x0100, 13);
    const run_result r = run(dir, {"--cpu", "p.bin", "--trace", "p.trace"});
    // The exit status equals $12, the value that the last instruction stores to $FF01.
    EXPECT_EQ(r.status, 0x12) << r.err;
    // 2+2+6+5+7+5 = 27 cycles over the six instructions.
    EXPECT_EQ(r.err.rfind("cpu: cycles=27 instructions=6 ", 0), 0u) << r.err;

    // Each line shows the state before its instruction runs, so an effect appears one line later.
    // TFR's X=1234 shows on the LEAY line, LEAY's Y=1235 on the PSHS line, and the two pushed
    // bytes take S from 0000 around to FFFE on the STA line. The cycle column is the running total
    // before each instruction: 0, 2, 4, 10, 15, 22.
    const trace_line expected[] = {
        {"0", "0100", "LDA #$12", "A=00 B=00 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=50"},
        {"2", "0102", "LDB #$34", "A=12 B=00 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=50"},
        {"4", "0104", "TFR D,X", "A=12 B=34 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=50"},
        {"10", "0106", "LEAY 1,X", "A=12 B=34 X=1234 Y=0000 U=0000 S=0000 DP=00 CC=50"},
        {"15", "0108", "PSHS A,B", "A=12 B=34 X=1234 Y=1235 U=0000 S=0000 DP=00 CC=50"},
        {"22", "010A", "STA $FF01", "A=12 B=34 X=1234 Y=1235 U=0000 S=FFFE DP=00 CC=50"},
    };
    const std::vector<std::string> lines = lines_of(slurp(dir / "p.trace"));
    // Only six lines are allowed: one per instruction, with nothing before or after.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const trace_line got = split(lines[i]);
        EXPECT_EQ(got.cycles, expected[i].cycles);
        EXPECT_EQ(got.pc, expected[i].pc);
        EXPECT_EQ(got.instruction, expected[i].instruction);
        EXPECT_EQ(got.registers, expected[i].registers);
    }
}

// Two frames of the PSG ROM give exactly 49 instruction lines, so a change in timing or in where a
// frame stops changes this count.
TEST(RunnerTrace, WholeMachineLinesCountCyclesAcrossFrames) {
    if (!RUNNER_HAS_TRACE) GTEST_SKIP() << "this build has no disassembler, so no trace";
    const fs::path dir = fresh_dir("machine");
    write_assembled(dir / "rom.bin", psg_rom, 0xE000, 0x2000);
    const run_result r = run(dir, {"--rom", "rom.bin", "--frames", "2", "--trace", "m.trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(slurp(dir / "m.trace"));
    ASSERT_EQ(lines.size(), 49u);
    struct line_case {
        size_t index;
        trace_line expected;
    };
    const line_case cases[] = {
        {0, {"0", "E000", "LDS #$CC00", "A=00 B=00 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=50"}},
        {1, {"4", "E004", "LDA #$D0", "A=00 B=00 X=0000 Y=0000 U=0000 S=CC00 DP=00 CC=58"}},
        {48, {"149", "F19E", "BITA <$0D", "A=20 B=00 X=0000 Y=0000 U=0000 S=CC00 DP=D0 CC=50"}},  // LDA #$20 cleared Z
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(lines[c.index]);
        const trace_line got = split(lines[c.index]);
        EXPECT_EQ(got.cycles, c.expected.cycles);
        EXPECT_EQ(got.pc, c.expected.pc);
        EXPECT_EQ(got.instruction, c.expected.instruction);
        EXPECT_EQ(got.registers, c.expected.registers);
    }
}

// Timer 1 interrupts a spin loop once; the handler clears the flag through
// IFR (a read of T1C-L leaves it set on this machine) and returns.
const char* const irq_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        CLR   <$08          ; timer 2: a frame of 512 cycles
        LDA   #$02
        STA   <$09
        LDA   #$C0          ; IER: enable timer 1
        STA   <$0E
        LDA   #$10          ; timer 1: 16 cycles
        STA   <$04
        CLR   <$05
        ANDCC #$EF          ; unmask IRQ
spin    BRA   spin
irq     LDA   #$40          ; clear the timer 1 flag
        STA   <$0D
        INCB
        RTI
        ORG   $FFF8
        FDB   irq
        ORG   $FFFE
        FDB   reset
)";

TEST(RunnerTrace, AnInterruptIsMarkedAndTheHandlerFollows) {
    if (!RUNNER_HAS_TRACE) GTEST_SKIP() << "this build has no disassembler, so no trace";
    const fs::path dir = fresh_dir("irq");
    write_assembled(dir / "rom.bin", irq_rom, 0xE000, 0x2000);
    const run_result r = run(dir, {"--rom", "rom.bin", "--frames", "2", "--trace", "i.trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(slurp(dir / "i.trace"));
    size_t marked = 0;
    // The last line is never taken as a marker, so the line after a marker always exists.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const trace_line t = split(lines[i]);
        // An interrupt has a line of its own, with "(IRQ taken)" where the instruction would be
        // and the registers as usual.
        if (t.instruction != "(IRQ taken)") continue;
        ++marked;
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(t.pc, "E01A");  // the spin loop's BRA, due when the interrupt came
        const trace_line next = split(lines[i + 1]);
        EXPECT_EQ(next.pc, "E01E");  // the handler's LDA ran in the step that took the interrupt
        EXPECT_EQ(next.instruction, "STA <$0D");
        EXPECT_EQ(next.registers, "A=40 B=00 X=0000 Y=0000 U=0000 S=CBF4 DP=D0 CC=D0");  // E, F, I set; 12 bytes stacked
    }
    EXPECT_EQ(marked, 1u);  // one T1C-H write, one interrupt
}

TEST(RunnerTrace, UnwritableTraceStopsTheRunAndLeavesNothing) {
    if (!RUNNER_HAS_TRACE) GTEST_SKIP() << "this build has no disassembler, so no trace";
    const fs::path dir = fresh_dir("bad");
    // --wav is given as well, so the test also shows that the WAV file is not left behind when the
    // trace cannot be opened.
    const run_result r = run(dir, {"--frames", "3", "--wav", "a.wav", "--trace", "no/dir/t.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write no/dir/t.txt"), std::string::npos) << r.err;
    // The directory was empty before the run, so any file in it now, the WAV file included, would
    // be output left by the failed run.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
