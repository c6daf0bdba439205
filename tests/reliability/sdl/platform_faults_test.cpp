// The desktop platform when the machine around it fails: no sound device, a
// game controller pulled out while the program runs. Each case runs the real
// front end on the SDL platform in a child process (SDL starts once per
// process, and the program ends through exit, as the desktop program does);
// the child prints what it saw on standard error for the parent to check.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "tests/virtual_controller.h"

namespace {

// Standard output into standard error, so that the parent sees the
// program's own lines in order with the checks.
void join_output() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

[[noreturn]] void fail_child(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: %s\n", what);
    std::_Exit(3);
}

void run_frames(int n) {
    for (int i = 0; i < n; ++i) frontend_frame();
}

void run_without_sound() {
    join_output();
    // A driver that does not exist: opening the sound device fails as it
    // does on a machine with no sound at all.
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    frontend_startup();
    run_frames(100);  // up to the first timing report
    std::fflush(stdout);
    std::fprintf(stderr, "frames: %u\n", frontend_frame_count());
    std::exit(0);
}

TEST(DesktopPlatformFaults, NoSoundDeviceRunsSilentAndKeepsReporting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_without_sound(), ::testing::ExitedWithCode(0),
                "Init\nno sound: .+\nEmu reset\nStart loop\n.*avg ticks: emu: .*frames: 100\n");
}

void run_with_controller_pulled_out() {
    join_output();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL passes controller presses only to a window with the keyboard
    // focus, which a window of the dummy video driver never has.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    frontend_startup();
    run_frames(2);

    // Plug in a controller; the platform opens it when it sees the event.
    // With its buttons and axes named, SDL maps it as a game controller.
    int index = -1;
    SDL_Joystick* stick = attach_virtual_controller(index);
    if (!stick) fail_child("cannot attach a virtual controller");
    run_frames(2);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    run_frames(2);
    if (!(platform_read_buttons(0) & BUTTON_1)) fail_child("button A of the controller is not button 1");

    // Pull it out while the button is held: the platform closes its handle,
    // and the next frames neither touch it nor see the button.
    SDL_JoystickDetachVirtual(index);
    run_frames(3);
    if (platform_read_buttons(0) & BUTTON_1) fail_child("button 1 still held after the controller went");
    SDL_JoystickClose(stick);
    run_frames(3);
    std::fflush(stdout);
    std::fprintf(stderr, "frames: %u\n", frontend_frame_count());
    std::exit(0);
}

TEST(DesktopPlatformFaults, ControllerPulledOutWhileRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_with_controller_pulled_out(), ::testing::ExitedWithCode(0),
                "controller connected: .+\n.*controller disconnected\n.*frames: 12\n");
}

}  // namespace
