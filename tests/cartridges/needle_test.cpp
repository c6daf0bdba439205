// NEEDLE RUN, the game on a cartridge, played on the emulated console with
// the open system ROM: a pilot that reads the walls from the game's RAM
// holds the d-pad as a player would, through a whole game from the title
// to the high-score table, and the demonstration runs when left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../rom/rom_harness.h"
#include "display/raster.h"

namespace {

const std::string source_dir = std::string(AFTERGLOW_SOURCE_DIR);

// The game's source assembled for its symbols (RAM variables, rules).
const asm_result& needle_source() {
    static const asm_result result = [] {
        asm_options options;
        options.include_dirs = {source_dir + "/kit"};
        return asm_assemble_file(source_dir + "/cartridges/needle/needle.asm", options);
    }();
    return result;
}

int sym(const std::string& name) {
    const auto& symbols = needle_source().symbols;
    auto it = symbols.find(name);
    if (it == symbols.end()) ADD_FAILURE() << "no symbol " << name;
    return it == symbols.end() ? 0 : static_cast<int>(it->second);
}

uint8_t ram8(const std::string& name, int offset = 0) { return address_space[sym(name) + offset]; }
int8_t ram_s8(const std::string& name, int offset = 0) { return static_cast<int8_t>(ram8(name, offset)); }
int ram16(const std::string& name) { return ram8(name) << 8 | ram8(name, 1); }
// A six-digit packed BCD number in RAM as an integer.
int bcd(const std::string& name) {
    int v = 0;
    for (int i = 0; i < 3; ++i) v = v * 100 + (ram8(name, i) >> 4) * 10 + (ram8(name, i) & 15);
    return v;
}

// The image as the build made and sealed it.
std::vector<uint8_t> needle_image() {
    std::ifstream in(std::string(AFTERGLOW_BINARY_DIR) + "/cartridges/needle.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Powers the console on with the cartridge in and runs until its title;
// keeps the busiest of the cartridge's own frames.
struct needle_run {
    uint32_t busiest = 0;
    int frames = 0;

    void boot() {
        const std::vector<uint8_t> image = needle_image();
        ASSERT_FALSE(image.empty()) << "cartridges/needle.bin was not built";
        ASSERT_TRUE(needle_source().ok) << needle_source().errors.front();
        ASSERT_TRUE(machine_insert_cartridge(image.data(), image.size()));
        rom_boot();
        for (int i = 0; i < 400 && !started(); ++i) frame();
        ASSERT_TRUE(started()) << "the executive did not start the cartridge";
        ASSERT_EQ(ram8("mode"), sym("MODE_TITLE"));
    }
    // The cartridge's table is in its RAM once its own code runs (the
    // executive clears RAM in the first frame, whatever an earlier run left).
    bool started() const { return frames > 0 && ram8("hs_table") != 0; }
    void frame(const rom_input& in = {}) {
        const frame_stats& s = rom_frame(in);
        ++frames;
        if (started() && s.cycles > busiest) busiest = s.cycles;
    }
    void frames_of(int n, const rom_input& in = {}) {
        for (int i = 0; i < n; ++i) frame(in);
    }
    void press(uint8_t buttons) {
        frame({buttons});
        frame();
    }
};

// The d-pad a player would hold to bring the ship over the hole of the
// nearest wall (or, with away set, as far from it as the shaft allows):
// full travel while the ship, four frames on at its speed, is off target.
rom_input pilot(bool away) {
    int nearest = -1;
    for (int w = 0; w < sym("NWALL"); ++w) {
        const int base = w * sym("WALL_SIZE");
        if (!ram8("walls", base + sym("W_ON"))) continue;
        if (nearest < 0 || ram8("walls", base + sym("W_Z")) < ram8("walls", nearest + sym("W_Z"))) nearest = base;
    }
    rom_input in;
    if (nearest < 0) return in;
    auto axis = [&](const char* pos, const char* speed, int hole) {
        const int p = static_cast<int16_t>(ram16(pos));
        const int v = static_cast<int16_t>(ram16(speed));
        int target = hole;
        if (away) target = hole > 0 ? -120 : 120;
        const int ahead = (p + 4 * v) / 256;
        return target > ahead + 2 ? 255 : target < ahead - 2 ? 0 : 128;
    };
    in.pot_x = axis("px", "vx", ram_s8("walls", nearest + sym("W_HX")));
    in.pot_y = axis("py", "vy", ram_s8("walls", nearest + sym("W_HY")));
    return in;
}

uint8_t channel_c_volume() { return psg_read_register(10) & 0x1F; }
int channel_c_period() { return psg_read_register(4) | (psg_read_register(5) & 15) << 8; }

TEST(Needle, AGameFromTheTitleToTheHighScoreTable) {
    needle_run run;
    run.boot();
    if (HasFatalFailure()) return;

    run.press(ROM_BUTTON_1);
    ASSERT_EQ(ram8("mode"), sym("MODE_PLAY"));
    EXPECT_EQ(ram8("demo"), 0);
    EXPECT_EQ(ram8("lives"), sym("LIVES"));
    EXPECT_EQ(bcd("score"), 0);
    const int speed0 = ram16("speed");
    const int hole0 = ram8("hole_size");

    // Fly through holes to level 3, where the holes drift. Every wall passed
    // scores its level's points, and 50 for each pass through the middle
    // in a row (up to four), and chimes on channel C: higher for the middle,
    // higher again for each in a row.
    const int chimes[] = {107, 71, 53, 40, 30};  // a pass, then the middle 1-4 in a row
    int passes = 0, sounded = 0, longest_streak = 0;
    while (ram8("level") < 3 && run.frames < 12000) {
        const int before = bcd("score");
        const int level = std::min<int>(ram8("level"), 10);
        run.frame(pilot(false));
        ASSERT_EQ(ram8("crash_t"), 0) << "the pilot crashed at score " << bcd("score");
        if (bcd("score") == before) continue;
        ++passes;
        const int streak = ram8("streak");
        longest_streak = std::max(longest_streak, streak);
        const uint8_t* points_bcd = &address_space[sym("points_tab") + 2 * (level - 1)];  // in the cartridge
        const int points = ((points_bcd[0] >> 4) * 10 + (points_bcd[0] & 15)) * 100 + (points_bcd[1] >> 4) * 10 +
                           (points_bcd[1] & 15);
        EXPECT_EQ(bcd("score") - before, points + 50 * streak) << "pass " << passes << " at level " << level;
        run.frame(pilot(false));
        if (channel_c_volume() > 0 && channel_c_period() == chimes[streak]) ++sounded;
    }
    ASSERT_EQ(ram8("level"), 3);
    EXPECT_EQ(passes, 2 * sym("PER_LEVEL"));
    EXPECT_EQ(sounded, passes);
    EXPECT_GE(longest_streak, 2);
    // The game got harder on the way: faster, smaller holes.
    EXPECT_GT(ram16("speed"), speed0);
    EXPECT_LT(ram8("hole_size"), hole0);

    // Now into the walls: each crash costs a ship, the last one ends it.
    const int final_score = bcd("score");
    int lives = ram8("lives");
    while (ram8("mode") == sym("MODE_PLAY") && run.frames < 20000) {
        run.frame(pilot(true));
        if (ram8("lives") != lives) {
            EXPECT_EQ(ram8("lives"), lives - 1);
            lives = ram8("lives");
        }
    }
    ASSERT_EQ(ram8("mode"), sym("MODE_OVER"));
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(bcd("score"), final_score);

    run.frames_of(sym("OVER_FRAMES") + 2);
    ASSERT_EQ(ram8("mode"), sym("MODE_ENTRY"));

    // Initials: up twice (C), next, next (A), up once (B), done.
    const rom_input up{0, 128, 255};
    run.frame(up);
    run.frame();
    run.frame(up);
    run.frame();
    run.press(ROM_BUTTON_1);
    run.press(ROM_BUTTON_1);
    run.frame(up);
    run.frame();
    run.press(ROM_BUTTON_1);
    ASSERT_EQ(ram8("mode"), sym("MODE_TITLE"));

    // The new row goes above the first lower score; the rows below move
    // down and the last one drops off.
    struct row { std::string initials; int score; };
    std::vector<row> expected = {{"NDL", 2000}, {"RUN", 1500}, {"GAP", 1000}, {"ZIP", 500}, {"ACE", 250}};
    auto at = expected.begin();
    while (at != expected.end() && at->score >= final_score) ++at;
    expected.insert(at, {"CAB", final_score});
    expected.pop_back();
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const int base = r * sym("HS_SIZE");
        const std::string initials{static_cast<char>(ram8("hs_table", base)), static_cast<char>(ram8("hs_table", base + 1)),
                                   static_cast<char>(ram8("hs_table", base + 2))};
        int score = 0;
        for (int i = 3; i < 6; ++i) score = score * 100 + (ram8("hs_table", base + i) >> 4) * 10 + (ram8("hs_table", base + i) & 15);
        EXPECT_EQ(initials, expected[r].initials);
        EXPECT_EQ(score, expected[r].score);
    }

    // Every frame of the cartridge's, through the busiest walls and texts,
    // fits the console's frame.
    RecordProperty("busiest_frame_cycles", static_cast<int>(run.busiest));
    EXPECT_LT(run.busiest, 30000u);
    EXPECT_GT(run.busiest, 10000u);  // the measure saw the drawing
}

// A ship more every 5,000 points, up to four: a player who passes every
// wall through the middle has the fourth by level 5, and no more until
// one is lost, so the late levels stay tense.
TEST(Needle, EveryFiveThousandPointsBringsAShipUpToFour) {
    struct example {
        const char* name;
        uint8_t score[3];  // BCD, before the wall
        uint8_t lives;
        uint8_t expected;
    };
    const example examples[] = {
        {"crossing 5,000", {0x00, 0x49, 0x90}, 3, 4},
        {"crossing 10,000", {0x00, 0x99, 0x90}, 1, 2},
        {"crossing 15,000", {0x01, 0x49, 0x90}, 2, 3},
        {"crossing 1,000 only", {0x00, 0x09, 0x90}, 3, 3},
        {"crossing 6,000 only", {0x00, 0x59, 0x90}, 2, 2},
        {"already four ships", {0x00, 0x49, 0x90}, 4, 4},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.name);
        needle_run run;
        run.boot();
        if (HasFatalFailure()) return;
        run.press(ROM_BUTTON_1);
        for (int i = 0; i < 3; ++i) address_space[sym("score") + i] = e.score[i];
        address_space[sym("lives")] = e.lives;
        const int before = bcd("score");
        while (ram8("passed") == 0 && run.frames < 2000) run.frame(pilot(false));
        ASSERT_GT(bcd("score"), before);
        EXPECT_EQ(ram8("lives"), e.expected);
    }
}

// This frame's picture alone, as the exact screen shows it: lit pixels in
// a box of units (X right, Y up from the centre).
int lit(int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int r = rom_beam_y(y1) / 170; r <= rom_beam_y(y0) / 170; ++r)
        for (int c = rom_beam_x(x0) / 170; c <= rom_beam_x(x1) / 170; ++c)
            n += intensity_buffer[r * SCREEN_WIDTH + c] != 0;
    return n;
}
void clear_picture() { std::fill(intensity_buffer, intensity_buffer + INTENSITY_BUFFER_BYTES, 0); }

