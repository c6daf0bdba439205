#include "hardware/via.h"

#include "cpu/cpu.h"
#include "hardware/beam.h"
#include "hardware/slot.h"
#include "sound/psg.h"

via_state via;
uint32_t via_psg_write_count;

namespace {

// Clearing a flag drops the IRQ output once no flag is left.
void via_clear_flags(uint8_t bits) {
    via.ifr &= static_cast<uint8_t>(~bits);
    if ((via.ifr & 0x7F) == 0) via.ifr = 0;
}

// Port A as the CPU reads it. With BDIR = 0 and BC1 = 1 the sound generator
// drives the bus with its latched register. In write or latch mode it only
// listens, so the pins carry what the VIA itself drives: ORA (the console
// sets DDRA to all outputs, and a 6522 reads output pins at their level).
uint8_t via_read_port_a() {
    if ((via.orb & (VIA_PB_BDIR | VIA_PB_BC1)) == VIA_PB_BC1) return psg_read_register(psg_latch);
    return via.ora;
}

// The sound generator's bus cycle as port B's BDIR and BC1 decode it, with
// port A as the data bus. Run after every port write.
void via_sound_bus_cycle() {
    if (!(via.orb & VIA_PB_BDIR)) return;  // inactive, or read mode (served by port A reads)
    if (via.orb & VIA_PB_BC1) {
        // Latch address: the chip answers only to register numbers 0-15.
        if (via.ora < 16) psg_latch = via.ora;
    } else {
        psg_write_register(psg_latch, via.ora);
        ++via_psg_write_count;
    }
}

void via_write_port(uint8_t& port, uint8_t value) {
    port = value;
    via_sound_bus_cycle();
    beam_update_inputs();
}

// A register's value as a read returns it, without a read's side effects.
inline uint8_t via_register_value(int reg) {
    switch (reg) {
    case VIA_ORB: return static_cast<uint8_t>((via.orb & ~VIA_PB_COMPARE) | beam.compare);
    case VIA_ORA: return via_read_port_a();
    case VIA_DDRB: return via.ddrb;
    case VIA_DDRA: return via.ddra;
    case VIA_T1CL: return static_cast<uint8_t>(via.t1_counter);
    case VIA_T1CH: return static_cast<uint8_t>(via.t1_counter >> 8);
    case VIA_T1LL: return static_cast<uint8_t>(via.t1_latch);
    case VIA_T1LH: return static_cast<uint8_t>(via.t1_latch >> 8);
    case VIA_T2CL: return static_cast<uint8_t>(via.t2_counter);
    case VIA_T2CH: return static_cast<uint8_t>(via.t2_counter >> 8);
    case VIA_SR: return 0xFF;
    case VIA_ACR: return via.acr;
    case VIA_PCR: return via.pcr;
    case VIA_IFR: return via.ifr;
    case VIA_IER: return static_cast<uint8_t>(via.ier | 0x80);
    default: return via_read_port_a();  // VIA_ORA_NH
    }
}

}  // namespace

uint8_t via_peek(int reg) { return via_register_value(reg & 0x0F); }

uint8_t via_read(int reg) {
    reg &= 0x0F;
    // The system ROM's end-of-frame poll: the instruction after its read of
    // the flags sits at a known address. Running timer 2 out at once ends the
    // frame without emulating the wait.
    if (reg == VIA_IFR && cpu.pc == VIA_WAIT_LOOP_PC && !(via.ifr & VIA_IFR_T2)) via.t2_counter = 0;
    return via_register_value(reg);
}

void via_write(int reg, uint8_t value) {
    switch (reg & 0x0F) {
    case VIA_ORB:
        via_write_port(via.orb, value);
        slot_port_b(via.orb, via.ddrb);
        break;
    case VIA_ORA: via_write_port(via.ora, value); break;
    case VIA_DDRB:
        via.ddrb = value;
        slot_port_b(via.orb, via.ddrb);
        break;
    case VIA_DDRA: via.ddra = value; break;
    case VIA_T1CL:
    case VIA_T1LL: via.t1_latch = static_cast<uint16_t>((via.t1_latch & 0xFF00) | value); break;
    case VIA_T1CH:
        via.t1_latch = static_cast<uint16_t>((via.t1_latch & 0x00FF) | value << 8);
        via.t1_counter = via.t1_latch;
        via_clear_flags(VIA_IFR_T1);
        // A free-running timer keeps its PB7 level and flags every expiry;
        // in one-shot mode the write starts one timed pulse.
        if (!via_t1_free_running(via.acr)) {
            via.t1_armed = true;
            if (via_t1_pb7_output(via.acr)) via.t1_pb7 = 0x00;
        }
        break;
    case VIA_T1LH: via.t1_latch = static_cast<uint16_t>((via.t1_latch & 0x00FF) | value << 8); break;
    case VIA_T2CL: via.t2_latch = static_cast<uint16_t>((via.t2_latch & 0xFF00) | value); break;
    case VIA_T2CH:
        via.t2_latch = static_cast<uint16_t>((via.t2_latch & 0x00FF) | value << 8);
        via.t2_counter = via.t2_latch;
        via.t2_armed = true;
        via_clear_flags(VIA_IFR_T2);
        break;
    case VIA_SR:
        // CB2 holds the last bit shifted out until the next shift.
        via.sr = value;
        via.sr_count = 0;
        via_clear_flags(VIA_IFR_SR);
        break;
    case VIA_ACR: via.acr = value; break;
    case VIA_PCR:
        via.pcr = value;
        // NOTE: the CB2 bits are decoded by the chip too, but BLANK follows
        // the shift register's output alone, so they are not kept.
        via.ca2_level = via_ca2_low_output(value) ? 0 : 1;
        break;
    case VIA_IFR: via_clear_flags(static_cast<uint8_t>(value & 0x7F)); break;
    case VIA_IER:
        if (value & 0x80) via.ier |= value & 0x7F;
        else via.ier &= static_cast<uint8_t>(~(value & 0x7F));
        break;
    default: via_write_port(via.ora, value); break;  // VIA_ORA_NH
    }
}
