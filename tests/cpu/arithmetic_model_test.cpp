// The 8-bit arithmetic against a slow model that works in wide signed and
// unsigned integers (no carry vectors), over every operand pair, and DAA
// against decimal arithmetic over every pair of BCD bytes.
#include <random>

#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

// The flag values the model expects for one result; pack moves them to their CC bits.
struct flags {
    bool h, n, z, v, c;
};

uint8_t pack(const flags& f) {
    return uint8_t((f.h ? CC_H : 0) | (f.n ? CC_N : 0) | (f.z ? CC_Z : 0) | (f.v ? CC_V : 0) | (f.c ? CC_C : 0));
}

// The two's-complement value of a byte: 0x80 gives -128 and 0x7F stays 127. signed16 does the same
// for 16 bits.
int signed8(int v) { return v >= 128 ? v - 256 : v; }
int signed16(int v) { return v >= 32768 ? v - 65536 : v; }

class ArithmeticModel : public FlatCpu {
protected:
    // Runs `opcode #operand` with A (or B) = a and CC = cc; returns A (or B).
    static uint8_t run_immediate(uint8_t opcode, uint8_t a, uint8_t operand, uint8_t cc) {
        // Writes the two bytes straight into flat memory and resets cpu to a default cpu_state, so
        // no register carries over from the previous operand pair.
        flat_memory[CODE] = opcode;
        flat_memory[CODE + 1] = operand;
        cpu = cpu_state{};
        cpu.a = cpu.b = a;
        cpu.cc = cc;
        cpu.pc = CODE;
        step();
        // Bit 6 of these opcodes picks the accumulator: 8B, 80 and 81 act on A, while C9 and C2
        // act on B. A and B both start equal to a for this reason.
        return opcode & 0x40 ? cpu.b : cpu.a;
    }
    static uint8_t run_inherent(uint8_t opcode, uint8_t a, uint8_t cc) {
        flat_memory[CODE] = opcode;
        cpu = cpu_state{};
        cpu.a = cpu.b = a;
        cpu.cc = cc;
        cpu.pc = CODE;
        step();
        // For the inherent opcodes bit 4 picks it: the 4x ones act on A and the 5x ones on B.
        return opcode & 0x10 ? cpu.b : cpu.a;
    }
};

TEST_F(ArithmeticModel, AddAndSubtractOverEveryOperandPair) {
    struct op {
        const char* name;
        uint8_t opcode;
        bool subtract;
        bool with_carry;
        bool stores;
    };
    const op ops[] = {
        {"ADDA", 0x8B, false, false, true}, {"ADCB", 0xC9, false, true, true}, {"SUBA", 0x80, true, false, true},
        {"SBCB", 0xC2, true, true, true},   {"CMPA", 0x81, true, false, false},
    };
    for (const op& o : ops) {
        SCOPED_TRACE(o.name);
        int failures = 0;
        // After five mismatches the loops for that operation stop, so a broken operation reports a
        // few lines and not 65536.
        for (int a = 0; a < 256 && failures < 5; ++a) {
            for (int b = 0; b < 256 && failures < 5; ++b) {
                for (int carry = 0; carry < (o.with_carry ? 2 : 1); ++carry) {
                    const uint8_t cc_in = uint8_t(0xD0 | carry);  // E F I set: must survive
                    // wide is the unsigned result and gives C, low is the nibble result for H, and
                    // sum_signed is the signed result for V. Example: ADDA 7F + 01 gives
                    // sum_signed 128, which sets V, and low 15 + 1 = 16, which sets H.
                    int wide, low, sum_signed;
                    if (o.subtract) {
                        wide = a - b - carry;
                        low = (a & 15) - (b & 15) - carry;
                        sum_signed = signed8(a) - signed8(b) - carry;
                    } else {
                        wide = a + b + carry;
                        low = (a & 15) + (b & 15) + carry;
                        sum_signed = signed8(a) + signed8(b) + carry;
                    }
                    const uint8_t r = uint8_t(wide);
                    // For subtraction the model expects H set when the low nibbles need no borrow
                    // (low >= 0), and C set on a borrow. SUBA 00 - 01 gives wide -1, so C and N
                    // are set and H is clear.
                    const flags f{o.subtract ? low >= 0 : low > 15, (r & 0x80) != 0, r == 0,
                                  sum_signed < -128 || sum_signed > 127, o.subtract ? wide < 0 : wide > 255};
                    const uint8_t result = run_immediate(o.opcode, uint8_t(a), uint8_t(b), cc_in);
                    // CMPA only sets flags, so A must still hold a.
                    const uint8_t expected_result = o.stores ? r : uint8_t(a);
                    const uint8_t expected_cc = uint8_t(0xD0 | pack(f));
                    if (result != expected_result || cpu.cc != expected_cc) {
                        ++failures;
                        ADD_FAILURE() << o.name << " " << hex(a, 2) << ", #" << hex(b, 2) << " C=" << carry
                                      << ": result " << hex(result, 2) << " != " << hex(expected_result, 2)
                                      << ", cc " << hex(cpu.cc, 2) << " != " << hex(expected_cc, 2);
                    }
                }
            }
        }
    }
}

