#include "display/raster.h"

alignas(64) uint8_t intensity_buffer[INTENSITY_BUFFER_BYTES];

// NOTE: stand-in until the rasterizer lands.
void draw_line(int32_t, int32_t, int32_t, int32_t, uint8_t) {}
