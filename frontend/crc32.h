// The CRC-32 that guards a save state: the common reflected polynomial
// 0xEDB88320 (the one zlib, PNG and Ethernet use), so a state written by a
// build that took it from zlib reads the same. Our own, so that every build
// (a Windows DLL, a cross build with no zlib for its target) has states.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of size bytes; crc32_update continues one over more bytes
// (start from 0).
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size);
inline uint32_t crc32_of_bytes(const uint8_t* data, size_t size) { return crc32_update(0, data, size); }
