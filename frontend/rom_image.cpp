#include "frontend/rom_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "hardware/machine.h"

namespace {

// The largest file of a kind that is still an image.
size_t largest(rom_image_kind kind) {
    return kind == rom_image_kind::system ? SYSTEM_ROM_SIZE : CARTRIDGE_IMAGE_MAX;
}

// What a message calls the file.
const char* noun(rom_image_kind kind) { return kind == rom_image_kind::system ? "ROM image" : "cartridge"; }

// The size rule, said after "is N bytes; " (an empty cartridge is said otherwise).
std::string rule(rom_image_kind kind) {
    if (kind == rom_image_kind::system)
        return "a system ROM image must be exactly " + std::to_string(SYSTEM_ROM_SIZE) + " bytes";
    return "the cartridge slot takes at most " + std::to_string(CARTRIDGE_IMAGE_MAX) + " bytes (two banks of " +
           std::to_string(CARTRIDGE_AREA_SIZE) + ")";
}

bool fits(rom_image_kind kind, size_t size) {
    return kind == rom_image_kind::system ? size == SYSTEM_ROM_SIZE : size >= 1 && size <= CARTRIDGE_IMAGE_MAX;
}

std::string size_message(rom_image_kind kind, const std::string& name, const std::string& size_text, size_t size) {
    if (kind == rom_image_kind::cartridge && size == 0) return std::string(noun(kind)) + " " + name + " is empty";
    return std::string(noun(kind)) + " " + name + " is " + size_text + "; " + rule(kind);
}

// "N bytes" for a file read in full, or the size the file system gives for
// one cut at the bound (nothing more precise for a device or a pipe).
std::string size_text(FILE* in, size_t read, bool over, size_t bound) {
    if (!over) return std::to_string(read) + " bytes";
    struct stat info;
    if (fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode)) return std::to_string(info.st_size) + " bytes";
    return "more than " + std::to_string(bound) + " bytes";
}

}  // namespace

std::string rom_image_check(const std::string& name, size_t size, rom_image_kind kind) {
    if (fits(kind, size)) return "";
    return size_message(kind, name, std::to_string(size) + " bytes", size);
}

bool rom_image_load(FILE* in, const std::string& name, std::vector<uint8_t>& image, std::string& error,
                    rom_image_kind kind) {
    image.clear();
    const size_t bound = largest(kind);
    // One byte past the largest image tells "an image" from "more".
    std::vector<uint8_t> bytes(bound + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, in);
        if (n == 0) break;
        got += n;
    }
    if (std::ferror(in)) {
        error = "cannot read " + std::string(noun(kind)) + " " + name + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    const bool over = got > bound;
    if (over || !fits(kind, got)) {
        error = size_message(kind, name, size_text(in, got, over, bound), got);
        return false;
    }
    bytes.resize(got);
    image = std::move(bytes);
    return true;
}

bool rom_image_read(const std::string& path, std::vector<uint8_t>& image, std::string& error, rom_image_kind kind) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + std::string(noun(kind)) + " " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool loaded = rom_image_load(in, path, bytes, error, kind);
    std::fclose(in);
    if (!loaded) return false;
    image = std::move(bytes);
    return true;
}
