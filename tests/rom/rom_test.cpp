// The open system ROM on the emulated console: its layout, its frames, its
// picture, its controls, its sound and its game, observed from outside as a
// player, a listener and the emulator's wait-loop skip would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "display/raster.h"
#include "hardware/via.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "rom_harness.h"

namespace {

const std::string rom_dir = std::string(AFTERGLOW_SOURCE_DIR) + "/rom";

uint8_t mode_of(const char* name) { return static_cast<uint8_t>(rom_symbol(name)); }

// ---------------------------------------------------------------- layout

TEST(RomLayout, AssemblesAndTheBuildEmbedsIt) {
    const asm_result& r = rom_source();
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    int compared = 0;
    for (uint32_t a = 0xE000; a <= 0xFFFF; ++a) {
        if (!r.written[a]) continue;
        ASSERT_EQ(system_rom[a - 0xE000], r.memory[a]) << std::hex << "address " << a;
        ++compared;
    }
    EXPECT_GT(compared, 4096);  // a real program, not a stub
}

TEST(RomLayout, FramePollReadsTheFlagsJustBeforeF1A0) {
    // BITA <$0D (95 0D) at $F19E with DP = $D0 reads the IFR; the BEQ back
    // to it (27 FC: $F1A2 - 4) is the instruction at $F1A0.
    EXPECT_EQ(rom_symbol("fw_poll"), 0xF19E);
    EXPECT_EQ(rom_symbol("fw_loop_end"), 0xF1A0);
    EXPECT_EQ(system_rom[0xF19E - 0xE000], 0x95);
    EXPECT_EQ(system_rom[0xF19F - 0xE000], 0x0D);
    EXPECT_EQ(system_rom[0xF1A0 - 0xE000], 0x27);
    EXPECT_EQ(system_rom[0xF1A1 - 0xE000], 0xFC);
    EXPECT_EQ(system_rom[0xF19C - 0xE000], 0x86);  // LDA #$20: the T2 flag
    EXPECT_EQ(system_rom[0xF19D - 0xE000], 0x20);
    EXPECT_LT(rom_symbol("code_end"), 0xF19C);
    EXPECT_LE(rom_symbol("data_end"), 0xFFF2);
    const uint16_t reset_vector = static_cast<uint16_t>(system_rom[0x1FFE] << 8 | system_rom[0x1FFF]);
    EXPECT_EQ(reset_vector, rom_symbol("reset"));
}

TEST(RomLayout, OverflowingTheLayoutStopsTheAssembly) {
    std::ifstream in(rom_dir + "/main.asm");
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    struct overflow_case {
        const char* name;
        const char* before;  // the line the padding goes in front of
        const char* padding;
        const char* error;
    };
    const overflow_case cases[] = {
        {"code into the frame wait", "\ncode_end\n", "\n        FILL  $12,2000", "error_code_runs_into_the_frame_wait"},
        {"data into the vectors", "\ndata_end\n", "\n        FILL  $12,2400", "error_data_runs_into_the_vectors"},
        {"something below the image", "\n                INCLUDE \"boot.asm\"\n", "\n        ORG   $DFFF\n        NOP\n        ORG   $E000", "outside the image"},
    };
    asm_options options;
    options.include_dirs = {rom_dir};
    options.limit_range = true;
    options.origin = 0xE000;
    options.size = 0x2000;
    for (const overflow_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string padded = source;
        const size_t at = padded.find(c.before);
        ASSERT_NE(at, std::string::npos);
        padded.insert(at, c.padding);
        const asm_result r = asm_assemble(padded, rom_dir + "/main.asm", options);
        EXPECT_FALSE(r.ok);
        bool named = false;
        for (const std::string& e : r.errors) named |= e.find(c.error) != std::string::npos;
        EXPECT_TRUE(named) << (r.errors.empty() ? "no errors" : r.errors.front());
    }
}

// ---------------------------------------------------------------- executive

// Reset clears all of RAM, whatever it held, and sets the VIA up; between
// frames the beam is held at the centre with RAMP released, so the idle
// wait costs the emulator no per-cycle stepping.
TEST(RomExecutive, ResetClearsRamAndFramesEndWithTheBeamParked) {
    machine_use_rom(nullptr);
    for (uint32_t a = RAM_BASE; a < RAM_BASE + RAM_SIZE; ++a) address_space[a] = static_cast<uint8_t>(a * 7 + 1);
    rom_boot();
    rom_frame();
    rom_frame();
    // RAM past the ROM's variables and below the stack's reach.
    for (uint32_t a = rom_symbol("ram_end"); a < 0xCF00; ++a) ASSERT_EQ(address_space[a], 0) << std::hex << a;
    EXPECT_EQ(rom_ram16("score"), 0);
    for (int f = 0; f < 100; ++f) {
        SCOPED_TRACE(f);
        rom_frame();
        EXPECT_EQ(via.acr, 0x98);           // T1 one-shot on PB7, SR out under the clock, T2 timed
        EXPECT_EQ(via.ca2_level, 0);         // ZERO asserted
        EXPECT_EQ(via.orb & 0x81, 0x81);     // RAMP released, multiplexer off
        EXPECT_EQ(cpu.pc, 0xF1A0);           // the frame ended on the poll's read
        EXPECT_EQ(cpu.dp, 0xD0);
    }
}

// ---------------------------------------------------------------- frames

// Title and attract mode for 3,000 frames (a minute): every frame ends in
// the poll well inside its 30,000 cycles, nothing unexpected is printed,
// the attract mode comes and goes, and plays the same game every time.
TEST(RomRun, TitleAndAttractModeKeepTheirFramesAndStayQuiet) {
    testing::internal::CaptureStdout();
    rom_boot();
    uint32_t worst = 0;
    int worst_frame = -1, capped = 0, attract_starts = 0, title_returns = 0;
    bool was_attract = false;
    std::vector<std::vector<rom_segment>> attract_runs;
    int attract_frame = 0;
    for (int f = 0; f < 3000; ++f) {
        const frame_stats& s = rom_frame();
        if (s.cycles > worst) worst = s.cycles, worst_frame = f;
        capped += s.capped;
        const bool attract = rom_ram8("mode") == mode_of("MODE_PLAY") && rom_ram8("attract") == 1;
        if (attract && !was_attract) ++attract_starts, attract_runs.emplace_back(), attract_frame = 0;
        if (!attract && was_attract && rom_ram8("mode") == mode_of("MODE_TITLE")) ++title_returns;
        if (attract && attract_frame++ < 300) {
            auto& run = attract_runs.back();
            run.insert(run.end(), rom_segments().begin(), rom_segments().end());
        }
        was_attract = attract;
    }
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(worst, 30000u) << "frame " << worst_frame;
    EXPECT_EQ(capped, 0);
    for (const char* message : {"unknown", "undefined post-byte", "illegal exgtfr", "co-ords out of range"})
        EXPECT_EQ(out.find(message), std::string::npos) << message << " in:\n" << out.substr(0, 400);
    EXPECT_GE(attract_starts, 2);
    EXPECT_GE(title_returns, 1);
    ASSERT_GE(attract_runs.size(), 2u);
    ASSERT_EQ(attract_runs[0].size(), attract_runs[1].size());
    EXPECT_GT(attract_runs[0].size(), 300u * 50);
    for (size_t i = 0; i < attract_runs[0].size(); ++i) {
        const rom_segment& a = attract_runs[0][i];
        const rom_segment& b = attract_runs[1][i];
        ASSERT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1) << "segment " << i;
    }
}

void start_flying();

