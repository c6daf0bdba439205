// Save states through the runner, each half of a run in a process of its
// own: a state saved after frame N and loaded by a fresh process gives the
// same screens and sound for the frames after N as one straight run. That
// holds only if the state carries everything that decides what the machine
// does next, so it is the test of a state being complete.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/state.h"
#include "tests/runner/runner_test_support.h"

namespace {

using runner_test::run;
using runner_test::run_result;
using runner_test::slurp_text;
using runner_test::write_assembled;

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-state-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string hash_line(const run_result& r) {
    const size_t at = r.out.rfind("hash: ");
    return at == std::string::npos ? "" : r.out.substr(at);
}

std::vector<uint8_t> slurp_bytes(const fs::path& path) {
    const std::string text = slurp_text(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A ROM that keeps a stroke open across every frame's end and the sound
// generator's envelope running: timer 1 ramps the beam for 15,000 cycles a
// stroke (nearly all of the time), timer 2 is reloaded whenever it runs out
// (which ends a frame wherever the stroke is), and channel A follows a
// repeating triangle envelope that never holds.
const char* const open_stroke_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$81          ; port B: multiplexer off, RAMP released, sound bus idle
        STA   <$00
        LDX   #sound
snd     LDD   ,X++          ; A = register ($FF ends), B = value
        CMPA  #$FF
        BEQ   ready
        STA   <$01          ; latch the register number
        LDA   #$99
        STA   <$00
        LDA   #$81
        STA   <$00
        STB   <$01          ; write the value
        LDA   #$91
        STA   <$00
        LDA   #$81
        STA   <$00
        BRA   snd
ready   LDA   #$98          ; ACR: timer 1 one-shot on PB7, shift out, timer 2 timed
        STA   <$0B
        LDA   #$7F          ; brightness: channel 2
        STA   <$01
        LDA   #$04
        STA   <$00
        LDA   #$01
        STA   <$00
        BSR   frame
stroke  LDA   #$CC          ; ZERO: back to the centre
        STA   <$0C
        CLR   <$01          ; zero reference 0 on channel 1
        LDA   #$02
        STA   <$00
        LDA   #$01
        STA   <$00
        LDA   #$CE          ; ZERO released
        STA   <$0C
        LDA   #$01          ; Y rate: up one unit a cycle, channel 0
        STA   <$01
        CLR   <$00
        LDA   #$01
        STA   <$00
        LDA   #$01          ; X rate: right one unit a cycle
        STA   <$01
        LDA   #$FF          ; beam on
        STA   <$0A
        LDD   #15000
        STB   <$04
        STA   <$05          ; timer 1 runs the ramp
wait    LDA   <$0D
        BITA  #$20
        BEQ   no_frame
        BSR   frame
        LDA   <$0D
no_frame BITA #$40
        BEQ   wait
        CLR   <$0A          ; beam off: the stroke closes
        BRA   stroke
frame   LDD   #30000        ; timer 2: the next frame's end
        STB   <$08
        STA   <$09
        RTS
sound   FCB   7,$3E,0,$80,1,$00,8,$10,11,$00,12,$04,13,$0E,$FF,$00
        ORG   $FFFE
        FDB   reset
)";

struct round_trip_case {
    const char* name;
    const char* rom;     // assembled for --rom, or nullptr for the built-in ROM
    const char* input;   // the input script, or nullptr
    uint32_t split;      // the state is saved after this frame
    uint32_t after;      // frames run after it
};

const char* const played_game =
    "# the title, a game started, flown, turned and thrusting across frame 1000\n"
    "80 b1\n"
    "84 none\n"
    "200 b1\n"
    "260 b1 left\n"
    "300 right\n"
    "340 none\n"
    "600 up\n"
    "700 none\n"
    "900 b1 right\n"
    "960 none\n"
    "990 b1 left\n"
    "1050 none\n"
    "1300 b1\n"
    "1310 none\n"
    "1500 left\n"
    "1600 none\n";

TEST(RunnerStates, ALoadedStateRunsOnAsTheStraightRun) {
    const round_trip_case cases[] = {
        {"played game", nullptr, played_game, 1000, 1000},
        {"title tune playing", nullptr, nullptr, 150, 150},
        {"stroke open, envelope running", open_stroke_rom, nullptr, 1000, 1000},
    };
    for (const round_trip_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir(std::string(c.name).substr(0, 5));
        std::vector<std::string> common;
        std::vector<uint8_t> image;
        if (c.rom) {
            write_assembled(dir / "rom.bin", c.rom, 0xE000, 0x2000);
            common = {"--rom", "rom.bin"};
            image = slurp_bytes(dir / "rom.bin");
        } else {
            image.assign(system_rom, system_rom + SYSTEM_ROM_SIZE);
        }
        if (c.input) {
            std::ofstream(dir / "keys.txt") << c.input;
            common.insert(common.end(), {"--input", "keys.txt"});
        }
        auto args = [&](std::vector<std::string> more) {
            more.insert(more.begin(), common.begin(), common.end());
            return more;
        };
        const std::string split = std::to_string(c.split), after = std::to_string(c.after);
        const std::string whole = std::to_string(c.split + c.after);

        const run_result straight = run(dir, args({"--frames", whole, "--hash", "--hash-after", split}));
        ASSERT_EQ(straight.status, 0) << straight.err;
        const run_result first = run(dir, args({"--frames", split, "--save-state", "at.state"}));
        ASSERT_EQ(first.status, 0) << first.err;
        const run_result second = run(dir, args({"--frames", after, "--load-state", "at.state", "--hash"}));
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_NE(hash_line(straight), "");
        EXPECT_EQ(hash_line(second), hash_line(straight));

        // The state did the work: a fresh start gives other frames.
        const run_result fresh = run(dir, args({"--frames", after, "--hash"}));
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        EXPECT_NE(hash_line(fresh), hash_line(straight));

        // The moment is the one the case is about.
        static state_record record;
        std::string error;
        const std::vector<uint8_t> bytes = slurp_bytes(dir / "at.state");
        ASSERT_TRUE(state_decode(bytes.data(), bytes.size(), state_rom_hash(image.data()), record, error)) << error;
        EXPECT_EQ(record.frame_count, c.split);
        if (c.rom) {
            EXPECT_TRUE(record.machine.beam.segment_open) << "no stroke open at the frame's end";
            EXPECT_TRUE(record.machine.via.t1_armed) << "timer 1 not ramping at the frame's end";
            EXPECT_EQ(record.machine.psg.env_holding, 0);
            EXPECT_NE(record.machine.psg.env_a, 0);
        } else if (!c.input) {
            // The title's music: a tone channel on and sounding.
            EXPECT_NE(record.machine.psg.regs[PSG_ENABLE] & 0x07, 0x07);
            EXPECT_TRUE(record.machine.psg.vol_a || record.machine.psg.vol_b || record.machine.psg.vol_c);
        }
    }
}

// The fixture `name` (gzip) unpacked into `to`.
void gunzip(const fs::path& from, const fs::path& to) {
    gzFile in = gzopen(from.string().c_str(), "rb");
    ASSERT_NE(in, nullptr) << from;
    std::ofstream out(to, std::ios::binary);
    char chunk[65536];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) out.write(chunk, n);
    gzclose(in);
}

// States written by earlier versions (tests/runner/states): each still loads
// and runs on as the run that saved it did, and saving it again writes the
// current format with the same machine.
TEST(RunnerStates, StatesOfEveryEarlierFormatLoadAndRunOn) {
    const fs::path fixtures = fs::path(AFTERGLOW_SOURCE_DIR) / "tests/runner/states";
    struct format_case {
        const char* file;
        uint32_t version;
        bool cartridge;
    };
    const format_case cases[] = {
        {"format1.state.gz", 1, false}, {"format2.state.gz", 2, true}, {"format3.state.gz", 3, false}};
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path dir = fresh_dir(std::string("format") + std::to_string(c.version));
        gunzip(fixtures / c.file, dir / "old.state");
        const std::vector<uint8_t> old_bytes = slurp_bytes(dir / "old.state");
        ASSERT_GE(old_bytes.size(), 12u);
        EXPECT_EQ(old_bytes[8], c.version);
        std::vector<std::string> common = {"--rom", (fixtures / "old_rom.bin").string(), "--input",
                                           (fixtures / "play.txt").string()};
        if (c.cartridge) common.insert(common.end(), {"--cart", (fixtures / "old_cart.bin").string()});
        auto args = [&](std::vector<std::string> more) {
            more.insert(more.begin(), common.begin(), common.end());
            return more;
        };
        const run_result straight = run(dir, args({"--frames", "240", "--hash", "--hash-after", "180"}));
        ASSERT_EQ(straight.status, 0) << straight.err;
        const run_result loaded = run(dir, args({"--frames", "60", "--load-state", "old.state", "--hash",
                                                 "--save-state", "new.state"}));
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_NE(hash_line(straight), "");
        EXPECT_EQ(hash_line(loaded), hash_line(straight));

        // Saved again: the current format, at frame 240 of the same play.
        const std::vector<uint8_t> new_bytes = slurp_bytes(dir / "new.state");
        ASSERT_GE(new_bytes.size(), 12u);
        EXPECT_EQ(new_bytes[8], STATE_FORMAT_VERSION);
        const run_result whole = run(dir, args({"--frames", "240", "--save-state", "whole.state"}));
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(slurp_bytes(dir / "whole.state"), new_bytes);
    }
}

