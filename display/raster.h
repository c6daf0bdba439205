// The line rasterizer: beam segments into the intensity buffer.
//
// The vector generator hands over every lit stretch of the beam's path as one
// straight segment in beam units (X 0-32999 to the right, Y 0-40999 downward).
// The rasterizer scales them by `beam_units_per_pixel` and walks the segment
// with an integer error term that starts from the start point's sub-pixel
// position, so the pixels follow the exact segment rather than the segment
// between rounded end points. The beam area covers columns 0-194 and rows
// 0-241; rows 240 and 241 land in the margin after the displayed rows.
//
// The walk moves one linear offset (row stride 320), so a step to column -1
// reaches column 319 of the row above, at the right edge of the screen. Pixels that would fall outside the storage (row -1 and above,
// or past its end) are skipped.
#pragma once

#include <cstdint>

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 240;
inline constexpr uint32_t INTENSITY_DISPLAYED_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;  // rows 0-239
inline constexpr uint32_t INTENSITY_BUFFER_BYTES = 2 * INTENSITY_DISPLAYED_BYTES;    // plus the margin

// One byte per pixel, row stride 320; rows 0-239 are shown, the margin after
// them receives rows 240 and 241 and is never shown.
alignas(64) extern uint8_t intensity_buffer[INTENSITY_BUFFER_BYTES];

// The scale from beam units to pixels: BEAM_UNITS_PER_PIXEL once
// machine_init has run (0 before, as the process starts).
inline constexpr int32_t BEAM_UNITS_PER_PIXEL = 170;
extern int32_t beam_units_per_pixel;

// Draws the segment from (x0, y0) to (x1, y1), in beam units, at `intensity`:
// every pixel of it becomes (2 x intensity) mod 256. A start pixel beyond
// column 320 or row 240 prints "co-ords out of range: X:%d Y:%d\n" and the
// segment is walked from the top left corner instead.
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity);

// The same into `pixels`, any storage of INTENSITY_BUFFER_BYTES bytes laid out
// like `intensity_buffer` (draw_line is this on `intensity_buffer`). Lets a
// test surround the storage with guard bytes.
void draw_line_into(uint8_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity);
