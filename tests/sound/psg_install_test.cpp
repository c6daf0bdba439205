// A loaded state's sound generator: installed beside a running sound thread
// without a race (this test runs under ThreadSanitizer in CI), heard from
// the next block on; and states no chip could be in are told apart from
// those it can, so that no file can stall or break the sound thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "sound/psg.h"

namespace {

// A chip playing channel A at full fixed level, or a silent one.
psg_state chip(bool playing) {
    psg_init();
    psg_write_register(PSG_ENABLE, playing ? 0x3E : 0x3F);
    psg_write_register(PSG_FINE_TUNE_A, 0x40);
    psg_write_register(PSG_AMPLITUDE_A, playing ? 0x0F : 0x00);
    return psg_snapshot();
}

TEST(PsgInstall, TheSoundThreadGoesOnFromTheInstalledChip) {
    const psg_state playing = chip(true);
    const psg_state silent = chip(false);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> loudest{0};  // the loudest sample since the main thread last cleared it

    std::thread sound([&] {
        int16_t out[2 * 128];
        while (!stop.load(std::memory_order_acquire)) {
            audio_fill(nullptr, out, 128);
            int peak = 0;
            for (int i = 0; i < 2 * 128; ++i) peak = out[i] > peak ? out[i] : peak;
            if (peak > loudest.load(std::memory_order_relaxed)) loudest.store(peak, std::memory_order_relaxed);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    auto wait_blocks = [&](int n) {
        const int target = blocks.load(std::memory_order_acquire) + n;
        while (blocks.load(std::memory_order_acquire) < target) std::this_thread::yield();
    };

    for (int round = 0; round < 200; ++round) {
        psg_install(round % 2 ? playing : silent);
        // The registers are the installed ones at once, whatever the thread does.
        const psg_state now = psg_snapshot();
        ASSERT_EQ(std::memcmp(now.regs, (round % 2 ? playing : silent).regs, sizeof now.regs), 0);
    }
    for (int round = 0; round < 4; ++round) {
        const bool on = round % 2 == 0;
        psg_install(on ? playing : silent);
        // A block under way when the chip was installed is dropped; the
        // next one is rendered from the installed chip.
        wait_blocks(2);
        loudest.store(0, std::memory_order_relaxed);
        wait_blocks(3);
        if (on) EXPECT_GT(loudest.load(), 1000) << "round " << round;
        else EXPECT_EQ(loudest.load(), 0) << "round " << round;
    }
    stop.store(true, std::memory_order_release);
    sound.join();
}

TEST(PsgInstall, OnlyStatesAChipCanBeInAreConsistent) {
    psg_init();
    psg_write_register(PSG_ENABLE, 0x30);
    psg_write_register(PSG_FINE_TUNE_B, 0x21);
    psg_write_register(PSG_COARSE_TUNE_B, 0x03);
    psg_write_register(PSG_NOISE_PERIOD, 0x07);
    psg_write_register(PSG_AMPLITUDE_C, 0x10);
    psg_write_register(PSG_ENVELOPE_COARSE, 0x02);
    psg_write_register(PSG_ENVELOPE_SHAPE, 0x0A);
    int16_t out[2 * 128];
    for (int i = 0; i < 40; ++i) audio_fill(nullptr, out, 128);  // counters and the envelope under way
    const psg_state good = psg_snapshot();
    ASSERT_TRUE(psg_state_consistent(good));

    struct bad_case {
        const char* name;
        void (*spoil)(psg_state&);
    };
    const bad_case cases[] = {
        {"another sample rate", [](psg_state& s) { s.sample_rate = 48000; }},
        {"a period that disagrees with its registers", [](psg_state& s) { s.period_b += 1; }},
        {"a register bit the chip does not have", [](psg_state& s) { s.regs[PSG_COARSE_TUNE_B] |= 0x80; }},
        {"a tone count of 0 (the renderer would never advance)", [](psg_state& s) { s.count_a = 0; }},
        {"a negative envelope count", [](psg_state& s) { s.count_e = -5; }},
        {"an envelope step past the cycle", [](psg_state& s) { s.env_step = 40; }},
        {"an empty noise register", [](psg_state& s) { s.noise_shift = 0; }},
        {"a noise register wider than 17 bits", [](psg_state& s) { s.noise_shift = 1 << 17; }},
        {"a noise output neither high nor low", [](psg_state& s) { s.out_n = 5; }},
        {"a level not in the output table", [](psg_state& s) { s.vol_c = 12345; }},
        {"an envelope flag that disagrees with the amplitude", [](psg_state& s) { s.env_a = PSG_AMPLITUDE_MODE; }},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        psg_state s = good;
        c.spoil(s);
        EXPECT_FALSE(psg_state_consistent(s));
    }
}

}  // namespace
