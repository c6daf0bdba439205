// The sound thread renders while the emulation thread programs the chip:
// no data race (this test runs under ThreadSanitizer in CI), every sample in
// range, and no register write lost.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "sound/psg.h"

namespace {

TEST(PsgThreads, SoundThreadRendersWhileRegistersAreWritten) {
    psg_init();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> bad_samples{0};

    std::thread sound([&] {
        int16_t out[2 * 128];
        while (!stop.load(std::memory_order_acquire)) {
            audio_fill(nullptr, out, 128);
            for (int i = 0; i < 128; ++i)
                if (out[2 * i] < 0 || out[2 * i] != out[2 * i + 1]) bad_samples.fetch_add(1);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });

    // The emulation side: registers in a pseudo-random order with values
    // that keep tones, noise and envelopes busy, buttons and read-backs, and
    // the odd look at the chip state.
    uint8_t last[16] = {};
    bool written[16] = {};
    uint32_t x = 0x12345678;
    int writes = 0;
    while (writes < 20000 || blocks.load(std::memory_order_acquire) < 200) {
        x = x * 1664525u + 1013904223u;
        const int reg = static_cast<int>(x >> 28);
        const uint8_t value = static_cast<uint8_t>(x >> 20);
        psg_write_register(reg, value);
        last[reg] = value;
        written[reg] = true;
        ++writes;
        if ((writes & 63) == 0) psg_set_port_a_input(static_cast<uint8_t>(x));
        if (psg_read_register(reg) != value && reg != 14) ADD_FAILURE() << "read-back of " << reg;
        if ((writes & 1023) == 0) {
            const psg_state s = psg_snapshot();
            EXPECT_GT(s.count_n, 0);
            EXPECT_NE(s.noise_shift, 0);
        }
        if (writes > 5000000) break;  // a stalled sound thread must not hang the test
    }
    stop.store(true, std::memory_order_release);
    sound.join();

    EXPECT_GE(blocks.load(), 200);
    EXPECT_EQ(bad_samples.load(), 0);
    // Every register holds its last write, whatever blocks were rendered meanwhile.
    const uint8_t masks[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                               0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
    for (int r = 0; r < 16; ++r) {
        if (!written[r]) continue;
        EXPECT_EQ(psg.regs[r], last[r] & masks[r]) << "register " << r;
    }
    const int32_t step = static_cast<int32_t>(psg.update_step);
    const int32_t tone_a = (psg.regs[0] + 256 * psg.regs[1]) * step;
    EXPECT_EQ(psg.period_a, tone_a == 0 ? step : tone_a);
    EXPECT_GT(psg.count_a, 0);
    EXPECT_GT(psg.count_e, 0);
}

}  // namespace
