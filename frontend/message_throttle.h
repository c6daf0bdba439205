// A throttle for diagnostic lines that may come by the thousand (the CPU's
// undefined op codes): at most MESSAGE_THROTTLE_LINES lines pass in each
// second of play, counted in frames so the same play gives the same lines;
// the ones held back are counted and the count told when the second ends.
#pragma once

#include <cstdint>

inline constexpr uint32_t MESSAGE_THROTTLE_LINES = 3;

struct message_throttle {
    uint32_t frames_per_second;
    uint32_t frame;     // frames of the second under way
    uint32_t passed;    // lines let through in it
    uint32_t left_out;  // lines held back in it
};

// True when the line may go; otherwise it is counted as left out.
bool message_throttle_pass(message_throttle& t);

// Ends a frame: the lines left out over the second that ended with it, 0
// while a second is under way or when none were.
uint32_t message_throttle_end_frame(message_throttle& t);
