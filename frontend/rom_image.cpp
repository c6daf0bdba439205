#include "frontend/rom_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "hardware/bus.h"

std::string rom_image_check(const std::string& name, size_t size) {
    if (size == SYSTEM_ROM_SIZE) return "";
    return "ROM image " + name + " is " + std::to_string(size) + " bytes; a system ROM image must be exactly " +
           std::to_string(SYSTEM_ROM_SIZE) + " bytes";
}

namespace {

// "N bytes" for a file read in full, or the size the file system gives for
// one cut at the bound (nothing more precise for a device or a pipe).
std::string size_text(FILE* in, size_t read, bool over) {
    if (!over) return std::to_string(read) + " bytes";
    struct stat info;
    if (fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode)) return std::to_string(info.st_size) + " bytes";
    return "more than " + std::to_string(SYSTEM_ROM_SIZE) + " bytes";
}

}  // namespace

bool rom_image_load(FILE* in, const std::string& name, std::vector<uint8_t>& image, std::string& error) {
    image.clear();
    // One byte past an image tells "exactly an image" from "more".
    std::vector<uint8_t> bytes(SYSTEM_ROM_SIZE + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, in);
        if (n == 0) break;
        got += n;
    }
    if (std::ferror(in)) {
        error = "cannot read ROM image " + name + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    const bool over = got > SYSTEM_ROM_SIZE;
    if (over || got != SYSTEM_ROM_SIZE) {
        error = "ROM image " + name + " is " + size_text(in, got, over) + "; a system ROM image must be exactly " +
                std::to_string(SYSTEM_ROM_SIZE) + " bytes";
        return false;
    }
    bytes.resize(SYSTEM_ROM_SIZE);
    image = std::move(bytes);
    return true;
}

bool rom_image_read(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read ROM image " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool loaded = rom_image_load(in, path, bytes, error);
    std::fclose(in);
    if (!loaded) return false;
    image = std::move(bytes);
    return true;
}
