// Text formats for an assembled image: Motorola S-records (S19) and Intel
// hex, for EPROM programmers, monitors and loaders that take those rather
// than raw bytes. Both carry the same bytes as the raw image, at their
// addresses, 16 data bytes a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class asm_format { raw, srec, ihex, decb, os9 };

// "raw", "srec", "ihex", "decb" or "os9" (an OS-9 module: the raw bytes, with
// MOD/EMOD taken); false for anything else.
bool asm_parse_format(const std::string& name, asm_format& format);

// S1 data records for `size` bytes loaded at `address` (address + size must
// not pass 0x10000), then an S9 record carrying `entry`, the address the
// program starts at. Each record ends in "\n".
std::string asm_srec(const uint8_t* bytes, size_t size, uint16_t address, uint16_t entry);

// Type 00 data records for `size` bytes loaded at `address`, then the 01 end
// of file record. Each record ends in "\n".
std::string asm_ihex(const uint8_t* bytes, size_t size, uint16_t address);

// The disk binary (DECB) format that LOADM reads: for each run of bytes, a
// five-byte header (0, length high, length low, address high, address low)
// and the bytes, then the trailer $FF 0 0 and the entry address. `runs` are
// (address, length) pairs in `memory`, a 64 KiB image.
std::vector<uint8_t> asm_decb(const uint8_t* memory, const std::vector<std::pair<uint16_t, size_t>>& runs, uint16_t entry);
