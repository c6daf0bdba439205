// Phosphor afterglow: the persistence tables and the per-frame composition of
// the intensity buffer into the RGB565 screen.
//
// The console's vector screen kept glowing after the beam had passed; the
// handheld's raster screen does not. Every pixel's intensity therefore stays
// in `intensity_buffer` from frame to frame and loses 32 per composition.
// Two horizontally adjacent pixels are handled at once: their two bytes, read
// as one little-endian 16-bit index (right x 256 + left), select both their
// RGB565 greys and both their faded intensities from tables built once.
#pragma once

#include <cstdint>

inline constexpr uint32_t PERSISTENCE_PAIRS = 65536;  // every (left, right) pair of intensities
inline constexpr uint8_t PERSISTENCE_DECAY = 32;      // intensity lost per composed frame

// colour(right) x 65,536 + colour(left): the pair's two screen pixels, the
// left one in the low half, as one little-endian 32-bit word.
alignas(64) extern uint32_t pair_colour_table[PERSISTENCE_PAIRS];
// decay(right) x 256 + decay(left): the pair's intensities one frame later.
alignas(64) extern uint16_t pair_decay_table[PERSISTENCE_PAIRS];

// Fills both tables; once, before the first composition.
void build_persistence_tables();

// Converts the displayed rows of `intensity` into `frame_buffer` (320x240
// RGB565, stride 640 bytes, 4-byte aligned) and fades them one step. The
// screen shows each pixel as it was before the fade. The margin after the
// displayed rows is neither read nor written.
void compose_frame(uint16_t* frame_buffer, uint8_t* intensity);
