/*
 * Captures stereo 16-bit PCM into a temporary file beside the target, then finalises it. wav_open
 * writes a header that claims zero data. wav_write and wav_capture_frame append little-endian
 * samples and count frames. wav_close rewrites the header with the real size and renames the file
 * onto the target. Any failure goes through fail, which records the error and removes the
 * temporary file, so calls run open, writes, then close or discard.
 */
#include "sound/wav.h"

#include <cerrno>
#include <cstring>

#include "frontend/file_replace.h"
#include "sound/psg.h"

namespace {

// The largest data chunk whose RIFF size (36 + data bytes) fits 32 bits.
constexpr uint64_t WAV_MAX_DATA_BYTES = 0xFFFFFFFFull - 36;

// Low byte first, so the output is little-endian whatever the host's byte order.
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// block_align is 2 * 16 / 8 = 4 bytes per frame, so the byte rate is 44100 * 4 = 176400. The RIFF
// size counts everything after its own 8-byte id and size field.
void make_header(uint8_t* h, uint32_t data_bytes) {
    constexpr int block_align = WAV_CHANNELS * WAV_BITS_PER_SAMPLE / 8;
    std::memcpy(h + 0, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);  // PCM format chunk size
    put16(h + 20, 1);   // PCM
    put16(h + 22, WAV_CHANNELS);
    put32(h + 24, WAV_SAMPLE_RATE);
    put32(h + 28, WAV_SAMPLE_RATE * block_align);
    put16(h + 32, block_align);
    put16(h + 34, WAV_BITS_PER_SAMPLE);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

// The error is set before discarding, since wav_discard leaves `error` alone.
bool fail(wav_writer& w, const std::string& what) {
    w.error = "cannot write '" + w.path + "': " + what;
    wav_discard(w);
    return false;
}

}  // namespace

bool wav_open(wav_writer& w, const std::string& path) {
    if (w.file != nullptr) wav_discard(w);  // a capture left open is abandoned, not leaked
    // Clears frames and any error left by an earlier capture.
    w = wav_writer{};
    w.path = path;
    w.temp_path = path + ".part";
    if (path.empty()) {
        w.error = "cannot write '': no file name";
        return false;
    }
    w.file = std::fopen(w.temp_path.c_str(), "wb");
    if (w.file == nullptr) {
        w.error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    uint8_t header[WAV_HEADER_BYTES];
    // Reserves the 44 header bytes; wav_close overwrites them once the size is known.
    make_header(header, 0);
    if (std::fwrite(header, 1, sizeof header, w.file) != sizeof header) return fail(w, std::strerror(errno));
    return true;
}

bool wav_write(wav_writer& w, const int16_t* samples, int frames) {
    if (w.file == nullptr) {
        if (w.error.empty()) w.error = "cannot write '" + w.path + "': not open";
        return false;
    }
    if (frames <= 0) return true;
    // Summed in 64 bits so the check happens before the uint32 frame count could wrap.
    const uint64_t bytes = (static_cast<uint64_t>(w.frames) + static_cast<uint64_t>(frames)) * 4;
    if (bytes > WAV_MAX_DATA_BYTES) return fail(w, "longer than a WAV file can hold");
    uint8_t buffer[4 * AUDIO_BLOCK_FRAMES];
    int done = 0;
    while (done < frames) {
        // The stack buffer holds one block, so longer writes convert and write in pieces.
        const int k = frames - done < AUDIO_BLOCK_FRAMES ? frames - done : AUDIO_BLOCK_FRAMES;
        // The cast keeps the two's-complement bits, so negative samples are stored correctly.
        for (int i = 0; i < 2 * k; ++i) put16(buffer + 2 * i, static_cast<uint16_t>(samples[2 * done + i]));
        if (std::fwrite(buffer, 4, static_cast<size_t>(k), w.file) != static_cast<size_t>(k))
            return fail(w, std::strerror(errno));
        done += k;
    }
    // Counted only after every piece is written.
    w.frames += static_cast<uint32_t>(frames);
    return true;
}

bool wav_capture_frame(wav_writer& w) {
    int16_t frame[2 * SOUND_FRAMES_PER_CONSOLE_FRAME];
    audio_fill_blocks(frame, SOUND_FRAMES_PER_CONSOLE_FRAME);
    return wav_write(w, frame, SOUND_FRAMES_PER_CONSOLE_FRAME);
}

bool wav_close(wav_writer& w) {
    if (w.file == nullptr) {
        if (w.error.empty()) w.error = "cannot write '" + w.path + "': not open";
        return false;
    }
    uint8_t header[WAV_HEADER_BYTES];
    // Cannot overflow: wav_write kept frames * 4 within WAV_MAX_DATA_BYTES.
    make_header(header, w.frames * 4);
    if (std::fseek(w.file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, w.file) != sizeof header)
        return fail(w, std::strerror(errno));
    const int closed = std::fclose(w.file);
    // Cleared before the result is checked, so fail's discard does not close the file a second
    // time.
    w.file = nullptr;
    if (closed != 0) return fail(w, std::strerror(errno));
    if (!file_replace(w.temp_path.c_str(), w.path.c_str())) return fail(w, std::strerror(errno));
    return true;
}

void wav_discard(wav_writer& w) {
    if (w.file != nullptr) std::fclose(w.file);
    w.file = nullptr;
    if (!w.temp_path.empty()) std::remove(w.temp_path.c_str());
}
