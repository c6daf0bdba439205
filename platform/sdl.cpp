// The desktop platform on SDL2: a resizable portrait window (the beam
// area's 33:41) showing the front end's vector picture at the drawable's own
// pixel size, or on request the 320x240 surface at a whole scale,
// letterboxed; keyboard and game controller input, an SDL audio device whose
// callback runs audio_fill, and a monotonic tick clock.
//
// Keyboard: arrow keys are the d-pad, A S D F the four buttons, F2 switches
// between the vector picture and the exact one, F3 switches the glow, F11
// toggles full screen, Escape or closing the window ends the program. The
// emulator's own controls become requests for the front end: P pause, N one
// frame, F4 reset, F12 screenshot, F5 / F7 save / load state, F6 the
// picture's short or long trail, Shift+1..4 the slot, - and = the volume,
// F9 takes the cartridge out; a file dropped on the window asks for that
// cartridge. Tab held is fast forward: presents stop waiting for the
// console's pace; Backspace held is rewind. Messages show in the title bar
// for a few seconds. I J K L and Q W E R are the second controller's
// joystick and buttons. Game controllers: the first plugged in is the first
// controller, any other the second; a controller's d-pad is the d-pad, its
// left stick the analog stick (platform_read_stick), its A B X Y the four
// buttons; controllers may come and go while running.
//
// NOTE: the console ran unpaced on the handheld, which was about as fast as
// the console itself. A desktop is many times faster, so platform_present
// keeps to the console's clock, 1/50 s a frame (platform/pacing.h): early,
// it waits; a frame late, it skips drawing the frame, so the game keeps the
// clock's time on a busy machine. The front end itself stays unpaced.
// AFTERGLOW_TEST_SLOW_PRESENT_MS=N makes every drawing N ms slower: the
// pacing's test, a display slower than the console.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "platform/keys.h"
#include "platform/overlay.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "sound/psg.h"

namespace {

constexpr int surface_count = 3;  // the handheld rotated through three surfaces
constexpr int surface_pixels = PLATFORM_SCREEN_WIDTH * PLATFORM_SCREEN_HEIGHT;
constexpr int window_height_percent = 80;  // of the display's usable height, at start
constexpr int fallback_window_height = 820;  // when the display's size is unknown
constexpr auto message_time = std::chrono::seconds(3);          // how long a message stays in the title
constexpr const char* window_title = "Afterglow";

struct sdl_platform {
    alignas(64) uint16_t surfaces[surface_count][surface_pixels];  // RGB565 drawing surfaces
    int current;                                                   // index of the current surface
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;                     // 320x240 RGB565, streamed at every present
    SDL_Texture* picture_texture;             // the vector picture, XRGB8888 at the drawable's size
    int picture_width, picture_height;        // the drawable size picture_texture was made for; 0 before the first
    bool shown_picture;                       // the last present showed the vector picture
    bool glow;                                // the vector picture's glow (F3)
    SDL_AudioDeviceID audio;                  // 0 when no audio device could be opened
    SDL_GameController* controllers[8];       // open controllers, by slot
    uint32_t timer_rate;                      // ticks per second
    std::chrono::steady_clock::time_point clock_origin;
    pacing_state pacing;                      // the console's clock and the drawings skipped
    platform_picture_fn picture;              // the front end's picture at any size, or nullptr
    bool exact;                               // show the enlarged 320x240 surface, not the picture
    bool fullscreen;                          // full screen rather than a window
};

sdl_platform sp;
int slow_present_ms = 0;  // AFTERGLOW_TEST_SLOW_PRESENT_MS

// What the person asked of the emulator, oldest first, for platform_next_request.
std::deque<platform_request> requests;
// When the message in the title bar goes, if one is shown.
bool message_shown = false;
std::chrono::steady_clock::time_point message_until;
std::string message_text;  // the message on show until message_until
std::string status_text;   // platform_show_status's, shown while no message is

// The message box drawn over the picture, kept as a texture until the text
// or the window's size changes.
struct overlay_box {
    SDL_Texture* texture = nullptr;
    std::string text;
    int window_width = 0, window_height = 0;
    int width = 0, height = 0, scale = 1;
};
overlay_box box;
// The title while no message is shown: "Afterglow", or "Afterglow - NAME".
std::string base_title = window_title;
std::atomic<int> volume_left{0};   // left channel's mixer level 0-80, read by the audio thread
std::atomic<int> volume_right{0};  // right channel's mixer level 0-80, read by the audio thread

void platform_shutdown() {
    if (sp.audio) SDL_CloseAudioDevice(sp.audio);
    sp.audio = 0;
    SDL_Quit();
}

// Runs on SDL's audio thread: fills the device's buffer block by block, as
// the handheld's sound thread filled one fragment per call.
void audio_callback(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = len / 4;
    const int left = volume_left.load(std::memory_order_relaxed);
    const int right = volume_right.load(std::memory_order_relaxed);
    audio_fill_blocks(out, frames);
    for (int i = 0; i < 2 * frames; i += 2) {
        out[i] = static_cast<int16_t>(out[i] * left / 100);
        out[i + 1] = static_cast<int16_t>(out[i + 1] * right / 100);
    }
}

void open_controller(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    // SDL also announces the controllers present at start-up as added.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* open : sp.controllers) {
        if (open && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) return;
    }
    for (auto& slot : sp.controllers) {
        if (slot == nullptr) {
            slot = SDL_GameControllerOpen(device_index);
            if (slot) std::printf("controller connected: %s\n", SDL_GameControllerName(slot));
            return;
        }
    }
}

