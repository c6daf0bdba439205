// Pacing on a clock of the test's own: with a display slower than the
// console, the frames emulated keep pace with the clock (50 a second) and
// the drawings skipped are counted; with a fast one every frame is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/pacing.h"

namespace {

struct run_result {
    uint32_t frames;   // frames emulated and presented
    uint32_t drawn;    // of them drawn
    uint32_t skipped;  // pacing_state::skipped
    int64_t longest_undrawn_us;  // the longest time without a drawing
};

// `seconds` of the clock: each frame takes `emulate_us` to emulate, and a
// drawing `draw_us` (`stall_us` once, at 2 s, for a stall).
run_result run(int seconds, int64_t emulate_us, int64_t draw_us, int64_t stall_us = 0) {
    pacing_state pacing;
    run_result r{};
    int64_t now = 0, last_drawn = 0;
    bool stalled = false;
    while (now < seconds * 1000000ll) {
        now += emulate_us;
        if (pacing_should_draw(pacing, now)) {
            now += draw_us;
            if (stall_us && !stalled && now > 2000000) {
                now += stall_us;
                stalled = true;
            }
            r.longest_undrawn_us = std::max(r.longest_undrawn_us, now - last_drawn);
            last_drawn = now;
            ++r.drawn;
        }
        now = std::max(now, pacing_presented(pacing, now, false));
        ++r.frames;
    }
    r.skipped = pacing.skipped;
    return r;
}

TEST(Pacing, EmulatedFramesKeepPaceWithTheClockWhenDrawingIsSlow) {
    struct pace_case {
        const char* name;
        int64_t emulate_us, draw_us;
        bool skips;  // whether drawings must be skipped to keep up
    };
    const pace_case cases[] = {
        {"fast display", 500, 4000, false},
        {"a frame and a drawing just fit", 1000, 18000, false},
        {"drawing a bit slower than a frame", 1000, 25000, true},
        {"drawing takes two frames", 1000, 40000, true},
        {"drawing takes five frames", 2000, 100000, true},
    };
    for (const pace_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = run(10, c.emulate_us, c.draw_us);
        // 10 s of the console's clock: 500 frames, less at most those a
        // drawing under way holds up (the lag does not grow with time).
        const uint32_t held_up = static_cast<uint32_t>(c.draw_us / PACING_FRAME_US) + 2;
        EXPECT_GE(r.frames, 500u - held_up);
        EXPECT_LE(r.frames, 501u);
        const run_result twice = run(20, c.emulate_us, c.draw_us);
        EXPECT_GE(twice.frames, 1000u - held_up) << "fell further behind over 20 s";
        EXPECT_EQ(r.skipped, r.frames - r.drawn);
        if (c.skips) {
            EXPECT_GT(r.skipped, 0u);
            // Never more than PACING_MAX_SKIPS in a row: the picture still moves.
            EXPECT_LE(r.longest_undrawn_us, (PACING_MAX_SKIPS + 1) * (c.emulate_us + PACING_FRAME_US) + c.draw_us);
        } else {
            EXPECT_EQ(r.skipped, 0u);
            EXPECT_EQ(r.drawn, r.frames);
        }
    }
}

TEST(Pacing, AStallStartsTheClockAfreshInsteadOfRacing) {
    // Three seconds lost at 2 s (past PACING_GIVE_UP): the frames after it are
    // not run flat out to make up for it, and none of their drawings are
    // skipped for it.
    const run_result r = run(10, 1000, 4000, 3000000);
    EXPECT_GE(r.frames, 347u);
    EXPECT_LE(r.frames, 353u);
    EXPECT_EQ(r.skipped, 0u);
}

TEST(Pacing, FastForwardGoesOnAtOnce) {
    pacing_state pacing;
    int64_t now = 0;
    for (int i = 0; i < 100; ++i) {
        now += 1000;
        EXPECT_TRUE(pacing_should_draw(pacing, now));
        EXPECT_EQ(pacing_presented(pacing, now, true), now);
    }
    // Let go: the next frame is due a period after the last.
    EXPECT_EQ(pacing_presented(pacing, now, false), now + PACING_FRAME_US);
}

}  // namespace