// The ship is in sight from the first frame of a game: below the shaft's
// far end (where the walls and ribs converge), 21 units from wing tip to
// wing tip, at full brightness.
TEST(Needle, TheShipIsInSightFromTheFirstFrame) {
    needle_run run;
    run.boot();
    if (HasFatalFailure()) return;
    run.frame({ROM_BUTTON_1});
    clear_picture();
    run.frame();
    ASSERT_EQ(ram8("mode"), sym("MODE_PLAY"));
    int32_t left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
    int bright = 0;
    for (const rom_segment& s : rom_segments()) {
        // The ship's strokes: near X 0, Y -48 (the shaft's edges pass far from there).
        if (std::abs(s.x0 - rom_beam_x(0)) > 20 * 128 || std::abs(s.y0 - rom_beam_y(-48)) > 12 * 128) continue;
        left = std::min({left, s.x0, s.x1});
        right = std::max({right, s.x0, s.x1});
        top = std::min({top, s.y0, s.y1});
        bottom = std::max({bottom, s.y0, s.y1});
        bright += s.intensity == 0x7F;
    }
    EXPECT_GE(right - left, 20 * 128);
    EXPECT_LE(right - left, 22 * 128);
    EXPECT_GT(bright, 4);
    EXPECT_GT(top, rom_beam_y(-30));  // wholly below the far end's square (Y -10)
    EXPECT_GT(lit(-11, 11, -52, -40), 20);  // and as pixels
}

