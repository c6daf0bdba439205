// The keyboard and the game controller: one table of what every key does,
// which the desktop (platform/sdl.cpp) and the page (platform/web.cpp) both
// read and from which the desktop's --help lists the keys, and one of the
// controller's buttons. Keys are named by their place
// on the keyboard (the browser's KeyboardEvent.code, and SDL's name for the
// same key), so that they sit in the same place on every layout.
//
// The page leaves the browser its own keys (F5 reload, F11, F12, Escape):
// what they do on the desktop has no key on the page.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum class key_does : uint8_t {
    hold,          // holds `button` (a button_mask bit) while down
    request,       // asks the front end for `request` (with `value`) on a press
    fast_forward,  // fast forward while held
    rewind,        // rewind while held
    exact,         // switches between the vector picture and the exact one
    glow,          // switches the vector picture's glow
    fullscreen,    // full screen on and off
    quit,          // ends the program
};

struct platform_key {
    const char* code;               // KeyboardEvent.code
    const char* sdl_name;           // SDL_GetScancodeFromName's name of the same key
    key_does does;
    uint32_t button = 0;            // hold: the button_mask bit
    int player = 0;                 // hold: whose controls, 0 the first controller's, 1 the second's
    platform_request_kind request{};  // request: what is asked for
    int value = 0;                  // request: select_slot's slot
    bool shift = false;             // only with Shift held
    bool repeats = false;           // the key's auto-repeat acts again (volume, one frame after another)
    bool page = true;               // the page takes the key too (otherwise it stays the browser's)
    const char* help_keys = nullptr;  // the keys as --help names them, on the first key of a line
    const char* help = nullptr;       // and what they do; nullptr: the line above covers this key
};

