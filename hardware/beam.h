// The analog vector generator: the DAC on VIA port A, the sample/hold
// multiplexer and the comparator steered by port B, the two integrators that
// move the beam, ZERO (CA2) and BLANK (CB2 from the shift register).
//
// Modelled as integer state: the DAC value and the held values give the
// integrators' rates in beam units per cycle; each stretch of movement with
// the beam on becomes one straight segment for the rasterizer, from where it
// opened to where the beam is on the first stepped cycle with the beam
// blanked. Multiplexer channel 3 is also the console's sound channel: its
// value goes to sound/dac.h. The comparator's references on channels 2 and 3
// are the second controller's pots. Not modelled: integrator drift and
// settling, any curvature of a stroke (a bent path is drawn as its chord),
// clipping in the exact picture (a segment ending off the beam area is
// dropped there; the vector picture shows it up to the edge).
//
// Beam units: the beam area (display/beam_area.h), X 0-32999 left to right,
// Y 0-40999 top to bottom; centre (16500, 20500). The rasterizer divides by
// beam_units_per_pixel (170).
#pragma once

#include <cstdint>
#include <type_traits>

#include "display/beam_area.h"
#include "display/raster.h"
#include "hardware/via.h"

inline constexpr int32_t BEAM_NO_CONTROLLER_POT = 128;  // a pot's reading with no controller plugged in

struct beam_state {
    int32_t dac;           // DAC output 0-255: port A XOR 0x80 (port A is signed around 128)
    int32_t y_hold;        // Y-axis sample/hold 0-255, loaded from dac on channel 0
    int32_t offset_hold;   // zero-reference sample/hold 0-255, loaded from dac on channel 1
    uint8_t brightness;    // Z sample/hold: the raw port A byte, loaded on channel 2
    int32_t compare_ref;   // comparator reference 0-255 picked by the multiplexer
    uint8_t compare;       // comparator output: 0x20 while dac < compare_ref, else 0x00
    int32_t dx;            // X rate, beam units per cycle: dac - offset_hold (positive = right)
    int32_t dy;            // Y rate, beam units per cycle: offset_hold - y_hold (positive = down)
    int32_t beam_x;        // beam position, beam units; never clamped
    int32_t beam_y;
    bool segment_open;     // a lit stretch has started and not yet ended
    int32_t segment_x0;    // where the open segment started
    int32_t segment_y0;
    bool operator==(const beam_state&) const = default;
};
static_assert(std::is_trivially_copyable_v<beam_state>);

extern beam_state beam;

// The vector generator's fields one by one, in the order a saved state
// writes them.
template <typename S, typename F>
void beam_state_fields(S& b, F&& visit) {
    visit(b.dac), visit(b.y_hold), visit(b.offset_hold), visit(b.brightness);
    visit(b.compare_ref), visit(b.compare), visit(b.dx), visit(b.dy);
    visit(b.beam_x), visit(b.beam_y), visit(b.segment_open), visit(b.segment_x0);
    visit(b.segment_y0);
}
extern int32_t joy_pot_x;  // joystick horizontal pot 0-255, 128 centred; written by the front end
extern int32_t joy_pot_y;  // joystick vertical pot 0-255, 128 centred; written by the front end
// The second controller's pots, the comparator's references on channels 2
// (horizontal) and 3 (vertical): 0-255, BEAM_NO_CONTROLLER_POT with none.
extern int32_t joy2_pot_x;
extern int32_t joy2_pot_y;

// Segments handed to draw_line since start-up; wraps. The frame scheduler
// reports the difference per frame.
extern uint32_t beam_segment_count;

// Called once per segment, after draw_line, with the same five values; null
// (the default) calls nothing. For tests and tools that watch the picture.
using beam_segment_observer = void (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity);
extern beam_segment_observer beam_observer;

// Called once per segment beside beam_observer, with the same five values,
// and also for a stroke that ends off the beam area, which the exact picture
// drops (its end point is then off the area: the sink clips); null (the
// default) calls nothing. The front end points it at the vector
// picture's recorder (display/vector.h), which keeps the segments of the
// last frames to draw them at the display's own resolution.
extern beam_segment_observer beam_picture_sink;

void beam_center();

// ZERO, DAC, multiplexer, comparator and rates from the VIA's ports; run
// after every port write.
void beam_update_inputs();

namespace beam_detail {

inline bool on_screen(int32_t x, int32_t y) { return beam_area_contains(x, y); }

// The integrators are never clamped; a beam left running for seconds wraps
// round the 32-bit range instead of overflowing.
inline int32_t advance(int32_t position, int32_t rate, uint32_t cycles) {
    return static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(rate) * cycles);
}

void close_segment();  // beam blanked with a segment open

}  // namespace beam_detail

// One CPU cycle of the beam: integrate while the ramp runs, then open a
// segment where a lit beam is on screen, or close the open one once BLANK
// has switched the beam off.
inline void beam_step_cycle(bool ramp_active) {
    if (ramp_active) {
        beam.beam_x = beam_detail::advance(beam.beam_x, beam.dx, 1);
        beam.beam_y = beam_detail::advance(beam.beam_y, beam.dy, 1);
    }
    if (!beam.segment_open) {
        if (via.cb2_shift_out && beam_detail::on_screen(beam.beam_x, beam.beam_y)) {
            beam.segment_x0 = beam.beam_x;
            beam.segment_y0 = beam.beam_y;
            beam.segment_open = true;
        }
    } else if (!via.cb2_shift_out) {
        beam_detail::close_segment();
    }
}

// n cycles of beam_step_cycle with the same ramp flag and BLANK level on
// every one of them, in fewer steps: only the cycles on which a segment can
// open or close are stepped one by one. While BLANK agrees with the segment
// (lit and open, or blanked and closed) nothing but the integrators moves.
inline void beam_step_cycles(int n, bool ramp_active) {
    if (via.cb2_shift_out != static_cast<uint8_t>(beam.segment_open)) {
        if (via.cb2_shift_out) {
            // Lit but not yet open: opens where the beam is first on screen.
            while (!beam.segment_open && n > 0) {
                beam_step_cycle(ramp_active);
                --n;
            }
        } else if (n > 0) {
            beam_step_cycle(ramp_active);  // blanked: closes on this cycle
            --n;
        }
    }
    if (ramp_active) {
        beam.beam_x = beam_detail::advance(beam.beam_x, beam.dx, static_cast<uint32_t>(n));
        beam.beam_y = beam_detail::advance(beam.beam_y, beam.dy, static_cast<uint32_t>(n));
    }
}