void close_controller(SDL_JoystickID id) {
    for (auto& slot : sp.controllers) {
        if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
            std::printf("controller disconnected\n");
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
    }
}

void toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(sp.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(sp.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    platform_show_message(full ? PLATFORM_SAY_WINDOW : PLATFORM_SAY_FULLSCREEN);
}

// Whole-number enlargement of the surface's lit part (its first
// PLATFORM_EXACT_LIT_WIDTH columns), centred with black bars, or the picture
// drawn 1:1 over the whole drawable.
void use_exact_scaling(bool exact) {
    static int current = -1;  // the scaling set last: 1 exact, 0 picture
    if (current == static_cast<int>(exact)) return;
    current = exact;
    SDL_RenderSetLogicalSize(sp.renderer, exact ? PLATFORM_EXACT_LIT_WIDTH : 0, exact ? PLATFORM_SCREEN_HEIGHT : 0);
    SDL_RenderSetIntegerScale(sp.renderer, exact ? SDL_TRUE : SDL_FALSE);
}

// Draws the vector picture into a texture of the drawable's size (made anew
// when that size changes) and copies it over the whole window. False when it
// cannot, so the exact picture is shown instead.
bool present_picture() {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(sp.renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
    if (width != sp.picture_width || height != sp.picture_height) {
        if (sp.picture_texture) SDL_DestroyTexture(sp.picture_texture);
        // Tried once per size: a size the renderer refuses shows the exact
        // picture until the window changes size again.
        sp.picture_width = width;
        sp.picture_height = height;
        sp.picture_texture =
            SDL_CreateTexture(sp.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!sp.picture_texture)
            std::fprintf(stderr, "afterglow: cannot create a %dx%d picture, showing the exact one: %s\n", width,
                         height, SDL_GetError());
    }
    if (!sp.picture_texture) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sp.picture_texture, nullptr, &pixels, &pitch) != 0) return false;
    sp.picture(static_cast<uint32_t*>(pixels), width, height, pitch / 4, sp.glow);
    SDL_UnlockTexture(sp.picture_texture);
    use_exact_scaling(false);
    SDL_RenderClear(sp.renderer);
    SDL_RenderCopy(sp.renderer, sp.picture_texture, nullptr, nullptr);
    return true;
}

void push_request(platform_request_kind kind, int value = 0, std::string path = {}) {
    requests.push_back(platform_request{kind, value, std::move(path)});
}

// The scancode of each key in platform_keys, looked up once by name.
SDL_Scancode key_scancodes[std::size(platform_keys)];

// SDL's number for each button in platform_pad_buttons, looked up once by name.
SDL_GameControllerButton pad_buttons[std::size(platform_pad_buttons)];

