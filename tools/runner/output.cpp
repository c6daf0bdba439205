// The runner's output files: temporary name then rename, PNG through libpng,
// WAV streamed with its sizes filled in at the end.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "tools/runner/runner.h"

bool runner_file_open(runner_file& file, const std::string& path, std::string& error) {
    file.path = path;
    file.temp = path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    file.stream = std::fopen(file.temp.c_str(), "wb");
    if (!file.stream) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool runner_file_commit(runner_file& file, std::string& error) {
    if (!file.stream) return true;
    const bool written = std::ferror(file.stream) == 0;
    const int saved = errno;
    const bool closed = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    if (!written || !closed) {
        error = "cannot write " + file.path + ": " + std::strerror(written ? errno : saved);
        std::remove(file.temp.c_str());
        return false;
    }
    if (std::rename(file.temp.c_str(), file.path.c_str()) != 0) {
        error = "cannot write " + file.path + ": " + std::strerror(errno);
        std::remove(file.temp.c_str());
        return false;
    }
    return true;
}

void runner_file_discard(runner_file& file) {
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    std::remove(file.temp.c_str());
}

uint64_t runner_fnv1a(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * RUNNER_FNV_PRIME;
    return hash;
}

uint64_t runner_fnv1a16(uint64_t hash, const uint16_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ (values[i] & 0xFF)) * RUNNER_FNV_PRIME;
        hash = (hash ^ (values[i] >> 8)) * RUNNER_FNV_PRIME;
    }
    return hash;
}

// ---------------------------------------------------------------------------
// WAV: RIFF header, "fmt " chunk for PCM, "data" chunk; all little-endian.

namespace {

constexpr uint32_t wav_channels = 2;
constexpr uint32_t wav_bits = 16;
constexpr uint32_t wav_header_bytes = 44;

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

void wav_header(uint8_t* h, uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);                // fmt chunk size
    put16(h + 20, 1);                 // PCM
    put16(h + 22, wav_channels);
    put32(h + 24, PLATFORM_SAMPLE_RATE);
    put32(h + 28, PLATFORM_SAMPLE_RATE * wav_channels * wav_bits / 8);  // bytes a second
    put16(h + 32, wav_channels * wav_bits / 8);                         // bytes a frame
    put16(h + 34, wav_bits);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

}  // namespace

bool runner_wav_begin(FILE* stream) {
    uint8_t h[wav_header_bytes];
    wav_header(h, 0);
    return std::fwrite(h, 1, sizeof h, stream) == sizeof h;
}

bool runner_wav_append(FILE* stream, const int16_t* samples, size_t count) {
    uint8_t bytes[2 * 2 * RUNNER_SAMPLES_PER_FRAME];
    while (count > 0) {
        const size_t n = count < sizeof bytes / 2 ? count : sizeof bytes / 2;
        for (size_t i = 0; i < n; ++i) put16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
        if (std::fwrite(bytes, 2, n, stream) != n) return false;
        samples += n;
        count -= n;
    }
    return true;
}

bool runner_wav_finish(FILE* stream, uint64_t samples_written) {
    const uint64_t data_bytes = samples_written * 2;
    if (data_bytes > 0xFFFFFFFFull - 36) return false;  // RIFF sizes are 32-bit
    uint8_t h[wav_header_bytes];
    wav_header(h, static_cast<uint32_t>(data_bytes));
    if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
    if (std::fwrite(h, 1, sizeof h, stream) != sizeof h) return false;
    return std::fseek(stream, 0, SEEK_END) == 0;
}
