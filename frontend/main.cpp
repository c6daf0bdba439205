// afterglow: the emulator. With no arguments it runs the built-in system
// ROM; given a file, that 8,192-byte image instead. Runs until the window is
// closed or Escape is pressed. A wrong option or image stops it before any
// window opens, with a message and exit status 2.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/pass.h"
#include "frontend/rom_image.h"
#include "platform/keys.h"
#include "platform/platform.h"

#ifndef AFTERGLOW_VERSION
#define AFTERGLOW_VERSION "unknown"
#endif

namespace {

char stdout_buffer[1 << 16];

constexpr int EXIT_BAD_INPUT = 2;

constexpr const char* usage =
    "Usage: afterglow [OPTION]... [ROM.bin]\n"
    "Emulates the vector console. Without ROM.bin it runs the built-in system ROM\n"
    "and its game, MOONDROP; with it, that 8,192-byte system ROM image.\n"
    "\n"
    "  --fullscreen      start in full screen\n"
    "  --exact           start with the exact 320x240 picture, enlarged\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "Keys:\n";

constexpr const char* usage_end =
    "Dropping a ROM image file on the window starts it in place of the running one.\n"
    "States are kept in $XDG_DATA_HOME/afterglow/states (~/.local/share/afterglow/states).\n"
    "\n"
    "A missing, unreadable or wrongly sized ROM image or an unknown option stops\n"
    "the program before it opens a window, with exit status 2.\n";

[[noreturn]] void refuse(const std::string& message, bool hint) {
    std::fprintf(stderr, "afterglow: %s\n", message.c_str());
    if (hint) std::fprintf(stderr, "Try 'afterglow --help'.\n");
    std::exit(EXIT_BAD_INPUT);
}

}  // namespace

int main(int argc, char** argv) {
    std::string rom_path;
    bool fullscreen = false, exact = false, options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options_done && (arg == "-h" || arg == "--help")) {
            std::fputs(usage, stdout);
            for (const platform_key& k : platform_keys)
                if (k.help) std::printf("  %-18s%s\n", k.help_keys, k.help);
            std::fputs(usage_end, stdout);
            return 0;
        }
        if (!options_done && arg == "--version") {
            std::printf("afterglow %s\n", AFTERGLOW_VERSION);
            return 0;
        }
        if (!options_done && arg == "--fullscreen") fullscreen = true;
        else if (!options_done && arg == "--exact") exact = true;
        else if (!options_done && arg == "--") options_done = true;
        else if (!options_done && arg.size() > 1 && arg[0] == '-') refuse("unknown option '" + arg + "'", true);
        else if (!rom_path.empty()) refuse("more than one ROM image given ('" + rom_path + "' and '" + arg + "')", true);
        else rom_path = arg;
    }
    if (!rom_path.empty()) {
        std::vector<uint8_t> image;
        std::string error;
        if (!rom_image_read(rom_path, image, error)) refuse(error, false);
        frontend_use_rom(image);
    }
    if (fullscreen) platform_set_fullscreen(true);
    if (exact) platform_set_exact(true);

    // A program may print a line for every undefined opcode it meets, with no
    // limit. Fully buffered, even on a terminal, such a flood costs the
    // formatting and one write per 64 KiB instead of a write per line (about
    // ten times less on a terminal). The start-up lines and every timing
    // report are flushed as they are printed.
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    frontend_startup();
    for (;;) frontend_pass();
}
