// The whole machine on the main thread while a second thread plays the
// sound, as the platform's sound thread does: the built-in ROM runs frames
// with the controls changing, writing the sound generator through the VIA,
// while audio_fill renders blocks beside it. Under ThreadSanitizer any state
// that the two threads share outside the sound generator's hand-off shows
// up here as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fuzz/fuzz_machine.h"
#include "tests/reliability/stdout_capture.h"

namespace {

TEST(SoundThread, MachineRunsWhileAnotherThreadFillsSound) {
    build_persistence_tables();
    machine_use_rom(nullptr);
    machine_reset();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> bad_samples{0};
    std::thread sound([&] {
        int16_t out[2 * FUZZ_AUDIO_FRAMES];
        while (!stop.load(std::memory_order_acquire)) {
            audio_fill(nullptr, out, FUZZ_AUDIO_FRAMES);
            for (int i = 0; i < FUZZ_AUDIO_FRAMES; ++i)
                if (out[2 * i] < 0 || out[2 * i] != out[2 * i + 1]) bad_samples.fetch_add(1);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });

    std::vector<uint16_t> surface(SCREEN_WIDTH * SCREEN_HEIGHT);
    const uint32_t writes_before = psg_write_count;
    stdout_capture capture;
    // Button 1 now and then starts the game; the d-pad moves through its
    // positions.
    const int32_t pots[] = {0, 128, 255};
    for (int frame = 0; frame < 600 || blocks.load(std::memory_order_acquire) < 50; ++frame) {
        joy_pot_x = pots[frame / 7 % 3];
        joy_pot_y = pots[frame / 11 % 3];
        psg_set_port_a_input(frame % 50 < 5 ? 0xFE : 0xFF);
        emulate_frame();
        compose_frame(surface.data(), intensity_buffer);
        if (frame > 20000) break;  // a stalled sound thread must not hang the test
    }
    capture.finish();
    stop.store(true, std::memory_order_release);
    sound.join();

    EXPECT_GE(blocks.load(), 50);
    EXPECT_EQ(bad_samples.load(), 0);
    // The ROM did talk to the sound generator while the thread ran.
    EXPECT_GT(psg_write_count - writes_before, 0u);
}

}  // namespace