void look_up_keys() {
    for (size_t i = 0; i < std::size(platform_keys); ++i) key_scancodes[i] = SDL_GetScancodeFromName(platform_keys[i].sdl_name);
    for (size_t i = 0; i < std::size(platform_pad_buttons); ++i)
        pad_buttons[i] = SDL_GameControllerGetButtonFromString(platform_pad_buttons[i].sdl_name);
}

// Whether a key of that kind is held; for the hold keys, only `player`'s.
bool key_held(key_does does, const Uint8* keys, uint32_t* mask, int player = 0) {
    bool held = false;
    for (size_t i = 0; i < std::size(platform_keys); ++i) {
        if (platform_keys[i].does != does || !keys[key_scancodes[i]]) continue;
        if (does == key_does::hold && platform_keys[i].player != player) continue;
        held = true;
        if (mask) *mask |= platform_keys[i].button;
    }
    return held;
}

// A key pressed: what the table says it does, once per press unless it
// repeats (the volume, one frame after another while paused).
void key_down(const SDL_KeyboardEvent& key) {
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    for (size_t i = 0; i < std::size(platform_keys); ++i) {
        const platform_key& k = platform_keys[i];
        if (key_scancodes[i] != key.keysym.scancode || (k.shift && !shift)) continue;
        if (key.repeat && !k.repeats) return;
        switch (k.does) {
        case key_does::request: push_request(k.request, k.value); return;
        case key_does::exact:
            sp.exact = !sp.exact;
            platform_show_message(sp.exact ? PLATFORM_SAY_EXACT : PLATFORM_SAY_VECTOR);
            return;
        case key_does::glow:
            sp.glow = !sp.glow;
            platform_show_message(sp.glow ? PLATFORM_SAY_GLOW_ON : PLATFORM_SAY_GLOW_OFF);
            return;
        case key_does::fullscreen: toggle_fullscreen(); return;
        case key_does::quit: std::exit(0);
        case key_does::hold:
        case key_does::fast_forward:
        case key_does::rewind: return;  // read as held, by platform_read_buttons and the rest
        }
    }
}

void handle_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: std::exit(0);
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                push_request(platform_request_kind::open_cartridge, 0, e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED: open_controller(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: close_controller(e.cdevice.which); break;
        default: break;
        }
    }
}

// The message (or else the status) over whatever picture is shown, at the
// top of the window, centred, its font pixels a whole number of window pixels.
void draw_overlay() {
    const std::string& text = message_shown ? message_text : status_text;
    if (text.empty()) return;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(sp.renderer, &width, &height) != 0 || width <= 0 || height <= 0) return;
    if (!box.texture || text != box.text || width != box.window_width || height != box.window_height) {
        if (box.texture) SDL_DestroyTexture(box.texture);
        box.texture = nullptr;
        box.text = text;
        box.window_width = width;
        box.window_height = height;
        const int first_scale = overlay_scale(width, height, 0);
        const int columns = std::max(8, (width * 19 / 20 / first_scale - 2 * OVERLAY_PADDING) / OVERLAY_CELL_WIDTH);
        std::vector<uint32_t> argb;
        overlay_render(overlay_lines(text, columns), argb, box.width, box.height);
        box.scale = overlay_scale(width, height, box.width);
        box.texture = SDL_CreateTexture(sp.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, box.width,
                                        box.height);
        if (!box.texture) return;
        SDL_SetTextureBlendMode(box.texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(box.texture, nullptr, argb.data(), box.width * 4);
    }
    if (!box.texture) return;
    use_exact_scaling(false);
    const SDL_Rect where{(width - box.width * box.scale) / 2, height / 40, box.width * box.scale,
                         box.height * box.scale};
    SDL_RenderCopy(sp.renderer, box.texture, nullptr, &where);
}

}  // namespace

