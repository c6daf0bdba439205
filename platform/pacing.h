// Pacing: keeping a platform's presents to the console's 50 frames a second
// on the clock, and skipping the drawing of a frame that comes too late
// rather than letting the game fall into slow motion.
//
// Every frame has a due time, one frame period after the one before it. A
// present that comes before its frame is due waits for it; one that comes
// more than a frame period late is not drawn (the frame was emulated all
// the same, so the game and its sound keep the clock's time), and the frames
// after it catch up on the due times, until the picture is drawn on time
// again. At most PACING_MAX_SKIPS drawings in a row are skipped, so that a
// very slow display still shows a picture now and then; a platform that
// falls more than PACING_GIVE_UP late (a stall, a machine far too slow)
// starts the clock afresh instead of racing to catch up.
//
// Plain arithmetic on microseconds from any clock, so that a test drives it
// with a clock of its own.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr int64_t PACING_FRAME_US = 1000000 / PLATFORM_FRAMES_PER_SECOND;  // 1/50 s
inline constexpr int PACING_MAX_SKIPS = 25;                    // drawings skipped in a row, at most (half a second)
inline constexpr int64_t PACING_GIVE_UP = PLATFORM_FRAMES_PER_SECOND * PACING_FRAME_US;  // late by more (a second): the clock starts afresh

struct pacing_state {
    bool started = false;    // a frame has been presented
    int64_t due = 0;         // when the frame being presented is due
    int skips_in_row = 0;    // drawings skipped since the last one drawn
    uint32_t skipped = 0;    // drawings skipped over the whole run
};

// Whether the frame being presented at `now` is drawn; false counts it as
// skipped (pacing_state::skipped).
bool pacing_should_draw(pacing_state& pacing, int64_t now);

// After the frame is presented (drawn or skipped) at `now`: when to go on,
// the time to wait until (never later than the frame's due time); the next
// frame is due one period later. `unpaced` (fast forward) goes on at once
// and starts the clock afresh.
int64_t pacing_presented(pacing_state& pacing, int64_t now, bool unpaced);