// The busiest play: the widest numbers on the HUD and in the messages,
// turning every frame with the flame lit, a landing and a new level.
TEST(RomRun, BusiestPlayFramesStayInsideTheFrame) {
    rom_boot();
    rom_frames(60);
    rom_frame({ROM_BUTTON_2});
    rom_poke16("last_points", 38888);
    rom_poke8("level", 88);
    uint32_t worst = 0;
    int worst_frame = -1;
    for (int f = 0; f < 400; ++f) {
        rom_poke16("score", 58888);
        rom_poke16("hiscore", 58888);
        if (f == 150) {
            rom_poke8("gstate", static_cast<uint8_t>(rom_symbol("GS_LANDED")));
            rom_poke8("gtimer", 100);
        }
        rom_input in;
        in.pot_x = (f / 20) % 2 ? 255 : 0;
        in.buttons = ROM_BUTTON_1;
        const frame_stats& s = rom_frame(in);
        if (s.cycles > worst) worst = s.cycles, worst_frame = f;
    }
    EXPECT_LT(worst, 30000u) << "frame " << worst_frame;
    EXPECT_EQ(rom_ram8("level"), 89);  // the landing led to the next level
}

// The same near the ground, where the view closes in: the zoomed
// landscape at every height on the way down (the most terrain points are
// in view just as the zoom begins), flying and landed, with the widest
// numbers and the low-fuel warning.
TEST(RomRun, BusiestZoomedFramesStayInsideTheFrame) {
    uint32_t worst = 0;
    std::string where;
    for (bool landed : {false, true}) {
        for (int height = 8; height < 60; height += 3) {
            start_flying();
            rom_poke8("level", 88);
            rom_poke16("last_points", 38888);
            rom_poke16("count_step", 1000);
            if (landed) {
                rom_poke8("gstate", static_cast<uint8_t>(rom_symbol("GS_LANDED")));
                rom_poke8("gtimer", 140);
            }
            for (int f = 0; f < 40; ++f) {
                rom_poke16("score", 58888);
                rom_poke16("hiscore", 58888);
                rom_poke16("fuel", 150);
                const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + 8]);
                rom_poke16("lx", 0);
                rom_poke16("ly", static_cast<uint16_t>((ground + height) * 256));
                rom_poke16("lvy", 0);
                rom_input in;
                in.buttons = ROM_BUTTON_1;
                in.pot_x = (f / 5) % 2 ? 255 : 0;
                const uint32_t cycles = rom_frame(in).cycles;
                if (cycles > worst)
                    worst = cycles, where = std::string(landed ? "landed" : "flying") + " at height " +
                                            std::to_string(height) + ", zoom " + std::to_string(rom_ram8("zoom"));
            }
        }
    }
    EXPECT_LT(worst, 30000u) << where;
}

// ---------------------------------------------------------------- title

TEST(RomTitle, DrawsItsTextWhereExpected) {
    rom_boot();
    rom_frames(60);
    ASSERT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    // The name starts at (-72, 70) units; the first stroke of its M goes up
    // six cells of 20 rate units for 20 cycles: 2,400 beam units.
    const int32_t mx = rom_beam_x(-72), my = rom_beam_y(70);
    bool m_stroke = false;
    for (const rom_segment& s : rom_segments())
        m_stroke |= s.x0 == mx && s.y0 == my && s.x1 == mx && s.y1 == my - 2400;
    EXPECT_TRUE(m_stroke);
    struct region {
        const char* name;
        int x_lo, x_hi, y_lo, y_hi;  // units
        int min_segments, max_segments;
    };
    const region regions[] = {
        {"MOONDROP", -73, 73, 69, 90, 30, 200},
        {"PRESS A BUTTON", -52, 52, 29, 38, 40, 200},
        {"HIGH 0", -37, 9, 5, 14, 15, 100},
        {"the empty band under the name", -70, 70, 40, 66, 0, 0},
    };
    for (const region& r : regions) {
        SCOPED_TRACE(r.name);
        const int n = rom_segments_inside(rom_beam_x(r.x_lo), rom_beam_x(r.x_hi), rom_beam_y(r.y_hi), rom_beam_y(r.y_lo));
        EXPECT_GE(n, r.min_segments);
        EXPECT_LE(n, r.max_segments);
    }
    for (const rom_segment& s : rom_segments()) EXPECT_GT(s.intensity, 0);
}

// The same text as pixels: the name's rows and columns in the intensity
// buffer are lit, the band below it is dark. Beam units over 170 give
// pixels; the name spans X -72..72 and Y 70..89 units.
TEST(RomTitle, NameLightsItsPixels) {
    rom_boot();
    rom_frames(60);
    auto lit = [](int c0, int c1, int r0, int r1) {
        int n = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) n += intensity_buffer[r * SCREEN_WIDTH + c] != 0;
        return n;
    };
    const int c0 = rom_beam_x(-72) / 170, c1 = rom_beam_x(72) / 170;  // columns 42-151
    const int top = rom_beam_y(89) / 170, base = rom_beam_y(70) / 170;  // rows 53-67
    EXPECT_EQ(c0, 42);
    EXPECT_EQ(base, 67);
    EXPECT_GT(lit(c0, c1, top, base), 200);
    EXPECT_EQ(lit(c0, c1, base + 3, rom_beam_y(40) / 170), 0);
    // Each letter's first column: M at column 42, the second O one
    // advance (6 cells of 400 beam units) further on.
    EXPECT_GT(lit(c0, c0, top, base), 10);
    const int c2 = (rom_beam_x(-72) + 2 * 2400) / 170;
    EXPECT_EQ(c2, 71);
    EXPECT_GT(lit(c2, c2, top, base), 10);
}

// Left alone past 128 frames, the title tells how to play on one line
// (Y 24, X -119 to 119) in place of the prompt and the high score, and
// back to them after the high-score table; both pages in lit pixels, and
// every frame inside its 30,000 cycles.
TEST(RomTitle, TakesTurnsWithHowToPlay) {
    auto lit = [](int x0, int x1, int y0, int y1) {  // units, both ends in
        int n = 0;
        for (int r = rom_beam_y(y1) / 170; r <= rom_beam_y(y0) / 170; ++r)
            for (int c = rom_beam_x(x0) / 170; c <= rom_beam_x(x1) / 170; ++c)
                n += intensity_buffer[r * SCREEN_WIDTH + c] != 0;
        return n;
    };
    // The pages by the title's idle frames: the prompt, how to play; then
    // the same again after the high-score table and a demonstration.
    rom_boot();
    uint32_t worst = 0;
    int visits = 0;
    for (int f = 0; f < 3000 && visits < 4; ++f) {
        std::fill(intensity_buffer, intensity_buffer + INTENSITY_BUFFER_BYTES, 0);  // this frame's picture alone
        worst = std::max(worst, rom_frame().cycles);
        const bool title = rom_ram8("mode") == mode_of("MODE_TITLE");
        const uint16_t idle = rom_ram16("title_idle");
        if (!title || (idle != 60 && idle != 200)) continue;
        ++visits;
        SCOPED_TRACE(visits);
        const bool how_to = idle == 200;
        const int how_to_left = lit(-119, -60, 24, 31);   // "THRUST/TU", left of the prompt
        const int how_to_right = lit(60, 119, 24, 31);    // "ON PAD"
        const int high = lit(-37, 9, 6, 13);              // "HIGH 0"
        if (how_to) {
            EXPECT_GT(how_to_left, 40);
            EXPECT_GT(how_to_right, 30);
            EXPECT_EQ(high, 0);
        } else {
            EXPECT_EQ(how_to_left, 0);
            EXPECT_EQ(how_to_right, 0);
            EXPECT_GT(high, 20);
        }
    }
    EXPECT_EQ(visits, 4);
    EXPECT_LT(worst, 30000u);
}

