// The MC6809 interpreter, written once over a compile-time bus.
//
// A Bus is a type with three static functions, all expanded inline:
//   uint8_t fetch(uint16_t address)             instruction stream and vectors
//   uint8_t read(uint16_t address)              data reads (operands, pointers, pulls)
//   void write(uint16_t address, uint8_t value) data writes (stores, pushes)
// The console's bus (cpu.cpp) fetches straight from `address_space` and sends
// data accesses through bus_read8/bus_write8; the flat bus (cpu_flat.cpp) is
// one 64 KiB array for everything. Tests may instantiate a bus of their own
// that records the access sequence.
//
// All instantiations share the single register file `cpu`. The cycles of one
// call are counted in a local `cycles` that the helpers add to.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"

namespace cpu_core {

// Every instruction is expanded inside the one execute routine: only
// indexed_address, cpu_push and cpu_pull stay separate routines, so the
// helpers below are forced inline rather than left to the compiler's size
// heuristics (which otherwise turn each opcode body into a call).

// Addressing modes in the order of bits 5-4 of the opcodes 0x80-0xFF.
inline constexpr int IMM = 0;
inline constexpr int DIR = 1;
inline constexpr int IDX = 2;
inline constexpr int EXT = 3;

// ---------------------------------------------------------------------------
// Condition code arithmetic. Every formula works on the unmasked result, so
// no flag needs a branch.

// N from bit 7 and Z from the low eight bits of an 8-bit result.
[[gnu::always_inline]] inline unsigned cc_nz8(unsigned r) { return (r >> 4 & CC_N) | (unsigned((r & 0xFF) == 0) << 2); }
// N from bit 15 and Z from the low sixteen bits of a 16-bit result.
[[gnu::always_inline]] inline unsigned cc_nz16(unsigned r) { return (r >> 12 & CC_N) | (unsigned((r & 0xFFFF) == 0) << 2); }
// Bit k is the carry out of bit k of r = a + b (+ carry in).
[[gnu::always_inline]] inline unsigned carry_vector(unsigned a, unsigned b, unsigned r) { return (a & b) | ((a | b) & ~r); }
// Bit k is the borrow out of bit k of r = a - b (- borrow in).
[[gnu::always_inline]] inline unsigned borrow_vector(unsigned a, unsigned b, unsigned r) { return (~a & b) | ((~a | b) & r); }

[[gnu::always_inline]] inline uint16_t reg_d() { return uint16_t(cpu.a << 8 | cpu.b); }
[[gnu::always_inline]] inline void set_d(unsigned v) {
    cpu.a = uint8_t(v >> 8);
    cpu.b = uint8_t(v);
}

// ADDA/ADCA: H from the carry out of bit 3, C from bit 7, V = operands of one
// sign giving a result of the other.
[[gnu::always_inline]] inline uint8_t alu_add8(unsigned a, unsigned b, unsigned carry_in) {
    const unsigned r = a + b + carry_in;
    const unsigned cv = carry_vector(a, b, r);
    cpu.cc = uint8_t((cpu.cc & ~(CC_H | CC_N | CC_Z | CC_V | CC_C)) | (cv << 2 & CC_H) | cc_nz8(r) |
                     (((a ^ r) & ~(a ^ b)) >> 6 & CC_V) | (cv >> 7 & CC_C));
    return uint8_t(r);
}

// SUBA/CMPA/SBCA/NEG: H is set when no borrow leaves bit 3 (the register's
// low nibble covers the operand's, borrow in included); C is the borrow out
// of bit 7; V = operands of different sign and the result's sign not the
// minuend's.
[[gnu::always_inline]] inline uint8_t alu_sub8(unsigned a, unsigned b, unsigned borrow_in) {
    const unsigned r = a - b - borrow_in;
    const unsigned bv = borrow_vector(a, b, r);
    cpu.cc = uint8_t((cpu.cc & ~(CC_H | CC_N | CC_Z | CC_V | CC_C)) | (~bv << 2 & CC_H) | cc_nz8(r) |
                     (((a ^ b) & (a ^ r)) >> 6 & CC_V) | (bv >> 7 & CC_C));
    return uint8_t(r);
}

// ADDD: H is not affected by the 16-bit arithmetic.
[[gnu::always_inline]] inline uint16_t alu_add16(unsigned a, unsigned b) {
    const unsigned r = a + b;
    const unsigned cv = carry_vector(a, b, r);
    cpu.cc = uint8_t((cpu.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | cc_nz16(r) | (((a ^ r) & ~(a ^ b)) >> 14 & CC_V) |
                     (cv >> 15 & CC_C));
    return uint16_t(r);
}

// SUBD and the 16-bit compares.
[[gnu::always_inline]] inline uint16_t alu_sub16(unsigned a, unsigned b) {
    const unsigned r = a - b;
    const unsigned bv = borrow_vector(a, b, r);
    cpu.cc = uint8_t((cpu.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | cc_nz16(r) | (((a ^ b) & (a ^ r)) >> 14 & CC_V) |
                     (bv >> 15 & CC_C));
    return uint16_t(r);
}

// AND, OR, EOR, BIT, LD, ST, TST: N and Z from the value, V cleared.
[[gnu::always_inline]] inline uint8_t alu_logic8(unsigned r) {
    cpu.cc = uint8_t((cpu.cc & ~(CC_N | CC_Z | CC_V)) | cc_nz8(r));
    return uint8_t(r);
}
[[gnu::always_inline]] inline uint16_t alu_logic16(unsigned r) {
    cpu.cc = uint8_t((cpu.cc & ~(CC_N | CC_Z | CC_V)) | cc_nz16(r));
    return uint16_t(r);
}

// The read-modify-write operations by the low nibble of their opcode
// (0 NEG, 3 COM, 4 LSR, 6 ROR, 7 ASR, 8 ASL, 9 ROL, A DEC, C INC, D TST, F CLR).
template <unsigned Fn>
[[gnu::always_inline]] inline uint8_t alu_modify(unsigned m) {
    const unsigned cc = cpu.cc;
    if constexpr (Fn == 0x0) {  // NEG: 0 - m, as a subtraction (H set when m's low nibble is 0)
        return alu_sub8(0, m, 0);
    } else if constexpr (Fn == 0x3) {  // COM: V = 0, C = 1
        const unsigned r = ~m & 0xFF;
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_V)) | cc_nz8(r) | CC_C);
        return uint8_t(r);
    } else if constexpr (Fn == 0x4) {  // LSR: N = 0, C = bit 0, V unchanged
        const unsigned r = m >> 1;
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_C)) | cc_nz8(r) | (m & CC_C));
        return uint8_t(r);
    } else if constexpr (Fn == 0x6) {  // ROR: bit 7 <- C, C <- bit 0
        const unsigned r = (m >> 1) | (cc & CC_C) << 7;
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_C)) | cc_nz8(r) | (m & CC_C));
        return uint8_t(r);
    } else if constexpr (Fn == 0x7) {  // ASR: bit 7 kept, C <- bit 0, H and V unchanged
        const unsigned r = (m >> 1) | (m & 0x80);
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_C)) | cc_nz8(r) | (m & CC_C));
        return uint8_t(r);
    } else if constexpr (Fn == 0x8) {  // ASL/LSL: H = bit 3, V = bit 7 XOR bit 6, C = bit 7
        const unsigned r = m << 1;
        cpu.cc = uint8_t((cc & ~(CC_H | CC_N | CC_Z | CC_V | CC_C)) | (m << 2 & CC_H) | cc_nz8(r) |
                         ((m ^ r) >> 6 & CC_V) | (m >> 7));
        return uint8_t(r);
    } else if constexpr (Fn == 0x9) {  // ROL: bit 0 <- C, V = bit 7 XOR bit 6, C = bit 7
        const unsigned r = m << 1 | (cc & CC_C);
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_V | CC_C)) | cc_nz8(r) | ((m ^ (m << 1)) >> 6 & CC_V) | (m >> 7));
        return uint8_t(r);
    } else if constexpr (Fn == 0xA) {  // DEC: V only when 0x80 becomes 0x7F, C unchanged
        const unsigned r = m - 1;
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_V)) | cc_nz8(r) | unsigned(m == 0x80) << 1);
        return uint8_t(r);
    } else if constexpr (Fn == 0xC) {  // INC: V only when 0x7F becomes 0x80, C unchanged
        const unsigned r = m + 1;
        cpu.cc = uint8_t((cc & ~(CC_N | CC_Z | CC_V)) | cc_nz8(r) | unsigned(m == 0x7F) << 1);
        return uint8_t(r);
    } else if constexpr (Fn == 0xD) {  // TST
        return alu_logic8(m);
    } else if constexpr (Fn == 0xF) {  // CLR: N = 0, Z = 1, V = 0, C = 0
        cpu.cc = uint8_t((cc & ~(CC_N | CC_V | CC_C)) | CC_Z);
        return 0;
    } else {
        static_assert(Fn == 0, "not a read-modify-write operation");
        return 0;
    }
}

