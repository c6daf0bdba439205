// The diagnostic lines' throttle (message_throttle.h).
#include "frontend/message_throttle.h"

bool message_throttle_pass(message_throttle& t) {
    if (t.passed < MESSAGE_THROTTLE_LINES) {
        ++t.passed;
        return true;
    }
    ++t.left_out;
    return false;
}

uint32_t message_throttle_end_frame(message_throttle& t) {
    // A second ends on the frames_per_second-th call; at 50, the 50th call returns the held-back
    // count and zeroes all three counters.
    if (++t.frame < t.frames_per_second) return 0;
    const uint32_t left_out = t.left_out;
    t.frame = t.passed = t.left_out = 0;
    return left_out;
}
