#include "frontend/analog.h"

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

void frontend_stick_to_pots(int16_t x, int16_t y, uint8_t& pot_x, uint8_t& pot_y) {
    pot_x = static_cast<uint8_t>(frontend_axis_to_pot(x));
    pot_y = static_cast<uint8_t>(frontend_axis_to_pot(flip(y)));
}
