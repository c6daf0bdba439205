#include "frontend/loop.h"

#include <string>

#include "frontend/rewind.h"

void frontend_take_requests() {
    platform_request request;
    while (platform_next_request(request)) core_act(request);

    // The sound generator's sound runs at the console's pace: unpaced frames
    // would outrun it, and a paused machine has nothing to play. A game
    // running backwards has no sound to play either.
    const bool fast = platform_fast_forward();
    const bool rewinding = platform_rewind() && !frontend_paused();
    if (fast && !frontend_fast()) platform_show_message("Fast forward");
    if (rewinding && !frontend_rewinding()) platform_show_message("Rewind");
    core_set_held(fast, rewinding);
}

core_turn_result core_take_turn() {
    if (frontend_rewinding()) return {rewind_step() ? core_turn::rewound : core_turn::oldest, {}};
    if (frontend_paused()) {
        if (!frontend_take_step()) return {core_turn::hold, {}};
        rewind_record();
        return {core_turn::step, core_run_step(core_platform_input())};
    }
    rewind_record();
    return {core_turn::run, core_run_frame(core_platform_input())};
}

void frontend_pass() {
    frontend_take_requests();
    const core_turn turn = core_take_turn().turn;
    if (turn == core_turn::hold || turn == core_turn::oldest) frontend_present_again();
}
