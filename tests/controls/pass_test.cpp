// The emulator's own controls through frontend_pass, as the person at the
// controls uses them: requests queued on the headless platform, one pass of
// the program's loop after another.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/vector.h"
#include "frontend/frontend.h"
#include "frontend/loop.h"
#include "frontend/screenshot.h"
#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/headless.h"
#include "tools/asm/assembler.h"

namespace {

namespace fs = std::filesystem;

uint64_t hash_screen(const uint16_t* screen) {
    uint64_t h = 1469598103934665603ull;
    for (int p = 0; p < 320 * 240; ++p) h = (h ^ screen[p]) * 1099511628211ull;
    return h;
}

// What the person holds during frame `frame`: a game started, then the
// lander turned and thrust to the left.
uint32_t held_at(uint32_t frame) {
    if (frame >= 60 && frame < 64) return BUTTON_1;
    if (frame >= 120 && frame < 170) return BUTTON_LEFT | BUTTON_1;
    return 0;
}

void request(platform_request_kind kind, int value = 0, std::string path = {}) {
    headless_push_request(platform_request{kind, value, std::move(path)});
}

class PassTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder per test: ctest runs the tests of this program side by side.
        dir_ = fs::path(AFTERGLOW_BINARY_DIR) / "pass-test" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        headless_set_ticks(0);
        headless_set_fast_forward(false);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        machine_use_rom(nullptr);
        frontend_startup();
    }
    void TearDown() override {
        if (frontend_paused()) {
            request(platform_request_kind::pause);
            frontend_pass();
        }
        platform_request r;
        while (platform_next_request(r)) {
        }
        machine_use_rom(nullptr);
        frontend_remove_cartridge();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    // One pass with the controls of the frame it would run; the composed
    // frame's hash when the pass ran one, else 0.
    uint64_t pass() {
        const uint32_t before = frontend_frame_count();
        headless_set_buttons(held_at(before + 1));
        frontend_pass();
        return frontend_frame_count() == before ? 0 : hash_screen(frontend_surface());
    }

    // Frames 1..n of a fresh start with the same controls, each composed screen's hash.
    std::vector<uint64_t> fresh_run(uint32_t n) {
        frontend_startup();
        std::vector<uint64_t> hashes;
        for (uint32_t f = 1; f <= n; ++f) hashes.push_back(pass());
        return hashes;
    }

    fs::path dir_;
};

TEST_F(PassTest, PauseHoldsThePictureAndTheSoundAndNRunsExactlyOneFrame) {
    const std::vector<uint64_t> straight = fresh_run(130);
    frontend_startup();
    for (int i = 0; i < 100; ++i) pass();
    request(platform_request_kind::pause);
    pass();
    EXPECT_TRUE(frontend_paused());
    EXPECT_TRUE(headless_sound_paused());
    EXPECT_NE(headless_last_message().find("Paused"), std::string::npos);

    // A second of paused passes: the same picture (frame 100) every time.
    for (int i = 0; i < 50; ++i) {
        const uint32_t presents = headless_present_count();
        pass();
        ASSERT_EQ(headless_present_count(), presents + 1) << "a paused pass still presents";
        ASSERT_EQ(hash_screen(headless_presented_screen()), straight[99]) << "pass " << i;
    }
    EXPECT_EQ(frontend_frame_count(), 100u);

    // N: one frame, then the picture stays on it.
    request(platform_request_kind::step_frame);
    EXPECT_EQ(pass(), straight[100]);
    EXPECT_EQ(frontend_frame_count(), 101u);
    for (int i = 0; i < 5; ++i) {
        pass();
        ASSERT_EQ(hash_screen(headless_presented_screen()), straight[100]);
    }
    EXPECT_EQ(frontend_frame_count(), 101u);

    // Resumed, the game goes on as if it had never stopped.
    request(platform_request_kind::pause);
    for (uint32_t f = 102; f <= 130; ++f) ASSERT_EQ(pass(), straight[f - 1]) << "frame " << f;
    EXPECT_FALSE(headless_sound_paused());
}

