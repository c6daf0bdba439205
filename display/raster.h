// The line rasterizer: beam segments into the intensity buffer.
#pragma once

#include <cstdint>

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 240;
inline constexpr uint32_t INTENSITY_DISPLAYED_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;  // rows 0-239
inline constexpr uint32_t INTENSITY_BUFFER_BYTES = 2 * INTENSITY_DISPLAYED_BYTES;    // plus the margin

// One byte per pixel, row stride 320; rows 0-239 are shown, the margin after
// them receives rows 240 and 241 and is never shown.
alignas(64) extern uint8_t intensity_buffer[INTENSITY_BUFFER_BYTES];

// Draws the segment from (x0, y0) to (x1, y1), in beam units, at `intensity`.
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity);
