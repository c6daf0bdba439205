#include "hardware/bus.h"

#include <cstring>

#include "cpu/cpu.h"
#include "display/raster.h"
#include "hardware/beam.h"
#include "hardware/frame.h"
#include "sound/psg.h"

alignas(64) uint8_t address_space[ADDRESS_SPACE_SIZE];
int32_t beam_units_per_pixel;

namespace {
const uint8_t* rom_override = nullptr;  // a caller's image, or nullptr for the built-in one
}

void machine_use_rom(const uint8_t* image) { rom_override = image; }

const uint8_t* machine_rom() { return rom_override ? rom_override : system_rom; }

void machine_init() {
    // Only the displayed rows are cleared; the margin keeps what it holds.
    std::memset(intensity_buffer, 0, INTENSITY_DISPLAYED_BYTES);
    beam_units_per_pixel = BEAM_UNITS_PER_PIXEL;
    std::memcpy(&address_space[SYSTEM_ROM_BASE], rom_override ? rom_override : system_rom, SYSTEM_ROM_SIZE);
    std::memset(&address_space[0x0000], 0, 0x8000);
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