// ---------------------------------------------------------------- input

TEST(RomInput, AButtonStartsAGameButNotInTheFirstSecond) {
    rom_boot();
    rom_frames(20, {ROM_BUTTON_2});
    rom_frames(10);
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    rom_frames(40);
    rom_frame({ROM_BUTTON_3});
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_PLAY"));
    EXPECT_EQ(rom_ram8("attract"), 0);
    EXPECT_EQ(rom_ram8("lives"), 3);
    EXPECT_EQ(rom_ram16("score"), 0);
    EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_READY"));
}

// Starts a game and waits out the level's introduction.
void start_flying() {
    rom_boot();
    rom_frames(60);
    rom_frame({ROM_BUTTON_2});
    for (int i = 0; i < 100 && rom_ram8("gstate") != rom_symbol("GS_FLY"); ++i) rom_frame();
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_FLY"));
}

TEST(RomInput, JoystickAndButtonsSteerTheLander) {
    struct control_case {
        const char* name;
        rom_input in;
        uint8_t heading;    // after 8 frames; 0 = up, 64 steps clockwise
        int fuel_used;      // 3 a frame of thrust
        bool thrust;
    };
    const control_case cases[] = {
        {"nothing held", {}, 0, 0, false},
        {"joystick right turns clockwise", {0, 255, 128}, 8, 0, false},
        {"joystick left turns anticlockwise", {0, 0, 128}, 56, 0, false},
        {"button 1 thrusts", {ROM_BUTTON_1, 128, 128}, 0, 24, true},
        {"joystick up thrusts", {0, 128, 255}, 0, 24, true},
        {"joystick down does nothing", {0, 128, 0}, 0, 0, false},
    };
    for (const control_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_flying();
        const uint16_t fuel = rom_ram16("fuel");
        rom_poke16("ly", 50 * 256);  // clear of the ceiling and the ground
        rom_poke16("lvy", 0);
        rom_frames(8, c.in);
        EXPECT_EQ(rom_ram8("lang"), c.heading);
        EXPECT_EQ(fuel - rom_ram16("fuel"), c.fuel_used);
        // Gravity at level 1 takes 2/256 units a frame; upright thrust adds
        // 127/8 = 15 a frame.
        const int16_t vy = static_cast<int16_t>(rom_ram16("lvy"));
        EXPECT_EQ(vy, c.thrust ? 8 * (15 - 2) : -8 * 2);
    }
}

// An analog stick turns the lander at a rate that follows its deflection:
// a pot at an end (as the d-pad sets it) turns a step every frame as
// before, one in between |x| / 128 of a step a frame (x the signed reading,
// pot - 128), and one near the centre (|x| under 8) not at all.
TEST(RomInput, AnalogStickTurnsInProportion) {
    struct analog_case {
        const char* name;
        int pot_x;
        int steps;  // in 24 frames, clockwise positive
    };
    const analog_case cases[] = {
        {"right end", 255, 24},
        {"left end", 0, -24},
        {"centre", 128, 0},
        {"inside the dead zone", 135, 0},  // x = 7
        {"just outside it", 120, -1},      // x = -8: 8 x 24 / 128 = 1.5
        {"half right", 192, 12},   // x = 64: half a step a frame
        {"half left", 64, -12},    // x = -64
        {"nearly right", 254, 23},  // x = 126: 126 x 24 / 128 = 23.6
        {"a quarter left", 96, -6},  // x = -32
    };
    for (const analog_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_flying();
        rom_poke16("ly", 50 * 256);
        rom_poke16("lvy", 0);
        rom_poke8("turn_acc", 0);
        rom_frames(24, {0, c.pot_x, 128});
        EXPECT_EQ(static_cast<int8_t>(rom_ram8("lang") << 2) >> 2, c.steps);
    }
}

// ---------------------------------------------------------------- test screen

void enter_test_screen() {
    rom_boot();
    rom_frames(20, {ROM_BUTTON_1 | ROM_BUTTON_4});
    ASSERT_EQ(rom_ram8("mode"), mode_of("MODE_TEST"));
    rom_frame();
}

// The extent along one axis covered by segments that lie on a line.
std::pair<int32_t, int32_t> line_extent(bool vertical, int32_t at) {
    int32_t lo = 1 << 30, hi = -(1 << 30);
    for (const rom_segment& s : rom_segments()) {
        if (vertical ? (s.x0 == at && s.x1 == at) : (s.y0 == at && s.y1 == at)) {
            lo = std::min({lo, vertical ? s.y0 : s.x0, vertical ? s.y1 : s.x1});
            hi = std::max({hi, vertical ? s.y0 : s.x0, vertical ? s.y1 : s.x1});
        }
    }
    return {lo, hi};
}

TEST(RomTestScreen, NeedsButtonsOneAndFourInTheFirstSecond) {
    struct entry_case {
        const char* name;
        int wait;
        uint8_t buttons;
        bool enters;
    };
    const entry_case cases[] = {
        {"1 and 4 at once", 0, ROM_BUTTON_1 | ROM_BUTTON_4, true},
        {"1 and 4 after half a second", 25, ROM_BUTTON_1 | ROM_BUTTON_4, true},
        {"1 and 4 after two seconds", 100, ROM_BUTTON_1 | ROM_BUTTON_4, false},
        {"1 alone", 0, ROM_BUTTON_1, false},
        {"4 alone", 0, ROM_BUTTON_4, false},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.name);
        rom_boot();
        rom_frames(c.wait);
        rom_frames(10, {c.buttons});
        EXPECT_EQ(rom_ram8("mode") == mode_of("MODE_TEST"), c.enters);
    }
}

TEST(RomTestScreen, GridLinesLandWhereExpected) {
    enter_test_screen();
    EXPECT_LT(rom_frame().cycles, 30000u);
    struct line_case {
        const char* name;
        bool vertical;
        int at;          // units
        int from, to;    // units along the line
    };
    const line_case cases[] = {
        {"border left", true, -120, -150, 150},    {"border top", false, 150, -120, 120},
        {"grid x -64", true, -64, -150, 150},      {"grid x 0", true, 0, -150, 150},
        {"grid x 96", true, 96, -150, 150},        {"grid y 48", false, 48, -120, 120},
        {"grid y -96", false, -96, -120, 120},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [lo, hi] = line_extent(c.vertical, c.vertical ? rom_beam_x(c.at) : rom_beam_y(c.at));
        const int32_t a = c.vertical ? rom_beam_y(c.to) : rom_beam_x(c.from);
        const int32_t b = c.vertical ? rom_beam_y(c.from) : rom_beam_x(c.to);
        EXPECT_EQ(lo, a);
        EXPECT_EQ(hi, b);
    }
    // Pixels: the line at X -64 units is beam X 8,308, column 8,308 / 170 = 48.
    EXPECT_EQ(rom_beam_x(-64) / 170, 48);
}