TEST_F(ArithmeticModel, ShiftsAndUnaryOperationsOverEveryValue) {
    struct op {
        const char* name;
        uint8_t opcode;
        // result and flags from the value and the carry in; h_out < 0 keeps H
        void (*model)(int m, int c, int& r, int& h, int& v, int& c_out);
    };
    // A model puts -1 in h or v to expect the incoming flag unchanged. ASRA keeps the sign: 0x81
    // gives C0 with C set. ROLA sets V when bits 7 and 6 of the value differ.
    const op ops[] = {
        {"NEGA", 0x40, [](int m, int, int& r, int& h, int& v, int& c) { r = (256 - m) & 255; h = (m & 15) == 0; v = m == 0x80; c = m != 0; }},
        {"COMB", 0x53, [](int m, int, int& r, int& h, int& v, int& c) { r = 255 - m; h = -1; v = 0; c = 1; }},
        {"LSRA", 0x44, [](int m, int, int& r, int& h, int& v, int& c) { r = m / 2; h = -1; v = -1; c = m % 2; }},
        {"RORB", 0x56, [](int m, int cin, int& r, int& h, int& v, int& c) { r = m / 2 + 128 * cin; h = -1; v = -1; c = m % 2; }},
        {"ASRA", 0x47, [](int m, int, int& r, int& h, int& v, int& c) { r = (signed8(m) >> 1) & 255; h = -1; v = -1; c = m % 2; }},
        {"ASLB", 0x58, [](int m, int, int& r, int& h, int& v, int& c) {
             r = (m * 2) & 255; h = (m / 8) % 2; v = signed8(m) * 2 < -128 || signed8(m) * 2 > 127; c = m >= 128; }},
        {"ROLA", 0x49, [](int m, int cin, int& r, int& h, int& v, int& c) {
             r = (m * 2 + cin) & 255; h = -1; v = (m >= 128) != (m % 128 >= 64); c = m >= 128; }},
        {"DECB", 0x5A, [](int m, int cin, int& r, int& h, int& v, int& c) { r = (m + 255) & 255; h = -1; v = signed8(m) - 1 < -128; c = cin; }},
        {"INCA", 0x4C, [](int m, int cin, int& r, int& h, int& v, int& c) { r = (m + 1) & 255; h = -1; v = signed8(m) + 1 > 127; c = cin; }},
        {"TSTB", 0x5D, [](int m, int cin, int& r, int& h, int& v, int& c) { r = m; h = -1; v = 0; c = cin; }},
    };
    for (const op& o : ops) {
        SCOPED_TRACE(o.name);
        for (int m = 0; m < 256; ++m) {
            for (int cc_in : {0x00, 0xFF}) {  // every flag clear, every flag set
                int r, h, v, c;
                o.model(m, cc_in & 1, r, h, v, c);
                const bool keep_n = o.opcode == 0x44;  // LSR always clears N
                uint8_t expected = uint8_t(cc_in & 0xD0);
                expected |= (h < 0 ? cc_in & CC_H : h ? CC_H : 0);
                expected |= (!keep_n && (r & 0x80) ? CC_N : 0) | (r == 0 ? CC_Z : 0);
                expected |= (v < 0 ? cc_in & CC_V : v ? CC_V : 0) | (c ? CC_C : 0);
                const uint8_t result = run_inherent(o.opcode, uint8_t(m), uint8_t(cc_in));
                // ASSERT ends the test at the first mismatch for any operation and value.
                ASSERT_EQ(result, r) << hex(m, 2) << " cc " << hex(cc_in, 2);
                ASSERT_EQ(cpu.cc, expected) << hex(m, 2) << " cc in " << hex(cc_in, 2) << ": " << hex(cpu.cc, 2)
                                            << " != " << hex(expected, 2);
            }
        }
    }
}