// DAA: adjusts A after a BCD addition from A, H and C.
[[gnu::always_inline]] inline void alu_daa() {
    const unsigned a = cpu.a;
    const unsigned lo = a & 0x0F, hi = a >> 4;
    const unsigned c = cpu.cc & CC_C;
    const unsigned low_fix = unsigned(lo > 9 || (cpu.cc & CC_H)) * 0x06;
    const unsigned high_fix = unsigned(c || hi > 9 || (hi > 8 && lo > 9)) * 0x60;
    const unsigned r = a + low_fix + high_fix;
    cpu.cc = uint8_t((cpu.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | cc_nz8(r) | (r >> 8 & CC_C) | c);
    cpu.a = uint8_t(r);
}

// Branch conditions: each gives the condition of the even opcode of its pair;
// the odd opcode branches on the inverse.
[[gnu::always_inline]] inline unsigned cond_always(unsigned) { return 1; }
[[gnu::always_inline]] inline unsigned cond_hi(unsigned cc) { return (cc & (CC_C | CC_Z)) == 0; }
[[gnu::always_inline]] inline unsigned cond_hs(unsigned cc) { return (cc & CC_C) == 0; }
[[gnu::always_inline]] inline unsigned cond_ne(unsigned cc) { return (cc & CC_Z) == 0; }
[[gnu::always_inline]] inline unsigned cond_vc(unsigned cc) { return (cc & CC_V) == 0; }
[[gnu::always_inline]] inline unsigned cond_pl(unsigned cc) { return (cc & CC_N) == 0; }
[[gnu::always_inline]] inline unsigned cond_ge(unsigned cc) { return ((cc >> 3 ^ cc >> 1) & 1) == 0; }
[[gnu::always_inline]] inline unsigned cond_gt(unsigned cc) { return (((cc >> 3 ^ cc >> 1) | cc >> 2) & 1) == 0; }

// ---------------------------------------------------------------------------
// Bus sequences.

template <class Bus>
[[gnu::always_inline]] inline uint8_t fetch8() {
    return Bus::fetch(cpu.pc++);
}
template <class Bus>
[[gnu::always_inline]] inline uint16_t fetch16() {
    const unsigned hi = Bus::fetch(cpu.pc++);
    const unsigned lo = Bus::fetch(cpu.pc++);
    return uint16_t(hi << 8 | lo);
}
// A 16-bit data read is two byte reads, high byte first, each decoded by itself.
template <class Bus>
[[gnu::always_inline]] inline uint16_t read16(uint16_t address) {
    const unsigned hi = Bus::read(address);
    const unsigned lo = Bus::read(uint16_t(address + 1));
    return uint16_t(hi << 8 | lo);
}
template <class Bus>
[[gnu::always_inline]] inline void write16(uint16_t address, unsigned value) {
    Bus::write(address, uint8_t(value >> 8));
    Bus::write(uint16_t(address + 1), uint8_t(value));
}
template <class Bus>
[[gnu::always_inline]] inline uint16_t read_vector(uint16_t address) {
    return uint16_t(Bus::fetch(address) << 8 | Bus::fetch(uint16_t(address + 1)));
}

// The index register selected by bits 6-5 of a post-byte.
[[gnu::always_inline]] inline uint16_t& index_register(unsigned post) {
    switch (post >> 5 & 3) {
    case 0: return cpu.x;
    case 1: return cpu.y;
    case 2: return cpu.u;
    default: return cpu.s;
    }
}

// Reads the post-byte and its offsets at PC and returns the effective address,
// stepping the register for the auto-increment and -decrement forms and
// reading the pointer for the indirect ones. Adds the form's extra cycles.
template <class Bus>
uint16_t indexed_address(int& cycles) {
    const unsigned post = fetch8<Bus>();
    uint16_t& r = index_register(post);
    if (!(post & 0x80)) {  // 5-bit signed offset, R-16..R+15
        cycles += 1;
        return uint16_t(r + ((post & 0x1F) ^ 0x10) - 0x10);
    }
    unsigned ea;
    switch (post & 0x0F) {
    case 0x0: ea = r; r = uint16_t(r + 1); cycles += 2; break;   // ,R+   [,R+]
    case 0x1: ea = r; r = uint16_t(r + 2); cycles += 3; break;   // ,R++  [,R++]
    case 0x2: r = uint16_t(r - 1); ea = r; cycles += 2; break;   // ,-R   [,-R]
    case 0x3: r = uint16_t(r - 2); ea = r; cycles += 3; break;   // ,--R  [,--R]
    case 0x4: ea = r; break;                                      // ,R    [,R]
    case 0x5: ea = r + int8_t(cpu.b); cycles += 1; break;         // B,R   [B,R]
    case 0x6: ea = r + int8_t(cpu.a); cycles += 1; break;         // A,R   [A,R]
    case 0x8: ea = r + int8_t(fetch8<Bus>()); cycles += 1; break; // d8,R  [d8,R]
    case 0x9: ea = r + fetch16<Bus>(); cycles += 4; break;        // d16,R [d16,R]
    case 0xB: ea = r + reg_d(); cycles += 4; break;               // D,R   [D,R]
    case 0xC: {                                                   // d8,PCR [d8,PCR]
        const int8_t offset = int8_t(fetch8<Bus>());
        ea = cpu.pc + offset;
        cycles += 1;
        break;
    }
    case 0xD: {  // d16,PCR [d16,PCR]
        const uint16_t offset = fetch16<Bus>();
        ea = cpu.pc + offset;
        cycles += 5;
        break;
    }
    case 0xF:
        if (post == 0x9F) {  // [d16]: extended indirect, 2 + 3 = 5 extra
            ea = fetch16<Bus>();
            cycles += 2;
            break;
        }
        [[fallthrough]];
    default:
        // Undefined: the address is the register field as a number; nothing
        // else happens, PC stays just after the post-byte.
        cpu_report("undefined post-byte");
        return uint16_t(post >> 5 & 3);
    }
    if (post & 0x10) {  // indirect: the address holds a pointer, 3 more cycles
        cycles += 3;
        return read16<Bus>(uint16_t(ea));
    }
    return uint16_t(ea);
}

// PSHS/PSHU and interrupt entry: registers from PC (bit 7) down to CC
// (bit 0), each 16-bit one low byte first so it lies high byte first.
// `other` is U when pushing onto S and S when pushing onto U.
template <class Bus>
void cpu_push(unsigned post, uint16_t& sp, const uint16_t& other, int& cycles) {
    auto push8 = [&](unsigned v) {
        sp = uint16_t(sp - 1);
        Bus::write(sp, uint8_t(v));
        cycles += 1;
    };
    auto push16 = [&](unsigned v) {
        push8(v);
        push8(v >> 8);
    };
    if (post & 0x80) push16(cpu.pc);
    if (post & 0x40) push16(other);
    if (post & 0x20) push16(cpu.y);
    if (post & 0x10) push16(cpu.x);
    if (post & 0x08) push8(cpu.dp);
    if (post & 0x04) push8(cpu.b);
    if (post & 0x02) push8(cpu.a);
    if (post & 0x01) push8(cpu.cc);
}

// PULS/PULU, RTI: the reverse order; a pulled CC replaces every flag.
template <class Bus>
void cpu_pull(unsigned post, uint16_t& sp, uint16_t& other, int& cycles) {
    auto pull8 = [&]() -> unsigned {
        const unsigned v = Bus::read(sp);
        sp = uint16_t(sp + 1);
        cycles += 1;
        return v;
    };
    auto pull16 = [&]() -> uint16_t {
        const unsigned hi = pull8();
        const unsigned lo = pull8();
        return uint16_t(hi << 8 | lo);
    };
    if (post & 0x01) cpu.cc = uint8_t(pull8());
    if (post & 0x02) cpu.a = uint8_t(pull8());
    if (post & 0x04) cpu.b = uint8_t(pull8());
    if (post & 0x08) cpu.dp = uint8_t(pull8());
    if (post & 0x10) cpu.x = pull16();
    if (post & 0x20) cpu.y = pull16();
    if (post & 0x40) other = pull16();
    if (post & 0x80) cpu.pc = pull16();
}

// EXG/TFR register codes: 0 D, 1 X, 2 Y, 3 U, 4 S, 5 PC, 8 A, 9 B, 10 CC,
// 11 DP. An 8-bit register reads as 0xFF00 plus its value; an illegal code
// reads as 0xFFFF and is reported, as is every write to one.
[[gnu::always_inline]] inline uint16_t register_read(unsigned code) {
    switch (code) {
    case 0x0: return reg_d();
    case 0x1: return cpu.x;
    case 0x2: return cpu.y;
    case 0x3: return cpu.u;
    case 0x4: return cpu.s;
    case 0x5: return cpu.pc;
    case 0x8: return uint16_t(0xFF00 | cpu.a);
    case 0x9: return uint16_t(0xFF00 | cpu.b);
    case 0xA: return uint16_t(0xFF00 | cpu.cc);
    case 0xB: return uint16_t(0xFF00 | cpu.dp);
    default: cpu_report("illegal exgtfr reg %.1x", code); return 0xFFFF;
    }
}
[[gnu::always_inline]] inline void register_write(unsigned code, uint16_t v) {
    switch (code) {
    case 0x0: set_d(v); break;
    case 0x1: cpu.x = v; break;
    case 0x2: cpu.y = v; break;
    case 0x3: cpu.u = v; break;
    case 0x4: cpu.s = v; break;
    case 0x5: cpu.pc = v; break;
    case 0x8: cpu.a = uint8_t(v); break;
    case 0x9: cpu.b = uint8_t(v); break;
    case 0xA: cpu.cc = uint8_t(v); break;
    case 0xB: cpu.dp = uint8_t(v); break;
    default: cpu_report("illegal exgtfr reg %.1x", code); break;
    }
}

// ---------------------------------------------------------------------------
// Operand addressing, expanded inline in each instruction.

template <class Bus, int Mode>
[[gnu::always_inline]] inline uint16_t effective_address(int& cycles) {
    if constexpr (Mode == DIR) {
        return uint16_t(cpu.dp << 8 | fetch8<Bus>());
    } else if constexpr (Mode == EXT) {
        return fetch16<Bus>();
    } else {
        static_assert(Mode == IDX);
        return indexed_address<Bus>(cycles);
    }
}
template <class Bus, int Mode>
[[gnu::always_inline]] inline uint8_t operand8(int& cycles) {
    if constexpr (Mode == IMM) return fetch8<Bus>();
    else return Bus::read(effective_address<Bus, Mode>(cycles));
}
template <class Bus, int Mode>
[[gnu::always_inline]] inline uint16_t operand16(int& cycles) {
    if constexpr (Mode == IMM) return fetch16<Bus>();
    else return read16<Bus>(effective_address<Bus, Mode>(cycles));
}

// Base cycles by mode (immediate, direct, indexed, extended).
inline constexpr int CYCLES_ALU8[4] = {2, 4, 4, 5};   // 8-bit ALU and LD; ST uses the last three
inline constexpr int CYCLES_ALU16[4] = {4, 6, 6, 7};  // SUBD ADDD CMPX; LDY LDS STY STS (page 1)
inline constexpr int CYCLES_LD16[4] = {3, 5, 5, 6};   // LDD LDX LDU STD STX STU
inline constexpr int CYCLES_CMP16[4] = {5, 7, 7, 8};  // CMPD CMPY CMPU CMPS (prefixed)
inline constexpr int CYCLES_JSR[4] = {0, 7, 7, 8};

// Rows 0x00, 0x40, 0x50, 0x60, 0x70: read-modify-write on memory (direct,
// indexed, extended) or on A and B; JMP in the memory rows.
template <class Bus, unsigned Op>
[[gnu::always_inline]] inline void exec_modify(int& cycles) {
    constexpr unsigned row = Op >> 4, fn = Op & 0x0F;
    if constexpr (row == 0x4 || row == 0x5) {
        uint8_t& r = row == 0x4 ? cpu.a : cpu.b;
        r = alu_modify<fn>(r);
        cycles += 2;
    } else {
        constexpr int mode = row == 0x0 ? DIR : row == 0x6 ? IDX : EXT;
        const uint16_t ea = effective_address<Bus, mode>(cycles);
        if constexpr (fn == 0xE) {  // JMP never reads its operand
            cpu.pc = ea;
            cycles += mode == EXT ? 4 : 3;
            return;
        } else if constexpr (fn == 0xF) {  // CLR writes without reading first
            Bus::write(ea, alu_modify<0xF>(0));
        } else if constexpr (fn == 0xD) {  // TST reads and does not write
            alu_modify<0xD>(Bus::read(ea));
        } else {
            Bus::write(ea, alu_modify<fn>(Bus::read(ea)));
        }
        cycles += mode == EXT ? 7 : 6;
    }
}

// Opcodes 0x80-0xFF: bits 5-4 the mode, bit 6 the accumulator (A or B), the
// low nibble the operation.
template <class Bus, unsigned Op>
[[gnu::always_inline]] inline void exec_accumulator(int& cycles) {
    constexpr int mode = Op >> 4 & 3;
    constexpr unsigned fn = Op & 0x0F;
    constexpr bool b_side = Op & 0x40;
    uint8_t& acc = b_side ? cpu.b : cpu.a;
    if constexpr (fn == 0x0) {  // SUBA SUBB
        acc = alu_sub8(acc, operand8<Bus, mode>(cycles), 0);
    } else if constexpr (fn == 0x1) {  // CMPA CMPB
        alu_sub8(acc, operand8<Bus, mode>(cycles), 0);
    } else if constexpr (fn == 0x2) {  // SBCA SBCB
        const unsigned borrow = cpu.cc & CC_C;
        acc = alu_sub8(acc, operand8<Bus, mode>(cycles), borrow);
    } else if constexpr (fn == 0x3) {  // SUBD ADDD
        const uint16_t m = operand16<Bus, mode>(cycles);
        set_d(b_side ? alu_add16(reg_d(), m) : alu_sub16(reg_d(), m));
        cycles += CYCLES_ALU16[mode];
        return;
    } else if constexpr (fn == 0x4) {  // ANDA ANDB
        acc = alu_logic8(acc & operand8<Bus, mode>(cycles));
    } else if constexpr (fn == 0x5) {  // BITA BITB
        alu_logic8(acc & operand8<Bus, mode>(cycles));
    } else if constexpr (fn == 0x6) {  // LDA LDB
        acc = alu_logic8(operand8<Bus, mode>(cycles));
    } else if constexpr (fn == 0x7) {  // STA STB
        static_assert(mode != IMM);
        const uint16_t ea = effective_address<Bus, mode>(cycles);
        Bus::write(ea, alu_logic8(acc));
    } else if constexpr (fn == 0x8) {  // EORA EORB
        acc = alu_logic8(acc ^ operand8<Bus, mode>(cycles));
    } else if constexpr (fn == 0x9) {  // ADCA ADCB
        const unsigned carry = cpu.cc & CC_C;
        acc = alu_add8(acc, operand8<Bus, mode>(cycles), carry);
    } else if constexpr (fn == 0xA) {  // ORA ORB
        acc = alu_logic8(acc | operand8<Bus, mode>(cycles));
    } else if constexpr (fn == 0xB) {  // ADDA ADDB
        acc = alu_add8(acc, operand8<Bus, mode>(cycles), 0);
    } else if constexpr (fn == 0xC && !b_side) {  // CMPX
        alu_sub16(cpu.x, operand16<Bus, mode>(cycles));
        cycles += CYCLES_ALU16[mode];
        return;
    } else if constexpr (fn == 0xC) {  // LDD
        set_d(alu_logic16(operand16<Bus, mode>(cycles)));
        cycles += CYCLES_LD16[mode];
        return;
    } else if constexpr (fn == 0xD && !b_side) {  // JSR
        static_assert(mode != IMM);
        const uint16_t ea = effective_address<Bus, mode>(cycles);
        cpu.s = uint16_t(cpu.s - 1);
        Bus::write(cpu.s, uint8_t(cpu.pc));
        cpu.s = uint16_t(cpu.s - 1);
        Bus::write(cpu.s, uint8_t(cpu.pc >> 8));
        cpu.pc = ea;
        cycles += CYCLES_JSR[mode];
        return;
    } else if constexpr (fn == 0xD || fn == 0xF) {  // STD STX STU
        static_assert(mode != IMM);
        const uint16_t ea = effective_address<Bus, mode>(cycles);
        const uint16_t v = fn == 0xD ? reg_d() : b_side ? cpu.u : cpu.x;
        write16<Bus>(ea, alu_logic16(v));
        cycles += CYCLES_LD16[mode];
        return;
    } else if constexpr (fn == 0xE) {  // LDX LDU
        (b_side ? cpu.u : cpu.x) = alu_logic16(operand16<Bus, mode>(cycles));
        cycles += CYCLES_LD16[mode];
        return;
    }
    cycles += CYCLES_ALU8[mode];
}

// Page 1 (0x10 prefix), 0x80-0xFF: CMPD CMPY LDY STY on the A side, LDS STS
// on the B side. The prefix is included in the cycle counts.
template <class Bus, unsigned Op>
[[gnu::always_inline]] inline void exec_page1(int& cycles) {
    constexpr int mode = Op >> 4 & 3;
    constexpr unsigned fn = Op & 0x0F;
    constexpr bool b_side = Op & 0x40;
    if constexpr (fn == 0x3) {  // CMPD
        alu_sub16(reg_d(), operand16<Bus, mode>(cycles));
        cycles += CYCLES_CMP16[mode];
    } else if constexpr (fn == 0xC) {  // CMPY
        alu_sub16(cpu.y, operand16<Bus, mode>(cycles));
        cycles += CYCLES_CMP16[mode];
    } else if constexpr (fn == 0xE) {  // LDY LDS
        (b_side ? cpu.s : cpu.y) = alu_logic16(operand16<Bus, mode>(cycles));
        cycles += CYCLES_ALU16[mode];
    } else {  // STY STS
        static_assert(fn == 0xF && mode != IMM);
        const uint16_t ea = effective_address<Bus, mode>(cycles);
        write16<Bus>(ea, alu_logic16(b_side ? cpu.s : cpu.y));
        cycles += CYCLES_ALU16[mode];
    }
}

// Page 2 (0x11 prefix): CMPU and CMPS.
template <class Bus, unsigned Op>
[[gnu::always_inline]] inline void exec_page2(int& cycles) {
    constexpr int mode = Op >> 4 & 3;
    alu_sub16((Op & 0x0F) == 0x3 ? cpu.u : cpu.s, operand16<Bus, mode>(cycles));
    cycles += CYCLES_CMP16[mode];
}

template <class Bus>
[[gnu::always_inline]] inline void short_branch(unsigned taken, int& cycles) {
    const int8_t offset = int8_t(fetch8<Bus>());
    cpu.pc = uint16_t(cpu.pc + (offset & -int(taken)));
    cycles += 3;
}
template <class Bus>
[[gnu::always_inline]] inline void long_branch(unsigned taken, int& cycles) {
    const uint16_t offset = fetch16<Bus>();
    cpu.pc = uint16_t(cpu.pc + (offset & -int(taken)));
    cycles += 5 + int(taken);
}

// SWI, SWI2, SWI3: the entire state is stacked with E set.
template <class Bus>
[[gnu::always_inline]] inline void software_interrupt(uint16_t vector, int& cycles) {
    cpu.cc |= CC_E;
    cpu_push<Bus>(0xFF, cpu.s, cpu.u, cycles);
    cpu.pc = read_vector<Bus>(vector);
}

template <class Bus>
[[gnu::always_inline]] inline void execute_page1(int& cycles) {
    const uint8_t op = fetch8<Bus>();
    switch (op) {
    // 0x20-0x2F: LBRA(undocumented 0x20) LBRN LBHI LBLS LBHS LBLO LBNE LBEQ
    //            LBVC LBVS LBPL LBMI LBGE LBLT LBGT LBLE
    case 0x20: case 0x21: long_branch<Bus>(cond_always(cpu.cc) ^ (op & 1), cycles); break;
    case 0x22: case 0x23: long_branch<Bus>(cond_hi(cpu.cc) ^ (op & 1), cycles); break;
    case 0x24: case 0x25: long_branch<Bus>(cond_hs(cpu.cc) ^ (op & 1), cycles); break;
    case 0x26: case 0x27: long_branch<Bus>(cond_ne(cpu.cc) ^ (op & 1), cycles); break;
    case 0x28: case 0x29: long_branch<Bus>(cond_vc(cpu.cc) ^ (op & 1), cycles); break;
    case 0x2A: case 0x2B: long_branch<Bus>(cond_pl(cpu.cc) ^ (op & 1), cycles); break;
    case 0x2C: case 0x2D: long_branch<Bus>(cond_ge(cpu.cc) ^ (op & 1), cycles); break;
    case 0x2E: case 0x2F: long_branch<Bus>(cond_gt(cpu.cc) ^ (op & 1), cycles); break;
    // 0x3F: SWI2, I and F unchanged
    case 0x3F: software_interrupt<Bus>(VECTOR_SWI2, cycles); cycles += 8; break;
    // 0x83 0x93 0xA3 0xB3: CMPD
    case 0x83: exec_page1<Bus, 0x83>(cycles); break;
    case 0x93: exec_page1<Bus, 0x93>(cycles); break;
    case 0xA3: exec_page1<Bus, 0xA3>(cycles); break;
    case 0xB3: exec_page1<Bus, 0xB3>(cycles); break;
    // 0x8C 0x9C 0xAC 0xBC: CMPY
    case 0x8C: exec_page1<Bus, 0x8C>(cycles); break;
    case 0x9C: exec_page1<Bus, 0x9C>(cycles); break;
    case 0xAC: exec_page1<Bus, 0xAC>(cycles); break;
    case 0xBC: exec_page1<Bus, 0xBC>(cycles); break;
    // 0x8E 0x9E 0xAE 0xBE: LDY; 0x9F 0xAF 0xBF: STY
    case 0x8E: exec_page1<Bus, 0x8E>(cycles); break;
    case 0x9E: exec_page1<Bus, 0x9E>(cycles); break;
    case 0xAE: exec_page1<Bus, 0xAE>(cycles); break;
    case 0xBE: exec_page1<Bus, 0xBE>(cycles); break;
    case 0x9F: exec_page1<Bus, 0x9F>(cycles); break;
    case 0xAF: exec_page1<Bus, 0xAF>(cycles); break;
    case 0xBF: exec_page1<Bus, 0xBF>(cycles); break;
    // 0xCE 0xDE 0xEE 0xFE: LDS; 0xDF 0xEF 0xFF: STS
    case 0xCE: exec_page1<Bus, 0xCE>(cycles); break;
    case 0xDE: exec_page1<Bus, 0xDE>(cycles); break;
    case 0xEE: exec_page1<Bus, 0xEE>(cycles); break;
    case 0xFE: exec_page1<Bus, 0xFE>(cycles); break;
    case 0xDF: exec_page1<Bus, 0xDF>(cycles); break;
    case 0xEF: exec_page1<Bus, 0xEF>(cycles); break;
    case 0xFF: exec_page1<Bus, 0xFF>(cycles); break;
    default: cpu_report("unknown page-1 op code: %.2x", op); break;
    }
}

template <class Bus>
[[gnu::always_inline]] inline void execute_page2(int& cycles) {
    const uint8_t op = fetch8<Bus>();
    switch (op) {
    case 0x3F: software_interrupt<Bus>(VECTOR_SWI3, cycles); cycles += 8; break;  // SWI3
    case 0x83: exec_page2<Bus, 0x83>(cycles); break;  // CMPU
    case 0x93: exec_page2<Bus, 0x93>(cycles); break;
    case 0xA3: exec_page2<Bus, 0xA3>(cycles); break;
    case 0xB3: exec_page2<Bus, 0xB3>(cycles); break;
    case 0x8C: exec_page2<Bus, 0x8C>(cycles); break;  // CMPS
    case 0x9C: exec_page2<Bus, 0x9C>(cycles); break;
    case 0xAC: exec_page2<Bus, 0xAC>(cycles); break;
    case 0xBC: exec_page2<Bus, 0xBC>(cycles); break;
    default: cpu_report("unknown page-2 op code: %.2x", op); break;
    }
}

// Executes one instruction at PC and adds its cycles.
template <class Bus>
[[gnu::always_inline]] inline void execute(int& cycles) {
    const uint8_t op = fetch8<Bus>();
    switch (op) {
    // 0x00-0x0F: NEG COM LSR ROR ASR ASL ROL DEC INC TST JMP CLR, direct
    case 0x00: exec_modify<Bus, 0x00>(cycles); break;
    case 0x03: exec_modify<Bus, 0x03>(cycles); break;
    case 0x04: exec_modify<Bus, 0x04>(cycles); break;
    case 0x06: exec_modify<Bus, 0x06>(cycles); break;
    case 0x07: exec_modify<Bus, 0x07>(cycles); break;
    case 0x08: exec_modify<Bus, 0x08>(cycles); break;
    case 0x09: exec_modify<Bus, 0x09>(cycles); break;
    case 0x0A: exec_modify<Bus, 0x0A>(cycles); break;
    case 0x0C: exec_modify<Bus, 0x0C>(cycles); break;
    case 0x0D: exec_modify<Bus, 0x0D>(cycles); break;
    case 0x0E: exec_modify<Bus, 0x0E>(cycles); break;
    case 0x0F: exec_modify<Bus, 0x0F>(cycles); break;

    // 0x10, 0x11: page prefixes; the prefix and its second byte are one instruction
    case 0x10: execute_page1<Bus>(cycles); break;
    case 0x11: execute_page2<Bus>(cycles); break;
    case 0x12: cycles += 2; break;  // NOP
    case 0x13:                      // SYNC
        cpu.wait_state = CPU_WAIT_SYNC;
        cycles += 2;
        break;
    case 0x16: {  // LBRA: 5 cycles, one fewer than the taken conditional forms
        const uint16_t offset = fetch16<Bus>();
        cpu.pc = uint16_t(cpu.pc + offset);
        cycles += 5;
        break;
    }
    case 0x17: {                                    // LBSR
        const uint16_t offset = fetch16<Bus>();
        cpu.s = uint16_t(cpu.s - 1);
        Bus::write(cpu.s, uint8_t(cpu.pc));
        cpu.s = uint16_t(cpu.s - 1);
        Bus::write(cpu.s, uint8_t(cpu.pc >> 8));
        cpu.pc = uint16_t(cpu.pc + offset);
        cycles += 9;
        break;
    }
    case 0x19: alu_daa(); cycles += 2; break;                  // DAA
    case 0x1A: cpu.cc |= fetch8<Bus>(); cycles += 3; break;    // ORCC
    case 0x1C: cpu.cc &= fetch8<Bus>(); cycles += 3; break;    // ANDCC
    case 0x1D:                                                  // SEX
        cpu.a = uint8_t(-(cpu.b >> 7));
        cpu.cc = uint8_t((cpu.cc & ~(CC_N | CC_Z)) | cc_nz16(reg_d()));
        cycles += 2;
        break;
    case 0x1E: {  // EXG: second read, first read, second written, first written
        const unsigned post = fetch8<Bus>();
        const uint16_t second = register_read(post & 0x0F);
        const uint16_t first = register_read(post >> 4);
        register_write(post & 0x0F, first);
        register_write(post >> 4, second);
        cycles += 8;
        break;
    }
    case 0x1F: {  // TFR
        const unsigned post = fetch8<Bus>();
        register_write(post & 0x0F, register_read(post >> 4));
        cycles += 6;
        break;
    }

    // 0x20-0x2F: BRA BRN BHI BLS BHS BLO BNE BEQ BVC BVS BPL BMI BGE BLT BGT BLE
    case 0x20: case 0x21: short_branch<Bus>(cond_always(cpu.cc) ^ (op & 1), cycles); break;
    case 0x22: case 0x23: short_branch<Bus>(cond_hi(cpu.cc) ^ (op & 1), cycles); break;
    case 0x24: case 0x25: short_branch<Bus>(cond_hs(cpu.cc) ^ (op & 1), cycles); break;
    case 0x26: case 0x27: short_branch<Bus>(cond_ne(cpu.cc) ^ (op & 1), cycles); break;
    case 0x28: case 0x29: short_branch<Bus>(cond_vc(cpu.cc) ^ (op & 1), cycles); break;
    case 0x2A: case 0x2B: short_branch<Bus>(cond_pl(cpu.cc) ^ (op & 1), cycles); break;
    case 0x2C: case 0x2D: short_branch<Bus>(cond_ge(cpu.cc) ^ (op & 1), cycles); break;
    case 0x2E: case 0x2F: short_branch<Bus>(cond_gt(cpu.cc) ^ (op & 1), cycles); break;

    // 0x30-0x33: LEAX LEAY (Z from the address) LEAS LEAU (no flags)
    case 0x30:
        cpu.x = indexed_address<Bus>(cycles);
        cpu.cc = uint8_t((cpu.cc & ~CC_Z) | unsigned(cpu.x == 0) << 2);
        cycles += 4;
        break;
    case 0x31:
        cpu.y = indexed_address<Bus>(cycles);
        cpu.cc = uint8_t((cpu.cc & ~CC_Z) | unsigned(cpu.y == 0) << 2);
        cycles += 4;
        break;
    case 0x32: cpu.s = indexed_address<Bus>(cycles); cycles += 4; break;
    case 0x33: cpu.u = indexed_address<Bus>(cycles); cycles += 4; break;
    // 0x34-0x37: PSHS PULS PSHU PULU, 5 plus one per byte
    case 0x34: cpu_push<Bus>(fetch8<Bus>(), cpu.s, cpu.u, cycles); cycles += 5; break;
    case 0x35: cpu_pull<Bus>(fetch8<Bus>(), cpu.s, cpu.u, cycles); cycles += 5; break;
    case 0x36: cpu_push<Bus>(fetch8<Bus>(), cpu.u, cpu.s, cycles); cycles += 5; break;
    case 0x37: cpu_pull<Bus>(fetch8<Bus>(), cpu.u, cpu.s, cycles); cycles += 5; break;
    case 0x39: {  // RTS
        const unsigned hi = Bus::read(cpu.s);
        const unsigned lo = Bus::read(uint16_t(cpu.s + 1));
        cpu.s = uint16_t(cpu.s + 2);
        cpu.pc = uint16_t(hi << 8 | lo);
        cycles += 5;
        break;
    }
    case 0x3A: cpu.x = uint16_t(cpu.x + cpu.b); cycles += 3; break;  // ABX
    case 0x3B:                                                        // RTI
        cpu_pull<Bus>(0x01, cpu.s, cpu.u, cycles);
        cpu_pull<Bus>(cpu.cc & CC_E ? 0xFE : 0x80, cpu.s, cpu.u, cycles);
        cycles += 3;
        break;
    case 0x3C:  // CWAI: mask, stack everything with E set, then wait
        cpu.cc = uint8_t((cpu.cc & fetch8<Bus>()) | CC_E);
        cpu_push<Bus>(0xFF, cpu.s, cpu.u, cycles);
        cpu.wait_state = CPU_WAIT_CWAI;
        cycles += 4;
        break;
    case 0x3D: {  // MUL: unsigned A x B, C = bit 7 of the product
        const unsigned d = unsigned(cpu.a) * cpu.b;
        set_d(d);
        cpu.cc = uint8_t((cpu.cc & ~(CC_Z | CC_C)) | unsigned(d == 0) << 2 | (d >> 7 & CC_C));
        cycles += 11;
        break;
    }
    case 0x3F:  // SWI: masks both interrupts
        software_interrupt<Bus>(VECTOR_SWI, cycles);
        cpu.cc |= CC_I | CC_F;
        cycles += 7;
        break;

    // 0x40-0x4F: NEGA COMA LSRA RORA ASRA ASLA ROLA DECA INCA TSTA CLRA
    case 0x40: exec_modify<Bus, 0x40>(cycles); break;
    case 0x43: exec_modify<Bus, 0x43>(cycles); break;
    case 0x44: exec_modify<Bus, 0x44>(cycles); break;
    case 0x46: exec_modify<Bus, 0x46>(cycles); break;
    case 0x47: exec_modify<Bus, 0x47>(cycles); break;
    case 0x48: exec_modify<Bus, 0x48>(cycles); break;
    case 0x49: exec_modify<Bus, 0x49>(cycles); break;
    case 0x4A: exec_modify<Bus, 0x4A>(cycles); break;
    case 0x4C: exec_modify<Bus, 0x4C>(cycles); break;
    case 0x4D: exec_modify<Bus, 0x4D>(cycles); break;
    case 0x4F: exec_modify<Bus, 0x4F>(cycles); break;
    // 0x50-0x5F: the same on B
    case 0x50: exec_modify<Bus, 0x50>(cycles); break;
    case 0x53: exec_modify<Bus, 0x53>(cycles); break;
    case 0x54: exec_modify<Bus, 0x54>(cycles); break;
    case 0x56: exec_modify<Bus, 0x56>(cycles); break;
    case 0x57: exec_modify<Bus, 0x57>(cycles); break;
    case 0x58: exec_modify<Bus, 0x58>(cycles); break;
    case 0x59: exec_modify<Bus, 0x59>(cycles); break;
    case 0x5A: exec_modify<Bus, 0x5A>(cycles); break;
    case 0x5C: exec_modify<Bus, 0x5C>(cycles); break;
    case 0x5D: exec_modify<Bus, 0x5D>(cycles); break;
    case 0x5F: exec_modify<Bus, 0x5F>(cycles); break;
    // 0x60-0x6F: the 0x00 row, indexed
    case 0x60: exec_modify<Bus, 0x60>(cycles); break;
    case 0x63: exec_modify<Bus, 0x63>(cycles); break;
    case 0x64: exec_modify<Bus, 0x64>(cycles); break;
    case 0x66: exec_modify<Bus, 0x66>(cycles); break;
    case 0x67: exec_modify<Bus, 0x67>(cycles); break;
    case 0x68: exec_modify<Bus, 0x68>(cycles); break;
    case 0x69: exec_modify<Bus, 0x69>(cycles); break;
    case 0x6A: exec_modify<Bus, 0x6A>(cycles); break;
    case 0x6C: exec_modify<Bus, 0x6C>(cycles); break;
    case 0x6D: exec_modify<Bus, 0x6D>(cycles); break;
    case 0x6E: exec_modify<Bus, 0x6E>(cycles); break;
    case 0x6F: exec_modify<Bus, 0x6F>(cycles); break;
    // 0x70-0x7F: the 0x00 row, extended
    case 0x70: exec_modify<Bus, 0x70>(cycles); break;
    case 0x73: exec_modify<Bus, 0x73>(cycles); break;
    case 0x74: exec_modify<Bus, 0x74>(cycles); break;
    case 0x76: exec_modify<Bus, 0x76>(cycles); break;
    case 0x77: exec_modify<Bus, 0x77>(cycles); break;
    case 0x78: exec_modify<Bus, 0x78>(cycles); break;
    case 0x79: exec_modify<Bus, 0x79>(cycles); break;
    case 0x7A: exec_modify<Bus, 0x7A>(cycles); break;
    case 0x7C: exec_modify<Bus, 0x7C>(cycles); break;
    case 0x7D: exec_modify<Bus, 0x7D>(cycles); break;
    case 0x7E: exec_modify<Bus, 0x7E>(cycles); break;
    case 0x7F: exec_modify<Bus, 0x7F>(cycles); break;

    // 0x80-0x8F: SUBA CMPA SBCA SUBD ANDA BITA LDA - EORA ADCA ORA ADDA CMPX BSR LDX -, immediate
    case 0x80: exec_accumulator<Bus, 0x80>(cycles); break;
    case 0x81: exec_accumulator<Bus, 0x81>(cycles); break;
    case 0x82: exec_accumulator<Bus, 0x82>(cycles); break;
    case 0x83: exec_accumulator<Bus, 0x83>(cycles); break;
    case 0x84: exec_accumulator<Bus, 0x84>(cycles); break;
    case 0x85: exec_accumulator<Bus, 0x85>(cycles); break;
    case 0x86: exec_accumulator<Bus, 0x86>(cycles); break;
    case 0x88: exec_accumulator<Bus, 0x88>(cycles); break;
    case 0x89: exec_accumulator<Bus, 0x89>(cycles); break;
    case 0x8A: exec_accumulator<Bus, 0x8A>(cycles); break;
    case 0x8B: exec_accumulator<Bus, 0x8B>(cycles); break;
    case 0x8C: exec_accumulator<Bus, 0x8C>(cycles); break;
    case 0x8D: {  // BSR
        const int8_t offset = int8_t(fetch8<Bus>());
        cpu.s = uint16_t(cpu.s - 1);
        Bus::write(cpu.s, uint8_t(cpu.pc));
        cpu.s = uint16_t(cpu.s - 1);
        Bus::write(cpu.s, uint8_t(cpu.pc >> 8));
        cpu.pc = uint16_t(cpu.pc + offset);
        cycles += 7;
        break;
    }
    case 0x8E: exec_accumulator<Bus, 0x8E>(cycles); break;
    // 0x90-0x9F: SUBA ... STX, direct
    case 0x90: exec_accumulator<Bus, 0x90>(cycles); break;
    case 0x91: exec_accumulator<Bus, 0x91>(cycles); break;
    case 0x92: exec_accumulator<Bus, 0x92>(cycles); break;
    case 0x93: exec_accumulator<Bus, 0x93>(cycles); break;
    case 0x94: exec_accumulator<Bus, 0x94>(cycles); break;
    case 0x95: exec_accumulator<Bus, 0x95>(cycles); break;
    case 0x96: exec_accumulator<Bus, 0x96>(cycles); break;
    case 0x97: exec_accumulator<Bus, 0x97>(cycles); break;
    case 0x98: exec_accumulator<Bus, 0x98>(cycles); break;
    case 0x99: exec_accumulator<Bus, 0x99>(cycles); break;
    case 0x9A: exec_accumulator<Bus, 0x9A>(cycles); break;
    case 0x9B: exec_accumulator<Bus, 0x9B>(cycles); break;
    case 0x9C: exec_accumulator<Bus, 0x9C>(cycles); break;
    case 0x9D: exec_accumulator<Bus, 0x9D>(cycles); break;
    case 0x9E: exec_accumulator<Bus, 0x9E>(cycles); break;
    case 0x9F: exec_accumulator<Bus, 0x9F>(cycles); break;
    // 0xA0-0xAF: SUBA ... STX, indexed
    case 0xA0: exec_accumulator<Bus, 0xA0>(cycles); break;
    case 0xA1: exec_accumulator<Bus, 0xA1>(cycles); break;
    case 0xA2: exec_accumulator<Bus, 0xA2>(cycles); break;
    case 0xA3: exec_accumulator<Bus, 0xA3>(cycles); break;
    case 0xA4: exec_accumulator<Bus, 0xA4>(cycles); break;
    case 0xA5: exec_accumulator<Bus, 0xA5>(cycles); break;
    case 0xA6: exec_accumulator<Bus, 0xA6>(cycles); break;
    case 0xA7: exec_accumulator<Bus, 0xA7>(cycles); break;
    case 0xA8: exec_accumulator<Bus, 0xA8>(cycles); break;
    case 0xA9: exec_accumulator<Bus, 0xA9>(cycles); break;
    case 0xAA: exec_accumulator<Bus, 0xAA>(cycles); break;
    case 0xAB: exec_accumulator<Bus, 0xAB>(cycles); break;
    case 0xAC: exec_accumulator<Bus, 0xAC>(cycles); break;
    case 0xAD: exec_accumulator<Bus, 0xAD>(cycles); break;
    case 0xAE: exec_accumulator<Bus, 0xAE>(cycles); break;
    case 0xAF: exec_accumulator<Bus, 0xAF>(cycles); break;
    // 0xB0-0xBF: SUBA ... STX, extended
    case 0xB0: exec_accumulator<Bus, 0xB0>(cycles); break;
    case 0xB1: exec_accumulator<Bus, 0xB1>(cycles); break;
    case 0xB2: exec_accumulator<Bus, 0xB2>(cycles); break;
    case 0xB3: exec_accumulator<Bus, 0xB3>(cycles); break;
    case 0xB4: exec_accumulator<Bus, 0xB4>(cycles); break;
    case 0xB5: exec_accumulator<Bus, 0xB5>(cycles); break;
    case 0xB6: exec_accumulator<Bus, 0xB6>(cycles); break;
    case 0xB7: exec_accumulator<Bus, 0xB7>(cycles); break;
    case 0xB8: exec_accumulator<Bus, 0xB8>(cycles); break;
    case 0xB9: exec_accumulator<Bus, 0xB9>(cycles); break;
    case 0xBA: exec_accumulator<Bus, 0xBA>(cycles); break;
    case 0xBB: exec_accumulator<Bus, 0xBB>(cycles); break;
    case 0xBC: exec_accumulator<Bus, 0xBC>(cycles); break;
    case 0xBD: exec_accumulator<Bus, 0xBD>(cycles); break;
    case 0xBE: exec_accumulator<Bus, 0xBE>(cycles); break;
    case 0xBF: exec_accumulator<Bus, 0xBF>(cycles); break;

    // 0xC0-0xCF: SUBB CMPB SBCB ADDD ANDB BITB LDB - EORB ADCB ORB ADDB LDD - LDU -, immediate
    case 0xC0: exec_accumulator<Bus, 0xC0>(cycles); break;
    case 0xC1: exec_accumulator<Bus, 0xC1>(cycles); break;
    case 0xC2: exec_accumulator<Bus, 0xC2>(cycles); break;
    case 0xC3: exec_accumulator<Bus, 0xC3>(cycles); break;
    case 0xC4: exec_accumulator<Bus, 0xC4>(cycles); break;
    case 0xC5: exec_accumulator<Bus, 0xC5>(cycles); break;
    case 0xC6: exec_accumulator<Bus, 0xC6>(cycles); break;
    case 0xC8: exec_accumulator<Bus, 0xC8>(cycles); break;
    case 0xC9: exec_accumulator<Bus, 0xC9>(cycles); break;
    case 0xCA: exec_accumulator<Bus, 0xCA>(cycles); break;
    case 0xCB: exec_accumulator<Bus, 0xCB>(cycles); break;
    case 0xCC: exec_accumulator<Bus, 0xCC>(cycles); break;
    case 0xCE: exec_accumulator<Bus, 0xCE>(cycles); break;
    // 0xD0-0xDF: SUBB ... STU, direct
    case 0xD0: exec_accumulator<Bus, 0xD0>(cycles); break;
    case 0xD1: exec_accumulator<Bus, 0xD1>(cycles); break;
    case 0xD2: exec_accumulator<Bus, 0xD2>(cycles); break;
    case 0xD3: exec_accumulator<Bus, 0xD3>(cycles); break;
    case 0xD4: exec_accumulator<Bus, 0xD4>(cycles); break;
    case 0xD5: exec_accumulator<Bus, 0xD5>(cycles); break;
    case 0xD6: exec_accumulator<Bus, 0xD6>(cycles); break;
    case 0xD7: exec_accumulator<Bus, 0xD7>(cycles); break;
    case 0xD8: exec_accumulator<Bus, 0xD8>(cycles); break;
    case 0xD9: exec_accumulator<Bus, 0xD9>(cycles); break;
    case 0xDA: exec_accumulator<Bus, 0xDA>(cycles); break;
    case 0xDB: exec_accumulator<Bus, 0xDB>(cycles); break;
    case 0xDC: exec_accumulator<Bus, 0xDC>(cycles); break;
    case 0xDD: exec_accumulator<Bus, 0xDD>(cycles); break;
    case 0xDE: exec_accumulator<Bus, 0xDE>(cycles); break;
    case 0xDF: exec_accumulator<Bus, 0xDF>(cycles); break;
    // 0xE0-0xEF: SUBB ... STU, indexed
    case 0xE0: exec_accumulator<Bus, 0xE0>(cycles); break;
    case 0xE1: exec_accumulator<Bus, 0xE1>(cycles); break;
    case 0xE2: exec_accumulator<Bus, 0xE2>(cycles); break;
    case 0xE3: exec_accumulator<Bus, 0xE3>(cycles); break;
    case 0xE4: exec_accumulator<Bus, 0xE4>(cycles); break;
    case 0xE5: exec_accumulator<Bus, 0xE5>(cycles); break;
    case 0xE6: exec_accumulator<Bus, 0xE6>(cycles); break;
    case 0xE7: exec_accumulator<Bus, 0xE7>(cycles); break;
    case 0xE8: exec_accumulator<Bus, 0xE8>(cycles); break;
    case 0xE9: exec_accumulator<Bus, 0xE9>(cycles); break;
    case 0xEA: exec_accumulator<Bus, 0xEA>(cycles); break;
    case 0xEB: exec_accumulator<Bus, 0xEB>(cycles); break;
    case 0xEC: exec_accumulator<Bus, 0xEC>(cycles); break;
    case 0xED: exec_accumulator<Bus, 0xED>(cycles); break;
    case 0xEE: exec_accumulator<Bus, 0xEE>(cycles); break;
    case 0xEF: exec_accumulator<Bus, 0xEF>(cycles); break;
    // 0xF0-0xFF: SUBB ... STU, extended
    case 0xF0: exec_accumulator<Bus, 0xF0>(cycles); break;
    case 0xF1: exec_accumulator<Bus, 0xF1>(cycles); break;
    case 0xF2: exec_accumulator<Bus, 0xF2>(cycles); break;
    case 0xF3: exec_accumulator<Bus, 0xF3>(cycles); break;
    case 0xF4: exec_accumulator<Bus, 0xF4>(cycles); break;
    case 0xF5: exec_accumulator<Bus, 0xF5>(cycles); break;
    case 0xF6: exec_accumulator<Bus, 0xF6>(cycles); break;
    case 0xF7: exec_accumulator<Bus, 0xF7>(cycles); break;
    case 0xF8: exec_accumulator<Bus, 0xF8>(cycles); break;
    case 0xF9: exec_accumulator<Bus, 0xF9>(cycles); break;
    case 0xFA: exec_accumulator<Bus, 0xFA>(cycles); break;
    case 0xFB: exec_accumulator<Bus, 0xFB>(cycles); break;
    case 0xFC: exec_accumulator<Bus, 0xFC>(cycles); break;
    case 0xFD: exec_accumulator<Bus, 0xFD>(cycles); break;
    case 0xFE: exec_accumulator<Bus, 0xFE>(cycles); break;
    case 0xFF: exec_accumulator<Bus, 0xFF>(cycles); break;

    // Undefined: 0x01 0x02 0x05 0x0B 0x14 0x15 0x18 0x1B 0x38 0x3E 0x41 0x42
    // 0x45 0x4B 0x4E 0x51 0x52 0x55 0x5B 0x5E 0x61 0x62 0x65 0x6B 0x71 0x72
    // 0x75 0x7B 0x87 0x8F 0xC7 0xCD 0xCF. PC stays after the opcode, 0 cycles.
    case 0x01: case 0x02: case 0x05: case 0x0B: case 0x14: case 0x15: case 0x18: case 0x1B:
    case 0x38: case 0x3E: case 0x41: case 0x42: case 0x45: case 0x4B: case 0x4E: case 0x51:
    case 0x52: case 0x55: case 0x5B: case 0x5E: case 0x61: case 0x62: case 0x65: case 0x6B:
    case 0x71: case 0x72: case 0x75: case 0x7B: case 0x87: case 0x8F: case 0xC7: case 0xCD:
    case 0xCF:
        cpu_report("unknown page-0 op code: %.2x", op);
        break;
    }
}

// FIRQ entry: PC and CC stacked with E clear, unless CWAI already stacked
// everything (then E stays set and RTI pulls it all back).
template <class Bus>
[[gnu::always_inline]] inline void enter_firq(int& cycles) {
    if (cpu.wait_state != CPU_WAIT_CWAI) {
        cpu.cc &= uint8_t(~CC_E);
        cpu_push<Bus>(0x81, cpu.s, cpu.u, cycles);
    }
    cpu.pc = read_vector<Bus>(VECTOR_FIRQ);
    cpu.cc |= CC_F | CC_I;
    cpu.wait_state = CPU_RUNNING;
    cycles += 7;
}

// IRQ entry: the entire state stacked with E set, unless CWAI already did.
template <class Bus>
[[gnu::always_inline]] inline void enter_irq(int& cycles) {
    if (cpu.wait_state != CPU_WAIT_CWAI) {
        cpu.cc |= CC_E;
        cpu_push<Bus>(0xFF, cpu.s, cpu.u, cycles);
    }
    cpu.pc = read_vector<Bus>(VECTOR_IRQ);
    cpu.wait_state = CPU_RUNNING;
    cycles += 7;
    cpu.cc |= CC_I;
}

// One call of cpu_step over the given bus.
template <class Bus>
[[gnu::always_inline]] inline int step(int irq, int firq) {
    int cycles = 0;
    if (firq) [[unlikely]] {
        if (!(cpu.cc & CC_F)) enter_firq<Bus>(cycles);
        else if (cpu.wait_state == CPU_WAIT_SYNC) cpu.wait_state = CPU_RUNNING;
    }
    if (irq) [[unlikely]] {
        if (!(cpu.cc & CC_I)) enter_irq<Bus>(cycles);
        else if (cpu.wait_state == CPU_WAIT_SYNC) cpu.wait_state = CPU_RUNNING;
    }
    if (cpu.wait_state != CPU_RUNNING) [[unlikely]] return cycles + 1;
    execute<Bus>(cycles);
    return cycles;
}

// Reset: PC from the reset vector, F and I set, all else 0.
template <class Bus>
[[gnu::always_inline]] inline void reset() {
    cpu = cpu_state{};
    cpu.pc = read_vector<Bus>(VECTOR_RESET);
    cpu.cc = CC_F | CC_I;
}

}  // namespace cpu_core
