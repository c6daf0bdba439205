// The AY-3-8910 programmable sound generator.
// NOTE: stand-in until the sound generator lands.
#pragma once

#include <cstdint>

void psg_init();
void psg_write_register(int reg, uint8_t value);
uint8_t psg_read_register(int reg);
void psg_set_port_a_input(uint8_t buttons);

// The sound thread's entry: fills `out` with n stereo frames (2n samples).
void audio_fill(void* context, int16_t* out, int n);
