// afterglow's page: the emulator in a web browser, on the browser's platform
// (platform/web.cpp) behind web/index.html and web/page.js.
//
// Normally the page runs the console at its own 50 frames a second from the
// browser's animation frames. Given `--frames N [--input FILE]` (the page
// passes them from its URL, see web/page.js) it runs in its test mode
// instead: N frames as fast as it can with the input script held, exactly as
// `afterglow-run --frames N --input FILE --hash` does, and reports the same
// hash line, so a test can tell that the page makes the same frames and
// sound as every other build.
//
// `--system FILE` and `--cart FILE` (the page's ?system= and ?cart=, fetched
// from the page's own site into its files first) start it with that system
// ROM image and that cartridge in the slot; a bad file gets a message and the
// page runs on without it, or ends the test mode with the message.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/vector.h"
#include "frontend/core.h"
#include "frontend/frame_hash.h"
#include "frontend/frontend.h"
#include "frontend/input_script.h"
#include "frontend/loop.h"
#include "frontend/rewind.h"
#include "frontend/rom_image.h"
#include "hardware/machine.h"
#include "platform/platform.h"
#include "platform/web.h"

namespace {

// After a stall (a background tab, a slow frame) the page catches up with at
// most this many frames in one animation frame and lets the rest go.
constexpr uint64_t max_catch_up_frames = 4;
// The test mode's exit statuses, afterglow-run's for the same outcomes.
constexpr int page_exit_ok = 0;
constexpr int page_exit_bad_input = 2;
// Fast forward runs frames for at most this long in one animation frame, so
// that the page still draws and takes input.
constexpr double fast_forward_budget_ms = 12.0;
// The page's files: ROM images the person chose land here by their own name,
// so that a message about one names it as the person knows it.
constexpr const char* rom_folder = "/roms";

struct page_loop {
    double origin_ms;  // animation-frame time that frame count 0 stands for
    uint64_t run;      // frames run since origin_ms
};

page_loop loop;

// clang-format off
EM_JS(void, web_js_test_done, (const char* line), {
    Module.afterglowPage.testDone(UTF8ToString(line));
});
// clang-format on

void queue(const core_frame& frame) {
    if (frame.sound) web_queue_sound(frame.sound);
}

void restart_clock(double now) {
    loop.origin_ms = now;
    loop.run = 0;
}

EM_BOOL on_animation_frame(double now, void*) {
    web_poll_input();
    // The front end acts on pause, reset, volume, another image and the rest.
    frontend_take_requests();
    if (frontend_paused()) {
        // The frame asked for, or nothing.
        queue(core_take_turn().frame);
        restart_clock(now);
    } else if (frontend_fast() && !frontend_rewinding()) {
        // As fast as the page can while still drawing every animation frame;
        // the sound is held meanwhile.
        const double start = emscripten_get_now();
        do {
            core_take_turn();
        } while (emscripten_get_now() - start < fast_forward_budget_ms);
        restart_clock(now);
    } else {
        // The console's clock: frames that are due by now, never one ahead.
        if (now < loop.origin_ms) restart_clock(now);
        const uint64_t due = static_cast<uint64_t>((now - loop.origin_ms) * PLATFORM_FRAMES_PER_SECOND / 1000.0);
        if (due > loop.run + max_catch_up_frames) loop.run = due - max_catch_up_frames;
        while (loop.run < due) {
            // Rewinding goes back at the same pace, silent; at the oldest
            // frame kept the picture holds.
            queue(core_take_turn().frame);
            ++loop.run;
        }
    }
    web_show();
    return EM_TRUE;
}

// Says what is wrong with a file the page's address named, on the page and
// in the console.
void complain(const std::string& message) {
    std::printf("afterglow: %s\n", message.c_str());
    std::fflush(stdout);
    platform_show_message(message.c_str());
}

// Ends the test mode with what was wrong, on the page and in the console.
int test_failed(const std::string& message) {
    std::fprintf(stderr, "afterglow: %s\n", message.c_str());
    web_js_test_done(("error: " + message).c_str());
    return page_exit_bad_input;
}

// The test mode: the runner's frame loop with its hashes.
int run_test(uint32_t frames, const char* input_path) {
    std::vector<script_change> changes;
    if (input_path) {
        std::string text;
        FILE* in = std::fopen(input_path, "rb");
        if (!in) return test_failed(std::string("cannot read the input script ") + input_path);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
        std::fclose(in);
        script_error error;
        if (!script_parse(text, changes, error))
            return test_failed("input script:" + std::to_string(error.line) + ": " + error.message);
    }
    core_script script = script_play(changes);
    frame_hashes hashes;
    const double start = emscripten_get_now();
    for (uint32_t frame = 1; frame <= frames; ++frame) {
        const core_frame out = core_run_frame(core_script_input(script, frame));
        frame_hash_add(hashes, out.screen, out.sound);
    }
    const double elapsed = emscripten_get_now() - start;
    std::printf("test mode: %u frames in %.0f ms, %.3f ms a frame with the hashes\n", frames, elapsed,
                frames ? elapsed / frames : 0.0);
    // Show the last frame.
    platform_present();
    web_show();
    const std::string line = frame_hash_line(hashes);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    web_js_test_done(line.c_str());
    return page_exit_ok;
}

}  // namespace

