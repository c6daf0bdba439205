// Reading the programs a user hands the runner for --cpu: read through a
// bound, so that a device or a huge file given by mistake (--cpu /dev/zero)
// is refused after 64 KiB instead of filling memory, and checked before the
// machine takes them. ROM images go through frontend/rom_image.h.
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "hardware/bus.h"
#include "tools/runner/runner.h"

bool runner_read_stream(FILE* in, size_t limit, std::vector<uint8_t>& bytes, bool& over_limit, int& error_number) {
    bytes.clear();
    over_limit = false;
    error_number = 0;
    uint8_t chunk[16384];
    for (;;) {
        // One byte past the limit tells "exactly the limit" from "more".
        const size_t room = limit + 1 - bytes.size();
        const size_t n = std::fread(chunk, 1, room < sizeof chunk ? room : sizeof chunk, in);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > limit) {
            bytes.resize(limit);
            over_limit = true;
            return true;
        }
        if (n == 0) break;
    }
    if (std::ferror(in)) {
        error_number = errno ? errno : EIO;
        return false;
    }
    return true;
}

namespace {

// "N bytes" for a file read in full, or the size the file system gives for
// one that was cut at the limit (nothing more precise for a device or pipe).
std::string size_text(FILE* in, const std::vector<uint8_t>& bytes, bool over_limit, size_t limit) {
    if (!over_limit) return std::to_string(bytes.size()) + " bytes";
    struct stat info;
    if (fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode)) return std::to_string(info.st_size) + " bytes";
    return "more than " + std::to_string(limit) + " bytes";
}

}  // namespace

bool runner_load_program(FILE* in, const std::string& path, uint16_t load, std::vector<uint8_t>& program,
                         std::string& error) {
    const size_t room = ADDRESS_SPACE_SIZE - load;
    bool over = false;
    int error_number = 0;
    if (!runner_read_stream(in, room, program, over, error_number)) {
        error = "cannot read program " + path + ": " + std::strerror(error_number);
        program.clear();
        return false;
    }
    if (program.empty()) {
        error = "program " + path + " is empty";
        return false;
    }
    if (over) {
        error = "program " + path + " is " + size_text(in, program, over, room) +
                " and does not fit between its load address and 0xFFFF";
        program.clear();
        return false;
    }
    return true;
}
