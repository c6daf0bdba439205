// The console's 64 KiB address space as the CPU sees it and its bus decoding.
// What is installed in it at start-up (the system ROM, a cartridge) is the
// machine's wiring, hardware/machine.h.
//
// Memory map (every address falls into exactly one row):
//   0x0000-0x7FFF  cartridge area: reads the array (the cartridge, zeros past
//                  its end or with the slot empty), writes ignored
//   0x8000-0xBFFF  empty: reads the array (zeros), writes ignored
//   0xC000-0xCFFF  4 KiB RAM, not mirrored
//   0xD000-0xDFFF  the VIA: register = address AND 0x0F
//   0xE000-0xFFFF  the system ROM: writes ignored
//
// Before a VIA access the bus brings the frame scheduler's timers and beam up
// to the CPU (frame_sync): the VIA itself knows nothing of the scheduler.
//
// The CPU fetches its instruction stream straight from `address_space`; only
// data accesses pass through bus_read8 and bus_write8, and those are inline so
// that a read outside the I/O window costs one test of the top four bits.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "hardware/frame.h"
#include "hardware/via.h"

inline constexpr uint32_t ADDRESS_SPACE_SIZE = 65536;
inline constexpr uint32_t SYSTEM_ROM_SIZE = 8192;
inline constexpr uint16_t SYSTEM_ROM_BASE = 0xE000;
inline constexpr uint16_t RAM_BASE = 0xC000;
inline constexpr uint16_t RAM_SIZE = 4096;
inline constexpr uint16_t IO_BASE = 0xD000;

alignas(64) extern uint8_t address_space[ADDRESS_SPACE_SIZE];  // the whole emulated address space
extern const uint8_t system_rom[SYSTEM_ROM_SIZE];               // the system ROM image supplied with the build

// The CPU's data read: the VIA for 0xD000-0xDFFF, the array everywhere else.
// The frame scheduler may have counted cycles it has not yet applied to the
// timers and the beam (frame_sync); the bus brings them up to the CPU before
// a VIA read whose answer depends on them.
inline uint8_t bus_read8(uint16_t address) {
    if ((address >> 12) == 0xD) {
        const int reg = address & 0x0F;
        if (via_read_needs_current_timers(reg, cpu.pc)) frame_sync();
        return via_read(reg);
    }
    return address_space[address];
}

// The CPU's data write: RAM stores, the I/O window reaches the VIA, all else
// (cartridge area, empty area, ROM) is dropped without a word.
inline void bus_write8(uint16_t address, uint8_t value) {
    switch (address >> 12) {
    case 0xC: address_space[address] = value; break;
    case 0xD:
        // Every write may change what the timers and the beam do next.
        frame_sync();
        via_write(address & 0x0F, value);
        break;
    default: break;
    }
}
