// Runs the open system ROM on the emulated console for the ROM's tests:
// the machine started as the front end starts it, one frame at a time,
// with the joystick and buttons held as a player would hold them, and the
// segments the beam draws collected for inspection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "hardware/frame.h"
#include "sound/psg.h"
#include "tools/asm/assembler.h"

// The ROM's own source assembled once, for its symbols (RAM variables,
// entry points) and its bytes.
inline const asm_result& rom_source() {
    static const asm_result result = [] {
        asm_options options;
        options.limit_range = true;
        options.origin = 0xE000;
        options.size = 0x2000;
        return asm_assemble_file(std::string(AFTERGLOW_SOURCE_DIR) + "/rom/main.asm", options);
    }();
    return result;
}

inline uint16_t rom_symbol(const std::string& name) {
    const auto& symbols = rom_source().symbols;
    auto it = symbols.find(name);
    return it == symbols.end() ? 0 : static_cast<uint16_t>(it->second);
}

struct rom_segment {
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
};

inline std::vector<rom_segment>& rom_segments() {
    static std::vector<rom_segment> segments;
    return segments;
}

inline void rom_collect_segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    rom_segments().push_back({x0, y0, x1, y1, intensity});
}

// Console buttons 1-4 as bits 0-3 (1 = held); pots 0-255, 128 centred.
struct rom_input {
    uint8_t buttons = 0;
    int32_t pot_x = 128;
    int32_t pot_y = 128;
};

inline constexpr uint8_t ROM_BUTTON_1 = 0x01;
inline constexpr uint8_t ROM_BUTTON_2 = 0x02;
inline constexpr uint8_t ROM_BUTTON_3 = 0x04;
inline constexpr uint8_t ROM_BUTTON_4 = 0x08;

// Power-on: the machine as machine_init leaves it, the segment log empty.
inline void rom_boot() {
    machine_use_rom(nullptr);
    machine_init();
    beam_observer = rom_collect_segment;
    rom_segments().clear();
}

// One frame with the given input; the segment log holds this frame's lines.
inline const frame_stats& rom_frame(const rom_input& in = {}) {
    rom_segments().clear();
    joy_pot_x = in.pot_x;
    joy_pot_y = in.pot_y;
    psg_set_port_a_input(static_cast<uint8_t>(0xF0 | (~in.buttons & 0x0F)));
    emulate_frame();
    return frame_last;
}

inline void rom_frames(int n, const rom_input& in = {}) {
    for (int i = 0; i < n; ++i) rom_frame(in);
}

// A RAM variable of the ROM, by its name in the source.
inline uint8_t rom_ram8(const std::string& name) { return address_space[rom_symbol(name)]; }
inline uint16_t rom_ram16(const std::string& name) {
    const uint16_t a = rom_symbol(name);
    return static_cast<uint16_t>(address_space[a] << 8 | address_space[a + 1]);
}
inline void rom_poke8(const std::string& name, uint8_t v) { address_space[rom_symbol(name)] = v; }
inline void rom_poke16(const std::string& name, uint16_t v) {
    const uint16_t a = rom_symbol(name);
    address_space[a] = static_cast<uint8_t>(v >> 8);
    address_space[a + 1] = static_cast<uint8_t>(v);
}

// Beam coordinates of a point given in the game's units (128 beam units,
// Y up, from the centre).
inline int32_t rom_beam_x(int units) { return BEAM_CENTER_X + units * 128; }
inline int32_t rom_beam_y(int units) { return BEAM_CENTER_Y - units * 128; }

// Segments of this frame lying wholly inside a box of beam coordinates.
inline int rom_segments_inside(int32_t x_lo, int32_t x_hi, int32_t y_lo, int32_t y_hi) {
    int n = 0;
    for (const rom_segment& s : rom_segments()) {
        if (s.x0 >= x_lo && s.x0 <= x_hi && s.x1 >= x_lo && s.x1 <= x_hi && s.y0 >= y_lo && s.y0 <= y_hi &&
            s.y1 >= y_lo && s.y1 <= y_hi)
            ++n;
    }
    return n;
}
