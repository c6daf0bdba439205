/*
 * Carries out what the person at the controls asks for, keeping the controls' state between passes
 * in one file-wide pass_state. frontend_take_requests drains the platform's requests through
 * core_act, which looks each kind up in the actions table and calls its handler. It then reads
 * fast-forward and rewind, updates the status line and holds or releases the sound. frontend_pass
 * then either steps the rewind back or, by core_take_turn, runs a frame, runs one step or shows
 * the picture again. It records the machine for the rewind before any frame runs. Handlers that
 * change the machine keep the rewind history in order and redraw a paused picture.
 */
#include "frontend/pass.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "display/vector.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/rewind.h"
#include "frontend/rom_image.h"
#include "frontend/screenshot.h"
#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/platform.h"

namespace {

// The one instance, ps, lives for the whole program; frontend_controls_reset puts every field but
// rom back to these values.
struct pass_state {
    bool paused = false;         // frames stop; the picture stays
    bool step = false;           // run one frame on this pass although paused
    bool sound_held = false;     // platform_sound_pause(1) is in force
    bool fast = false;           // the fast-forward control was held on the last pass
    bool rewinding = false;      // the rewind control is held, not paused: frames go backwards
    // show_status compares this by pointer, not by text, to skip telling the platform the same
    // status twice.
    const char* status = "";     // what platform_show_status shows now
    int slot = 1;                // the state slot, 1-4
    int volume = FRONTEND_START_VOLUME;
    // frontend_use_rom hands machine_use_rom a pointer into this copy, so the bytes are owned
    // here.
    std::vector<uint8_t> rom;    // the image from a file; empty for the built-in one
};

pass_state ps;

void say(const std::string& text) { platform_show_message(text.c_str()); }

// A failure goes to the person at the controls and to standard error, where
// it stays after the message has gone.
void complain(const std::string& text) {
    say(text);
    // Flushing stdout first keeps earlier standard-output lines ahead of this one when both
    // streams go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "afterglow: %s\n", text.c_str());
}

// After the machine changed under a paused picture, show it as it now is.
void refresh_still() {
    if (ps.paused) frontend_recompose();
}

void take_screenshot() {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!platform_capture(pixels, width, height)) {
        complain("No picture to save yet");
        return;
    }
    const std::string folder = screenshot_folder();
    const std::string base = screenshot_name(std::time(nullptr));
    // Two in the same second keep both: the second gets -2, and so on.
    std::string path = folder + "/" + base;
    std::error_code ec;
    // For a base of a.png, tries a-2.png, a-3.png and on until a name is free; substr drops base's
    // last four characters. An error from exists counts as no file.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder + "/" + base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
    std::string error;
    if (screenshot_write(path, pixels.data(), width, height, error)) say("Screenshot saved: " + path);
    else complain(error);
}

std::string slot_path() {
    // An empty folder gives an empty path, which save_state and load_state take as no slot.
    if (state_folder().empty()) return "";
    // The path depends on the system ROM's hash, the slot and the cartridge's hash, so each pair
    // of ROM and cartridge has its own slots.
    return state_slot_path(state_rom_hash(machine_rom()), ps.slot, state_running_cartridge_hash());
}

void save_state() {
    const std::string path = slot_path();
    if (path.empty()) {
        complain("Cannot save: neither XDG_DATA_HOME nor HOME is set");
        return;
    }
    std::error_code ec;
    // Called on every save; a folder that already exists is no error.
    std::filesystem::create_directories(state_folder(), ec);
    if (ec) {
        complain("Cannot save state: cannot create " + state_folder() + ": " + ec.message());
        return;
    }
    std::string error;
    if (state_save_file(path, error)) say("State saved to slot " + std::to_string(ps.slot));
    else complain(error);
}

void load_state() {
    const std::string path = slot_path();
    std::error_code ec;
    // An error from exists counts as no file.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        complain("Slot " + std::to_string(ps.slot) + " holds no state for this ROM image" +
                 (machine_cartridge() ? " and cartridge" : ""));
        return;
    }
    std::string error;
    // The machine before the jump is kept for the rewind to go back to.
    rewind_record();
    if (!state_load_file(path, error)) {
        complain(error);
        return;
    }
    // Noted only after a successful load, so the next record is kept although no frame ran.
    rewind_note_jump();
    refresh_still();
    say("State loaded from slot " + std::to_string(ps.slot));
}

