// afterglow: the emulator. With no arguments it runs the built-in system
// ROM with the cartridge slot empty; given a file, that cartridge in the
// slot; given --system FILE, that 8,192-byte system ROM image in place of
// the built-in one. Runs until the window is closed or Escape is pressed. A
// wrong option or image stops it before any window opens, with a message
// and exit status 2.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/loop.h"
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
    "Usage: afterglow [OPTION]... [CARTRIDGE]\n"
    "Emulates the vector console. Without CARTRIDGE it runs the built-in system ROM\n"
    "and its game, MOONDROP; with it, that cartridge image (1 to 65,536 bytes; over\n"
    "32,768, two banks that the cartridge switches) in the console's cartridge slot.\n"
    "\n"
    "  --system FILE     run this 8,192-byte system ROM image instead of the built-in one\n"
    "  --fullscreen      start in full screen\n"
    "  --exact           start with the exact 320x240 picture, enlarged\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "Keys:\n";

constexpr const char* usage_end =
    "A game controller's d-pad and A B X Y work as the arrow keys and A S D F; its\n"
    "left stick moves the joystick in proportion (the d-pad wins for the axis it holds).\n"
    "The first game controller plugged in is the first controller, the second one the\n"
    "second controller (as I J K L and Q W E R), with its stick as analog.\n"
    "Dropping a cartridge file on the window puts it in the slot and starts afresh.\n"
    "States are kept in $XDG_DATA_HOME/afterglow/states (~/.local/share/afterglow/states).\n"
    "\n"
    "A missing, unreadable or wrongly sized system ROM image or cartridge, or an\n"
    "unknown option, stops the program before it opens a window, with exit status 2.\n";

[[noreturn]] void refuse(const std::string& message, bool hint) {
    std::fprintf(stderr, "afterglow: %s\n", message.c_str());
    if (hint) std::fprintf(stderr, "Try 'afterglow --help'.\n");
    std::exit(EXIT_BAD_INPUT);
}

}  // namespace

int main(int argc, char** argv) {
    std::string rom_path, cartridge_path;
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
        else if (!options_done && (arg == "--system" || arg.rfind("--system=", 0) == 0)) {
            std::string value;
            if (arg == "--system") {
                if (i + 1 >= argc) refuse("--system needs a file name", true);
                value = argv[++i];
            } else {
                value = arg.substr(9);
            }
            if (value.empty()) refuse("--system needs a file name", true);
            if (!rom_path.empty()) refuse("--system given twice", true);
            rom_path = value;
        }
        else if (!options_done && arg.size() > 1 && arg[0] == '-') refuse("unknown option '" + arg + "'", true);
        else if (!cartridge_path.empty())
            refuse("more than one cartridge given ('" + cartridge_path + "' and '" + arg + "')", true);
        else cartridge_path = arg;
    }
    if (!rom_path.empty()) {
        std::vector<uint8_t> image;
        std::string error;
        if (!rom_image_read(rom_path, image, error)) refuse(error, false);
        frontend_use_rom(image);
    }
    if (!cartridge_path.empty()) {
        std::vector<uint8_t> image;
        std::string error;
        if (!rom_image_read(cartridge_path, image, error, rom_image_kind::cartridge)) refuse(error, false);
        frontend_insert_cartridge(image, std::filesystem::path(cartridge_path).filename().string());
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
