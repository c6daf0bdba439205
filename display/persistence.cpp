#include "display/persistence.h"

// NOTE: stand-in until the persistence tables land: a plain grey conversion.
void build_persistence_tables() {}

void compose_frame(uint16_t* frame_buffer, uint8_t* intensity) {
    for (int i = 0; i < 320 * 240; ++i) {
        const uint8_t v = intensity[i];
        frame_buffer[i] = static_cast<uint16_t>((v >> 3) << 11 | (v >> 2) << 5 | (v >> 3));
        intensity[i] = v > 32 ? v - 32 : 0;
    }
}
