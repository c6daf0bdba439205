// Short programs that compute something known and run to completion.
#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

class Programs : public FlatCpu {};

// Counts N from 0 to 100 in BCD and sums 1 + 2 + ... + 100 in BCD, with
// ADDA/ADCA and DAA.
TEST_F(Programs, BcdCounterWithDaa) {
    load(CODE, {
        0x10, 0xCE, 0x30, 0x00,            // 4000        LDS  #$3000
        0x7F, 0x20, 0x00,                  // 4004        CLR  $2000         ; N, BCD, high byte
        0x7F, 0x20, 0x01,                  // 4007        CLR  $2001
        0x7F, 0x20, 0x02,                  // 400A        CLR  $2002         ; SUM, BCD, high byte
        0x7F, 0x20, 0x03,                  // 400D        CLR  $2003
        0xC6, 0x64,                        // 4010        LDB  #100
        0xB6, 0x20, 0x01,                  // 4012 LOOP   LDA  $2001         ; N = N + 1
        0x8B, 0x01,                        // 4015        ADDA #1
        0x19,                              // 4017        DAA
        0xB7, 0x20, 0x01,                  // 4018        STA  $2001
        0xB6, 0x20, 0x00,                  // 401B        LDA  $2000
        0x89, 0x00,                        // 401E        ADCA #0
        0x19,                              // 4020        DAA
        0xB7, 0x20, 0x00,                  // 4021        STA  $2000
        0xB6, 0x20, 0x03,                  // 4024        LDA  $2003         ; SUM = SUM + N
        0xBB, 0x20, 0x01,                  // 4027        ADDA $2001
        0x19,                              // 402A        DAA
        0xB7, 0x20, 0x03,                  // 402B        STA  $2003
        0xB6, 0x20, 0x02,                  // 402E        LDA  $2002
        0xB9, 0x20, 0x00,                  // 4031        ADCA $2000
        0x19,                              // 4034        DAA
        0xB7, 0x20, 0x02,                  // 4035        STA  $2002
        0x5A,                              // 4038        DECB
        0x26, 0xD7,                        // 4039        BNE  LOOP
        0x20, 0xFE,                        // 403B DONE   BRA  DONE
    });
    cpu.pc = CODE;
    run_until(0x403B);
    EXPECT_EQ(word(0x2000), 0x0100);  // N = 100 in BCD
    EXPECT_EQ(word(0x2002), 0x5050);  // 5050 in BCD
    EXPECT_EQ(cpu.b, 0);
}

// A 16 x 16 -> 32-bit product from four 8 x 8 MULs.
TEST_F(Programs, SixteenBitMultiplyFromMul) {
    const uint16_t operands[][2] = {
        {0x0000, 0xABCD}, {0x0001, 0xFFFF}, {0xFFFF, 0xFFFF}, {0x1234, 0x5678},
        {0x8000, 0x0002}, {0xBEEF, 0x1234}, {0x00FF, 0xFF00}, {0x7FFF, 0x8001},
    };
    for (const auto& pair : operands) {
        SCOPED_TRACE(hex(pair[0], 4) + " x " + hex(pair[1], 4));
        clear();
        load(CODE, {
            0x8E, 0x20, 0x00,                  // 4000        LDX  #$2000        ; operands a, b
            0xCE, 0x20, 0x10,                  // 4003        LDU  #$2010        ; 32-bit product
            0x6F, 0xC4,                        // 4006        CLR  ,U
            0x6F, 0x41,                        // 4008        CLR  1,U
            0xA6, 0x01,                        // 400A        LDA  1,X           ; a.lo * b.lo
            0xE6, 0x03,                        // 400C        LDB  3,X
            0x3D,                              // 400E        MUL
            0xED, 0x42,                        // 400F        STD  2,U
            0xA6, 0x84,                        // 4011        LDA  ,X            ; a.hi * b.hi
            0xE6, 0x02,                        // 4013        LDB  2,X
            0x3D,                              // 4015        MUL
            0xED, 0xC4,                        // 4016        STD  ,U
            0xA6, 0x01,                        // 4018        LDA  1,X           ; a.lo * b.hi
            0xE6, 0x02,                        // 401A        LDB  2,X
            0x3D,                              // 401C        MUL
            0xE3, 0x41,                        // 401D        ADDD 1,U
            0xED, 0x41,                        // 401F        STD  1,U
            0x24, 0x02,                        // 4021        BCC  N1
            0x6C, 0xC4,                        // 4023        INC  ,U
            0xA6, 0x84,                        // 4025 N1     LDA  ,X            ; a.hi * b.lo
            0xE6, 0x03,                        // 4027        LDB  3,X
            0x3D,                              // 4029        MUL
            0xE3, 0x41,                        // 402A        ADDD 1,U
            0xED, 0x41,                        // 402C        STD  1,U
            0x24, 0x02,                        // 402E        BCC  N2
            0x6C, 0xC4,                        // 4030        INC  ,U
            0x20, 0xFE,                        // 4032 N2     BRA  N2
        });
        load(0x2000, {uint8_t(pair[0] >> 8), uint8_t(pair[0]), uint8_t(pair[1] >> 8), uint8_t(pair[1])});
        cpu.pc = CODE;
        run_until(0x4032);
        const uint32_t product = uint32_t(word(0x2010)) << 16 | word(0x2012);
        EXPECT_EQ(product, uint32_t(pair[0]) * pair[1]) << hex(product, 8);
    }
}

