// The desktop's own controls: keys and a file dropped on the window become
// the front end's requests. Each case runs the real front end on the SDL
// platform in a child process (SDL starts once per process), with SDL's
// events pushed as the window system would deliver them; the child prints
// what it saw on standard error for the parent to check.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/analog.h"
#include "frontend/frontend.h"
#include "frontend/loop.h"
#include "frontend/state.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "sound/psg.h"
#include "tools/asm/assembler.h"
#include "tests/virtual_controller.h"

namespace {

namespace fs = std::filesystem;

// Flushes stdout before writing, because std::_Exit ends the process at once without flushing
// streams, running destructors or atexit handlers. Exit code 3 can never match the
// ExitedWithCode(0) the parent expects, so any call fails the case and the FAILED line shows in
// the child's output.
[[noreturn]] void fail_child(const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    std::_Exit(3);
}

// Sends stdout into stderr with dup2, after flushing what stdout already buffered, so everything
// the child prints reaches the stream EXPECT_EXIT matches. The dummy audio and video drivers need
// no real device. HOME and XDG_DATA_HOME point into the case's own directory, so saved states and
// pictures land where the checks look. Unsetting XDG_CONFIG_HOME lets configuration lookups fall
// back on that HOME. Three passes run before any event is pushed.
void start_desktop(const fs::path& dir) {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    frontend_startup();
    for (int i = 0; i < 3; ++i) frontend_pass();
}

// Takes window ID 1 as the front end's window and gives an empty string when no window has that
// ID.
std::string title() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    return window ? SDL_GetWindowTitle(window) : "";
}

// The file name is copied with SDL_strdup because SDL hands a drop event's file to its receiver,
// which frees it with SDL_free. SDL_PushEvent returns 1 only when the event was queued; a filtered
// event or an error fails the child.
void drop(const fs::path& file) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(file.c_str());
    e.drop.windowID = 1;
    if (SDL_PushEvent(&e) != 1) fail_child("cannot push a drop event");
}

// Only a key-down is pushed, with no key-up to follow. The scancode is derived from the keycode so
// that code reading either field sees the same key.
void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.windowID = 1;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    if (SDL_PushEvent(&e) != 1) fail_child("cannot push a key event");
}

// Each case gets its own directory under the build tree, wiped and made again. Saved states or
// pictures from an earlier run cannot count, and the Pictures folder exists before F12 writes into
// it.
fs::path fresh_dir(const char* name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "desktop-controls-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "Pictures");
    return dir;
}

// The cartridge tests' own cartridge, assembled here from its source.
std::vector<uint8_t> slot_test_cartridge() {
    // Reads the whole source file into a string before assembling it.
    std::ifstream in(fs::path(AFTERGLOW_SOURCE_DIR) / "tests/cartridge/slot_test.asm");
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const asm_result r = asm_assemble(source, "slot_test.asm");
    if (!r.ok) fail_child("the test cartridge does not assemble");
    // Keeps the first 0x123 bytes of assembled memory. The mapping check further down depends on
    // this length: byte 0x122 must match the image and byte 0x123 must read 0.
    return std::vector<uint8_t>(r.memory.begin(), r.memory.begin() + 0x123);
}