TEST(RomTestScreen, CrossFollowsTheJoystick) {
    // The controls read pot - 128: pot 255 -> 127, 128 -> 0, 0 -> -128; the
    // cross stands at 3/4 of that (floor(v/2) + floor(v/4)) units.
    struct cross_case {
        const char* name;
        int32_t pot_x, pot_y;
        int x, y;  // units
    };
    const cross_case cases[] = {
        {"centred", 128, 128, 0, 0},  {"right", 255, 128, 94, 0}, {"left", 0, 128, -96, 0},
        {"up", 128, 255, 0, 94},      {"down", 128, 0, 0, -96},   {"up right", 255, 255, 94, 94},
    };
    enter_test_screen();
    for (const cross_case& c : cases) {
        SCOPED_TRACE(c.name);
        rom_frame({0, c.pot_x, c.pot_y});
        const int32_t cx = rom_beam_x(c.x), cy = rom_beam_y(c.y);
        bool arm = false, upright = false;
        for (const rom_segment& s : rom_segments()) {
            arm |= s.y0 == cy && s.y1 == cy && s.x0 == cx - 960 && s.x1 == cx + 960;
            upright |= s.x0 == cx && s.x1 == cx && s.y0 == cy + 960 && s.y1 == cy - 960;
        }
        EXPECT_TRUE(arm);
        EXPECT_TRUE(upright);
    }
}

TEST(RomTestScreen, MarksHeldButtons) {
    enter_test_screen();
    const int mark_x[4] = {-62, -22, 18, 58};
    struct mark_case {
        const char* name;
        uint8_t held;
    };
    const mark_case cases[] = {{"none", 0}, {"1", ROM_BUTTON_1}, {"2", ROM_BUTTON_2}, {"3", ROM_BUTTON_3},
                               {"4", ROM_BUTTON_4}, {"1 and 4", ROM_BUTTON_1 | ROM_BUTTON_4}};
    for (const mark_case& c : cases) {
        SCOPED_TRACE(c.name);
        rom_frame({c.held});
        for (int b = 0; b < 4; ++b) {
            const int n = rom_segments_inside(rom_beam_x(mark_x[b] - 1), rom_beam_x(mark_x[b] + 6), rom_beam_y(124),
                                              rom_beam_y(114));
            EXPECT_EQ(n > 0, (c.held >> b & 1) != 0) << "button " << b + 1;
        }
    }
}

TEST(RomTestScreen, PlaysATonOnEachChannelInTurn) {
    enter_test_screen();
    // 440 Hz: 1,500,000 / (16 x 440) = 213.
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        bool seen = false;
        for (int f = 0; f < 60 && !seen; ++f) {
            rom_frame();
            seen = read_image[8 + channel] == 12 && read_image[2 * channel] == 213 && read_image[2 * channel + 1] == 0;
            if (seen) {
                for (int other = 0; other < 3; ++other) {
                    if (other == channel) continue;
                    EXPECT_EQ(read_image[8 + other], 0u);
                }
                EXPECT_EQ(read_image[7] & 0x3F, 0x38u);  // tones on, noise off
            }
        }
        EXPECT_TRUE(seen);
        rom_frames(30);
    }
}

// ---------------------------------------------------------------- game

// Puts the lander (feet 6 units below its middle) 3 units above the
// middle of segment `segment`, drifting down.
void place_lander(int segment, int16_t vy, uint8_t heading) {
    const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + segment]);
    rom_poke16("lx", static_cast<uint16_t>((16 * segment - 120) * 256));
    rom_poke16("ly", static_cast<uint16_t>((ground + 9) * 256));
    rom_poke16("lvx", 0);
    rom_poke16("lvy", static_cast<uint16_t>(vy));
    rom_poke8("lang", heading);
}

int find_segment(bool pad, int multiplier = 0) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t m = address_space[rom_symbol("padmul") + i];
        if (pad ? m == multiplier : m == 0) {
            const uint8_t* t = &address_space[rom_symbol("terrain") + i];
            if (pad || t[0] != t[1]) return i;
        }
    }
    return -1;
}

// The points of a landing, worked out here from the rule in rom/README.md:
// (50 x level + (128 + descent) / 2 + fuel / 16) x the pad's multiplier,
// the descent in 1/256 units a frame (negative) at touchdown.
int landing_points(int level, int vy, int fuel, int multiplier) {
    return (50 * level + (128 + vy) / 2 + fuel / 16) * multiplier;
}

// Touchdown rules: the lander is put just on a pad's surface (or rough
// ground) so that it touches down on the next frame, its descent then the
// case's (it is put there slower by the frame's gravity). A landing's
// points go into the score as they are counted.
TEST(RomGame, TouchdownsLandBounceOrCrash) {
    enum outcome { LANDS, BOUNCES, CRASHES };
    struct touchdown_case {
        const char* name;
        bool pad;
        int multiplier;
        int16_t vy;       // at touchdown, 1/256 units a frame
        uint8_t heading;
        int16_t vx;
        uint16_t fuel;
        uint8_t level;
        outcome result;
    };
    const touchdown_case cases[] = {
        {"gently on the x2 pad", true, 2, -0x44, 0, 0, 1200, 1, LANDS},
        {"gently on the x5 pad, tank empty", true, 5, -0x44, 0, 0, 0, 1, LANDS},
        {"softly on the x3 pad at level 3", true, 3, -0x08, 0, 0, 800, 3, LANDS},
        {"just under half a unit a frame", true, 5, -0x80, 0, 0, 500, 1, LANDS},
        {"slightly tilted on a pad", true, 5, -0x44, 62, 0, 1000, 1, LANDS},
        {"drifting a little on a pad", true, 5, -0x44, 0, 0x50, 1000, 1, LANDS},
        {"half a unit a frame bounces", true, 5, -0x81, 0, 0, 1000, 1, BOUNCES},
        {"hard but under a unit bounces", true, 2, -0xF4, 0, 0, 1000, 1, BOUNCES},
        {"more than a unit a frame crashes", true, 5, -0x101, 0, 0, 1000, 1, CRASHES},
        {"far too fast on a pad", true, 5, -0x204, 0, 0, 1000, 1, CRASHES},
        {"hard and leaning crashes", true, 5, -0xA4, 4, 0, 1000, 1, CRASHES},
        {"leaning over on a pad", true, 5, -0x44, 8, 0, 1000, 1, CRASHES},
        {"drifting too fast", true, 5, -0x44, 0, 0x70, 1000, 1, CRASHES},
        {"gently on rough ground", false, 0, -0x44, 0, 0, 1000, 1, CRASHES},
    };
    for (const touchdown_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_flying();
        const int segment = find_segment(c.pad, c.multiplier);
        ASSERT_GE(segment, 0);
        const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + segment]);
        // Both feet (8 units either side) on the pad: its first segment's
        // right end, as every pad is at least two segments wide.
        const int x = c.pad ? 16 * segment - 128 + 16 : 16 * segment - 120;
        rom_poke16("lx", static_cast<uint16_t>(x * 256));
        rom_poke16("ly", static_cast<uint16_t>((ground + 6) * 256 + 1));
        rom_poke16("lvx", static_cast<uint16_t>(c.vx));
        rom_poke16("lvy", static_cast<uint16_t>(c.vy + rom_ram8("gravity")));
        rom_poke8("lang", c.heading);
        rom_poke16("fuel", c.fuel);
        rom_poke8("level", c.level);
        rom_frame();
        const int vy = c.vy;
        switch (c.result) {
            case LANDS: {
                EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_LANDED"));
                const int points = landing_points(c.level, vy, c.fuel, c.multiplier);
                EXPECT_EQ(rom_ram16("last_points"), points);
                EXPECT_EQ(rom_ram16("score"), 0);  // counted in from the next frame
                rom_frames(40);
                EXPECT_EQ(rom_ram16("score"), points);
                EXPECT_EQ(rom_ram8("lives"), 3);
                break;
            }
            case BOUNCES:
                EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_FLY"));
                EXPECT_EQ(static_cast<int16_t>(rom_ram16("lvy")), -vy / 2);  // up at half the speed
                EXPECT_EQ(static_cast<int8_t>(rom_ram8("ly")), ground + 7);  // a unit clear of the pad
                EXPECT_EQ(rom_ram16("score"), 0);
                EXPECT_EQ(rom_ram8("lives"), 3);
                rom_frame();
                EXPECT_GT(read_image[9], 0u);  // the thud on channel B
                break;
            case CRASHES:
                EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_CRASHED"));
                EXPECT_EQ(rom_ram16("score"), 0);
                EXPECT_EQ(rom_ram8("lives"), 2);
                break;
        }
    }
}

