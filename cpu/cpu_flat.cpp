// The CPU over one flat 64 KiB array.
#include "cpu/cpu_flat.h"

#include "cpu/cpu_core.h"

alignas(64) uint8_t flat_memory[65536];

namespace {

// The listened range as its first address and its length, so that the test
// on every write is one unsigned compare; length 0 when nobody listens.
uint16_t listen_first = 0;
uint32_t listen_count = 0;  // number of listened addresses, 0 to 65,536
flat_write_listener listener = nullptr;

struct flat_bus {
    static uint8_t fetch(uint16_t address) { return flat_memory[address]; }
    static uint8_t read(uint16_t address) { return flat_memory[address]; }
    static void write(uint16_t address, uint8_t value) {
        flat_memory[address] = value;
        if (uint32_t(uint16_t(address - listen_first)) < listen_count) [[unlikely]]
            listener(address, value);
    }
};

// The same memory with every data access shown to cpu_watch_hook.
struct flat_watched_bus {
    static uint8_t fetch(uint16_t address) { return flat_memory[address]; }
    static uint8_t read(uint16_t address) {
        const uint8_t value = flat_memory[address];
        if (cpu_watch_hook) cpu_watch_hook(address, value, false);
        return value;
    }
    static void write(uint16_t address, uint8_t value) {
        if (cpu_watch_hook) cpu_watch_hook(address, value, true);
        flat_bus::write(address, value);
    }
};

}  // namespace

void flat_listen_writes(uint16_t first, uint16_t last, flat_write_listener l) {
    listener = l;
    listen_first = first;
    listen_count = l && first <= last ? uint32_t(last - first) + 1 : 0;
}

void cpu_reset_flat() { cpu_core::reset<flat_bus>(); }

int cpu_step_flat(int irq, int firq) { return cpu_core::step<flat_bus>(irq, firq); }

int cpu_step_flat_watched(int irq, int firq) { return cpu_core::step<flat_watched_bus>(irq, firq); }