void open_rom(const std::string& path) {
    std::vector<uint8_t> image;
    std::string error;
    if (!rom_image_read(path, image, error)) {
        complain(error + "; the running game goes on");
        return;
    }
    // Clears the rewind history and copies the image into ps.rom before the reset brings it in.
    frontend_use_rom(image);
    frontend_reset();
    refresh_still();
    say("Running " + std::filesystem::path(path).filename().string());
}

void open_cartridge(const std::string& path) {
    std::vector<uint8_t> image;
    std::string error;
    if (!rom_image_read(path, image, error, rom_image_kind::cartridge)) {
        complain(error + "; the running game goes on");
        return;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    frontend_insert_cartridge(image, name);
    frontend_reset();
    refresh_still();
    say("Running cartridge " + name);
}

void remove_cartridge() {
    if (!machine_cartridge()) {
        complain("No cartridge is in");
        return;
    }
    frontend_remove_cartridge();
    frontend_reset();
    refresh_still();
    say("Cartridge out");
}

void set_volume(int level) {
    // From 95, volume up asks for 105 and gets 100; from 5, volume down gets 0.
    ps.volume = level < 0 ? 0 : level > 100 ? 100 : level;
    platform_set_volume(ps.volume, ps.volume);
    say("Volume " + std::to_string(ps.volume) + "%");
}

constexpr const char* paused_text = "Paused (P resumes, N runs one frame)";
constexpr const char* rewind_text = "Rewind";

void toggle_pause(const core_action&) {
    // Only the flag flips here; the status line and the sound hold follow later in the same
    // frontend_take_requests.
    ps.paused = !ps.paused;
    say(ps.paused ? paused_text : "Running");
}

// The state that lasts on the picture: paused, else rewinding, else none.
void show_status() {
    const char* status = ps.paused ? paused_text : ps.rewinding ? rewind_text : "";
    // The platform is told only when the status changes.
    if (status == ps.status) return;
    ps.status = status;
    platform_show_status(status);
}

void step_frame(const core_action&) {
    // Ignored while running; frontend_take_step clears it.
    if (ps.paused) ps.step = true;
}

void reset(const core_action&) {
    // The machine before the reset is recorded, then the jump noted, so stepping back over it
    // returns to exactly that machine.
    rewind_record();
    frontend_reset();
    rewind_note_jump();
    refresh_still();
    say("Reset");
}

void select_slot(const core_action& r) {
    // A value such as 0 or 5 leaves the current slot.
    if (r.value < 1 || r.value > FRONTEND_SLOTS) {
        complain("There is no slot " + std::to_string(r.value) + " (slots 1-4)");
        return;
    }
    ps.slot = r.value;
    say("Slot " + std::to_string(ps.slot));
}

void switch_trail() {
    // Any trail but the short one switches to short.
    const bool to_long = vector_get_trail() == vector_trail::short_trail;
    vector_set_trail(to_long ? vector_trail::long_trail : vector_trail::short_trail);
    say(to_long ? "Long trail" : "Short trail");
}

// The table of actions: every request of every front end goes through it.
struct action_entry {
    core_action_kind kind;
    const char* name;
    void (*act)(const core_action&);
};

// find_action scans in order, so a kind listed twice acts only through its first entry; an
// unlisted kind makes core_act return false.
const action_entry actions[] = {
    {core_action_kind::pause, "pause", toggle_pause},
    {core_action_kind::step_frame, "step frame", step_frame},
    {core_action_kind::reset, "reset", reset},
    {core_action_kind::screenshot, "screenshot", [](const core_action&) { take_screenshot(); }},
    {core_action_kind::save_state, "save state", [](const core_action&) { save_state(); }},
    {core_action_kind::load_state, "load state", [](const core_action&) { load_state(); }},
    {core_action_kind::select_slot, "select slot", select_slot},
    {core_action_kind::volume_down, "volume down",
     [](const core_action&) { set_volume(ps.volume - FRONTEND_VOLUME_STEP); }},
    {core_action_kind::volume_up, "volume up", [](const core_action&) { set_volume(ps.volume + FRONTEND_VOLUME_STEP); }},
    {core_action_kind::open_rom, "open system ROM image", [](const core_action& r) { open_rom(r.path); }},
    {core_action_kind::open_cartridge, "open cartridge", [](const core_action& r) { open_cartridge(r.path); }},
    {core_action_kind::remove_cartridge, "remove cartridge", [](const core_action&) { remove_cartridge(); }},
    {core_action_kind::switch_trail, "switch trail", [](const core_action&) { switch_trail(); }},
};

const action_entry* find_action(core_action_kind kind) {
    for (const action_entry& a : actions)
        if (a.kind == kind) return &a;
    return nullptr;
}

}  // namespace