TEST_F(PassTest, ResetGivesTheFramesOfAFreshStart) {
    const std::vector<uint64_t> straight = fresh_run(200);
    frontend_startup();
    headless_set_buttons(BUTTON_RIGHT | BUTTON_1);
    for (int i = 0; i < 137; ++i) frontend_frame();
    frontend_set_frame_count(0);  // count frames from the reset, as the held_at script does
    request(platform_request_kind::reset);
    for (uint32_t f = 1; f <= 200; ++f) ASSERT_EQ(pass(), straight[f - 1]) << "frame " << f;
    EXPECT_EQ(headless_last_message(), "Reset");
}

TEST_F(PassTest, SavedStateLoadsBackInItsSlotAndOtherSlotsStayApart) {
    for (int i = 0; i < 130; ++i) pass();
    request(platform_request_kind::select_slot, 2);
    request(platform_request_kind::save_state);
    // The pass saves before it runs its frame: the state is that after frame 130.
    std::vector<uint64_t> after{pass()};
    EXPECT_EQ(frontend_slot(), 2);
    EXPECT_NE(headless_last_message().find("saved to slot 2"), std::string::npos) << headless_last_message();
    EXPECT_TRUE(fs::exists(state_slot_path(state_rom_hash(machine_rom()), 2)));
    for (int i = 0; i < 40; ++i) after.push_back(pass());
    request(platform_request_kind::load_state);
    for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(pass(), after[i]) << "frame " << 131 + i;
    EXPECT_NE(headless_last_message().find("loaded from slot 2"), std::string::npos);

    // An empty slot says so and leaves the machine alone.
    request(platform_request_kind::select_slot, 3);
    request(platform_request_kind::load_state);
    const uint32_t count = frontend_frame_count();
    pass();
    EXPECT_NE(headless_last_message().find("Slot 3 holds no state"), std::string::npos) << headless_last_message();
    EXPECT_EQ(frontend_frame_count(), count + 1);
    request(platform_request_kind::select_slot, 9);
    pass();
    EXPECT_NE(headless_last_message().find("no slot 9"), std::string::npos);
    EXPECT_EQ(frontend_slot(), 3);
}

