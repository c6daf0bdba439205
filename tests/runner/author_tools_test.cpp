// The runner's tools for cartridge authors, run as the author runs them:
// --checks on small cartridges that each make one mistake (the line it
// prints and exit status 5) and on clean games (no line, exit 0); --profile
// on a cartridge whose loops cost a known number of cycles.
#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <sstream>

#include "runner_test_support.h"
#include "tools/cart/cart_header.h"

namespace {

namespace fs = std::filesystem;
using runner_test::run;
using runner_test::run_result;

const std::string header = R"(
                INCLUDE "afterglow.inc"
                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   start
                FDB   0,0,0,0
                FCC   "T"
                FCB   0
)";

fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "runner" / "author_tools" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Assembles header + `body` into DIR/cart.bin, sealed, with DIR/cart.sym.
void build_cart(const fs::path& dir, const std::string& body) {
    // The kit directory is given as an include directory so that INCLUDE "afterglow.inc" in the
    // header resolves; the header's FDB start needs every body to define a start label.
    asm_options options;
    options.include_dirs = {std::string(AFTERGLOW_SOURCE_DIR) + "/kit"};
    // The header is prepended to each body, so a body's first label sits after the header bytes,
    // which is why the expected PCs in the cases start at $0012 or later.
    const asm_result r = asm_assemble(header + body, "cart.asm", options);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    // end becomes one past the highest written address below $8000. If the last byte written is at
    // $0024, end is $25 and the image holds 37 bytes, with any unwritten gaps in between taken
    // from memory as they stand.
    size_t end = 0;
    for (size_t a = 0; a < 0x8000; ++a)
        if (r.written[a]) end = a + 1;
    std::vector<uint8_t> image(r.memory.begin(), r.memory.begin() + static_cast<long>(end));
    std::string error;
    // Sealing runs before the write, so cart.bin is the sealed image; a sealing failure stops the
    // test with its error text.
    ASSERT_TRUE(cart_seal(image, error)) << error;
    std::ofstream(dir / "cart.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    // The symbol file is what lets a run given --symbols name labels, as in "(poke)" in the
    // expected lines.
    std::ofstream(dir / "cart.sym") << asm_symbol_file(r);
}

// rfind from position 0 matches only a "check:" prefix, so every other output line, including a
// "check:" later in a line, is ignored.
std::vector<std::string> check_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("check:", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(RunnerChecks, EachMistakeGetsItsLineAndExitStatus5) {
    struct mistake_case {
        const char* name;
        const char* body;
        const char* line;  // the whole line, as a regular expression
        // With -1, lines after the first are not checked at all, because a program that has left
        // its code goes on to produce unrelated lines.
        int lines;  // how many: 1, or 0 for one every frame (at least 50), or -1 when
                    // only the first is the mistake's (a program gone astray runs into more)
    };
    const mistake_case cases[] = {
        {"a frame over budget", R"(
start           JSR   ex_frame
                LDX   #4000             ; 4,000 x 8 cycles
wait            LEAX  -1,X
                BNE   wait
                BRA   start
)",
         R"(check: frame \d+, PC \$0012 \(start\): the frame took 3\d{4} cycles, over the 30000 of a frame)", 0},
        {"a write into the executive's RAM", R"(
start           JSR   ex_frame
                LDA   #7
poke            STA   $C0F0
                BRA   start
)",
         R"(check: frame \d+, PC \$0017 \(poke\): wrote \$07 to \$C0F0, in the RAM the executive keeps \(\$C000-\$C0FF\))", 1},
        {"a return from the entry", R"(
start           RTS
)",
         R"(check: frame \d+, PC \$[0-9A-F]{4}: the program left the cartridge and the system ROM for [a-zA-Z' ]+, from \$0012 \(start\))", -1},
        {"a stroke that ends off screen", R"(
start           JSR   ex_frame
                JSR   ex_begin
                LDD   #$0064            ; 100 units right of the centre
                JSR   ex_moveto
                LDD   #$007F            ; and 127 further: past the edge
far             JSR   ex_draw
                JSR   ex_end
                BRA   start
)",
         R"(check: frame \d+, PC \$E[0-9A-F]{3} called from \$0021 \(far\): a stroke from X \d+, Y \d+ ending off screen at X \d+, Y \d+ \(beam units; the screen is 0-32999 by 0-40999\) was dropped)", 1},
        {"an argument out of range", R"(
start           JSR   ex_frame
                LDA   #1
                LDX   #beep
                JSR   ex_sfx
                LDA   #70               ; an angle past 63
bad             JSR   ex_sincos
                BRA   start
beep            FDB   140
                FCB   0,15
                FDB   0
                FCB   0,10,0
)",
         R"(check: frame \d+, PC \$001F \(bad\): ex_sincos with A \(the angle\) = 70, outside 0-63)", 1},
        {"a tune note out of range", R"(
start           LDX   #tune
bad             JSR   ex_tune
loop            JSR   ex_frame
                BRA   loop
tune            FDB   notes             ; channel A, then B and C silent
                FCB   12
                FDB   0
                FCB   0
                FDB   0
                FCB   0
notes           FCB   10,20,60,20,TUNE_LOOP
)",
         R"(check: frame \d+, PC \$0015 \(bad\): ex_tune with channel A's note at \$00[0-9A-F]{2} = 60, outside 0-48 \(0 a rest\))", 1},
    };
    // Every case shares the directory "mistake", and fresh_dir wipes it first, so no case can see
    // the previous case's cart or symbols.
    for (const mistake_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir("mistake");
        build_cart(dir, c.body);
        const run_result r = run(dir, {"--cart", "cart.bin", "--symbols", "cart.sym", "--checks", "--frames", "150"});
        EXPECT_EQ(r.status, 5) << r.err;
        const std::vector<std::string> lines = check_lines(r.out);
        ASSERT_FALSE(lines.empty()) << r.out;
        // Here 0 means a line every frame, so a 150-frame run must print more than 50; for -1 only
        // the non-emptiness asserted above is required.
        if (c.lines == 0) {
            EXPECT_GT(lines.size(), 50u) << r.out;
        } else if (c.lines == 1) {
            EXPECT_EQ(lines.size(), 1u) << r.out;
        }
        // For -1 only lines[0] is matched; otherwise every collected line must match the whole
        // regular expression, since regex_match anchors both ends.
        for (size_t i = 0; i < (c.lines < 0 ? 1 : lines.size()); ++i)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.line))) << lines[i];
        // Without --checks the same run says nothing and ends well.
        const run_result plain = run(dir, {"--cart", "cart.bin", "--frames", "150"});
        // The same cartridge without --checks must exit 0 and print no check line, which shows
        // that the status of 5 and the lines come from --checks alone.
        EXPECT_EQ(plain.status, 0);
        EXPECT_TRUE(check_lines(plain.out).empty());
    }
}

