// Floor 6 of the front end, the loop: what a front end's loop does each time
// round. It takes the platform's requests (actions, frontend/actions.h) and
// the held fast-forward and rewind controls, then takes one turn: the same
// rule for the desktop (frontend_pass, once per displayed frame) and the
// page (several turns per animation frame, at the console's clock). The
// adapters (frontend/main.cpp, frontend/web_main.cpp) call it; the runner
// and the libretro core run frames through the core instead.
#pragma once

#include <cstdint>

#include "frontend/actions.h"
#include "frontend/core.h"

// Takes every pending request and acts on it (core_act), then notes the
// fast-forward and rewind controls (core_set_held: the sound is held while
// paused, fast forwarding or rewinding), saying "Fast forward" and "Rewind"
// as each starts.
void frontend_take_requests();

// What a turn did.
enum class core_turn : uint8_t {
    run,      // one frame ran, kept for the rewind first
    step,     // the frame asked for while paused ran (core_run_step)
    hold,     // paused: nothing ran, the picture holds
    rewound,  // the rewind control is held: one frame back (rewind_step)
    oldest,   // ... but the oldest frame kept is on show already: the picture holds
};

struct core_turn_result {
    core_turn turn;
    core_frame frame;  // the frame's output for run and step; empty otherwise
};

// One turn, after frontend_take_requests: one frame back while the rewind
// control is held; while paused the frame asked for (taken by this call) or
// nothing; otherwise one frame with the platform's controls
// (core_platform_input), recorded for the rewind first.
core_turn_result core_take_turn();

// The desktop's pass: frontend_take_requests, one turn, and the picture
// presented again where the turn ran nothing (frontend_present_again), so
// that the platform keeps its pace and its events flowing.
void frontend_pass();