// Sets up one file for each expected title in order: the good cartridge, an empty file, and a file
// one byte over CARTRIDGE_IMAGE_MAX (65537 in the expected text). It also makes a directory named
// like a cartridge and names none.bin without creating it. /proc/self/mem opens but fails on
// reading.
void run_drops(const fs::path& dir) {
    const std::vector<uint8_t> cartridge = slot_test_cartridge();
    std::ofstream(dir / "slot_test.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(cartridge.data()), static_cast<std::streamsize>(cartridge.size()));
    std::ofstream(dir / "empty.bin").close();
    std::ofstream(dir / "large.bin", std::ios::binary) << std::string(CARTRIDGE_IMAGE_MAX + 1, 'x');
    fs::create_directories(dir / "folder.bin");
    start_desktop(dir);
    if (machine_cartridge()) fail_child("started with a cartridge");

    // Each bad file: said in the title bar, and the game runs on without it.
    for (const fs::path& bad : {dir / "empty.bin", dir / "large.bin", dir / "folder.bin", dir / "none.bin",
                                fs::path("/proc/self/mem")}) {
        // A bad drop must cost exactly one frame in one pass, so the front end neither pauses nor
        // restarts for it.
        const uint32_t before = frontend_frame_count();
        drop(bad);
        frontend_pass();
        if (machine_cartridge()) fail_child("a bad file went into the slot: " + bad.string());
        if (frontend_frame_count() != before + 1) fail_child("the game stopped for " + bad.string());
        // The parent's pattern matches these title lines in this order, one for each bad file.
        std::fprintf(stderr, "title: %s\n", title().c_str());
    }

    drop(dir / "slot_test.bin");
    // The slot is checked only after three passes following the good drop.
    for (int i = 0; i < 3; ++i) frontend_pass();
    if (machine_cartridge_size() != cartridge.size()) fail_child("the dropped cartridge is not in the slot");
    // A fresh start: the test system ROM is not in, so the built-in one runs
    // and the slot's bytes are in the address space.
    if (address_space[0] != cartridge[0] || address_space[0x122] != cartridge[0x122] || address_space[0x123] != 0)
        fail_child("the slot does not map the cartridge");
    std::fprintf(stderr, "title: %s\n", title().c_str());

    // F4 starts afresh with the cartridge still in; F9 takes it out.
    key(SDLK_F4);
    // F4 gets one pass. The cartridge must still be in the slot and still be mapped at address 0.
    frontend_pass();
    if (machine_cartridge_size() != cartridge.size() || address_space[0] != cartridge[0])
        fail_child("F4 took the cartridge out");
    // F9 must empty the slot and leave address 0 reading zero.
    key(SDLK_F9);
    frontend_pass();
    if (machine_cartridge() || address_space[0] != 0) fail_child("F9 left the cartridge in");
    std::fprintf(stderr, "title: %s\n", title().c_str());
    // A normal exit with code 0, reached only if no fail_child fired.
    std::exit(0);
}

TEST(DesktopControls, ADroppedCartridgeRestartsTheMachineWithItOrSaysWhyNot) {
    // The threadsafe style runs the child by re-executing the test binary for this one test rather
    // than forking the current process, so SDL starts afresh in each child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fresh_dir("drop");
    // The leading .* on each later line lets other output fall between the titles; only their
    // order and wording are fixed.
    EXPECT_EXIT(run_drops(dir), ::testing::ExitedWithCode(0),
                "title: Afterglow - cartridge .*empty.bin is empty; the running game goes on\n"
                ".*title: Afterglow - cartridge .*large.bin is 65537 bytes; the cartridge slot takes at most 65536 "
                "bytes \\(two banks of 32768\\); the running game goes on\n"
                ".*title: Afterglow - cannot read cartridge .*folder.bin: Is a directory; the running game goes on\n"
                ".*title: Afterglow - cannot read cartridge .*none.bin: No such file or directory; the running game "
                "goes on\n"
                ".*title: Afterglow - cannot read cartridge /proc/self/mem: Input/output error; the running game "
                "goes on\n"
                ".*title: Afterglow - slot_test.bin - Running cartridge slot_test.bin\n"
                ".*title: Afterglow - Cartridge out\n");
}

// Each key-down is pushed before the pass that handles it. Shift+2 and F5 share one pass, so the
// slot is chosen before the save of frame paused_at+1. N is pressed twice more, giving
// paused_at+3. F7 must then bring the frame count back to the saved paused_at+1. F4 and P together
// finally leave the game running.
void run_keys(const fs::path& dir) {
    start_desktop(dir);
    key(SDLK_p);
    frontend_pass();
    if (!frontend_paused()) fail_child("P did not pause");
    const uint32_t paused_at = frontend_frame_count();
    for (int i = 0; i < 3; ++i) frontend_pass();
    key(SDLK_n);
    frontend_pass();
    if (frontend_frame_count() != paused_at + 1) fail_child("N did not run exactly one frame");
    key(SDLK_2, KMOD_LSHIFT);
    key(SDLK_F5);
    frontend_pass();
    if (frontend_slot() != 2) fail_child("Shift+2 did not choose slot 2");
    // The slot file's path comes from the running ROM's hash and the slot number, so it exists
    // only if F5 saved for this ROM.
    if (!fs::exists(state_slot_path(state_rom_hash(machine_rom()), 2))) fail_child("F5 saved no state");
    key(SDLK_3);  // without Shift: nothing
    key(SDLK_F12);
    key(SDLK_MINUS);
    frontend_pass();
    if (frontend_slot() != 2) fail_child("3 without Shift chose a slot");
    if (frontend_volume() != FRONTEND_START_VOLUME - FRONTEND_VOLUME_STEP) fail_child("- did not lower the volume");
    int pictures = 0;
    // Only .png entries count; exactly one must exist after a single F12.
    for (const auto& e : fs::directory_iterator(dir / "Pictures")) pictures += e.path().extension() == ".png";
    if (pictures != 1) fail_child("F12 wrote " + std::to_string(pictures) + " pictures");
    key(SDLK_n);
    frontend_pass();
    key(SDLK_n);
    frontend_pass();
    if (frontend_frame_count() != paused_at + 3) fail_child("N held did not run a frame a press");
    key(SDLK_EQUALS);
    key(SDLK_F7);
    frontend_pass();
    if (frontend_frame_count() != paused_at + 1) fail_child("F7 did not load the state saved at frame " +
                                                            std::to_string(paused_at + 1));
    key(SDLK_F4);
    key(SDLK_p);
    frontend_pass();
    if (frontend_paused()) fail_child("P did not resume");
    std::fprintf(stderr, "title: %s\n", title().c_str());
    std::exit(0);
}

// Each pair is compared once, through j < i. Two entries with the same scancode and the same shift
// would claim one key twice.
TEST(DesktopControls, EveryKeyInTheTableIsOneSdlKnows) {
    // A name SDL does not know would leave that key doing nothing.
    for (size_t i = 0; i < std::size(platform_keys); ++i) {
        const platform_key& k = platform_keys[i];
        SCOPED_TRACE(k.code);
        const SDL_Scancode code = SDL_GetScancodeFromName(k.sdl_name);
        EXPECT_NE(code, SDL_SCANCODE_UNKNOWN) << k.sdl_name;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(SDL_GetScancodeFromName(platform_keys[j].sdl_name) == code && platform_keys[j].shift == k.shift)
                << "the same key as " << platform_keys[j].code;
    }
}

TEST(DesktopControls, KeysBecomeRequests) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fresh_dir("keys");
    // Only the final title is checked; every earlier check fails the child itself.
    EXPECT_EXIT(run_keys(dir), ::testing::ExitedWithCode(0), "title: Afterglow - Running\n");
}

