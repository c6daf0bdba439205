// The browser's platform: the page's canvas for the screen, the keyboard,
// game controllers (Gamepad API) and on-screen touch buttons for the
// controls, Web Audio for the sound, and a message line over the picture.
//
// The page has one thread. There is no sound thread: after each console
// frame the page's loop renders that frame's sound with audio_fill, the same
// blocks of 128 the desktop's thread would ask for, and hands it to an audio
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

#include "sound/psg.h"

namespace {

constexpr int surface_pixels = PLATFORM_SCREEN_WIDTH * PLATFORM_SCREEN_HEIGHT;
constexpr int sound_frames = 882;  // stereo frames in a 50 Hz console frame at 44100 Hz
constexpr uint32_t present_report_period = 100;

struct web_state {
    alignas(64) uint16_t surfaces[2][surface_pixels];  // drawing surfaces, RGB565
    int current;                                        // index of the current surface
    const uint16_t* presented;                          // last surface presented, or nullptr
    bool shown_current;                                 // the canvas already shows what was presented
    uint32_t keyboard;                                  // button_mask held on the keyboard
    uint32_t gamepads;                                  // button_mask held on any game controller
    uint32_t touch;                                     // button_mask held on the on-screen buttons
    uint32_t script;                                    // button_mask of the test mode's input script
    bool fast_forward;                                  // Tab held
    bool rewind;                                        // Backspace held
    bool pad_stick;                                     // a game controller with a stick is connected
    int16_t pad_x, pad_y;                               // its stick (the one pushed furthest), platform_read_stick's terms
    bool script_stick;                                  // the test mode's input script holds a stick
    int16_t script_x, script_y;                         // that stick
    bool sound_paused;                                  // no sound is made while set
    int volume;                                         // mixer level 0-80 (platform_mixer_level)
    bool exact;                                         // the exact 320x240 picture, not the picture function's
    bool glow;                                          // the halo around bright lines
    double clock_origin;                                // emscripten_get_now at platform_init, ms
    uint32_t timer_rate;                                // ticks per second
    bool started;                                       // platform_init has run
    uint32_t present_count;                             // web_show drawings since the last report
    double present_ms;                                  // time they took, ms
};

web_state ws;

std::deque<platform_request> requests;
platform_picture_fn picture = nullptr;
std::string title_name;  // what platform_set_title last named, shown once the page is up
bool full_screen = false;

// What the canvas shows, as the canvas's bytes: R, G, B, A in memory order.
std::vector<uint32_t> shown;
int shown_width = 0, shown_height = 0;

int16_t sound_buffer[2 * sound_frames];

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
EM_JS(void, web_js_set_title, (const char* name), {
    Module.afterglowPage.setTitle(UTF8ToString(name));
});
EM_JS(void, web_js_set_fullscreen, (int on), {
    Module.afterglowPage.setFullscreen(on !== 0);
});
// clang-format on

namespace {

// The desktop's keys, by physical key (KeyboardEvent.code), so that they sit
// in the same place on every keyboard layout.
struct key_binding {
    const char* code;
    uint32_t mask;
};
constexpr key_binding held_keys[] = {
    {"ArrowUp", BUTTON_UP},     {"ArrowDown", BUTTON_DOWN}, {"ArrowLeft", BUTTON_LEFT},
    {"ArrowRight", BUTTON_RIGHT}, {"KeyA", BUTTON_1},       {"KeyS", BUTTON_2},
    {"KeyD", BUTTON_3},         {"KeyF", BUTTON_4},
};

void push_request(platform_request_kind kind, int value = 0, std::string path = {}) {
    requests.push_back(platform_request{kind, value, std::move(path)});
}

void toggle_exact() {
    ws.exact = !ws.exact;
    ws.shown_current = false;
    platform_show_message(ws.exact ? "exact 320x240 picture" : "full picture");
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    for (const key_binding& k : held_keys) {
        if (std::strcmp(e->code, k.code) != 0) continue;
        ws.keyboard = down ? (ws.keyboard | k.mask) : (ws.keyboard & ~k.mask);
        return EM_TRUE;
    }
    if (std::strcmp(e->code, "Tab") == 0) {
        ws.fast_forward = down;
        return EM_TRUE;  // otherwise the browser moves the focus off the page
    }
    if (std::strcmp(e->code, "Backspace") == 0) {
        ws.rewind = down;
        return EM_TRUE;  // otherwise some browsers go back a page
    }
    // With Ctrl, Alt or Meta the key is the browser's (Ctrl - zooms out).
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    // The rest act once per press; the key's auto-repeat is not a new press.
    const bool press = down && !e->repeat;
    struct action {
        const char* code;
        void (*act)();
    };
    static constexpr action actions[] = {
        {"KeyP", [] { push_request(platform_request_kind::pause); }},
        {"KeyN", [] { push_request(platform_request_kind::step_frame); }},
        {"F4", [] { push_request(platform_request_kind::reset); }},
        {"F9", [] { push_request(platform_request_kind::remove_cartridge); }},
        {"Minus", [] { push_request(platform_request_kind::volume_down); }},
        {"NumpadSubtract", [] { push_request(platform_request_kind::volume_down); }},
        {"Equal", [] { push_request(platform_request_kind::volume_up); }},
        {"NumpadAdd", [] { push_request(platform_request_kind::volume_up); }},
        {"F2", toggle_exact},
        {"F3",
         [] {
             ws.glow = !ws.glow;
             ws.shown_current = false;
             platform_show_message(ws.glow ? "glow on" : "glow off");
         }},
    };
    for (const action& a : actions) {
        if (std::strcmp(e->code, a.code) != 0) continue;
        if (press) a.act();
        return EM_TRUE;
    }
    return EM_FALSE;  // the browser's own keys (F5, F11, F12, ...) keep working
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    // A key released while the page had no focus never reports its release.
    ws.keyboard = 0;
    ws.fast_forward = false;
    ws.rewind = false;
    return EM_FALSE;
}

// 0xRRGGBB to the canvas's byte order (R, G, B, A in memory, little-endian).
inline uint32_t canvas_pixel(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0x00FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
}

// RGB565 widened to 8 bits a channel, the top bits repeated below, as the
// desktop's texture and the runner's PNG show it.
inline uint32_t rgb565_to_rgb(uint32_t c) {
    const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

}  // namespace

void platform_init(uint32_t timer_rate, int, int, int, int, int, int) {
    std::memset(ws.surfaces, 0, sizeof ws.surfaces);
    ws.current = 0;
    ws.presented = nullptr;
    ws.shown_current = false;
    ws.keyboard = ws.gamepads = ws.touch = ws.script = 0;
    ws.fast_forward = false;
    ws.rewind = false;
    ws.pad_stick = ws.script_stick = false;
    ws.pad_x = ws.pad_y = ws.script_x = ws.script_y = 0;
    ws.sound_paused = true;
    ws.volume = platform_mixer_level(100);
    ws.glow = true;
    ws.timer_rate = timer_rate ? timer_rate : PLATFORM_TICKS_PER_SECOND;
    ws.clock_origin = emscripten_get_now();
    ws.present_count = 0;
    ws.present_ms = 0;
    ws.started = true;
    web_js_set_title(title_name.c_str());
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
    if (full_screen) web_js_set_fullscreen(1);
}

uint16_t* platform_screen() { return ws.surfaces[ws.current]; }

void platform_present() {
    ws.presented = ws.surfaces[ws.current];
    ws.shown_current = false;
    // Two surfaces, swapped at every present: the one presented stays intact
    // for web_show while the next frame is composed into the other.
    ws.current ^= 1;
}

uint32_t platform_read_buttons(int) { return ws.keyboard | ws.gamepads | ws.touch | ws.script; }

bool platform_read_stick(int, int16_t& x, int16_t& y) {
    x = ws.script_stick ? ws.script_x : ws.pad_x;
    y = ws.script_stick ? ws.script_y : ws.pad_y;
    return ws.script_stick || ws.pad_stick;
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
    ws.gamepads = 0;
    ws.pad_stick = false;
    ws.pad_x = ws.pad_y = 0;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        // The standard mapping: buttons 0-3 are A, B, X, Y; 12-15 the d-pad
        // up, down, left, right; axes 0 and 1 the left stick, +1 right and
        // down. With several controllers, each axis follows the stick pushed
        // furthest.
        const auto button = [&pad](int b) { return b < pad.numButtons && pad.digitalButton[b]; };
        if (pad.numAxes > 1) {
            const int16_t x = platform_axis_from_unit(pad.axis[0]);
            const int16_t y = platform_axis_from_unit(pad.axis[1]);
            if (!ws.pad_stick || std::abs(x) > std::abs(ws.pad_x)) ws.pad_x = x;
            if (!ws.pad_stick || std::abs(y) > std::abs(ws.pad_y)) ws.pad_y = y;
            ws.pad_stick = true;
        }
        if (button(12)) ws.gamepads |= BUTTON_UP;
        if (button(13)) ws.gamepads |= BUTTON_DOWN;
        if (button(14)) ws.gamepads |= BUTTON_LEFT;
        if (button(15)) ws.gamepads |= BUTTON_RIGHT;
        if (button(0)) ws.gamepads |= BUTTON_1;
        if (button(1)) ws.gamepads |= BUTTON_2;
        if (button(2)) ws.gamepads |= BUTTON_3;
        if (button(3)) ws.gamepads |= BUTTON_4;
    }
}

void web_render_sound(int16_t* out) {
    if (ws.sound_paused) {
        std::memset(out, 0, sizeof(int16_t) * 2 * sound_frames);
        return;
    }
    for (int done = 0; done < sound_frames;) {
        const int n = sound_frames - done < PLATFORM_SOUND_BLOCK ? sound_frames - done : PLATFORM_SOUND_BLOCK;
        audio_fill(nullptr, out + 2 * done, n);
        done += n;
    }
}

void web_queue_sound() {
    if (ws.sound_paused || !web_js_sound_started()) return;
    web_render_sound(sound_buffer);
    web_js_queue_sound(sound_buffer, sound_frames);
}

void web_show() {
    int width = PLATFORM_SCREEN_WIDTH, height = PLATFORM_SCREEN_HEIGHT;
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
        for (int i = 0; i < surface_pixels; ++i) shown[i] = canvas_pixel(rgb565_to_rgb(ws.presented[i]));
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

void web_set_script_buttons(uint32_t mask) { ws.script = mask; }

void web_set_script_stick(bool present, int16_t x, int16_t y) {
    ws.script_stick = present;
    ws.script_x = x;
    ws.script_y = y;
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