inline constexpr platform_key platform_keys[] = {
    {.code = "ArrowUp", .sdl_name = "Up", .does = key_does::hold, .button = BUTTON_UP,
     .help_keys = "arrow keys", .help = "joystick"},
    {.code = "ArrowDown", .sdl_name = "Down", .does = key_does::hold, .button = BUTTON_DOWN},
    {.code = "ArrowLeft", .sdl_name = "Left", .does = key_does::hold, .button = BUTTON_LEFT},
    {.code = "ArrowRight", .sdl_name = "Right", .does = key_does::hold, .button = BUTTON_RIGHT},
    {.code = "KeyA", .sdl_name = "A", .does = key_does::hold, .button = BUTTON_1,
     .help_keys = "A S D F", .help = "buttons 1-4"},
    {.code = "KeyS", .sdl_name = "S", .does = key_does::hold, .button = BUTTON_2},
    {.code = "KeyD", .sdl_name = "D", .does = key_does::hold, .button = BUTTON_3},
    {.code = "KeyF", .sdl_name = "F", .does = key_does::hold, .button = BUTTON_4},
    {.code = "KeyI", .sdl_name = "I", .does = key_does::hold, .button = BUTTON_UP, .player = 1,
     .help_keys = "I J K L", .help = "the second controller's joystick (up, left, down, right)"},
    {.code = "KeyK", .sdl_name = "K", .does = key_does::hold, .button = BUTTON_DOWN, .player = 1},
    {.code = "KeyJ", .sdl_name = "J", .does = key_does::hold, .button = BUTTON_LEFT, .player = 1},
    {.code = "KeyL", .sdl_name = "L", .does = key_does::hold, .button = BUTTON_RIGHT, .player = 1},
    {.code = "KeyQ", .sdl_name = "Q", .does = key_does::hold, .button = BUTTON_1, .player = 1,
     .help_keys = "Q W E R", .help = "the second controller's buttons 1-4"},
    {.code = "KeyW", .sdl_name = "W", .does = key_does::hold, .button = BUTTON_2, .player = 1},
    {.code = "KeyE", .sdl_name = "E", .does = key_does::hold, .button = BUTTON_3, .player = 1},
    {.code = "KeyR", .sdl_name = "R", .does = key_does::hold, .button = BUTTON_4, .player = 1},
    {.code = "KeyP", .sdl_name = "P", .does = key_does::request, .request = platform_request_kind::pause,
     .help_keys = "P", .help = "pause and resume (the sound pauses too)"},
    {.code = "KeyN", .sdl_name = "N", .does = key_does::request, .request = platform_request_kind::step_frame,
     .repeats = true, .help_keys = "N", .help = "run one frame while paused"},
    {.code = "F4", .sdl_name = "F4", .does = key_does::request, .request = platform_request_kind::reset,
     .help_keys = "F4", .help = "reset: start afresh (the cartridge stays in)"},
    {.code = "F9", .sdl_name = "F9", .does = key_does::request, .request = platform_request_kind::remove_cartridge,
     .help_keys = "F9", .help = "take the cartridge out and start afresh"},
    {.code = "F5", .sdl_name = "F5", .does = key_does::request, .request = platform_request_kind::save_state,
     .page = false, .help_keys = "F5 / F7", .help = "save / load the state in the current slot"},
    {.code = "F7", .sdl_name = "F7", .does = key_does::request, .request = platform_request_kind::load_state,
     .page = false},
    {.code = "Digit1", .sdl_name = "1", .does = key_does::request, .request = platform_request_kind::select_slot,
     .value = 1, .shift = true, .page = false, .help_keys = "Shift+1..4",
     .help = "choose the slot (one set of four per system ROM and cartridge)"},
    {.code = "Digit2", .sdl_name = "2", .does = key_does::request, .request = platform_request_kind::select_slot,
     .value = 2, .shift = true, .page = false},
    {.code = "Digit3", .sdl_name = "3", .does = key_does::request, .request = platform_request_kind::select_slot,
     .value = 3, .shift = true, .page = false},
    {.code = "Digit4", .sdl_name = "4", .does = key_does::request, .request = platform_request_kind::select_slot,
     .value = 4, .shift = true, .page = false},
    {.code = "F12", .sdl_name = "F12", .does = key_does::request, .request = platform_request_kind::screenshot,
     .page = false, .help_keys = "F12", .help = "screenshot (PNG in the Pictures folder, else the current one)"},
    {.code = "Tab", .sdl_name = "Tab", .does = key_does::fast_forward, .help_keys = "Tab (held)",
     .help = "fast forward, without sound"},
    {.code = "Backspace", .sdl_name = "Backspace", .does = key_does::rewind, .help_keys = "Backspace (held)",
     .help = "rewind, without sound; let go to play on from there"},
    {.code = "Minus", .sdl_name = "-", .does = key_does::request, .request = platform_request_kind::volume_down,
     .repeats = true, .help_keys = "- / =", .help = "volume down / up"},
    {.code = "NumpadSubtract", .sdl_name = "Keypad -", .does = key_does::request,
     .request = platform_request_kind::volume_down, .repeats = true},
    {.code = "Equal", .sdl_name = "=", .does = key_does::request, .request = platform_request_kind::volume_up,
     .repeats = true},
    {.code = "NumpadAdd", .sdl_name = "Keypad +", .does = key_does::request,
     .request = platform_request_kind::volume_up, .repeats = true},
    {.code = "F2", .sdl_name = "F2", .does = key_does::exact, .help_keys = "F2 / F3 / F6",
     .help = "picture settings: exact picture, glow, short or long trail"},
    {.code = "F3", .sdl_name = "F3", .does = key_does::glow},
    {.code = "F6", .sdl_name = "F6", .does = key_does::request, .request = platform_request_kind::switch_trail},
    {.code = "F11", .sdl_name = "F11", .does = key_does::fullscreen, .page = false, .help_keys = "F11",
     .help = "full screen on and off"},
    {.code = "Escape", .sdl_name = "Escape", .does = key_does::quit, .page = false, .help_keys = "Escape",
     .help = "quit"},
};

// A game controller's d-pad and face buttons, named by place as most
// controllers print them (A the bottom face button, B the right one, X the
// left, Y the top). The desktop finds each by SDL's name for it, the page by
// its index in the browser's standard gamepad mapping.
struct platform_pad_button {
    const char* sdl_name;  // SDL_GameControllerGetButtonFromString's name
    int standard;          // the Gamepad API's standard-mapping index
    uint32_t button;       // the button_mask bit it holds
};

inline constexpr platform_pad_button platform_pad_buttons[] = {
    {"dpup", 12, BUTTON_UP},       {"dpdown", 13, BUTTON_DOWN}, {"dpleft", 14, BUTTON_LEFT},
    {"dpright", 15, BUTTON_RIGHT}, {"a", 0, BUTTON_1},          {"b", 1, BUTTON_2},
    {"x", 2, BUTTON_3},            {"y", 3, BUTTON_4},
};
