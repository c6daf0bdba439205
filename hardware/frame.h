// The frame scheduler: runs the CPU, the VIA and the beam in step for one
// console frame.
//
// Wiring, as the VIA's lines reach the rest of the machine:
//   port A      -> DAC (X rate, sample/hold input, comparator) and sound data bus
//   port B 0-2  -> multiplexer enable and channel
//   port B 3-4  -> sound bus control (BC1, BDIR)
//   port B 5    <- comparator
//   port B 7    -> RAMP
//   PB7 timer 1 -> RAMP while timer 1 runs a one-shot pulse
//   CA2         -> ZERO
//   CB2 (SR)    -> BLANK
//   IFR bit 7   -> CPU IRQ; FIRQ is never driven
//   timer 2     -> end of the console's frame
#pragma once

#include <cstdint>
#include <type_traits>

// A frame also ends after this many cycles without timer 2 passing below
// zero (a program that set timer 2 to count pulses would otherwise never
// return control). A frame that ends by itself never reaches it, since timer 2
// in timed mode passes below zero at least every 65,536 cycles.
inline constexpr uint32_t FRAME_CYCLE_CAP = 262144;

// What the last frame did; filled when emulate_frame returns.
struct frame_stats {
    uint32_t cycles;          // CPU cycles run (each instruction's count modulo 256)
    uint32_t stepped_cycles;  // of these, cycles on which the beam and shift register were stepped
    uint32_t instructions;    // cpu_step calls
    uint32_t segments;        // segments handed to draw_line
    uint32_t psg_writes;      // sound generator register writes
    bool capped;              // ended by FRAME_CYCLE_CAP rather than by timer 2
};
static_assert(std::is_trivially_copyable_v<frame_stats>);

extern frame_stats frame_last;

// Called before every cpu_step while set, with the cycles the frame has run
// so far: the headless runner's instruction trace and its debugger. Tested
// once per frame, so an untraced frame runs the loop without it. A traced
// frame steps the CPU with cpu_step_watched, so that cpu_watch_hook sees its
// data accesses too.
using frame_instruction_hook = void (*)(uint32_t frame_cycles);
extern frame_instruction_hook frame_trace_hook;

// Runs instructions until the one during which timer 2 passed below zero in
// timed mode has finished, or until FRAME_CYCLE_CAP cycles have run.
void emulate_frame();

// The same frame with the beam and the VIA stepped one cycle at a time
// throughout the per-cycle modes, and the timers instruction by instruction
// in idle mode. emulate_frame skips over the cycles on which nothing but the
// integrators and the counters move; this is the reference it must match
// exactly.
void emulate_frame_per_cycle();

// Brings the timers and the beam up to the CPU: emulate_frame may count the
// cycles of a run of instructions that leave the VIA alone and apply them
// later. The bus (hardware/bus.h) calls this before every VIA write and before
// every VIA read whose answer depends on the counters; outside emulate_frame
// it does nothing.
void frame_sync();

// Cycles of the frame being run that the timers and the beam have been
// brought up to: during a VIA access, the cycles of the instructions before
// the one accessing it. 0 at the start of each frame and between frames.
extern uint32_t frame_clock;

// Back to the state at power-on: nothing run ahead, no last frame.
void frame_reset();

// What the scheduler carries from one frame into the next: its run ahead.
// Every frame ends with frame_sync, so between frames the run is closed and
// nothing is pending; a saved state records it all the same and refuses one
// where that does not hold.
struct frame_carry {
    bool open;         // cycles may still be added to the run
    bool stepped;      // the run is in a per-cycle mode
    bool ramp;         // the integrators run throughout the run
    uint32_t pending;  // cycles counted but not yet applied
    uint32_t limit;    // `pending` may grow to this without a timer passing below zero
};
static_assert(std::is_trivially_copyable_v<frame_carry>);

// The carry's fields one by one, in the order a saved state writes them.
template <typename S, typename F>
void frame_carry_fields(S& f, F&& visit) {
    visit(f.open), visit(f.stepped), visit(f.ramp), visit(f.pending), visit(f.limit);
}

frame_carry frame_carry_get();
void frame_carry_set(const frame_carry& carry);