// The level: "LEVEL n" large in the middle when a level begins (while no
// wall is near), and "Ln" at the top in the middle all through the level.
TEST(Needle, TheLevelShowsWhenItBeginsAndInTheCorner) {
    needle_run run;
    run.boot();
    if (HasFatalFailure()) return;
    run.frame({ROM_BUTTON_1});
    clear_picture();
    run.frame();
    EXPECT_GT(lit(-72, -1, 26, 40), 80);  // "LEVEL" of the banner
    EXPECT_GT(lit(28, 42, 26, 40), 15);   // "1"
    struct seen {
        int level;
        int corner_lit = 0, corner_frames = 0, digits_right = 0;
    };
    std::vector<seen> levels;
    while (ram8("level") < 11 && run.frames < 20000) {
        clear_picture();
        run.frame(pilot(false));
        ASSERT_EQ(ram8("crash_t"), 0);
        const int level = ram8("level");
        if (levels.empty() || levels.back().level != level) levels.push_back({level});
        const std::string text(reinterpret_cast<const char*>(address_space + sym("level_text")));
        std::string want = "L";
        want += std::to_string(level);
        EXPECT_EQ(text, want);
        // The corner's pixels when no wall is near enough to reach it, and
        // the banner is not up.
        if (ram8("near_z") < 100 || (ram8("banner_t") != 0 && ram8("near_z") >= sym("RIBS_NEAR"))) continue;
        seen& s = levels.back();
        ++s.corner_frames;
        s.corner_lit += lit(-11, 12, 112, 120) > 10;
        s.digits_right += lit(5, 12, 112, 120) > 5;  // a second digit
    }
    ASSERT_EQ(ram8("level"), 11);
    levels.pop_back();  // level 11 has only begun
    ASSERT_EQ(levels.size(), 10u);
    for (const seen& s : levels) {
        SCOPED_TRACE(s.level);
        EXPECT_GT(s.corner_frames, 20);
        EXPECT_EQ(s.corner_lit, s.corner_frames);
        EXPECT_EQ(s.digits_right, s.level >= 10 ? s.corner_frames : 0);
    }
    EXPECT_LT(run.busiest, 30000u);
}

