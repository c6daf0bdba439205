// The runner's output files: nothing visible until complete, and
// PNGs that decode back to the screen.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/png/png.h"
#include "tools/runner/runner.h"

namespace {

namespace fs = std::filesystem;

// A fresh empty folder under the build tree, cleared of anything an earlier run left, so the entry
// counts below start from zero.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-output-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts direct entries only, files and folders alike.
size_t entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(RunnerOutput, FileAppearsOnlyWhenCommitted) {
    const fs::path dir = fresh_dir("commit");
    const fs::path target = dir / "out.bin";
    runner_file file;
    std::string error;
    ASSERT_TRUE(runner_file_open(file, target.string(), error)) << error;
    std::fputs("hello", file.stream);
    EXPECT_FALSE(fs::exists(target));  // only the temporary name so far
    // While the file is open, the folder holds exactly one entry, the temporary file, and not yet
    // the target name.
    EXPECT_EQ(entries(dir), 1u);
    ASSERT_TRUE(runner_file_commit(file, error)) << error;
    EXPECT_EQ(slurp(target), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(entries(dir), 1u);  // the temporary name is gone

    runner_file dropped;
    ASSERT_TRUE(runner_file_open(dropped, (dir / "dropped.bin").string(), error)) << error;
    std::fputs("half", dropped.stream);
    // Discarding removes the temporary file without ever creating dropped.bin, so out.bin stays
    // the only entry.
    runner_file_discard(dropped);
    EXPECT_EQ(entries(dir), 1u);
    EXPECT_FALSE(fs::exists(dir / "dropped.bin"));

    runner_file nowhere;
    // Opening under a folder that does not exist fails at open time, and the error names the full
    // target path.
    EXPECT_FALSE(runner_file_open(nowhere, (dir / "missing" / "x.bin").string(), error));
    EXPECT_NE(error.find("cannot write " + (dir / "missing" / "x.bin").string()), std::string::npos) << error;
}

// Decodes a PNG with libpng into 8-bit RGB.
std::vector<uint8_t> decode_png(const fs::path& path, uint32_t& width, uint32_t& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    // Asking for PNG_FORMAT_RGB makes libpng convert whatever the file stores to three 8-bit
    // channels, so PNG_IMAGE_SIZE comes to width * height * 3.
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A failed decode returns an empty vector, which the caller's size check turns into a failure
    // before any indexing.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    width = image.width;
    height = image.height;
    return pixels;
}

// One checked pixel: index is y * 320 + x, rgb565 is the value written there, and r, g, b are the
// channels expected back.
struct pixel_case {
    const char* name;
    int index;
    uint16_t rgb565;
    uint8_t r, g, b;
};

TEST(RunnerOutput, PngHoldsTheScreenAtEightBitsAChannel) {
    // Full scale stays full scale; middle values repeat their top bits
    // (0x10 -> 0x84, 0x20 -> 0x82).
    const pixel_case cases[] = {
        {"black, first pixel", 0, 0x0000, 0, 0, 0},
        {"white", 1, 0xFFFF, 255, 255, 255},
        {"red", 2, 0xF800, 255, 0, 0},
        {"green", 3, 0x07E0, 0, 255, 0},
        {"blue", 4, 0x001F, 0, 0, 255},
        {"grey", 320 * 120 + 160, 0x8410, 0x84, 0x82, 0x84},
        {"lowest step", 321, 0x0821, 0x08, 0x04, 0x08},
        {"last pixel", 320 * 240 - 1, 0xF81F, 255, 0, 255},
    };
    // Static, so the buffer starts all zero (black) and stays off the stack; only the case indices
    // are set.
    static uint16_t screen[320 * 240];
    // Worked grey case: 0x8410 splits into red 0x10, green 0x20 and blue 0x10; red widens as 0x10
    // << 3 | 0x10 >> 2 = 0x84, and green as 0x20 << 2 | 0x20 >> 4 = 0x82.
    for (const pixel_case& c : cases) screen[c.index] = c.rgb565;

    const fs::path dir = fresh_dir("png");
    runner_file file;
    std::string error;
    ASSERT_TRUE(runner_file_open(file, (dir / "s.png").string(), error)) << error;
    ASSERT_TRUE(png_write_rgb565(file.stream, screen, 320, 240, error)) << error;
    ASSERT_TRUE(runner_file_commit(file, error)) << error;

    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> rgb = decode_png(dir / "s.png", w, h);
    ASSERT_EQ(rgb.size(), 320u * 240u * 3u);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgb[3 * c.index + 0], c.r);
        EXPECT_EQ(rgb[3 * c.index + 1], c.g);
        EXPECT_EQ(rgb[3 * c.index + 2], c.b);
    }
    // Byte 15 is the red channel of pixel 5, which no case sets.
    EXPECT_EQ(rgb[3 * 5], 0);  // untouched pixels stay black
}

}  // namespace
