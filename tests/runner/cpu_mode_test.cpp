// afterglow-run --cpu: a raw 6809 program over a flat 64 KiB RAM, talking
// through an output port and ending through an exit port.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/runner/runner_test_support.h"
#include "tools/asm/assembler.h"

namespace {

using runner_test::run;
using runner_test::run_result;
using runner_test::write_assembled;

namespace fs = std::filesystem;

// "OK" and a newline to the output port, then 42 to the exit port. Cycles
// from the datasheet: LDX # 3; per character LDA ,X+ 6 (4 + 2 for ,R+),
// BEQ 3, STA extended 5, BRA 3 = 17, three times; the terminating zero
// LDA ,X+ 6 and BEQ 3; LDA # 2 and STA extended 5: 70 cycles, 17
// instructions.
const char* const hello = R"(
        ORG   $0100
start   LDX   #msg
loop    LDA   ,X+
        BEQ   done
        STA   $FF00
        BRA   loop
done    LDA   #42
        STA   $FF01
        BRA   *
msg     FCC   "OK"
        FCB   10,0
)";

// The same with the ports and the load address moved.
const char* const hello_moved = R"(
        ORG   $2000
start   LDX   #msg
loop    LDA   ,X+
        BEQ   done
        STA   $8000
        BRA   loop
done    CLRA
        STA   $8001
        BRA   *
msg     FCC   "hi"
        FCB   0
)";

// Never ends: BRA * is 3 cycles.
const char* const spin = R"(
        ORG   $0100
spin    BRA   spin
)";

// Started through the reset vector: it ends with the stack pointer's low
// byte, which the program sets itself, as the status.
const char* const from_reset = R"(
        ORG   $FFE0
reset   LDS   #$0C07
        TFR   S,D
        STB   $FF01
        BRA   *
        ORG   $FFFE
        FDB   reset
)";

struct cpu_case {
    const char* name;
    const char* source;
    uint16_t first, last;             // bytes written to the program file
    std::vector<std::string> args;    // after --cpu program.bin
    int status;
    std::string out;
    const char* counts;               // expected in the line on standard error
};

TEST(RunnerCpuMode, ProgramsTalkThroughTheirPortsAndEndWithAStatus) {
    const cpu_case cases[] = {
        {"OK to the output port, 42 to the exit port", hello, 0x0100, 0x0117, {}, 42, "OK\n",
         "cpu: cycles=70 instructions=17 "},
        {"ports and load address moved", hello_moved, 0x2000, 0x2015,
         {"--load", "0x2000", "--out", "$8000", "--exit", "0x8001"}, 0, "hi", "cpu: cycles="},
        {"entry given apart from the load address", hello, 0x00F0, 0x0117, {"--load", "0xF0", "--entry", "0x100"},
         42, "OK\n", "cpu: cycles=70 instructions=17 "},
        {"cycle bound reached", spin, 0x0100, 0x0101, {"--max-cycles", "1000"}, 3, "",
         "cpu: cycles=1002 instructions=334 "},
        {"entry through the reset vector", from_reset, 0xFFE0, 0xFFFF, {"--load", "0xFFE0", "--entry", "reset"}, 7,
         "", "cpu: cycles="},
    };
    for (const cpu_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each test has a folder of its own: ctest runs them side by side.
        const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-cpu-test" /
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_assembled(dir / "program.bin", c.source, c.first, static_cast<uint32_t>(c.last - c.first + 1));
        std::vector<std::string> args{"--cpu", "program.bin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result r = run(dir, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.rfind(c.counts, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(" seconds="), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" mhz="), std::string::npos) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

struct cpu_bad_case {
    const char* name;
    int program_bytes;  // size of the program file made before the run; -1 for none
    std::vector<std::string> args;
    const char* message;
};

TEST(RunnerCpuMode, BadProgramsAreRefused) {
    const cpu_bad_case cases[] = {
        {"missing program", -1, {"--cpu", "missing.bin"}, "cannot read program missing.bin"},
        {"empty program", 0, {"--cpu", "empty.bin"}, "program empty.bin is empty"},
        {"program past the top of memory", 300, {"--cpu", "program.bin", "--load", "0xFF00"},
         "program program.bin is 300 bytes and does not fit"},
        {"program that never ends", -1, {"--cpu", "/dev/zero", "--load", "0x8000"},
         "program /dev/zero is more than 32768 bytes and does not fit"},
        {"whole-machine option", 4, {"--cpu", "program.bin", "--wav", "a.wav"}, "--wav cannot be used with --cpu"},
    };
    for (const cpu_bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each test has a folder of its own: ctest runs them side by side.
        const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-cpu-test" /
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.program_bytes >= 0)
            std::ofstream(dir / c.args[1], std::ios::binary) << std::string(static_cast<size_t>(c.program_bytes), '\x12');
        const run_result r = run(dir, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "a.wav"));
    }
}

}  // namespace
