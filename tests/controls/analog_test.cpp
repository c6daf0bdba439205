// The analog stick as the console's pots: positions to pot values, the
// d-pad winning for the axis it holds, and the page's -1..1 axes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/analog.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "hardware/beam.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

struct axis_case {
    const char* name;
    int16_t axis;
    int32_t pot;
};

// Both ends of the travel reach the pot's ends, while anything inside the dead zone on either side
// reads the centre, 128; the half-way rows depend on the dead zone only through the constant
// itself.
TEST(AnalogStick, PositionsGiveProportionalPots) {
    const axis_case cases[] = {
        {"centre", 0, 128},
        {"resting a little right", 1500, 128},
        {"resting a little left", -1500, 128},
        {"edge of the dead zone, right", FRONTEND_STICK_DEAD_ZONE, 128},
        {"edge of the dead zone, left", -FRONTEND_STICK_DEAD_ZONE, 128},
        {"right end", 32767, 255},
        {"left end", -32768, 0},
        // Half the travel past the dead zone is half the pot's steps that
        // way: 64 of the 128 below the centre, 63.5 of the 127 above it
        // (a hair short of the half, so 63).
        {"half way right", FRONTEND_STICK_DEAD_ZONE + (32767 - FRONTEND_STICK_DEAD_ZONE) / 2, 128 + 63},
        {"half way left", -(FRONTEND_STICK_DEAD_ZONE + (32768 - FRONTEND_STICK_DEAD_ZONE) / 2), 128 - 64},
        {"just short of the right end", 32767 - 100, 255},
        {"well short of the left end", -32768 + 2000, 9},
    };
    // SCOPED_TRACE names the failing row, since all rows share one EXPECT.
    for (const axis_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontend_axis_to_pot(c.axis), c.pot) << "axis " << c.axis;
    }
}

// Every int16 reading is tried, so the pot must stay within 0..255, never fall and rise at most
// one step at a time; together with the all-reached check this proves no pot value is skipped.
TEST(AnalogStick, EveryPotIsReachedAndTheMappingNeverGoesBack) {
    int32_t last = frontend_axis_to_pot(-32768);
    bool reached[256] = {};
    // The counter is int32_t because an int16 counter could never exceed 32767 and the loop would
    // not end.
    for (int32_t a = -32768; a <= 32767; ++a) {
        const int32_t pot = frontend_axis_to_pot(static_cast<int16_t>(a));
        ASSERT_GE(pot, 0);
        ASSERT_LE(pot, 255);
        ASSERT_GE(pot, last) << "axis " << a;
        ASSERT_LE(pot - last, 1) << "axis " << a << ": a pot value skipped";
        reached[pot] = true;
        last = pot;
    }
    for (int pot = 0; pot < 256; ++pot) EXPECT_TRUE(reached[pot]) << "pot " << pot;
}

// Unlike the pots, platform y is upside down: y = -32768 (stick pushed up) must give pot_y 255.
struct stick_case {
    const char* name;
    uint32_t mask;
    int16_t x, y;  // as a platform reports: y grows downwards
    int32_t pot_x, pot_y;
    // The console's button byte, 0xFF with nothing held; held buttons clear bits of it.
    uint8_t buttons;
};

