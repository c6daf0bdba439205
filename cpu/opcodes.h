// The MC6809 opcode map as the console's CPU decodes it: one table per page
// (page 0; page 1 behind the 0x10 prefix; page 2 behind the 0x11 prefix),
// 256 entries each, giving the mnemonic, the addressing mode of the operand
// bytes that follow the opcode, and the base cycle count.
//
// Base cycles are the MC6809 datasheet's, with these points where this CPU
// decides: SYNC costs 2 (the wait itself is counted elsewhere), CWAI costs 16
// (4 plus the 12 bytes it stacks), long conditional branches are listed at
// their not-taken count 5 (6 when taken) and 0x10 0x20, which always
// branches, at 6. Indexed instructions add the post-byte's extra cycles,
// PSHS/PULS/PSHU/PULU add one cycle per byte moved and RTI costs 15 when
// the entire state was stacked.
//
// Undefined opcodes are marked with opcode_mode::undefined and mnemonic "???".
// The 0x10 and 0x11 entries of page 0 are the page prefixes; prefix bytes on
// pages 1 and 2 are undefined there. Aliases (LSL for ASL, BHS/BLO for
// BCC/BCS) are the assembler's business: each opcode has one name here.
//
// Shared by the disassembler, the assembler, the CPU tests' messages and the
// runner's trace. The CPU's own dispatch does not read these tables.
#pragma once

#include <cstdint>

enum class opcode_mode : uint8_t {
    undefined,        // no instruction: the CPU reports the opcode and goes on
    prefix,           // 0x10 / 0x11 on page 0: the next byte is looked up on page 1 / 2
    inherent,         // no operand bytes
    immediate8,       // one operand byte (#n); also ORCC, ANDCC, CWAI
    immediate16,      // two operand bytes, high byte first
    direct,           // one byte: the low half of the address, DP the high half
    extended,         // two bytes: the address, high byte first
    indexed,          // a post-byte and 0, 1 or 2 offset bytes
    relative8,        // a signed 8-bit offset from the next instruction
    relative16,       // a 16-bit offset from the next instruction
    register_pair,    // EXG, TFR: post-byte with two register codes
    register_list_s,  // PSHS, PULS: post-byte register mask, bit 6 = U
    register_list_u,  // PSHU, PULU: post-byte register mask, bit 6 = S
};

struct opcode_info {
    const char* mnemonic;  // upper case, as the datasheet spells it
    opcode_mode mode;      // addressing mode of the operand bytes
    uint8_t cycles;        // base cycles (see above for the additions)
};

