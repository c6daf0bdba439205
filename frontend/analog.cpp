#include "frontend/analog.h"

#include "platform/platform.h"

namespace {

constexpr int32_t high_travel = 32767 - FRONTEND_STICK_DEAD_ZONE;  // past the zone towards 32767
constexpr int32_t low_travel = 32768 - FRONTEND_STICK_DEAD_ZONE;   // past the zone towards -32768

// The platforms' y grows downwards, the vertical pot's upwards: the flip is
// the one's complement, which maps -32768..32767 onto itself end for end and
// keeps the centre inside the dead zone.
constexpr int16_t flip(int16_t axis) { return static_cast<int16_t>(~axis); }

}  // namespace

int32_t frontend_axis_to_pot(int16_t axis) {
    const int32_t a = axis;
    // Rounded to the nearest pot step: the 127 steps above the centre and
    // the 128 below it each take an equal share of the travel.
    if (a > FRONTEND_STICK_DEAD_ZONE)
        return 128 + ((a - FRONTEND_STICK_DEAD_ZONE) * 127 + high_travel / 2) / high_travel;
    if (a < -FRONTEND_STICK_DEAD_ZONE)
        return 128 - ((-a - FRONTEND_STICK_DEAD_ZONE) * 128 + low_travel / 2) / low_travel;
    return 128;
}

int16_t frontend_pot_to_axis(int32_t pot) {
    if (pot < 0) pot = 0;
    if (pot > 255) pot = 255;
    // The middle of the travel that reads `pot`.
    if (pot > 128) return static_cast<int16_t>(FRONTEND_STICK_DEAD_ZONE + ((pot - 128) * high_travel + 63) / 127);
    if (pot < 128) return static_cast<int16_t>(-(FRONTEND_STICK_DEAD_ZONE + ((128 - pot) * low_travel + 64) / 128));
    return 0;
}

void frontend_stick_to_pots(int16_t x, int16_t y, int32_t& pot_x, int32_t& pot_y) {
    pot_x = frontend_axis_to_pot(x);
    pot_y = frontend_axis_to_pot(flip(y));
}

void frontend_apply_stick(frontend_controls& c, uint32_t mask, int16_t x, int16_t y) {
    int32_t pot_x = 0, pot_y = 0;
    frontend_stick_to_pots(x, y, pot_x, pot_y);
    if (!(mask & (BUTTON_LEFT | BUTTON_RIGHT))) c.pot_x = pot_x;
    if (!(mask & (BUTTON_UP | BUTTON_DOWN))) c.pot_y = pot_y;
}

void frontend_pots_to_stick(int32_t pot_x, int32_t pot_y, int16_t& x, int16_t& y) {
    x = frontend_pot_to_axis(pot_x);
    y = flip(frontend_pot_to_axis(pot_y));
}