// Recursive Fibonacci: return addresses on S, arguments and partial results
// on U. fib(20) = 6765 takes 21,891 calls.
TEST_F(Programs, RecursionOnBothStacks) {
    load(CODE, {
        0x10, 0xCE, 0x30, 0x00,            // 4000        LDS  #$3000
        0xCE, 0x28, 0x00,                  // 4004        LDU  #$2800
        0xCC, 0x00, 0x14,                  // 4007        LDD  #20
        0x8D, 0x05,                        // 400A        BSR  FIB
        0xFD, 0x20, 0x00,                  // 400C        STD  $2000
        0x20, 0xFE,                        // 400F DONE   BRA  DONE
        0x10, 0x83, 0x00, 0x02,            // 4011 FIB    CMPD #2            ; fib(0) = 0, fib(1) = 1
        0x25, 0x14,                        // 4015        BLO  RET
        0x36, 0x06,                        // 4017        PSHU D             ; n
        0x83, 0x00, 0x01,                  // 4019        SUBD #1
        0x8D, 0xF3,                        // 401C        BSR  FIB
        0x37, 0x10,                        // 401E        PULU X             ; n
        0x36, 0x06,                        // 4020        PSHU D             ; fib(n-1)
        0x1F, 0x10,                        // 4022        TFR  X,D
        0x83, 0x00, 0x02,                  // 4024        SUBD #2
        0x8D, 0xE8,                        // 4027        BSR  FIB
        0xE3, 0xC1,                        // 4029        ADDD ,U++          ; fib(n-2) + fib(n-1)
        0x39,                              // 402B RET    RTS
    });
    cpu.pc = CODE;
    const long cycles = run_until(0x400F);
    EXPECT_EQ(word(0x2000), 6765);
    EXPECT_EQ(cpu.s, 0x3000);
    EXPECT_EQ(cpu.u, 0x2800);
    // Cycles from the datasheet counts: a leaf call (n < 2) runs CMPD# 5,
    // BLO 3, RTS 5; an inner call CMPD# 5, BLO 3, PSHU D 7, SUBD# 4, BSR 7,
    // PULU X 7, PSHU D 7, TFR 6, SUBD# 4, BSR 7, ADDD ,U++ 9, RTS 5. fib(20)
    // has fib(21) = 10946 leaves and 10945 inner calls. The start-up is
    // LDS# 4, LDU# 3, LDD# 3, BSR 7, STD ext 6.
    const long leaf = 5 + 3 + 5, inner = 5 + 3 + 7 + 4 + 7 + 7 + 7 + 6 + 4 + 7 + 9 + 5;
    EXPECT_EQ(cycles, 10946 * leaf + 10945 * inner + 4 + 3 + 3 + 7 + 6);
}

