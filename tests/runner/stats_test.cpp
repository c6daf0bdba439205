// --stats and --bench on system ROMs written for the purpose, whose frames'
// cycles, sound register writes and segments are counted by hand.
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

#include "tests/runner/runner_test_support.h"
#include "tools/asm/assembler.h"

namespace {

using runner_test::run;
using runner_test::run_result;
using runner_test::psg_rom;
using runner_test::write_assembled;

namespace fs = std::filesystem;

// One stroke a frame, drawn as the console's software draws one: beam to
// the centre, brightness, Y and X rates, beam on for a timer 1 ramp, beam
// off while the beam is stepped so that the line closes at once.
const char* const stroke_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$7F
        STA   <$03          ; DDRA
        LDA   #$98          ; T1 one-shot on PB7, SR out on the system clock, T2 timed
        STA   <$0B
frame   LDA   #$30
        STA   <$08
        LDA   #$75
        STA   <$09
        LDA   #$CC          ; ZERO: beam to the centre
        STA   <$0C
        CLR   <$01
        LDA   #$82          ; channel 1 (zero reference) on
        STA   <$00
        LDA   #$83
        STA   <$00
        LDA   #$60          ; brightness on channel 2
        STA   <$01
        LDA   #$84
        STA   <$00
        LDA   #$85
        STA   <$00
        LDA   #$CE          ; release ZERO
        STA   <$0C
        LDA   #$20          ; Y rate on channel 0
        STA   <$01
        LDA   #$80
        STA   <$00
        LDA   #$81
        STA   <$00
        LDA   #$30          ; X rate
        STA   <$01
        LDA   #$FF          ; beam on
        STA   <$0A
        LDA   #$40          ; ramp for 64 cycles
        STA   <$04
        CLR   <$05
        LDA   #$40
w1      BITA  <$0D
        BEQ   w1
        LDA   #$01          ; RAMP bit clear: cycles stepped, beam still
        STA   <$00
        CLR   <$0A          ; beam off: the line closes
        NOP
        NOP
        LDA   #$81
        STA   <$00
        LDA   #$20
        JMP   wait
        INCLUDE "frame_wait.asm"
)";

// The expected output is compared whole, start-up lines included, so any change to instruction
// timing, to where a frame ends or to the wording of a line fails here.
TEST(RunnerStats, OneLinePerFrameWithCyclesSegmentsAndSoundWrites) {
    // The directory is removed and made again on every run, so an image left by an earlier build
    // is never read.
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-stats-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Both ROMs are assembled at $E000 and written as the whole 0x2000-byte system ROM area, which
    // --rom loads.
    write_assembled(dir / "psg.bin", psg_rom, 0xE000, 0x2000);
    write_assembled(dir / "stroke.bin", stroke_rom, 0xE000, 0x2000);

    // The PSG ROM gives fixed frames: a 4-cycle first frame with no writes, then 149 cycles and
    // three sound register writes in every later frame.
    const run_result psg = run(dir, {"--rom", "psg.bin", "--frames", "4", "--stats"});
    ASSERT_EQ(psg.status, 0) << psg.err;
    EXPECT_EQ(psg.out,
              "Init\nEmu reset\nStart loop\n"
              "frame=1 cycles=4 segments=0 psg_writes=0\n"
              "frame=2 cycles=149 segments=0 psg_writes=3\n"
              "frame=3 cycles=149 segments=0 psg_writes=3\n"
              "frame=4 cycles=149 segments=0 psg_writes=3\n");

    // The stroke ROM's frames are not compared exactly; each later line is only searched for its
    // segment and write counts.
    const run_result stroke = run(dir, {"--rom", "stroke.bin", "--frames", "5", "--stats"});
    ASSERT_EQ(stroke.status, 0) << stroke.err;
    std::istringstream lines(stroke.out);
    std::string line;
    int frames = 0;
    while (std::getline(lines, line)) {
        // rfind with position 0 is a prefix test, so only lines that begin with "frame=" are
        // counted and the start-up lines are skipped.
        if (line.rfind("frame=", 0) != 0) continue;
        ++frames;
        // Frame 1 is counted but not checked; from frame 2 on, every line must show one segment
        // and no sound writes.
        if (frames >= 2) {
            SCOPED_TRACE(line);
            // The spaces on both sides keep counts such as segments=10 or segments=12 from
            // matching.
            EXPECT_NE(line.find(" segments=1 "), std::string::npos);
            EXPECT_NE(line.find(" psg_writes=0"), std::string::npos);
        }
    }
    // Exactly five frame lines, one for each frame asked for.
    EXPECT_EQ(frames, 5);
}

// The cycle total is exact and depends only on the ROM; the seconds and every rate taken from them
// depend on the host, so they are checked only against each other.
TEST(RunnerStats, BenchCountsEveryFramesCycles) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-bench-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_assembled(dir / "psg.bin", psg_rom, 0xE000, 0x2000);
    const run_result r = run(dir, {"--rom", "psg.bin", "--frames", "1000", "--bench"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The last line, for scripts: 4 + 999 * 149 = 148,855 cycles.
    const size_t last = r.out.rfind("bench: frames=");
    ASSERT_NE(last, std::string::npos) << r.out;
    // The line's own newline must be the output's final character, so nothing is printed after it.
    EXPECT_EQ(r.out.find('\n', last), r.out.size() - 1) << "not the last line:\n" << r.out;
    const std::string tail = r.out.substr(last);
    // This is a prefix match up to "seconds=", because the time that follows differs from run to
    // run.
    EXPECT_EQ(tail.rfind("bench: frames=1000 cycles=148855 seconds=", 0), 0u) << tail;
    for (const char* field : {" fps=", " mcycles_per_s=", " realtime="}) {
        SCOPED_TRACE(field);
        EXPECT_NE(tail.find(field), std::string::npos);
    }
    // fps and the real-time factor agree: 50 console frames make a second.
    double seconds = 0, fps = 0, mcycles = 0, realtime = 0;
    unsigned frames = 0;
    unsigned long long cycles = 0;
    // sscanf must fill all six fields; if fewer are filled, the field order or names have changed.
    ASSERT_EQ(std::sscanf(tail.c_str(), "bench: frames=%u cycles=%llu seconds=%lf fps=%lf mcycles_per_s=%lf realtime=%lf",
                          &frames, &cycles, &seconds, &fps, &mcycles, &realtime),
              6)
        << tail;
    EXPECT_GT(seconds, 0.0);
    // The tolerances are one percent of each value. realtime and mcycles also get a small fixed
    // slack so that a value near zero does not fail on rounding of the printed digits.
    EXPECT_NEAR(fps, frames / seconds, fps * 0.01);
    EXPECT_NEAR(realtime, fps / 50, realtime * 0.01 + 0.1);
    EXPECT_NEAR(mcycles, cycles / seconds / 1e6, mcycles * 0.01 + 0.01);
}

}  // namespace