// A bounce is survivable: left alone, the lander comes down again more
// slowly and lands.
TEST(RomGame, ABounceEndsInALanding) {
    start_flying();
    const int segment = find_segment(true, 5);
    const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + segment]);
    rom_poke16("lx", static_cast<uint16_t>((16 * segment - 112) * 256));
    rom_poke16("ly", static_cast<uint16_t>((ground + 6) * 256 + 1));
    rom_poke16("lvx", 0);
    rom_poke16("lvy", static_cast<uint16_t>(-0xC0));
    rom_frame();
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_FLY"));
    int f = 0;
    for (; f < 200 && rom_ram8("gstate") == rom_symbol("GS_FLY"); ++f) rom_frame();
    EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_LANDED"));
    EXPECT_GT(f, 10);  // it was in the air a while
}

// After a landing the points shown count up to what was earned, ticking
// on channel B, and then the landing tune plays.
TEST(RomGame, LandingPointsCountUpWithATick) {
    start_flying();
    const int segment = find_segment(true, 5);
    const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + segment]);
    rom_poke16("lx", static_cast<uint16_t>((16 * segment - 112) * 256));
    rom_poke16("ly", static_cast<uint16_t>((ground + 6) * 256 + 1));
    rom_poke16("lvy", static_cast<uint16_t>(-0x44 + rom_ram8("gravity")));
    rom_poke16("fuel", 1000);
    rom_frame();
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_LANDED"));
    const uint16_t earned = rom_ram16("last_points");
    EXPECT_EQ(earned, landing_points(1, -0x44, 1000, 5));
    uint16_t shown = 0;
    int frames = 0, ticks = 0, corner_checked = 0;
    while (frames < 60 && rom_ram16("shown_pts") != earned) {
        rom_frame();
        ++frames;
        EXPECT_GE(rom_ram16("shown_pts"), shown);  // only ever up
        shown = rom_ram16("shown_pts");
        EXPECT_EQ(rom_ram16("score"), shown);  // the first landing: the score is what is counted
        // The corner's score as drawn: the same digits as those after
        // "LANDED +" (at X -44 + 8 characters of 7.5 units = 16, Y 40),
        // moved to the corner (X -122, Y 118).
        std::vector<std::array<int32_t, 4>> counted, corner;
        for (const rom_segment& s : rom_segments()) {
            const std::array<int32_t, 4> at{s.x0, s.y0, s.x1, s.y1};
            if (std::min(s.x0, s.x1) >= rom_beam_x(16) && std::max(s.y0, s.y1) <= rom_beam_y(40) &&
                std::min(s.y0, s.y1) >= rom_beam_y(48))
                counted.push_back({at[0] - 138 * 128, at[1] - 78 * 128, at[2] - 138 * 128, at[3] - 78 * 128});
            if (std::max(s.x0, s.x1) < rom_beam_x(-80) && std::max(s.y0, s.y1) <= rom_beam_y(118) &&
                std::min(s.y0, s.y1) >= rom_beam_y(126))
                corner.push_back(at);
        }
        std::sort(counted.begin(), counted.end());
        std::sort(corner.begin(), corner.end());
        if (!counted.empty()) {
            EXPECT_EQ(corner, counted) << "frame " << frames << ", " << shown << " counted";
            ++corner_checked;
        }
        ticks += read_image[9] > 0;
        if (shown != earned) {
            EXPECT_EQ(rom_ram8("mus_on"), 0);  // the tune waits for the count
        }
    }
    EXPECT_EQ(shown, earned);
    EXPECT_GT(frames, 20);  // counted, not shown at once
    EXPECT_GT(corner_checked, 20);
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(rom_ram16("hiscore"), 0);  // the high score follows the count
    rom_frame();
    EXPECT_EQ(rom_ram8("mus_on"), 1);
    EXPECT_EQ(rom_ram16("hiscore"), earned);
}

// Low fuel: a beep on channel B now and then, and the gauge blinks.
TEST(RomGame, LowFuelBeepsAndTheGaugeBlinks) {
    start_flying();
    rom_poke16("ly", 80 * 256);
    int beeps = 0, gauge_on = 0, gauge_off = 0;
    for (int f = 0; f < 64; ++f) {
        rom_poke16("fuel", 150);
        rom_poke16("ly", 80 * 256);
        rom_poke16("lvy", 0);
        rom_frame();
        beeps += read_image[9] > 0;
        // The gauge: 150 / 16 = 9 units from the end of "FUEL " on Y 106.
        bool gauge = false;
        for (const rom_segment& s : rom_segments())
            gauge |= s.y0 == rom_beam_y(106) && s.y1 == s.y0 && s.x1 - s.x0 == 9 * 128;
        (gauge ? gauge_on : gauge_off) += 1;
    }
    EXPECT_GT(beeps, 4);
    EXPECT_GT(gauge_on, 20);
    EXPECT_GT(gauge_off, 20);
    // With plenty of fuel: no beep, a steady gauge.
    start_flying();
    int quiet = 0;
    for (int f = 0; f < 64; ++f) {
        rom_poke16("ly", 80 * 256);
        rom_poke16("lvy", 0);
        rom_frame();
        quiet += read_image[9] == 0;
    }
    EXPECT_EQ(quiet, 64);
}

// A first game as a new player starts it: the first lander appears in the
// middle, still, above the x5 pad, and falls under level 1's gravity of
// 2/256 units a frame (3 + level from level 2); the others appear 32-95
// units to a side, drifting towards the middle. None appears in the
// gauges: while each waits to fall, nothing is drawn between its top
// (84 + 7.5 units) and the FUEL line and the landers left (Y 106 up).
// Without a control touched, the first crash comes 278 frames after the
// button (it came after 225 when landers started at Y 96 with a drift and
// fell at 4/256).
TEST(RomGame, AFirstDescentLastsAndNoLanderAppearsInTheGauges) {
    rom_boot();
    rom_frames(60);
    rom_frame({ROM_BUTTON_2});
    EXPECT_EQ(rom_ram8("gravity"), 2);
    EXPECT_EQ(rom_ram16("lx"), 0);
    EXPECT_EQ(rom_ram16("lvx"), 0);
    EXPECT_EQ(rom_ram16("ly"), 84 * 256);
    int frames = 1, first_crash = 0, landers = 0;
    bool ready = false;
    while (frames < 2000 && rom_ram8("mode") == mode_of("MODE_PLAY") && rom_ram8("gstate") != rom_symbol("GS_OVER")) {
        rom_frame();
        ++frames;
        const bool now_ready = rom_ram8("gstate") == rom_symbol("GS_READY");
        if (now_ready && !ready) {
            ++landers;
            SCOPED_TRACE(landers);
            const int x = static_cast<int8_t>(rom_ram8("lx"));
            const int16_t vx = static_cast<int16_t>(rom_ram16("lvx"));
            EXPECT_EQ(rom_ram8("gravity"), 2);
            if (landers > 1) {
                EXPECT_GE(std::abs(x), 32);
                EXPECT_LE(std::abs(x), 96);
                EXPECT_EQ(vx, x < 0 ? 0x40 : -0x40);
            }
        }
        if (now_ready) {
            int in_band = 0, lander = 0;
            for (const rom_segment& s : rom_segments()) {
                const int32_t top = std::min(s.y0, s.y1), bottom = std::max(s.y0, s.y1);
                in_band += bottom >= rom_beam_y(105) && top <= rom_beam_y(93);
                lander += top >= rom_beam_y(92) && bottom <= rom_beam_y(76);
            }
            EXPECT_EQ(in_band, 0) << "lander " << landers << ", frame " << frames;
            EXPECT_GT(lander, 10);
        }
        ready = now_ready;
        if (!first_crash && rom_ram8("gstate") == rom_symbol("GS_CRASHED")) first_crash = frames;
    }
    EXPECT_EQ(landers, 3);
    EXPECT_GE(first_crash, 270);
}

