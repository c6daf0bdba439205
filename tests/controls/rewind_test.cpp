// Rewind: the difference codec, and the game run backwards through
// frontend_pass as the person holding the control sees it: the frames shown
// going back are the frames played, the sound held meanwhile, and the
// frames after letting go are those of a straight run from there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/loop.h"
#include "frontend/rewind.h"
#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/headless.h"

namespace {

// ---------------------------------------------------------------------------
// The codec.

struct delta_case {
    const char* name;
    std::vector<uint8_t> before, now;
    size_t max_delta;  // the difference takes at most this many bytes
};

std::vector<uint8_t> with(std::vector<uint8_t> bytes, std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    for (const auto& [at, value] : changes) bytes[at] = value;
    return bytes;
}

TEST(RewindCodec, DifferencesTurnEitherRecordIntoTheOther) {
    const std::vector<uint8_t> zeros(1000, 0);
    std::vector<uint8_t> ramp(1003);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> inverted = ramp;
    for (uint8_t& b : inverted) b = static_cast<uint8_t>(~b);
    const delta_case cases[] = {
        {"equal records: nothing", zeros, zeros, 0},
        {"first byte", zeros, with(zeros, {{0, 5}}), 3},
        {"last byte", zeros, with(zeros, {{999, 0xFF}}), 4},
        {"a byte past the last whole word", ramp, with(ramp, {{1002, 0}}), 4},
        {"short gap joins one run", zeros, with(zeros, {{100, 1}, {103, 2}, {107, 3}}), 2 + 1 + 8},
        {"long gap opens another run", zeros, with(zeros, {{100, 1}, {300, 2}}), 2 * (2 + 1) + 1},
        {"everything differs", ramp, inverted, ramp.size() + 4},
        {"runs longer than 127 bytes", zeros, std::vector<uint8_t>(1000, 0x55), 1000 + 3},
    };
    for (const delta_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.before.size(), c.now.size());
        std::vector<uint8_t> delta;
        rewind_encode(c.now.data(), c.before.data(), c.now.size(), delta);
        EXPECT_LE(delta.size(), c.max_delta);
        std::vector<uint8_t> back = c.now;
        ASSERT_TRUE(rewind_apply(back.data(), back.size(), delta.data(), delta.size()));
        EXPECT_EQ(back, c.before);
        std::vector<uint8_t> forth = c.before;
        ASSERT_TRUE(rewind_apply(forth.data(), forth.size(), delta.data(), delta.size()));
        EXPECT_EQ(forth, c.now);
    }
}

