// The analog vector generator.
// NOTE: stand-in until the beam lands.
#pragma once

#include <cstdint>

struct beam_state {
    int32_t beam_x, beam_y;  // beam position in beam units
};

extern beam_state beam;
extern int32_t joy_pot_x;  // joystick horizontal pot 0-255, 128 centred; written by the front end
extern int32_t joy_pot_y;  // joystick vertical pot 0-255, 128 centred; written by the front end

void beam_center();
