// A flat 64 KiB RAM under the CPU, with helpers to load bytes, run
// instructions and compare register files field by field in hex.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/cpu_flat.h"

namespace cpu_test {

inline std::string hex(unsigned v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

// Field-by-field comparison that names the field and prints hex.
inline void expect_registers(const cpu_state& actual, const cpu_state& expected) {
    auto check = [](const char* field, unsigned a, unsigned e, int digits) {
        EXPECT_EQ(a, e) << field << ": " << hex(a, digits) << " != " << hex(e, digits);
    };
    check("a", actual.a, expected.a, 2);
    check("b", actual.b, expected.b, 2);
    check("x", actual.x, expected.x, 4);
    check("y", actual.y, expected.y, 4);
    check("u", actual.u, expected.u, 4);
    check("s", actual.s, expected.s, 4);
    check("pc", actual.pc, expected.pc, 4);
    check("dp", actual.dp, expected.dp, 2);
    check("cc", actual.cc, expected.cc, 2);
    check("wait_state", actual.wait_state, expected.wait_state, 1);
}

using memory_bytes = std::vector<std::pair<uint16_t, uint8_t>>;

class FlatCpu : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { flat_listen_writes(0, 0, nullptr); }

    static void clear() {
        std::memset(flat_memory, 0, sizeof flat_memory);
        flat_listen_writes(0, 0, nullptr);
        cpu = cpu_state{};
    }
    static void load(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) flat_memory[address++] = b;
    }
    static void load(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) flat_memory[address++] = b;
    }
    static void poke(const memory_bytes& bytes) {
        for (const auto& [address, value] : bytes) flat_memory[address] = value;
    }
    static void set_vector(uint16_t vector, uint16_t target) {
        flat_memory[vector] = uint8_t(target >> 8);
        flat_memory[uint16_t(vector + 1)] = uint8_t(target);
    }
    static uint16_t word(uint16_t address) {
        return uint16_t(flat_memory[address] << 8 | flat_memory[uint16_t(address + 1)]);
    }
    static int step(int irq = 0, int firq = 0) { return cpu_step_flat(irq, firq); }

    // Runs until PC reaches `stop` (or the step budget runs out); returns the
    // total cycles.
    static long run_until(uint16_t stop, long max_steps = 1000000) {
        long total = 0;
        for (long i = 0; i < max_steps && cpu.pc != stop; ++i) total += step();
        EXPECT_EQ(cpu.pc, stop) << "program did not reach " << hex(stop, 4);
        return total;
    }
};

}  // namespace cpu_test

namespace cpu_test {

inline constexpr uint16_t CODE = 0x4000;  // where single instructions are placed

// One instruction (or a few) from a known state, with everything a program
// could observe afterwards.
struct instruction_case {
    const char* name;
    std::vector<uint8_t> code;  // loaded at CODE; PC starts there
    cpu_state before;           // pc is replaced by CODE
    memory_bytes memory;        // stored before the run
    cpu_state after;            // every register afterwards
    int cycles;                 // total of the steps
    memory_bytes expected;      // bytes that must hold afterwards
    std::string output = "";    // exactly what is printed
    int steps = 1;
};

inline void run_instruction_cases(const std::vector<instruction_case>& cases) {
    for (const instruction_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(flat_memory, 0, sizeof flat_memory);
        for (const auto& [address, value] : c.memory) flat_memory[address] = value;
        uint16_t at = CODE;
        for (uint8_t b : c.code) flat_memory[at++] = b;
        cpu = c.before;
        cpu.pc = CODE;
        testing::internal::CaptureStdout();
        int cycles = 0;
        for (int i = 0; i < c.steps; ++i) cycles += cpu_step_flat(0, 0);
        const std::string printed = testing::internal::GetCapturedStdout();
        expect_registers(cpu, c.after);
        EXPECT_EQ(cycles, c.cycles);
        for (const auto& [address, value] : c.expected)
            EXPECT_EQ(flat_memory[address], value) << "memory at " << hex(address, 4) << ": "
                                                  << hex(flat_memory[address], 2) << " != " << hex(value, 2);
        EXPECT_EQ(printed, c.output);
    }
}

}  // namespace cpu_test
