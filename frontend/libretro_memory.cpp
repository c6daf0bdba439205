// The console's memory map for libretro front ends (libretro_memory.h).
#include "frontend/libretro_memory.h"

#include "hardware/machine.h"

bool libretro_memory_declare(retro_environment_t environment) {
    // flags, ptr, offset, start, select, disconnect, len, addrspace
    static retro_memory_descriptor descriptors[] = {
        {RETRO_MEMDESC_SYSTEM_RAM, address_space + RAM_BASE, 0, RAM_BASE, 0, 0, RAM_SIZE, "RAM"},
        {RETRO_MEMDESC_CONST, address_space + CARTRIDGE_BASE, 0, CARTRIDGE_BASE, 0, 0, CARTRIDGE_AREA_SIZE, "CART"},
        {RETRO_MEMDESC_CONST, address_space + SYSTEM_ROM_BASE, 0, SYSTEM_ROM_BASE, 0, 0, 0x10000 - SYSTEM_ROM_BASE,
         "ROM"},
    };
    static retro_memory_map map{descriptors, sizeof descriptors / sizeof descriptors[0]};
    if (!environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map)) return false;
    // With the RAM described, achievements can be read from it.
    bool achievements = true;
    environment(RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS, &achievements);
    return true;
}
