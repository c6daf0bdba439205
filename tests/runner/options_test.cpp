// The runner's command line: what each option sets, what is refused, and
// the screenshot file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/runner/runner.h"

namespace {

// Checks runner_parse_options through parse, which puts a program name in front of the words the
// way a real argv has one, and checks runner_png_frames, runner_check_png_pattern and
// runner_png_name. Several tests reuse one runner_options across parse calls, so their checks
// expect each call not to carry over options from the previous one; otherwise "--frames" twice or
// two screenshot choices would be refused. Each refused command line must return false with a
// reason containing the expected text.
bool parse(const std::vector<std::string>& args, runner_options& o, std::string& error) {
    std::vector<const char*> argv{"afterglow-run"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return runner_parse_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

// With no options there are 50 frames and no screenshots. "300,1,20,20" for --png-at is sorted and
// its repeat dropped. --png-every 3 over 10 frames gives 3, 6 and 9. --frames accepts hex, so 0x10
// is 16, and --png alone gives only the last frame.
TEST(RunnerOptions, DefaultsAndValues) {
    runner_options o;
    std::string error;

    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.frames, 50u);
    EXPECT_TRUE(runner_png_frames(o).empty());

    ASSERT_TRUE(parse({"--frames", "300", "--input=keys.txt", "--png", "s%04d.png", "--png-at", "300,1,20,20",
                       "--wav", "a.wav", "--rom", "r.bin", "--hash"},
                      o, error))
        << error;
    EXPECT_EQ(o.frames, 300u);
    EXPECT_EQ(o.input_path, "keys.txt");
    EXPECT_EQ(o.png_pattern, "s%04d.png");
    EXPECT_EQ(o.png_at, (std::vector<uint32_t>{1, 20, 300}));  // sorted, repeats dropped
    EXPECT_EQ(runner_png_frames(o), (std::vector<uint32_t>{1, 20, 300}));
    EXPECT_EQ(o.wav_path, "a.wav");
    EXPECT_EQ(o.rom_path, "r.bin");
    EXPECT_TRUE(o.hash);
    EXPECT_FALSE(o.stats);
    EXPECT_FALSE(o.bench);

    // --system is --rom's other name, as afterglow takes it; --symbols may name several files.
    ASSERT_TRUE(parse({"--system", "s.bin", "--cart=game.bin", "--symbols", "s.sym", "--symbols", "game.sym"}, o, error))
        << error;
    EXPECT_EQ(o.rom_path, "s.bin");
    EXPECT_EQ(o.cartridge_path, "game.bin");
    EXPECT_EQ(o.symbols_paths, (std::vector<std::string>{"s.sym", "game.sym"}));

    ASSERT_TRUE(parse({"--frames", "10", "--png", "f%d.png", "--png-every", "3"}, o, error)) << error;
    EXPECT_EQ(runner_png_frames(o), (std::vector<uint32_t>{3, 6, 9}));

    ASSERT_TRUE(parse({"--frames", "0x10", "--png", "last.png"}, o, error)) << error;
    EXPECT_EQ(runner_png_frames(o), (std::vector<uint32_t>{16}));  // --png alone: the last frame

    // The unknown option is refused even though --help is also given.
    EXPECT_FALSE(parse({"--bogus", "--help"}, o, error));  // a bad option is refused even beside --help
    ASSERT_TRUE(parse({"-h"}, o, error)) << error;
    EXPECT_TRUE(o.help);
}

// The exact picture is the default; vector needs --size, and each side may be as large as 16384.
TEST(RunnerOptions, PictureModeAndSize) {
    runner_options o;
    std::string error;
    ASSERT_TRUE(parse({"--png", "a.png"}, o, error)) << error;
    EXPECT_FALSE(o.render_vector);
    ASSERT_TRUE(parse({"--png", "a.png", "--render", "exact"}, o, error)) << error;
    EXPECT_FALSE(o.render_vector);
    ASSERT_TRUE(parse({"--png", "a.png", "--render=vector", "--size", "1080x1344"}, o, error)) << error;
    EXPECT_TRUE(o.render_vector);
    EXPECT_EQ(o.picture_width, 1080);
    EXPECT_EQ(o.picture_height, 1344);
    ASSERT_TRUE(parse({"--png", "a.png", "--render", "vector", "--size", "16384x1"}, o, error)) << error;
    EXPECT_EQ(o.picture_width, 16384);
    EXPECT_EQ(o.picture_height, 1);
}

// Addresses take a $ or 0x prefix or plain decimal: --exit=57345 is 0xE001. --max-cycles accepts a
// value past 32 bits, and 0 is the default. The entry follows the load address unless --entry is
// given, and --entry reset sets entry_reset instead of an address.
TEST(RunnerOptions, CpuModeDefaultsAndValues) {
    runner_options o;
    std::string error;
    ASSERT_TRUE(parse({"--cpu", "prog.bin"}, o, error)) << error;
    EXPECT_EQ(o.load, 0x0100);
    EXPECT_EQ(o.entry, 0x0100);  // the load address
    EXPECT_FALSE(o.entry_reset);
    EXPECT_EQ(o.out_port, 0xFF00);
    EXPECT_EQ(o.exit_port, 0xFF01);
    EXPECT_EQ(o.max_cycles, 0u);

    ASSERT_TRUE(parse({"--cpu", "p", "--load", "$4000", "--out", "0xE000", "--exit=57345", "--max-cycles",
                       "10000000000"},
                      o, error))
        << error;
    EXPECT_EQ(o.load, 0x4000);
    EXPECT_EQ(o.entry, 0x4000);
    EXPECT_EQ(o.out_port, 0xE000);
    EXPECT_EQ(o.exit_port, 0xE001);
    EXPECT_EQ(o.max_cycles, 10000000000u);

    ASSERT_TRUE(parse({"--cpu", "p", "--entry", "reset"}, o, error)) << error;
    EXPECT_TRUE(o.entry_reset);
    ASSERT_TRUE(parse({"--cpu", "p", "--load", "0x200", "--entry", "0x2F0"}, o, error)) << error;
    EXPECT_EQ(o.entry, 0x2F0);

}

// The second argument of runner_png_frames is the first frame number. Starting at 1001 with 10
// frames, the last frame is 1010, so --png-every 4 gives 1004 and 1008 and --png alone gives 1010.
TEST(RunnerOptions, StatesAndPartialHashes) {
    runner_options o;
    std::string error;
    ASSERT_TRUE(parse({"--load-state", "a.state", "--save-state", "b.state", "--hash", "--hash-after", "1000"}, o,
                      error))
        << error;
    EXPECT_EQ(o.load_state_path, "a.state");
    EXPECT_EQ(o.save_state_path, "b.state");
    EXPECT_EQ(o.hash_after, 1000u);
    // After a loaded state the frames are numbered on from it: frame numbers
    // past --frames are checked once the state is read.
    ASSERT_TRUE(parse({"--load-state", "a.state", "--frames", "10", "--png", "s%d.png", "--png-at", "1005"}, o,
                      error))
        << error;
    ASSERT_TRUE(parse({"--frames", "10", "--png", "s%d.png", "--png-every", "4"}, o, error)) << error;
    EXPECT_EQ(runner_png_frames(o, 1001), (std::vector<uint32_t>{1004, 1008}));
    ASSERT_TRUE(parse({"--frames", "10", "--png", "s%d.png"}, o, error)) << error;
    EXPECT_EQ(runner_png_frames(o, 1001), (std::vector<uint32_t>{1010}));
}

TEST(RunnerOptions, StatsAndTraceFlags) {
    runner_options o;
    std::string error;
    ASSERT_TRUE(parse({"--stats", "--bench"}, o, error)) << error;
    EXPECT_TRUE(o.stats);
    EXPECT_TRUE(o.bench);
    // --trace is accepted only when the build has tracing (RUNNER_HAS_TRACE) and is refused
    // otherwise.
    if (RUNNER_HAS_TRACE) {
        ASSERT_TRUE(parse({"--trace", "t.txt"}, o, error)) << error;
        EXPECT_EQ(o.trace_path, "t.txt");
    } else {
        EXPECT_FALSE(parse({"--trace", "t.txt"}, o, error));
    }
}

struct refused_case {
    const char* name;
    std::vector<std::string> args;
    const char* message_part;
};

// Notable limits: --size is decimal only, with each side from 1 to 16384, and a number past 32
// bits reads as malformed. CPU-mode options need --cpu, machine options are refused with it, and
// moving --out onto the default exit port 0xFF01 is refused as the same address.
TEST(RunnerOptions, BadCommandLinesAreRefusedWithAReason) {
    const refused_case cases[] = {
        {"unknown option", {"--colour"}, "unknown option '--colour'"},
        {"stray argument", {"game.bin"}, "unexpected argument 'game.bin'"},
        {"missing value", {"--frames"}, "--frames needs a value"},
        {"frames not a number", {"--frames", "many"}, "'many' is not a positive whole number"},
        {"frames zero", {"--frames", "0"}, "not a positive whole number"},
        {"frames negative", {"--frames", "-5"}, "not a positive whole number"},
        {"option twice", {"--frames", "5", "--frames", "6"}, "--frames given twice"},
        {"flag with a value", {"--hash=yes"}, "--hash takes no value"},
        {"png-every without png", {"--png-every", "5"}, "--png-every needs --png"},
        {"png-at without png", {"--png-at", "5"}, "--png-at needs --png"},
        {"both png choices", {"--png", "a%d.png", "--png-every", "2", "--png-at", "4"}, "cannot be used together"},
        {"png-at past the end", {"--frames", "10", "--png", "a%d.png", "--png-at", "5,11"}, "frame 11 is after the last frame (10)"},
        {"png-at junk", {"--png", "a%d.png", "--png-at", "5,,6"}, "'' is not a frame number"},
        {"png-every past the end", {"--frames", "10", "--png", "a%d.png", "--png-every", "11"}, "more than the 10 frames"},
        {"several pngs without %d", {"--png", "a.png", "--png-at", "1,2"}, "needs a %d"},
        {"two %d", {"--png", "%d-%d.png", "--png-at", "1,2"}, "more than one %d"},
        {"other conversion", {"--png", "%s.png"}, "may hold only"},
        {"wide width", {"--png", "%012d.png"}, "may hold only"},
        {"cpu option without cpu", {"--load", "0x100"}, "--load needs --cpu"},
        {"machine option with cpu", {"--cpu", "p", "--frames", "5"}, "--frames cannot be used with --cpu"},
        {"address too large", {"--cpu", "p", "--out", "0x10000"}, "not an address"},
        {"entry junk", {"--cpu", "p", "--entry", "start"}, "'start' is not an address 0-0xFFFF or reset"},
        {"out and exit the same", {"--cpu", "p", "--out", "0xFF01"}, "same address"},
        {"empty file name", {"--wav="}, "--wav needs a file name"},
        {"render mode unknown", {"--png", "a.png", "--render", "pretty"}, "'pretty' is neither exact nor vector"},
        {"size without vector", {"--png", "a.png", "--size", "100x100"}, "--size needs --render vector"},
        {"size with exact", {"--png", "a.png", "--render", "exact", "--size", "100x100"}, "--size needs --render vector"},
        {"vector without size", {"--png", "a.png", "--render", "vector"}, "--render vector needs --size"},
        {"vector without png", {"--render", "vector", "--size", "100x100"}, "--render vector needs --png"},
        {"size without x", {"--size", "1080"}, "'1080' is not WIDTHxHEIGHT"},
        {"size with junk", {"--size", "10x20px"}, "is not WIDTHxHEIGHT"},
        {"size in hex", {"--size", "0x10x20"}, "is not WIDTHxHEIGHT"},
        {"size negative", {"--size", "-10x20"}, "is not WIDTHxHEIGHT"},
        {"size missing a side", {"--size", "x20"}, "is not WIDTHxHEIGHT"},
        {"size zero", {"--size", "0x20"}, "each side from 1 to 16384"},
        {"size absurd", {"--size", "20000x20"}, "each side from 1 to 16384"},
        {"size past 32 bits", {"--size", "99999999999x20"}, "is not WIDTHxHEIGHT"},
        {"hash-after without hash", {"--hash-after", "10"}, "--hash-after needs --hash"},
        {"state with cpu", {"--cpu", "p", "--load-state", "s.state"}, "--load-state cannot be used with --cpu"},
        {"empty state name", {"--save-state="}, "--save-state needs a file name"},
        {"system ROM twice by two names", {"--rom", "a.bin", "--system", "b.bin"},
         "--system given twice (--system and --rom are one option)"},
        {"two cartridges", {"--cart", "a.bin", "--cart", "b.bin"}, "--cart given twice"},
        {"empty cartridge name", {"--cart="}, "--cart needs a file name"},
        {"cartridge with cpu", {"--cpu", "p", "--cart", "a.bin"}, "--cart cannot be used with --cpu"},
    };
    // Each case parses into fresh options, so no case depends on another.
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        runner_options o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error));
        EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
    }
}

struct name_case {
    const char* pattern;
    uint32_t frame;
    const char* name;
};

// Padding widens but never cuts, so 1234567 with %05d keeps all seven digits; %% becomes one %,
// and %3d pads with spaces. With true as the second argument, a pattern without %d is not expected
// to pass the check, which is why out/last.png is exempted, yet runner_png_name still returns it
// unchanged.
TEST(RunnerOptions, ScreenshotNamesFromThePattern) {
    const name_case cases[] = {
        {"shot-%d.png", 7, "shot-7.png"},
        {"shot-%05d.png", 7, "shot-00007.png"},
        {"shot-%05d.png", 1234567, "shot-1234567.png"},
        {"%3d.png", 5, "  5.png"},
        {"100%%-%d.png", 42, "100%-42.png"},
        {"out/last.png", 9, "out/last.png"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string error;
        EXPECT_TRUE(runner_check_png_pattern(c.pattern, true, error) || std::string(c.pattern) == "out/last.png")
            << error;
        EXPECT_EQ(runner_png_name(c.pattern, c.frame), c.name);
    }
}

}  // namespace
