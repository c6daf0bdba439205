#include "sound/psg.h"

#include <cstring>

namespace {
uint32_t read_image[16];
}

void psg_init() {}
void psg_write_register(int reg, uint8_t value) { read_image[reg & 15] = value; }
uint8_t psg_read_register(int reg) { return static_cast<uint8_t>(read_image[reg & 15]); }
void psg_set_port_a_input(uint8_t buttons) { read_image[14] = buttons; }
void audio_fill(void*, int16_t* out, int n) { std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(n)); }
