#include "cpu/cpu.h"

#include "hardware/bus.h"

cpu_state cpu;

void cpu_reset() {
    cpu = cpu_state{};
    cpu.pc = static_cast<uint16_t>(address_space[0xFFFE] << 8 | address_space[0xFFFF]);
    cpu.cc = 0x50;
}

int cpu_step(int, int) { return 1; }
