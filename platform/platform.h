// The platform: screen, tick timer, controls and the sound thread.
//
// The front end is the only caller of the screen, input and timer operations.
// Implementations, each linked in its place: the desktop one on SDL2
// (platform/sdl.cpp), the headless one (platform/headless.cpp) used by the
// tests and the headless runner, and the browser's (platform/web.cpp).
//
// Sound-thread contract: after platform_init the platform owns a sound thread
// that is paused. While the pause flag is non-zero it never calls audio_fill;
// once platform_sound_pause(0) clears it, the thread repeatedly calls
// audio_fill(nullptr, block, PLATFORM_SOUND_BLOCK) for blocks of 128 stereo
// frames (signed 16-bit, left then right, 44100 Hz), paced by the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t PLATFORM_TICKS_PER_SECOND = 10000;
inline constexpr int PLATFORM_SCREEN_WIDTH = 320;
inline constexpr int PLATFORM_SCREEN_HEIGHT = 240;
inline constexpr int PLATFORM_SAMPLE_RATE = 44100;
// The console's pace: 50 frames a second, and so 882 stereo frames of sound
// to each of them.
inline constexpr int PLATFORM_FRAMES_PER_SECOND = 50;
inline constexpr int PLATFORM_FRAME_SAMPLES = PLATFORM_SAMPLE_RATE / PLATFORM_FRAMES_PER_SECOND;
inline constexpr int PLATFORM_SOUND_BLOCK = 128;  // stereo frames per audio_fill call (AUDIO_BLOCK_FRAMES)

// button_mask bits: a set bit means held.
inline constexpr uint32_t BUTTON_UP = 1u << 0;
inline constexpr uint32_t BUTTON_UP_LEFT = 1u << 1;
inline constexpr uint32_t BUTTON_LEFT = 1u << 2;
inline constexpr uint32_t BUTTON_DOWN_LEFT = 1u << 3;
inline constexpr uint32_t BUTTON_DOWN = 1u << 4;
inline constexpr uint32_t BUTTON_DOWN_RIGHT = 1u << 5;
inline constexpr uint32_t BUTTON_RIGHT = 1u << 6;
inline constexpr uint32_t BUTTON_UP_RIGHT = 1u << 7;
inline constexpr uint32_t BUTTON_1 = 1u << 12;
inline constexpr uint32_t BUTTON_2 = 1u << 13;
inline constexpr uint32_t BUTTON_3 = 1u << 14;
inline constexpr uint32_t BUTTON_4 = 1u << 15;

// Sets up the screen (320x240, `depth` bits per pixel, every surface black),
// the tick timer at `timer_rate` ticks per second, the sound device and its
// paused thread, and an exit hook. `sound_period_hz` and `text_opaque` are
// kept as given; nothing depends on them.
void platform_init(uint32_t timer_rate, int depth, int sample_rate, int sample_bits, int stereo,
                   int sound_period_hz, int text_opaque);

// The current drawing surface: 320x240 RGB565, row stride 320 pixels, 4-byte
// aligned. Valid until the next platform_present.
uint16_t* platform_screen();

