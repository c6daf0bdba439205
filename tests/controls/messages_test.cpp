// Messages: every action of the front end's table says what it did in the
// platform's message, in the words the desktop draws on the picture and the
// page shows; paused (and rewinding) is a status that stays for as long as
// it holds. The font and layout that draw them on the desktop's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/loop.h"
#include "hardware/machine.h"
#include "platform/headless.h"
#include "platform/overlay.h"

namespace {

namespace fs = std::filesystem;

void request(platform_request_kind kind, int value = 0, std::string path = {}) {
    headless_push_request(platform_request{kind, value, std::move(path)});
}

class MessagesTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(AFTERGLOW_BINARY_DIR) / "messages-test" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        headless_set_ticks(0);
        headless_set_rewind(false);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        machine_use_rom(nullptr);
        frontend_startup();
    }
    void TearDown() override {
        headless_set_rewind(false);
        if (frontend_paused()) {
            request(platform_request_kind::pause);
            frontend_pass();
        }
        machine_use_rom(nullptr);
        frontend_remove_cartridge();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        unsetenv("XDG_DATA_HOME");
    }
    fs::path dir_;
};

TEST_F(MessagesTest, EveryActionSaysWhatItDid) {
    const std::string cartridge = (dir_ / "tiny.bin").string();
    {
        std::FILE* f = std::fopen(cartridge.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not much of a game", f);
        std::fclose(f);
    }
    struct said_case {
        const char* name;
        platform_request request;
        const char* says;  // the message begins with this
    };
    const said_case cases[] = {
        {"pause", {platform_request_kind::pause, 0, {}}, "Paused (P resumes, N runs one frame)"},
        {"one frame while paused", {platform_request_kind::step_frame, 0, {}}, "Frame "},
        {"resume", {platform_request_kind::pause, 0, {}}, "Running"},
        {"slot", {platform_request_kind::select_slot, 3, {}}, "Slot 3"},
        {"no such slot", {platform_request_kind::select_slot, 7, {}}, "There is no slot 7"},
        {"save", {platform_request_kind::save_state, 0, {}}, "State saved to slot 3"},
        {"load", {platform_request_kind::load_state, 0, {}}, "State loaded from slot 3"},
        {"volume down", {platform_request_kind::volume_down, 0, {}}, "Volume 80%"},
        {"volume up", {platform_request_kind::volume_up, 0, {}}, "Volume 90%"},
        {"reset", {platform_request_kind::reset, 0, {}}, "Reset"},
        {"trail", {platform_request_kind::switch_trail, 0, {}}, "Long trail"},
        {"trail back", {platform_request_kind::switch_trail, 0, {}}, "Short trail"},
        {"cartridge in", {platform_request_kind::open_cartridge, 0, cartridge}, "Running cartridge tiny.bin"},
        {"cartridge out", {platform_request_kind::remove_cartridge, 0, {}}, "Cartridge out"},
        {"no cartridge to take out", {platform_request_kind::remove_cartridge, 0, {}}, "No cartridge is in"},
        {"a refused file, with its reason", {platform_request_kind::open_cartridge, 0, (dir_ / "none.bin").string()},
         ""},
    };
    for (const said_case& c : cases) {
        SCOPED_TRACE(c.name);
        headless_push_request(c.request);
        frontend_pass();
        frontend_pass();
        const std::string& said = headless_last_message();
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << "said: " << said;
        EXPECT_FALSE(said.empty());
    }
    // The refused file: its name, why, and that the game goes on.
    EXPECT_NE(headless_last_message().find("none.bin"), std::string::npos) << headless_last_message();
    EXPECT_NE(headless_last_message().find("the running game goes on"), std::string::npos);
}

TEST_F(MessagesTest, PausedStaysWhilePausedAndRewindWhileHeld) {
    for (int i = 0; i < 5; ++i) frontend_pass();
    EXPECT_EQ(headless_status(), "");
    request(platform_request_kind::pause);
    frontend_pass();
    // Other messages come and go; the status stays for as long as the pause.
    request(platform_request_kind::volume_down);
    for (int i = 0; i < 300; ++i) frontend_pass();
    EXPECT_EQ(headless_last_message(), "Volume 80%");
    EXPECT_EQ(headless_status(), "Paused (P resumes, N runs one frame)");
    request(platform_request_kind::pause);
    frontend_pass();
    EXPECT_EQ(headless_status(), "");

    for (int i = 0; i < 20; ++i) frontend_pass();
    headless_set_rewind(true);
    for (int i = 0; i < 5; ++i) frontend_pass();
    EXPECT_EQ(headless_status(), "Rewind");
    headless_set_rewind(false);
    frontend_pass();
    EXPECT_EQ(headless_status(), "");
}

// What a line of the box reads, glyph by glyph: each cell compared with the
// font's glyphs, ' ' for a blank cell, '#' for one that matches none.
std::string read_line(const std::vector<uint32_t>& argb, int width, int top, int left, int cells) {
    std::string text;
    for (int i = 0; i < cells; ++i) {
        char found = '#';
        for (char c = ' '; c <= '_' && found == '#'; ++c) {
            bool same = true;
            for (int y = 0; y < 7 && same; ++y)
                for (int x = 0; x < 5 && same; ++x) {
                    const bool lit = argb[static_cast<size_t>(top + y) * width + left + i * OVERLAY_CELL_WIDTH + x] ==
                                     OVERLAY_TEXT;
                    same = lit == overlay_glyph_pixel(c, x, y);
                }
            if (same) found = c;
        }
        text += found;
    }
    return text;
}

TEST(Overlay, TheBoxReadsTheMessageInLinesThatFit) {
    struct layout_case {
        const char* text;
        int columns;
        std::vector<std::string> lines;
    };
    const layout_case cases[] = {
        {"Paused (P resumes, N runs one frame)", 40, {"Paused (P resumes, N runs one frame)"}},
        {"Paused (P resumes, N runs one frame)", 20, {"Paused (P resumes, N", "runs one frame)"}},
        {"Volume 80%", 4, {"Volu", "me", "80%"}},
        {"", 10, {""}},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.columns));
        EXPECT_EQ(overlay_lines(c.text, c.columns), c.lines);
    }

    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    overlay_render({"State saved to slot 2", "Volume 90%"}, argb, width, height);
    ASSERT_EQ(width, 21 * OVERLAY_CELL_WIDTH - 1 + 2 * OVERLAY_PADDING);
    ASSERT_EQ(height, 2 * OVERLAY_CELL_HEIGHT - 2 + 2 * OVERLAY_PADDING);
    EXPECT_EQ(read_line(argb, width, OVERLAY_PADDING, OVERLAY_PADDING, 21), "STATE SAVED TO SLOT 2");
    // The shorter line centred under it.
    EXPECT_EQ(read_line(argb, width, OVERLAY_PADDING + OVERLAY_CELL_HEIGHT,
                        OVERLAY_PADDING + (21 - 10) * OVERLAY_CELL_WIDTH / 2, 10),
              "VOLUME 90%");
    // Every glyph the messages use is drawn (none falls back to '?').
    for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 (),.:%-/'")) {
        bool lit = false;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) lit |= overlay_glyph_pixel(c, x, y);
        EXPECT_EQ(lit, c != ' ') << "'" << c << "'";
    }

    // Readable in every window: a few window pixels a font pixel in a large
    // one, the box inside a small one.
    EXPECT_EQ(overlay_scale(2560, 1440, width), 5);
    EXPECT_EQ(overlay_scale(655, 820, width), 3);
    EXPECT_LE(overlay_scale(200, 820, width) * width, 200);
    EXPECT_EQ(overlay_scale(100, 100, width), 1);
}

}  // namespace