// ADDA/ADCA then DAA over every pair of two-digit BCD numbers gives the BCD
// of the decimal sum, with C as the hundreds carry.
TEST_F(ArithmeticModel, DecimalAdjustGivesDecimalSums) {
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 100; ++y) {
            for (int carry = 0; carry < 2; ++carry) {
                // Packs the tens digit into the high nibble, so 42 becomes 0x42.
                const uint8_t bx = uint8_t(x / 10 << 4 | x % 10), by = uint8_t(y / 10 << 4 | y % 10);
                // Example: 19 + 28 + carry 1 gives 0x42 with a half carry from 9+8+1, and DAA adds
                // 6 to make 0x48. 99 + 99 + 1 gives 0x33 with both carries, and DAA makes 0x99
                // with C set for the hundreds.
                load(CODE, {0x89, by, 0x19});  // ADCA #by / DAA
                cpu = cpu_state{};
                cpu.a = bx;
                // V starts set so that the test sees DAA clear it.
                cpu.cc = uint8_t(carry | CC_V);
                cpu.pc = CODE;
                step();
                step();
                const int sum = x + y + carry;
                const uint8_t expected = uint8_t(sum % 100 / 10 << 4 | sum % 10);
                ASSERT_EQ(cpu.a, expected) << hex(bx, 2) << " + " << hex(by, 2) << " + " << carry;
                ASSERT_EQ((cpu.cc & CC_C) != 0, sum >= 100) << hex(bx, 2) << " + " << hex(by, 2) << " + " << carry;
                ASSERT_EQ(cpu.cc & CC_V, 0);
                ASSERT_EQ((cpu.cc & CC_Z) != 0, expected == 0);
                ASSERT_EQ((cpu.cc & CC_N) != 0, (expected & 0x80) != 0);
            }
        }
    }
}

// 16-bit add, subtract and compare on random operands against wide arithmetic.
TEST_F(ArithmeticModel, SixteenBitArithmeticOnRandomOperands) {
    // A fixed seed gives the same operands on every run.
    std::mt19937 random(6809);
    for (int i = 0; i < 20000; ++i) {
        // The first four iterations force b to 0000 and 8000; all later ones draw it at random.
        const int a = int(random() & 0xFFFF), b = i < 4 ? (i & 1 ? 0x8000 : 0x0000) : int(random() & 0xFFFF);
        for (int which = 0; which < 3; ++which) {  // ADDD, SUBD, CMPX
            const uint8_t opcode = which == 0 ? 0xC3 : which == 1 ? 0x83 : 0x8C;
            load(CODE, {opcode, uint8_t(b >> 8), uint8_t(b)});
            cpu = cpu_state{};
            cpu.a = uint8_t(a >> 8);
            cpu.b = uint8_t(a);
            // a goes into both D and X, so CMPX compares the same value that ADDD and SUBD work
            // on.
            cpu.x = uint16_t(a);
            cpu.cc = CC_H | CC_E;  // H is not touched by 16-bit arithmetic
            cpu.pc = CODE;
            // Each of the three takes 4 cycles with an immediate operand.
            EXPECT_EQ(step(), 4);
            const bool add = which == 0;
            const int wide = add ? a + b : a - b;
            const int wide_signed = add ? signed16(a) + signed16(b) : signed16(a) - signed16(b);
            const uint16_t r = uint16_t(wide);
            const uint8_t expected_cc = uint8_t(CC_H | CC_E | (r & 0x8000 ? CC_N : 0) | (r == 0 ? CC_Z : 0) |
                                                (wide_signed < -32768 || wide_signed > 32767 ? CC_V : 0) |
                                                (add ? wide > 0xFFFF : wide < 0));
            const uint16_t d = uint16_t(cpu.a << 8 | cpu.b);
            // CMPX leaves D as it was, so D must still equal a for it. X itself is not checked.
            ASSERT_EQ(d, which == 2 ? a : r) << hex(a, 4) << " op " << hex(b, 4);
            ASSERT_EQ(cpu.cc, expected_cc) << hex(a, 4) << " op " << hex(b, 4) << " with " << hex(opcode, 2);
        }
    }
}

}  // namespace
}  // namespace cpu_test
