// RALLY, the game for two, on the emulated console with the open system
// ROM: two players on two controllers start it from the title (either
// player's button), move their bats, return the ball, both score, and the
// first to seven ends it. Its sampled sounds come from the cartridge's
// second bank through the DAC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../rom/rom_harness.h"
#include "../runner/runner_test_support.h"
#include "hardware/slot.h"
#include "sound/dac.h"

namespace {

const std::string source_dir = std::string(AFTERGLOW_SOURCE_DIR);

const asm_result& rally_source() {
    static const asm_result result = [] {
        asm_options options;
        options.include_dirs = {source_dir + "/kit", source_dir + "/cartridges/rally"};
        return asm_assemble_file(source_dir + "/cartridges/rally/rally.asm", options);
    }();
    return result;
}

int sym(const std::string& name) {
    const auto& symbols = rally_source().symbols;
    auto it = symbols.find(name);
    if (it == symbols.end()) ADD_FAILURE() << "no symbol " << name;
    return it == symbols.end() ? 0 : static_cast<int>(it->second);
}

uint8_t ram8(const std::string& name, int offset = 0) { return address_space[sym(name) + offset]; }
int8_t ram_s8(const std::string& name, int offset = 0) { return static_cast<int8_t>(ram8(name, offset)); }
int score(const std::string& name) { return ram8(name, 2); }  // BCD, below ten

std::vector<uint8_t> rally_image() {
    std::ifstream in(std::string(AFTERGLOW_BINARY_DIR) + "/cartridges/rally.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both controllers: buttons 1-4 (bits 0-3) and the vertical pots.
struct two_players {
    uint8_t p1_buttons = 0, p2_buttons = 0;
    int32_t p1_y = 128, p2_y = 128;
};

struct rally_run {
    int frames = 0;
    int loudest = 0;          // the largest DAC sound sample heard
    int frames_in_bank1 = 0;  // frames that ended with bank 1 showing

    void frame(const two_players& in = {}) {
        rom_segments().clear();
        machine_controls c;
        c.pot_y = in.p1_y;
        c.pot2_y = in.p2_y;
        c.buttons = static_cast<uint8_t>(~(in.p1_buttons | in.p2_buttons << 4));
        machine_set_controls(c);
        machine_run_frame();
        int16_t sound[2 * 882];
        audio_fill_blocks(sound, 882);
        for (int i = 0; i < 882; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(sound[2 * i])));
        if (slot.bank == 1) ++frames_in_bank1;
        ++frames;
    }
    bool started() const { return frames > 0 && address_space[sym("play_ram")] != 0; }
};

// A player who keeps the bat under the ball: full travel towards it.
int32_t follow(const char* bat) {
    const int diff = ram_s8("by") - ram_s8(bat);
    return diff > 3 ? 255 : diff < -3 ? 0 : 128;
}

TEST(Rally, TwoPlayersStartReturnScoreAndFinish) {
    const std::vector<uint8_t> image = rally_image();
    ASSERT_GT(image.size(), 32768u) << "cartridges/rally.bin was not built with its second bank";
    ASSERT_TRUE(rally_source().ok) << rally_source().errors.front();
    ASSERT_TRUE(machine_insert_cartridge(image.data(), image.size()));
    rom_boot();
    rally_run run;
    for (int i = 0; i < 400 && !run.started(); ++i) run.frame();
    ASSERT_TRUE(run.started()) << "the executive did not start the cartridge";
    run.frame();
    ASSERT_EQ(ram8("mode"), sym("MODE_TITLE"));
    // The title's text is on the picture, above the middle.
    EXPECT_GT(rom_segments_inside(rom_beam_x(-60), rom_beam_x(60), rom_beam_y(90), rom_beam_y(50)), 10);
    EXPECT_EQ(run.loudest, 0) << "nothing plays through the DAC before the game";

    // The second player's button starts the game, after the sampled "ready,
    // go" from bank 1.
    run.frame({0, 0x1});
    for (int i = 0; i < 40 && ram8("mode") == sym("MODE_TITLE"); ++i) run.frame();
    ASSERT_EQ(ram8("mode"), sym("MODE_PLAY"));
    EXPECT_GT(run.frames_in_bank1, 10);
    EXPECT_GT(run.loudest, 2000);
    EXPECT_EQ(slot.bank, 0);
    EXPECT_EQ(score("score1"), 0);
    EXPECT_EQ(score("score2"), 0);

    // Each stick moves its own bat: the first up, the second down.
    for (int i = 0; i < 30; ++i) run.frame({0, 0, 255, 0});
    EXPECT_EQ(ram_s8("p1y"), sym("BAT_MAX"));
    EXPECT_EQ(ram_s8("p2y"), -sym("BAT_MAX"));
    // On the picture: the left bat's line at the top, the right one's at the bottom.
    const int x1 = rom_beam_x(-sym("BAT_X")), x2 = rom_beam_x(sym("BAT_X"));
    EXPECT_EQ(rom_segments_inside(x1 - 256, x1 + 256, rom_beam_y(sym("TOP")), rom_beam_y(sym("TOP") - 30)), 1);
    EXPECT_EQ(rom_segments_inside(x2 - 256, x2 + 256, rom_beam_y(-sym("TOP") + 30), rom_beam_y(-sym("TOP"))), 1);

    // Both follow the ball: it goes back and forth, returned by each bat.
    int returns = 0;
    int16_t last_vx = 0;
    while (returns < 6 && run.frames < 6000) {
        run.frame({0, 0, follow("p1y"), follow("p2y")});
        const int16_t vx = static_cast<int16_t>(ram8("vx") << 8 | ram8("vx", 1));
        if (last_vx != 0 && vx != 0 && (vx > 0) != (last_vx > 0)) ++returns;
        last_vx = vx;
        ASSERT_EQ(score("score1") + score("score2"), 0) << "a follower missed";
    }
    EXPECT_GE(returns, 6);

    // Then both stop at the top, away from a ball served flat: every serve
    // is a point, to each side in turn, until one has seven.
    int points_heard = 0;
    while (ram8("mode") == sym("MODE_PLAY") && run.frames < 20000) {
        const int before = score("score1") + score("score2");
        run.loudest = 0;
        run.frame({0, 0, 255, 255});
        if (score("score1") + score("score2") != before) points_heard += run.loudest > 1000;
    }
    ASSERT_EQ(ram8("mode"), sym("MODE_OVER"));
    const int s1 = score("score1"), s2 = score("score2");
    EXPECT_GT(s1, 0);
    EXPECT_GT(s2, 0);
    EXPECT_EQ(std::max(s1, s2), sym("WIN"));
    EXPECT_EQ(ram8("winner"), s1 > s2 ? 1 : 2);
    EXPECT_EQ(points_heard, s1 + s2) << "each point plays its sampled sound";
    // "PLAYER n WINS" over the court.
    run.frame();
    EXPECT_GT(rom_segments_inside(rom_beam_x(-70), rom_beam_x(70), rom_beam_y(60), rom_beam_y(0)), 10);

    for (int i = 0; i < sym("OVER_FRAMES") + 2; ++i) run.frame();
    EXPECT_EQ(ram8("mode"), sym("MODE_TITLE"));
    machine_remove_cartridge();
}

#ifdef AFTERGLOW_RUNNER
// The same game through afterglow-run: a script for each player (the
// second starts it; both then park their bats at the top), the debugger
// reading the result at the end, the sound in a WAV file.
TEST(Rally, UnderTheRunnerWithAScriptForEachPlayer) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "cartridges" / "rally_run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "two.txt") << "# the second player starts the game\n"
                                      "100 p2-b1\n"
                                      "102 none\n"
                                      "# both bats to the top and left there\n"
                                      "130 up p2-y=255\n";
    std::ofstream(dir / "end.txt") << "until 2300\nmem score1 6\nmem mode 1\nquit\n";
    const std::string bin = std::string(AFTERGLOW_BINARY_DIR) + "/cartridges/rally";
    const runner_test::run_result r =
        runner_test::run(dir, {"--cart", bin + ".bin", "--symbols", bin + ".sym", "--input", "two.txt", "--frames",
                               "2300", "--wav", "rally.wav", "--debug-script", "end.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // score1 and score2, three BCD bytes each: one of them seven, the
    // other between one and six.
    const size_t at = r.out.find("(debug) mem score1 6\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    unsigned a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, mode = 99;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at + 21, "%*x %x %x %x %x %x %x", &a, &b, &c, &d, &e, &f), 6) << r.out;
    EXPECT_EQ(a | b | d | e, 0u);
    EXPECT_EQ(std::max(c, f), 7u);
    EXPECT_GE(std::min(c, f), 1u) << "both players score";
    const size_t mode_at = r.out.find("(debug) mem mode 1\n");
    ASSERT_NE(mode_at, std::string::npos);
    ASSERT_EQ(std::sscanf(r.out.c_str() + mode_at + 19, "%*x %x", &mode), 1);
    EXPECT_EQ(static_cast<int>(mode), sym("MODE_OVER")) << "the game has ended";

    // The start's sampled sound, from bank 1 through the DAC, right after
    // the second player's button; silence before it.
    const std::string wav = runner_test::slurp_text(dir / "rally.wav");
    ASSERT_EQ(wav.size(), 44u + 4u * 882u * 2300u);
    auto loudest = [&](int first_frame, int frames) {
        int peak = 0;
        for (size_t i = 0; i < static_cast<size_t>(frames) * 882; ++i) {
            const size_t byte = 44 + 4 * ((static_cast<size_t>(first_frame) - 1) * 882 + i);
            const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(wav[byte]) | static_cast<uint8_t>(wav[byte + 1]) << 8);
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    };
    EXPECT_EQ(loudest(1, 99), 0);
    EXPECT_GT(loudest(101, 20), 2000);
}

// A state saved in the middle of the start's sample (bank 1 showing, the
// DAC playing) and later in play (both controllers held) loads and runs on
// exactly as the straight run: screens and sound.
TEST(Rally, StatesHoldBothControllersTheBankAndTheDacsSound) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "cartridges" / "rally_states";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "two.txt") << "100 p2-b1\n102 none\n130 up p2-y=20 p2-b2\n200 p2-up x=30\n";
    const std::string cart = std::string(AFTERGLOW_BINARY_DIR) + "/cartridges/rally.bin";
    for (const char* at : {"110", "150"}) {
        SCOPED_TRACE(std::string("saved after frame ") + at);
        const runner_test::run_result straight = runner_test::run(
            dir, {"--cart", cart, "--input", "two.txt", "--frames", "260", "--hash", "--hash-after", at});
        ASSERT_EQ(straight.status, 0) << straight.err;
        const runner_test::run_result saved = runner_test::run(
            dir, {"--cart", cart, "--input", "two.txt", "--frames", at, "--save-state", "mid.state"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        const runner_test::run_result loaded = runner_test::run(
            dir, {"--cart", cart, "--input", "two.txt", "--frames", std::to_string(260 - std::atoi(at)),
                  "--load-state", "mid.state", "--hash"});
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        auto hash = [](const std::string& out) {
            const size_t h = out.find("hash: ");
            return h == std::string::npos ? std::string() : out.substr(h, out.find('\n', h) - h);
        };
        EXPECT_NE(hash(straight.out), "");
        EXPECT_EQ(hash(loaded.out), hash(straight.out));
    }
}
#endif

}  // namespace
