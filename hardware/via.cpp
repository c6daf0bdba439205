#include "hardware/via.h"

// NOTE: stand-in until the VIA lands: registers are stored and read back.
namespace {
uint8_t regs[16];
}

uint8_t via_read(int reg) { return regs[reg & 15]; }
void via_write(int reg, uint8_t value) { regs[reg & 15] = value; }
void via_step_cycle() {}
void via_step_cycles(int) {}
