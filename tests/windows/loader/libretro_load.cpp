// A small libretro front end for Windows, cross-built with the core: it loads
// afterglow_libretro.dll with LoadLibrary as RetroArch does, plays an input
// script on the RetroPad with the exact 320x240 picture and prints the
// runner's hash line for the frames, so that the DLL under wine can be
// compared with the native afterglow-run. It then takes a state halfway,
// plays on, loads it back and plays the same frames again: the second half's
// hashes must be equal ("state: the same frames after loading").
//
//   afterglow-libretro-load CORE.dll SCRIPT FRAMES
#include <windows.h>

#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "platform/platform.h"
#include "tools/runner/frame_hash.h"
#include "tools/runner/runner.h"

namespace {

std::vector<uint16_t> screen;  // the last picture, as the runner hashes it
std::vector<int16_t> sound;    // the last frame's sound
uint32_t held = 0;             // the script's buttons this frame
unsigned width = 0, height = 0;

// Only warnings and errors reach stderr; the core gets this function through
// RETRO_ENVIRONMENT_GET_LOG_INTERFACE.
void log_line(retro_log_level level, const char* format, ...) {
    if (level < RETRO_LOG_WARN) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

bool environment(unsigned cmd, void* data) {
    switch (cmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // Only XRGB8888 is accepted, which is what video reads each pixel as (one uint32_t); any
        // other format the core asks for is refused.
        return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* v = static_cast<retro_variable*>(data);
        // Only the afterglow_picture variable is answered, always with "exact 320x240", the size
        // play insists on; any other key gets false.
        if (std::strcmp(v->key, "afterglow_picture") != 0) return false;
        v->value = "exact 320x240";
        return true;
    }
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE: static_cast<retro_log_callback*>(data)->log = log_line; return true;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_VARIABLES:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: return true;
    default: return false;
    }
}

void video(const void* data, unsigned w, unsigned h, size_t pitch) {
    if (!data) return;  // a duplicated frame
    width = w;
    height = h;
    screen.resize(static_cast<size_t>(w) * h);
    for (unsigned y = 0; y < h; ++y) {
        // The pitch is in bytes and may be wider than w * 4, so each row starts from a byte
        // pointer before being read as 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data) + y * pitch);
        for (unsigned x = 0; x < w; ++x) screen[static_cast<size_t>(y) * w + x] = platform_xrgb_to_rgb565(row[x]);
    }
}

size_t audio_batch(const int16_t* data, size_t frames) {
    // Each batch holds `frames` stereo frames, so 2 * frames samples. assign replaces rather than
    // appends, so only the latest batch is kept for play's size check.
    sound.assign(data, data + 2 * frames);
    return frames;
}

// Nothing to poll: held is set from the script before each run.
void input_poll() {}

int16_t input_state(unsigned port, unsigned device, unsigned, unsigned id) {
    // Only port 0's joypad is answered; the table maps each RetroPad id to a BUTTON_ mask, and ids
    // not in it read as released.
    if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
    static const std::pair<unsigned, uint32_t> pad[] = {
        {RETRO_DEVICE_ID_JOYPAD_UP, BUTTON_UP},     {RETRO_DEVICE_ID_JOYPAD_DOWN, BUTTON_DOWN},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, BUTTON_LEFT}, {RETRO_DEVICE_ID_JOYPAD_RIGHT, BUTTON_RIGHT},
        {RETRO_DEVICE_ID_JOYPAD_B, BUTTON_1},       {RETRO_DEVICE_ID_JOYPAD_A, BUTTON_2},
        {RETRO_DEVICE_ID_JOYPAD_Y, BUTTON_3},       {RETRO_DEVICE_ID_JOYPAD_X, BUTTON_4},
    };
    for (const auto& [pad_id, mask] : pad)
        if (pad_id == id) return (held & mask) ? 1 : 0;
    return 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "afterglow-libretro-load: %s\n", message.c_str());
    // The 1 becomes main's exit status.
    return 1;
}