void platform_init(uint32_t timer_rate, int, int sample_rate, int, int stereo, int, int) {
    sp.timer_rate = timer_rate ? timer_rate : PLATFORM_TICKS_PER_SECOND;
    sp.clock_origin = std::chrono::steady_clock::now();
    if (const char* slow = std::getenv("AFTERGLOW_TEST_SLOW_PRESENT_MS")) slow_present_ms = std::atoi(slow);
    std::memset(sp.surfaces, 0, sizeof sp.surfaces);

    look_up_keys();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "afterglow: cannot open a display: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::atexit(platform_shutdown);
    // SDL falls back to a driver that shows nothing when no display can be
    // reached; a player would see a program running with no window. Only a
    // driver asked for by name (SDL_VIDEODRIVER) may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "afterglow: cannot open a display: no X11 or Wayland display was found\n");
        std::exit(1);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Portrait, the beam area's own shape, at most of the display's height.
    SDL_Rect usable{};
    const int height = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0
                           ? usable.h * window_height_percent / 100
                           : fallback_window_height;
    const int width = (height * 33 + 20) / 41;
    sp.glow = true;
    sp.window = SDL_CreateWindow(base_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                     (sp.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!sp.window) {
        std::fprintf(stderr, "afterglow: cannot open a window: %s\n", SDL_GetError());
        std::exit(1);
    }
    sp.renderer = SDL_CreateRenderer(sp.window, -1, 0);
    if (!sp.renderer) {
        std::fprintf(stderr, "afterglow: cannot draw into the window: %s\n", SDL_GetError());
        std::exit(1);
    }
    use_exact_scaling(true);
    sp.texture = SDL_CreateTexture(sp.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                   PLATFORM_SCREEN_WIDTH, PLATFORM_SCREEN_HEIGHT);
    if (!sp.texture) {
        std::fprintf(stderr, "afterglow: cannot create the screen texture: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_SetRenderDrawColor(sp.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sp.renderer);
    SDL_RenderPresent(sp.renderer);

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) open_controller(i);
    } else {
        std::printf("no game controller support: %s\n", SDL_GetError());
    }

    // Sound: a missing device leaves the program running silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::printf("no sound: %s\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = sample_rate;
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(stereo ? 2 : 1);
    want.samples = 512;
    want.callback = audio_callback;
    sp.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sp.audio == 0) std::printf("no sound: %s\n", SDL_GetError());
    // The device starts paused, as the handheld's sound thread did.
}

uint16_t* platform_screen() { return sp.surfaces[sp.current]; }

int64_t clock_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sp.clock_origin)
        .count();
}

void platform_present() {
    // The picture is made now, at the size the window has now, unless the
    // frame comes too late to be drawn (platform/pacing.h).
    if (pacing_should_draw(sp.pacing, clock_us())) {
        if (slow_present_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slow_present_ms));
        sp.shown_picture = !sp.exact && sp.picture && present_picture();
        if (!sp.shown_picture) {
            SDL_UpdateTexture(sp.texture, nullptr, sp.surfaces[sp.current], PLATFORM_SCREEN_WIDTH * 2);
            use_exact_scaling(true);
            SDL_RenderClear(sp.renderer);
            const SDL_Rect lit{0, 0, PLATFORM_EXACT_LIT_WIDTH, PLATFORM_SCREEN_HEIGHT};
            SDL_RenderCopy(sp.renderer, sp.texture, &lit, nullptr);
        }
        draw_overlay();
        SDL_RenderPresent(sp.renderer);
    }
    sp.current = (sp.current + 1) % surface_count;
    handle_events();

    if (message_shown && std::chrono::steady_clock::now() >= message_until) {
        SDL_SetWindowTitle(sp.window, base_title.c_str());
        message_shown = false;
    }
    // Pace to the console's 50 frames a second, never waiting longer; not
    // at all while fast forward is held.
    const int64_t until = pacing_presented(sp.pacing, clock_us(), platform_fast_forward());
    const int64_t wait = until - clock_us();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

uint32_t platform_frames_skipped() { return sp.pacing.skipped; }

// Which controller port a game controller serves: the first open one (in
// the order they were plugged in) the first port, every other the second.
int controller_player(const SDL_GameController* gc) {
    for (SDL_GameController* open : sp.controllers)
        if (open) return open == gc ? 0 : 1;
    return 0;
}

