#include "hardware/frame.h"

#include "cpu/cpu.h"
#include "hardware/beam.h"
#include "hardware/via.h"

frame_stats frame_last;

namespace {

enum class stepping_mode { idle, timer_ramp, port_ramp };

// Chosen after each instruction, with the VIA as the instruction left it.
inline stepping_mode frame_choose_mode() {
    // ZERO holds the integrators at the centre: nothing can be drawn.
    if (via.ca2_level == 0) return stepping_mode::idle;
    // A one-shot pulse of timer 1 is running: PB7 alone gates the ramp.
    if (!via_t1_free_running(via.acr) && via.t1_armed) return stepping_mode::timer_ramp;
    // RAMP released by port B: the beam stands still.
    if (via.orb & VIA_PB_RAMP) return stepping_mode::idle;
    return stepping_mode::port_ramp;
}

// Cycle by cycle, beam first, then the VIA; in timer-ramp mode the ramp
// follows PB7 afresh on every cycle, so it stops on the cycle after timer 1
// expires even in the middle of an instruction.
inline void frame_step_each_cycle(int n, stepping_mode mode) {
    if (mode == stepping_mode::timer_ramp) {
        for (int i = 0; i < n; ++i) {
            beam_step_cycle(via.t1_pb7 == 0x00);
            via_step_cycle();
        }
    } else {
        const bool ramp = !via_t1_pb7_output(via.acr);
        for (int i = 0; i < n; ++i) {
            beam_step_cycle(ramp);
            via_step_cycle();
        }
    }
}

// The same n cycles in one step where that gives the same result: neither
// timer reaches its expiry and the shift register stands still, so BLANK,
// PB7 and every flag stay as they are for the whole instruction, and the beam
// only opens or closes a segment on the cycles beam_step_cycles singles out.
inline bool frame_step_whole_instruction(int n, stepping_mode mode) {
    const bool shifting = via_sr_out_system_clock(via.acr) && via.sr_count < 8;
    if (shifting || via.t1_counter < n || via.t2_counter < n) return false;
    const bool ramp = mode == stepping_mode::timer_ramp ? via.t1_pb7 == 0x00 : !via_t1_pb7_output(via.acr);
    beam_step_cycles(n, ramp);
    via.t1_counter = static_cast<uint16_t>(via.t1_counter - n);
    via.t2_counter = static_cast<uint16_t>(via.t2_counter - n);
    return true;
}

template <bool each_cycle>
void frame_run() {
    frame_stats stats{};
    const uint32_t segments_before = beam_segment_count;
    const uint32_t psg_writes_before = via_psg_write_count;
    for (;;) {
        const int n = cpu_step(via.ifr & VIA_IFR_IRQ, 0) & 0xFF;
        const stepping_mode mode = frame_choose_mode();
        if (mode == stepping_mode::idle) {
            via_step_cycles(n);
        } else {
            if (each_cycle || !frame_step_whole_instruction(n, mode)) frame_step_each_cycle(n, mode);
            stats.stepped_cycles += static_cast<uint32_t>(n);
        }
        ++stats.instructions;
        stats.cycles += static_cast<uint32_t>(n);
        if (via.frame_end) {
            via.frame_end = false;
            break;
        }
        if (stats.cycles >= FRAME_CYCLE_CAP) {
            stats.capped = true;
            break;
        }
    }
    stats.segments = beam_segment_count - segments_before;
    stats.psg_writes = via_psg_write_count - psg_writes_before;
    frame_last = stats;
}

}  // namespace

void emulate_frame() { frame_run<false>(); }

void emulate_frame_per_cycle() { frame_run<true>(); }
