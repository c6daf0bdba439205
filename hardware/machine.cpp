#include "hardware/machine.h"

#include <cstring>

#include "cpu/cpu.h"
#include "display/raster.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/slot.h"
#include "sound/dac.h"
#include "sound/psg.h"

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
    // Everything a process starts with as static zeros.
    std::memset(address_space, 0, sizeof address_space);
    cpu = cpu_state{};
    via = via_state{};
    beam = beam_state{};
    std::memset(read_image, 0, sizeof read_image);
    psg_latch = 0;
    frame_reset();
    machine_init();
}
