#include "hardware/frame.h"

#include <algorithm>

#include "cpu/cpu.h"
#include "hardware/beam.h"
#include "hardware/via.h"

frame_stats frame_last;
uint32_t frame_clock;
frame_instruction_hook frame_trace_hook = nullptr;

namespace {

// Cycles run ahead of the timers and the beam. While the CPU leaves the VIA
// alone, nothing that chooses the stepping mode can change: every input of
// the choice is a register (or timer 1's armed flag and PB7, which only an
// expiry moves). So as long as neither timer can expire and BLANK agrees with
// the beam's segment, the cycles of a run of instructions are only counted,
// and applied in one step when the CPU next touches the VIA, when the run
// would reach an expiry, or at the end of the frame. The record is
// frame_carry (frame.h), which a saved state carries.
frame_carry ahead;

enum class stepping_mode { idle, timer_ramp, port_ramp };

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
inline bool frame_step_whole_instruction(int n, bool ramp) {
    const bool shifting = via.sr_count < 8 && via_sr_out_system_clock(via.acr);
    if (shifting || std::min(via.t1_counter, via.t2_counter) < n) return false;
    beam_step_cycles(n, ramp);
    via.t1_counter = static_cast<uint16_t>(via.t1_counter - n);
    via.t2_counter = static_cast<uint16_t>(via.t2_counter - n);
    return true;
}

// The stepping mode, with the VIA as the last instruction left it: ZERO
// asserted, or RAMP released outside a one-shot pulse of timer 1, leaves the
// beam nothing to draw. Otherwise the ramp follows PB7 during a one-shot
// pulse, and ACR bit 7 = 0 outside one.
struct frame_mode {
    stepping_mode mode;
    bool ramp;  // on the mode's first cycle
};

inline frame_mode frame_choose_mode() {
    const bool timer_ramp = !via_t1_free_running(via.acr) && via.t1_armed;
    if (via.ca2_level == 0 || (!timer_ramp && (via.orb & VIA_PB_RAMP))) return {stepping_mode::idle, false};
    if (timer_ramp) return {stepping_mode::timer_ramp, via.t1_pb7 == 0x00};
    return {stepping_mode::port_ramp, !via_t1_pb7_output(via.acr)};
}

// Starts a run ahead from the state the last instruction left, if the next
// instructions' cycles can be applied in one step: no shifting, BLANK in
// agreement with the segment, and then for as long as no timer expires.
inline void frame_open_run_ahead() {
    const frame_mode m = frame_choose_mode();
    if (m.mode != stepping_mode::idle) {
        const bool shifting = via.sr_count < 8 && via_sr_out_system_clock(via.acr);
        if (shifting || via.cb2_shift_out != static_cast<uint8_t>(beam.segment_open)) return;
    }
    ahead = {true, m.mode != stepping_mode::idle, m.ramp, 0, std::min(via.t1_counter, via.t2_counter)};
}

// One instruction's n cycles in the mode the table gives.
template <bool each_cycle>
inline void frame_step_instruction(int n, frame_stats& stats) {
    frame_clock += static_cast<uint32_t>(n);
    const frame_mode m = frame_choose_mode();
    if (m.mode == stepping_mode::idle) {
        via_step_cycles(n);
    } else {
        stats.stepped_cycles += static_cast<uint32_t>(n);
        if (each_cycle || !frame_step_whole_instruction(n, m.ramp)) frame_step_each_cycle(n, m.mode);
    }
    if (!each_cycle) frame_open_run_ahead();
}

template <bool each_cycle, bool traced = false>
void frame_run() {
    frame_sync();
    frame_clock = 0;
    frame_stats stats{};
    const uint32_t segments_before = beam_segment_count;
    const uint32_t psg_writes_before = via_psg_write_count;
    for (;;) {
        int n;
        if constexpr (traced) {
            frame_trace_hook(stats.cycles);
            n = cpu_step_watched(via.ifr & VIA_IFR_IRQ, 0) & 0xFF;
        } else {
            n = cpu_step(via.ifr & VIA_IFR_IRQ, 0) & 0xFF;
        }
        ++stats.instructions;
        stats.cycles += static_cast<uint32_t>(n);
        // An instruction of 0 cycles still repeats an expiry in idle mode,
        // so it never joins a run.
        if (ahead.open && n != 0 && ahead.pending + static_cast<uint32_t>(n) <= ahead.limit) {
            ahead.pending += static_cast<uint32_t>(n);
            if (ahead.stepped) stats.stepped_cycles += static_cast<uint32_t>(n);
        } else {
            frame_sync();
            frame_step_instruction<each_cycle>(n, stats);
        }
        if (via.frame_end | (stats.cycles >= FRAME_CYCLE_CAP)) {
            // A frame that timer 2 ends is never counted as capped.
            stats.capped = !via.frame_end;
            via.frame_end = false;
            break;
        }
    }
    frame_sync();
    stats.segments = beam_segment_count - segments_before;
    stats.psg_writes = via_psg_write_count - psg_writes_before;
    frame_last = stats;
    frame_clock = 0;  // between frames: where the next one starts
}

}  // namespace

void frame_sync() {
    if (!ahead.open) return;
    ahead.open = false;
    const uint32_t n = ahead.pending;
    if (n == 0) return;
    ahead.pending = 0;
    frame_clock += n;
    via.t1_counter = static_cast<uint16_t>(via.t1_counter - n);
    via.t2_counter = static_cast<uint16_t>(via.t2_counter - n);
    if (ahead.ramp) {
        beam.beam_x = beam_detail::advance(beam.beam_x, beam.dx, n);
        beam.beam_y = beam_detail::advance(beam.beam_y, beam.dy, n);
    }
}

void emulate_frame() {
    if (frame_trace_hook) [[unlikely]]
        frame_run<false, true>();
    else
        frame_run<false>();
}

void emulate_frame_per_cycle() { frame_run<true>(); }

frame_carry frame_carry_get() { return ahead; }

void frame_carry_set(const frame_carry& c) { ahead = c; }

void frame_reset() {
    ahead = frame_carry{};
    frame_clock = 0;
    frame_last = frame_stats{};
}
