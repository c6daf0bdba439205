// The emulator's own controls: one pass of the program's loop that takes
// what the person at the controls asked for (pause, one frame, reset,
// screenshot, save and load states, slots, volume, another ROM image, a
// cartridge in or out) from
// the platform's requests and acts on it, then runs a frame unless paused.
// Platform-neutral, so that the desktop and the browser's page share it:
// `main` runs frontend_startup and then frontend_pass for ever. The runner
// and the tests that need no controls keep to frontend_frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int FRONTEND_SLOTS = 4;           // state slots per system ROM and cartridge, 1-4
inline constexpr int FRONTEND_START_VOLUME = 90;   // the level frontend_startup sets
inline constexpr int FRONTEND_VOLUME_STEP = 10;

// Takes every pending request and acts on it, then runs one frame
// (frontend_frame, kept for the rewind first) unless paused; while paused,
// presents the same picture again, so that the platform keeps its pace and
// its events flowing. A frame asked for with step_frame runs on the next
// pass. While the platform's rewind control is held (and not paused) the
// pass steps one frame back instead (frontend/rewind.h). While the
// platform's fast-forward or rewind control is held, and while paused, the
// sound is held too.
void frontend_pass();

// The first half of frontend_pass, for a loop that runs its frames itself
// (the browser's page, several frames per animation frame): takes every
// pending request and acts on it, and holds the sound while paused,
// fast-forwarding or rewinding.
void frontend_take_requests();

// Whether one frame was asked for while paused; true once per request.
bool frontend_take_step();

// The controls as at start-up: running, sound on, volume 90, slot 1, no
// rewind history.
// frontend_startup calls it; the ROM image chosen stays.
void frontend_controls_reset();

// Whether the machine is paused.
bool frontend_paused();

// Whether the rewind control is held while running: such a loop steps back
// (rewind_step) where it would run a frame.
bool frontend_rewinding();

// The slot that save_state and load_state use, 1-4 (1 at start).
int frontend_slot();

// The sound level last set, 0-100.
int frontend_volume();

// Runs `image` (8,192 bytes, checked by rom_image_read) from the next
// machine_init on, from the front end's own copy; the rewind history goes.
// Before frontend_startup (the command line) or followed by frontend_reset
// (a file dropped on the window).
void frontend_use_rom(const std::vector<uint8_t>& image);

// Puts `image` (1 to 32,768 bytes, checked by rom_image_read with
// rom_image_kind::cartridge) into the slot from the next machine_init on and
// names it (`name`, its file's name) in the title bar; the rewind history
// goes. Before frontend_startup (the command line) or followed by
// frontend_reset (a dropped file). False, with the slot unchanged, for an
// image the slot cannot take.
bool frontend_insert_cartridge(const std::vector<uint8_t>& image, const std::string& name);

// Empties the slot from the next machine_init on and clears the title bar's
// name; the rewind history goes. Followed by frontend_reset.
void frontend_remove_cartridge();
