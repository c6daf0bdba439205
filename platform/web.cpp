// The browser's platform: the page's canvas for the screen, the keyboard,
// game controllers (Gamepad API) and on-screen touch buttons for the
// controls, Web Audio for the sound, and a message line over the picture.
//
// The page has one thread. There is no sound thread: each console frame
// comes with its sound from the front-end core (rendered in the blocks of
// 128 the desktop's thread would ask for), which the page hands to an audio
// worklet that plays it at the audio context's rate (web/page.js). Anything
// that touches the page itself (canvas, audio, message, touch buttons) lives
// in web/page.js; this file talks to it through the few EM_JS calls below.
#include "platform/web.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "sound/psg.h"

namespace {

constexpr int surface_pixels = PLATFORM_SCREEN_WIDTH * PLATFORM_SCREEN_HEIGHT;
constexpr uint32_t present_report_period = 100;

struct web_state {
    alignas(64) uint16_t surfaces[2][surface_pixels];  // drawing surfaces, RGB565
    int current;                                        // index of the current surface
    const uint16_t* presented;                          // last surface presented, or nullptr
    bool shown_current;                                 // the canvas already shows what was presented
    uint32_t keyboard[PLATFORM_PLAYERS];                // button_mask held on the keyboard, per controller
    uint32_t gamepads[PLATFORM_PLAYERS];                // button_mask held on the game controllers of each
    uint32_t touch;                                     // button_mask held on the on-screen buttons (the first)
    bool fast_forward;                                  // Tab held
    bool rewind;                                        // Backspace held
    bool pad_stick[PLATFORM_PLAYERS];                   // a game controller with a stick serves that controller
    int16_t pad_x[PLATFORM_PLAYERS], pad_y[PLATFORM_PLAYERS];  // its stick (the one pushed furthest), platform_read_stick's terms
    bool sound_paused;                                  // no sound is made while set
    int volume;                                         // mixer level 0-80 (platform_mixer_level)
    bool exact;                                         // the exact 320x240 picture, not the picture function's
    bool glow;                                          // the halo around bright lines
    double clock_origin;                                // emscripten_get_now at platform_init, ms
    uint32_t timer_rate;                                // ticks per second
    bool started;                                       // platform_init has run
    uint32_t present_count;                             // web_show drawings since the last report
    double present_ms;                                  // time they took, ms
    uint32_t skipped;                                   // frames presented and never drawn
};

web_state ws;

std::deque<platform_request> requests;
platform_picture_fn picture = nullptr;
std::string title_name;  // what platform_set_title last named, shown once the page is up
bool full_screen = false;

// What the canvas shows, as the canvas's bytes: R, G, B, A in memory order.
std::vector<uint32_t> shown;
int shown_width = 0, shown_height = 0;


}  // namespace

// clang-format off
EM_JS(void, web_js_present, (const uint32_t* pixels, int width, int height, int exact), {
    Module.afterglowPage.present(HEAPU8, pixels, width, height, exact !== 0);
});
EM_JS(void, web_js_canvas_size, (int* width, int* height), {
    const size = Module.afterglowPage.canvasSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
EM_JS(void, web_js_queue_sound, (const int16_t* samples, int frames), {
    Module.afterglowPage.queueSound(HEAP16, samples, frames);
});
EM_JS(int, web_js_sound_started, (), {
    return Module.afterglowPage.soundStarted() ? 1 : 0;
});
EM_JS(void, web_js_set_volume, (int level), {
    Module.afterglowPage.setVolume(level);
});
EM_JS(void, web_js_show_message, (const char* text), {
    Module.afterglowPage.showMessage(UTF8ToString(text));
});
EM_JS(void, web_js_show_status, (const char* text), {
    Module.afterglowPage.showStatus(UTF8ToString(text));
});
EM_JS(void, web_js_set_title, (const char* name), {
    Module.afterglowPage.setTitle(UTF8ToString(name));
});
EM_JS(void, web_js_set_fullscreen, (int on), {
    Module.afterglowPage.setFullscreen(on !== 0);
});
// clang-format on

namespace {

void push_request(platform_request_kind kind, int value = 0, std::string path = {}) {
    requests.push_back(platform_request{kind, value, std::move(path)});
}

void toggle_exact() {
    ws.exact = !ws.exact;
    ws.shown_current = false;
    platform_show_message(ws.exact ? PLATFORM_SAY_EXACT : PLATFORM_SAY_VECTOR);
}

// The desktop's keys (platform/keys.h), by their place on the keyboard,
// except those the browser keeps.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    for (const platform_key& k : platform_keys) {
        if (!k.page || std::strcmp(e->code, k.code) != 0) continue;
        if (k.does == key_does::hold) {
            uint32_t& held = ws.keyboard[k.player];
            held = down ? (held | k.button) : (held & ~k.button);
            return EM_TRUE;
        }
        if (k.does == key_does::fast_forward) {
            ws.fast_forward = down;
            return EM_TRUE;  // otherwise the browser moves the focus off the page
        }
        if (k.does == key_does::rewind) {
            ws.rewind = down;
            return EM_TRUE;  // otherwise some browsers go back a page
        }
        // With Ctrl, Alt or Meta the key is the browser's (Ctrl - zooms out).
        if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
        if (k.shift && !e->shiftKey) continue;
        if (!down || (e->repeat && !k.repeats)) return EM_TRUE;
        switch (k.does) {
        case key_does::request:
            push_request(k.request, k.value);
            // Another trail: drawn again at once, paused or not.
            if (k.request == platform_request_kind::switch_trail) ws.shown_current = false;
            break;
        case key_does::exact: toggle_exact(); break;
        case key_does::glow:
            ws.glow = !ws.glow;
            ws.shown_current = false;
            platform_show_message(ws.glow ? PLATFORM_SAY_GLOW_ON : PLATFORM_SAY_GLOW_OFF);
            break;
        default: break;
        }
        return EM_TRUE;
    }
    return EM_FALSE;  // the browser's own keys (F5, F11, F12, ...) keep working
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    // A key released while the page had no focus never reports its release.
    ws.keyboard[0] = ws.keyboard[1] = 0;
    ws.fast_forward = false;
    ws.rewind = false;
    return EM_FALSE;
}

// 0xRRGGBB to the canvas's byte order (R, G, B, A in memory, little-endian).
inline uint32_t canvas_pixel(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0x00FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
}


}  // namespace

