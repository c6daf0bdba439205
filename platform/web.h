// The browser's platform extras for the page's own main (platform/web_main.cpp):
// the page runs one animation-frame callback, not a loop of its own, and its
// single thread takes each console frame's sound from the front-end core
// instead of a sound thread pulling it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Reads the game controllers (the Gamepad API is polled, not evented); call
// once per animation frame, before the frames it runs.
void web_poll_input();

// Queues one console frame of sound (882 stereo frames at 44100 Hz) for Web
// Audio, once the person's first key, click or touch has let the page play
// sound. Skipped while the sound is paused (a paused machine makes no sound).
void web_queue_sound(const int16_t* frame);

// Puts the last presented frame (or the picture, see platform_set_picture)
// on the canvas at the canvas's device-pixel size. platform_present only
// takes the surface; drawing waits for this call so that the frames run to
// catch up after a stall are drawn once, not once each.
void web_show();
