// The 6522 VIA (versatile interface adapter), the CPU's only I/O device.
//
// What each line drives on the console:
//   port A (ORA)   the DAC of the vector generator and the sound generator's
//                  data bus, all eight bits
//   port B (ORB)   bit 0 multiplexer disable, bits 2-1 multiplexer channel,
//                  bit 3 sound BC1, bit 4 sound BDIR, bit 5 comparator input,
//                  bit 6 the cartridge's bank line (hardware/slot.h), bit 7 RAMP
//   timer 1        times a beam ramp through its PB7 output
//   timer 2        the console's frame timer
//   shift register shifts out on CB2, which is BLANK (1 = beam on)
//   CA2            ZERO: low pulls the beam back to the centre
//
// Modelled: the register map, both timers (one-shot and free-running timer 1
// with PB7, timed timer 2), shift-out under the system clock, the interrupt
// flags with bit 7 as the IRQ output, and the sound generator's bus decoding.
// Deliberately not modelled: handshake lines, CA1/CB1 inputs, input latching,
// pulse counting on timer 2 (in that mode the counter still counts cycles,
// but its expiry does nothing), shift modes other than out under the system
// clock, manual CB2 output. The data direction registers are only stored
// (DDRB bit 6 also decides whether the bank line is an input), and the IRQ
// output ignores the interrupt enable register.
//
// Sources: the R6522/SY6522 data sheets for the register map, the timer
// expiry rules and the shift register; the console's wiring for what each
// line drives.
#pragma once

#include <cstdint>
#include <type_traits>

// Register numbers (address AND 0x0F).
inline constexpr int VIA_ORB = 0;
inline constexpr int VIA_ORA = 1;
inline constexpr int VIA_DDRB = 2;
inline constexpr int VIA_DDRA = 3;
inline constexpr int VIA_T1CL = 4;
inline constexpr int VIA_T1CH = 5;
inline constexpr int VIA_T1LL = 6;
inline constexpr int VIA_T1LH = 7;
inline constexpr int VIA_T2CL = 8;
inline constexpr int VIA_T2CH = 9;
inline constexpr int VIA_SR = 10;
inline constexpr int VIA_ACR = 11;
inline constexpr int VIA_PCR = 12;
inline constexpr int VIA_IFR = 13;
inline constexpr int VIA_IER = 14;
inline constexpr int VIA_ORA_NH = 15;

// Interrupt flag register bits.
inline constexpr uint8_t VIA_IFR_CA2 = 0x01;
inline constexpr uint8_t VIA_IFR_CA1 = 0x02;
inline constexpr uint8_t VIA_IFR_SR = 0x04;
inline constexpr uint8_t VIA_IFR_CB2 = 0x08;
inline constexpr uint8_t VIA_IFR_CB1 = 0x10;
inline constexpr uint8_t VIA_IFR_T2 = 0x20;
inline constexpr uint8_t VIA_IFR_T1 = 0x40;
inline constexpr uint8_t VIA_IFR_IRQ = 0x80;

// Port B lines as the console wires them.
inline constexpr uint8_t VIA_PB_MUX_DISABLE = 0x01;
inline constexpr uint8_t VIA_PB_MUX_SELECT = 0x06;
inline constexpr uint8_t VIA_PB_BC1 = 0x08;
inline constexpr uint8_t VIA_PB_BDIR = 0x10;
inline constexpr uint8_t VIA_PB_COMPARE = 0x20;
inline constexpr uint8_t VIA_PB_RAMP = 0x80;
inline constexpr uint8_t VIA_PB7 = 0x80;  // timer 1's output level on PB7

// The instruction after the system ROM's read of the interrupt flags in its
// end-of-frame poll.
inline constexpr uint16_t VIA_WAIT_LOOP_PC = 0xF1A0;

struct via_state {
    uint8_t orb;            // output register B (port B)
    uint8_t ora;            // output register A (port A)
    uint8_t ddrb;           // data direction B: stored and read back only
    uint8_t ddra;           // data direction A: stored and read back only
    uint16_t t1_counter;    // timer 1 counter, counts down once per cycle
    uint16_t t1_latch;      // timer 1 latch
    bool t1_armed;          // one-shot timer 1 raises its flag at its next expiry
    uint8_t t1_pb7;         // timer 1's PB7 level: 0x00 low (ramp runs), 0x80 high
    uint16_t t2_counter;    // timer 2 counter, counts down once per cycle, never reloads
    uint16_t t2_latch;      // low byte: timer 2 low-order latch; high byte: last T2C-H written
    bool t2_armed;          // timer 2 raises its flag at its next expiry
    uint8_t sr;             // shift register; bit 7 goes out next
    uint8_t sr_count;       // bits shifted out since sr was written, 0-8
    uint8_t cb2_shift_out;  // last bit shifted out on CB2 = BLANK: 1 beam on, 0 blanked
    uint8_t acr;            // auxiliary control register
    uint8_t pcr;            // peripheral control register
    uint8_t ifr;            // interrupt flags; bit 7 = IRQ output = any of bits 0-6
    uint8_t ier;            // interrupt enables, bits 0-6; takes no part in the IRQ output
    uint8_t ca2_level;      // CA2 output decoded from pcr: 0 asserts ZERO, 1 releases it
    bool frame_end;         // timer 2 passed below zero in timed mode; cleared by emulate_frame
    bool operator==(const via_state&) const = default;
};
static_assert(std::is_trivially_copyable_v<via_state>);