// The costliest picture: six digits of score, five ships, the fastest
// walls with the smallest, drifting holes, and the level's banner.
TEST(Needle, ALateGameFitsTheFrame) {
    needle_run run;
    run.boot();
    if (HasFatalFailure()) return;
    run.press(ROM_BUTTON_1);
    const uint8_t score[3] = {0x88, 0x88, 0x80};
    for (int i = 0; i < 3; ++i) address_space[sym("score") + i] = score[i];
    address_space[sym("lives")] = sym("LIVES_MAX");
    address_space[sym("level")] = 19;
    address_space[sym("level_bcd") + 2] = 0x19;
    address_space[sym("passed")] = sym("PER_LEVEL") - 1;
    address_space[sym("hole_size")] = sym("HOLE_MIN");
    address_space[sym("speed")] = static_cast<uint8_t>(sym("SPEED_MAX") >> 8);
    address_space[sym("speed") + 1] = static_cast<uint8_t>(sym("SPEED_MAX"));
    run.busiest = 0;
    int level_ups = 0;
    for (int i = 0; i < 1500 && ram8("lives") == sym("LIVES_MAX"); ++i) {
        const int level = ram8("level");
        run.frame(pilot(false));
        level_ups += ram8("level") != level;
    }
    EXPECT_GE(level_ups, 1);
    EXPECT_GE(bcd("score"), 888880);
    RecordProperty("busiest_frame_cycles", static_cast<int>(run.busiest));
    EXPECT_LT(run.busiest, 30000u);
}

TEST(Needle, ADemonstrationPlaysWhenTheTitleIsLeftAloneAndAButtonEndsIt) {
    needle_run run;
    run.boot();
    if (HasFatalFailure()) return;

    run.frames_of(sym("DEMO_WAIT") - 10);
    EXPECT_EQ(ram8("mode"), sym("MODE_TITLE"));
    run.frames_of(20);
    ASSERT_EQ(ram8("mode"), sym("MODE_PLAY"));
    ASSERT_EQ(ram8("demo"), 1);

    // The demonstration's pilot flies through walls, silently: the effects
    // channel stays quiet while the score grows.
    int loudest = 0;
    for (int i = 0; i < 900 && ram8("demo"); ++i) {
        run.frame();
        loudest = std::max<int>(loudest, channel_c_volume());
    }
    ASSERT_EQ(ram8("demo"), 1);
    EXPECT_GE(bcd("score"), 50);
    EXPECT_EQ(loudest, 0);

    // A button takes the player back to the title, not into the game.
    run.press(ROM_BUTTON_2);
    EXPECT_EQ(ram8("mode"), sym("MODE_TITLE"));
    EXPECT_EQ(ram8("demo"), 0);
    EXPECT_LT(run.busiest, 30000u);
}

TEST(Needle, TheDemonstrationEndsByItselfAndTheTitleComesBack) {
    needle_run run;
    run.boot();
    if (HasFatalFailure()) return;
    run.frames_of(sym("DEMO_WAIT") + 5);
    ASSERT_EQ(ram8("demo"), 1);
    run.frames_of(sym("DEMO_LEN") + 5);
    EXPECT_EQ(ram8("mode"), sym("MODE_TITLE"));
    EXPECT_EQ(ram8("demo"), 0);
    // The table is as the cartridge came: a demonstration's score is no record.
    EXPECT_EQ(ram8("hs_table", 4 * sym("HS_SIZE")), 'A');
}

}  // namespace
