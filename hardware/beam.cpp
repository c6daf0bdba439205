#include "hardware/beam.h"

beam_state beam;
int32_t joy_pot_x = 128;
int32_t joy_pot_y = 128;

void beam_center() {
    beam.beam_x = 16500;
    beam.beam_y = 20500;
}
