// The console's memory as the libretro core describes it to its front end
// (RETRO_ENVIRONMENT_SET_MEMORY_MAPS), for cheats and achievements tools:
// the 4 KiB of RAM at 0xC000 (the system RAM), the cartridge area from
// 0x0000 and the system ROM at 0xE000 (both read-only), at the addresses
// the CPU sees them. With the map given, the core tells the front end it
// supports achievements.
#pragma once

#include <libretro.h>

// Hands the map over; false when the front end takes none.
bool libretro_memory_declare(retro_environment_t environment);
