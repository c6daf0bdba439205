// System ROM images from files: the one check every way of choosing an image
// goes through (the desktop's command line and dropped files, the browser's
// file picker, the headless runner's --rom), so that all of them accept the
// same files and say the same thing about the others.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

// "" when `size` bytes make a system ROM image; otherwise the message,
// naming the image as `name`.
std::string rom_image_check(const std::string& name, size_t size);

// Reads and checks an image from `in`, opened from `name`: never more than
// one byte past an image's size, so a device or a huge file given by mistake
// (/dev/zero) is refused at once. On failure `image` is left empty and
// `error` names the file and what is wrong (unreadable, or its size).
bool rom_image_load(FILE* in, const std::string& name, std::vector<uint8_t>& image, std::string& error);

// Reads and checks the image at `path`. On failure `image` is left as it was
// and `error` says what is wrong (an unreadable file, a directory, a wrong size).
bool rom_image_read(const std::string& path, std::vector<uint8_t>& image, std::string& error);