// The same play writes the same bytes: two runs of one script save
// byte-identical states at every frame they stop at, and a state holds
// nothing the host's clock decides (the runner's --bench runs on the real
// clock).
TEST(RunnerStates, TheSamePlayWritesTheSameStateBytes) {
    const fs::path dir = fresh_dir("same");
    std::ofstream(dir / "keys.txt") << "80 b1\n84 none\n120 left b1\n150 x=30 y=220\n";
    for (const char* frames : {"1", "99", "100", "101", "173"}) {
        SCOPED_TRACE(frames);
        std::vector<std::vector<uint8_t>> saved;
        for (const char* extra : {"--hash", "--bench"}) {
            const run_result r = run(dir, {"--frames", frames, "--input", "keys.txt", extra, "--save-state", "s.state"});
            ASSERT_EQ(r.status, 0) << r.err;
            saved.push_back(slurp_bytes(dir / "s.state"));
        }
        EXPECT_EQ(saved[0], saved[1]);
    }
}

TEST(RunnerStates, FramesAndScreenshotsAreNumberedOnFromTheState) {
    const fs::path dir = fresh_dir("numbering");
    ASSERT_EQ(run(dir, {"--frames", "120", "--save-state", "s.state", "--png", "a.png"}).status, 0);
    const run_result after = run(dir, {"--frames", "30", "--load-state", "s.state", "--png", "b%d.png",
                                       "--png-at", "121,150", "--stats"});
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(fs::exists(dir / "b121.png"));
    EXPECT_TRUE(fs::exists(dir / "b150.png"));
    EXPECT_NE(after.out.find("frame=121 "), std::string::npos) << after.out;
    EXPECT_EQ(after.out.find("frame=1 "), std::string::npos);

    // Frames before the state cannot be asked for.
    const run_result early = run(dir, {"--frames", "30", "--load-state", "s.state", "--png", "c%d.png",
                                       "--png-at", "100"});
    EXPECT_EQ(early.status, 2);
    EXPECT_NE(early.err.find("121 to 150"), std::string::npos) << early.err;
}