inline constexpr opcode_info opcode_page0[256] = {
    // page 0 0x00-0x0F
    {"NEG",       opcode_mode::direct,            6},  // 00
    {"???",       opcode_mode::undefined,         0},  // 01
    {"???",       opcode_mode::undefined,         0},  // 02
    {"COM",       opcode_mode::direct,            6},  // 03
    {"LSR",       opcode_mode::direct,            6},  // 04
    {"???",       opcode_mode::undefined,         0},  // 05
    {"ROR",       opcode_mode::direct,            6},  // 06
    {"ASR",       opcode_mode::direct,            6},  // 07
    {"ASL",       opcode_mode::direct,            6},  // 08
    {"ROL",       opcode_mode::direct,            6},  // 09
    {"DEC",       opcode_mode::direct,            6},  // 0A
    {"???",       opcode_mode::undefined,         0},  // 0B
    {"INC",       opcode_mode::direct,            6},  // 0C
    {"TST",       opcode_mode::direct,            6},  // 0D
    {"JMP",       opcode_mode::direct,            3},  // 0E
    {"CLR",       opcode_mode::direct,            6},  // 0F
    // page 0 0x10-0x1F
    {"(page 1)",  opcode_mode::prefix,            0},  // 10
    {"(page 2)",  opcode_mode::prefix,            0},  // 11
    {"NOP",       opcode_mode::inherent,          2},  // 12
    {"SYNC",      opcode_mode::inherent,          2},  // 13
    {"???",       opcode_mode::undefined,         0},  // 14
    {"???",       opcode_mode::undefined,         0},  // 15
    {"LBRA",      opcode_mode::relative16,        5},  // 16
    {"LBSR",      opcode_mode::relative16,        9},  // 17
    {"???",       opcode_mode::undefined,         0},  // 18
    {"DAA",       opcode_mode::inherent,          2},  // 19
    {"ORCC",      opcode_mode::immediate8,        3},  // 1A
    {"???",       opcode_mode::undefined,         0},  // 1B
    {"ANDCC",     opcode_mode::immediate8,        3},  // 1C
    {"SEX",       opcode_mode::inherent,          2},  // 1D
    {"EXG",       opcode_mode::register_pair,     8},  // 1E
    {"TFR",       opcode_mode::register_pair,     6},  // 1F
    // page 0 0x20-0x2F
    {"BRA",       opcode_mode::relative8,         3},  // 20
    {"BRN",       opcode_mode::relative8,         3},  // 21
    {"BHI",       opcode_mode::relative8,         3},  // 22
    {"BLS",       opcode_mode::relative8,         3},  // 23
    {"BCC",       opcode_mode::relative8,         3},  // 24
    {"BCS",       opcode_mode::relative8,         3},  // 25
    {"BNE",       opcode_mode::relative8,         3},  // 26
    {"BEQ",       opcode_mode::relative8,         3},  // 27
    {"BVC",       opcode_mode::relative8,         3},  // 28
    {"BVS",       opcode_mode::relative8,         3},  // 29
    {"BPL",       opcode_mode::relative8,         3},  // 2A
    {"BMI",       opcode_mode::relative8,         3},  // 2B
    {"BGE",       opcode_mode::relative8,         3},  // 2C
    {"BLT",       opcode_mode::relative8,         3},  // 2D
    {"BGT",       opcode_mode::relative8,         3},  // 2E
    {"BLE",       opcode_mode::relative8,         3},  // 2F
    // page 0 0x30-0x3F
    {"LEAX",      opcode_mode::indexed,           4},  // 30
    {"LEAY",      opcode_mode::indexed,           4},  // 31
    {"LEAS",      opcode_mode::indexed,           4},  // 32
    {"LEAU",      opcode_mode::indexed,           4},  // 33
    {"PSHS",      opcode_mode::register_list_s,   5},  // 34
    {"PULS",      opcode_mode::register_list_s,   5},  // 35
    {"PSHU",      opcode_mode::register_list_u,   5},  // 36
    {"PULU",      opcode_mode::register_list_u,   5},  // 37
    {"???",       opcode_mode::undefined,         0},  // 38
    {"RTS",       opcode_mode::inherent,          5},  // 39
    {"ABX",       opcode_mode::inherent,          3},  // 3A
    {"RTI",       opcode_mode::inherent,          6},  // 3B
    {"CWAI",      opcode_mode::immediate8,       16},  // 3C
    {"MUL",       opcode_mode::inherent,         11},  // 3D
    {"???",       opcode_mode::undefined,         0},  // 3E
    {"SWI",       opcode_mode::inherent,         19},  // 3F
    // page 0 0x40-0x4F
    {"NEGA",      opcode_mode::inherent,          2},  // 40
    {"???",       opcode_mode::undefined,         0},  // 41
    {"???",       opcode_mode::undefined,         0},  // 42
    {"COMA",      opcode_mode::inherent,          2},  // 43
    {"LSRA",      opcode_mode::inherent,          2},  // 44
    {"???",       opcode_mode::undefined,         0},  // 45
    {"RORA",      opcode_mode::inherent,          2},  // 46
    {"ASRA",      opcode_mode::inherent,          2},  // 47
    {"ASLA",      opcode_mode::inherent,          2},  // 48
    {"ROLA",      opcode_mode::inherent,          2},  // 49
    {"DECA",      opcode_mode::inherent,          2},  // 4A
    {"???",       opcode_mode::undefined,         0},  // 4B
    {"INCA",      opcode_mode::inherent,          2},  // 4C
    {"TSTA",      opcode_mode::inherent,          2},  // 4D
    {"???",       opcode_mode::undefined,         0},  // 4E
    {"CLRA",      opcode_mode::inherent,          2},  // 4F
    // page 0 0x50-0x5F
    {"NEGB",      opcode_mode::inherent,          2},  // 50
    {"???",       opcode_mode::undefined,         0},  // 51
    {"???",       opcode_mode::undefined,         0},  // 52
    {"COMB",      opcode_mode::inherent,          2},  // 53
    {"LSRB",      opcode_mode::inherent,          2},  // 54
    {"???",       opcode_mode::undefined,         0},  // 55
    {"RORB",      opcode_mode::inherent,          2},  // 56
    {"ASRB",      opcode_mode::inherent,          2},  // 57
    {"ASLB",      opcode_mode::inherent,          2},  // 58
    {"ROLB",      opcode_mode::inherent,          2},  // 59
    {"DECB",      opcode_mode::inherent,          2},  // 5A
    {"???",       opcode_mode::undefined,         0},  // 5B
    {"INCB",      opcode_mode::inherent,          2},  // 5C
    {"TSTB",      opcode_mode::inherent,          2},  // 5D
    {"???",       opcode_mode::undefined,         0},  // 5E
    {"CLRB",      opcode_mode::inherent,          2},  // 5F
    // page 0 0x60-0x6F
    {"NEG",       opcode_mode::indexed,           6},  // 60
    {"???",       opcode_mode::undefined,         0},  // 61
    {"???",       opcode_mode::undefined,         0},  // 62
    {"COM",       opcode_mode::indexed,           6},  // 63
    {"LSR",       opcode_mode::indexed,           6},  // 64
    {"???",       opcode_mode::undefined,         0},  // 65
    {"ROR",       opcode_mode::indexed,           6},  // 66
    {"ASR",       opcode_mode::indexed,           6},  // 67
    {"ASL",       opcode_mode::indexed,           6},  // 68
    {"ROL",       opcode_mode::indexed,           6},  // 69
    {"DEC",       opcode_mode::indexed,           6},  // 6A
    {"???",       opcode_mode::undefined,         0},  // 6B
    {"INC",       opcode_mode::indexed,           6},  // 6C
    {"TST",       opcode_mode::indexed,           6},  // 6D
    {"JMP",       opcode_mode::indexed,           3},  // 6E
    {"CLR",       opcode_mode::indexed,           6},  // 6F
    // page 0 0x70-0x7F
    {"NEG",       opcode_mode::extended,          7},  // 70
    {"???",       opcode_mode::undefined,         0},  // 71
    {"???",       opcode_mode::undefined,         0},  // 72
    {"COM",       opcode_mode::extended,          7},  // 73
    {"LSR",       opcode_mode::extended,          7},  // 74
    {"???",       opcode_mode::undefined,         0},  // 75
    {"ROR",       opcode_mode::extended,          7},  // 76
    {"ASR",       opcode_mode::extended,          7},  // 77
    {"ASL",       opcode_mode::extended,          7},  // 78
    {"ROL",       opcode_mode::extended,          7},  // 79
    {"DEC",       opcode_mode::extended,          7},  // 7A
    {"???",       opcode_mode::undefined,         0},  // 7B
    {"INC",       opcode_mode::extended,          7},  // 7C
    {"TST",       opcode_mode::extended,          7},  // 7D
    {"JMP",       opcode_mode::extended,          4},  // 7E
    {"CLR",       opcode_mode::extended,          7},  // 7F
    // page 0 0x80-0x8F
    {"SUBA",      opcode_mode::immediate8,        2},  // 80
    {"CMPA",      opcode_mode::immediate8,        2},  // 81
    {"SBCA",      opcode_mode::immediate8,        2},  // 82
    {"SUBD",      opcode_mode::immediate16,       4},  // 83
    {"ANDA",      opcode_mode::immediate8,        2},  // 84
    {"BITA",      opcode_mode::immediate8,        2},  // 85
    {"LDA",       opcode_mode::immediate8,        2},  // 86
    {"???",       opcode_mode::undefined,         0},  // 87
    {"EORA",      opcode_mode::immediate8,        2},  // 88
    {"ADCA",      opcode_mode::immediate8,        2},  // 89
    {"ORA",       opcode_mode::immediate8,        2},  // 8A
    {"ADDA",      opcode_mode::immediate8,        2},  // 8B
    {"CMPX",      opcode_mode::immediate16,       4},  // 8C
    {"BSR",       opcode_mode::relative8,         7},  // 8D
    {"LDX",       opcode_mode::immediate16,       3},  // 8E
    {"???",       opcode_mode::undefined,         0},  // 8F
    // page 0 0x90-0x9F
    {"SUBA",      opcode_mode::direct,            4},  // 90
    {"CMPA",      opcode_mode::direct,            4},  // 91
    {"SBCA",      opcode_mode::direct,            4},  // 92
    {"SUBD",      opcode_mode::direct,            6},  // 93
    {"ANDA",      opcode_mode::direct,            4},  // 94
    {"BITA",      opcode_mode::direct,            4},  // 95
    {"LDA",       opcode_mode::direct,            4},  // 96
    {"STA",       opcode_mode::direct,            4},  // 97
    {"EORA",      opcode_mode::direct,            4},  // 98
    {"ADCA",      opcode_mode::direct,            4},  // 99
    {"ORA",       opcode_mode::direct,            4},  // 9A
    {"ADDA",      opcode_mode::direct,            4},  // 9B
    {"CMPX",      opcode_mode::direct,            6},  // 9C
    {"JSR",       opcode_mode::direct,            7},  // 9D
    {"LDX",       opcode_mode::direct,            5},  // 9E
    {"STX",       opcode_mode::direct,            5},  // 9F
    // page 0 0xA0-0xAF
    {"SUBA",      opcode_mode::indexed,           4},  // A0
    {"CMPA",      opcode_mode::indexed,           4},  // A1
    {"SBCA",      opcode_mode::indexed,           4},  // A2
    {"SUBD",      opcode_mode::indexed,           6},  // A3
    {"ANDA",      opcode_mode::indexed,           4},  // A4
    {"BITA",      opcode_mode::indexed,           4},  // A5
    {"LDA",       opcode_mode::indexed,           4},  // A6
    {"STA",       opcode_mode::indexed,           4},  // A7
    {"EORA",      opcode_mode::indexed,           4},  // A8
    {"ADCA",      opcode_mode::indexed,           4},  // A9
    {"ORA",       opcode_mode::indexed,           4},  // AA
    {"ADDA",      opcode_mode::indexed,           4},  // AB
    {"CMPX",      opcode_mode::indexed,           6},  // AC
    {"JSR",       opcode_mode::indexed,           7},  // AD
    {"LDX",       opcode_mode::indexed,           5},  // AE
    {"STX",       opcode_mode::indexed,           5},  // AF
    // page 0 0xB0-0xBF
    {"SUBA",      opcode_mode::extended,          5},  // B0
    {"CMPA",      opcode_mode::extended,          5},  // B1
    {"SBCA",      opcode_mode::extended,          5},  // B2
    {"SUBD",      opcode_mode::extended,          7},  // B3
    {"ANDA",      opcode_mode::extended,          5},  // B4
    {"BITA",      opcode_mode::extended,          5},  // B5
    {"LDA",       opcode_mode::extended,          5},  // B6
    {"STA",       opcode_mode::extended,          5},  // B7
    {"EORA",      opcode_mode::extended,          5},  // B8
    {"ADCA",      opcode_mode::extended,          5},  // B9
    {"ORA",       opcode_mode::extended,          5},  // BA
    {"ADDA",      opcode_mode::extended,          5},  // BB
    {"CMPX",      opcode_mode::extended,          7},  // BC
    {"JSR",       opcode_mode::extended,          8},  // BD
    {"LDX",       opcode_mode::extended,          6},  // BE
    {"STX",       opcode_mode::extended,          6},  // BF
    // page 0 0xC0-0xCF
    {"SUBB",      opcode_mode::immediate8,        2},  // C0
    {"CMPB",      opcode_mode::immediate8,        2},  // C1
    {"SBCB",      opcode_mode::immediate8,        2},  // C2
    {"ADDD",      opcode_mode::immediate16,       4},  // C3
    {"ANDB",      opcode_mode::immediate8,        2},  // C4
    {"BITB",      opcode_mode::immediate8,        2},  // C5
    {"LDB",       opcode_mode::immediate8,        2},  // C6
    {"???",       opcode_mode::undefined,         0},  // C7
    {"EORB",      opcode_mode::immediate8,        2},  // C8
    {"ADCB",      opcode_mode::immediate8,        2},  // C9
    {"ORB",       opcode_mode::immediate8,        2},  // CA
    {"ADDB",      opcode_mode::immediate8,        2},  // CB
    {"LDD",       opcode_mode::immediate16,       3},  // CC
    {"???",       opcode_mode::undefined,         0},  // CD
    {"LDU",       opcode_mode::immediate16,       3},  // CE
    {"???",       opcode_mode::undefined,         0},  // CF
    // page 0 0xD0-0xDF
    {"SUBB",      opcode_mode::direct,            4},  // D0
    {"CMPB",      opcode_mode::direct,            4},  // D1
    {"SBCB",      opcode_mode::direct,            4},  // D2
    {"ADDD",      opcode_mode::direct,            6},  // D3
    {"ANDB",      opcode_mode::direct,            4},  // D4
    {"BITB",      opcode_mode::direct,            4},  // D5
    {"LDB",       opcode_mode::direct,            4},  // D6
    {"STB",       opcode_mode::direct,            4},  // D7
    {"EORB",      opcode_mode::direct,            4},  // D8
    {"ADCB",      opcode_mode::direct,            4},  // D9
    {"ORB",       opcode_mode::direct,            4},  // DA
    {"ADDB",      opcode_mode::direct,            4},  // DB
    {"LDD",       opcode_mode::direct,            5},  // DC
    {"STD",       opcode_mode::direct,            5},  // DD
    {"LDU",       opcode_mode::direct,            5},  // DE
    {"STU",       opcode_mode::direct,            5},  // DF
    // page 0 0xE0-0xEF
    {"SUBB",      opcode_mode::indexed,           4},  // E0
    {"CMPB",      opcode_mode::indexed,           4},  // E1
    {"SBCB",      opcode_mode::indexed,           4},  // E2
    {"ADDD",      opcode_mode::indexed,           6},  // E3
    {"ANDB",      opcode_mode::indexed,           4},  // E4
    {"BITB",      opcode_mode::indexed,           4},  // E5
    {"LDB",       opcode_mode::indexed,           4},  // E6
    {"STB",       opcode_mode::indexed,           4},  // E7
    {"EORB",      opcode_mode::indexed,           4},  // E8
    {"ADCB",      opcode_mode::indexed,           4},  // E9
    {"ORB",       opcode_mode::indexed,           4},  // EA
    {"ADDB",      opcode_mode::indexed,           4},  // EB
    {"LDD",       opcode_mode::indexed,           5},  // EC
    {"STD",       opcode_mode::indexed,           5},  // ED
    {"LDU",       opcode_mode::indexed,           5},  // EE
    {"STU",       opcode_mode::indexed,           5},  // EF
    // page 0 0xF0-0xFF
    {"SUBB",      opcode_mode::extended,          5},  // F0
    {"CMPB",      opcode_mode::extended,          5},  // F1
    {"SBCB",      opcode_mode::extended,          5},  // F2
    {"ADDD",      opcode_mode::extended,          7},  // F3
    {"ANDB",      opcode_mode::extended,          5},  // F4
    {"BITB",      opcode_mode::extended,          5},  // F5
    {"LDB",       opcode_mode::extended,          5},  // F6
    {"STB",       opcode_mode::extended,          5},  // F7
    {"EORB",      opcode_mode::extended,          5},  // F8
    {"ADCB",      opcode_mode::extended,          5},  // F9
    {"ORB",       opcode_mode::extended,          5},  // FA
    {"ADDB",      opcode_mode::extended,          5},  // FB
    {"LDD",       opcode_mode::extended,          6},  // FC
    {"STD",       opcode_mode::extended,          6},  // FD
    {"LDU",       opcode_mode::extended,          6},  // FE
    {"STU",       opcode_mode::extended,          6},  // FF
};

