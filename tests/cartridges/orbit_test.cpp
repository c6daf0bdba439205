// ORBIT, the kit's fuller example (kit/examples/orbit), played on the
// emulated console: its title, a game that the stick and button 1 steer,
// the game over after thirty seconds and the title again, each seen in the
// strokes it draws where the source puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "../rom/rom_harness.h"

namespace {

std::vector<uint8_t> orbit_image() {
    std::ifstream in(std::string(AFTERGLOW_BINARY_DIR) + "/cartridges/orbit.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Strokes of the last frame wholly inside a box given in units from the centre.
int strokes_in(int x_lo, int x_hi, int y_lo, int y_hi) {
    return rom_segments_inside(rom_beam_x(x_lo), rom_beam_x(x_hi), rom_beam_y(y_hi), rom_beam_y(y_lo));
}
int title_strokes() { return strokes_in(-50, 60, 55, 85); }     // ORBIT, large
int score_strokes() { return strokes_in(-100, -40, 95, 115); }  // the score, top left
int over_strokes() { return strokes_in(-90, 100, 35, 65); }     // GAME OVER

// The ship's strokes (inside 20 units of the centre), to compare frames.
std::vector<rom_segment> ship() {
    std::vector<rom_segment> s;
    for (const rom_segment& g : rom_segments())
        if (std::abs(g.x0 - BEAM_CENTER_X) < 20 * 128 && std::abs(g.y0 - BEAM_CENTER_Y) < 20 * 128) s.push_back(g);
    return s;
}
bool same(const std::vector<rom_segment>& a, const std::vector<rom_segment>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1) return false;
    return true;
}

// The farthest point of a short stroke (the shot's dot) from the centre, in
// units, outside the ship; 0 when there is none.
int shot_distance() {
    int best = 0;
    for (const rom_segment& g : rom_segments()) {
        if (std::abs(g.x1 - g.x0) + std::abs(g.y1 - g.y0) > 128) continue;
        const int d = static_cast<int>(std::hypot(g.x0 - BEAM_CENTER_X, g.y0 - BEAM_CENTER_Y) / 128);
        if (d > 20 && d > best) best = d;
    }
    return best;
}

TEST(Orbit, TitlePlayAndGameOverAnswerTheControls) {
    const std::vector<uint8_t> image = orbit_image();
    ASSERT_FALSE(image.empty()) << "cartridges/orbit.bin was not built";
    ASSERT_TRUE(machine_insert_cartridge(image.data(), image.size()));
    rom_boot();
    rom_frames(100);

    // The title: ORBIT, and the ship turning by itself.
    rom_frame();
    EXPECT_GE(title_strokes(), 10);
    EXPECT_EQ(score_strokes(), 0);
    const std::vector<rom_segment> title_ship = ship();
    EXPECT_GE(title_ship.size(), 4u);
    rom_frames(7);
    EXPECT_FALSE(same(ship(), title_ship)) << "the title's ship turns";

    // Button 1: the game, the score in its corner, the title gone.
    rom_frame({ROM_BUTTON_1});
    rom_frame();
    EXPECT_EQ(title_strokes(), 0);
    EXPECT_GE(score_strokes(), 1);
    // The ship stands still with the stick centred and turns with it held.
    const std::vector<rom_segment> still = ship();
    rom_frame();
    EXPECT_TRUE(same(ship(), still));
    rom_frames(8, {0, 255, 128});
    EXPECT_FALSE(same(ship(), still)) << "the stick turns the ship";
    EXPECT_GE(ship().size(), 4u);

    // Button 1 fires: a dot leaves the ship and moves away from it.
    EXPECT_EQ(shot_distance(), 0);
    rom_frame({ROM_BUTTON_1});
    rom_frames(10);
    const int near = shot_distance();
    rom_frames(10);
    EXPECT_GT(near, 20);
    EXPECT_GT(shot_distance(), near + 10);

    // Thirty seconds after the start: GAME OVER, then the title again.
    rom_frames(1500 - 31);
    EXPECT_EQ(over_strokes(), 0);
    rom_frames(2);
    EXPECT_GE(over_strokes(), 10);
    rom_frames(200);
    EXPECT_GE(title_strokes(), 10);
    machine_remove_cartridge();
}

}  // namespace
