// The front-end core that every front end adapts: the controls it hands the
// console, input scripts, the sound it renders in step with the frames, its
// table of actions, and the surface's pixel format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/loop.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

// One case for the first controller: the d-pad mask and stick in core_input, with the pot values
// the console should get.
struct merge_case {
    const char* name;
    core_input input;
    int32_t pot_x, pot_y;
};

TEST(CoreControls, TheDpadWinsTheAxisItHoldsTheStickTheOther) {
    const merge_case cases[] = {
        {"nothing held: centred", {0, 128, 128}, 128, 128},
        {"stick alone reaches both pots", {0, 37, 201}, 37, 201},
        {"stick at the ends", {0, 0, 255}, 0, 255},
        {"left holds x, stick keeps y", {BUTTON_LEFT, 200, 60}, 0, 60},
        {"right holds x", {BUTTON_RIGHT, 10, 128}, 255, 128},
        {"up holds y, stick keeps x", {BUTTON_UP, 90, 10}, 90, 255},
        {"down holds y", {BUTTON_DOWN, 128, 250}, 128, 0},
        {"d-pad on both axes: stick ignored", {BUTTON_DOWN | BUTTON_LEFT, 250, 250}, 0, 0},
        {"a button leaves the stick alone", {BUTTON_1, 70, 180}, 70, 180},
    };
    // Each d-pad direction pins its own axis to an end (left 0, right 255, up 255, down 0), and
    // the stick keeps only the axis no direction holds; with no direction held both pots are the
    // stick's, so {0, 128, 128} stays centred.
    for (const merge_case& c : cases) {
        SCOPED_TRACE(c.name);
        const frontend_controls got = core_map_controls(c.input);
        EXPECT_EQ(got.pot_x, c.pot_x);
        EXPECT_EQ(got.pot_y, c.pot_y);
        // The core changes only the pots: its button byte must be the plain mask mapping of
        // frontend_map_controls for the same buttons.
        EXPECT_EQ(got.buttons, frontend_map_controls(c.input.buttons).buttons);
    }
}

TEST(CoreControls, TheSecondControllerByTheSameRulesInItsOwnPotsAndBits) {
    struct second_case {
        const char* name;
        core_input input;
        int32_t pot_x, pot_y, pot2_x, pot2_y;
        uint8_t buttons;
    };
    // The second controller's buttons clear bits 4-7 of the shared, active-low byte; e.g. its
    // BUTTON_1 | BUTTON_3 clears bits 4 and 6, 0xFF - 0x10 - 0x40 = 0xAF, and the first's BUTTON_2
    // with the second's BUTTON_4 give 0xFF - 0x02 - 0x80 = 0x7D.
    const second_case cases[] = {
        {"none: centred, its bits 1", {}, 128, 128, 128, 128, 0xFF},
        {"its stick alone", {0, 128, 128, 0, 37, 201}, 128, 128, 37, 201, 0xFF},
        {"its d-pad wins its axes", {0, 128, 128, BUTTON_LEFT | BUTTON_UP, 200, 20}, 128, 128, 0, 255, 0xFF},
        {"its buttons in bits 4-7", {0, 128, 128, BUTTON_1 | BUTTON_3, 128, 128}, 128, 128, 128, 128, 0xAF},
        {"both at once, each its own", {BUTTON_RIGHT | BUTTON_2, 128, 9, BUTTON_DOWN | BUTTON_4, 250, 128}, 255, 9,
         250, 0, 0x7D},
    };
    for (const second_case& c : cases) {
        SCOPED_TRACE(c.name);
        const frontend_controls got = core_map_controls(c.input);
        EXPECT_EQ(got.pot_x, c.pot_x);
        EXPECT_EQ(got.pot_y, c.pot_y);
        EXPECT_EQ(got.pot2_x, c.pot2_x);
        EXPECT_EQ(got.pot2_y, c.pot2_y);
        EXPECT_EQ(got.buttons, c.buttons);
    }
}