inline constexpr opcode_info opcode_page1[256] = {
    // page 1 (0x10 prefix) 0x00-0x0F
    {"???",       opcode_mode::undefined,         0},  // 00
    {"???",       opcode_mode::undefined,         0},  // 01
    {"???",       opcode_mode::undefined,         0},  // 02
    {"???",       opcode_mode::undefined,         0},  // 03
    {"???",       opcode_mode::undefined,         0},  // 04
    {"???",       opcode_mode::undefined,         0},  // 05
    {"???",       opcode_mode::undefined,         0},  // 06
    {"???",       opcode_mode::undefined,         0},  // 07
    {"???",       opcode_mode::undefined,         0},  // 08
    {"???",       opcode_mode::undefined,         0},  // 09
    {"???",       opcode_mode::undefined,         0},  // 0A
    {"???",       opcode_mode::undefined,         0},  // 0B
    {"???",       opcode_mode::undefined,         0},  // 0C
    {"???",       opcode_mode::undefined,         0},  // 0D
    {"???",       opcode_mode::undefined,         0},  // 0E
    {"???",       opcode_mode::undefined,         0},  // 0F
    // page 1 (0x10 prefix) 0x10-0x1F
    {"???",       opcode_mode::undefined,         0},  // 10
    {"???",       opcode_mode::undefined,         0},  // 11
    {"???",       opcode_mode::undefined,         0},  // 12
    {"???",       opcode_mode::undefined,         0},  // 13
    {"???",       opcode_mode::undefined,         0},  // 14
    {"???",       opcode_mode::undefined,         0},  // 15
    {"???",       opcode_mode::undefined,         0},  // 16
    {"???",       opcode_mode::undefined,         0},  // 17
    {"???",       opcode_mode::undefined,         0},  // 18
    {"???",       opcode_mode::undefined,         0},  // 19
    {"???",       opcode_mode::undefined,         0},  // 1A
    {"???",       opcode_mode::undefined,         0},  // 1B
    {"???",       opcode_mode::undefined,         0},  // 1C
    {"???",       opcode_mode::undefined,         0},  // 1D
    {"???",       opcode_mode::undefined,         0},  // 1E
    {"???",       opcode_mode::undefined,         0},  // 1F
    // page 1 (0x10 prefix) 0x20-0x2F
    {"LBRA",      opcode_mode::relative16,        6},  // 20
    {"LBRN",      opcode_mode::relative16,        5},  // 21
    {"LBHI",      opcode_mode::relative16,        5},  // 22
    {"LBLS",      opcode_mode::relative16,        5},  // 23
    {"LBCC",      opcode_mode::relative16,        5},  // 24
    {"LBCS",      opcode_mode::relative16,        5},  // 25
    {"LBNE",      opcode_mode::relative16,        5},  // 26
    {"LBEQ",      opcode_mode::relative16,        5},  // 27
    {"LBVC",      opcode_mode::relative16,        5},  // 28
    {"LBVS",      opcode_mode::relative16,        5},  // 29
    {"LBPL",      opcode_mode::relative16,        5},  // 2A
    {"LBMI",      opcode_mode::relative16,        5},  // 2B
    {"LBGE",      opcode_mode::relative16,        5},  // 2C
    {"LBLT",      opcode_mode::relative16,        5},  // 2D
    {"LBGT",      opcode_mode::relative16,        5},  // 2E
    {"LBLE",      opcode_mode::relative16,        5},  // 2F
    // page 1 (0x10 prefix) 0x30-0x3F
    {"???",       opcode_mode::undefined,         0},  // 30
    {"???",       opcode_mode::undefined,         0},  // 31
    {"???",       opcode_mode::undefined,         0},  // 32
    {"???",       opcode_mode::undefined,         0},  // 33
    {"???",       opcode_mode::undefined,         0},  // 34
    {"???",       opcode_mode::undefined,         0},  // 35
    {"???",       opcode_mode::undefined,         0},  // 36
    {"???",       opcode_mode::undefined,         0},  // 37
    {"???",       opcode_mode::undefined,         0},  // 38
    {"???",       opcode_mode::undefined,         0},  // 39
    {"???",       opcode_mode::undefined,         0},  // 3A
    {"???",       opcode_mode::undefined,         0},  // 3B
    {"???",       opcode_mode::undefined,         0},  // 3C
    {"???",       opcode_mode::undefined,         0},  // 3D
    {"???",       opcode_mode::undefined,         0},  // 3E
    {"SWI2",      opcode_mode::inherent,         20},  // 3F
    // page 1 (0x10 prefix) 0x40-0x4F
    {"???",       opcode_mode::undefined,         0},  // 40
    {"???",       opcode_mode::undefined,         0},  // 41
    {"???",       opcode_mode::undefined,         0},  // 42
    {"???",       opcode_mode::undefined,         0},  // 43
    {"???",       opcode_mode::undefined,         0},  // 44
    {"???",       opcode_mode::undefined,         0},  // 45
    {"???",       opcode_mode::undefined,         0},  // 46
    {"???",       opcode_mode::undefined,         0},  // 47
    {"???",       opcode_mode::undefined,         0},  // 48
    {"???",       opcode_mode::undefined,         0},  // 49
    {"???",       opcode_mode::undefined,         0},  // 4A
    {"???",       opcode_mode::undefined,         0},  // 4B
    {"???",       opcode_mode::undefined,         0},  // 4C
    {"???",       opcode_mode::undefined,         0},  // 4D
    {"???",       opcode_mode::undefined,         0},  // 4E
    {"???",       opcode_mode::undefined,         0},  // 4F
    // page 1 (0x10 prefix) 0x50-0x5F
    {"???",       opcode_mode::undefined,         0},  // 50
    {"???",       opcode_mode::undefined,         0},  // 51
    {"???",       opcode_mode::undefined,         0},  // 52
    {"???",       opcode_mode::undefined,         0},  // 53
    {"???",       opcode_mode::undefined,         0},  // 54
    {"???",       opcode_mode::undefined,         0},  // 55
    {"???",       opcode_mode::undefined,         0},  // 56
    {"???",       opcode_mode::undefined,         0},  // 57
    {"???",       opcode_mode::undefined,         0},  // 58
    {"???",       opcode_mode::undefined,         0},  // 59
    {"???",       opcode_mode::undefined,         0},  // 5A
    {"???",       opcode_mode::undefined,         0},  // 5B
    {"???",       opcode_mode::undefined,         0},  // 5C
    {"???",       opcode_mode::undefined,         0},  // 5D
    {"???",       opcode_mode::undefined,         0},  // 5E
    {"???",       opcode_mode::undefined,         0},  // 5F
    // page 1 (0x10 prefix) 0x60-0x6F
    {"???",       opcode_mode::undefined,         0},  // 60
    {"???",       opcode_mode::undefined,         0},  // 61
    {"???",       opcode_mode::undefined,         0},  // 62
    {"???",       opcode_mode::undefined,         0},  // 63
    {"???",       opcode_mode::undefined,         0},  // 64
    {"???",       opcode_mode::undefined,         0},  // 65
    {"???",       opcode_mode::undefined,         0},  // 66
    {"???",       opcode_mode::undefined,         0},  // 67
    {"???",       opcode_mode::undefined,         0},  // 68
    {"???",       opcode_mode::undefined,         0},  // 69
    {"???",       opcode_mode::undefined,         0},  // 6A
    {"???",       opcode_mode::undefined,         0},  // 6B
    {"???",       opcode_mode::undefined,         0},  // 6C
    {"???",       opcode_mode::undefined,         0},  // 6D
    {"???",       opcode_mode::undefined,         0},  // 6E
    {"???",       opcode_mode::undefined,         0},  // 6F
    // page 1 (0x10 prefix) 0x70-0x7F
    {"???",       opcode_mode::undefined,         0},  // 70
    {"???",       opcode_mode::undefined,         0},  // 71
    {"???",       opcode_mode::undefined,         0},  // 72
    {"???",       opcode_mode::undefined,         0},  // 73
    {"???",       opcode_mode::undefined,         0},  // 74
    {"???",       opcode_mode::undefined,         0},  // 75
    {"???",       opcode_mode::undefined,         0},  // 76
    {"???",       opcode_mode::undefined,         0},  // 77
    {"???",       opcode_mode::undefined,         0},  // 78
    {"???",       opcode_mode::undefined,         0},  // 79
    {"???",       opcode_mode::undefined,         0},  // 7A
    {"???",       opcode_mode::undefined,         0},  // 7B
    {"???",       opcode_mode::undefined,         0},  // 7C
    {"???",       opcode_mode::undefined,         0},  // 7D
    {"???",       opcode_mode::undefined,         0},  // 7E
    {"???",       opcode_mode::undefined,         0},  // 7F
    // page 1 (0x10 prefix) 0x80-0x8F
    {"???",       opcode_mode::undefined,         0},  // 80
    {"???",       opcode_mode::undefined,         0},  // 81
    {"???",       opcode_mode::undefined,         0},  // 82
    {"CMPD",      opcode_mode::immediate16,       5},  // 83
    {"???",       opcode_mode::undefined,         0},  // 84
    {"???",       opcode_mode::undefined,         0},  // 85
    {"???",       opcode_mode::undefined,         0},  // 86
    {"???",       opcode_mode::undefined,         0},  // 87
    {"???",       opcode_mode::undefined,         0},  // 88
    {"???",       opcode_mode::undefined,         0},  // 89
    {"???",       opcode_mode::undefined,         0},  // 8A
    {"???",       opcode_mode::undefined,         0},  // 8B
    {"CMPY",      opcode_mode::immediate16,       5},  // 8C
    {"???",       opcode_mode::undefined,         0},  // 8D
    {"LDY",       opcode_mode::immediate16,       4},  // 8E
    {"???",       opcode_mode::undefined,         0},  // 8F
    // page 1 (0x10 prefix) 0x90-0x9F
    {"???",       opcode_mode::undefined,         0},  // 90
    {"???",       opcode_mode::undefined,         0},  // 91
    {"???",       opcode_mode::undefined,         0},  // 92
    {"CMPD",      opcode_mode::direct,            7},  // 93
    {"???",       opcode_mode::undefined,         0},  // 94
    {"???",       opcode_mode::undefined,         0},  // 95
    {"???",       opcode_mode::undefined,         0},  // 96
    {"???",       opcode_mode::undefined,         0},  // 97
    {"???",       opcode_mode::undefined,         0},  // 98
    {"???",       opcode_mode::undefined,         0},  // 99
    {"???",       opcode_mode::undefined,         0},  // 9A
    {"???",       opcode_mode::undefined,         0},  // 9B
    {"CMPY",      opcode_mode::direct,            7},  // 9C
    {"???",       opcode_mode::undefined,         0},  // 9D
    {"LDY",       opcode_mode::direct,            6},  // 9E
    {"STY",       opcode_mode::direct,            6},  // 9F
    // page 1 (0x10 prefix) 0xA0-0xAF
    {"???",       opcode_mode::undefined,         0},  // A0
    {"???",       opcode_mode::undefined,         0},  // A1
    {"???",       opcode_mode::undefined,         0},  // A2
    {"CMPD",      opcode_mode::indexed,           7},  // A3
    {"???",       opcode_mode::undefined,         0},  // A4
    {"???",       opcode_mode::undefined,         0},  // A5
    {"???",       opcode_mode::undefined,         0},  // A6
    {"???",       opcode_mode::undefined,         0},  // A7
    {"???",       opcode_mode::undefined,         0},  // A8
    {"???",       opcode_mode::undefined,         0},  // A9
    {"???",       opcode_mode::undefined,         0},  // AA
    {"???",       opcode_mode::undefined,         0},  // AB
    {"CMPY",      opcode_mode::indexed,           7},  // AC
    {"???",       opcode_mode::undefined,         0},  // AD
    {"LDY",       opcode_mode::indexed,           6},  // AE
    {"STY",       opcode_mode::indexed,           6},  // AF
    // page 1 (0x10 prefix) 0xB0-0xBF
    {"???",       opcode_mode::undefined,         0},  // B0
    {"???",       opcode_mode::undefined,         0},  // B1
    {"???",       opcode_mode::undefined,         0},  // B2
    {"CMPD",      opcode_mode::extended,          8},  // B3
    {"???",       opcode_mode::undefined,         0},  // B4
    {"???",       opcode_mode::undefined,         0},  // B5
    {"???",       opcode_mode::undefined,         0},  // B6
    {"???",       opcode_mode::undefined,         0},  // B7
    {"???",       opcode_mode::undefined,         0},  // B8
    {"???",       opcode_mode::undefined,         0},  // B9
    {"???",       opcode_mode::undefined,         0},  // BA
    {"???",       opcode_mode::undefined,         0},  // BB
    {"CMPY",      opcode_mode::extended,          8},  // BC
    {"???",       opcode_mode::undefined,         0},  // BD
    {"LDY",       opcode_mode::extended,          7},  // BE
    {"STY",       opcode_mode::extended,          7},  // BF
    // page 1 (0x10 prefix) 0xC0-0xCF
    {"???",       opcode_mode::undefined,         0},  // C0
    {"???",       opcode_mode::undefined,         0},  // C1
    {"???",       opcode_mode::undefined,         0},  // C2
    {"???",       opcode_mode::undefined,         0},  // C3
    {"???",       opcode_mode::undefined,         0},  // C4
    {"???",       opcode_mode::undefined,         0},  // C5
    {"???",       opcode_mode::undefined,         0},  // C6
    {"???",       opcode_mode::undefined,         0},  // C7
    {"???",       opcode_mode::undefined,         0},  // C8
    {"???",       opcode_mode::undefined,         0},  // C9
    {"???",       opcode_mode::undefined,         0},  // CA
    {"???",       opcode_mode::undefined,         0},  // CB
    {"???",       opcode_mode::undefined,         0},  // CC
    {"???",       opcode_mode::undefined,         0},  // CD
    {"LDS",       opcode_mode::immediate16,       4},  // CE
    {"???",       opcode_mode::undefined,         0},  // CF
    // page 1 (0x10 prefix) 0xD0-0xDF
    {"???",       opcode_mode::undefined,         0},  // D0
    {"???",       opcode_mode::undefined,         0},  // D1
    {"???",       opcode_mode::undefined,         0},  // D2
    {"???",       opcode_mode::undefined,         0},  // D3
    {"???",       opcode_mode::undefined,         0},  // D4
    {"???",       opcode_mode::undefined,         0},  // D5
    {"???",       opcode_mode::undefined,         0},  // D6
    {"???",       opcode_mode::undefined,         0},  // D7
    {"???",       opcode_mode::undefined,         0},  // D8
    {"???",       opcode_mode::undefined,         0},  // D9
    {"???",       opcode_mode::undefined,         0},  // DA
    {"???",       opcode_mode::undefined,         0},  // DB
    {"???",       opcode_mode::undefined,         0},  // DC
    {"???",       opcode_mode::undefined,         0},  // DD
    {"LDS",       opcode_mode::direct,            6},  // DE
    {"STS",       opcode_mode::direct,            6},  // DF
    // page 1 (0x10 prefix) 0xE0-0xEF
    {"???",       opcode_mode::undefined,         0},  // E0
    {"???",       opcode_mode::undefined,         0},  // E1
    {"???",       opcode_mode::undefined,         0},  // E2
    {"???",       opcode_mode::undefined,         0},  // E3
    {"???",       opcode_mode::undefined,         0},  // E4
    {"???",       opcode_mode::undefined,         0},  // E5
    {"???",       opcode_mode::undefined,         0},  // E6
    {"???",       opcode_mode::undefined,         0},  // E7
    {"???",       opcode_mode::undefined,         0},  // E8
    {"???",       opcode_mode::undefined,         0},  // E9
    {"???",       opcode_mode::undefined,         0},  // EA
    {"???",       opcode_mode::undefined,         0},  // EB
    {"???",       opcode_mode::undefined,         0},  // EC
    {"???",       opcode_mode::undefined,         0},  // ED
    {"LDS",       opcode_mode::indexed,           6},  // EE
    {"STS",       opcode_mode::indexed,           6},  // EF
    // page 1 (0x10 prefix) 0xF0-0xFF
    {"???",       opcode_mode::undefined,         0},  // F0
    {"???",       opcode_mode::undefined,         0},  // F1
    {"???",       opcode_mode::undefined,         0},  // F2
    {"???",       opcode_mode::undefined,         0},  // F3
    {"???",       opcode_mode::undefined,         0},  // F4
    {"???",       opcode_mode::undefined,         0},  // F5
    {"???",       opcode_mode::undefined,         0},  // F6
    {"???",       opcode_mode::undefined,         0},  // F7
    {"???",       opcode_mode::undefined,         0},  // F8
    {"???",       opcode_mode::undefined,         0},  // F9
    {"???",       opcode_mode::undefined,         0},  // FA
    {"???",       opcode_mode::undefined,         0},  // FB
    {"???",       opcode_mode::undefined,         0},  // FC
    {"???",       opcode_mode::undefined,         0},  // FD
    {"LDS",       opcode_mode::extended,          7},  // FE
    {"STS",       opcode_mode::extended,          7},  // FF
};

