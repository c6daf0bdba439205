// The vector picture's recent frames as bytes that travel with a state, so
// that a state loaded (a libretro front end's rewind and run-ahead load one
// every frame) continues the trail as the straight run drew it.
//
// The block is the front end's own, kept after the machine's state and
// checked on its own: a magic, a version, the frames' segment counts, the
// segments (4 little-endian floats and the value each), zeros up to a fixed
// size, so a front end always sees states of one size, and a 64-bit FNV-1a
// of all before it. The newest frames are kept whole, as many as
// TRAIL_STATE_FRAMES and TRAIL_STATE_SEGMENTS allow: a picture rarely holds
// more than a few hundred segments a frame, and the oldest frames left out
// are the faintest of the trail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The frames that still show after one more frame is drawn (the long trail
// lasts VECTOR_AFTERGLOW_FRAMES, the frame drawn included), and the
// segments kept at most over all of them.
inline constexpr size_t TRAIL_STATE_FRAMES = 8;
inline constexpr size_t TRAIL_STATE_SEGMENTS = 16384;
inline constexpr size_t TRAIL_STATE_SEGMENT_BYTES = 17;
inline constexpr size_t TRAIL_STATE_BYTES =
    8 + 4 + 4 + 4 * TRAIL_STATE_FRAMES + TRAIL_STATE_SEGMENTS * TRAIL_STATE_SEGMENT_BYTES + 8;

// Writes the recorded frames (vector_get_recent) into `out`, which holds
// TRAIL_STATE_BYTES.
void trail_state_write(uint8_t* out);

// Checks a block of `size` bytes and, only if every check passes, puts its
// frames in place of the recorded ones (vector_set_recent). Otherwise says
// in `error` what is wrong and changes nothing.
bool trail_state_check(const uint8_t* data, size_t size, std::string& error);
void trail_state_install();  // the frames of the block checked last
