#include "frontend/core.h"

#include <string>

#include "frontend/analog.h"
#include "frontend/rewind.h"
#include "hardware/machine.h"

namespace {

struct core_state {
    bool sound_in_step;                         // core_run_frame renders the frame's sound
    int16_t sound[2 * PLATFORM_FRAME_SAMPLES];  // the last frame's sound when in step
};

core_state core;

// What the person at the controls has set.
struct session_state {
    bool paused = false;         // frames stop; the picture stays
    bool step = false;           // run one frame on the next turn although paused
    bool sound_held = false;     // platform_sound_pause(1) is in force
    bool fast = false;           // the fast-forward control was held on the last turn
    bool rewinding = false;      // the rewind control is held, not paused: frames go backwards
    std::string status;          // what platform_show_status shows now
    int slot = 1;                // the state slot, 1-4
    int volume = FRONTEND_START_VOLUME;
    std::vector<uint8_t> rom;    // the image from a file; empty for the built-in one
};

session_state session;

// The sound is held while nothing plays at the console's pace.
void update_sound_hold() {
    const bool hold = session.paused || session.fast || session.rewinding;
    if (hold != session.sound_held) {
        platform_sound_pause(hold ? 1 : 0);
        session.sound_held = hold;
    }
}

}  // namespace

void frontend_startup() {
    frontend_frame_startup();
    frontend_controls_reset();
    platform_set_volume(FRONTEND_START_VOLUME, FRONTEND_START_VOLUME);
}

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
        machine_render_sound(core.sound, PLATFORM_FRAME_SAMPLES);
        out.sound = core.sound;
    } else if (core.sound_in_step) {
        machine_drop_queued_sound();  // a held frame's DAC sound is not played later
    }
    return out;
}

void frontend_frame() { core_run_frame(core_platform_input()); }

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

core_frame core_run_step(const core_input& input) {
    const core_frame out = core_run_frame(input);
    platform_show_message(("Frame " + std::to_string(frontend_frame_count())).c_str());
    return out;
}

void frontend_controls_reset() {
    session.paused = false;
    session.step = false;
    session.sound_held = false;
    session.fast = false;
    session.rewinding = false;
    session.status.clear();
    platform_show_status("");
    session.slot = 1;
    session.volume = FRONTEND_START_VOLUME;
    rewind_clear();
}

bool frontend_paused() { return session.paused; }

void core_set_paused(bool paused) {
    session.paused = paused;
    if (paused) session.rewinding = false;
    update_sound_hold();
}

void core_ask_step() {
    if (session.paused) session.step = true;
}

bool frontend_take_step() {
    if (!session.paused || !session.step) return false;
    session.step = false;
    return true;
}

void core_set_held(bool fast, bool rewinding) {
    session.fast = fast;
    session.rewinding = rewinding && !session.paused;
    update_sound_hold();
}

void core_show_status(const char* text) {
    if (session.status == text) return;
    session.status = text;
    platform_show_status(text);
}

bool frontend_fast() { return session.fast; }

bool frontend_rewinding() { return session.rewinding; }

bool frontend_sound_held() { return session.sound_held; }

int frontend_slot() { return session.slot; }

void core_set_slot(int slot) { session.slot = slot; }

int frontend_volume() { return session.volume; }

void core_set_volume(int level) {
    session.volume = level < 0 ? 0 : level > 100 ? 100 : level;
    platform_set_volume(session.volume, session.volume);
}

void frontend_use_rom(const std::vector<uint8_t>& image) {
    rewind_clear();
    session.rom = image;
    machine_use_rom(session.rom.data());
}

bool frontend_insert_cartridge(const std::vector<uint8_t>& image, const std::string& name) {
    if (!machine_insert_cartridge(image.data(), image.size())) return false;
    rewind_clear();
    platform_set_title(name.c_str());
    return true;
}

void frontend_remove_cartridge() {
    rewind_clear();
    machine_remove_cartridge();
    platform_set_title("");
}
