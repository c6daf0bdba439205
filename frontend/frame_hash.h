// The hashes that afterglow-run --hash prints: 64-bit FNV-1a over every
// frame's 320x240 RGB565 screen and its 882 stereo samples of sound, each
// 16-bit value taken as a little-endian byte pair. Every way of running the
// emulator (the runner on any host, the browser's page in its test mode)
// hashes its frames through this one piece, so equal hashes mean the same
// frames and the same sound. Floor: states, images, screenshots, the stick
// and scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// 64-bit FNV-1a, continued from `hash` over `count` bytes.
inline constexpr uint64_t FRAME_HASH_FNV_OFFSET = 0xCBF29CE484222325ull;
inline constexpr uint64_t FRAME_HASH_FNV_PRIME = 0x100000001B3ull;
uint64_t frame_hash_fnv1a(uint64_t hash, const uint8_t* bytes, size_t count);
// The same over 16-bit values taken as little-endian byte pairs.
uint64_t frame_hash_fnv1a16(uint64_t hash, const uint16_t* values, size_t count);

inline constexpr size_t FRAME_HASH_SCREEN_PIXELS = 320 * 240;

// The hashes of a run so far; a fresh record is the hash of no frames.
struct frame_hashes {
    uint64_t screen = FRAME_HASH_FNV_OFFSET;
    uint64_t sound = FRAME_HASH_FNV_OFFSET;
};

// Adds one frame: its screen (320x240 pixels) and its sound (882 stereo
// frames, left then right).
void frame_hash_add(frame_hashes& hashes, const uint16_t* screen, const int16_t* sound);

// "hash: screen=<16 hex digits> sound=<16 hex digits>", without a newline.
std::string frame_hash_line(const frame_hashes& hashes);