template <typename F>
bool look_up(HMODULE dll, const char* name, F& f) {
    // The export is cast through void* to the pointer type of `f`; a missing one is reported by
    // name here.
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    if (!f) std::fprintf(stderr, "afterglow-libretro-load: the core exports no %s\n", name);
    return f != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: afterglow-libretro-load CORE.dll SCRIPT FRAMES");
    const uint32_t frames = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    // strtoul gives 0 for text that is no number, so this also rejects it. Two frames is the least
    // that leaves both halves one frame or more.
    if (frames < 2) return fail(std::string("not a number of frames (2 or more): ") + argv[3]);
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return fail(std::string("cannot read the input script ") + argv[2]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<runner_input_change> changes;
    runner_input_error error;
    if (!runner_parse_input(text, changes, error))
        return fail(std::string(argv[2]) + " line " + std::to_string(error.line) + ": " + error.message);

    HMODULE dll = LoadLibraryA(argv[1]);
    if (!dll) return fail(std::string("cannot load ") + argv[1] + " (error " + std::to_string(GetLastError()) + ")");
    void (*set_environment)(retro_environment_t);
    void (*set_video_refresh)(retro_video_refresh_t);
    void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
    void (*set_input_poll)(retro_input_poll_t);
    void (*set_input_state)(retro_input_state_t);
    void (*init)();
    void (*deinit)();
    bool (*load_game)(const retro_game_info*);
    void (*unload_game)();
    void (*run)();
    size_t (*serialize_size)();
    bool (*serialize)(void*, size_t);
    bool (*unserialize)(const void*, size_t);
    // The first missing export stops the chain, and look_up has already printed which one, so main
    // returns 1 without calling fail.
    if (!look_up(dll, "retro_set_environment", set_environment) ||
        !look_up(dll, "retro_set_video_refresh", set_video_refresh) ||
        !look_up(dll, "retro_set_audio_sample_batch", set_audio_sample_batch) ||
        !look_up(dll, "retro_set_input_poll", set_input_poll) || !look_up(dll, "retro_set_input_state", set_input_state) ||
        !look_up(dll, "retro_init", init) || !look_up(dll, "retro_deinit", deinit) ||
        !look_up(dll, "retro_load_game", load_game) || !look_up(dll, "retro_unload_game", unload_game) ||
        !look_up(dll, "retro_run", run) || !look_up(dll, "retro_serialize_size", serialize_size) ||
        !look_up(dll, "retro_serialize", serialize) || !look_up(dll, "retro_unserialize", unserialize))
        return 1;

    // The callbacks are set before init and load_game, so the core has them from its first call.
    set_environment(environment);
    set_video_refresh(video);
    set_audio_sample_batch(audio_batch);
    set_input_poll(input_poll);
    set_input_state(input_state);
    init();
    // No content is passed: this relies on the core declaring
    // RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME.
    if (!load_game(nullptr)) return fail("the core refused to start without content");

    // Plays frames first..last, hashing each.
    auto play = [&](uint32_t first, uint32_t last, runner_hashes& h) {
        for (uint32_t frame = first; frame <= last; ++frame) {
            // held must be set before run, because the core reads the buttons through input_state
            // during that call.
            held = runner_mask_at(changes, frame);
            run();
            // The size is checked after every frame, because the hash reads a full 320x240 screen
            // and RUNNER_HASH_SOUND_FRAMES stereo frames of sound.
            if (width != 320 || height != 240 || sound.size() != 2 * RUNNER_HASH_SOUND_FRAMES) return false;
            runner_hash_frame(h, screen.data(), sound.data());
        }
        return true;
    };
    // For FRAMES 7, half is 3: frames 1 to 3 are played, the state is taken after frame 3, and
    // frames 4 to 7 are played twice.
    const uint32_t half = frames / 2;
    runner_hashes whole, second_half;
    if (!play(1, half, whole)) return fail("a frame was not 320x240 with 882 stereo samples");
    std::vector<uint8_t> state(serialize_size());
    if (!serialize(state.data(), state.size())) return fail("the core could not save a state");
    // tail keeps the hashes as they stood when the state was taken, so the replay accumulates from
    // the same start and its line can equal the whole run's.
    runner_hashes tail = whole;
    if (!play(half + 1, frames, whole)) return fail("a frame was not 320x240 with 882 stereo samples");
    std::printf("%s\n", runner_hash_line(whole).c_str());

    // Loading the state puts the core back to just after frame `half`; the script's masks are
    // indexed by frame number, so the replay gets the same input.
    if (!unserialize(state.data(), state.size())) return fail("the core refused its own state");
    second_half = tail;
    if (!play(half + 1, frames, second_half)) return fail("a frame was not 320x240 with 882 stereo samples");
    if (runner_hash_line(second_half) != runner_hash_line(whole))
        return fail("after loading the state taken at frame " + std::to_string(half) + " the frames differ: " +
                    runner_hash_line(second_half));
    std::printf("state: the same frames after loading the state taken at frame %u (%zu bytes)\n", half, state.size());
    // The core is shut down in the reverse of its start, unload_game before deinit, and only then
    // is the DLL freed.
    unload_game();
    deinit();
    FreeLibrary(dll);
    return 0;
}