TEST(RewindCodec, DamagedDifferencesAreRefused) {
    struct bad_case {
        const char* name;
        std::vector<uint8_t> delta;
    };
    const bad_case cases[] = {
        {"skip past the end", {0x80, 0x08, 1, 0xAA}},           // skip 1024 of 1000 bytes
        {"run past the end", {0xE0, 0x07, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // 992 + 9
        {"run longer than its bytes", {0, 4, 1, 2}},
        {"count cut short", {0x85}},
        {"no length after a skip", {5}},
        {"count past 64 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> record(1000, 0);
        EXPECT_FALSE(rewind_apply(record.data(), record.size(), c.delta.data(), c.delta.size()));
    }
}

// ---------------------------------------------------------------------------
// Rewinding a running game.

uint64_t fnv(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What the person holds during frame `frame`: a game started, the lander
// turned, thrust and let fall.
uint32_t held_at(uint32_t frame) {
    if (frame >= 60 && frame < 64) return BUTTON_1;
    if (frame >= 120 && frame < 170) return BUTTON_LEFT | BUTTON_1;
    if (frame >= 200 && frame < 260) return BUTTON_RIGHT;
    if (frame >= 280 && frame < 330) return BUTTON_UP;
    return 0;
}

struct shown {
    uint32_t frame;  // frontend_frame_count after the pass
    uint64_t screen;
    uint64_t sound;  // 0 when the pass made none
};

class RewindTest : public testing::Test {
protected:
    void SetUp() override {
        headless_set_ticks(0);
        headless_set_fast_forward(false);
        headless_set_rewind(false);
        headless_set_stick(false, 0, 0);
        testing::internal::CaptureStdout();
        machine_use_rom(nullptr);
        frontend_startup();
    }
    void TearDown() override {
        headless_set_rewind(false);
        rewind_set_limits(REWIND_FRAME_LIMIT, REWIND_MEMORY_LIMIT);
        if (frontend_paused()) {
            headless_push_request(platform_request{platform_request_kind::pause, 0, {}});
            frontend_pass();
        }
        machine_use_rom(nullptr);
        testing::internal::GetCapturedStdout();
    }

    // One pass of the program's loop with the controls of the frame it would
    // run, and that frame's sound pulled as the sound thread would.
    shown pass() {
        headless_set_buttons(held_at(frontend_frame_count() + 1));
        frontend_pass();
        static int16_t sound[2 * 882];
        const bool sounded = headless_render_sound(sound, 882);
        return {frontend_frame_count(), fnv(1469598103934665603ull, frontend_surface(), 320 * 240 * 2),
                sounded ? fnv(1469598103934665603ull, sound, sizeof sound) : 0};
    }

    // Frames 1..n of a fresh start, as shown; with `machine_at`, the
    // machine between frame `at` (its sound pulled) and the next.
    std::vector<shown> straight(uint32_t n, uint32_t at = 0, state_record* machine_at = nullptr) {
        frontend_startup();
        std::vector<shown> frames;
        for (uint32_t f = 1; f <= n; ++f) {
            frames.push_back(pass());
            if (machine_at && f == at) state_capture(*machine_at);
        }
        frontend_startup();
        return frames;
    }
};

// Whole records compared part by part, so that a failure names the part.
void expect_same_machine(const state_record& got, const state_record& want) {
    EXPECT_EQ(got.frame_count, want.frame_count);
    EXPECT_EQ(std::memcmp(&got.machine.cpu, &want.machine.cpu, sizeof got.machine.cpu), 0) << "CPU";
    EXPECT_EQ(std::memcmp(&got.machine.via, &want.machine.via, sizeof got.machine.via), 0) << "VIA";
    EXPECT_EQ(std::memcmp(&got.machine.beam, &want.machine.beam, sizeof got.machine.beam), 0) << "beam";
    EXPECT_EQ(got.machine.pot_x, want.machine.pot_x);
    EXPECT_EQ(got.machine.pot_y, want.machine.pot_y);
    EXPECT_EQ(std::memcmp(&got.machine.psg, &want.machine.psg, sizeof got.machine.psg), 0) << "sound generator";
    EXPECT_EQ(std::memcmp(got.machine.psg_read_image, want.machine.psg_read_image, sizeof got.machine.psg_read_image), 0) << "sound bus";
    EXPECT_EQ(std::memcmp(got.machine.ram, want.machine.ram, sizeof got.machine.ram), 0) << "RAM";
    EXPECT_EQ(std::memcmp(got.machine.intensity, want.machine.intensity, sizeof got.machine.intensity), 0) << "intensity buffer";
}

TEST_F(RewindTest, HeldGoesBackThroughThePlayedFramesAndLetGoPlaysOnAsAStraightRun) {
    // Back from the end of a thrust to the middle of it, where the sound
    // generator runs on every frame: a machine one frame of sound out shows.
    constexpr uint32_t played = 330, held = 45, after = 135;
    static state_record want{}, got{};
    const std::vector<shown> reference = straight(420, played - held, &want);
    for (uint32_t f = 1; f <= played; ++f) ASSERT_EQ(pass().screen, reference[f - 1].screen) << "frame " << f;

    headless_set_rewind(true);
    for (uint32_t i = 1; i <= held; ++i) {
        const shown s = pass();
        ASSERT_EQ(s.frame, played - i) << "pass " << i << " back";
        EXPECT_EQ(s.screen, reference[played - i - 1].screen) << "pass " << i << " back shows frame " << s.frame;
        EXPECT_EQ(s.sound, 0u) << "pass " << i << " back made sound";
        EXPECT_TRUE(headless_sound_paused());
    }

    headless_set_rewind(false);
    state_capture(got);
    expect_same_machine(got, want);
    for (uint32_t i = 1; i <= after; ++i) {
        const shown s = pass();
        const shown& want = reference[played - held + i - 1];
        ASSERT_EQ(s.frame, want.frame);
        EXPECT_EQ(s.screen, want.screen) << "frame " << s.frame;
        EXPECT_EQ(s.sound, want.sound) << "frame " << s.frame;
    }
    EXPECT_FALSE(headless_sound_paused());
}

TEST_F(RewindTest, RewindingAgainAfterPlayingOnFollowsTheNewFrames) {
    const std::vector<shown> reference = straight(260);
    for (uint32_t f = 1; f <= 250; ++f) pass();
    headless_set_rewind(true);
    for (int i = 0; i < 50; ++i) pass();  // back to frame 200
    headless_set_rewind(false);
    for (int i = 0; i < 30; ++i) pass();  // frames 201-230 again
    headless_set_rewind(true);
    for (uint32_t i = 1; i <= 100; ++i) {  // back through the new frames and on into the old ones
        const shown s = pass();
        ASSERT_EQ(s.frame, 230 - i);
        EXPECT_EQ(s.screen, reference[s.frame - 1].screen) << "frame " << s.frame;
    }
    headless_set_rewind(false);
    for (int i = 0; i < 20; ++i) {
        const shown s = pass();
        EXPECT_EQ(s.sound, reference[s.frame - 1].sound) << "frame " << s.frame;
    }
}

TEST_F(RewindTest, AtTheOldestFrameKeptThePictureHolds) {
    rewind_set_limits(10, REWIND_MEMORY_LIMIT);
    const std::vector<shown> reference = straight(60);
    rewind_set_limits(10, REWIND_MEMORY_LIMIT);
    for (int f = 0; f < 50; ++f) pass();
    EXPECT_LE(rewind_frames(), 10u);
    headless_set_rewind(true);
    uint32_t oldest = 50;
    uint64_t still = 0;
    for (int i = 0; i < 30; ++i) {
        const shown s = pass();
        ASSERT_LE(s.frame, oldest) << "went forwards while held";
        if (s.frame == oldest) {
            EXPECT_EQ(s.screen, still) << "the picture moved at the oldest frame";
        }
        oldest = s.frame;
        still = s.screen;
    }
    EXPECT_GE(oldest, 50u - 10u) << "went back past the frames kept";
    EXPECT_LT(oldest, 50u - 5u) << "stopped short of the frames kept";
    EXPECT_EQ(rewind_frames(), 0u);
    headless_set_rewind(false);
    for (int i = 0; i < 10; ++i) {
        const shown s = pass();
        EXPECT_EQ(s.screen, reference[s.frame - 1].screen) << "frame " << s.frame;
    }
}

TEST_F(RewindTest, HistoryStaysWithinItsMemory) {
    // Past the start-up flash, whose fading frames differ the most.
    for (int f = 0; f < 100; ++f) pass();
    rewind_clear();
    pass();
    const size_t fixed = rewind_memory();  // the whole records the history always holds
    for (int f = 0; f < 40; ++f) pass();
    // Half of what 40 frames' differences take.
    const size_t limit = fixed + (rewind_memory() - fixed) / 2;
    rewind_set_limits(REWIND_FRAME_LIMIT, limit);
    for (int f = 0; f < 200; ++f) {
        pass();
        ASSERT_LE(rewind_memory(), limit) << "after frame " << frontend_frame_count();
    }
    const uint32_t kept = rewind_frames();
    EXPECT_GT(kept, 10u) << "the history emptied rather than dropping its oldest frames";
    EXPECT_LT(kept, 199u) << "nothing was dropped";
    const uint32_t last = frontend_frame_count();
    headless_set_rewind(true);
    for (int i = 0; i < 300; ++i) pass();
    // All the way back; the frame still to be kept may push out the oldest.
    EXPECT_GE(frontend_frame_count(), last - kept);
    EXPECT_LE(frontend_frame_count(), last - kept + 1);
}

TEST_F(RewindTest, PausedNothingGoesBackAndAnotherImageForgetsTheHistory) {
    for (int f = 0; f < 30; ++f) pass();
    headless_push_request(platform_request{platform_request_kind::pause, 0, {}});
    headless_set_rewind(true);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pass().frame, 30u);
    EXPECT_TRUE(headless_sound_paused());
    headless_push_request(platform_request{platform_request_kind::pause, 0, {}});
    EXPECT_EQ(pass().frame, 29u);

    headless_set_rewind(false);
    const std::vector<uint8_t> image(machine_rom(), machine_rom() + SYSTEM_ROM_SIZE);
    frontend_use_rom(image);
    frontend_reset();
    EXPECT_EQ(rewind_frames(), 0u);
    for (int f = 0; f < 3; ++f) pass();
    headless_set_rewind(true);
    const uint32_t before = frontend_frame_count();
    for (int i = 0; i < 10; ++i) pass();
    // Back over the frames since the new image only, never into the old one's.
    EXPECT_GE(frontend_frame_count(), before - 3);
}

}  // namespace
