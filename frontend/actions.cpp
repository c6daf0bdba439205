/*
 * Carries out whatever a front end asks of the emulator through one table that pairs each action
 * kind with a name and a handler; core_act and core_action_name both find the kind in it by a
 * linear search. Each handler reports to the person at the controls through platform_show_message,
 * and failures also go to standard error. Handlers that change the machine (a state loaded, a new
 * ROM image, a cartridge in or out, a reset) call refresh_still before their message, so a paused
 * picture shows the machine as it now is.
 */
#include "frontend/actions.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "display/vector.h"
#include "frontend/rom_image.h"
#include "frontend/screenshot.h"
#include "frontend/state.h"
#include "hardware/machine.h"
#include "platform/platform.h"

namespace {

void say(const std::string& text) { platform_show_message(text.c_str()); }

// A failure goes to the person at the controls and to standard error, where
// it stays after the message has gone.
void complain(const std::string& text) {
    say(text);
    // Standard output is flushed first, so anything already printed there comes before this line
    // when both streams end up in one place.
    std::fflush(stdout);
    std::fprintf(stderr, "afterglow: %s\n", text.c_str());
}

// After the machine changed under a paused picture, show it as it now is.
void refresh_still() {
    if (frontend_paused()) frontend_recompose();
}

// Captures the picture the platform last showed; without one, nothing is written and the person is
// told.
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
    // The error_code overload of exists returns false instead of throwing, so a failed check ends
    // the search. Example: with base "shot.png" taken, the loop tries "shot-2.png", then
    // "shot-3.png", and so on; substr drops the last four characters of base before appending
    // "-n.png".
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder + "/" + base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
    std::string error;
    if (screenshot_write(path, pixels.data(), width, height, error)) say("Screenshot saved: " + path);
    else complain(error);
}

// Empty when no state folder can be found. Otherwise the path is built from the ROM image's hash,
// the slot and the running cartridge's hash, so states of different images never share a file.
std::string slot_path() {
    if (state_folder().empty()) return "";
    return state_slot_path(state_rom_hash(machine_rom()), frontend_slot(), state_running_cartridge_hash());
}

void save_state() {
    const std::string path = slot_path();
    if (path.empty()) {
        complain("Cannot save: neither XDG_DATA_HOME nor HOME is set");
        return;
    }
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing; a folder that already
    // exists is not an error.
    std::filesystem::create_directories(state_folder(), ec);
    if (ec) {
        complain("Cannot save state: cannot create " + state_folder() + ": " + ec.message());
        return;
    }
    std::string error;
    if (state_save_file(path, error)) say("State saved to slot " + std::to_string(frontend_slot()));
    else complain(error);
}

void load_state() {
    const std::string path = slot_path();
    std::error_code ec;
    // No folder and no file give the same message, which names the cartridge too when one is in.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        complain("Slot " + std::to_string(frontend_slot()) + " holds no state for this ROM image" +
                 (machine_cartridge() ? " and cartridge" : ""));
        return;
    }
    std::string error;
    if (!state_load_file(path, error)) {
        complain(error);
        return;
    }
    refresh_still();
    say("State loaded from slot " + std::to_string(frontend_slot()));
}

void open_rom(const std::string& path) {
    std::vector<uint8_t> image;
    std::string error;
    if (!rom_image_read(path, image, error)) {
        complain(error + "; the running game goes on");
        return;
    }
    // The image goes in before the reset, so the reset starts the new ROM image.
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

// core_set_volume clamps to 0-100, so the message reads the clamped value back: at 100, volume up
// still shows "Volume 100%".
void set_volume(int level) {
    core_set_volume(level);
    say("Volume " + std::to_string(frontend_volume()) + "%");
}

void toggle_pause(const core_action&) {
    // core_set_paused also ends any rewinding and holds or releases the sound; the message reads
    // the new state back.
    core_set_paused(!frontend_paused());
    say(frontend_paused() ? "Paused (P resumes, N runs one frame)" : "Running");
}

// core_ask_step has an effect only while paused; otherwise the request is dropped silently.
void step_frame(const core_action&) { core_ask_step(); }

void reset(const core_action&) {
    frontend_reset();
    refresh_still();
    say("Reset");
}

void select_slot(const core_action& r) {
    // Example: a value of 5 or 0 is refused with a message, and the slot stays as it was.
    if (r.value < 1 || r.value > FRONTEND_SLOTS) {
        complain("There is no slot " + std::to_string(r.value) + " (slots 1-4)");
        return;
    }
    core_set_slot(r.value);
    say("Slot " + std::to_string(frontend_slot()));
}

void switch_trail() {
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

// Lambdas without captures convert to the plain function pointer in action_entry; they adapt the
// handlers that take no action or only its path.
const action_entry actions[] = {
    {core_action_kind::pause, "pause", toggle_pause},
    {core_action_kind::step_frame, "step frame", step_frame},
    {core_action_kind::reset, "reset", reset},
    {core_action_kind::screenshot, "screenshot", [](const core_action&) { take_screenshot(); }},
    {core_action_kind::save_state, "save state", [](const core_action&) { save_state(); }},
    {core_action_kind::load_state, "load state", [](const core_action&) { load_state(); }},
    {core_action_kind::select_slot, "select slot", select_slot},
    {core_action_kind::volume_down, "volume down",
     [](const core_action&) { set_volume(frontend_volume() - FRONTEND_VOLUME_STEP); }},
    {core_action_kind::volume_up, "volume up", [](const core_action&) { set_volume(frontend_volume() + FRONTEND_VOLUME_STEP); }},
    {core_action_kind::open_rom, "open system ROM image", [](const core_action& r) { open_rom(r.path); }},
    {core_action_kind::open_cartridge, "open cartridge", [](const core_action& r) { open_cartridge(r.path); }},
    {core_action_kind::remove_cartridge, "remove cartridge", [](const core_action&) { remove_cartridge(); }},
    {core_action_kind::switch_trail, "switch trail", [](const core_action&) { switch_trail(); }},
};

const action_entry* find_action(core_action_kind kind) {
    // Kinds are compared in table order, so the first entry for a kind wins.
    for (const action_entry& a : actions)
        if (a.kind == kind) return &a;
    return nullptr;
}

}  // namespace

bool core_act(const core_action& action) {
    const action_entry* entry = find_action(action.kind);
    // An unknown kind changes nothing; the caller learns of it only from the false return.
    if (!entry) return false;
    entry->act(action);
    return true;
}

const char* core_action_name(core_action_kind kind) {
    const action_entry* entry = find_action(kind);
    return entry ? entry->name : "unknown action";
}
