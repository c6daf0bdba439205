// Messages drawn on the picture: a platform that shows the person at the
// controls what happened over the picture itself (the desktop, in a window
// or in full screen) lays the message out and draws it with this small
// bitmap font of its own (5x7 glyphs in 6x9 cells, upper case; lower case
// shows as upper case), then scales the box to the window's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int OVERLAY_CELL_WIDTH = 6;   // a glyph and the space after it, in font pixels
inline constexpr int OVERLAY_CELL_HEIGHT = 9;  // a glyph and the space under it
inline constexpr int OVERLAY_PADDING = 3;      // around the text inside the box
inline constexpr uint32_t OVERLAY_TEXT = 0xFFF0F4FFu;  // ARGB: the text, opaque near-white
inline constexpr uint32_t OVERLAY_BOX = 0xD0141E28u;   // ARGB: the box behind it, mostly opaque dark blue

// Whether pixel (x, y) of character `c`'s glyph (x 0-4, y 0-6) is lit;
// a character the font has no glyph for shows as '?'.
bool overlay_glyph_pixel(char c, int x, int y);

// `text` in lines of at most `max_columns` characters, broken between words
// where it can (a word longer than a line is cut); at least one line.
std::vector<std::string> overlay_lines(const std::string& text, int max_columns);

// The message box for `lines` in font pixels: `argb` becomes `width` x
// `height` pixels, row after row, the box colour with the text on it.
void overlay_render(const std::vector<std::string>& lines, std::vector<uint32_t>& argb, int& width, int& height);

// How many window pixels a font pixel takes for a window `width` x `height`
// and the box's size in font pixels: about a 260th of the window's height
// (the text readable from a sofa in full screen, small in a small window),
// at least 1, and the box no wider than the window allows.
int overlay_scale(int window_width, int window_height, int box_width);
