#include "hardware/machine.h"

#include <cstring>

#include "hardware/slot.h"
#include "sound/dac.h"

namespace {
const uint8_t* rom_override = nullptr;      // a caller's image, or nullptr for the built-in one
}

void machine_use_rom(const uint8_t* image) { rom_override = image; }

const uint8_t* machine_rom() { return rom_override ? rom_override : system_rom; }

bool machine_insert_cartridge(const uint8_t* image, size_t size) {
    if (image == nullptr || size == 0 || size > CARTRIDGE_IMAGE_MAX) return false;
    std::memcpy(slot.store, image, size);
    std::memset(slot.store + size, 0, CARTRIDGE_IMAGE_MAX - size);
    slot.size = size;
    slot.banked = size > CARTRIDGE_AREA_SIZE;
    return true;
}

void machine_remove_cartridge() {
    slot.size = 0;
    slot.banked = false;
}

const uint8_t* machine_cartridge() { return slot.size ? slot.store : nullptr; }

size_t machine_cartridge_size() { return slot.size; }

void machine_init() {
    // Only the displayed rows are cleared; the margin keeps what it holds.
    std::memset(intensity_buffer, 0, INTENSITY_DISPLAYED_BYTES);
    beam_units_per_pixel = BEAM_UNITS_PER_PIXEL;
    std::memcpy(&address_space[SYSTEM_ROM_BASE], machine_rom(), SYSTEM_ROM_SIZE);
    // The slot: the bank port B's bit 6 selects (bank 0 at power-on, where
    // DDRB is 0), the cartridge's bytes, then zeros to the end of the area.
    slot_show_bank(slot.banked ? slot_bank_of(via.orb, via.ddrb) : 0);
    cpu_reset();
    beam_center();
    psg_init();
    dac_sound_reset();
}

void machine_reset() {
    // Everything a process starts with: static zeros, the pots centred, the
    // sound generator as psg_init leaves it (never a chip of zeros, which
    // the sound thread could not render from meanwhile).
    static machine_state power_on;
    power_on = machine_state{};
    power_on.pot_x = power_on.pot_y = 128;
    power_on.pot2_x = power_on.pot2_y = BEAM_NO_CONTROLLER_POT;
    psg_init();
    power_on.psg = psg_snapshot();
    std::memset(address_space, 0, sizeof address_space);
    machine_state_set(power_on);
    frame_reset();
    machine_init();
}

void machine_set_controls(const machine_controls& c) {
    joy_pot_x = c.pot_x;
    joy_pot_y = c.pot_y;
    joy2_pot_x = c.pot2_x;
    joy2_pot_y = c.pot2_y;
    psg_set_port_a_input(c.buttons);
}

frame_stats machine_run_frame() {
    emulate_frame();
    dac_sound_end_frame();
    return frame_last;
}

void machine_drop_queued_sound() { dac_sound_drop_queued(); }

void machine_render_sound(int16_t* out, int frames) { audio_fill_blocks(out, frames); }

void machine_set_segment_sink(beam_segment_observer sink) { beam_picture_sink = sink; }

void machine_set_message_sink(cpu_message_sink sink) { cpu_set_message_sink(sink); }

void machine_set_instruction_hook(frame_instruction_hook hook) { frame_trace_hook = hook; }

frame_instruction_hook machine_instruction_hook() { return frame_trace_hook; }

void machine_set_access_hook(cpu_access_hook hook) { cpu_watch_hook = hook; }

void machine_set_cpu(const cpu_state& registers) { cpu = registers; }

void machine_poke(uint16_t address, uint8_t value) {
    if ((address >> 12) == 0xD) {
        frame_sync();
        via_write(address & 0x0F, value);
    } else {
        address_space[address] = value;
    }
}

void machine_state_get(machine_state& s) {
    s.cpu = cpu;
    s.via = via;
    s.beam = beam;
    s.pot_x = joy_pot_x;
    s.pot_y = joy_pot_y;
    s.carry = frame_carry_get();
    s.psg = psg_snapshot();
    std::memcpy(s.psg_read_image, read_image, sizeof s.psg_read_image);
    s.psg_latch = psg_latch;
    std::memcpy(s.ram, &address_space[RAM_BASE], RAM_SIZE);
    std::memcpy(s.intensity, intensity_buffer, INTENSITY_BUFFER_BYTES);
    s.pot2_x = joy2_pot_x;
    s.pot2_y = joy2_pot_y;
    s.dac = dac_sound;
}

void machine_state_set(const machine_state& s) {
    cpu = s.cpu;
    via = s.via;
    slot_port_b(via.orb, via.ddrb);  // a two-bank cartridge shows the bank port B selects
    beam = s.beam;
    joy_pot_x = s.pot_x;
    joy_pot_y = s.pot_y;
    frame_carry_set(s.carry);
    psg_install(s.psg);
    std::memcpy(read_image, s.psg_read_image, sizeof read_image);
    psg_latch = s.psg_latch;
    std::memcpy(&address_space[RAM_BASE], s.ram, RAM_SIZE);
    std::memcpy(intensity_buffer, s.intensity, INTENSITY_BUFFER_BYTES);
    joy2_pot_x = s.pot2_x;
    joy2_pot_y = s.pot2_y;
    dac_sound_install(s.dac);
}
