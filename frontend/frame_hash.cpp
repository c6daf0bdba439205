/*
 * Folds each frame's screen and sound into two running 64-bit FNV-1a hashes and formats them as
 * one line; each 16-bit value feeds its low byte and then its high byte, so the hashes do not
 * depend on the host's byte order.
 */
#include "frontend/frame_hash.h"

#include <cstdio>

uint64_t frame_hash_fnv1a(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * FRAME_HASH_FNV_PRIME;
    return hash;
}

uint64_t frame_hash_fnv1a16(uint64_t hash, const uint16_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ (values[i] & 0xFF)) * FRAME_HASH_FNV_PRIME;
        hash = (hash ^ (values[i] >> 8)) * FRAME_HASH_FNV_PRIME;
    }
    return hash;
}

void frame_hash_add(frame_hashes& hashes, const uint16_t* screen, const int16_t* sound) {
    // The signed samples are read as their 16-bit patterns, two values per stereo frame.
    hashes.sound = frame_hash_fnv1a16(hashes.sound, reinterpret_cast<const uint16_t*>(sound), 2 * PLATFORM_FRAME_SAMPLES);
    hashes.screen = frame_hash_fnv1a16(hashes.screen, screen, FRAME_HASH_SCREEN_PIXELS);
}

std::string frame_hash_line(const frame_hashes& hashes) {
    char line[64];
    std::snprintf(line, sizeof line, "hash: screen=%016llx sound=%016llx",
                  static_cast<unsigned long long>(hashes.screen), static_cast<unsigned long long>(hashes.sound));
    return line;
}
