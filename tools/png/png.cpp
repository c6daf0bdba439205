// Pictures as 8-bit RGB PNG files, through libpng.
#include "tools/png/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// Shared between write_rgb and the libpng error callback: the callback copies the message here and
// jumps back to the setjmp in write_rgb.
struct png_error_context {
    std::jmp_buf jump;
    char message[200];
};

void png_on_error(png_structp png, png_const_charp message) {
    auto* context = static_cast<png_error_context*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    // libpng expects error handlers not to return, so jumping out lands in write_rgb's setjmp
    // branch.
    std::longjmp(context->jump, 1);
}

// Warnings are dropped; only errors fail the write.
void png_on_warning(png_structp, png_const_charp) {}

// RGB565 to 8 bits a channel, as the platforms show the surface.
void rgb565_to_rgb888(const uint16_t* in, uint8_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        // Goes through the platform's own RGB565 expansion so the file matches what the platforms
        // show; the top byte of the XRGB value is not used.
        const uint32_t p = platform_rgb565_to_xrgb(in[i]);
        out[3 * i + 0] = static_cast<uint8_t>(p >> 16);
        out[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(p);
    }
}

// Encodes `height` rows of 3-byte RGB pixels.
bool write_rgb(FILE* stream, const uint8_t* rgb, int width, int height, std::string& error) {
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The row pointers point into the caller's buffer, width*3 bytes apart; the const_cast only
    // suits libpng's row type, since writing only reads the rows.
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3);

    png_error_context context{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, png_on_error, png_on_warning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when png_on_error jumps back; png and info are then freed, and the
    // copied message becomes the error.
    if (!info || setjmp(context.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = std::string("PNG encoding failed: ") + context.message;
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_write_rgb565(FILE* stream, const uint16_t* screen, int width, int height, std::string& error) {
    // Zero or negative sizes are refused before any buffer is sized.
    if (width <= 0 || height <= 0) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels has nothing to write";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    rgb565_to_rgb888(screen, rgb.data(), width * height);
    return write_rgb(stream, rgb.data(), width, height, error);
}

bool png_write_xrgb(FILE* stream, const uint32_t* pixels, int width, int height, int stride, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels has nothing to write";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        // stride is counted in pixels, not bytes, so rows may be wider than width; red comes from
        // bits 16-23, green from 8-15 and blue from 0-7.
        const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<uint8_t>(row[x] >> 16);
            *out++ = static_cast<uint8_t>(row[x] >> 8);
            *out++ = static_cast<uint8_t>(row[x]);
        }
    }
    return write_rgb(stream, rgb.data(), width, height, error);
}