TEST_F(PassTest, AnotherRomImageRestartsTheMachineAndABadOneIsRefused) {
    // A ROM of our own: it draws one horizontal line, so that its picture is
    // told apart from the built-in game's.
    const asm_result r = asm_assemble_file(AFTERGLOW_SOURCE_DIR "/tests/controls/line_rom.asm");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    const std::vector<uint8_t> image(r.memory.begin() + 0xE000, r.memory.begin() + 0x10000);
    std::ofstream(dir_ / "line.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(dir_ / "short.bin", std::ios::binary) << "too short";

    // What the image gives from a fresh start.
    machine_use_rom(image.data());
    std::vector<uint64_t> line_frames = fresh_run(20);
    machine_use_rom(nullptr);
    const std::vector<uint64_t> game = fresh_run(100);
    ASSERT_NE(line_frames.back(), game[19]) << "the two images must be told apart";

    // A bad file: said, and the running game goes on as it would have.
    frontend_startup();
    for (int i = 0; i < 50; ++i) pass();
    request(platform_request_kind::open_rom, 0, (dir_ / "short.bin").string());
    for (uint32_t f = 51; f <= 100; ++f) ASSERT_EQ(pass(), game[f - 1]) << "frame " << f;
    EXPECT_NE(headless_last_message().find("short.bin is 9 bytes"), std::string::npos) << headless_last_message();
    EXPECT_NE(headless_last_message().find("the running game goes on"), std::string::npos);

    // A good one: a fresh start with it, and its states are its own.
    request(platform_request_kind::open_rom, 0, (dir_ / "line.bin").string());
    frontend_set_frame_count(0);
    std::vector<uint64_t> after;
    for (int i = 0; i < 20; ++i) after.push_back(pass());
    EXPECT_EQ(after, line_frames);
    EXPECT_EQ(headless_last_message(), "Running line.bin");
    EXPECT_EQ(state_rom_hash(machine_rom()), state_rom_hash(image.data()));
    // F4 restarts the image that runs now, not the built-in one.
    request(platform_request_kind::reset);
    frontend_set_frame_count(0);
    after.clear();
    for (int i = 0; i < 20; ++i) after.push_back(pass());
    EXPECT_EQ(after, line_frames);
}

// The cartridge tests' own cartridge, assembled here from its source, in `dir`.
std::vector<uint8_t> write_slot_test_cartridge(const fs::path& path) {
    std::ifstream in(fs::path(AFTERGLOW_SOURCE_DIR) / "tests/cartridge/slot_test.asm");
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const asm_result r = asm_assemble(source, "slot_test.asm");
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    const std::vector<uint8_t> image(r.memory.begin(), r.memory.begin() + 0x123);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return image;
}

TEST_F(PassTest, ACartridgeRestartsTheMachineAndItsStatesAreItsOwn) {
    const std::vector<uint8_t> image = write_slot_test_cartridge(dir_ / "game.bin");
    std::ofstream(dir_ / "empty.bin").close();
    for (int i = 0; i < 30; ++i) pass();
    request(platform_request_kind::save_state);  // slot 1, no cartridge
    pass();

    // A bad file: said, and the game goes on with the slot as it was.
    const uint32_t count = frontend_frame_count();
    request(platform_request_kind::open_cartridge, 0, (dir_ / "empty.bin").string());
    pass();
    EXPECT_EQ(frontend_frame_count(), count + 1);
    EXPECT_EQ(machine_cartridge(), nullptr);
    EXPECT_NE(headless_last_message().find("empty.bin is empty; the running game goes on"), std::string::npos)
        << headless_last_message();
    EXPECT_EQ(headless_title(), "");

    // A good one: a fresh start with it, named in the title bar.
    request(platform_request_kind::open_cartridge, 0, (dir_ / "game.bin").string());
    pass();
    EXPECT_EQ(headless_last_message(), "Running cartridge game.bin");
    EXPECT_EQ(headless_title(), "game.bin");
    EXPECT_EQ(machine_cartridge_size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), &address_space[0]));

    // The slots belong to the system ROM and cartridge pair: slot 1 holds
    // no state for this pair yet; one saved now is its own file.
    request(platform_request_kind::load_state);
    pass();
    EXPECT_NE(headless_last_message().find("Slot 1 holds no state for this ROM image and cartridge"),
              std::string::npos)
        << headless_last_message();
    for (int i = 0; i < 10; ++i) pass();
    request(platform_request_kind::save_state);
    pass();
    const uint64_t rom = state_rom_hash(machine_rom());
    const uint64_t cart = state_cartridge_hash(image.data(), image.size());
    EXPECT_TRUE(fs::exists(state_slot_path(rom, 1, cart)));
    EXPECT_NE(state_slot_path(rom, 1, cart), state_slot_path(rom, 1));

    // F4 keeps the cartridge in; taking it out starts afresh without it,
    // and the empty slot's states are there again.
    request(platform_request_kind::reset);
    pass();
    EXPECT_EQ(machine_cartridge_size(), image.size());
    EXPECT_EQ(address_space[0], image[0]);
    request(platform_request_kind::remove_cartridge);
    pass();
    EXPECT_EQ(machine_cartridge(), nullptr);
    EXPECT_EQ(address_space[0], 0);
    EXPECT_EQ(headless_last_message(), "Cartridge out");
    EXPECT_EQ(headless_title(), "");
    request(platform_request_kind::load_state);
    pass();
    EXPECT_EQ(frontend_frame_count(), 31u) << headless_last_message();
    request(platform_request_kind::remove_cartridge);
    pass();
    EXPECT_EQ(headless_last_message(), "No cartridge is in");
}

// The whole of a PNG as 0x00RRGGBB, decoded by libpng.
std::vector<uint32_t> read_png(const fs::path& path, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> pixels(rgb.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return pixels;
}

TEST_F(PassTest, ScreenshotIsThePictureShownInThePicturesFolder) {
    const fs::path home = dir_ / "home";
    fs::create_directories(home / "Pictures");
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    for (int i = 0; i < 80; ++i) pass();
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    request(platform_request_kind::pause);
    pass();  // presents frame 80, and stays on it
    ASSERT_TRUE(platform_capture(shown, width, height));
    request(platform_request_kind::screenshot);
    request(platform_request_kind::screenshot);
    pass();
    setenv("HOME", saved_home.c_str(), 1);

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(home / "Pictures")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u) << "two screenshots in one second keep both";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(file.filename().string().rfind("afterglow-", 0), 0u);
        int w = 0, h = 0;
        EXPECT_EQ(read_png(file, w, h), shown);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    EXPECT_NE(headless_last_message().find("Screenshot saved: " + (home / "Pictures").string()), std::string::npos);
}

