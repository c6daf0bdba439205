#include "hardware/beam.h"

#include "sound/dac.h"

beam_state beam;
int32_t joy_pot_x = 128;
int32_t joy_pot_y = 128;
int32_t joy2_pot_x = BEAM_NO_CONTROLLER_POT;
int32_t joy2_pot_y = BEAM_NO_CONTROLLER_POT;
uint32_t beam_segment_count;
beam_segment_observer beam_observer;
beam_segment_observer beam_picture_sink;

void beam_center() {
    beam.beam_x = BEAM_CENTER_X;
    beam.beam_y = BEAM_CENTER_Y;
}

void beam_update_inputs() {
    // ZERO shorts the integrators' capacitors while it is asserted; the model
    // applies it at each port write, and the scheduler keeps the beam still
    // in between.
    if (via.ca2_level == 0) beam_center();
    beam.dac = via.ora ^ 0x80;
    if (!(via.orb & VIA_PB_MUX_DISABLE)) {
        // The multiplexer routes the DAC to one sample/hold and one of the
        // comparator's references to the other comparator input.
        switch ((via.orb & VIA_PB_MUX_SELECT) >> 1) {
        case 0:
            beam.y_hold = beam.dac;
            beam.compare_ref = joy_pot_x;
            break;
        case 1:
            beam.offset_hold = beam.dac;
            beam.compare_ref = joy_pot_y;
            break;
        case 2:
            beam.brightness = via.ora;
            beam.compare_ref = joy2_pot_x;
            break;
        default:
            // The sound channel: the amplifier hears the DAC; nothing on the
            // beam side holds it.
            beam.compare_ref = joy2_pot_y;
            dac_sound_input(beam.dac);
            break;
        }
    }
    beam.compare = beam.dac < beam.compare_ref ? VIA_PB_COMPARE : 0x00;
    // X takes the DAC directly; Y the held value, inverted, so that a Y value
    // above the zero reference moves the beam up the screen.
    beam.dx = beam.dac - beam.offset_hold;
    beam.dy = beam.offset_hold - beam.y_hold;
}

void beam_detail::close_segment() {
    beam.segment_open = false;
    // A stroke that ends off the beam area is dropped whole from the exact
    // picture, not clipped; the vector picture shows it up to the edge, as
    // the monitor does (its recorder clips).
    if (!on_screen(beam.beam_x, beam.beam_y)) {
        if (beam_picture_sink)
            beam_picture_sink(beam.segment_x0, beam.segment_y0, beam.beam_x, beam.beam_y, beam.brightness);
        return;
    }
    draw_line(beam.segment_x0, beam.segment_y0, beam.beam_x, beam.beam_y, beam.brightness);
    ++beam_segment_count;
    if (beam_picture_sink) beam_picture_sink(beam.segment_x0, beam.segment_y0, beam.beam_x, beam.beam_y, beam.brightness);
    if (beam_observer) beam_observer(beam.segment_x0, beam.segment_y0, beam.beam_x, beam.beam_y, beam.brightness);
}
