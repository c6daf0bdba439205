#include "display/persistence.h"

#include <bit>
#include <cstring>

#include "display/raster.h"

alignas(64) uint32_t pair_colour_table[PERSISTENCE_PAIRS];
alignas(64) uint16_t pair_decay_table[PERSISTENCE_PAIRS];

// Both the pair index and the screen words are little-endian by definition;
// the composition moves them as native words.
static_assert(std::endian::native == std::endian::little);

namespace {

// RGB565 grey: the 8-bit intensity cut to 5 bits of red and blue and 6 bits
// of green, so that 4-7 still light the green's lowest bit.
constexpr uint32_t persistence_colour(uint32_t v) { return (v >> 3) << 11 | (v >> 2) << 5 | (v >> 3); }

constexpr uint32_t persistence_decay(uint32_t v) { return v > PERSISTENCE_DECAY ? v - PERSISTENCE_DECAY : 0; }

}  // namespace

void build_persistence_tables() {
    for (uint32_t right = 0; right < 256; ++right) {
        for (uint32_t left = 0; left < 256; ++left) {
            const uint32_t index = right << 8 | left;
            pair_colour_table[index] = persistence_colour(right) << 16 | persistence_colour(left);
            pair_decay_table[index] = static_cast<uint16_t>(persistence_decay(right) << 8 | persistence_decay(left));
        }
    }
}

void compose_frame(uint16_t* frame_buffer, uint8_t* intensity) {
    // The displayed rows follow one another in both buffers (stride 320
    // bytes and 640 bytes), so the pass is one run in address order. Four
    // pairs per step: their indices come in one 8-byte read, their faded
    // intensities go back in one 8-byte write and their screen words out in
    // one 16-byte write, which keeps the stores, the pass's limit, few.
    constexpr uint32_t PAIRS_PER_STEP = 4;
    static_assert(INTENSITY_DISPLAYED_BYTES % (2 * PAIRS_PER_STEP) == 0);
    auto* screen = reinterpret_cast<uint8_t*>(frame_buffer);
    for (uint32_t i = 0; i < INTENSITY_DISPLAYED_BYTES; i += 2 * PAIRS_PER_STEP) {
        uint16_t index[PAIRS_PER_STEP];
        uint16_t faded[PAIRS_PER_STEP];
        uint32_t colours[PAIRS_PER_STEP];
        std::memcpy(index, intensity + i, sizeof index);
        for (uint32_t k = 0; k < PAIRS_PER_STEP; ++k) {
            faded[k] = pair_decay_table[index[k]];
            colours[k] = pair_colour_table[index[k]];
        }
        std::memcpy(intensity + i, faded, sizeof faded);
        std::memcpy(screen + 2 * i, colours, sizeof colours);
    }
}
