// Pictures written as 8-bit RGB PNG files: the 320x240 RGB565 screen of the
// exact path, and 0x00RRGGBB pictures of any size (the vector picture, what a
// window shows). Used by the headless runner and the desktop's screenshots.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// RGB565 pixels, `width` x `height`, rows following one another; each
// channel widened to 8 bits by repeating its top bits, so full scale stays
// full scale. On failure fills `error` and returns false.
bool png_write_rgb565(FILE* stream, const uint16_t* screen, int width, int height, std::string& error);

// 0x00RRGGBB pixels, `stride` pixels per row.
bool png_write_xrgb(FILE* stream, const uint32_t* pixels, int width, int height, int stride, std::string& error);
