/*
 * Computes the CRC-32 a byte at a time through a 256-entry table filled once during static
 * initialisation.
 */
#include "frontend/crc32.h"

#include <array>

namespace {

// One entry a byte value, built once at start-up.
const std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size) {
    // Inverting on entry and exit lets a returned CRC be passed back in to continue over more
    // bytes.
    uint32_t c = ~crc;
    for (size_t i = 0; i < size; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
