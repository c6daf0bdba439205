// The same CPU over a flat 64 KiB RAM, for test programs, the headless
// runner's CPU mode and the CPU benchmark.
//
// `flat_memory` is the whole address space: instruction stream, data and
// vectors all come from it and every write stores, ROM and I/O areas
// included. The register file is the console's `cpu`, so cpu_state is set
// and inspected the same way on both buses; only one of them is driven at a
// time.
//
// An optional write listener covers one address range (for an output port
// or an exit port): a write inside it is stored as usual and then handed to
// the listener. The console's bus never sees the listener.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"

alignas(64) extern uint8_t flat_memory[65536];

// Called after a byte is stored at an address inside the listened range.
using flat_write_listener = void (*)(uint16_t address, uint8_t value);

// Listens to writes to first..last (inclusive). nullptr removes the listener.
void flat_listen_writes(uint16_t first, uint16_t last, flat_write_listener listener);

// cpu_reset over flat memory: PC from the word at 0xFFFE, CC = 0x50, the rest 0.
void cpu_reset_flat();

// cpu_step over flat memory: same interrupt, wait-state and cycle rules.
int cpu_step_flat(int irq, int firq);

// cpu_step_flat with every data access also handed to cpu_watch_hook (cpu.h).
int cpu_step_flat_watched(int irq, int firq);
