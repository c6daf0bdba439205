// afterglow_libretro: the emulator as a libretro core, for RetroArch and
// the other libretro front ends (docs/libretro.md). Another adapter of the
// front-end core (frontend/core.h) on the headless platform: the front end
// hands in the RetroPad, the core runs one console frame per retro_run and
// hands back the picture (the vector picture at a chosen size, or the exact
// 320x240 one) and the frame's 882 stereo samples.
//
// Content is a cartridge image, or none: the built-in system ROM then runs
// on its own. A system ROM image named afterglow-system.bin in the front
// end's system folder replaces the built-in one. States go through the
// save-state module with its checks, followed by the vector picture's recent
// frames (frontend/trail_state.h), at a constant size, so the front end's
// states, rewind, run-ahead and netplay work on them and show what a
// straight run shows. Frames the front end does not show (run-ahead's) are
// run but not drawn.
//
// Refused content or system ROMs are told on the front end's screen; the
// CPU's diagnostic lines go to its log, a few a second at most.
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/vector.h"
#include "frontend/analog.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/libretro_memory.h"
#include "frontend/libretro_options.h"
#include "frontend/loop.h"
#include "frontend/message_throttle.h"
#include "frontend/rom_image.h"
#include "frontend/state.h"
#include "frontend/trail_state.h"
#include "hardware/machine.h"
#include "platform/headless.h"

#ifndef AFTERGLOW_VERSION
#define AFTERGLOW_VERSION "unknown"
#endif

namespace {

constexpr const char* system_rom_name = "afterglow-system.bin";

// The pictures a person can choose: the vector picture at three widths, at
// the beam area's portrait 33:41, and the exact picture.
struct picture_size {
    const char* value;  // as the core option names it
    unsigned width, height;
    bool exact;
};
constexpr picture_size picture_sizes[] = {
    {"vector 800 wide", 800, 994, false},
    {"vector 640 wide", 640, 795, false},
    {"vector 1024 wide", 1024, 1272, false},
    {"exact 320x240", 320, 240, true},
};
constexpr unsigned max_width = 1024, max_height = 1272;

// The RetroPad as the console's controls: the d-pad as the desktop's arrow
// keys, the face buttons as a game controller's on the desktop (bottom,
// right, left, top: buttons 1-4).
struct pad_button {
    unsigned id;
    uint32_t mask;
};
constexpr pad_button pad_buttons[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, BUTTON_UP},     {RETRO_DEVICE_ID_JOYPAD_DOWN, BUTTON_DOWN},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, BUTTON_LEFT}, {RETRO_DEVICE_ID_JOYPAD_RIGHT, BUTTON_RIGHT},
    {RETRO_DEVICE_ID_JOYPAD_B, BUTTON_1},       {RETRO_DEVICE_ID_JOYPAD_A, BUTTON_2},
    {RETRO_DEVICE_ID_JOYPAD_Y, BUTTON_3},       {RETRO_DEVICE_ID_JOYPAD_X, BUTTON_4},
};