// A surface pixel widened to 0x00RRGGBB, the top bits of each channel
// repeated below so that full scale stays full scale (31 -> 255, 63 -> 255):
// how every platform shows the surface and every screenshot stores it.
constexpr uint32_t platform_rgb565_to_xrgb(uint16_t c) {
    const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// The surface pixel that platform_rgb565_to_xrgb widens to `p`: the top bits
// of each channel.
constexpr uint16_t platform_xrgb_to_rgb565(uint32_t p) {
    return static_cast<uint16_t>(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
}

// Shows the current surface and may make another surface current.
void platform_present();

// The console has two controller ports. `which` 0 is the first controller
// (the platform's own controls: the first set of keys, the first game
// controller plugged in), 1 the second (the second set of keys, the second
// game controller plugged in).
inline constexpr int PLATFORM_PLAYERS = 2;

// The held controls of controller `which` as a button_mask.
uint32_t platform_read_buttons(int which);

// The analog stick of controller `which`: each axis
// -32768..32767, x growing to the right and y downwards, as SDL and the
// Gamepad API report them. False when there is no stick; the d-pad alone
// then decides.
bool platform_read_stick(int which, int16_t& x, int16_t& y);

// An axis given as -1..1 (the Gamepad API) in the range above: -1 is
// -32768, 1 is 32767, rounded to the nearest; outside -1..1 is clamped.
constexpr int16_t platform_axis_from_unit(double v) {
    if (v != v) return 0;  // NaN: nothing known, the centre
    if (v <= -1.0) return -32768;
    if (v >= 1.0) return 32767;
    const double scaled = v < 0 ? v * 32768.0 : v * 32767.0;
    return static_cast<int16_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// Ticks at the rate given to platform_init, as an unsigned 32-bit count that wraps.
uint32_t platform_ticks();

// Non-zero pauses the sound thread; 0 lets it call audio_fill.
void platform_sound_pause(int pause);

// Sets both channels' level, 0-100; the platform applies level * 80 / 100.
void platform_set_volume(int left, int right);

// The level that platform_set_volume applies for a requested level (integer division).
constexpr int platform_mixer_level(int requested) { return requested * 80 / 100; }

// ---------------------------------------------------------------------------
// Beyond the handheld: a picture at the display's own resolution, and what
// the person at the controls asks of the emulator itself (pause, reset,
// states, another image). The handheld had neither; the headless platform
// keeps them for its callers.

// Draws the picture into `pixels` (0x00RRGGBB, `stride` pixels per row),
// `width` x `height`; `glow` asks for the soft halo around bright lines.
using platform_picture_fn = void (*)(uint32_t* pixels, int width, int height, int stride, bool glow);

// The front end's picture at any size. A platform that shows more than
// 320x240 pixels calls it when it presents, at the size of what it shows,
// and shows that in place of the enlarged surface unless the person asked
// for the exact picture. nullptr (the default): the enlarged surface only.
void platform_set_picture(platform_picture_fn draw);

// How the picture starts, before platform_init (or at any time after it):
// the exact 320x240 picture rather than the picture at the display's own
// resolution, and full screen rather than a window.
void platform_set_exact(bool exact);

// The part of the 320x240 surface the console's picture can light: the
// beam area reaches columns 0-194 of every row (the handheld showed it at
// the left of its screen). Enlarged, the exact picture shows this part,
// centred; the surface itself and its screenshots stay 320x240.
inline constexpr int PLATFORM_EXACT_LIT_WIDTH = 195;

// What F2, ?exact and the rest say on the picture: the same words on every
// platform.
inline constexpr const char* PLATFORM_SAY_EXACT = "Exact picture: 320x240, its lit part centred";
inline constexpr const char* PLATFORM_SAY_VECTOR = "Vector picture";
inline constexpr const char* PLATFORM_SAY_GLOW_ON = "Glow on";
inline constexpr const char* PLATFORM_SAY_GLOW_OFF = "Glow off";
inline constexpr const char* PLATFORM_SAY_FULLSCREEN = "Full screen";
inline constexpr const char* PLATFORM_SAY_WINDOW = "Window";
void platform_set_fullscreen(bool fullscreen);

enum class platform_request_kind : uint8_t {
    pause,        // pause, or resume when paused
    step_frame,   // run one frame while paused
    reset,        // a fresh start of the machine with the current image
    screenshot,   // save a picture of what is shown
    save_state,   // save the machine into the current slot
    load_state,   // load the machine from the current slot
    select_slot,  // `value`: the slot, 1-4
    volume_down,
    volume_up,
    open_rom,     // `path`: run this system ROM image in place of the current one
    open_cartridge,    // `path`: put this cartridge in the slot and start afresh
    remove_cartridge,  // empty the slot and start afresh
    switch_trail,      // the picture's short trail (as the monitor) or long one, in turn
};

struct platform_request {
    platform_request_kind kind;
    int value;         // select_slot: the slot
    std::string path;  // open_rom, open_cartridge: the file
};

// The oldest request not yet taken; false when there is none.
bool platform_next_request(platform_request& request);

// Whether the fast-forward control is held: frames run unpaced and the
// sound is skipped meanwhile.
bool platform_fast_forward();

// Whether the rewind control is held: the front end runs the game
// backwards, one frame a pass, from the frames it kept, the sound held.
bool platform_rewind();

// Frames whose drawing the platform skipped so far, having fallen behind
// the console's clock (platform/pacing.h): emulated, never shown. 0 for a
// platform that draws every frame.
uint32_t platform_frames_skipped();

// A short message for the person at the controls (on the picture, and in
// the title bar where there is one), shown for a few seconds.
void platform_show_message(const char* text);

// A state that lasts ("Paused ..."): shown on the picture for as long as it
// holds, under any short message; "" or nullptr when it ends.
void platform_show_status(const char* text);

// What runs, for the title bar while no message is shown (a cartridge's
// file name); "" or nullptr for the plain title. May be called before
// platform_init.
void platform_set_title(const char* name);

// What the platform shows now, as 0x00RRGGBB pixels, row after row; false
// when nothing has been shown yet.
bool platform_capture(std::vector<uint32_t>& pixels, int& width, int& height);
