#include "frontend/rom_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hardware/bus.h"

std::string rom_image_check(const std::string& name, size_t size) {
    if (size == SYSTEM_ROM_SIZE) return "";
    return "ROM image " + name + " is " + std::to_string(size) + " bytes; a system ROM image must be exactly " +
           std::to_string(SYSTEM_ROM_SIZE) + " bytes";
}

bool rom_image_read(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    const std::string failure = "cannot read ROM image " + path + ": ";
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = failure + std::strerror(errno);
        return false;
    }
    // One byte more than an image holds tells a file that is too long
    // without reading all of it.
    std::vector<uint8_t> bytes;
    uint8_t chunk[SYSTEM_ROM_SIZE + 1];
    size_t n;
    size_t total = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        total += n;
        if (bytes.size() <= SYSTEM_ROM_SIZE) bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const bool failed = std::ferror(in) != 0;
    const int saved = errno;
    std::fclose(in);
    if (failed) {
        error = failure + std::strerror(saved);
        return false;
    }
    error = rom_image_check(path, total);
    if (!error.empty()) return false;
    image = std::move(bytes);
    return true;
}