// A game controller's left stick moves the pots in proportion, its d-pad
// takes over the axis it holds, and a stick let go reads the centre.
void run_stick(const fs::path& dir) {
    // SDL passes controller input only to a window with the keyboard focus,
    // which a window of the dummy video driver never has.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    start_desktop(dir);
    int16_t x = 0, y = 0;
    // With no controller attached, reading stick 0 must report nothing.
    if (platform_read_stick(0, x, y)) fail_child("a stick reported with no controller");

    int index = -1;
    // attach_virtual_controller fills in the device index that the detach at the end needs.
    SDL_Joystick* stick = attach_virtual_controller(index);
    if (!stick) fail_child("cannot attach a virtual controller");
    // One pass lets the front end take in the new device before any axis moves.
    frontend_pass();

    struct position {
        const char* name;
        Sint16 x, y;    // SDL's axes: y grows downwards
        bool dpad_left;
        int32_t pot_x, pot_y;
    };
    // The expected pots show the mapping. Small offsets such as 2000 and -1800 still read the
    // centre, 128. SDL's y of -32768 (up) gives pot 255, so pot y grows upwards. The d-pad's left
    // sets pot x to 0 even with the stick full right, while y = -20000 reads like
    // frontend_axis_to_pot(20000).
    const position positions[] = {
        {"at rest", 0, 0, false, 128, 128},
        {"resting off centre", 2000, -1800, false, 128, 128},
        {"up and a little right", 12000, -32768, false, frontend_axis_to_pot(12000), 255},
        {"down and left", -32768, 32767, false, 0, 0},
        {"d-pad left over the stick right", 32767, -20000, true, 0, frontend_axis_to_pot(20000)},
        {"let go", 0, 0, false, 128, 128},
    };
    for (const position& p : positions) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, p.x);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, p.y);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, p.dpad_left ? 1 : 0);
        SDL_JoystickUpdate();
        frontend_pass();
        // Prints WRONG beside a mismatch. The parent's pattern has no WRONG, so any wrong position
        // fails the case while still showing the values read.
        std::fprintf(stderr, "%s: %d %d%s\n", p.name, joy_pot_x, joy_pot_y,
                     joy_pot_x == p.pot_x && joy_pot_y == p.pot_y ? "" : " WRONG");
    }
    SDL_JoystickDetachVirtual(index);
    // A pass after detaching lets the front end drop the device before stick 0 is read again.
    frontend_pass();
    SDL_JoystickClose(stick);
    if (platform_read_stick(0, x, y)) fail_child("a stick reported after the controller went");
    std::exit(0);
}