TEST(ScreenshotFolder, XdgPicturesThenPicturesThenTheCurrentFolder) {
    const fs::path base = fs::path(AFTERGLOW_BINARY_DIR) / "screenshot-folder-test";
    fs::remove_all(base);
    struct folder_case {
        const char* name;
        const char* user_dirs;  // the line in ~/.config/user-dirs.dirs, or nullptr for no file
        bool pictures;          // ~/Pictures exists
        bool shots;             // ~/Shots exists
        std::string expected;   // relative to the home folder, "." for the current folder
    };
    const folder_case cases[] = {
        {"XDG_PICTURES_DIR under $HOME", "XDG_PICTURES_DIR=\"$HOME/Shots\"", true, true, "Shots"},
        {"XDG_PICTURES_DIR missing on disk", "XDG_PICTURES_DIR=\"$HOME/Shots\"", true, false, "Pictures"},
        {"no user-dirs file", nullptr, true, false, "Pictures"},
        {"XDG_PICTURES_DIR is the home folder", "XDG_PICTURES_DIR=\"$HOME/\"", false, false, "."},
        {"nothing", nullptr, false, false, "."},
    };
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    int n = 0;
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = base / std::to_string(n++);
        fs::create_directories(home / ".config");
        if (c.user_dirs) std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                                        << c.user_dirs << "\n";
        if (c.pictures) fs::create_directories(home / "Pictures");
        if (c.shots) fs::create_directories(home / "Shots");
        setenv("HOME", home.c_str(), 1);
        EXPECT_EQ(screenshot_folder(), c.expected == "." ? "." : (home / c.expected).string());
    }
    setenv("HOME", saved_home.c_str(), 1);
    EXPECT_EQ(screenshot_name(0).size(), std::string("afterglow-19700101-000000.png").size());
}

TEST_F(PassTest, FastForwardAndVolume) {
    pass();
    EXPECT_FALSE(headless_sound_paused());
    headless_set_fast_forward(true);
    const uint32_t count = frontend_frame_count();
    pass();
    EXPECT_TRUE(headless_sound_paused()) << "no sound while frames run unpaced";
    EXPECT_EQ(headless_last_message(), "Fast forward");
    EXPECT_EQ(frontend_frame_count(), count + 1);
    headless_set_fast_forward(false);
    pass();
    EXPECT_FALSE(headless_sound_paused());

    EXPECT_EQ(frontend_volume(), FRONTEND_START_VOLUME);
    struct step {
        platform_request_kind kind;
        int level;  // the level after the request
    };
    const step steps[] = {{platform_request_kind::volume_up, 100}, {platform_request_kind::volume_up, 100},
                          {platform_request_kind::volume_down, 90}, {platform_request_kind::volume_down, 80}};
    for (const step& s : steps) {
        request(s.kind);
        pass();
        EXPECT_EQ(frontend_volume(), s.level);
        EXPECT_EQ(headless_volume_left(), platform_mixer_level(s.level));
        EXPECT_EQ(headless_last_message(), "Volume " + std::to_string(s.level) + "%");
    }
    for (int i = 0; i < 12; ++i) request(platform_request_kind::volume_down);
    pass();
    EXPECT_EQ(frontend_volume(), 0);
    EXPECT_EQ(headless_volume_left(), 0);
}

// The trail key switches the vector picture's trail, short then long then
// short; the frames, and the exact screen, are the same either way.
TEST_F(PassTest, TrailKeySwitchesThePicturesTrailAndNothingElse) {
    const std::vector<uint64_t> plain = fresh_run(6);
    frontend_startup();
    ASSERT_EQ(vector_get_trail(), vector_trail::short_trail);
    std::vector<uint64_t> switched;
    const vector_trail expected[] = {vector_trail::long_trail, vector_trail::short_trail, vector_trail::long_trail};
    for (uint32_t f = 1; f <= 6; ++f) {
        if (f % 2 == 0) {
            request(platform_request_kind::switch_trail);
        }
        switched.push_back(pass());
        if (f % 2 == 0) {
            EXPECT_EQ(vector_get_trail(), expected[f / 2 - 1]) << "frame " << f;
            EXPECT_EQ(headless_last_message(), expected[f / 2 - 1] == vector_trail::long_trail ? "Long trail" : "Short trail");
        }
    }
    EXPECT_EQ(switched, plain);
    vector_set_trail(vector_trail::short_trail);
}

}  // namespace
