// The front-end core: the console's frame loop as every front end runs it.
// The desktop (frontend/main.cpp on SDL2), the page (frontend/web_main.cpp),
// the headless runner (tools/runner) and the libretro core
// (frontend/libretro_main.cpp) are adapters of this one piece: each turns
// its own controls into a core_input, calls core_run_frame once per console
// frame and takes out the frame's picture and, when it plays the sound
// itself, the frame's 882 stereo samples. Whatever the person asks of the
// emulator itself (pause, one frame, reset, states, slots, volume, another
// image) is an action, carried out by core_act from one table.
//
// Sound: the desktop's sound thread pulls its sound from the sound generator
// at the device's pace (platform.h); every other adapter asks for the sound
// in step (core_set_sound_in_step), and then each frame renders exactly its
// 882 samples right after the frame, in the sound thread's blocks of 128,
// which gives the same samples as the thread would (audio_fill_blocks).
//
// Input scripts (the runner's --input, the page's test mode, the libretro
// core's tests) play through core_script, so that a recorded play drives
// every adapter alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/frontend.h"
#include "platform/platform.h"

inline constexpr int CORE_SOUND_FRAMES = 882;  // stereo frames in a 50 Hz frame at 44100 Hz
inline constexpr int CORE_FRAMES_PER_SECOND = 50;
inline constexpr uint8_t CORE_POT_CENTRE = 128;

// The controls held during one frame.
struct core_input {
    uint32_t buttons = 0;              // button_mask: d-pad and buttons 1-4 held
    uint8_t pot_x = CORE_POT_CENTRE;   // an analog stick's horizontal pot value: 0 left, 255 right
    uint8_t pot_y = CORE_POT_CENTRE;   // its vertical pot value: 0 down, 255 up
    // The second controller, the same way (nothing held and the stick
    // centred is what the console sees with none plugged in).
    uint32_t buttons2 = 0;
    uint8_t pot2_x = CORE_POT_CENTRE;
    uint8_t pot2_y = CORE_POT_CENTRE;
};

// The console's side of `input`: the d-pad at the centre or the ends of an
// axis (down wins over up and right over left, as frontend_map_controls),
// the stick's pot value on an axis the d-pad does not hold.
frontend_controls core_map_controls(const core_input& input);

// The controls the platform reports for the next frame: the previous frame
// is presented first (frontend_present_previous), as the platform takes its
// events and keeps its pace there, then platform_read_buttons (the pots
// centred unless the platform reports a stick).
core_input core_platform_input();

// What one frame gave.
struct core_frame {
    const uint16_t* screen;  // the exact picture, 320x240 RGB565, row stride 320
    const int16_t* sound;    // CORE_SOUND_FRAMES stereo frames (left, right), or
                             // nullptr unless the sound is in step and not held
    frame_stats machine;     // what the machine did (cycles, segments, ...)
};

// Whether core_run_frame renders each frame's sound itself (every adapter
// without a sound thread), or the platform's thread pulls it (the desktop).
// Off at start-up.
void core_set_sound_in_step(bool in_step);

// One frame with `input` held: present the previous frame (not the first
// time), emulate and compose a frame, then its sound when in step.
core_frame core_run_frame(const core_input& input);

// What a front end's loop does this time round, once it has taken the
// requests (frontend_take_requests): run the frames that are due, run the
// one frame asked for while paused (core_run_step), or hold the picture.
enum class core_turn : uint8_t { run, step, hold };

// The turn; a step asked for is taken by this call.
core_turn core_take_turn();

// The frame asked for while paused: core_run_frame, and a message naming
// the frame ("Frame N").
core_frame core_run_step(const core_input& input);

// The actions the person at the controls can ask for: one table maps each
// kind onto what it does. The platforms' requests are actions; an adapter
// without a platform queue (the libretro core's reset) calls core_act
// directly.
using core_action = platform_request;
using core_action_kind = platform_request_kind;

// Carries out one action; false when the table has no entry for its kind.
bool core_act(const core_action& action);

// The action's name as messages and the help name it ("pause", "reset", ...).
const char* core_action_name(core_action_kind kind);

// An input script: what is held from which frame on (1-based frames, strictly
// increasing), played frame by frame.
struct core_script_change {
    uint32_t frame;     // first frame the input applies to
    core_input input;   // held from that frame on
};

struct core_script {
    std::vector<core_script_change> changes;
    size_t next = 0;        // the first change not yet reached
    core_input held{};      // what the changes reached so far hold
};

// What `script` holds during `frame`; frames must be asked for in increasing
// order (a loaded state may start past 1).
core_input core_script_input(core_script& script, uint32_t frame);