void frontend_take_requests() {
    // Every request is handled before pause, fast and rewind are read, so a pause asked for on
    // this pass already stops rewinding and holds the sound.
    platform_request request;
    while (platform_next_request(request)) core_act(request);

    // The sound generator's sound runs at the console's pace: unpaced frames
    // would outrun it, and a paused machine has nothing to play.
    const bool fast = platform_fast_forward();
    // Announced only on the pass the control goes down, not while it stays held.
    if (fast && !ps.fast) say("Fast forward");
    ps.fast = fast;
    // A game running backwards has no sound to play either.
    const bool rewinding = platform_rewind() && !ps.paused;
    if (rewinding && !ps.rewinding) say(rewind_text);
    ps.rewinding = rewinding;
    show_status();
    const bool hold = ps.paused || fast || rewinding;
    // The platform is called only when the hold changes; sound_held mirrors what it was last told.
    if (hold != ps.sound_held) {
        platform_sound_pause(hold ? 1 : 0);
        ps.sound_held = hold;
    }
}

bool frontend_take_step() {
    // True only while paused with a step pending; clearing the flag makes it once per request.
    if (!ps.paused || !ps.step) return false;
    ps.step = false;
    return true;
}

void frontend_pass() {
    frontend_take_requests();
    // Rewinding takes the place of the frame: rewind_step records the current machine itself, and
    // nothing runs forward on this pass.
    if (ps.rewinding) {
        // At the oldest frame kept the picture holds.
        if (!rewind_step()) frontend_present_again();
        return;
    }
    // Both running cases record first, so the history holds the machine from before the frame.
    switch (core_take_turn()) {
    case core_turn::run:
        rewind_record();
        frontend_frame();
        break;
    case core_turn::step:
        rewind_record();
        core_run_step(core_platform_input());
        break;
    // Showing the same picture again keeps the platform's pace and events flowing while nothing
    // runs.
    case core_turn::hold: frontend_present_again(); break;
    }
}

void frontend_controls_reset() {
    ps.paused = false;
    ps.step = false;
    ps.sound_held = false;
    ps.fast = false;
    ps.rewinding = false;
    ps.status = "";
    // Told directly, since show_status skips the call once ps.status is already empty.
    platform_show_status("");
    ps.slot = 1;
    ps.volume = FRONTEND_START_VOLUME;
    // ps.rom is left alone, so the chosen image stays.
    rewind_clear();
}

bool core_act(const core_action& action) {
    const action_entry* entry = find_action(action.kind);
    if (!entry) return false;
    entry->act(action);
    return true;
}

const char* core_action_name(core_action_kind kind) {
    const action_entry* entry = find_action(kind);
    // A kind missing from the table gets a fixed name instead of null.
    return entry ? entry->name : "unknown action";
}

bool frontend_sound_held() { return ps.sound_held; }

bool frontend_paused() { return ps.paused; }

bool frontend_rewinding() { return ps.rewinding; }

int frontend_slot() { return ps.slot; }

int frontend_volume() { return ps.volume; }

void frontend_use_rom(const std::vector<uint8_t>& image) {
    // Cleared first: the old history holds another program's records.
    rewind_clear();
    ps.rom = image;
    // Only the data pointer goes on; rom_image_read checked the size and ps.rom owns the bytes.
    machine_use_rom(ps.rom.data());
}

bool frontend_insert_cartridge(const std::vector<uint8_t>& image, const std::string& name) {
    // A rejected image returns before anything changes, so the history and the title stay.
    if (!machine_insert_cartridge(image.data(), image.size())) return false;
    rewind_clear();
    platform_set_title(name.c_str());
    return true;
}

void frontend_remove_cartridge() {
    // Cleared before the machine changes, as the machine will then run another program's frames.
    rewind_clear();
    machine_remove_cartridge();
    platform_set_title("");
}
