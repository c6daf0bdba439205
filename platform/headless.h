// The headless platform's extras for its callers (tests, the headless runner):
// the buttons and the stick it reports, the sound pulled in step with the
// frames, and what it has presented.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The button_mask that platform_read_buttons(which) returns from now on
// (which 0 the first controller, 1 the second).
void headless_set_buttons(uint32_t mask, int which = 0);

// The stick that platform_read_stick(which) reports from now on; `present`
// false: no stick (as at start).
void headless_set_stick(bool present, int16_t x, int16_t y, int which = 0);

// Renders `frames` stereo frames of sound into `out` (2 * frames samples) by
// calling audio_fill in blocks of at most 128 frames, as the sound thread
// would; silence while the sound is paused. Returns false while paused.
bool headless_render_sound(int16_t* out, int frames);

// Replaces the tick clock with a fixed count that the caller advances
// (for reproducible timing); `ticks` is the count returned from now on.
void headless_set_ticks(uint32_t ticks);

// The last surface passed to platform_present, or nullptr before the first present.
const uint16_t* headless_presented_screen();

// Number of platform_present calls so far.
uint32_t headless_present_count();

// The level last set by platform_set_volume (after its scaling), per channel.
int headless_volume_left();
int headless_volume_right();

// Whether platform_sound_pause currently holds the sound thread.
bool headless_sound_paused();

// Queues a request as if the person at the controls had made it; the front
// end takes it with platform_next_request.
void headless_push_request(const platform_request& request);

// Holds or releases the fast-forward control.
void headless_set_fast_forward(bool held);

// Holds or releases the rewind control.
void headless_set_rewind(bool held);

// The text last given to platform_show_message ("" before any).
const std::string& headless_last_message();

// The status last given to platform_show_status ("" for none).
const std::string& headless_status();

// The name last given to platform_set_title ("" before any, or for none).
const std::string& headless_title();

// The picture function last handed to platform_set_picture, or nullptr.
platform_picture_fn headless_picture();
