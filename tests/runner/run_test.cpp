// The runner as a program: reproducible runs, screenshots of the right
// frames, sound of the right length, and bad input refused before anything
// is written.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/runner/runner_test_support.h"
#include "tools/asm/assembler.h"

namespace {

using runner_test::run;
using runner_test::run_result;
using runner_test::write_assembled;
using runner_test::slurp_text;

namespace fs = std::filesystem;

// Binary mode keeps the text's line endings exactly as given; the temporary stream flushes and
// closes at the end of the statement.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Uses its own tree; run() keeps stdout and stderr in files beside this folder, so the folder
// holds only what the test and the run write.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-run-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Relative paths of everything under the folder, subfolders included, sorted by the set so that
// two listings compare equal whatever order they were visited in.
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// 8-bit RGB of one pixel of a PNG, decoded by libpng.
std::vector<uint8_t> png_pixel(const fs::path& path, int x, int y) {
    // Returns an empty vector when the file cannot be decoded or is not 320 by 240, so a mismatch
    // fails the comparison instead of indexing out of range.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != 320 || image.height != 240)
        return {};
    // Row-major at three bytes a pixel: (300, 100) starts at byte 3 * (100 * 320 + 300) = 96900.
    const size_t i = 3 * (static_cast<size_t>(y) * 320 + static_cast<size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Each line gives a frame number, rising from line to line, followed by that frame's words, such
// as directions, b1 to b4 or none; lines starting with # are comments.
const char* const script =
    "# walk right, fire, stop\n"
    "5 right\n"
    "40 right b1\n"
    "41 right\n"
    "80 up left b2 b3 b4\n"
    "120 none\n";

// Two runs in separate folders with identical arguments must produce the same set of files with
// identical bytes in every output.
TEST(RunnerProgram, SameInputGivesTheSameBytes) {
    std::vector<std::string> outputs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path dir = fresh_dir(i == 0 ? "same-a" : "same-b");
        write_text(dir / "keys.txt", script);
        // --png-every 50 over 150 frames gives shots at frames 50, 100 and 150, named through the
        // %03d pattern as s050.png, s100.png and s150.png.
        const run_result r = run(dir, {"--frames", "150", "--input", "keys.txt", "--png", "s%03d.png", "--png-every",
                                       "50", "--wav", "sound.wav"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(listing(dir), (std::set<std::string>{"keys.txt", "s050.png", "s100.png", "s150.png", "sound.wav"}));
        // 882 stereo 16-bit samples a frame after the 44-byte header.
        EXPECT_EQ(fs::file_size(dir / "sound.wav"), 44u + 150u * 882u * 4u);
        outputs[i] = {r.out, slurp_text(dir / "s050.png"), slurp_text(dir / "s100.png"), slurp_text(dir / "s150.png"),
                      slurp_text(dir / "sound.wav")};
    }
    const char* names[] = {"standard output", "s050.png", "s100.png", "s150.png", "sound.wav"};
    for (size_t i = 0; i < outputs[0].size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Checking for emptiness first keeps two failed reads from passing as equal.
        EXPECT_FALSE(outputs[0][i].empty());
        // Plain == inside EXPECT_TRUE reports a mismatch by the traced name alone, without
        // printing whole PNG or WAV contents.
        EXPECT_TRUE(outputs[0][i] == outputs[1][i]);
    }
}

// A system ROM that plays its buttons: each frame it reads the sound
// generator's port A (register 14, the buttons) and writes the byte as
// channel A's tone period, at full volume.
const char* const buttons_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$81
        STA   <$00
        LDA   #7            ; mixer: tone A only
        LDB   #$3E
        BSR   psgw
        LDA   #8            ; channel A at full volume
        LDB   #$0F
        BSR   psgw
frame   LDA   #$30
        STA   <$08
        LDA   #$75
        STA   <$09
        LDA   #14           ; latch register 14
        STA   <$01
        LDA   #$99
        STA   <$00
        LDA   #$89          ; read
        STA   <$00
        LDB   <$01
        LDA   #$81
        STA   <$00
        CLRA                ; tone A period, low byte = the buttons
        BSR   psgw
        LDA   #$20
        JMP   wait
psgw    STA   <$01          ; register A = B
        LDA   #$99
        STA   <$00
        LDA   #$81
        STA   <$00
        STB   <$01
        LDA   #$91
        STA   <$00
        LDA   #$81
        STA   <$00
        RTS
        INCLUDE "frame_wait.asm"
)";

TEST(RunnerProgram, HeldButtonsReachTheMachine) {
    const fs::path dir = fresh_dir("buttons");
    // Keeps the 0x2000 bytes from 0xE000, which is the 8192-byte size that --rom requires.
    write_assembled(dir / "rom.bin", buttons_rom, 0xE000, 0x2000);
    write_text(dir / "quiet.txt", "# nothing held\n");
    write_text(dir / "busy.txt", "10 b1\n20 b2 b3\n30 none\n40 b4 up\n");

    // Returns stdout from 'sound=' onward, leaving out anything before it, such as the screen
    // hash; an empty string means the hash line was missing.
    auto sound_hash = [&](const char* script) {
        const run_result r = run(dir, {"--rom", "rom.bin", "--frames", "60", "--input", script, "--hash"});
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t at = r.out.find("sound=");
        return at == std::string::npos ? std::string() : r.out.substr(at);
    };
    const std::string quiet = sound_hash("quiet.txt"), busy = sound_hash("busy.txt");
    ASSERT_FALSE(quiet.empty());
    // Repeating each run must give the same hash, so the difference checked last comes from the
    // script and not from run-to-run variation.
    EXPECT_EQ(sound_hash("quiet.txt"), quiet);
    EXPECT_EQ(sound_hash("busy.txt"), busy);
    EXPECT_NE(quiet, busy);  // the buttons changed the tone
}

TEST(RunnerProgram, StandardOutputIsTheFrontEndsWithAFixedClock) {
    const fs::path dir = fresh_dir("stdout");
    const run_result r = run(dir, {"--frames", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The clock advances only between frames, so every report reads zero.
    EXPECT_EQ(r.out,
              "Init\nEmu reset\nStart loop\n"
              "avg ticks: emu: 0.0ms render: 0.0ms total: 0.0ms\n"
              "avg ticks: emu: 0.0ms render: 0.0ms total: 0.0ms\n");
    // Without --png or --wav, nothing is written, and the folder stays empty because the stdout
    // and stderr files live beside it.
    EXPECT_TRUE(listing(dir).empty());
}

struct flash_case {
    int frame;
    std::vector<uint8_t> rgb;
};

TEST(RunnerProgram, ScreenshotsShowTheStartUpFlashFading) {
    // Column 300 is out of the beam's reach: it shows only the white start-up
    // flash, 255 in the first frame, faded by 32 a frame after that (223 is
    // RGB565 0xDEFB, read back as 222, 223, 222), black from the ninth frame.
    const flash_case cases[] = {
        {1, {255, 255, 255}},
        {2, {222, 223, 222}},
        {9, {0, 0, 0}},
    };
    const fs::path dir = fresh_dir("flash");
    // --png-at is given out of order as 9,1,2; the %d pattern names the shots f1.png, f2.png and
    // f9.png, and no other frame is saved.
    const run_result r = run(dir, {"--frames", "9", "--png", "f%d.png", "--png-at", "9,1,2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listing(dir), (std::set<std::string>{"f1.png", "f2.png", "f9.png"}));
    for (const flash_case& c : cases) {
        const std::string name = std::string("f").append(std::to_string(c.frame)).append(".png");
        SCOPED_TRACE(name);
        // Column 300, row 100 of each shot is compared with the expected fade level for that
        // frame.
        EXPECT_EQ(png_pixel(dir / name, 300, 100), c.rgb);
    }
}

// The whole image of a PNG as 8-bit RGB.
std::vector<uint8_t> png_rgb(const fs::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

// The title's vector picture: the size asked for, the same bytes on every
// run, the beam area centred with black beside it, lines in grey levels
// (anti-aliased) rather than a few; a bad size leaves nothing behind.
TEST(RunnerProgram, VectorPicturesAtAnySize) {
    std::string first;
    for (int i = 0; i < 2; ++i) {
        const fs::path dir = fresh_dir(i == 0 ? "vector-a" : "vector-b");
        const run_result r = run(dir, {"--frames", "150", "--render", "vector", "--size", "400x300", "--png", "v.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Only the header is read here, for the stored width and height; png_image_free releases
        // it because finish_read is never called on this image.
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "v.png").c_str()));
        EXPECT_EQ(image.width, 400u);
        EXPECT_EQ(image.height, 300u);
        png_image_free(&image);
        const std::vector<uint8_t> rgb = png_rgb(dir / "v.png");
        ASSERT_EQ(rgb.size(), 400u * 300u * 3u);
        // 33:41 at 300 rows is 241 columns, from column 79 to 319.
        std::set<int> levels;
        int64_t left = 0, inside = 0, right = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                // Only the red channel is sampled, and levels gathers each distinct value seen.
                const int v = rgb[3 * (static_cast<size_t>(y) * 400 + x)];
                (x < 79 ? left : x < 320 ? inside : right) += v;
                levels.insert(v);
            }
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, 0);
        EXPECT_GT(inside, 0);
        // More than 64 distinct red values shows anti-aliased grey levels rather than a handful of
        // fixed intensities.
        EXPECT_GT(levels.size(), 64u);
        // The first run's bytes are kept, and the second run must match them exactly.
        if (i == 0) first = slurp_text(dir / "v.png");
        else EXPECT_EQ(slurp_text(dir / "v.png"), first) << "two runs gave different pictures";
    }
    const fs::path dir = fresh_dir("vector-bad");
    // A zero width, a missing height and a width of 17000 must each be refused with status 2 and
    // an error naming --size, leaving no file in the folder.
    for (const char* size : {"0x100", "100x", "17000x100"}) {
        SCOPED_TRACE(size);
        const run_result r = run(dir, {"--frames", "5", "--render", "vector", "--size", size, "--png", "v.png"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
        EXPECT_TRUE(listing(dir).empty());
    }
}

// --trail picks the vector picture's trail: with the lander falling (about
// a unit a frame, 124 frames into its first descent), the long trail
// lights more of the picture than the short one (the default).
TEST(RunnerProgram, TrailOptionPicksTheVectorPicturesTrail) {
    const fs::path dir = fresh_dir("trail");
    // Presses b2 at frame 60 and lists none from frame 61.
    write_text(dir / "start.txt", "60 b2\n61 none\n");
    int64_t light[3] = {};
    // nullptr runs with no --trail at all, which checks the default.
    const char* const trails[] = {nullptr, "short", "long"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(trails[i] ? trails[i] : "default");
        const std::string name = std::string("t").append(std::to_string(i)).append(".png");
        std::vector<std::string> args{"--frames", "260", "--input", "start.txt", "--render", "vector", "--size", "330x410", "--png", name};
        if (trails[i]) args.insert(args.end(), {"--trail", trails[i]});
        const run_result r = run(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Sums every channel byte of the whole picture as a measure of how much of it is lit.
        for (uint8_t v : png_rgb(dir / name)) light[i] += v;
    }
    EXPECT_GT(light[0], 0);
    // The default must light exactly as much as an explicit short trail.
    EXPECT_EQ(light[0], light[1]);
    // The long trail must exceed the short one by more than a twentieth; a short total of 100000
    // needs the long above 105000.
    EXPECT_GT(light[2], light[1] + light[1] / 20);
}

// 64-bit FNV-1a: offset basis 14695981039346656037, prime 1099511628211.
struct fnv1a {
    // h holds the running hash; each byte is XORed in, and the product wraps modulo 2^64 because
    // uint64_t arithmetic is unsigned.
    uint64_t h = 14695981039346656037ull;
    void add(uint8_t byte) { h = (h ^ byte) * 1099511628211ull; }
};

TEST(RunnerProgram, HashCoversEveryScreenAndAllTheSound) {
    constexpr int frames = 12;
    const fs::path dir = fresh_dir("hash");
    const run_result r =
        run(dir, {"--frames", std::to_string(frames), "--png", "f%d.png", "--png-every", "1", "--wav", "s.wav", "--hash"});
    ASSERT_EQ(r.status, 0) << r.err;

    // Screens: each PNG back to RGB565 (the 8-bit channels repeat the top
    // bits, so the top bits are the original), low byte first.
    fnv1a screen;
    for (int f = 1; f <= frames; ++f) {
        const std::vector<uint8_t> rgb = png_rgb(dir / (std::string("f").append(std::to_string(f)).append(".png")));
        ASSERT_EQ(rgb.size(), 320u * 240u * 3u) << "frame " << f;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            // Red keeps its top 5 bits at 11 to 15, green its top 6 at 5 to 10 and blue its top 5
            // at 0 to 4: 222, 223, 222 gives 27, 55, 27, which packs to 0xDEFB.
            const uint16_t p = static_cast<uint16_t>((rgb[i] >> 3) << 11 | (rgb[i + 1] >> 2) << 5 | rgb[i + 2] >> 3);
            screen.add(static_cast<uint8_t>(p & 0xFF));
            screen.add(static_cast<uint8_t>(p >> 8));
        }
    }
    // Sound: the WAV's data bytes, already little-endian.
    fnv1a sound;
    const std::string wav = slurp_text(dir / "s.wav");
    // 12 frames give 44 + 12 * 882 * 4 = 42380 bytes.
    ASSERT_EQ(wav.size(), 44u + frames * 882u * 4u);
    // Starting at 44 skips the header, so only sample bytes enter the hash.
    for (size_t i = 44; i < wav.size(); ++i) sound.add(static_cast<uint8_t>(wav[i]));

    char expected[80];
    std::snprintf(expected, sizeof expected, "hash: screen=%016llx sound=%016llx\n",
                  static_cast<unsigned long long>(screen.h), static_cast<unsigned long long>(sound.h));
    // The line is searched for rather than compared whole, because stdout also carries other
    // lines.
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out << "expected " << expected;
}

TEST(RunnerProgram, HelpListsTheOptions) {
    const fs::path dir = fresh_dir("help");
    const run_result r = run(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    // Only presence is checked, anywhere in standard output; order and surrounding wording are
    // free.
    for (const char* option : {"--frames", "--input", "--png", "--png-every", "--png-at", "--wav", "--rom", "--system", "--cart", "--hash", "--stats", "--bench", "--cpu",
                           "--load", "--entry", "--out", "--exit", "--max-cycles"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(r.out.find(option), std::string::npos);
    }
}

struct bad_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name -> contents, made before the run
    std::vector<std::string> args;
    const char* message;                                     // expected on standard error
};

TEST(RunnerProgram, BadInputStopsTheRunWithStatusTwoAndNoOutput) {
    // 100 bytes, far short of the 8192 that a system ROM must have.
    const std::string rom_100(100, '\x12');
    // Several cases also ask for a.wav or a.png, so the final listing check shows the refusal
    // leaves none of them behind; the PNG path case fails only at its first shot, frame 10, yet
    // a.wav must not remain either.
    const bad_case cases[] = {
        {"unknown option", {}, {"--frames", "5", "--speed", "2", "--wav", "a.wav"}, "unknown option '--speed'"},
        {"missing ROM", {}, {"--rom", "none.bin", "--wav", "a.wav"}, "cannot read ROM image none.bin"},
        {"ROM of the wrong size",
         {{"small.bin", rom_100}},
         {"--rom", "small.bin", "--png", "a.png", "--wav", "a.wav"},
         "ROM image small.bin is 100 bytes; a system ROM image must be exactly 8192 bytes"},
        {"ROM that is a folder", {{"romdir/x", ""}}, {"--rom", "romdir"}, "ROM image romdir"},
        {"ROM one byte too long",
         {{"long.bin", std::string(8193, '\x12')}},
         {"--rom", "long.bin", "--wav", "a.wav"},
         "ROM image long.bin is 8193 bytes; a system ROM image must be exactly 8192 bytes"},
        // A device read without a bound would fill memory before the size
        // check could refuse it.
        {"ROM that never ends", {}, {"--rom", "/dev/zero", "--wav", "a.wav"},
         "ROM image /dev/zero is more than 8192 bytes; a system ROM image must be exactly 8192 bytes"},
        {"cartridge that never ends", {}, {"--cart", "/dev/zero", "--wav", "a.wav"},
         "cartridge /dev/zero is more than 65536 bytes; the cartridge slot takes at most 65536 bytes (two banks of 32768)"},
        {"malformed input line",
         {{"keys.txt", "# ok so far\n1 up\n\n4 upp\n"}},
         {"--input", "keys.txt", "--wav", "a.wav", "--png", "a.png"},
         "keys.txt:4: unknown word 'upp'"},
        {"input frames out of order",
         {{"keys.txt", "10 up\n3 down\n"}},
         {"--input", "keys.txt", "--wav", "a.wav"},
         "keys.txt:2: frame 3 is not after frame 10"},
        {"missing input script", {}, {"--input", "nothing.txt", "--wav", "a.wav"}, "cannot read input script nothing.txt"},
        {"input script that never ends", {}, {"--input", "/dev/zero", "--wav", "a.wav"},
         "input script /dev/zero is more than 67108864 bytes"},
        {"unwritable WAV path", {}, {"--wav", "no/such/dir/a.wav"}, "cannot write 'no/such/dir/a.wav'"},
        {"unwritable PNG path after a good WAV",
         {},
         {"--wav", "a.wav", "--png", "no/dir/s%d.png", "--png-every", "10"},
         "cannot write no/dir/s10.png"},
        {"PNG path that is a folder", {{"shot.png/x", ""}}, {"--wav", "a.wav", "--png", "shot.png"}, "cannot write shot.png"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same folder is wiped and reused for each case.
        const fs::path dir = fresh_dir("bad");
        std::set<std::string> before;
        for (const auto& [name, contents] : c.files) {
            // Creating the parent first lets entries like romdir/x and shot.png/x turn romdir and
            // shot.png into folders.
            fs::create_directories((dir / name).parent_path());
            write_text(dir / name, contents);
        }
        // Taken after setup, so the final check sees only what the run itself adds.
        before = listing(dir);
        const run_result r = run(dir, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // rfind from position 0 matches only at the start, so every message must begin with the
        // program's prefix.
        EXPECT_EQ(r.err.rfind("afterglow-run: ", 0), 0u) << r.err;
        EXPECT_EQ(listing(dir), before);  // nothing written, not even a temporary file
    }
}

}  // namespace
