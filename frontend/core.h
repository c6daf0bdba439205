// Floor 4 of the front end, the core: the session every front end runs. What
// the person at the controls has set (paused, one frame asked for, sound
// held, fast forward, rewinding, the state slot, the volume, the ROM image
// and cartridge chosen) and the frame run with their controls. The desktop
// (frontend/main.cpp on SDL2), the page (frontend/web_main.cpp), the headless
// runner (tools/runner) and the libretro core (frontend/libretro_main.cpp)
// are adapters of it: each turns its own controls into a core_input, runs
// frames through core_run_frame (or the loop's turn, frontend/loop.h) and
// takes out the frame's picture and, when it plays the sound itself, the
// frame's PLATFORM_FRAME_SAMPLES stereo samples. The actions that change the
// session are one floor up (frontend/actions.h).
//
// Sound: the desktop's sound thread pulls its sound from the sound generator
// at the device's pace (platform.h); every other adapter asks for the sound
// in step (core_set_sound_in_step), and then each frame renders exactly its
// samples right after the frame, in the sound thread's blocks of 128, which
// gives the same samples as the thread would (audio_fill_blocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/input_script.h"
#include "platform/platform.h"

inline constexpr int FRONTEND_SLOTS = 4;           // state slots per system ROM and cartridge, 1-4
inline constexpr int FRONTEND_START_VOLUME = 90;   // the level frontend_startup sets
inline constexpr int FRONTEND_VOLUME_STEP = 10;

// Start-up of the whole front end: the frame floor's (frontend_frame_startup)
// and the session's (frontend_controls_reset, the volume at
// FRONTEND_START_VOLUME).
void frontend_startup();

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
    const int16_t* sound;    // PLATFORM_FRAME_SAMPLES stereo frames (left, right), or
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

// One frame with the platform's controls (core_platform_input).
void frontend_frame();

// The frame asked for while paused: core_run_frame, and a message naming
// the frame ("Frame N").
core_frame core_run_step(const core_input& input);

// ---------------------------------------------------------------------------
// The session.

// The session as at start-up: running, sound on, volume 90, slot 1, no
// rewind history. frontend_startup calls it; the ROM image chosen stays.
void frontend_controls_reset();

// Whether the machine is paused; pausing or running on.
bool frontend_paused();
void core_set_paused(bool paused);

// One frame asked for while paused (ignored while running), and taking it:
// true once per request.
void core_ask_step();
bool frontend_take_step();

// The fast-forward and rewind controls as the loop found them held (the
// rewind only counts while running). The sound is held while paused, fast
// forwarding or rewinding (platform_sound_pause).
void core_set_held(bool fast, bool rewinding);
bool frontend_fast();
bool frontend_rewinding();

// The state that lasts on the picture (paused, rewinding; empty for none),
// handed to platform_show_status when it changes.
void core_show_status(const char* text);

// Whether the sound is held (paused, fast forward or rewinding): a frame
// then makes no sound to play.
bool frontend_sound_held();

// The slot that save_state and load_state use, 1-4 (1 at start).
int frontend_slot();
void core_set_slot(int slot);

// The sound level last set, 0-100; setting it (clamped) sets the platform's.
int frontend_volume();
void core_set_volume(int level);

// Runs `image` (8,192 bytes, checked by rom_image_read) from the next
// machine_init on, from the front end's own copy; the rewind history goes.
// Before frontend_startup (the command line) or followed by frontend_reset
// (a file dropped on the window).
void frontend_use_rom(const std::vector<uint8_t>& image);

// Puts `image` (1 to 65,536 bytes, checked by rom_image_read with
// rom_image_kind::cartridge) into the slot from the next machine_init on and
// names it (`name`, its file's name) in the title bar; the rewind history
// goes. Before frontend_startup (the command line) or followed by
// frontend_reset (a dropped file). False, with the slot unchanged, for an
// image the slot cannot take.
bool frontend_insert_cartridge(const std::vector<uint8_t>& image, const std::string& name);

// Empties the slot from the next machine_init on and clears the title bar's
// name; the rewind history goes. Followed by frontend_reset.
void frontend_remove_cartridge();
