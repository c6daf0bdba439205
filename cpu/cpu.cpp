// The CPU over the console's bus.
#include "cpu/cpu.h"

#include "cpu/cpu_core.h"
#include "hardware/bus.h"

cpu_state cpu;
cpu_access_hook cpu_watch_hook = nullptr;

namespace {

// The console's bus: the instruction stream and the vectors come straight
// from the array (code in the I/O window is never decoded), data accesses
// go through the memory map and reach the VIA in 0xD000-0xDFFF.
struct console_bus {
    static uint8_t fetch(uint16_t address) { return address_space[address]; }
    static uint8_t read(uint16_t address) { return bus_read8(address); }
    static void write(uint16_t address, uint8_t value) { bus_write8(address, value); }
};

// The same bus with every data access shown to cpu_watch_hook first (writes)
// or last (reads): the debugger's view of what an instruction touches.
struct console_watched_bus {
    static uint8_t fetch(uint16_t address) { return address_space[address]; }
    static uint8_t read(uint16_t address) {
        const uint8_t value = bus_read8(address);
        if (cpu_watch_hook) cpu_watch_hook(address, value, false);
        return value;
    }
    static void write(uint16_t address, uint8_t value) {
        if (cpu_watch_hook) cpu_watch_hook(address, value, true);
        bus_write8(address, value);
    }
};

}  // namespace

void cpu_reset() { cpu_core::reset<console_bus>(); }

int cpu_step(int irq, int firq) { return cpu_core::step<console_bus>(irq, firq); }

int cpu_step_watched(int irq, int firq) { return cpu_core::step<console_watched_bus>(irq, firq); }
