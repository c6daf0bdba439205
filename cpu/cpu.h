// The MC6809 CPU core.
// NOTE: stand-in until the CPU core lands: only cpu_reset is real.
#pragma once

#include <cstdint>

struct cpu_state {
    uint8_t a, b;            // accumulators; D = A:B
    uint16_t x, y, u, s;     // index registers and stack pointers
    uint16_t pc;             // program counter
    uint8_t dp;              // direct page
    uint8_t cc;              // condition codes EFHINZVC
    uint8_t wait_state;      // 0 running, 1 after SYNC, 2 after CWAI
};

extern cpu_state cpu;

// Loads PC from the reset vector at 0xFFFE (high byte first), CC = 0x50,
// every other register 0, not waiting.
void cpu_reset();

// Executes one instruction (or waits one cycle) with the given interrupt line
// levels; returns the cycles used.
int cpu_step(int irq, int firq);
