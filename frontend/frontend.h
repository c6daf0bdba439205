// Floor 1 of the front end, the frame: start-up of the platform and the
// machine, one frame run with given controls, presenting, the frame count
// and the timing report, and the mapping of the handheld's d-pad and buttons
// onto the console's controls. It calls only the machine (hardware/machine.h),
// the display and the platform; every floor above reaches the machine
// through it (frontend/core.h, the session, runs it with the person's or a
// script's controls).
#pragma once

#include <cstddef>
#include <cstdint>

#include "hardware/machine.h"

inline constexpr uint32_t FRONTEND_REPORT_PERIOD = 100;  // frames between timing reports
inline constexpr uint8_t FRONTEND_STARTUP_FILL = 0xFF;   // the start-up flash

// What the d-pad and buttons become on the console's side: the machine's
// controls (hardware/machine.h).
using frontend_controls = machine_controls;

// Maps a button_mask; down wins over up and right over left.
frontend_controls frontend_map_controls(uint32_t button_mask);

// The report's figures in ticks: truncated averages over the report period
// and their sum (the sum of the truncated averages, not a third average).
struct frontend_report {
    uint32_t emu_avg;
    uint32_t render_avg;
    uint32_t total;
};
frontend_report frontend_report_averages(uint32_t emu_sum, uint32_t render_sum);

// Writes the report line, newline included, into `out`; returns its length.
int frontend_format_report(char* out, size_t size, const frontend_report& report);

// Whether frontend_startup and frontend_frame leave standard output alone
// (no start-up lines, no timing report): a front end inside another
// program's process (the libretro core) writes nothing there. Off at first.
void frontend_set_quiet(bool quiet);

// Start-up of this floor: platform, machine, persistence tables, start-up
// flash, sound running. frontend_startup (frontend/core.h) runs it with the
// session's start-up.
void frontend_frame_startup();

// A fresh start of the machine with the current image (machine_use_rom), as
// at start-up: machine_reset, the start-up flash, the vector picture
// cleared. The platform, the counters and the timing report carry on.
void frontend_reset();

// One frame with the console's controls given: present the previous frame
// (not on the first), put the controls on the machine, emulate and compose
// a frame, count it, and print the timing report every 100 frames. The
// session (frontend/core.h) maps the person's controls; the rewind plays a
// recorded frame again with the controls it ran with. Returns what the
// machine did in the frame.
frame_stats frontend_run_frame(const frontend_controls& controls);

// The controls the last frame ran with (centred, nothing pressed, before
// the first).
frontend_controls frontend_last_controls();

// The first step of a pass on its own: presents the previous frame (not
// before the first), unless already done since the last frame ran. A front
// end that reads the platform's controls does it first, since the platform
// takes its events and keeps its pace as it presents.
void frontend_present_previous();

// Presents the picture last composed once more without running a frame,
// and keeps it as the picture of the next present (a paused machine).
void frontend_present_again();

// Composes the intensity buffer as it stands into the current surface
// without fading it: after a reset or a loaded state while paused, so the
// still picture shows the machine as it now is.
void frontend_recompose();

// Frames run so far.
uint32_t frontend_frame_count();

// Sets the frames run: a saved state carries the count, so that a loaded
// game prints its timing report at the frames the original would. The
// report's sums are measurements of this process and carry on as they are.
void frontend_set_frame_count(uint32_t frames);

// Ticks spent in emulate_frame and in compose_frame over all frames so far,
// never reset by the report (for the headless runner's --bench).
struct frontend_tick_totals {
    uint64_t emu;
    uint64_t render;
};
frontend_tick_totals frontend_total_ticks();

// The drawing surface that the last frame was composed into.
uint16_t* frontend_surface();
