// The runner's readers of people's files, run on one untrusted input each:
// the input script parser and the loader of system ROM images and cartridges. The libFuzzer targets and
// the regression test that replays their findings share this code, so that a
// saved input reproduces exactly what the fuzzer saw.
//
// Each function returns what went wrong beyond what the sanitizers see (a
// result that breaks the reader's own promises), or an empty string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/platform.h"
#include "frontend/rom_image.h"
#include "tools/runner/runner.h"

// The whole input is the script's text.
inline std::string fuzz_input_script(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<script_change> changes;
    script_error error{};
    const bool ok = script_parse(text, changes, error);
    if (!ok) {
        int lines = 1;
        for (char c : text) lines += c == '\n';
        if (error.line < 1 || error.line > lines) return "error on line " + std::to_string(error.line) + " of " + std::to_string(lines);
        if (error.message.empty()) return "error without a message";
        return "";
    }
    constexpr uint32_t all_buttons =
        BUTTON_UP | BUTTON_DOWN | BUTTON_LEFT | BUTTON_RIGHT | BUTTON_1 | BUTTON_2 | BUTTON_3 | BUTTON_4;
    uint32_t last = 0;
    for (const script_change& c : changes) {
        if (c.frame <= last) return "frame " + std::to_string(c.frame) + " after frame " + std::to_string(last);
        if (c.mask & ~all_buttons) return "mask with bits outside the controls";
        for (int32_t pot : {c.pot_x, c.pot_y})
            if (pot != SCRIPT_NO_POT && (pot < 0 || pot > 255)) return "a pot value outside 0-255";
        last = c.frame;
        if (script_mask_at(changes, c.frame) != c.mask) return "the mask held at a change's own frame differs";
    }
    return "";
}

// One file through the bounded loader as `kind`, read through a memory
// stream as the runner reads the file.
inline std::string fuzz_load(const uint8_t* data, size_t size, rom_image_kind kind, std::vector<uint8_t>& image,
                             bool& ok) {
    // fmemopen refuses a zero-length buffer; an empty file reads as one byte
    // of room with nothing in it.
    static const uint8_t nothing = 0;
    FILE* in = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(const_cast<uint8_t*>(&nothing), 1, "r");
    if (!in) return "fmemopen failed";
    if (!size) std::fgetc(in);  // leave nothing to read
    std::string error;
    ok = rom_image_load(in, "fuzz.bin", image, error, kind);
    std::fclose(in);
    const bool fits = kind == rom_image_kind::system ? size == SYSTEM_ROM_SIZE : size >= 1 && size <= CARTRIDGE_IMAGE_MAX;
    if (ok != fits) return "accepted or refused against its size: " + error;
    if (!ok) {
        if (!image.empty()) return "a refused image left bytes behind";
        if (error.find("fuzz.bin") == std::string::npos) return "message without the file name: " + error;
        return "";
    }
    if (image.size() != size || std::memcmp(image.data(), data, size) != 0) return "image differs from the file";
    return "";
}

// The whole input is the content of the file given to --rom, and then to
// --cart. An image the loader accepts is installed and the machine started
// on it, as the runner does.
inline std::string fuzz_rom_loader(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rom;
    bool ok = false;
    std::string fault = fuzz_load(data, size, rom_image_kind::system, rom, ok);
    if (!fault.empty()) return "as a system ROM: " + fault;
    if (ok) {
        machine_use_rom(rom.data());
        machine_init();
        machine_use_rom(nullptr);
        if (std::memcmp(&address_space[SYSTEM_ROM_BASE], data, SYSTEM_ROM_SIZE) != 0) return "machine holds another image";
        // The CPU starts where the image's reset vector (its last two bytes) points.
        if (cpu.pc != ((data[SYSTEM_ROM_SIZE - 2] << 8) | data[SYSTEM_ROM_SIZE - 1]))
            return "CPU did not start at the reset vector";
    }

    std::vector<uint8_t> cartridge;
    fault = fuzz_load(data, size, rom_image_kind::cartridge, cartridge, ok);
    if (!fault.empty()) return "as a cartridge: " + fault;
    if (!ok) return "";
    if (!machine_insert_cartridge(cartridge.data(), cartridge.size())) return "the slot refused a checked cartridge";
    machine_init();
    machine_remove_cartridge();
    // The slot: the cartridge's first bank, then zeros to the end of the area.
    const size_t shown = size < CARTRIDGE_AREA_SIZE ? size : CARTRIDGE_AREA_SIZE;
    if (std::memcmp(&address_space[CARTRIDGE_BASE], data, shown) != 0) return "the slot holds another cartridge";
    for (size_t a = shown; a < CARTRIDGE_AREA_SIZE; ++a)
        if (address_space[CARTRIDGE_BASE + a] != 0) return "the slot is not zero past the cartridge's end";
    return "";
}