// A lander appears with a jingle on channel A; once it falls the engine
// sounds only while it thrusts: noise on channel C, quieter than the crash.
TEST(RomSound, ALanderAppearsWithAJingleAndThrustsWithANoise) {
    rom_boot();
    rom_frames(60);
    rom_frame({ROM_BUTTON_2});
    std::set<int> notes;
    while (rom_ram8("gstate") == rom_symbol("GS_READY")) {
        if ((read_image[8] & 0x0F) > 0) notes.insert(static_cast<int>(read_image[0] | (read_image[1] & 0x0F) << 8));
        rom_frame();
    }
    EXPECT_EQ(notes.size(), 4u);  // G4, C5, E5, G5
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_FLY"));
    rom_frame();
    EXPECT_EQ(read_image[8] & 0x0F, 0u);
    EXPECT_EQ(read_image[7] & 0x20, 0x20u);  // no engine without thrust
    for (int f = 0; f < 8; ++f) {
        rom_frame({ROM_BUTTON_1});
        EXPECT_EQ(read_image[7] & 0x20, 0u);  // noise on channel C
        EXPECT_GE(read_image[10], 8u);
        EXPECT_LE(read_image[10], 11u);
    }
    rom_frame();
    EXPECT_EQ(read_image[7] & 0x20, 0x20u);
    EXPECT_EQ(read_image[10], 0u);
}

// ---------------------------------------------------------------- zoom

// Horizontal lines at the pads' brightness below the lander's feet and
// within 36 units of it sideways: the pad under it as drawn (the next pad
// is at least 32 units x the view's scale away), its length in beam units.
int32_t pad_length_drawn(int lander_x, int lander_y) {
    int32_t total = 0;
    const int32_t lo = rom_beam_x(lander_x - 36), hi = rom_beam_x(lander_x + 36);
    for (const rom_segment& s : rom_segments())
        if (s.y0 == s.y1 && s.intensity == 0x7F && s.y0 > rom_beam_y(lander_y - 16) && std::min(s.x0, s.x1) >= lo &&
            std::max(s.x0, s.x1) <= hi)
            total += std::abs(s.x1 - s.x0);
    return total;
}

TEST(RomZoom, TheViewClosesInNearTheGroundAndOpensAgain) {
    start_flying();
    const int segment = find_segment(true, 5);
    const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + segment]);
    const int x = 16 * segment - 112;
    auto hover = [&](int height, int frames, std::vector<int32_t>* lengths, uint32_t* worst) {
        for (int f = 0; f < frames; ++f) {
            rom_poke16("lx", static_cast<uint16_t>(x * 256));
            rom_poke16("ly", static_cast<uint16_t>((ground + height) * 256));
            rom_poke16("lvx", 0);
            rom_poke16("lvy", 0);
            const frame_stats& st = rom_frame();
            *worst = std::max(*worst, st.cycles);
            if (lengths) lengths->push_back(pad_length_drawn(x, ground + height));
        }
    };
    uint32_t worst = 0;
    hover(70, 30, nullptr, &worst);  // high up: the view as it is
    const int32_t far = pad_length_drawn(x, ground + 70);
    EXPECT_EQ(far, 2 * 16 * 128);  // the x5 pad: two segments of 16 units
    std::vector<int32_t> lengths;
    hover(20, 30, &lengths, &worst);  // near the ground
    for (size_t i = 1; i < lengths.size(); ++i) EXPECT_GE(lengths[i], lengths[i - 1]) << "frame " << i;
    EXPECT_GT(lengths[8], far * 5 / 4);   // growing over a few frames,
    EXPECT_LT(lengths[2], far * 3 / 2);   // not at once
    EXPECT_NEAR(lengths.back(), 2 * far, far / 10);  // twice as large
    EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_FLY"));
    hover(70, 30, nullptr, &worst);  // climbing again
    EXPECT_EQ(pad_length_drawn(x, ground + 70), far);
    EXPECT_LT(worst, 30000u);
}

// What the player sees is what the touchdown test uses: landed on a pad
// with the view at twice the size, the feet are drawn on the pad's line.
TEST(RomZoom, ALandedLanderStandsOnThePadAsDrawn) {
    start_flying();
    const int segment = find_segment(true, 5);
    const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + segment]);
    const int x = 16 * segment - 112;
    rom_poke16("lx", static_cast<uint16_t>(x * 256));
    rom_poke16("ly", static_cast<uint16_t>((ground + 6) * 256 + 1));
    rom_poke16("lvy", static_cast<uint16_t>(-0x40));
    rom_frame();
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_LANDED"));
    rom_frames(30);
    ASSERT_EQ(rom_ram8("zoom"), rom_symbol("ZOOM_MAX"));
    // The pad: the longest bright horizontal line below the lander's middle.
    int32_t pad_y = -1, pad_len = 0, feet_y = -1;
    for (const rom_segment& s : rom_segments()) {
        if (s.y0 != s.y1 || s.intensity != 0x7F || s.y0 <= rom_beam_y(ground + 6)) continue;
        const int32_t len = std::abs(s.x1 - s.x0);
        if (len > pad_len) pad_len = len, pad_y = s.y0;
        // A foot: 2 shape steps (about 32 rate units once turned upright by
        // the sine table) on ramps of 24 cycles, about 6 units.
        if (len > 25 * 24 && len < 36 * 24) feet_y = std::max(feet_y, s.y0);
    }
    EXPECT_GE(pad_len, 2 * 16 * 128);  // at least one segment at twice the size
    EXPECT_EQ(pad_y, rom_beam_y(ground + 6) + 12 * 128);  // 6 units below the middle, twice as large
    EXPECT_EQ(feet_y, pad_y);
}

double terrain_height(double x);