extern via_state via;

// The chip's fields one by one, in the order a saved state writes them.
template <typename S, typename F>
void via_state_fields(S& v, F&& visit) {
    visit(v.orb), visit(v.ora), visit(v.ddrb), visit(v.ddra);
    visit(v.t1_counter), visit(v.t1_latch), visit(v.t1_armed), visit(v.t1_pb7);
    visit(v.t2_counter), visit(v.t2_latch), visit(v.t2_armed);
    visit(v.sr), visit(v.sr_count), visit(v.cb2_shift_out), visit(v.acr), visit(v.pcr);
    visit(v.ifr), visit(v.ier), visit(v.ca2_level), visit(v.frame_end);
}

// Sound-register writes made through the bus decoding since start-up; wraps.
// The frame scheduler reports the difference per frame.
extern uint32_t via_psg_write_count;

// ACR bit 7: timer 1 drives PB7.
constexpr bool via_t1_pb7_output(uint8_t acr) { return (acr & 0x80) != 0; }
// ACR bit 6: timer 1 reloads from its latch at each expiry.
constexpr bool via_t1_free_running(uint8_t acr) { return (acr & 0x40) != 0; }
// ACR bit 5: timer 2 counts PB6 pulses instead of cycles.
constexpr bool via_t2_pulse_counting(uint8_t acr) { return (acr & 0x20) != 0; }
// ACR bits 4-2 = 110: shift out under control of the system clock.
constexpr bool via_sr_out_system_clock(uint8_t acr) { return (acr & 0x1C) == 0x18; }
// PCR bits 3-1 = 110: CA2 is held low.
constexpr bool via_ca2_low_output(uint8_t pcr) { return (pcr & 0x0E) == 0x0C; }

// Whether a read of `reg` answers from the timers as they stand at the CPU's
// cycle: the counters, and the flags read by the system ROM's end-of-frame
// poll (via_read runs timer 2 out there). The bus brings the frame
// scheduler's pending cycles in first (frame_sync) when this holds; nothing
// else a read returns moves between two VIA accesses unless a timer expires,
// which the scheduler never runs past.
inline bool via_read_needs_current_timers(int reg, uint16_t pc) {
    return reg == VIA_T1CL || reg == VIA_T1CH || reg == VIA_T2CL || reg == VIA_T2CH ||
           (reg == VIA_IFR && pc == VIA_WAIT_LOOP_PC);
}

// A read as the CPU makes it, the timers up to date (see above).
uint8_t via_read(int reg);

// What via_read would return for `reg`, without its side effects (no timer
// brought up to date, no frame ended): for a debugger's view of the chip.
uint8_t via_peek(int reg);

// A write as the CPU makes it, the timers up to date.
void via_write(int reg, uint8_t value);

namespace via_detail {

// Timer 1 has just counted through zero to 0xFFFF.
inline void t1_expire() {
    if (via_t1_free_running(via.acr)) {
        via.ifr |= VIA_IFR_T1 | VIA_IFR_IRQ;
        if (via_t1_pb7_output(via.acr)) via.t1_pb7 ^= VIA_PB7;
        via.t1_counter = via.t1_latch;
    } else if (via.t1_armed) {
        // One-shot: one flag per write of T1C-H; later expiries pass silently.
        via.t1_armed = false;
        via.ifr |= VIA_IFR_T1 | VIA_IFR_IRQ;
        via.t1_pb7 = VIA_PB7;
    }
}

// Timer 2 has just counted through zero to 0xFFFF (timed mode only).
inline void t2_expire() {
    via.frame_end = true;
    if (via.t2_armed) {
        via.t2_armed = false;
        via.ifr |= VIA_IFR_T2 | VIA_IFR_IRQ;
    }
}

}  // namespace via_detail

// One CPU cycle: timer 1, timer 2, then the shift register.
inline void via_step_cycle() {
    if (--via.t1_counter == 0xFFFF) via_detail::t1_expire();
    if (--via.t2_counter == 0xFFFF && !via_t2_pulse_counting(via.acr)) via_detail::t2_expire();
    if (via_sr_out_system_clock(via.acr) && via.sr_count < 8) {
        // The register shifts left; a zero enters at bit 0, nothing rotates.
        ++via.sr_count;
        via.cb2_shift_out = via.sr >> 7;
        via.sr = static_cast<uint8_t>(via.sr << 1);
        if (via.sr_count == 8) via.ifr |= VIA_IFR_SR | VIA_IFR_IRQ;
    }
}

// n cycles (0-255) of the timers in one step, while the beam cannot draw.
// The shift register stands still; cycles beyond an expiry are dropped, so a
// free-running timer 1 restarts from exactly its latch.
inline void via_step_cycles(int n) {
    const uint16_t count = static_cast<uint16_t>(n);
    via.t1_counter = count > via.t1_counter ? 0xFFFF : static_cast<uint16_t>(via.t1_counter - count);
    if (via.t1_counter == 0xFFFF) via_detail::t1_expire();
    via.t2_counter = count > via.t2_counter ? 0xFFFF : static_cast<uint16_t>(via.t2_counter - count);
    if (via.t2_counter == 0xFFFF && !via_t2_pulse_counting(via.acr)) via_detail::t2_expire();
}
