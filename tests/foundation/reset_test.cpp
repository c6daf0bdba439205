// A reset of the running machine: the frames after it are those of a fresh
// start, whatever the machine did before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

// Frame by frame hashes of the screen and the sound while `mask_at` holds
// the controls: a game started with button 1, flown left with thrust.
std::vector<uint64_t> run_and_hash(int frames) {
    std::vector<uint64_t> hashes;
    int16_t sound[2 * 882];
    for (int frame = 1; frame <= frames; ++frame) {
        uint32_t mask = 0;
        if (frame >= 60 && frame < 64) mask = BUTTON_1;
        if (frame >= 120 && frame < 160) mask = BUTTON_LEFT | BUTTON_1;
        headless_set_buttons(mask);
        frontend_frame();
        headless_render_sound(sound, 882);
        uint64_t h = 1469598103934665603ull;
        const uint16_t* screen = frontend_surface();
        for (int i = 0; i < 320 * 240; ++i) h = (h ^ screen[i]) * 1099511628211ull;
        for (int16_t s : sound) h = (h ^ static_cast<uint16_t>(s)) * 1099511628211ull;
        hashes.push_back(h);
    }
    return hashes;
}

TEST(FrontendReset, FramesAfterAResetAreThoseOfAFreshStart) {
    headless_set_ticks(0);
    testing::internal::CaptureStdout();
    frontend_startup();
    const std::vector<uint64_t> fresh = run_and_hash(240);

    // Leave the machine somewhere else entirely: mid-game, thrusting.
    headless_set_buttons(BUTTON_RIGHT | BUTTON_1);
    for (int i = 0; i < 137; ++i) frontend_frame();

    frontend_reset();
    const std::vector<uint64_t> again = run_and_hash(240);
    testing::internal::GetCapturedStdout();

    ASSERT_EQ(again.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(again[i], fresh[i]) << "frame " << i + 1;
    // The game did run: the pictures change over the run.
    EXPECT_NE(fresh.front(), fresh.back());
}

}  // namespace