uint32_t platform_read_buttons(int which) {
    if (which == 0) handle_events();  // once a frame, with the first controller's reading
    uint32_t mask = 0;
    key_held(key_does::hold, SDL_GetKeyboardState(nullptr), &mask, which);
    for (SDL_GameController* gc : sp.controllers) {
        if (!gc || controller_player(gc) != which) continue;
        for (size_t i = 0; i < std::size(platform_pad_buttons); ++i)
            if (SDL_GameControllerGetButton(gc, pad_buttons[i])) mask |= platform_pad_buttons[i].button;
    }
    return mask;
}

bool platform_read_stick(int which, int16_t& x, int16_t& y) {
    // With several controllers on a port, each axis follows the stick pushed furthest.
    bool any = false;
    int32_t best_x = 0, best_y = 0;
    for (SDL_GameController* gc : sp.controllers) {
        if (!gc || controller_player(gc) != which) continue;
        any = true;
        const int32_t ax = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX);
        const int32_t ay = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY);
        if (std::abs(ax) > std::abs(best_x)) best_x = ax;
        if (std::abs(ay) > std::abs(best_y)) best_y = ay;
    }
    x = static_cast<int16_t>(best_x);
    y = static_cast<int16_t>(best_y);
    return any;
}

uint32_t platform_ticks() {
    const auto elapsed = std::chrono::steady_clock::now() - sp.clock_origin;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(us) * sp.timer_rate / 1000000u);
}

void platform_sound_pause(int pause) {
    if (sp.audio) SDL_PauseAudioDevice(sp.audio, pause != 0);
}

void platform_set_volume(int left, int right) {
    // SDL has no mixer of its own: the level is applied to the samples.
    volume_left.store(platform_mixer_level(left), std::memory_order_relaxed);
    volume_right.store(platform_mixer_level(right), std::memory_order_relaxed);
}

void platform_set_picture(platform_picture_fn draw) { sp.picture = draw; }

void platform_set_exact(bool exact) {
    if (exact != sp.exact) platform_show_message(exact ? PLATFORM_SAY_EXACT : PLATFORM_SAY_VECTOR);
    sp.exact = exact;
}

void platform_set_fullscreen(bool fullscreen) {
    sp.fullscreen = fullscreen;
    if (sp.window) SDL_SetWindowFullscreen(sp.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool platform_next_request(platform_request& request) {
    // Events that arrived since the last present count at once.
    if (requests.empty() && sp.window) handle_events();
    if (requests.empty()) return false;
    request = std::move(requests.front());
    requests.pop_front();
    return true;
}

bool platform_fast_forward() {
    if (!sp.window) return false;
    return key_held(key_does::fast_forward, SDL_GetKeyboardState(nullptr), nullptr);
}

bool platform_rewind() {
    if (!sp.window) return false;
    return key_held(key_does::rewind, SDL_GetKeyboardState(nullptr), nullptr);
}

void platform_show_message(const char* text) {
    message_shown = true;
    message_text = text ? text : "";
    message_until = std::chrono::steady_clock::now() + message_time;
    // Before the window opens (--exact) the message waits for the picture.
    if (!sp.window) return;
    const std::string title = base_title + " - " + message_text;
    SDL_SetWindowTitle(sp.window, title.c_str());
}

void platform_show_status(const char* text) { status_text = text ? text : ""; }

void platform_set_title(const char* name) {
    base_title = std::string(window_title) + (name && name[0] ? std::string(" - ") + name : "");
    // A message on show keeps the title bar until it goes.
    if (sp.window && !message_shown) SDL_SetWindowTitle(sp.window, base_title.c_str());
}

bool platform_capture(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!sp.pacing.started) return false;
    if (sp.shown_picture) {
        // The picture again at the size shown: the same segments give the
        // same picture until the next frame ends.
        width = sp.picture_width;
        height = sp.picture_height;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        sp.picture(pixels.data(), width, height, width, sp.glow);
        return true;
    }
    // The last presented surface, which the window shows enlarged.
    const uint16_t* shown = sp.surfaces[(sp.current + surface_count - 1) % surface_count];
    width = PLATFORM_SCREEN_WIDTH;
    height = PLATFORM_SCREEN_HEIGHT;
    pixels.resize(surface_pixels);
    for (int i = 0; i < surface_pixels; ++i) pixels[i] = platform_rgb565_to_xrgb(shown[i]);
    return true;
}