// Near the walls the view closes in less, so that the lander, turned any
// way, stays whole on the screen: every stroke of it is drawn and nothing
// starts off the screen (which the rasterizer would report).
TEST(RomZoom, AtTheWallsTheLanderStaysOnTheScreen) {
    struct wall_case {
        const char* name;
        int x;
        uint8_t heading;
        bool closes_in;  // at the wall itself there is no room to
    };
    const wall_case cases[] = {
        {"right wall, upright", 119, 0, false},    {"right wall, lying right", 119, 16, false},
        {"right wall, leaning", 119, 8, false},    {"near the right wall", 108, 16, true},
        {"left wall, lying left", -119, 48, false}, {"left wall, leaning", -119, 56, false},
        {"near the left wall", -108, 48, true},    {"middle, lying right", 0, 16, true},
    };
    for (const wall_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_flying();
        testing::internal::CaptureStdout();
        // 12 units over the highest ground under the middle and the feet.
        double ground = -200;
        for (double dx : {-8.0, 0.0, 8.0}) ground = std::max(ground, terrain_height(std::clamp(c.x + dx, -128.0, 127.0)));
        const int ly = static_cast<int>(ground) + 13;
        for (int f = 0; f < 30; ++f) {
            rom_poke16("lx", static_cast<uint16_t>(c.x * 256));
            rom_poke16("ly", static_cast<uint16_t>(ly * 256));
            rom_poke16("lvx", 0);
            rom_poke16("lvy", 0);
            rom_poke8("lang", c.heading);
            rom_frame();
        }
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("co-ords out of range"), std::string::npos) << out.substr(0, 300);
        ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_FLY"));
        EXPECT_EQ(rom_ram8("zoom") > rom_symbol("ZOOM_ONE"), c.closes_in);
        int strokes = 0;  // the turned lander's lit strokes
        for (uint16_t a = rom_symbol("lander_buf"); address_space[a] != 1; a += 3) strokes += address_space[a] == 0x80;
        const int drawn = rom_segments_inside(rom_beam_x(c.x - 24), rom_beam_x(c.x + 24), rom_beam_y(ly + 24),
                                              rom_beam_y(ly - 24));
        EXPECT_GE(drawn, strokes);
    }
}

// The lander grows with the view, about its middle: a foot is as far
// below it on the screen as the view scale says.
TEST(RomZoom, TheLanderScalesWithTheView) {
    start_flying();
    rom_poke16("lx", 0);
    for (int f = 0; f < 30; ++f) {
        const int8_t ground = static_cast<int8_t>(address_space[rom_symbol("terrain") + 8]);
        rom_poke16("ly", static_cast<uint16_t>((ground + 15) * 256));
        rom_poke16("lvy", 0);
        rom_poke16("lvx", 0);
        rom_frame();
    }
    EXPECT_EQ(rom_ram8("zoom"), rom_symbol("ZOOM_MAX"));
    EXPECT_EQ(rom_ram8("zoom_ls"), 23);  // 12 x 64 / 32 cycles a ramp
}

// ---------------------------------------------------------------- levels

// The terrain and pads of level `level`, as the game makes them when it
// gets there, after `wait` frames on the title (so the random sequence
// the game runs on differs).
std::vector<uint8_t> level_landscape(int level, int wait) {
    rom_boot();
    rom_frames(60 + wait);
    rom_frame({ROM_BUTTON_2});
    rom_poke8("level", static_cast<uint8_t>(level - 1));
    rom_poke8("gstate", static_cast<uint8_t>(rom_symbol("GS_LANDED")));
    rom_poke8("gtimer", 1);
    rom_frame();
    EXPECT_EQ(rom_ram8("level"), level);
    const uint16_t t = rom_symbol("terrain"), p = rom_symbol("padmul");
    std::vector<uint8_t> land(address_space + t, address_space + t + 17);
    land.insert(land.end(), address_space + p, address_space + p + 16);
    return land;
}

TEST(RomLevels, EachLevelHasItsOwnLandscapeEveryGame) {
    std::set<int> widths;
    for (int level = 1; level <= 8; ++level) {
        SCOPED_TRACE(level);
        const auto a = level_landscape(level, 0);
        EXPECT_EQ(a, level_landscape(level, 37));
        EXPECT_NE(a, level_landscape(level + 1, 0));
        // Three pads, x2, x5, x3 from the left, each at least two segments
        // (the feet are 15 units apart) and flat.
        std::vector<int> order;
        for (int s = 0; s < 16; ++s) {
            const uint8_t m = a[17 + s];
            if (!m) continue;
            EXPECT_EQ(a[s], a[s + 1]) << "segment " << s;
            if (s == 0 || a[17 + s - 1] != m) {
                order.push_back(m);
                int w = 0;
                while (s + w < 16 && a[17 + s + w] == m) ++w;
                EXPECT_GE(w, 2);
                widths.insert(w);
            }
        }
        EXPECT_EQ(order, (std::vector<int>{2, 5, 3}));
    }
    EXPECT_GE(widths.size(), 3u);  // pads of varying width
}

// ---------------------------------------------------------------- high scores

struct hs_entry {
    uint16_t score;
    std::string initials;
};

hs_entry hs_at(int place) {
    const uint16_t a = rom_symbol("hs_table") + place * 6;
    return {static_cast<uint16_t>(address_space[a] << 8 | address_space[a + 1]),
            std::string(reinterpret_cast<const char*>(address_space + a + 2), 3)};
}

// A game that ends with `score`, from the title.
void end_game_with(uint16_t score) {
    rom_frames(60);
    rom_frame({ROM_BUTTON_2});
    rom_poke16("score", score);
    rom_poke8("lives", 0);
    rom_poke8("gstate", static_cast<uint8_t>(rom_symbol("GS_OVER")));
    rom_poke8("gtimer", 1);
    rom_frame();
}

TEST(RomHighScores, AGoodScoreIsNamedAndTakesItsPlace) {
    rom_boot();
    rom_frames(2);  // start-up (its own frame, after power-on's) fills the table
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hs_at(i).score, 0);
        EXPECT_EQ(hs_at(i).initials, "---");
    }
    end_game_with(1234);
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_ENTRY"));
    const rom_input up{0, 128, 255}, down{0, 128, 0}, none{}, b1{ROM_BUTTON_1, 128, 128};
    // A joystick held on from the game does nothing for half a second.
    rom_frames(20, up);
    EXPECT_EQ(hs_at(0).initials, "AAA");
    // Up once: B; next; down once: round to Z; next; up held 14 frames:
    // a step at once and one 13 frames later: C; next: done.
    for (const rom_input& in : {none, up, none, b1, none, down, none, b1, none}) rom_frame(in);
    rom_frames(14, up);
    rom_frame(none);
    EXPECT_EQ(hs_at(0).initials, "BZC");
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_PLAY"));
    rom_frame(b1);
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    EXPECT_EQ(hs_at(0).score, 1234);

    // A better one goes above it, a worse one below.
    end_game_with(2000);
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_ENTRY"));
    for (int i = 0; i < 3; ++i) rom_frame(none), rom_frame(b1);
    end_game_with(1500);
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_ENTRY"));
    rom_frame(none);
    rom_frame(down);
    for (int i = 0; i < 3; ++i) rom_frame(none), rom_frame(b1);
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    const hs_entry want[] = {{2000, "AAA"}, {1500, "ZAA"}, {1234, "BZC"}, {0, "---"}, {0, "---"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hs_at(i).score, want[i].score);
        EXPECT_EQ(hs_at(i).initials, want[i].initials);
    }

    // The title shows the table after five seconds, in that order.
    rom_frames(300);
    ASSERT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    const char* rows = reinterpret_cast<const char*>(address_space + rom_symbol("hs_rows"));
    EXPECT_STREQ(rows, "1 AAA  2000");
    EXPECT_STREQ(rows + 12, "2 ZAA  1500");
    EXPECT_STREQ(rows + 24, "3 BZC  1234");
    EXPECT_STREQ(rows + 36, "4 ---     0");
    // Its five lines are drawn under the name, above the ground.
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const int y = 26 - 14 * r;
        EXPECT_GT(rom_segments_inside(rom_beam_x(-46), rom_beam_x(45), rom_beam_y(y + 8), rom_beam_y(y - 1)), 8);
    }
}