// A d-pad direction replaces the stick's value only on its own axis: left over a stick pushed
// right gives pot_x 0, while BUTTON_UP leaves the stick's x (255) in place.
TEST(AnalogStick, DpadWinsForTheAxisItHolds) {
    const stick_case cases[] = {
        {"stick alone", 0, 32767, -32768, 255, 255, 0xFF},
        {"stick down and left", 0, -32768, 32767, 0, 0, 0xFF},
        {"resting stick reads centre", 0, 900, -1200, 128, 128, 0xFF},
        {"d-pad left over a stick right", BUTTON_LEFT, 32767, 32767, 0, 0, 0xFF},
        {"d-pad up keeps the stick's x", BUTTON_UP, 32767, 32767, 255, 255, 0xFF},
        {"d-pad right keeps the stick's y", BUTTON_RIGHT, -32768, -32768, 255, 255, 0xFF},
        {"d-pad both axes", BUTTON_DOWN | BUTTON_LEFT, 32767, -32768, 0, 0, 0xFF},
        {"diagonal bits alone do not hold an axis", BUTTON_UP_LEFT, 32767, 32767, 255, 0, 0xFF},
        {"buttons untouched", BUTTON_1 | BUTTON_3, -32768, 0, 0, 128, 0xFA},
    };
    for (const stick_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pots start at zero and are filled from the stick first, so that core_map_controls can
        // then apply the d-pad over them.
        core_input in{c.mask, 0, 0};
        frontend_stick_to_pots(c.x, c.y, in.pot_x, in.pot_y);
        const frontend_controls got = core_map_controls(in);
        EXPECT_EQ(got.pot_x, c.pot_x);
        EXPECT_EQ(got.pot_y, c.pot_y);
        EXPECT_EQ(got.buttons, c.buttons);
    }
}

struct unit_case {
    const char* name;
    double v;
    int16_t axis;
};

// The rows show rounding to nearest and clamping: 0.01 gives 328 rather than 327, 1.7 stays at
// 32767, and NaN falls back to the centre, 0.
TEST(AnalogStick, PageAxesWidenToTheSameRange) {
    const unit_case cases[] = {
        {"centre", 0.0, 0},
        {"right end", 1.0, 32767},
        {"left end", -1.0, -32768},
        {"half right", 0.5, 16384},
        {"half left", -0.5, -16384},
        {"a resting stick's noise", 0.01, 328},
        {"past the right end", 1.7, 32767},
        {"past the left end", -3.0, -32768},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform_axis_from_unit(c.v), c.axis);
    }
    // The page's ends are the pot's ends, its centre the pot's centre.
    EXPECT_EQ(frontend_axis_to_pot(platform_axis_from_unit(1.0)), 255);
    EXPECT_EQ(frontend_axis_to_pot(platform_axis_from_unit(-1.0)), 0);
    // A page stick at 0.05 must still fall inside the dead zone and read centre.
    EXPECT_EQ(frontend_axis_to_pot(platform_axis_from_unit(0.05)), 128);
}

// Drives the whole front end: headless buttons and stick go in, and both the hardware's pot
// registers and the front end's last controls must agree.
TEST(AnalogStick, FrontEndSetsThePotsFromThePlatformsStick) {
    headless_set_ticks(0);
    // Captured only to keep startup output off the test log.
    testing::internal::CaptureStdout();
    frontend_startup();
    struct frame_case {
        const char* name;
        uint32_t mask;
        bool stick;
        int16_t x, y;
        int32_t pot_x, pot_y;
    };
    const frame_case cases[] = {
        {"no stick: the d-pad alone", BUTTON_RIGHT, false, -32768, -32768, 255, 128},
        {"stick up and right", 0, true, 32767, -32768, 255, 255},
        {"stick part way", 0, true, -16384, 20000, 73, 57},
        {"d-pad down over the stick's y", BUTTON_DOWN, true, -16384, -32768, 73, 0},
    };
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.name);
        headless_set_buttons(c.mask);
        headless_set_stick(c.stick, c.x, c.y);
        frontend_frame();
        EXPECT_EQ(joy_pot_x, c.pot_x);
        EXPECT_EQ(joy_pot_y, c.pot_y);
        EXPECT_EQ(frontend_last_controls().pot_x, c.pot_x);
        EXPECT_EQ(frontend_last_controls().pot_y, c.pot_y);
    }
    // Cleared so later tests do not inherit a held d-pad or stick.
    headless_set_buttons(0);
    headless_set_stick(false, 0, 0);
    testing::internal::GetCapturedStdout();
}

}  // namespace
