// Capture of the console's sound into a WAV file: 44100 Hz, 16-bit signed
// little-endian PCM, two channels, rendered in step with emulated frames.
//
// The file is written under a temporary name beside the target (the target
// name plus ".part") and renamed to the target at wav_close, so the target
// never holds half a file. A caller that gives up calls wav_discard.
//
// Typical use by a headless run, once per emulated frame after emulate_frame:
//     wav_writer w;
//     if (!wav_open(w, path)) { report w.error; exit non-zero }
//     ... for each frame: emulate_frame(); wav_capture_frame(w);
//     if (!wav_close(w)) { report w.error; exit non-zero }
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr int WAV_SAMPLE_RATE = 44100;     // frames per second
inline constexpr int WAV_CHANNELS = 2;            // left, right
inline constexpr int WAV_BITS_PER_SAMPLE = 16;
inline constexpr int WAV_HEADER_BYTES = 44;       // RIFF header, "fmt " and "data" chunk headers
inline constexpr int SOUND_FRAMES_PER_CONSOLE_FRAME = WAV_SAMPLE_RATE / 50;  // 882: the console runs at 50 Hz

struct wav_writer {
    std::FILE* file = nullptr;  // the temporary file while open, else nullptr
    std::string path;           // the target name
    std::string temp_path;      // where the data goes until wav_close
    uint32_t frames = 0;        // stereo frames written so far
    std::string error;          // what went wrong, naming the file; empty if nothing did
};

// Creates the temporary file and writes a provisional header; a capture
// still open in `w` is discarded first. On failure returns false with
// `error` set ("cannot write '<path>': <reason>") and leaves nothing behind.
bool wav_open(wav_writer& w, const std::string& path);

// Appends `frames` stereo frames (2 * frames samples, left first).
bool wav_write(wav_writer& w, const int16_t* samples, int frames);

// Renders one console frame of sound (882 stereo frames) through audio_fill
// in blocks of at most 128 frames, as the sound thread would, and appends it.
bool wav_capture_frame(wav_writer& w);

// Completes the header with the final sizes and renames the file to its
// target. On failure returns false with `error` set and removes the
// temporary file; the target is left as it was.
bool wav_close(wav_writer& w);

// Abandons the capture: closes and removes the temporary file.
void wav_discard(wav_writer& w);
