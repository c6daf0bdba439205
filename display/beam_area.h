// The beam area: where the beam can light the screen, in beam units, X 0-32999
// left to right and Y 0-40999 top to bottom (portrait, 33:41), centre
// (16500, 20500). The beam (hardware/beam.h) draws on it; the vector picture
// (display/vector.h) fits it into a picture of any size.
#pragma once

#include <cstdint>

inline constexpr int32_t BEAM_X_LIMIT = 33000;  // on the area: 0 <= x < BEAM_X_LIMIT
inline constexpr int32_t BEAM_Y_LIMIT = 41000;  // on the area: 0 <= y < BEAM_Y_LIMIT
inline constexpr int32_t BEAM_CENTER_X = 16500;
inline constexpr int32_t BEAM_CENTER_Y = 20500;

// Whether (x, y) lies on the beam area; one unsigned compare per axis covers
// both ends.
inline bool beam_area_contains(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(BEAM_X_LIMIT) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(BEAM_Y_LIMIT);
}