// Games that make none of these mistakes: the kit's hello and ORBIT, NEEDLE
// RUN played from its title into the game and to its end, and MOONDROP.
TEST(RunnerChecks, CleanGamesReportNothing) {
    const std::string built = AFTERGLOW_BINARY_DIR;
    struct clean_case {
        const char* name;
        std::vector<std::string> args;
        const char* input;
    };
    // Each input line starts with a frame number. MOONDROP passes no --cart, so it runs with
    // whatever the runner loads when none is named.
    const clean_case cases[] = {
        {"hello", {"--cart", built + "/cartridges/hello.bin", "--frames", "400"}, "1 none\n200 b1 x=200 y=60\n210 none\n"},
        {"NEEDLE RUN",
         {"--cart", built + "/cartridges/needle.bin", "--frames", "3000"},
         "100 b1\n102 none\n150 x=255\n300 x=0 y=255\n500 y=0\n700 x=128 y=128\n900 x=255 y=255\n1200 b1\n1202 "
         "none\n1300 x=0\n"},
        {"ORBIT, the kit's fuller example, through a game",
         {"--cart", built + "/cartridges/orbit.bin", "--frames", "1900"},
         "120 b1\n122 none\n130 x=255\n160 b1 x=255\n162 x=255\n200 b1\n202 none\n240 b1\n242 none\n"},
        {"MOONDROP", {"--frames", "1500"}, "60 b1\n62 none\n100 up\n300 left up\n500 none\n"},
    };
    for (const clean_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir("clean");
        std::ofstream(dir / "input.txt") << c.input;
        std::vector<std::string> args = c.args;
        // The options are appended after each case's own, and input.txt is named relative to dir,
        // the directory the file was written into and the one passed to run.
        args.insert(args.end(), {"--checks", "--input", "input.txt"});
        const run_result r = run(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(check_lines(r.out).empty()) << r.out;
    }
}

// A cartridge whose `slow` costs 4,008 cycles a call (LDX # 3, 500 times
// LEAX -1,X 5 and BNE 3, RTS 5) and whose `fast` costs 7 (NOP 2, RTS 5).
TEST(RunnerProfile, TheKnownLoopComesFirstAndTheFiguresAddUpToTheRun) {
    const fs::path dir = fresh_dir("profile");
    build_cart(dir, R"(
start           JSR   ex_frame
                JSR   slow
                JSR   fast
                BRA   start
slow            LDX   #500
slow_loop       LEAX  -1,X
                BNE   slow_loop
                RTS
fast            NOP
                RTS
)");
    const run_result r =
        run(dir, {"--cart", "cart.bin", "--symbols", "cart.sym", "--frames", "200", "--profile", "cart.prof", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    // --stats prints frame=N cycles=N per frame; adding those up gives the run's cycle count,
    // against which the profile is checked.
    uint64_t stats_cycles = 0;
    std::smatch m;
    // Each pass advances s past the match, so every frame line is counted exactly once.
    for (std::string s = r.out; std::regex_search(s, m, std::regex(R"(frame=\d+ cycles=(\d+))")); s = m.suffix())
        stats_cycles += std::stoull(m[1]);

    const std::string report = runner_test::slurp_text(dir / "cart.prof");
    std::istringstream in(report);
    std::string line;
    std::getline(in, line);
    // For example, 6,000,000 cycles would need the line "profile: 200 frames (1-200), 6000000
    // cycles, 30000.0 a frame".
    EXPECT_EQ(line, "profile: 200 frames (1-200), " + std::to_string(stats_cycles) + " cycles, " +
                        [&] {
                            char t[32];
                            // %.1f gives exactly one decimal place, the form the report's average
                            // must take.
                            std::snprintf(t, sizeof t, "%.1f", stats_cycles / 200.0);
                            return std::string(t);
                        }() + " a frame");
    std::getline(in, line);  // blank
    std::getline(in, line);  // column titles
    // Rows: name calls exclusive % excl/frame worst inclusive incl/frame worst.
    struct row {
        std::string name;
        uint64_t calls, exclusive, inclusive;
    };
    std::vector<row> rows;
    uint64_t total = 0;
    // The table ends at its "total" row or at a blank line, whichever comes first; the stream is
    // left just after it for the busiest-frames section.
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream f(line);
        row w{};
        f >> w.name;
        if (w.name == "total") {
            f >> total;
            break;
        }
        double percent, per_frame, incl_per_frame;
        uint64_t worst, incl_worst;
        // Only calls, exclusive and inclusive are kept. The other columns are read solely to
        // advance the stream and must parse as numbers.
        f >> w.calls >> w.exclusive >> percent >> per_frame >> worst >> w.inclusive >> incl_per_frame >> incl_worst;
        rows.push_back(w);
    }
    ASSERT_GE(rows.size(), 3u) << report;
    // The costliest routine is expected on the first row, and slow outweighs everything else the
    // cartridge runs.
    EXPECT_EQ(rows[0].name, "slow") << report;
    EXPECT_GT(rows[0].calls, 100u);
    // At 4,008 cycles a call, 200 calls would be 801,600 exclusive cycles.
    EXPECT_EQ(rows[0].exclusive, 4008 * rows[0].calls);
    EXPECT_EQ(rows[0].inclusive, rows[0].exclusive);  // it calls nothing
    uint64_t sum = 0;
    bool fast_seen = false, frame_seen = false;
    for (const row& w : rows) {
        // The exclusive figures must add up to the stats total, so each cycle of the run is
        // charged to exactly one row.
        sum += w.exclusive;
        if (w.name == "fast") {
            fast_seen = true;
            EXPECT_EQ(w.exclusive, 7 * w.calls);
        }
        // ex_frame is a kit routine, not a cartridge label, and it must still get its own row.
        frame_seen |= w.name == "ex_frame";
    }
    EXPECT_TRUE(fast_seen && frame_seen) << report;
    EXPECT_EQ(sum, stats_cycles);
    EXPECT_EQ(total, stats_cycles);
    // Then the ten busiest frames, each with its top routines.
    EXPECT_NE(report.find("\nbusiest frames:\nframe "), std::string::npos) << report;
    std::regex busy(R"(frame \d+: \d+ cycles: \S+ \d+(, \S+ \d+)*)");
    int busy_lines = 0;
    // This reads on from where the table stopped; only lines in the busy format count, so the
    // section's heading and blank lines are skipped.
    while (std::getline(in, line))
        if (std::regex_match(line, busy)) ++busy_lines;
    // There must be exactly ten lines, one for each of the ten busiest frames.
    EXPECT_EQ(busy_lines, 10);
}

}  // namespace

namespace {

// The debugger's `checks on` and `checks off`: the same lines from the
// instruction after, none while off; the exit status follows them.
TEST(RunnerChecks, TheDebuggerSwitchesThemOnAndOff) {
    const fs::path dir = fresh_dir("debugger");
    // The cartridge is built once for both scripts, since each script only changes what is
    // switched on during the same run.
    build_cart(dir, R"(
start           JSR   ex_frame
                LDA   #7
poke            STA   $C0F0
                BRA   start
)");
    struct switch_case {
        const char* script;
        int status;
        size_t lines;
    };
    // The first script turns checks on at frame 100, so its single line must come from a frame
    // numbered 100-109 and the exit status becomes 5. The second script keeps checks off for the
    // whole run.
    const switch_case cases[] = {
        {"until 100\nchecks on\ncontinue\n", 5, 1},
        {"checks off\ncontinue\n", 0, 0},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case overwrites session.txt in the shared directory before its run.
        std::ofstream(dir / "session.txt") << c.script;
        const run_result r = run(dir, {"--cart", "cart.bin", "--symbols", "cart.sym", "--frames", "150",
                                       "--debug-script", "session.txt"});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::vector<std::string> lines = check_lines(r.out);
        ASSERT_EQ(lines.size(), c.lines) << r.out;
        if (c.lines) {
            // Both the echoed command and the runner's reply "checks on" must appear, one after
            // the other.
            EXPECT_NE(r.out.find("(debug) checks on\nchecks on\n"), std::string::npos) << r.out;
            // The frame number in the line must start with 10, which shows that no check fired
            // before the switch at frame 100.
            EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(check: frame 10\d, PC \$0017 \(poke\): wrote \$07 to \$C0F0, .*)")))
                << lines[0];
        }
    }
}

}  // namespace
