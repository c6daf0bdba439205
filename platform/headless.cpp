// The headless platform: two memory surfaces, no window, no sound device.
// Its buttons and stick come from the caller, and its sound is pulled by the caller in
// step with the frames, so that a run is reproducible.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "sound/psg.h"

namespace {

constexpr int surface_pixels = PLATFORM_SCREEN_WIDTH * PLATFORM_SCREEN_HEIGHT;

struct headless_state {
    alignas(64) uint16_t surfaces[2][surface_pixels];  // drawing surfaces, RGB565
    int current;                                        // index of the current surface
    const uint16_t* presented;                          // last surface presented, or nullptr
    uint32_t present_count;                             // platform_present calls
    uint32_t buttons[PLATFORM_PLAYERS];                 // button_mask reported by platform_read_buttons, per controller
    bool sound_paused;                                  // the pause flag of the sound "thread"
    int volume_left, volume_right;                      // mixer levels after scaling
    bool fixed_ticks;                                   // the caller sets the tick count
    uint32_t ticks;                                     // the fixed tick count
    uint32_t timer_rate;                                // ticks per second
};

headless_state hs;

// The requests a caller queued for the front end, the fast-forward control
// and the last message shown.
std::deque<platform_request> requests;
bool fast_forward_held = false;
bool rewind_held = false;
bool stick_present[PLATFORM_PLAYERS] = {};  // a stick is reported, per controller
int16_t stick_x[PLATFORM_PLAYERS] = {}, stick_y[PLATFORM_PLAYERS] = {};
std::string last_message;
std::string status;
std::string title;
platform_picture_fn picture = nullptr;

std::chrono::steady_clock::time_point clock_origin;

}  // namespace

void platform_init(uint32_t timer_rate, int, int, int, int, int, int) {
    std::memset(hs.surfaces, 0, sizeof hs.surfaces);
    hs.current = 0;
    hs.presented = nullptr;
    hs.present_count = 0;
    hs.sound_paused = true;
    hs.timer_rate = timer_rate ? timer_rate : PLATFORM_TICKS_PER_SECOND;
    clock_origin = std::chrono::steady_clock::now();
}

uint16_t* platform_screen() { return hs.surfaces[hs.current]; }

void platform_present() {
    hs.presented = hs.surfaces[hs.current];
    ++hs.present_count;
    // Two surfaces, swapped at every present, like a double-buffered display:
    // callers must take platform_screen anew after each present.
    hs.current ^= 1;
}

uint32_t platform_read_buttons(int which) { return hs.buttons[which == 1 ? 1 : 0]; }

bool platform_read_stick(int which, int16_t& x, int16_t& y) {
    which = which == 1 ? 1 : 0;
    x = stick_x[which];
    y = stick_y[which];
    return stick_present[which];
}

uint32_t platform_ticks() {
    if (hs.fixed_ticks) return hs.ticks;
    const auto elapsed = std::chrono::steady_clock::now() - clock_origin;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(us) * hs.timer_rate / 1000000u);
}

void platform_sound_pause(int pause) { hs.sound_paused = pause != 0; }

void platform_set_volume(int left, int right) {
    hs.volume_left = platform_mixer_level(left);
    hs.volume_right = platform_mixer_level(right);
}

void headless_set_buttons(uint32_t mask, int which) { hs.buttons[which == 1 ? 1 : 0] = mask; }

bool headless_render_sound(int16_t* out, int frames) {
    if (hs.sound_paused) {
        std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
        return false;
    }
    audio_fill_blocks(out, frames);
    return true;
}

void headless_set_ticks(uint32_t ticks) {
    hs.fixed_ticks = true;
    hs.ticks = ticks;
}

const uint16_t* headless_presented_screen() { return hs.presented; }
uint32_t headless_present_count() { return hs.present_count; }
uint32_t platform_frames_skipped() { return 0; }
int headless_volume_left() { return hs.volume_left; }
int headless_volume_right() { return hs.volume_right; }
bool headless_sound_paused() { return hs.sound_paused; }

void platform_set_picture(platform_picture_fn draw) { picture = draw; }
// Nothing here shows a picture, so neither the exact picture nor the full
// screen changes anything.
void platform_set_exact(bool) {}
void platform_set_fullscreen(bool) {}

bool platform_next_request(platform_request& request) {
    if (requests.empty()) return false;
    request = std::move(requests.front());
    requests.pop_front();
    return true;
}

bool platform_fast_forward() { return fast_forward_held; }

bool platform_rewind() { return rewind_held; }

void platform_show_message(const char* text) { last_message = text ? text : ""; }
void platform_show_status(const char* text) { status = text ? text : ""; }

void platform_set_title(const char* name) { title = name ? name : ""; }

bool platform_capture(std::vector<uint32_t>& pixels, int& width, int& height) {
    // What a headless platform "shows" is the last surface presented.
    if (!hs.presented) return false;
    width = PLATFORM_SCREEN_WIDTH;
    height = PLATFORM_SCREEN_HEIGHT;
    pixels.resize(surface_pixels);
    for (int i = 0; i < surface_pixels; ++i) pixels[i] = platform_rgb565_to_xrgb(hs.presented[i]);
    return true;
}

void headless_push_request(const platform_request& request) { requests.push_back(request); }
void headless_set_fast_forward(bool held) { fast_forward_held = held; }
void headless_set_rewind(bool held) { rewind_held = held; }
void headless_set_stick(bool present, int16_t x, int16_t y, int which) {
    which = which == 1 ? 1 : 0;
    stick_present[which] = present;
    stick_x[which] = x;
    stick_y[which] = y;
}
const std::string& headless_last_message() { return last_message; }
const std::string& headless_status() { return status; }

const std::string& headless_title() { return title; }
platform_picture_fn headless_picture() { return picture; }