inline constexpr opcode_info opcode_page2[256] = {
    // page 2 (0x11 prefix) 0x00-0x0F
    {"???",       opcode_mode::undefined,         0},  // 00
    {"???",       opcode_mode::undefined,         0},  // 01
    {"???",       opcode_mode::undefined,         0},  // 02
    {"???",       opcode_mode::undefined,         0},  // 03
    {"???",       opcode_mode::undefined,         0},  // 04
    {"???",       opcode_mode::undefined,         0},  // 05
    {"???",       opcode_mode::undefined,         0},  // 06
    {"???",       opcode_mode::undefined,         0},  // 07
    {"???",       opcode_mode::undefined,         0},  // 08
    {"???",       opcode_mode::undefined,         0},  // 09
    {"???",       opcode_mode::undefined,         0},  // 0A
    {"???",       opcode_mode::undefined,         0},  // 0B
    {"???",       opcode_mode::undefined,         0},  // 0C
    {"???",       opcode_mode::undefined,         0},  // 0D
    {"???",       opcode_mode::undefined,         0},  // 0E
    {"???",       opcode_mode::undefined,         0},  // 0F
    // page 2 (0x11 prefix) 0x10-0x1F
    {"???",       opcode_mode::undefined,         0},  // 10
    {"???",       opcode_mode::undefined,         0},  // 11
    {"???",       opcode_mode::undefined,         0},  // 12
    {"???",       opcode_mode::undefined,         0},  // 13
    {"???",       opcode_mode::undefined,         0},  // 14
    {"???",       opcode_mode::undefined,         0},  // 15
    {"???",       opcode_mode::undefined,         0},  // 16
    {"???",       opcode_mode::undefined,         0},  // 17
    {"???",       opcode_mode::undefined,         0},  // 18
    {"???",       opcode_mode::undefined,         0},  // 19
    {"???",       opcode_mode::undefined,         0},  // 1A
    {"???",       opcode_mode::undefined,         0},  // 1B
    {"???",       opcode_mode::undefined,         0},  // 1C
    {"???",       opcode_mode::undefined,         0},  // 1D
    {"???",       opcode_mode::undefined,         0},  // 1E
    {"???",       opcode_mode::undefined,         0},  // 1F
    // page 2 (0x11 prefix) 0x20-0x2F
    {"???",       opcode_mode::undefined,         0},  // 20
    {"???",       opcode_mode::undefined,         0},  // 21
    {"???",       opcode_mode::undefined,         0},  // 22
    {"???",       opcode_mode::undefined,         0},  // 23
    {"???",       opcode_mode::undefined,         0},  // 24
    {"???",       opcode_mode::undefined,         0},  // 25
    {"???",       opcode_mode::undefined,         0},  // 26
    {"???",       opcode_mode::undefined,         0},  // 27
    {"???",       opcode_mode::undefined,         0},  // 28
    {"???",       opcode_mode::undefined,         0},  // 29
    {"???",       opcode_mode::undefined,         0},  // 2A
    {"???",       opcode_mode::undefined,         0},  // 2B
    {"???",       opcode_mode::undefined,         0},  // 2C
    {"???",       opcode_mode::undefined,         0},  // 2D
    {"???",       opcode_mode::undefined,         0},  // 2E
    {"???",       opcode_mode::undefined,         0},  // 2F
    // page 2 (0x11 prefix) 0x30-0x3F
    {"???",       opcode_mode::undefined,         0},  // 30
    {"???",       opcode_mode::undefined,         0},  // 31
    {"???",       opcode_mode::undefined,         0},  // 32
    {"???",       opcode_mode::undefined,         0},  // 33
    {"???",       opcode_mode::undefined,         0},  // 34
    {"???",       opcode_mode::undefined,         0},  // 35
    {"???",       opcode_mode::undefined,         0},  // 36
    {"???",       opcode_mode::undefined,         0},  // 37
    {"???",       opcode_mode::undefined,         0},  // 38
    {"???",       opcode_mode::undefined,         0},  // 39
    {"???",       opcode_mode::undefined,         0},  // 3A
    {"???",       opcode_mode::undefined,         0},  // 3B
    {"???",       opcode_mode::undefined,         0},  // 3C
    {"???",       opcode_mode::undefined,         0},  // 3D
    {"???",       opcode_mode::undefined,         0},  // 3E
    {"SWI3",      opcode_mode::inherent,         20},  // 3F
    // page 2 (0x11 prefix) 0x40-0x4F
    {"???",       opcode_mode::undefined,         0},  // 40
    {"???",       opcode_mode::undefined,         0},  // 41
    {"???",       opcode_mode::undefined,         0},  // 42
    {"???",       opcode_mode::undefined,         0},  // 43
    {"???",       opcode_mode::undefined,         0},  // 44
    {"???",       opcode_mode::undefined,         0},  // 45
    {"???",       opcode_mode::undefined,         0},  // 46
    {"???",       opcode_mode::undefined,         0},  // 47
    {"???",       opcode_mode::undefined,         0},  // 48
    {"???",       opcode_mode::undefined,         0},  // 49
    {"???",       opcode_mode::undefined,         0},  // 4A
    {"???",       opcode_mode::undefined,         0},  // 4B
    {"???",       opcode_mode::undefined,         0},  // 4C
    {"???",       opcode_mode::undefined,         0},  // 4D
    {"???",       opcode_mode::undefined,         0},  // 4E
    {"???",       opcode_mode::undefined,         0},  // 4F
    // page 2 (0x11 prefix) 0x50-0x5F
    {"???",       opcode_mode::undefined,         0},  // 50
    {"???",       opcode_mode::undefined,         0},  // 51
    {"???",       opcode_mode::undefined,         0},  // 52
    {"???",       opcode_mode::undefined,         0},  // 53
    {"???",       opcode_mode::undefined,         0},  // 54
    {"???",       opcode_mode::undefined,         0},  // 55
    {"???",       opcode_mode::undefined,         0},  // 56
    {"???",       opcode_mode::undefined,         0},  // 57
    {"???",       opcode_mode::undefined,         0},  // 58
    {"???",       opcode_mode::undefined,         0},  // 59
    {"???",       opcode_mode::undefined,         0},  // 5A
    {"???",       opcode_mode::undefined,         0},  // 5B
    {"???",       opcode_mode::undefined,         0},  // 5C
    {"???",       opcode_mode::undefined,         0},  // 5D
    {"???",       opcode_mode::undefined,         0},  // 5E
    {"???",       opcode_mode::undefined,         0},  // 5F
    // page 2 (0x11 prefix) 0x60-0x6F
    {"???",       opcode_mode::undefined,         0},  // 60
    {"???",       opcode_mode::undefined,         0},  // 61
    {"???",       opcode_mode::undefined,         0},  // 62
    {"???",       opcode_mode::undefined,         0},  // 63
    {"???",       opcode_mode::undefined,         0},  // 64
    {"???",       opcode_mode::undefined,         0},  // 65
    {"???",       opcode_mode::undefined,         0},  // 66
    {"???",       opcode_mode::undefined,         0},  // 67
    {"???",       opcode_mode::undefined,         0},  // 68
    {"???",       opcode_mode::undefined,         0},  // 69
    {"???",       opcode_mode::undefined,         0},  // 6A
    {"???",       opcode_mode::undefined,         0},  // 6B
    {"???",       opcode_mode::undefined,         0},  // 6C
    {"???",       opcode_mode::undefined,         0},  // 6D
    {"???",       opcode_mode::undefined,         0},  // 6E
    {"???",       opcode_mode::undefined,         0},  // 6F
    // page 2 (0x11 prefix) 0x70-0x7F
    {"???",       opcode_mode::undefined,         0},  // 70
    {"???",       opcode_mode::undefined,         0},  // 71
    {"???",       opcode_mode::undefined,         0},  // 72
    {"???",       opcode_mode::undefined,         0},  // 73
    {"???",       opcode_mode::undefined,         0},  // 74
    {"???",       opcode_mode::undefined,         0},  // 75
    {"???",       opcode_mode::undefined,         0},  // 76
    {"???",       opcode_mode::undefined,         0},  // 77
    {"???",       opcode_mode::undefined,         0},  // 78
    {"???",       opcode_mode::undefined,         0},  // 79
    {"???",       opcode_mode::undefined,         0},  // 7A
    {"???",       opcode_mode::undefined,         0},  // 7B
    {"???",       opcode_mode::undefined,         0},  // 7C
    {"???",       opcode_mode::undefined,         0},  // 7D
    {"???",       opcode_mode::undefined,         0},  // 7E
    {"???",       opcode_mode::undefined,         0},  // 7F
    // page 2 (0x11 prefix) 0x80-0x8F
    {"???",       opcode_mode::undefined,         0},  // 80
    {"???",       opcode_mode::undefined,         0},  // 81
    {"???",       opcode_mode::undefined,         0},  // 82
    {"CMPU",      opcode_mode::immediate16,       5},  // 83
    {"???",       opcode_mode::undefined,         0},  // 84
    {"???",       opcode_mode::undefined,         0},  // 85
    {"???",       opcode_mode::undefined,         0},  // 86
    {"???",       opcode_mode::undefined,         0},  // 87
    {"???",       opcode_mode::undefined,         0},  // 88
    {"???",       opcode_mode::undefined,         0},  // 89
    {"???",       opcode_mode::undefined,         0},  // 8A
    {"???",       opcode_mode::undefined,         0},  // 8B
    {"CMPS",      opcode_mode::immediate16,       5},  // 8C
    {"???",       opcode_mode::undefined,         0},  // 8D
    {"???",       opcode_mode::undefined,         0},  // 8E
    {"???",       opcode_mode::undefined,         0},  // 8F
    // page 2 (0x11 prefix) 0x90-0x9F
    {"???",       opcode_mode::undefined,         0},  // 90
    {"???",       opcode_mode::undefined,         0},  // 91
    {"???",       opcode_mode::undefined,         0},  // 92
    {"CMPU",      opcode_mode::direct,            7},  // 93
    {"???",       opcode_mode::undefined,         0},  // 94
    {"???",       opcode_mode::undefined,         0},  // 95
    {"???",       opcode_mode::undefined,         0},  // 96
    {"???",       opcode_mode::undefined,         0},  // 97
    {"???",       opcode_mode::undefined,         0},  // 98
    {"???",       opcode_mode::undefined,         0},  // 99
    {"???",       opcode_mode::undefined,         0},  // 9A
    {"???",       opcode_mode::undefined,         0},  // 9B
    {"CMPS",      opcode_mode::direct,            7},  // 9C
    {"???",       opcode_mode::undefined,         0},  // 9D
    {"???",       opcode_mode::undefined,         0},  // 9E
    {"???",       opcode_mode::undefined,         0},  // 9F
    // page 2 (0x11 prefix) 0xA0-0xAF
    {"???",       opcode_mode::undefined,         0},  // A0
    {"???",       opcode_mode::undefined,         0},  // A1
    {"???",       opcode_mode::undefined,         0},  // A2
    {"CMPU",      opcode_mode::indexed,           7},  // A3
    {"???",       opcode_mode::undefined,         0},  // A4
    {"???",       opcode_mode::undefined,         0},  // A5
    {"???",       opcode_mode::undefined,         0},  // A6
    {"???",       opcode_mode::undefined,         0},  // A7
    {"???",       opcode_mode::undefined,         0},  // A8
    {"???",       opcode_mode::undefined,         0},  // A9
    {"???",       opcode_mode::undefined,         0},  // AA
    {"???",       opcode_mode::undefined,         0},  // AB
    {"CMPS",      opcode_mode::indexed,           7},  // AC
    {"???",       opcode_mode::undefined,         0},  // AD
    {"???",       opcode_mode::undefined,         0},  // AE
    {"???",       opcode_mode::undefined,         0},  // AF
    // page 2 (0x11 prefix) 0xB0-0xBF
    {"???",       opcode_mode::undefined,         0},  // B0
    {"???",       opcode_mode::undefined,         0},  // B1
    {"???",       opcode_mode::undefined,         0},  // B2
    {"CMPU",      opcode_mode::extended,          8},  // B3
    {"???",       opcode_mode::undefined,         0},  // B4
    {"???",       opcode_mode::undefined,         0},  // B5
    {"???",       opcode_mode::undefined,         0},  // B6
    {"???",       opcode_mode::undefined,         0},  // B7
    {"???",       opcode_mode::undefined,         0},  // B8
    {"???",       opcode_mode::undefined,         0},  // B9
    {"???",       opcode_mode::undefined,         0},  // BA
    {"???",       opcode_mode::undefined,         0},  // BB
    {"CMPS",      opcode_mode::extended,          8},  // BC
    {"???",       opcode_mode::undefined,         0},  // BD
    {"???",       opcode_mode::undefined,         0},  // BE
    {"???",       opcode_mode::undefined,         0},  // BF
    // page 2 (0x11 prefix) 0xC0-0xCF
    {"???",       opcode_mode::undefined,         0},  // C0
    {"???",       opcode_mode::undefined,         0},  // C1
    {"???",       opcode_mode::undefined,         0},  // C2
    {"???",       opcode_mode::undefined,         0},  // C3
    {"???",       opcode_mode::undefined,         0},  // C4
    {"???",       opcode_mode::undefined,         0},  // C5
    {"???",       opcode_mode::undefined,         0},  // C6
    {"???",       opcode_mode::undefined,         0},  // C7
    {"???",       opcode_mode::undefined,         0},  // C8
    {"???",       opcode_mode::undefined,         0},  // C9
    {"???",       opcode_mode::undefined,         0},  // CA
    {"???",       opcode_mode::undefined,         0},  // CB
    {"???",       opcode_mode::undefined,         0},  // CC
    {"???",       opcode_mode::undefined,         0},  // CD
    {"???",       opcode_mode::undefined,         0},  // CE
    {"???",       opcode_mode::undefined,         0},  // CF
    // page 2 (0x11 prefix) 0xD0-0xDF
    {"???",       opcode_mode::undefined,         0},  // D0
    {"???",       opcode_mode::undefined,         0},  // D1
    {"???",       opcode_mode::undefined,         0},  // D2
    {"???",       opcode_mode::undefined,         0},  // D3
    {"???",       opcode_mode::undefined,         0},  // D4
    {"???",       opcode_mode::undefined,         0},  // D5
    {"???",       opcode_mode::undefined,         0},  // D6
    {"???",       opcode_mode::undefined,         0},  // D7
    {"???",       opcode_mode::undefined,         0},  // D8
    {"???",       opcode_mode::undefined,         0},  // D9
    {"???",       opcode_mode::undefined,         0},  // DA
    {"???",       opcode_mode::undefined,         0},  // DB
    {"???",       opcode_mode::undefined,         0},  // DC
    {"???",       opcode_mode::undefined,         0},  // DD
    {"???",       opcode_mode::undefined,         0},  // DE
    {"???",       opcode_mode::undefined,         0},  // DF
    // page 2 (0x11 prefix) 0xE0-0xEF
    {"???",       opcode_mode::undefined,         0},  // E0
    {"???",       opcode_mode::undefined,         0},  // E1
    {"???",       opcode_mode::undefined,         0},  // E2
    {"???",       opcode_mode::undefined,         0},  // E3
    {"???",       opcode_mode::undefined,         0},  // E4
    {"???",       opcode_mode::undefined,         0},  // E5
    {"???",       opcode_mode::undefined,         0},  // E6
    {"???",       opcode_mode::undefined,         0},  // E7
    {"???",       opcode_mode::undefined,         0},  // E8
    {"???",       opcode_mode::undefined,         0},  // E9
    {"???",       opcode_mode::undefined,         0},  // EA
    {"???",       opcode_mode::undefined,         0},  // EB
    {"???",       opcode_mode::undefined,         0},  // EC
    {"???",       opcode_mode::undefined,         0},  // ED
    {"???",       opcode_mode::undefined,         0},  // EE
    {"???",       opcode_mode::undefined,         0},  // EF
    // page 2 (0x11 prefix) 0xF0-0xFF
    {"???",       opcode_mode::undefined,         0},  // F0
    {"???",       opcode_mode::undefined,         0},  // F1
    {"???",       opcode_mode::undefined,         0},  // F2
    {"???",       opcode_mode::undefined,         0},  // F3
    {"???",       opcode_mode::undefined,         0},  // F4
    {"???",       opcode_mode::undefined,         0},  // F5
    {"???",       opcode_mode::undefined,         0},  // F6
    {"???",       opcode_mode::undefined,         0},  // F7
    {"???",       opcode_mode::undefined,         0},  // F8
    {"???",       opcode_mode::undefined,         0},  // F9
    {"???",       opcode_mode::undefined,         0},  // FA
    {"???",       opcode_mode::undefined,         0},  // FB
    {"???",       opcode_mode::undefined,         0},  // FC
    {"???",       opcode_mode::undefined,         0},  // FD
    {"???",       opcode_mode::undefined,         0},  // FE
    {"???",       opcode_mode::undefined,         0},  // FF
};

// The entry for an opcode on page 0, 1 or 2.
constexpr const opcode_info& opcode_lookup(int page, uint8_t opcode) {
    return page == 1 ? opcode_page1[opcode] : page == 2 ? opcode_page2[opcode] : opcode_page0[opcode];
}
