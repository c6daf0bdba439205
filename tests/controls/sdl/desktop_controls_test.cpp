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
#include <string>

#include "frontend/frontend.h"
#include "frontend/pass.h"
#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tools/asm/assembler.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail_child(const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    std::_Exit(3);
}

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

std::string title() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    return window ? SDL_GetWindowTitle(window) : "";
}

void drop(const fs::path& file) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(file.c_str());
    e.drop.windowID = 1;
    if (SDL_PushEvent(&e) != 1) fail_child("cannot push a drop event");
}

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

fs::path fresh_dir(const char* name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "desktop-controls-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "Pictures");
    return dir;
}

// A ROM that only waits for the end of each frame.
const char* const idle_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
frame   LDD   #30000
        STB   <$08
        STA   <$09
        LDA   #$20
        JMP   wait
        ORG   $F19E
wait    BITA  <$0D
        BEQ   wait
        JMP   frame
        ORG   $FFFE
        FDB   reset
)";

void run_drops(const fs::path& dir) {
    const asm_result r = asm_assemble(idle_rom, "idle.asm");
    if (!r.ok) fail_child("the idle ROM does not assemble");
    std::ofstream(dir / "idle.bin", std::ios::binary).write(reinterpret_cast<const char*>(&r.memory[0xE000]), 0x2000);
    std::ofstream(dir / "notes.txt") << "not a ROM image";
    start_desktop(dir);
    const uint64_t built_in = state_rom_hash(system_rom);
    if (state_rom_hash(machine_rom()) != built_in) fail_child("not started with the built-in image");

    drop(dir / "notes.txt");
    frontend_pass();
    if (state_rom_hash(machine_rom()) != built_in) fail_child("a bad file replaced the image");
    std::fprintf(stderr, "title: %s\n", title().c_str());

    const uint32_t before = frontend_frame_count();
    drop(dir / "idle.bin");
    for (int i = 0; i < 3; ++i) frontend_pass();
    if (state_rom_hash(machine_rom()) != state_rom_hash(&r.memory[0xE000])) fail_child("the dropped image is not running");
    if (frontend_frame_count() != before + 3) fail_child("frames did not go on");
    // A fresh start: the CPU runs the dropped image's frame loop.
    if (cpu.pc < 0xE000) fail_child("the CPU is not in the ROM");
    std::fprintf(stderr, "title: %s\n", title().c_str());
    std::exit(0);
}

TEST(DesktopControls, ADroppedFileRestartsTheMachineWithItOrSaysWhyNot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fresh_dir("drop");
    EXPECT_EXIT(run_drops(dir), ::testing::ExitedWithCode(0),
                "title: Afterglow - ROM image .*notes.txt is 15 bytes; a system ROM image must be exactly 8192 "
                "bytes; the running game goes on\n.*title: Afterglow - Running idle.bin\n");
}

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
    if (!fs::exists(state_slot_path(state_rom_hash(machine_rom()), 2))) fail_child("F5 saved no state");
    key(SDLK_3);  // without Shift: nothing
    key(SDLK_F12);
    key(SDLK_MINUS);
    frontend_pass();
    if (frontend_slot() != 2) fail_child("3 without Shift chose a slot");
    if (frontend_volume() != FRONTEND_START_VOLUME - FRONTEND_VOLUME_STEP) fail_child("- did not lower the volume");
    int pictures = 0;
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
    EXPECT_EXIT(run_keys(dir), ::testing::ExitedWithCode(0), "title: Afterglow - Running\n");
}

}  // namespace
