// Phosphor afterglow: the persistence tables and the per-frame composition of
// the intensity buffer into the RGB565 screen.
#pragma once

#include <cstdint>

void build_persistence_tables();

// Converts the displayed rows of `intensity` into `frame_buffer` (320x240
// RGB565, stride 640 bytes, 4-byte aligned) and fades them one step.
void compose_frame(uint16_t* frame_buffer, uint8_t* intensity);
