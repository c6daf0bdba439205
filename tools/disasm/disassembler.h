// Afterglow's MC6809 disassembler: one instruction at a time, as text the
// assembler reads back to the same bytes.
//
// Operands are printed in the assembler's syntax: immediate `#$12`, direct
// `<$12`, extended `$1234` (`>$0012` when the high byte is 0), indexed
// `5,X` `<5,X` `$1234,X` `,X++` `[B,Y]` `[$1234]`, PC-relative indexed as the
// target address `$E123,PCR`, branches as the target address. Forcing
// prefixes appear only where the assembler would otherwise pick a shorter
// encoding. Undefined opcodes, undefined indexed post-bytes and illegal EXG/TFR
// register codes are shown as `FCB` of the bytes the CPU consumes for them,
// followed by a comment naming the fault; the length is what the CPU takes
// (1 for an undefined page-0 opcode, 2 after a prefix, up to the post-byte
// for an undefined post-byte).
//
// Two encodings do not assemble back to the same bytes: 0x10 0x20, the
// four-byte LBRA, is shown as LBRA, which assembles to the three-byte 0x16;
// and PC-relative post-bytes with a register field other than X (which the
// CPU ignores) are shown as `,PCR`, which assembles with the field 0.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads one byte of the memory being disassembled.
using disasm_reader = uint8_t (*)(void* context, uint16_t address);

// Disassembles the instruction at `pc` of a 65,536-byte memory image into
// `text` (NUL-terminated, truncated to `size`; `text` may be null to ask only
// for the length) and returns its length in bytes, 1 to 5. Addresses wrap
// modulo 65,536.
int disasm_instruction(const uint8_t* memory, uint16_t pc, char* text, size_t size);

// The same, reading the bytes through `read`.
int disasm_instruction_read(disasm_reader read, void* context, uint16_t pc, char* text, size_t size);