// Two game controllers: the first plugged in is the first controller, the
// second one the second, each with its stick, d-pad and buttons on its own
// pots and button bits; with the first pulled out, the second one is the
// first controller.
void run_two_controllers(const fs::path& dir) {
    // Needed as in run_stick: the dummy video driver's window never has keyboard focus.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    start_desktop(dir);
    int first_index = -1, second_index = -1;
    SDL_Joystick* first = attach_virtual_controller(first_index);
    if (!first) fail_child("cannot attach a virtual controller");
    frontend_pass();
    SDL_Joystick* second = attach_virtual_controller(second_index);
    if (!second) fail_child("cannot attach a second virtual controller");
    frontend_pass();

    struct position {
        const char* name;
        Sint16 first_y, second_x, second_y;  // SDL's axes: y grows downwards
        bool first_a, second_a, second_dpad_up;
    };
    // Each row sets every axis and button of both controllers, so nothing carries over from the
    // row before.
    const position positions[] = {
        {"at rest", 0, 0, 0, false, false, false},
        {"first up, second right and down", -32768, 32767, 32767, false, false, false},
        {"second's A", 0, 0, 0, false, true, false},
        {"first's A, second's d-pad up over its stick", 0, -32768, 32767, true, false, true},
    };
    for (const position& p : positions) {
        SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTY, p.first_y);
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, p.first_a ? 1 : 0);
        SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, p.second_x);
        SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTY, p.second_y);
        SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, p.second_a ? 1 : 0);
        SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_UP, p.second_dpad_up ? 1 : 0);
        SDL_JoystickUpdate();
        frontend_pass();
        // The expected port A values are FF at rest, EF with the second's A and FE with the
        // first's A. A held button clears a bit: bit 0 for the first controller's A and bit 4 for
        // the second's.
        std::fprintf(stderr, "%s: %d %d / %d %d / %02X\n", p.name, joy_pot_x, joy_pot_y, joy2_pot_x, joy2_pot_y,
                     psg_read_register(PSG_IO_PORT_A));
    }
    SDL_JoystickDetachVirtual(first_index);
    SDL_JoystickClose(first);
    // After the first controller is pulled out and a pass runs, the second one's full-right x must
    // read as joy_pot_x 255, with the second pots back at 128.
    frontend_pass();
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickUpdate();
    frontend_pass();
    std::fprintf(stderr, "the second alone: %d %d / %d %d\n", joy_pot_x, joy_pot_y, joy2_pot_x, joy2_pot_y);
    SDL_JoystickDetachVirtual(second_index);
    SDL_JoystickClose(second);
    std::exit(0);
}

