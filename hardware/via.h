// The 6522 VIA, the CPU's only I/O device.
// NOTE: stand-in until the VIA lands.
#pragma once

#include <cstdint>

uint8_t via_read(int reg);
void via_write(int reg, uint8_t value);
void via_step_cycle();
void via_step_cycles(int n);
