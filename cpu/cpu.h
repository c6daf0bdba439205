// The MC6809 CPU core.
//
// What is modelled: the register file, every addressing mode (with the full
// indexed post-byte table and its extra cycles), every instruction of the
// three opcode pages with its condition codes and cycle count, IRQ and FIRQ
// acceptance on level-sensitive lines, the SYNC and CWAI waits, SWI/SWI2/SWI3,
// RTI and reset. Time is counted in whole instructions: `cpu_step` returns the
// cycles of one instruction (plus any interrupt entry) and the caller advances
// the rest of the machine by that many.
//
// What is not: there is no NMI input (the console leaves it unconnected, so
// the vector at 0xFFFC is never read), no HALT or bus-request line, and no
// per-cycle bus timing inside an instruction.
//
// Where this core decides something the datasheet leaves open, the console's
// software relies on it: H after subtractions is "no borrow out of bit 3",
// DAA clears V, SEX leaves V alone, [,R+] and [,-R] are executed with a step
// of 1, undefined opcodes and post-bytes print a line and carry on.
//
// Sources: the MC6809 datasheet (Motorola, instruction set, cycle tables,
// indexed addressing post-byte table) and the console's own conventions.
#pragma once

#include <cstdint>
#include <type_traits>

struct cpu_state {
    uint8_t a = 0, b = 0;                 // accumulators; D = A:B (A is the high byte)
    uint16_t x = 0, y = 0, u = 0, s = 0;  // index registers, user and hardware stack pointers
    uint16_t pc = 0;                      // program counter: address of the next instruction byte
    uint8_t dp = 0;                       // direct page: high byte of every direct-mode address
    uint8_t cc = 0;                       // condition codes, E F H I N Z V C from bit 7 down
    uint8_t wait_state = 0;               // 0 running, 1 waiting after SYNC, 2 after CWAI (state stacked)
};
static_assert(std::is_trivially_copyable_v<cpu_state>);

extern cpu_state cpu;

// The registers one by one, in the order a saved state writes them:
// `visit` is called on each field of `c` (const or not).
template <typename S, typename F>
void cpu_state_fields(S& c, F&& visit) {
    visit(c.a), visit(c.b), visit(c.x), visit(c.y), visit(c.u), visit(c.s);
    visit(c.pc), visit(c.dp), visit(c.cc), visit(c.wait_state);
}

// Condition code bits.
inline constexpr uint8_t CC_E = 0x80;  // entire state stacked
inline constexpr uint8_t CC_F = 0x40;  // FIRQ masked
inline constexpr uint8_t CC_H = 0x20;  // half carry
inline constexpr uint8_t CC_I = 0x10;  // IRQ masked
inline constexpr uint8_t CC_N = 0x08;  // negative
inline constexpr uint8_t CC_Z = 0x04;  // zero
inline constexpr uint8_t CC_V = 0x02;  // overflow
inline constexpr uint8_t CC_C = 0x01;  // carry / borrow

// Interrupt and reset vectors, high byte at the lower address.
inline constexpr uint16_t VECTOR_SWI3 = 0xFFF2;
inline constexpr uint16_t VECTOR_SWI2 = 0xFFF4;
inline constexpr uint16_t VECTOR_FIRQ = 0xFFF6;
inline constexpr uint16_t VECTOR_IRQ = 0xFFF8;
inline constexpr uint16_t VECTOR_SWI = 0xFFFA;
inline constexpr uint16_t VECTOR_RESET = 0xFFFE;

// Values of `wait_state`.
inline constexpr uint8_t CPU_RUNNING = 0;
inline constexpr uint8_t CPU_WAIT_SYNC = 1;
inline constexpr uint8_t CPU_WAIT_CWAI = 2;

// Loads PC from the reset vector at 0xFFFE (high byte first, straight from
// `address_space`), CC = 0x50 (F and I set), every other register 0, running.
void cpu_reset();

// Samples the IRQ and FIRQ line levels (non-zero = asserted), accepts an
// interrupt if one is due, then executes one instruction, or spends one cycle
// if the CPU waits after SYNC or CWAI. Returns the cycles used, 0 to 39
// (0 for an undefined opcode). Data accesses go through bus_read8/bus_write8.
int cpu_step(int irq, int firq);

// Called on every data access that cpu_step_watched (or cpu_step_flat_watched
// over flat memory) makes: a read once its value is known, a write before it
// reaches memory or the VIA, so that the caller can still see the old value.
// Instruction fetches and vectors are not data accesses. For the debugger's
// watchpoints; null calls nothing.
using cpu_access_hook = void (*)(uint16_t address, uint8_t value, bool write);
extern cpu_access_hook cpu_watch_hook;

// cpu_step with every data access also handed to cpu_watch_hook. A second
// instance of the core over its own bus, so that cpu_step pays nothing for it.
int cpu_step_watched(int irq, int firq);
