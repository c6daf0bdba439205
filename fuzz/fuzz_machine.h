// Runs one untrusted input on the emulated machine: the libFuzzer target and
// the regression tests that replay what it found share this code, so a saved
// input reproduces exactly what the fuzzer saw.
//
// Input layout:
//   bytes 0-8191   the system ROM image (0xE000-0xFFFF). A shorter input is
//                  padded with zeros, and unless it holds the whole reset
//                  vector (0xFFFE-0xFFFF) the vector points at 0xE000, so
//                  that a few bytes already make a program that runs.
//   bytes 8192-    three bytes per frame: joystick X pot, joystick Y pot
//                  (each 0-255, any value, not only the d-pad's 0/128/255)
//                  and the button byte (bits 0-3 = buttons 1-4, 0 = pressed;
//                  bits 4-7 are forced to 1 as the front end does).
// The machine runs one frame per control record, at least FUZZ_MIN_FRAMES
// (centred joystick, no button) and at most FUZZ_MAX_FRAMES; each frame is
// machine_run_frame, compose_frame into a surface of exactly 320x240 pixels, and
// one block of audio_fill on every other frame.
//
// Every run starts from the power-on state (VIA, beam, RAM, CPU, sound
// generator and intensity buffer as at program start), so runs do not leak
// into one another and a crash reproduces from its input alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/persistence.h"
#include "display/raster.h"
#include "hardware/machine.h"

inline constexpr size_t FUZZ_ROM_BYTES = SYSTEM_ROM_SIZE;
inline constexpr size_t FUZZ_CONTROL_BYTES = 3;  // pot X, pot Y, buttons
inline constexpr int FUZZ_MIN_FRAMES = 3;
inline constexpr int FUZZ_MAX_FRAMES = 12;
inline constexpr int FUZZ_AUDIO_FRAMES = 128;  // stereo frames per audio_fill block, as the sound thread asks
// cpu_step never returns more than 39 cycles, so a frame ends at most one
// instruction after the cap.
inline constexpr uint32_t FUZZ_FRAME_CYCLE_LIMIT = FRAME_CYCLE_CAP + 39;

using fuzz_frame_controls = machine_controls;

// What a run did, for the tests' checks.
struct fuzz_outcome {
    int frames;                // frames run
    uint32_t cycles;           // all frames' cycles
    uint32_t max_frame_cycles; // the longest frame
    int capped_frames;         // frames ended by the cycle cap
    uint32_t segments;         // segments handed to draw_line
    bool audio_in_range;       // every sample rendered was mono (left = right) and at least -DAC_SOUND_SWING
};

// The ROM image that an input installs.
inline std::vector<uint8_t> fuzz_rom_image(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rom(FUZZ_ROM_BYTES, 0);
    const size_t n = size < FUZZ_ROM_BYTES ? size : FUZZ_ROM_BYTES;
    if (n) std::memcpy(rom.data(), data, n);
    if (n < FUZZ_ROM_BYTES) {
        rom[FUZZ_ROM_BYTES - 2] = SYSTEM_ROM_BASE >> 8;
        rom[FUZZ_ROM_BYTES - 1] = SYSTEM_ROM_BASE & 0xFF;
    }
    return rom;
}

// The controls of each frame that an input asks for.
inline std::vector<fuzz_frame_controls> fuzz_frame_inputs(const uint8_t* data, size_t size) {
    std::vector<fuzz_frame_controls> frames;
    for (size_t at = FUZZ_ROM_BYTES; at + FUZZ_CONTROL_BYTES <= size && frames.size() < FUZZ_MAX_FRAMES;
         at += FUZZ_CONTROL_BYTES)
        frames.push_back({data[at], data[at + 1], static_cast<uint8_t>(data[at + 2] | 0xF0)});
    while (frames.size() < static_cast<size_t>(FUZZ_MIN_FRAMES)) frames.push_back({128, 128, 0xFF});
    return frames;
}

// Installs `rom` (8,192 bytes) and runs one frame per entry of `controls`
// from the power-on state. The surface is a heap block of exactly one screen,
// so that a write past its end is caught by AddressSanitizer at once.
inline fuzz_outcome fuzz_run_image(const uint8_t* rom, const std::vector<fuzz_frame_controls>& controls) {
    // From the power-on state: a run never leaks into the next one.
    machine_use_rom(rom);
    machine_reset();
    machine_use_rom(nullptr);
    // As the front end does after build_persistence_tables: the start-up flash.
    std::memset(intensity_buffer, 0xFF, INTENSITY_BUFFER_BYTES);

    std::vector<uint16_t> surface(SCREEN_WIDTH * SCREEN_HEIGHT);
    int16_t audio[2 * FUZZ_AUDIO_FRAMES];
    fuzz_outcome out{};
    out.audio_in_range = true;
    for (const fuzz_frame_controls& c : controls) {
        machine_set_controls(c);
        const frame_stats frame = machine_run_frame();
        compose_frame(surface.data(), intensity_buffer);
        if (out.frames % 2 == 0) {
            audio_fill(nullptr, audio, FUZZ_AUDIO_FRAMES);
            // The sound generator's mix is 0-32767; the DAC's sound, when a
            // program plays it, adds its filtered swing either side.
            for (int i = 0; i < FUZZ_AUDIO_FRAMES; ++i)
                if (audio[2 * i] != audio[2 * i + 1] || audio[2 * i] < -DAC_SOUND_SWING) out.audio_in_range = false;
        }
        ++out.frames;
        out.cycles += frame.cycles;
        if (frame.cycles > out.max_frame_cycles) out.max_frame_cycles = frame.cycles;
        if (frame.capped) ++out.capped_frames;
        out.segments += frame.segments;
    }
    return out;
}

// Runs a fuzz input: its ROM image and its frames.
inline fuzz_outcome fuzz_run(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> rom = fuzz_rom_image(data, size);
    return fuzz_run_image(rom.data(), fuzz_frame_inputs(data, size));
}
