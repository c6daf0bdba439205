// Input scripts: a recorded play, what the d-pad, the buttons and the
// analog stick hold from which frame on. The runner's --input, the page's
// test mode, the libretro core's tests and the debugger's `input` read
// them, and every adapter plays them through core_script, so that one
// script drives them all alike. Floor: states, images, screenshots, the
// stick and scripts (below the rewind and the core).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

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

// Input script: one line per change, `FRAME WORD...`; what a line names is
// held from that frame until the next line. Frames count from 1 (the first
// frame run). Words: up down left right b1 b2 b3 b4, the analog stick as
// x=N and y=N (N the pot value 0-255, 128 centred), the same words with p2-
// in front for the second controller (p2-left, p2-b1, p2-x=200, p2-y=64),
// or none alone. A stick word and the d-pad on the same axis: the d-pad
// wins, as in the front ends.

inline constexpr int32_t SCRIPT_NO_POT = -1;  // the axis is left to the d-pad

struct script_change {
    uint32_t frame;                  // first frame the change applies to, 1-based
    uint32_t mask;                   // button_mask held from that frame on
    int32_t pot_x = SCRIPT_NO_POT;   // x=N: the horizontal pot the stick holds, 0-255
    int32_t pot_y = SCRIPT_NO_POT;   // y=N: the vertical pot the stick holds, 0-255
    // The second controller, the same words with p2- in front (p2-left,
    // p2-b1, p2-x=200): nothing held and the stick centred unless named.
    uint32_t mask2 = 0;
    int32_t pot2_x = SCRIPT_NO_POT;
    int32_t pot2_y = SCRIPT_NO_POT;
};

struct script_error {
    int line;             // 1-based line number of the offending line
    std::string message;  // what is wrong with it
};

// Parses a whole script. On success fills `changes` (frames strictly
// increasing) and returns true; otherwise fills `error` and returns false.
bool script_parse(const std::string& text, std::vector<script_change>& changes,
                        script_error& error);

// The script as the front-end core plays it (frontend/core.h).
core_script script_play(const std::vector<script_change>& changes);

// One line's controls as the front-end core takes them (an axis the line
// leaves out centred), and back (for the debugger, which may hold its own).
core_input script_core_input(const script_change& change);
script_change script_line_of(const core_input& input);

// The mask held during `frame` (1-based): that of the last change at or
// before it, or nothing before the first change.
uint32_t script_mask_at(const std::vector<script_change>& changes, uint32_t frame);