TEST(RunnerStates, BadStatesStopTheRunWithAMessage) {
    const fs::path dir = fresh_dir("bad");
    ASSERT_EQ(run(dir, {"--frames", "10", "--save-state", "good.state"}).status, 0);
    std::string bytes = slurp_text(dir / "good.state");
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(dir / "flipped.state", std::ios::binary) << bytes;
    std::ofstream(dir / "empty.state", std::ios::binary);
    fs::create_directories(dir / "folder.state");
    write_assembled(dir / "other.bin", runner_test::psg_rom, 0xE000, 0x2000);

    struct bad_case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const bad_case cases[] = {
        {"missing", {"--load-state", "none.state"}, "cannot load state none.state: No such file"},
        {"flipped byte", {"--load-state", "flipped.state"}, "damaged"},
        {"empty", {"--load-state", "empty.state"}, "empty"},
        {"folder", {"--load-state", "folder.state"}, "folder"},
        {"other ROM", {"--load-state", "good.state", "--rom", "other.bin"}, "another ROM image"},
        {"unwritable", {"--save-state", "no/such/folder/s.state"}, "cannot save state no/such/folder/s.state"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--frames", "5", "--hash"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result r = run(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("hash:"), std::string::npos);
    }
    // Nothing half-written beside the states.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
