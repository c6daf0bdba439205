#include "hardware/machine.h"

#include <cstring>

#include "cpu/cpu.h"
#include "display/raster.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "sound/psg.h"

namespace {
const uint8_t* rom_override = nullptr;      // a caller's image, or nullptr for the built-in one
uint8_t cartridge_store[CARTRIDGE_AREA_SIZE];  // the slot's image, cartridge_bytes of it in use
size_t cartridge_bytes = 0;                 // 0: the slot is empty
}

void machine_use_rom(const uint8_t* image) { rom_override = image; }

const uint8_t* machine_rom() { return rom_override ? rom_override : system_rom; }

bool machine_insert_cartridge(const uint8_t* image, size_t size) {
    if (image == nullptr || size == 0 || size > CARTRIDGE_AREA_SIZE) return false;
    std::memcpy(cartridge_store, image, size);
    cartridge_bytes = size;
    return true;
}

void machine_remove_cartridge() { cartridge_bytes = 0; }

const uint8_t* machine_cartridge() { return cartridge_bytes ? cartridge_store : nullptr; }

size_t machine_cartridge_size() { return cartridge_bytes; }

void machine_init() {
    // Only the displayed rows are cleared; the margin keeps what it holds.
    std::memset(intensity_buffer, 0, INTENSITY_DISPLAYED_BYTES);
    beam_units_per_pixel = BEAM_UNITS_PER_PIXEL;
    std::memcpy(&address_space[SYSTEM_ROM_BASE], machine_rom(), SYSTEM_ROM_SIZE);
    // The slot: the cartridge's bytes, then zeros to the end of the area.
    std::memcpy(&address_space[CARTRIDGE_BASE], cartridge_store, cartridge_bytes);
    std::memset(&address_space[CARTRIDGE_BASE + cartridge_bytes], 0, CARTRIDGE_AREA_SIZE - cartridge_bytes);
    cpu_reset();
    beam_center();
    psg_init();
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