TEST(CoreScript, HoldsEachChangeFromItsFrameOnAndCanStartLate) {
    // Changes at frames 3, 5 and 9: before frame 3 the input is nothing held and centred, and each
    // change holds until the next one's frame.
    const core_script changes{{{3, {BUTTON_1, 128, 128}}, {5, {0, 40, 220}}, {9, {BUTTON_UP, 128, 128}}}};
    struct held_case {
        uint32_t frame;
        uint32_t buttons;
        uint8_t pot_x;
    };
    const held_case from_start[] = {{1, 0, 128}, {2, 0, 128}, {3, BUTTON_1, 128}, {4, BUTTON_1, 128},
                                    {5, 0, 40},  {8, 0, 40},  {9, BUTTON_UP, 128}, {50, BUTTON_UP, 128}};
    // Each run gets its own copy of the changes, so the late run below starts from the same script
    // as this one.
    core_script script = changes;
    for (const held_case& c : from_start) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        const core_input in = core_script_input(script, c.frame);
        EXPECT_EQ(in.buttons, c.buttons);
        EXPECT_EQ(in.pot_x, c.pot_x);
    }
    // After a loaded state the first frame asked for may be past several changes.
    core_script late = changes;
    // Asked first at frame 7, past the changes of frames 3 and 5, the input must be frame 5's: no
    // buttons, pot_y 220.
    const core_input in = core_script_input(late, 7);
    EXPECT_EQ(in.buttons, 0u);
    EXPECT_EQ(in.pot_y, 220);
}

// The sound of `frames` frames: in step from the core, or the way the
// runner used to pull it after each frame from the headless platform.
std::vector<int16_t> sound_of_run(bool in_step, int frames) {
    headless_set_ticks(0);
    core_set_sound_in_step(in_step);
    frontend_startup();
    std::vector<int16_t> all;
    // Each frame gives 2 * PLATFORM_FRAME_SAMPLES values, whichever way the sound is taken.
    static int16_t pulled[2 * PLATFORM_FRAME_SAMPLES];
    for (int i = 0; i < frames; ++i) {
        // Button 1 starts the game: its sounds, not only the title's.
        const core_input input{i >= 20 && i < 25 ? BUTTON_1 : 0u, 128, 128};
        const core_frame out = core_run_frame(input);
        const int16_t* sound = out.sound;
        if (in_step) {
            EXPECT_NE(sound, nullptr);
        } else {
            EXPECT_EQ(sound, nullptr) << "without sound in step the platform's thread plays it";
            headless_render_sound(pulled, PLATFORM_FRAME_SAMPLES);
            sound = pulled;
        }
        // A failed expectation above leaves sound null; an empty result then fails the caller's
        // comparison instead of reading through null.
        if (!sound) return {};
        all.insert(all.end(), sound, sound + 2 * PLATFORM_FRAME_SAMPLES);
    }
    // Back to the default so later tests see the sound played by the platform's thread.
    core_set_sound_in_step(false);
    return all;
}

TEST(CoreSound, InStepGivesTheSamplesTheSoundThreadsBlocksGive) {
    const std::vector<int16_t> pulled = sound_of_run(false, 120);
    const std::vector<int16_t> in_step = sound_of_run(true, 120);
    ASSERT_EQ(in_step.size(), 120u * 2 * PLATFORM_FRAME_SAMPLES);
    // The two ways must agree value for value over the whole 120 frames.
    EXPECT_TRUE(in_step == pulled);
    // Not silence throughout: the game's start made its sounds.
    EXPECT_NE(std::count(in_step.begin(), in_step.end(), in_step.front()), static_cast<long>(in_step.size()));
}

