/*
 * Decides per frame whether to draw and when to go on, from one due time that moves a frame period
 * per present.
 */
#include "platform/pacing.h"

bool pacing_should_draw(pacing_state& p, int64_t now) {
    // Draws when at most a frame late, after too many skips in a row, or when so late that
    // pacing_presented restarts the clock.
    if (!p.started || now - p.due <= PACING_FRAME_US || p.skips_in_row >= PACING_MAX_SKIPS ||
        now - p.due > PACING_GIVE_UP) {
        p.skips_in_row = 0;
        return true;
    }
    ++p.skips_in_row;
    ++p.skipped;
    return false;
}

int64_t pacing_presented(pacing_state& p, int64_t now, bool unpaced) {
    if (!p.started || unpaced || now - p.due > PACING_GIVE_UP) {
        p.started = true;
        p.due = now + PACING_FRAME_US;
        return now;
    }
    const int64_t until = now < p.due ? p.due : now;
    // Stepping from the old due time rather than from now lets late frames catch up.
    p.due += PACING_FRAME_US;
    return until;
}
