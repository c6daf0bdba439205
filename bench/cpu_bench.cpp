// The CPU on its own over flat memory: a sieve of Eratosthenes and a CRC-16
// loop, with direct, extended, immediate and several indexed forms, a
// subroutine call and stack traffic. Reports emulated cycles per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "cpu/cpu.h"
#include "cpu/cpu_flat.h"

namespace {

constexpr uint16_t PROGRAM = 0x1000;
constexpr uint16_t SIEVE = 0x4000;      // 2048 flags, 1 = prime
constexpr uint16_t RESULT_CRC = 0x2100; // CRC-16 (poly 0x1021, start 0xFFFF) of the first 256 flags
constexpr uint16_t RESULT_PRIMES = 0x2102;
constexpr uint16_t RESULT_PASSES = 0x2104;

const uint8_t program[] = {
    0x10, 0xCE, 0x08, 0x00,            // 1000 START  LDS  #$0800
    0x86, 0x20,                        // 1004        LDA  #$20
    0x1F, 0x8B,                        // 1006        TFR  A,DP          ; variables in page $20
    0x8E, 0x40, 0x00,                  // 1008        LDX  #$4000        ; sieve flags, 2048 bytes
    0xCC, 0x01, 0x01,                  // 100B        LDD  #$0101
    0xED, 0x81,                        // 100E FILL   STD  ,X++
    0x8C, 0x48, 0x00,                  // 1010        CMPX #$4800
    0x26, 0xF9,                        // 1013        BNE  FILL
    0x8E, 0x40, 0x00,                  // 1015        LDX  #$4000
    0x6F, 0x84,                        // 1018        CLR  ,X            ; 0 and 1 are not prime
    0x6F, 0x01,                        // 101A        CLR  1,X
    0x10, 0x8E, 0x00, 0x02,            // 101C        LDY  #2            ; i
    0x1F, 0x20,                        // 1020 OUTER  TFR  Y,D
    0x6D, 0x8B,                        // 1022        TST  D,X           ; flag[i]
    0x27, 0x11,                        // 1024        BEQ  NEXT
    0x1F, 0x98,                        // 1026        TFR  B,A
    0x3D,                              // 1028        MUL                ; D = i*i
    0x33, 0x8B,                        // 1029        LEAU D,X           ; U = &flag[i*i]
    0x6F, 0xC4,                        // 102B MARK   CLR  ,U
    0x1F, 0x20,                        // 102D        TFR  Y,D
    0x33, 0xCB,                        // 102F        LEAU D,U           ; next multiple
    0x11, 0x83, 0x48, 0x00,            // 1031        CMPU #$4800
    0x25, 0xF4,                        // 1035        BLO  MARK
    0x31, 0x21,                        // 1037 NEXT   LEAY 1,Y
    0x10, 0x8C, 0x00, 0x2E,            // 1039        CMPY #46
    0x25, 0xE1,                        // 103D        BLO  OUTER
    0x8E, 0x40, 0x00,                  // 103F        LDX  #$4000        ; count the primes
    0xCC, 0x00, 0x00,                  // 1042        LDD  #0
    0xDD, 0x00,                        // 1045        STD  <$00
    0xE6, 0x80,                        // 1047 COUNT  LDB  ,X+
    0x4F,                              // 1049        CLRA
    0xD3, 0x00,                        // 104A        ADDD <$00
    0xDD, 0x00,                        // 104C        STD  <$00
    0x8C, 0x48, 0x00,                  // 104E        CMPX #$4800
    0x26, 0xF4,                        // 1051        BNE  COUNT
    0x8E, 0x40, 0x00,                  // 1053        LDX  #$4000        ; CRC of the first 256 flags
    0xBD, 0x10, 0x67,                  // 1056        JSR  CRC
    0xFD, 0x21, 0x00,                  // 1059        STD  $2100         ; results
    0xDC, 0x00,                        // 105C        LDD  <$00
    0xFD, 0x21, 0x02,                  // 105E        STD  $2102
    0x7C, 0x21, 0x04,                  // 1061        INC  $2104         ; passes
    0x7E, 0x10, 0x00,                  // 1064        JMP  START
    0x34, 0x20,                        // 1067 CRC    PSHS Y
    0xCC, 0xFF, 0xFF,                  // 1069        LDD  #$FFFF
    0xDD, 0x02,                        // 106C        STD  <$02
    0xA6, 0x80,                        // 106E BYTE   LDA  ,X+
    0x98, 0x02,                        // 1070        EORA <$02
    0x97, 0x02,                        // 1072        STA  <$02
    0xC6, 0x08,                        // 1074        LDB  #8
    0xD7, 0x04,                        // 1076        STB  <$04
    0xDC, 0x02,                        // 1078 BIT    LDD  <$02
    0x58,                              // 107A        ASLB
    0x49,                              // 107B        ROLA
    0x24, 0x04,                        // 107C        BCC  NOXOR
    0x88, 0x10,                        // 107E        EORA #$10
    0xC8, 0x21,                        // 1080        EORB #$21
    0xDD, 0x02,                        // 1082 NOXOR  STD  <$02
    0x0A, 0x04,                        // 1084        DEC  <$04
    0x26, 0xF0,                        // 1086        BNE  BIT
    0x8C, 0x41, 0x00,                  // 1088        CMPX #$4100
    0x26, 0xE1,                        // 108B        BNE  BYTE
    0xDC, 0x02,                        // 108D        LDD  <$02
    0x35, 0xA0,                        // 108F        PULS Y,PC
};

// The program's expected results, computed here without the CPU.
struct expected_results {
    uint16_t crc;
    uint16_t primes;
};

expected_results compute_expected() {
    uint8_t flags[2048];
    std::memset(flags, 1, sizeof flags);
    flags[0] = flags[1] = 0;
    for (int i = 2; i * i < 2048; ++i)
        if (flags[i])
            for (int j = i * i; j < 2048; j += i) flags[j] = 0;
    uint16_t primes = 0;
    for (uint8_t f : flags) primes = uint16_t(primes + f);
    uint16_t crc = 0xFFFF;
    for (int k = 0; k < 256; ++k) {
        crc = uint16_t(crc ^ flags[k] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return {crc, primes};
}

void load_program() {
    std::memset(flat_memory, 0, sizeof flat_memory);
    std::memcpy(&flat_memory[PROGRAM], program, sizeof program);
    flat_memory[VECTOR_RESET] = PROGRAM >> 8;
    flat_memory[VECTOR_RESET + 1] = PROGRAM & 0xFF;
    flat_listen_writes(0, 0, nullptr);
    cpu_reset_flat();
}

uint16_t flat_word(uint16_t address) { return uint16_t(flat_memory[address] << 8 | flat_memory[address + 1]); }

void BM_cpu_flat_sieve_crc(benchmark::State& state) {
    load_program();
    // One whole pass first, to check that the program computes what it should.
    while (flat_memory[RESULT_PASSES] == 0) cpu_step_flat(0, 0);
    const expected_results expected = compute_expected();
    if (flat_word(RESULT_PRIMES) != expected.primes || flat_word(RESULT_CRC) != expected.crc) {
        state.SkipWithError("the benchmark program computed wrong results");
        return;
    }
    int64_t cycles = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) cycles += cpu_step_flat(0, 0);
    }
    benchmark::DoNotOptimize(cpu);
    state.counters["cycles_per_second"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_cpu_flat_sieve_crc)->Unit(benchmark::kMillisecond);

}  // namespace
