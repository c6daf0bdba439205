// The save-state loader on untrusted bytes, shared by the libFuzzer target
// and the regression test that replays its findings.
//
// An input that starts with a state's magic is taken as a whole file, as a
// person might hand one over (damaged, cut short, of another version). Any
// other input is taken as a payload and sealed with a right header and
// checksum for the running image, so that the search reaches the checks of
// the fields behind the checksum: a value no machine can hold must be
// refused there, not crash the frames after it.
//
// The loader promises: a refused file leaves the machine exactly as it was;
// an accepted one runs on without a fault (the sanitizers watch the frames
// after it). The function returns what broke a promise, or "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "frontend/crc32.h"
#include "frontend/frontend.h"
#include "frontend/state.h"
#include "platform/headless.h"

inline std::vector<uint8_t> fuzz_state_file(const uint8_t* data, size_t size) {
    if (size >= sizeof STATE_MAGIC && std::memcmp(data, STATE_MAGIC, sizeof STATE_MAGIC) == 0)
        return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> file(STATE_HEADER_BYTES);
    auto put = [&file](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memcpy(file.data(), STATE_MAGIC, sizeof STATE_MAGIC);
    put(8, STATE_FORMAT_VERSION, 4);
    put(12, size, 4);
    put(16, state_rom_hash(machine_rom()), 8);
    put(24, STATE_NO_CARTRIDGE, 8);
    file.insert(file.end(), data, data + size);
    const uint32_t crc = crc32_of_bytes(file.data(), file.size());
    file.resize(file.size() + 4);
    put(file.size() - 4, crc, 4);
    return file;
}

inline std::string fuzz_state_loader(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        headless_set_ticks(0);
        frontend_startup();
        started = true;
    }
    // Each input starts from the same machine: a fresh start, a few frames in.
    frontend_reset();
    for (int i = 0; i < 3; ++i) frontend_frame();

    const std::vector<uint8_t> file = fuzz_state_file(data, size);
    state_record before{};
    state_capture(before);
    const std::vector<uint8_t> before_bytes = state_encode(before, 0);

    std::string error;
    if (!state_load_bytes(file.data(), file.size(), error)) {
        if (error.empty()) return "refused without a message";
        state_record after{};
        state_capture(after);
        if (state_encode(after, 0) != before_bytes) return "a refused state changed the machine (" + error + ")";
        return "";
    }
    // Accepted: the machine runs on from it, sound included.
    int16_t sound[2 * 882];
    for (int i = 0; i < 3; ++i) {
        frontend_frame();
        headless_render_sound(sound, 882);
    }
    return "";
}
