// The browser's platform extras for the page's own main (platform/web_main.cpp):
// the page runs one animation-frame callback, not a loop of its own, and its
// single thread makes the sound after each console frame instead of a sound
// thread pulling it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Reads the game controllers (the Gamepad API is polled, not evented); call
// once per animation frame, before the frames it runs.
void web_poll_input();

// Renders one console frame of sound (882 stereo frames at 44100 Hz) through
// audio_fill in blocks of at most 128 frames, as the desktop's sound thread
// would, into `out` (2 * 882 samples); silence while the sound is paused.
void web_render_sound(int16_t* out);

// Makes one console frame of sound and queues it for Web Audio, once the
// person's first key, click or touch has let the page play sound. Skipped
// while the sound is paused (a paused machine makes no sound).
void web_queue_sound();

// Puts the last presented frame (or the picture, see platform_set_picture)
// on the canvas at the canvas's device-pixel size. platform_present only
// takes the surface; drawing waits for this call so that the frames run to
// catch up after a stall are drawn once, not once each.
void web_show();

// The button_mask an input script holds (the page's test mode), added to
// what the keyboard, game controllers and touch buttons hold.
void web_set_script_buttons(uint32_t mask);


// The stick an input script holds (the page's test mode), in
// platform_read_stick's terms; `present` false: none. A script's stick
// stands in for the game controllers' while it is held.
void web_set_script_stick(bool present, int16_t x, int16_t y);
