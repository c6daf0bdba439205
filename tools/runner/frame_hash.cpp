/*
 * Keeps the --hash figures. Each frame's screen and sound are folded into two running 64-bit
 * FNV-1a hashes, which runner_hashes carries from frame to frame, and both are printed once as a
 * single line.
 */
#include "tools/runner/frame_hash.h"

#include <cstdio>

uint64_t runner_fnv1a(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * RUNNER_FNV_PRIME;
    return hash;
}

uint64_t runner_fnv1a16(uint64_t hash, const uint16_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Feeding the low byte first makes this a hash of the little-endian bytes on any host.
        hash = (hash ^ (values[i] & 0xFF)) * RUNNER_FNV_PRIME;
        hash = (hash ^ (values[i] >> 8)) * RUNNER_FNV_PRIME;
    }
    return hash;
}

void runner_hash_frame(runner_hashes& hashes, const uint16_t* screen, const int16_t* sound) {
    hashes.sound = runner_fnv1a16(hashes.sound, reinterpret_cast<const uint16_t*>(sound), 2 * RUNNER_HASH_SOUND_FRAMES);
    hashes.screen = runner_fnv1a16(hashes.screen, screen, RUNNER_HASH_SCREEN_PIXELS);
}

std::string runner_hash_line(const runner_hashes& hashes) {
    char line[64];
    std::snprintf(line, sizeof line, "hash: screen=%016llx sound=%016llx",
                  static_cast<unsigned long long>(hashes.screen), static_cast<unsigned long long>(hashes.sound));
    return line;
}