TEST(CoreSound, HeldWhileFastForwardingOrPaused) {
    headless_set_ticks(0);
    core_set_sound_in_step(true);
    frontend_startup();
    EXPECT_NE(core_run_frame({}).sound, nullptr);
    // The fast-forward state reaches the core only when frontend_take_requests reads the
    // platform's requests.
    headless_set_fast_forward(true);
    frontend_take_requests();
    EXPECT_EQ(core_run_frame({}).sound, nullptr) << "fast forward makes no sound";
    headless_set_fast_forward(false);
    frontend_take_requests();
    EXPECT_NE(core_run_frame({}).sound, nullptr);

    // Paused: the loop holds, a step asked for runs one frame, silent.
    headless_push_request({platform_request_kind::pause, 0, {}});
    frontend_take_requests();
    // After a pause request core_take_turn holds and runs no frame.
    EXPECT_EQ(core_take_turn().turn, core_turn::hold);
    headless_push_request({platform_request_kind::step_frame, 0, {}});
    frontend_take_requests();
    const core_turn_result step = core_take_turn();
    EXPECT_EQ(step.turn, core_turn::step);
    EXPECT_EQ(step.frame.sound, nullptr) << "a step while paused is silent";
    EXPECT_NE(step.frame.screen, nullptr);
    // A step_frame request gives exactly one step: the next turn holds again.
    EXPECT_EQ(core_take_turn().turn, core_turn::hold) << "one step a request";
    const uint32_t before = frontend_frame_count();
    EXPECT_EQ(core_run_step({}).sound, nullptr);
    EXPECT_EQ(frontend_frame_count(), before + 1);
    // A step counts as a frame and reports its new count as a message.
    EXPECT_EQ(headless_last_message(), "Frame " + std::to_string(before + 1));
    // A second pause request resumes running.
    headless_push_request({platform_request_kind::pause, 0, {}});
    frontend_take_requests();
    EXPECT_EQ(core_take_turn().turn, core_turn::run);
    core_set_sound_in_step(false);
}

TEST(CoreActions, EveryRequestAPlatformCanMakeHasAnEntry) {
    headless_set_ticks(0);
    frontend_startup();
    // Only the harmless ones are carried out here; the rest have their own tests.
    for (int k = 0; k <= static_cast<int>(platform_request_kind::remove_cartridge); ++k) {
        const auto kind = static_cast<core_action_kind>(k);
        SCOPED_TRACE(k);
        EXPECT_STRNE(core_action_name(kind), "unknown action");
    }
    EXPECT_TRUE(core_act({core_action_kind::volume_down, 0, {}}));
    EXPECT_EQ(frontend_volume(), FRONTEND_START_VOLUME - FRONTEND_VOLUME_STEP);
    EXPECT_TRUE(core_act({core_action_kind::select_slot, 3, {}}));
    EXPECT_EQ(frontend_slot(), 3);
    // A kind past the table is refused with false.
    EXPECT_FALSE(core_act({static_cast<core_action_kind>(200), 0, {}}));
}

TEST(CorePixels, Rgb565WidensWithFullScaleAtFullScaleAndComesBack) {
    EXPECT_EQ(platform_rgb565_to_xrgb(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(platform_rgb565_to_xrgb(0x0000), 0x000000u);
    EXPECT_EQ(platform_rgb565_to_xrgb(0xF800), 0xFF0000u);
    EXPECT_EQ(platform_rgb565_to_xrgb(0x07E0), 0x00FF00u);
    EXPECT_EQ(platform_rgb565_to_xrgb(0x001F), 0x0000FFu);
    // 0x8410 holds 16, 32, 16; each field is shifted to the top of its byte and its high bits fill
    // the bottom: red (16 << 3) | (16 >> 2) = 0x84, green (32 << 2) | (32 >> 4) = 0x82.
    EXPECT_EQ(platform_rgb565_to_xrgb(0x8410), 0x848284u);  // 16, 32, 16: the top bits repeated below
    // All 65536 colours must come back unchanged, and the widened form must leave the top byte
    // zero.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        const uint32_t wide = platform_rgb565_to_xrgb(static_cast<uint16_t>(c));
        ASSERT_EQ(platform_xrgb_to_rgb565(wide), c) << std::hex << "0x" << c;
        ASSERT_EQ(wide >> 24, 0u);
    }
}

}  // namespace
