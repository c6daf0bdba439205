#include "frontend/core.h"

#include <string>

#include "frontend/analog.h"
#include "frontend/pass.h"
#include "hardware/bus.h"
#include "sound/psg.h"

namespace {

struct core_state {
    bool sound_in_step;                      // core_run_frame renders the frame's sound
    int16_t sound[2 * CORE_SOUND_FRAMES];    // the last frame's sound when in step
};

core_state core;

}  // namespace

frontend_controls core_map_controls(const core_input& input) {
    frontend_controls c = frontend_map_controls(input.buttons);
    // The d-pad holds an axis at an end; where it holds nothing, the stick's
    // pot value reaches the console.
    if (!(input.buttons & (BUTTON_LEFT | BUTTON_RIGHT))) c.pot_x = input.pot_x;
    if (!(input.buttons & (BUTTON_UP | BUTTON_DOWN))) c.pot_y = input.pot_y;
    // The second controller by the same rules, its buttons in bits 4-7.
    const frontend_controls p2 = frontend_map_controls(input.buttons2);
    c.pot2_x = (input.buttons2 & (BUTTON_LEFT | BUTTON_RIGHT)) ? p2.pot_x : input.pot2_x;
    c.pot2_y = (input.buttons2 & (BUTTON_UP | BUTTON_DOWN)) ? p2.pot_y : input.pot2_y;
    c.buttons = static_cast<uint8_t>((c.buttons & 0x0F) | (p2.buttons & 0x0F) << 4);
    return c;
}

void core_set_sound_in_step(bool in_step) { core.sound_in_step = in_step; }

core_frame core_run_frame(const core_input& input) {
    const frame_stats stats = frontend_run_frame(core_map_controls(input));
    core_frame out{frontend_surface(), nullptr, stats};
    if (core.sound_in_step && !frontend_sound_held()) {
        audio_fill_blocks(core.sound, CORE_SOUND_FRAMES);
        out.sound = core.sound;
    } else if (core.sound_in_step) {
        machine_drop_queued_sound();  // a held frame's DAC sound is not played later
    }
    return out;
}

core_input core_platform_input() {
    frontend_present_previous();
    core_input in{platform_read_buttons(0), CORE_POT_CENTRE, CORE_POT_CENTRE};
    // A stick where the platform has one; core_map_controls lets the d-pad
    // win the axis it holds.
    int16_t x = 0, y = 0;
    if (platform_read_stick(0, x, y)) frontend_stick_to_pots(x, y, in.pot_x, in.pot_y);
    // The second controller, where one is plugged in or its keys held.
    in.buttons2 = platform_read_buttons(1);
    if (platform_read_stick(1, x, y)) frontend_stick_to_pots(x, y, in.pot2_x, in.pot2_y);
    return in;
}

core_turn core_take_turn() {
    if (!frontend_paused()) return core_turn::run;
    return frontend_take_step() ? core_turn::step : core_turn::hold;
}

core_frame core_run_step(const core_input& input) {
    const core_frame out = core_run_frame(input);
    platform_show_message(("Frame " + std::to_string(frontend_frame_count())).c_str());
    return out;
}

core_input core_script_input(core_script& script, uint32_t frame) {
    while (script.next < script.changes.size() && script.changes[script.next].frame <= frame)
        script.held = script.changes[script.next++].input;
    return script.held;
}