const retro_input_descriptor input_descriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Button 1"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Button 2"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Button 3"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Button 4"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Joystick X"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y, "Joystick Y"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Button 1"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Button 2"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Button 3"},
    {1, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Button 4"},
    {1, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Joystick X"},
    {1, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y, "Joystick Y"},
    {0, 0, 0, 0, nullptr},
};

// The console's two controller ports, each taking the console's controller
// on the RetroPad.
const retro_controller_description pad_device[] = {{"Console controller", RETRO_DEVICE_JOYPAD}};
const retro_controller_info controller_ports[] = {{pad_device, 1}, {pad_device, 1}, {nullptr, 0}};

struct libretro_state {
    retro_environment_t environ_cb;
    retro_video_refresh_t video_cb;
    retro_audio_sample_batch_t audio_batch_cb;
    retro_input_poll_t input_poll_cb;
    retro_input_state_t input_state_cb;
    retro_log_printf_t log_cb;     // the front end's log, or nullptr: standard error
    const picture_size* picture;   // the picture chosen
    bool glow;                     // the vector picture's glow
    std::vector<uint8_t> system_rom;  // the image from the system folder; empty for the built-in one
    size_t state_size;             // a state's machine bytes for the system ROM and cartridge loaded
    bool can_dupe;                 // the front end takes "the same picture again" for a frame not drawn
    message_throttle cpu_lines;    // the CPU's diagnostic lines in the log
};

libretro_state lr{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &picture_sizes[0], true, {}, 0, false,
                  {PLATFORM_FRAMES_PER_SECOND, 0, 0, 0}};

// The picture handed to the front end, at the largest size offered.
uint32_t pixels[max_width * max_height];

void say(retro_log_level level, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (lr.log_cb) lr.log_cb(level, "afterglow: %s\n", text);
    else std::fprintf(stderr, "afterglow: %s\n", text);
}

// A refusal the player must see: in the log and on the front end's screen.
void tell(const std::string& text) {
    say(RETRO_LOG_ERROR, "%s", text.c_str());
    const std::string shown = "Afterglow: " + text;
    retro_message message{shown.c_str(), 4 * PLATFORM_FRAMES_PER_SECOND};
    lr.environ_cb(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

// The CPU's diagnostic lines, throttled into the log.
void cpu_line(const char* line) {
    if (message_throttle_pass(lr.cpu_lines)) say(RETRO_LOG_WARN, "%s", line);
}

// The core options as they stand; true when the picture's size changed.
bool read_options() {
    const picture_size* before = lr.picture;
    if (const char* v = libretro_option("afterglow_picture")) {
        for (const picture_size& p : picture_sizes)
            if (std::strcmp(v, p.value) == 0) lr.picture = &p;
    }
    if (const char* v = libretro_option("afterglow_glow")) lr.glow = std::strcmp(v, "off") != 0;
    if (const char* v = libretro_option("afterglow_trail"))
        vector_set_trail(std::strncmp(v, "long", 4) == 0 ? vector_trail::long_trail : vector_trail::short_trail);
    libretro_options_update_display();
    return lr.picture != before;
}

retro_game_geometry geometry() {
    retro_game_geometry g{};
    g.base_width = lr.picture->width;
    g.base_height = lr.picture->height;
    g.max_width = max_width;
    g.max_height = max_height;
    // The beam area's 33:41 whatever the whole pixels of a size come to.
    g.aspect_ratio = lr.picture->exact ? 4.0f / 3.0f : 33.0f / 41.0f;
    return g;
}

// One RetroPad: its buttons as a button_mask, its left stick as the pots.
void read_port(unsigned port, uint32_t& buttons, uint8_t& pot_x, uint8_t& pot_y) {
    for (const pad_button& b : pad_buttons)
        if (lr.input_state_cb(port, RETRO_DEVICE_JOYPAD, 0, b.id)) buttons |= b.mask;
    const int16_t x = lr.input_state_cb(port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
    const int16_t y = lr.input_state_cb(port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
    // The RetroPad's y grows downwards as the platforms' sticks do: the
    // shared mapping flips it for the vertical pot (frontend/analog.h).
    frontend_stick_to_pots(x, y, pot_x, pot_y);
}

// Port 1 is the first controller, port 2 the second.
core_input read_pad() {
    lr.input_poll_cb();
    core_input in;
    read_port(0, in.buttons, in.pot_x, in.pot_y);
    read_port(1, in.buttons2, in.pot2_x, in.pot2_y);
    return in;
}

// The system ROM image from the front end's system folder, if one is there.
bool load_system_rom() {
    lr.system_rom.clear();
    const char* folder = nullptr;
    if (!lr.environ_cb(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &folder) || !folder) return true;
    const std::string path = std::string(folder) + "/" + system_rom_name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::string error;
    if (!rom_image_read(path, lr.system_rom, error)) {
        tell(error);
        return false;
    }
    say(RETRO_LOG_INFO, "system ROM from %s", path.c_str());
    return true;
}

// A state's size: the same for every state of one system ROM and cartridge
// (its fields are fixed-width), so taken once a game is loaded.
size_t state_size() {
    static state_record blank;
    return state_encode(blank, state_rom_hash(machine_rom()), state_running_cartridge_hash()).size();
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t cb) {
    lr.environ_cb = cb;
    bool no_game = true;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
    retro_log_callback log{};
    lr.log_cb = cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
    libretro_options_declare(cb);
    cb(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(controller_ports));
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { lr.video_cb = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { lr.audio_batch_cb = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { lr.input_poll_cb = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { lr.input_state_cb = cb; }

RETRO_API void retro_init() { frontend_set_quiet(true); }

RETRO_API void retro_deinit() { machine_set_message_sink(nullptr); }

RETRO_API void retro_get_system_info(retro_system_info* info) {
    std::memset(info, 0, sizeof *info);
    info->library_name = "Afterglow";
    info->library_version = AFTERGLOW_VERSION;
    info->valid_extensions = "bin";
    info->need_fullpath = false;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    std::memset(info, 0, sizeof *info);
    info->geometry = geometry();
    info->timing.fps = PLATFORM_FRAMES_PER_SECOND;
    info->timing.sample_rate = PLATFORM_SAMPLE_RATE;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!lr.environ_cb(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        say(RETRO_LOG_ERROR, "the front end cannot take XRGB8888 pictures");
        return false;
    }
    if (game && !game->data) {
        tell(std::string(game->path ? game->path : "the game") + ": no content was handed over");
        return false;
    }
    std::string name;
    if (game) {
        name = game->path ? std::filesystem::path(game->path).filename().string() : "the game";
        // The check every way of choosing a cartridge goes through.
        const std::string error = rom_image_check(name, game->size, rom_image_kind::cartridge);
        if (!error.empty()) {
            tell(error);
            return false;
        }
    }
    if (!load_system_rom()) return false;

    if (lr.system_rom.empty()) machine_use_rom(nullptr);
    else frontend_use_rom(lr.system_rom);
    if (game) {
        const auto* bytes = static_cast<const uint8_t*>(game->data);
        frontend_insert_cartridge(std::vector<uint8_t>(bytes, bytes + game->size), name);
    } else {
        frontend_remove_cartridge();
    }
    lr.environ_cb(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(input_descriptors));
    libretro_memory_declare(lr.environ_cb);
    lr.can_dupe = false;
    lr.environ_cb(RETRO_ENVIRONMENT_GET_CAN_DUPE, &lr.can_dupe);
    lr.cpu_lines = {PLATFORM_FRAMES_PER_SECOND, 0, 0, 0};
    machine_set_message_sink(cpu_line);
    read_options();
    frontend_startup();
    core_set_sound_in_step(true);
    lr.state_size = state_size();
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
    machine_set_message_sink(nullptr);
    frontend_remove_cartridge();
    machine_use_rom(nullptr);
    lr.system_rom.clear();
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_PAL; }

RETRO_API void retro_reset() { core_act({core_action_kind::reset, 0, {}}); }

RETRO_API void retro_run() {
    bool updated = false;
    if (lr.environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated && read_options()) {
        const retro_game_geometry g = geometry();
        lr.environ_cb(RETRO_ENVIRONMENT_SET_GEOMETRY, const_cast<retro_game_geometry*>(&g));
    }
    const core_frame frame = core_run_frame(read_pad());
    if (const uint32_t left_out = message_throttle_end_frame(lr.cpu_lines))
        say(RETRO_LOG_WARN, "%u more CPU messages left out in the last second", left_out);

    // Bit 0: the front end shows this frame's picture (run-ahead's frames
    // before the shown one it does not). The emulation ran all the same and
    // recorded the frame's lines, so the next picture drawn is as ever.
    int wanted = 3;
    if (!lr.environ_cb(RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, &wanted)) wanted = 3;
    const unsigned width = lr.picture->width, height = lr.picture->height;
    const size_t pitch = width * sizeof(uint32_t);
    if (!(wanted & 1)) {
        lr.video_cb(lr.can_dupe ? nullptr : pixels, width, height, pitch);
    } else {
        if (lr.picture->exact) {
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
                pixels[i] = platform_rgb565_to_xrgb(frame.screen[i]);
        } else {
            vector_options options;
            options.glow = lr.glow;
            vector_render(pixels, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width), options);
        }
        lr.video_cb(pixels, width, height, pitch);
    }

    static const int16_t silence[2 * PLATFORM_FRAME_SAMPLES] = {};
    lr.audio_batch_cb(frame.sound ? frame.sound : silence, PLATFORM_FRAME_SAMPLES);
}

// A state: the machine's state as a state file holds it, then the vector
// picture's recent frames.
RETRO_API size_t retro_serialize_size() { return lr.state_size + TRAIL_STATE_BYTES; }

RETRO_API bool retro_serialize(void* data, size_t size) {
    if (size < lr.state_size + TRAIL_STATE_BYTES) return false;
    static state_record record;
    state_capture(record);
    const std::vector<uint8_t> bytes =
        state_encode(record, state_rom_hash(machine_rom()), state_running_cartridge_hash());
    std::memcpy(data, bytes.data(), bytes.size());
    trail_state_write(static_cast<uint8_t*>(data) + bytes.size());
    return true;
}

// Both parts are checked before either is put in place. A state without the
// picture's part (an earlier core's) is taken too: the trail starts afresh.
RETRO_API bool retro_unserialize(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string error;
    const bool with_trail = size == lr.state_size + TRAIL_STATE_BYTES;
    const size_t machine_bytes = with_trail ? lr.state_size : size;
    if ((with_trail && !trail_state_check(bytes + machine_bytes, TRAIL_STATE_BYTES, error)) ||
        !state_load_bytes(bytes, machine_bytes, error)) {
        say(RETRO_LOG_ERROR, "%s", error.c_str());
        return false;
    }
    if (with_trail) trail_state_install();
    return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API void* retro_get_memory_data(unsigned id) {
    return id == RETRO_MEMORY_SYSTEM_RAM ? address_space + RAM_BASE : nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id) { return id == RETRO_MEMORY_SYSTEM_RAM ? RAM_SIZE : 0; }

}  // extern "C"
