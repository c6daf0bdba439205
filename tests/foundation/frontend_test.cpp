// The front end: control mapping, the timing report, start-up and the frame
// loop on the headless platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/raster.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "hardware/beam.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

struct controls_case {
    const char* name;
    uint32_t mask;
    int32_t pot_x, pot_y;
    uint8_t buttons;
};

TEST(FrontendControls, MaskMapsOntoPotsAndButtonByte) {
    const controls_case cases[] = {
        {"nothing held", 0, 128, 128, 0xFF},
        {"up", BUTTON_UP, 128, 255, 0xFF},
        {"down", BUTTON_DOWN, 128, 0, 0xFF},
        {"left", BUTTON_LEFT, 0, 128, 0xFF},
        {"right", BUTTON_RIGHT, 255, 128, 0xFF},
        {"up and down: down wins", BUTTON_UP | BUTTON_DOWN, 128, 0, 0xFF},
        {"left and right: right wins", BUTTON_LEFT | BUTTON_RIGHT, 255, 128, 0xFF},
        {"up-left as reported", BUTTON_UP | BUTTON_LEFT, 0, 255, 0xFF},
        {"down-right as reported", BUTTON_DOWN | BUTTON_RIGHT, 255, 0, 0xFF},
        {"diagonal bits alone are ignored", BUTTON_UP_LEFT | BUTTON_DOWN_RIGHT, 128, 128, 0xFF},
        {"button 1", BUTTON_1, 128, 128, 0xFE},
        {"button 2", BUTTON_2, 128, 128, 0xFD},
        {"button 3", BUTTON_3, 128, 128, 0xFB},
        {"button 4", BUTTON_4, 128, 128, 0xF7},
        {"all four buttons", BUTTON_1 | BUTTON_2 | BUTTON_3 | BUTTON_4, 128, 128, 0xF0},
        {"unrelated bits ignored", 0xFFFF0F00u, 128, 128, 0xFF},
        {"everything", 0xFFFFFFFFu, 255, 0, 0xF0},
    };
    for (const controls_case& c : cases) {
        SCOPED_TRACE(c.name);
        const frontend_controls got = frontend_map_controls(c.mask);
        EXPECT_EQ(got.pot_x, c.pot_x);
        EXPECT_EQ(got.pot_y, c.pot_y);
        EXPECT_EQ(got.buttons, c.buttons);
    }
}

struct report_case {
    const char* name;
    uint32_t emu_sum, render_sum;
    const char* line;
};

TEST(FrontendReport, AveragesAreTruncatedAndSummed) {
    const report_case cases[] = {
        {"example from the design", 12300, 6700, "avg ticks: emu: 12.3ms render: 6.7ms total: 19.0ms\n"},
        {"199 ticks average to 1", 199, 0, "avg ticks: emu: 0.1ms render: 0.0ms total: 0.1ms\n"},
        {"total is the sum of truncated averages", 199, 199, "avg ticks: emu: 0.1ms render: 0.1ms total: 0.2ms\n"},
        {"nothing", 0, 0, "avg ticks: emu: 0.0ms render: 0.0ms total: 0.0ms\n"},
        {"large", 4000000000u, 100000, "avg ticks: emu: 4000000.0ms render: 100.0ms total: 4000100.0ms\n"},
    };
    for (const report_case& c : cases) {
        SCOPED_TRACE(c.name);
        char line[128];
        const int n = frontend_format_report(line, sizeof line, frontend_report_averages(c.emu_sum, c.render_sum));
        EXPECT_EQ(std::string(line), c.line);
        EXPECT_EQ(n, static_cast<int>(std::string(c.line).size()));
    }
}

TEST(FrontendReport, TickDifferencesSurviveTheCounterWrapping) {
    // Two readings either side of the wrap still give the elapsed ticks.
    const uint32_t t0 = 0xFFFFFF00u, t1 = 0x00000064u;
    EXPECT_EQ(t1 - t0, 0x164u);
}

TEST(FrontendLoop, StartupThenReportsEveryHundredFrames) {
    headless_set_ticks(0);
    testing::internal::CaptureStdout();
    frontend_startup();
    const std::string startup = testing::internal::GetCapturedStdout();
    EXPECT_EQ(startup, "Init\nEmu reset\nStart loop\n");

    // The start-up flash fills the whole storage, margin included.
    for (uint32_t i = 0; i < INTENSITY_BUFFER_BYTES; ++i) ASSERT_EQ(intensity_buffer[i], 0xFF) << i;
    EXPECT_FALSE(headless_sound_paused());
    EXPECT_EQ(headless_volume_left(), 72);
    EXPECT_EQ(headless_volume_right(), 72);

    headless_set_buttons(BUTTON_UP | BUTTON_LEFT);
    testing::internal::CaptureStdout();
    frontend_frame();
    // Nothing is presented before the first frame has been composed.
    EXPECT_EQ(headless_present_count(), 0u);
    EXPECT_EQ(joy_pot_x, 0);
    EXPECT_EQ(joy_pot_y, 255);
    // The first composed frame is the white flash.
    EXPECT_EQ(frontend_surface()[0], 0xFFFF);
    EXPECT_EQ(frontend_surface()[320 * 240 - 1], 0xFFFF);

    headless_set_buttons(0);
    uint32_t ticks = 0;
    for (int frame = 2; frame <= 300; ++frame) {
        ticks += 37;  // each frame's emulation and composition take ticks as the clock reads them
        headless_set_ticks(ticks);
        frontend_frame();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(frontend_frame_count(), 300u);
    EXPECT_EQ(headless_present_count(), 299u);
    EXPECT_EQ(joy_pot_x, 128);
    EXPECT_EQ(joy_pot_y, 128);

    // A report after frames 100, 200 and 300, and nothing else.
    size_t reports = 0;
    for (size_t pos = out.find("avg ticks: "); pos != std::string::npos; pos = out.find("avg ticks: ", pos + 1)) ++reports;
    EXPECT_EQ(reports, 3u);
    EXPECT_EQ(out.rfind("avg ticks: emu: ", 0), 0u) << out;
}

// The platform gets the vector picture at start-up; it shows the beam's
// segments of the frames run, whatever the platform showed meanwhile, and a
// reset blacks it out until the machine draws again.
TEST(FrontendLoop, HandsThePlatformTheVectorPicture) {
    headless_set_ticks(0);
    testing::internal::CaptureStdout();
    frontend_startup();
    const platform_picture_fn picture = headless_picture();
    ASSERT_NE(picture, nullptr);
    auto light = [&](int width, int height) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFF);
        picture(pixels.data(), width, height, width, false);
        int64_t sum = 0;
        for (uint32_t p : pixels) sum += p & 0xFF;
        return sum;
    };
    EXPECT_EQ(light(330, 410), 0) << "lit before the first frame";
    for (int frame = 1; frame <= 150; ++frame) frontend_frame();
    EXPECT_GT(light(330, 410), 0) << "the title's lines are missing";
    frontend_reset();
    EXPECT_EQ(light(330, 410), 0) << "a reset left the old picture";
    for (int frame = 1; frame <= 50; ++frame) frontend_frame();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(light(330, 410), 0);
}

}  // namespace
