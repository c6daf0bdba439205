// For the stand-alone fuzz build only: the core library refers to the
// built-in ROM image, which the fuzzer never installs (each input brings its
// own through machine_use_rom), so an empty image stands in for it.
#include "hardware/bus.h"

const uint8_t system_rom[SYSTEM_ROM_SIZE] = {};