TEST(RomHighScores, AScoreBelowTheTableIsNotAskedFor) {
    struct ask_case {
        const char* name;
        uint16_t score;
        bool asks;
    };
    const ask_case cases[] = {
        {"nothing scored", 0, false},
        {"below the fifth", 999, false},
        {"equal to the fifth", 1000, false},
        {"above the fifth", 1001, true},
    };
    for (const ask_case& c : cases) {
        SCOPED_TRACE(c.name);
        rom_boot();
        rom_frames(2);  // start-up (its own frame, after power-on's) fills the table
        for (int i = 0; i < 5; ++i) {
            const uint16_t a = rom_symbol("hs_table") + i * 6;
            address_space[a] = static_cast<uint8_t>((5 - i) * 1000 >> 8);
            address_space[a + 1] = static_cast<uint8_t>((5 - i) * 1000);
        }
        end_game_with(c.score);
        EXPECT_EQ(rom_ram8("gstate") == rom_symbol("GS_ENTRY"), c.asks);
        EXPECT_EQ(rom_ram8("mode") == mode_of("MODE_TITLE"), !c.asks);
        EXPECT_EQ(hs_at(4).score, c.asks ? c.score : 1000);
    }
}

// Left alone, the entry closes by itself and the initials stay as they are.
TEST(RomHighScores, AnUnattendedEntryCloses) {
    rom_boot();
    end_game_with(700);
    ASSERT_EQ(rom_ram8("gstate"), rom_symbol("GS_ENTRY"));
    int f = 0;
    for (; f < 1000 && rom_ram8("mode") == mode_of("MODE_PLAY"); ++f) {
        const frame_stats& st = rom_frame();
        ASSERT_LT(st.cycles, 30000u);
    }
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    EXPECT_NEAR(f, 750, 2);
    EXPECT_EQ(hs_at(0).score, 700);
    EXPECT_EQ(hs_at(0).initials, "AAA");
}

// The height of the terrain line at X (units), from the ROM's own terrain
// points 16 units apart from X -128.
double terrain_height(double x) {
    const uint16_t t = rom_symbol("terrain");
    const double u = x + 128;
    const int i = std::min(15, static_cast<int>(u / 16));
    const double h0 = static_cast<int8_t>(address_space[t + i]), h1 = static_cast<int8_t>(address_space[t + i + 1]);
    return h0 + (h1 - h0) * (u - 16 * i) / 16;
}

TEST(RomGame, WallsHoldTheLanderAndItsFeetFindTheGroundThere) {
    struct wall_case {
        const char* name;
        int x;
        int16_t vx;
        int wall;
    };
    const wall_case cases[] = {{"right", 118, 0x180, 119}, {"left", -118, -0x180, -119}};
    for (const wall_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_flying();
        // Feet 7.5 units either side, 6 below: the highest ground under them.
        double ground = -200;
        for (double dx : {-7.5, 0.0, 7.5}) ground = std::max(ground, terrain_height(c.wall + dx));
        rom_poke16("lx", static_cast<uint16_t>(c.x * 256));
        rom_poke16("ly", static_cast<uint16_t>((static_cast<int>(ground) + 20) * 256));
        rom_poke16("lvx", static_cast<uint16_t>(c.vx));
        rom_poke16("lvy", 0);
        rom_frames(3);
        EXPECT_EQ(static_cast<int8_t>(rom_ram8("lx")), c.wall);
        EXPECT_EQ(rom_ram16("lvx"), 0);
        int f = 0;
        for (; f < 200 && rom_ram8("gstate") == rom_symbol("GS_FLY"); ++f) rom_frame();
        EXPECT_EQ(rom_ram8("gstate"), rom_symbol("GS_CRASHED"));  // no pad at the edges
        const int8_t crash_y = static_cast<int8_t>(rom_ram8("crash_y"));
        EXPECT_NEAR(crash_y, ground + 6, 2.5);
    }
}

TEST(RomGame, LevelsGetHarderAndTheHighScoreOutlivesTheGame) {
    testing::internal::CaptureStdout();
    start_flying();
    const uint16_t fuel_level_1 = rom_ram16("fuel");
    const uint8_t gravity_level_1 = rom_ram8("gravity");
    place_lander(find_segment(true, 5), -0x40, 0);
    for (int f = 0; f < 400 && rom_ram8("level") == 1; ++f) rom_frame();
    ASSERT_EQ(rom_ram8("level"), 2);
    EXPECT_GT(rom_ram8("gravity"), gravity_level_1);
    EXPECT_LT(rom_ram16("fuel"), fuel_level_1);
    const uint16_t landed = rom_ram16("score");
    EXPECT_GT(landed, 250);  // 50 x level x 5 and more for softness and fuel
    // Three landers dropped without thrust: game over, the initials asked
    // for and, left alone, given up on; then the title, which keeps the
    // run's high score.
    int f = 0;
    for (; f < 3000 && rom_ram8("mode") == mode_of("MODE_PLAY"); ++f) rom_frame();
    EXPECT_EQ(rom_ram8("mode"), mode_of("MODE_TITLE"));
    EXPECT_EQ(rom_ram8("lives"), 0);
    EXPECT_EQ(rom_ram16("hiscore"), landed);
    rom_frame();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("co-ords out of range"), std::string::npos);  // crashes and explosions stay on screen
    // The high score on the title: more strokes than "HIGH 0" has.
    const int high_line = rom_segments_inside(rom_beam_x(-37), rom_beam_x(30), rom_beam_y(14), rom_beam_y(5));
    rom_boot();
    rom_frames(60);
    EXPECT_GT(high_line, rom_segments_inside(rom_beam_x(-37), rom_beam_x(30), rom_beam_y(14), rom_beam_y(5)));
}

// ---------------------------------------------------------------- sound

TEST(RomSound, TitleMusicPlaysAndACrashRoars) {
    testing::internal::CaptureStdout();
    headless_set_buttons(0);
    frontend_startup();
    std::map<int, int> periods_a;  // tone periods heard on channel A
    int16_t peak = 0;
    std::vector<int16_t> block(2 * 882);
    for (int f = 0; f < 250; ++f) {
        frontend_frame();
        if (f >= 50 && f < 100) {  // a second of sound, 882 sample frames a frame
            headless_render_sound(block.data(), 882);
            for (int16_t v : block) peak = std::max<int16_t>(peak, static_cast<int16_t>(v < 0 ? -v : v));
        }
        periods_a[static_cast<int>(read_image[0] | (read_image[1] & 0x0F) << 8)]++;
    }
    EXPECT_GT(peak, 1000);
    EXPECT_GE(periods_a.size(), 5u);  // a tune, not a beep
    EXPECT_EQ(read_image[7] & 0x07, 0u);  // all three tones on

    // A game: the lander falls without thrust and crashes into the ground.
    headless_set_buttons(BUTTON_2);
    frontend_frame();
    headless_set_buttons(0);
    bool crashed = false;
    for (int f = 0; f < 600 && !crashed; ++f) {
        frontend_frame();
        crashed = rom_ram8("gstate") == rom_symbol("GS_CRASHED");
    }
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(crashed);
    frontend_frame();
    EXPECT_EQ(read_image[7] & 0x20, 0u);     // noise on channel C
    EXPECT_EQ(read_image[10] & 0x10, 0x10u);  // channel C follows the envelope
    EXPECT_EQ(read_image[6], 31u);           // the lowest noise
    peak = 0;
    headless_render_sound(block.data(), 882);
    for (int16_t v : block) peak = std::max<int16_t>(peak, static_cast<int16_t>(v < 0 ? -v : v));
    EXPECT_GT(peak, 1000);
}

}  // namespace