void platform_init(uint32_t timer_rate, int, int, int, int, int, int) {
    std::memset(ws.surfaces, 0, sizeof ws.surfaces);
    ws.current = 0;
    ws.presented = nullptr;
    ws.shown_current = false;
    for (int p = 0; p < PLATFORM_PLAYERS; ++p) {
        ws.keyboard[p] = ws.gamepads[p] = 0;
        ws.pad_stick[p] = false;
        ws.pad_x[p] = ws.pad_y[p] = 0;
    }
    ws.touch = 0;
    ws.fast_forward = false;
    ws.rewind = false;
    ws.sound_paused = true;
    ws.volume = platform_mixer_level(100);
    ws.glow = true;
    ws.timer_rate = timer_rate ? timer_rate : PLATFORM_TICKS_PER_SECOND;
    ws.clock_origin = emscripten_get_now();
    ws.present_count = 0;
    ws.present_ms = 0;
    ws.skipped = 0;
    ws.started = true;
    web_js_set_title(title_name.c_str());
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
    if (full_screen) web_js_set_fullscreen(1);
}

uint16_t* platform_screen() { return ws.surfaces[ws.current]; }

void platform_present() {
    // A frame presented while the one before it was never put on the page:
    // the page fell behind the console's clock and skipped that drawing.
    if (ws.presented && !ws.shown_current) ++ws.skipped;
    ws.presented = ws.surfaces[ws.current];
    ws.shown_current = false;
    // Two surfaces, swapped at every present: the one presented stays intact
    // for web_show while the next frame is composed into the other.
    ws.current ^= 1;
}

uint32_t platform_read_buttons(int which) {
    const int p = which == 1 ? 1 : 0;
    return ws.keyboard[p] | ws.gamepads[p] | (p == 0 ? ws.touch : 0);
}

bool platform_read_stick(int which, int16_t& x, int16_t& y) {
    const int p = which == 1 ? 1 : 0;
    x = ws.pad_x[p];
    y = ws.pad_y[p];
    return ws.pad_stick[p];
}

uint32_t platform_ticks() {
    const double ms = emscripten_get_now() - ws.clock_origin;
    return static_cast<uint32_t>(static_cast<uint64_t>(ms * ws.timer_rate / 1000.0));
}

void platform_sound_pause(int pause) { ws.sound_paused = pause != 0; }

void platform_set_volume(int left, int right) {
    // One gain for both channels: the console's sound is mono.
    ws.volume = platform_mixer_level((left + right) / 2);
    web_js_set_volume(ws.volume);
}

void platform_set_picture(platform_picture_fn draw) {
    picture = draw;
    ws.shown_current = false;
}

void platform_set_exact(bool exact) {
    // Only before the page's first picture (?exact): page.js says what it
    // is then, so that a message about the page's address, which may come
    // before, is not covered.
    ws.exact = exact;
    ws.shown_current = false;
}

void platform_set_fullscreen(bool fullscreen) {
    full_screen = fullscreen;
    if (ws.started) web_js_set_fullscreen(fullscreen ? 1 : 0);
}

bool platform_next_request(platform_request& request) {
    if (requests.empty()) return false;
    request = std::move(requests.front());
    requests.pop_front();
    return true;
}