// Reads one byte through every indexed form (and through several register
// fields) and folds each into a 16-bit rotate-and-add checksum.
TEST_F(Programs, ChecksumThroughEveryIndexedForm) {
    auto data = [](int i) { return uint8_t(i * 7 + 1); };
    for (int i = 0; i < 0x200; ++i) flat_memory[0x2000 + i] = data(i);
    auto pointer_target = [](int j) { return uint16_t(0x2000 + 37 * j + 5); };
    for (int j = 0; j < 8; ++j) {
        flat_memory[0x2300 + 2 * j] = uint8_t(pointer_target(j) >> 8);
        flat_memory[0x2301 + 2 * j] = uint8_t(pointer_target(j));
    }
    load(CODE, {
        0x10, 0xCE, 0x30, 0x00,            // 4000        LDS  #$3000
        0x8E, 0x20, 0x00,                  // 4004        LDX  #$2000
        0xE6, 0x80,                        // 4007        LDB  ,X+           ; data[0]
        0xBD, 0x40, 0xCD,                  // 4009        JSR  ACC
        0xE6, 0x81,                        // 400C        LDB  ,X++          ; data[1]
        0xBD, 0x40, 0xCD,                  // 400E        JSR  ACC
        0xE6, 0x82,                        // 4011        LDB  ,-X           ; data[2]
        0xBD, 0x40, 0xCD,                  // 4013        JSR  ACC
        0xE6, 0x83,                        // 4016        LDB  ,--X          ; data[0]
        0xBD, 0x40, 0xCD,                  // 4018        JSR  ACC
        0x10, 0x8E, 0x20, 0x10,            // 401B        LDY  #$2010
        0xE6, 0xA4,                        // 401F        LDB  ,Y            ; data[$10]
        0xBD, 0x40, 0xCD,                  // 4021        JSR  ACC
        0xC6, 0x05,                        // 4024        LDB  #5
        0xE6, 0xA5,                        // 4026        LDB  B,Y           ; data[$15]
        0xBD, 0x40, 0xCD,                  // 4028        JSR  ACC
        0x86, 0xFD,                        // 402B        LDA  #-3
        0xE6, 0xA6,                        // 402D        LDB  A,Y           ; data[$0D]
        0xBD, 0x40, 0xCD,                  // 402F        JSR  ACC
        0xE6, 0x2F,                        // 4032        LDB  15,Y          ; data[$1F]
        0xBD, 0x40, 0xCD,                  // 4034        JSR  ACC
        0xE6, 0x30,                        // 4037        LDB  -16,Y         ; data[$00]
        0xBD, 0x40, 0xCD,                  // 4039        JSR  ACC
        0xCE, 0x20, 0x20,                  // 403C        LDU  #$2020
        0xE6, 0xC8, 0x64,                  // 403F        LDB  100,U         ; data[$84]
        0xBD, 0x40, 0xCD,                  // 4042        JSR  ACC
        0xE6, 0xC8, 0xEC,                  // 4045        LDB  -20,U         ; data[$0C]
        0xBD, 0x40, 0xCD,                  // 4048        JSR  ACC
        0xE6, 0xC9, 0x01, 0x00,            // 404B        LDB  $0100,U       ; data[$120]
        0xBD, 0x40, 0xCD,                  // 404F        JSR  ACC
        0xE6, 0x5F,                        // 4052        LDB  -1,U          ; data[$1F]
        0xBD, 0x40, 0xCD,                  // 4054        JSR  ACC
        0xCC, 0x00, 0x40,                  // 4057        LDD  #$0040
        0xE6, 0xCB,                        // 405A        LDB  D,U           ; data[$60]
        0xBD, 0x40, 0xCD,                  // 405C        JSR  ACC
        0xE6, 0x8C, 0x68,                  // 405F        LDB  K1,PCR        ; $C3
        0xBD, 0x40, 0xCD,                  // 4062        JSR  ACC
        0xE6, 0x8D, 0xE0, 0x0E,            // 4065        LDB  $2077,PCR     ; data[$77]
        0xBD, 0x40, 0xCD,                  // 4069        JSR  ACC
        0xC6, 0x5A,                        // 406C        LDB  #$5A
        0x34, 0x04,                        // 406E        PSHS B
        0xE6, 0xE0,                        // 4070        LDB  ,S+           ; $5A
        0xBD, 0x40, 0xCD,                  // 4072        JSR  ACC
        0x8E, 0x23, 0x00,                  // 4075        LDX  #$2300        ; pointers
        0xE6, 0x91,                        // 4078        LDB  [,X++]        ; ptr 0
        0xBD, 0x40, 0xCD,                  // 407A        JSR  ACC
        0xE6, 0x93,                        // 407D        LDB  [,--X]        ; ptr 0
        0xBD, 0x40, 0xCD,                  // 407F        JSR  ACC
        0xE6, 0x94,                        // 4082        LDB  [,X]          ; ptr 0
        0xBD, 0x40, 0xCD,                  // 4084        JSR  ACC
        0xC6, 0x02,                        // 4087        LDB  #2
        0xE6, 0x95,                        // 4089        LDB  [B,X]         ; ptr 1
        0xBD, 0x40, 0xCD,                  // 408B        JSR  ACC
        0x86, 0x04,                        // 408E        LDA  #4
        0xE6, 0x96,                        // 4090        LDB  [A,X]         ; ptr 2
        0xBD, 0x40, 0xCD,                  // 4092        JSR  ACC
        0xE6, 0x98, 0x06,                  // 4095        LDB  [6,X]         ; ptr 3
        0xBD, 0x40, 0xCD,                  // 4098        JSR  ACC
        0xE6, 0x99, 0x00, 0x08,            // 409B        LDB  [$0008,X]     ; ptr 4
        0xBD, 0x40, 0xCD,                  // 409F        JSR  ACC
        0xCC, 0x00, 0x0A,                  // 40A2        LDD  #$000A
        0xE6, 0x9B,                        // 40A5        LDB  [D,X]         ; ptr 5
        0xBD, 0x40, 0xCD,                  // 40A7        JSR  ACC
        0xE6, 0x9C, 0x1E,                  // 40AA        LDB  [P1,PCR]      ; data[$1AB]
        0xBD, 0x40, 0xCD,                  // 40AD        JSR  ACC
        0xE6, 0x9D, 0xE2, 0x58,            // 40B0        LDB  [$230C,PCR]   ; ptr 6
        0xBD, 0x40, 0xCD,                  // 40B4        JSR  ACC
        0xE6, 0x9F, 0x23, 0x0E,            // 40B7        LDB  [$230E]       ; ptr 7
        0xBD, 0x40, 0xCD,                  // 40BB        JSR  ACC
        0xE6, 0x90,                        // 40BE        LDB  [,X+]         ; ptr 0, X + 1
        0xBD, 0x40, 0xCD,                  // 40C0        JSR  ACC
        0xE6, 0x92,                        // 40C3        LDB  [,-X]         ; ptr 0 again
        0xBD, 0x40, 0xCD,                  // 40C5        JSR  ACC
        0x20, 0xFE,                        // 40C8 DONE   BRA  DONE
        0xC3,                              // 40CA K1     FCB  $C3
        0x21, 0xAB,                        // 40CB P1     FDB  $21AB
        0x34, 0x04,                        // 40CD ACC    PSHS B             ; SUM = SUM rotated left 1 + B
        0xDC, 0xF0,                        // 40CF        LDD  <$F0
        0x58,                              // 40D1        ASLB
        0x49,                              // 40D2        ROLA
        0xC9, 0x00,                        // 40D3        ADCB #0            ; bit 15 back in at bit 0
        0xEB, 0xE0,                        // 40D5        ADDB ,S+
        0x89, 0x00,                        // 40D7        ADCA #0
        0xDD, 0xF0,                        // 40D9        STD  <$F0
        0x39,                              // 40DB        RTS
    });
    cpu.pc = CODE;
    run_until(0x40C8);
    auto ptr = [&](int j) { return data(pointer_target(j) - 0x2000); };
    // The byte each form should reach, in program order.
    const uint8_t expected_bytes[] = {
        data(0x000), data(0x001), data(0x002), data(0x000),  // ,X+ ,X++ ,-X ,--X
        data(0x010), data(0x015), data(0x00D),               // ,Y B,Y A,Y
        data(0x01F), data(0x000),                            // 15,Y -16,Y
        data(0x084), data(0x00C), data(0x120), data(0x01F),  // 100,U -20,U $100,U -1,U
        data(0x060), 0xC3, data(0x077), 0x5A,                // D,U d8,PCR d16,PCR ,S+
        ptr(0), ptr(0), ptr(0), ptr(1), ptr(2),              // [,X++] [,--X] [,X] [B,X] [A,X]
        ptr(3), ptr(4), ptr(5), data(0x1AB), ptr(6), ptr(7), // [6,X] [$8,X] [D,X] [d8,PCR] [d16,PCR] [$230E]
        ptr(0), ptr(0),                                      // [,X+] [,-X]
    };
    uint16_t sum = 0;
    for (uint8_t b : expected_bytes) sum = uint16_t((sum << 1 | sum >> 15) + b);
    EXPECT_EQ(word(0x00F0), sum) << hex(word(0x00F0), 4) << " != " << hex(sum, 4);
    EXPECT_EQ(cpu.x, 0x2300);
    EXPECT_EQ(cpu.y, 0x2010);
    EXPECT_EQ(cpu.u, 0x2020);
    EXPECT_EQ(cpu.s, 0x3000);
}

}  // namespace
}  // namespace cpu_test
