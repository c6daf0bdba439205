// The machine's wiring: what sits in the address space at power-on and how
// the console is started. The system ROM goes in at 0xE000-0xFFFF; the
// cartridge slot maps an image of 1 to 32,768 bytes from 0x0000 upward, and
// the rest of the cartridge area reads zeros, as an empty slot does. The
// bus (hardware/bus.h) stays the memory map: it reads whatever this module
// put into `address_space` and drops writes to the ROM and cartridge areas.
//
// Not modelled: anything a cartridge could drive back into the console
// beyond pulling up the bank line.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t CARTRIDGE_BASE = 0x0000;
inline constexpr uint32_t CARTRIDGE_AREA_SIZE = 0x8000;   // one bank: the largest image shown whole
inline constexpr uint32_t CARTRIDGE_IMAGE_MAX = 0x10000;  // two banks: the largest image the slot takes

// One-time start-up of the emulated machine: clears the displayed intensity
// buffer, sets the beam scale, installs the system ROM and the cartridge
// (zeros past its end, or everywhere with the slot empty), resets the CPU,
// centres the beam and initialises the sound generator.
void machine_init();

// A fresh start of the machine, as at power-on: RAM, the CPU's registers,
// the VIA, the beam, the sound generator's bus and the frame scheduler back
// to their power-on state, then machine_init with the current system ROM and
// cartridge. The sound thread may keep running: psg_init is safe beside it.
void machine_reset();

// Installs `image` (8,192 bytes) in place of the built-in ROM for the next
// machine_init; nullptr returns to the built-in image. The caller keeps the
// image alive while it is in use.
void machine_use_rom(const uint8_t* image);

// The image the next machine_init installs: the caller's, or the built-in one.
const uint8_t* machine_rom();

// Puts a cartridge into the slot for the next machine_init: `size` bytes,
// 1 to CARTRIDGE_IMAGE_MAX (over CARTRIDGE_AREA_SIZE: two banks), copied
// into the slot's own store. False (and the
// slot unchanged) for an empty or larger image: files are checked before
// they get here (frontend/rom_image.h), this is the last guard.
bool machine_insert_cartridge(const uint8_t* image, size_t size);

// Empties the slot from the next machine_init on.
void machine_remove_cartridge();

// The cartridge in the slot: its bytes and size, or nullptr and 0 when empty.
const uint8_t* machine_cartridge();
size_t machine_cartridge_size();
