// Screenshots: the RGB565 screen as an 8-bit RGB PNG through libpng.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/platform.h"
#include "tools/runner/runner.h"

namespace {

// Carries libpng's error message out of png_on_error and the setjmp target that png_on_error jumps
// back to in runner_write_png.
struct png_error_context {
    std::jmp_buf jump;
    char message[200];
};

// Copies the message, cut to fit the 200-byte buffer, then longjmps, because libpng's error
// callback must not return to libpng.
void png_on_error(png_structp png, png_const_charp message) {
    auto* context = static_cast<png_error_context*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    std::longjmp(context->jump, 1);
}

// Warnings are dropped; only errors fail the encoding.
void png_on_warning(png_structp, png_const_charp) {}

// RGB565 to 8 bits a channel by repeating the top bits in the bottom ones,
// so that full scale stays full scale (31 -> 255, 63 -> 255).
void rgb565_to_rgb888(const uint16_t* in, uint8_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        const uint16_t p = in[i];
        // Example: r = 16 gives 16 << 3 | 16 >> 2 = 128 | 4 = 132, and g = 32 gives 128 | 2 = 130.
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
    // Static buffers are reused on every call, so this function is not reentrant.
    static uint8_t rgb[w * h * 3];
    static png_bytep rows[h];
    rgb565_to_rgb888(screen, rgb, w * h);
    // Each row pointer starts w * 3 bytes after the one before it, all inside rgb.
    for (int y = 0; y < h; ++y) rows[y] = rgb + y * w * 3;

    // Zero-initialised so that the message is an empty string if setjmp returns without a message
    // being written.
    png_error_context context{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, png_on_error, png_on_warning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero only after png_on_error longjmps here; that path frees what was
    // created, and passes a null info pointer when info creation failed.
    if (!info || setjmp(context.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = std::string("PNG encoding failed: ") + context.message;
        return false;
    }
    png_init_io(png, stream);
    // 8 bits per channel, three channels and no interlacing, matching the rows from
    // rgb565_to_rgb888.
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    // The stream stays open; the caller owns it and commits or discards it.
    png_destroy_write_struct(&png, &info);
    return true;
}
