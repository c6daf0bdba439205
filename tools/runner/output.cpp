// The runner's output files: temporary name then rename, PNG through libpng,
// WAV streamed with its sizes filled in at the end.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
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

// ---------------------------------------------------------------------------
// PNG

namespace {

struct png_error_context {
    std::jmp_buf jump;
    char message[200];
};

void png_on_error(png_structp png, png_const_charp message) {
    auto* context = static_cast<png_error_context*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    std::longjmp(context->jump, 1);
}

void png_on_warning(png_structp, png_const_charp) {}

// RGB565 to 8 bits a channel by repeating the top bits in the bottom ones,
// so that full scale stays full scale (31 -> 255, 63 -> 255).
void rgb565_to_rgb888(const uint16_t* in, uint8_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        const uint16_t p = in[i];
        const uint8_t r = static_cast<uint8_t>(p >> 11), g = static_cast<uint8_t>((p >> 5) & 0x3F),
                      b = static_cast<uint8_t>(p & 0x1F);
        out[3 * i + 0] = static_cast<uint8_t>(r << 3 | r >> 2);
        out[3 * i + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
        out[3 * i + 2] = static_cast<uint8_t>(b << 3 | b >> 2);
    }
}

}  // namespace

bool runner_write_png(FILE* stream, const uint16_t* screen, std::string& error) {
    constexpr int w = PLATFORM_SCREEN_WIDTH, h = PLATFORM_SCREEN_HEIGHT;
    static uint8_t rgb[w * h * 3];
    static png_bytep rows[h];
    rgb565_to_rgb888(screen, rgb, w * h);
    for (int y = 0; y < h; ++y) rows[y] = rgb + y * w * 3;

    png_error_context context{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, png_on_error, png_on_warning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(context.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = std::string("PNG encoding failed: ") + context.message;
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