TEST(DesktopControls, TheSecondControllerPluggedInIsPlayerTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fresh_dir("two");
    EXPECT_EXIT(run_two_controllers(dir), ::testing::ExitedWithCode(0),
                "at rest: 128 128 / 128 128 / FF\n"
                "first up, second right and down: 128 255 / 255 0 / FF\n"
                "second's A: 128 128 / 128 128 / EF\n"
                "first's A, second's d-pad up over its stick: 128 128 / 0 255 / FE\n"
                "the second alone: 255 128 / 128 128\n");
}

TEST(DesktopControls, ControllerStickSetsThePotsInProportion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fresh_dir("stick");
    // The 1[0-9][0-9] and [0-9]+ patterns accept any value in range for the positions whose pot
    // comes from frontend_axis_to_pot. Every other value is matched exactly.
    EXPECT_EXIT(run_stick(dir), ::testing::ExitedWithCode(0),
                "at rest: 128 128\nresting off centre: 128 128\nup and a little right: 1[0-9][0-9] 255\n"
                "down and left: 0 0\nd-pad left over the stick right: 0 [0-9]+\nlet go: 128 128\n");
}

// Each button of a game controller holds the console's button in its place,
// alone, and lets it go when released.
void run_controller_buttons(const fs::path& dir) {
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    start_desktop(dir);
    int index = -1;
    SDL_Joystick* stick = attach_virtual_controller(index);
    if (!stick) fail_child("cannot attach a virtual controller");
    frontend_pass();

    struct press {
        const char* name;
        SDL_GameControllerButton pad;
        uint32_t held;  // the button_mask it must give
    };
    const press presses[] = {
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, BUTTON_UP},
        {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, BUTTON_DOWN},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, BUTTON_LEFT},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, BUTTON_RIGHT},
        {"A", SDL_CONTROLLER_BUTTON_A, BUTTON_1},
        {"B", SDL_CONTROLLER_BUTTON_B, BUTTON_2},
        {"X", SDL_CONTROLLER_BUTTON_X, BUTTON_3},
        {"Y", SDL_CONTROLLER_BUTTON_Y, BUTTON_4},
        {"start", SDL_CONTROLLER_BUTTON_START, 0},
    };
    for (const press& p : presses) {
        SDL_JoystickSetVirtualButton(stick, p.pad, 1);
        SDL_JoystickUpdate();
        // Buttons are read straight from the platform after SDL_JoystickUpdate, with no front-end
        // pass. Each press must give exactly its own mask, start must give 0, and every release
        // must give 0.
        const uint32_t held = platform_read_buttons(0);
        SDL_JoystickSetVirtualButton(stick, p.pad, 0);
        SDL_JoystickUpdate();
        const uint32_t released = platform_read_buttons(0);
        std::fprintf(stderr, "%s: %s\n", p.name, held == p.held && released == 0 ? "right" : "WRONG");
    }
    SDL_JoystickDetachVirtual(index);
    SDL_JoystickClose(stick);
    std::exit(0);
}

TEST(DesktopControls, ControllerButtonsHoldTheConsoleButtons) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fresh_dir("controller-buttons");
    EXPECT_EXIT(run_controller_buttons(dir), ::testing::ExitedWithCode(0),
                "d-pad up: right\nd-pad down: right\nd-pad left: right\nd-pad right: right\n"
                "A: right\nB: right\nX: right\nY: right\nstart: right\n");
}

}  // namespace