extern "C" {

// Asked by the page before it copies a chosen or dropped file of `size`
// bytes into its files: a file of the wrong size is turned away at once,
// with the same message as from any other way of choosing an image, and
// never copied (it may be a file of any size). Returns 1 for a file worth
// opening.
EMSCRIPTEN_KEEPALIVE int web_check_rom(const char* name, double size) {
    // A file past what a size_t holds here (4 GiB) is at least that large.
    const size_t bytes = size < static_cast<double>(SIZE_MAX) ? static_cast<size_t>(size) : SIZE_MAX;
    const std::string error = rom_image_check(name ? name : "", bytes);
    if (error.empty()) return 1;
    complain(error);
    return 0;
}

// The same for a cartridge: 1 to 65,536 bytes (over 32,768, two banks).
EMSCRIPTEN_KEEPALIVE int web_check_cartridge(const char* name, double size) {
    const size_t bytes = size < static_cast<double>(SIZE_MAX) ? static_cast<size_t>(size) : SIZE_MAX;
    const std::string error = rom_image_check(name ? name : "", bytes, rom_image_kind::cartridge);
    if (error.empty()) return 1;
    complain(error);
    return 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    // The test mode's arguments come from the page itself, never from a person.
    long frames = -1;
    const char* input_path = nullptr;
    const char* system_path = nullptr;
    const char* cartridge_path = nullptr;
    const char* linked_error = nullptr;  // a file the page's address named could not be fetched
    bool long_trail = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exact") == 0) platform_set_exact(true);
        if (i + 1 >= argc) break;
        if (std::strcmp(argv[i], "--trail") == 0) long_trail = std::strcmp(argv[++i], "long") == 0;
        else if (std::strcmp(argv[i], "--frames") == 0) {
            const char* text = argv[++i];
            char* end = nullptr;
            frames = std::strtol(text, &end, 10);
            if (end == text || *end != '\0' || frames < 1)
                return test_failed(std::string("frames: '") + text + "' is not a frame count (a whole number from 1)");
        }
        else if (std::strcmp(argv[i], "--input") == 0) input_path = argv[++i];
        else if (std::strcmp(argv[i], "--system") == 0) system_path = argv[++i];
        else if (std::strcmp(argv[i], "--cart") == 0) cartridge_path = argv[++i];
        else if (std::strcmp(argv[i], "--linked-error") == 0) linked_error = argv[++i];
    }

    mkdir(rom_folder, 0755);
    if (chdir(rom_folder) != 0) std::perror("afterglow: the page's ROM folder");

    if (linked_error && frames >= 0) return test_failed(linked_error);
    // Files the page's address named; the names are those in the page's files.
    std::vector<uint8_t> image;
    std::string error;
    if (system_path) {
        if (rom_image_read(system_path, image, error)) frontend_use_rom(image);
        else if (frames >= 0) return test_failed(error);
        else complain(error + "; the built-in system ROM runs");
    }
    if (cartridge_path) {
        if (rom_image_read(cartridge_path, image, error, rom_image_kind::cartridge))
            frontend_insert_cartridge(image, cartridge_path);
        else if (frames >= 0) return test_failed(error);
        else complain(error + "; the game runs without it");
    }

    frontend_startup();
    vector_set_trail(long_trail ? vector_trail::long_trail : vector_trail::short_trail);
    // No sound thread here: each frame comes with its sound.
    core_set_sound_in_step(true);
    if (frames >= 0) {
        if (frames > 0x7FFFFFFF) frames = 0x7FFFFFFF;
        return run_test(static_cast<uint32_t>(frames), input_path);
    }
    restart_clock(emscripten_get_now());
    emscripten_request_animation_frame_loop(on_animation_frame, nullptr);
    return 0;
}
