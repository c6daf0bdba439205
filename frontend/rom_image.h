// System ROM images and cartridge images from files: the one bounded loader
// every way of choosing an image goes through (the desktop's command line
// and dropped files, the browser's file picker, the headless runner's --rom
// and --cart), so that all of them accept the same files and say the same
// thing about the others.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

// What a file is taken as: its size rule and what messages call it.
enum class rom_image_kind : uint8_t {
    system,     // exactly 8,192 bytes, at 0xE000-0xFFFF
    cartridge,  // 1 to 65,536 bytes, in the slot from 0x0000 (over 32,768: two banks)
};

// "" when `size` bytes make an image of `kind`; otherwise the message,
// naming the image as `name`.
std::string rom_image_check(const std::string& name, size_t size, rom_image_kind kind = rom_image_kind::system);

// Reads and checks an image from `in`, opened from `name`: never more than
// one byte past the largest image of `kind`, so a device or a huge file
// given by mistake (/dev/zero) is refused at once. On failure `image` is
// left empty and `error` names the file and what is wrong (unreadable, or
// its size).
bool rom_image_load(FILE* in, const std::string& name, std::vector<uint8_t>& image, std::string& error,
                    rom_image_kind kind = rom_image_kind::system);

// Reads and checks the image at `path`. On failure `image` is left as it was
// and `error` says what is wrong (a missing or unreadable file, a directory,
// a wrong size).
bool rom_image_read(const std::string& path, std::vector<uint8_t>& image, std::string& error,
                    rom_image_kind kind = rom_image_kind::system);