bool platform_fast_forward() { return ws.fast_forward; }

bool platform_rewind() { return ws.rewind; }

void platform_show_message(const char* text) { web_js_show_message(text ? text : ""); }
void platform_show_status(const char* text) { web_js_show_status(text ? text : ""); }

void platform_set_title(const char* name) {
    title_name = name ? name : "";
    // Before platform_init the page's script may not have set itself up yet.
    if (ws.started) web_js_set_title(title_name.c_str());
}

bool platform_capture(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (shown.empty()) return false;
    width = shown_width;
    height = shown_height;
    pixels.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const uint32_t c = shown[i];
        pixels[i] = (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The page's extras.

void web_poll_input() {
    for (int p = 0; p < PLATFORM_PLAYERS; ++p) {
        ws.gamepads[p] = 0;
        ws.pad_stick[p] = false;
        ws.pad_x[p] = ws.pad_y[p] = 0;
    }
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    int connected = 0;
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        // The first gamepad connected is the first controller, any other the second.
        const int p = connected++ == 0 ? 0 : 1;
        uint32_t& gamepads = ws.gamepads[p];
        // The standard mapping: the buttons as platform_pad_buttons lists
        // them; axes 0 and 1 the left stick, +1 right and down. With several
        // controllers on the second port, each axis follows the stick pushed
        // furthest.
        const auto button = [&pad](int b) { return b < pad.numButtons && pad.digitalButton[b]; };
        if (pad.numAxes > 1) {
            const int16_t x = platform_axis_from_unit(pad.axis[0]);
            const int16_t y = platform_axis_from_unit(pad.axis[1]);
            if (!ws.pad_stick[p] || std::abs(x) > std::abs(ws.pad_x[p])) ws.pad_x[p] = x;
            if (!ws.pad_stick[p] || std::abs(y) > std::abs(ws.pad_y[p])) ws.pad_y[p] = y;
            ws.pad_stick[p] = true;
        }
        for (const platform_pad_button& b : platform_pad_buttons)
            if (button(b.standard)) gamepads |= b.button;
    }
}

void web_queue_sound(const int16_t* frame) {
    if (ws.sound_paused || !web_js_sound_started()) return;
    web_js_queue_sound(frame, PLATFORM_FRAME_SAMPLES);
}

void web_show() {
    // The exact picture: the surface's lit part, its first
    // PLATFORM_EXACT_LIT_WIDTH columns, which the page enlarges and centres.
    int width = PLATFORM_EXACT_LIT_WIDTH, height = PLATFORM_SCREEN_HEIGHT;
    const bool full = picture && !ws.exact;
    if (full) {
        web_js_canvas_size(&width, &height);
        if (width < 1 || height < 1) return;  // the page is not laid out (a hidden tab)
        // The picture is drawn anew for a canvas of a new size even without a new frame.
        if (width != shown_width || height != shown_height) ws.shown_current = false;
    }
    if (ws.shown_current || !ws.presented) return;
    const double t0 = emscripten_get_now();
    shown.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (full) {
        picture(shown.data(), width, height, width, ws.glow);
        for (uint32_t& p : shown) p = canvas_pixel(p);
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                shown[static_cast<size_t>(y) * width + x] =
                    canvas_pixel(platform_rgb565_to_xrgb(ws.presented[y * PLATFORM_SCREEN_WIDTH + x]));
    }
    shown_width = width;
    shown_height = height;
    web_js_present(shown.data(), width, height, full ? 0 : 1);
    ws.shown_current = true;
    ws.present_ms += emscripten_get_now() - t0;
    if (++ws.present_count == present_report_period) {
        // Beside the front end's report: what putting the picture on the page costs.
        std::printf("avg page drawing: %.2fms at %dx%d\n", ws.present_ms / present_report_period, width, height);
        std::fflush(stdout);
        ws.present_count = 0;
        ws.present_ms = 0;
    }
}

// ---------------------------------------------------------------------------
// Called from web/page.js.

extern "C" {

// The on-screen d-pad and buttons held now, as a button_mask.
EMSCRIPTEN_KEEPALIVE void web_set_touch_buttons(uint32_t mask) { ws.touch = mask; }

// A ROM image the person chose or dropped, written to the page's in-memory
// files at `path`: asks for the machine to run it.
EMSCRIPTEN_KEEPALIVE void web_open_rom(const char* path) {
    push_request(platform_request_kind::open_rom, 0, path ? path : "");
}

// A cartridge the person chose or dropped, or that the page's address named
// (?cart=), written to the page's in-memory files at `path`: asks for the
// machine to start afresh with it in the slot.
EMSCRIPTEN_KEEPALIVE void web_open_cartridge(const char* path) {
    push_request(platform_request_kind::open_cartridge, 0, path ? path : "");
}

}  // extern "C"

uint32_t platform_frames_skipped() { return ws.skipped; }
