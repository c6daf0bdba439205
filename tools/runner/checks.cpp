#include "tools/runner/checks.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <tuple>

#include "cpu/cpu.h"
#include "frontend/frontend.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/via.h"
#include "tools/runner/code_labels.h"
#include "tools/runner/runner.h"
#include "tools/runner/support.h"

namespace {

// ---------------------------------------------------------------------------
// What the checks hold the program to.

constexpr uint32_t FRAME_BUDGET = 30000;      // cycles of a frame at 1.5 MHz, 50 a second
constexpr uint16_t EXEC_RAM_FIRST = 0xC000;   // the RAM the executive keeps ...
constexpr uint16_t EXEC_RAM_LAST = 0xC0FF;    // ... up to the cartridge's at $C100
constexpr uint16_t CART_AREA_END = 0x8000;
// The system ROM's end-of-frame poll: the read of the flags, then the branch
// back to it (VIA_WAIT_LOOP_PC); leaving them ends the wait.
constexpr uint16_t POLL_READ_PC = VIA_WAIT_LOOP_PC - 2;

// The routine table's documented ranges, one row an argument. An argument
// is a register or a byte of the record X points to; a tune is checked by
// check_tune. Adjust here when the documents change.
enum class arg_from : uint8_t { a, b, x_byte, bcd_d, bcd_score_x, tune_x };
struct arg_range {
    uint16_t entry;
    arg_from from;
    uint8_t offset;  // x_byte: the record's byte
    int low, high;
    const char* what;
};
constexpr arg_range ranges[] = {
    {0xE017, arg_from::a, 0, 0x00, 0x7F, "A (the brightness)"},
    {0xE01A, arg_from::b, 0, 0x00, 0x7F, "B (the brightness)"},
    {0xE02F, arg_from::tune_x, 0, 0, 48, "the tune at X"},
    {0xE032, arg_from::a, 0, 0, 2, "A (the channel)"},
    {0xE032, arg_from::x_byte, 2, 0, 31, "the effect's noise period (X+2)"},
    {0xE032, arg_from::x_byte, 3, 0, 16, "the effect's volume (X+3)"},
    {0xE032, arg_from::x_byte, 6, 0, 15, "the effect's envelope shape (X+6)"},
    {0xE032, arg_from::x_byte, 7, 1, 254, "the effect's frames (X+7)"},
    {0xE035, arg_from::a, 0, 0, 2, "A (the channel)"},
    {0xE03E, arg_from::bcd_d, 0, 0, 9, "D (the points, BCD)"},
    {0xE03E, arg_from::bcd_score_x, 0, 0, 9, "the score at X (BCD)"},
    {0xE041, arg_from::bcd_score_x, 0, 0, 9, "the score at X (BCD)"},
    {0xE044, arg_from::a, 0, 0, 63, "A (the angle)"},
    {0xE047, arg_from::a, 0, 0, 63, "A (the angle)"},
};
constexpr int TUNE_NOTE_LAST = 48;   // D#6; 0 is a rest
constexpr int TUNE_VOLUME_LAST = 15;
constexpr uint8_t TUNE_LOOP = 0xFF, TUNE_END = 0xFE;
constexpr int TUNE_PAIRS_SCANNED = 512;  // a channel's data looked at, at most

// ---------------------------------------------------------------------------

struct checks_state {
    bool attached = false;
    bool enabled = false;
    bool fired = false;
    size_t cartridge_size = 0;
    runner_symbols symbols;
    frame_instruction_hook chained = nullptr;
    cpu_access_hook chained_access = nullptr;
    beam_segment_observer chained_sink = nullptr;

    uint32_t frames_seen = 0;       // frontend_frame_count() when cycles_before_frame was last brought up
    uint64_t cycles_before_frame = 0;
    uint64_t now = 0;               // cycles of the run before the instruction about to run

    uint16_t insn_pc = 0;           // the instruction now running
    bool insn_outside_rom = false;
    uint16_t last_outside_pc = 0;   // the last instruction run outside the system ROM
    bool outside_ran = false;       // some instruction ran outside the system ROM
    bool in_bad_place = false;      // the PC is where code should not be

    bool waiting = false;           // inside the end-of-frame poll
    bool frame_began = false;       // frame_start known
    uint64_t frame_start = 0;       // where the frame after the last wait began
    bool outside_in_frame = false;  // cartridge code ran in this frame

    uint8_t ram_written[RAM_SIZE / 8] = {};  // RAM bytes the program has stored
    std::set<std::tuple<int, uint16_t, uint16_t>> said;  // (kind, PC, detail) reported already
};

checks_state ck;

uint32_t frame_now() { return frontend_frame_count() + 1; }

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
    ck.fired = true;
    std::printf("check: frame %u, ", frame_now());
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

// Once for each (kind, PC, detail): a loop that repeats a mistake is one line.
bool first_time(int kind, uint16_t pc, uint16_t detail) { return ck.said.insert({kind, pc, detail}).second; }

std::string where(uint16_t pc) { return "PC " + code_address(ck.symbols, pc); }

// The PC as the author knows it: the instruction, and when it is the
// executive's working for the cartridge, the cartridge's last instruction.
std::string where_called(uint16_t pc) {
    std::string text = where(pc);
    if (pc >= SYSTEM_ROM_BASE && ck.outside_ran) text += " called from " + code_address(ck.symbols, ck.last_outside_pc);
    return text;
}

bool in_rom(uint16_t pc) { return pc >= SYSTEM_ROM_BASE; }

// What a place that holds no code is, or nullptr for a place that may.
const char* no_code_at(uint16_t pc) {
    if (pc < CART_AREA_END) return pc < ck.cartridge_size ? nullptr : "empty space past the cartridge";
    if (pc < RAM_BASE) return "empty space";
    if (pc < IO_BASE) {
        const unsigned offset = pc - RAM_BASE;
        return (ck.ram_written[offset / 8] >> (offset % 8)) & 1 ? nullptr : "RAM that holds no code the program put there";
    }
    if (pc < SYSTEM_ROM_BASE) return "the VIA's registers";
    return nullptr;
}

// ---------------------------------------------------------------------------

void check_range(const arg_range& r, uint16_t caller) {
    const uint8_t* m = address_space;
    auto out = [&](int value) {
        if (first_time(3, caller, static_cast<uint16_t>(r.entry ^ (&r - ranges) << 8)))
            report("%s: %s with %s = %d, outside %d-%d", where(caller).c_str(), code_table_name(r.entry), r.what,
                   value, r.low, r.high);
    };
    switch (r.from) {
    case arg_from::a:
        if (cpu.a < r.low || cpu.a > r.high) out(cpu.a);
        return;
    case arg_from::b:
        if (cpu.b < r.low || cpu.b > r.high) out(cpu.b);
        return;
    case arg_from::x_byte: {
        const uint8_t v = m[static_cast<uint16_t>(cpu.x + r.offset)];
        if (v < r.low || v > r.high) out(v);
        return;
    }
    case arg_from::bcd_d:
    case arg_from::bcd_score_x: {
        const int count = r.from == arg_from::bcd_d ? 2 : 3;
        for (int i = 0; i < count; ++i) {
            const uint8_t v = r.from == arg_from::bcd_d ? (i ? cpu.b : cpu.a) : m[static_cast<uint16_t>(cpu.x + i)];
            if ((v >> 4) > 9 || (v & 0x0F) > 9) {
                if (first_time(3, caller, static_cast<uint16_t>(r.entry ^ (&r - ranges) << 8)))
                    report("%s: %s with %s holding $%02X, not two decimal digits", where(caller).c_str(),
                           code_table_name(r.entry), r.what, v);
                return;
            }
        }
        return;
    }
    case arg_from::tune_x:
        for (int channel = 0; channel < 3; ++channel) {
            const uint16_t entry = static_cast<uint16_t>(cpu.x + 3 * channel);
            const uint8_t volume = m[static_cast<uint16_t>(entry + 2)];
            uint16_t data = static_cast<uint16_t>(m[entry] << 8 | m[static_cast<uint16_t>(entry + 1)]);
            const char name = static_cast<char>('A' + channel);
            if (volume > TUNE_VOLUME_LAST) {
                if (first_time(3, caller, static_cast<uint16_t>(0x100 + channel)))
                    report("%s: ex_tune with channel %c's volume = %d, outside 0-%d", where(caller).c_str(), name,
                           volume, TUNE_VOLUME_LAST);
            }
            // Channel data at 0: the channel stays silent.
            for (int pair = 0; data && pair < TUNE_PAIRS_SCANNED; ++pair, data = static_cast<uint16_t>(data + 2)) {
                const uint8_t note = m[data];
                if (note == TUNE_LOOP || note == TUNE_END) break;
                if (note > TUNE_NOTE_LAST) {
                    if (first_time(3, caller, static_cast<uint16_t>(0x200 + channel)))
                        report("%s: ex_tune with channel %c's note at $%04X = %d, outside 0-%d (0 a rest)",
                               where(caller).c_str(), name, data, note, TUNE_NOTE_LAST);
                    break;
                }
            }
        }
        return;
    }
}

void before_instruction(uint32_t frame_cycles) {
    if (frontend_frame_count() != ck.frames_seen) {
        ck.frames_seen = frontend_frame_count();
        ck.cycles_before_frame += frame_last.cycles;
        ck.outside_in_frame = false;
    }
    ck.now = ck.cycles_before_frame + frame_cycles;
    const uint16_t pc = cpu.pc;
    const uint16_t previous = ck.insn_pc;
    const bool came_from_outside = ck.insn_outside_rom;
    ck.insn_pc = pc;
    ck.insn_outside_rom = !in_rom(pc);
    if (ck.insn_outside_rom) {
        ck.last_outside_pc = pc;
        ck.outside_ran = ck.outside_in_frame = true;
    }

    // The end-of-frame poll: its first read ends the frame's work.
    if (pc == POLL_READ_PC || pc == VIA_WAIT_LOOP_PC) {
        if (!ck.waiting && pc == POLL_READ_PC) {
            ck.waiting = true;
            const uint64_t cycles = ck.now - ck.frame_start;
            if (ck.enabled && ck.frame_began && cycles > FRAME_BUDGET) {
                const uint16_t at = ck.outside_in_frame ? ck.last_outside_pc : pc;
                report("%s: the frame took %llu cycles, over the %u of a frame", where(at).c_str(),
                       static_cast<unsigned long long>(cycles), FRAME_BUDGET);
            }
        }
    } else if (ck.waiting) {
        ck.waiting = false;
        ck.frame_began = true;
        ck.frame_start = ck.now;
    }

    if (ck.enabled) {
        const char* place = no_code_at(pc);
        if (place && !ck.in_bad_place && first_time(2, pc, previous))
            report("%s: the program left the cartridge and the system ROM for %s, from %s", where(pc).c_str(), place,
                   code_address(ck.symbols, previous).c_str());
        ck.in_bad_place = place != nullptr;

        // A call of the table from the cartridge: the entry's arguments.
        if (came_from_outside && code_table_name(pc))
            for (const arg_range& r : ranges)
                if (r.entry == pc) check_range(r, previous);
    }
    if (ck.chained) ck.chained(frame_cycles);
}

void on_access(uint16_t address, uint8_t value, bool write) {
    if (write && (address >> 12) == 0xC) {
        const unsigned offset = address - RAM_BASE;
        ck.ram_written[offset / 8] |= static_cast<uint8_t>(1u << (offset % 8));
        if (ck.enabled && ck.insn_outside_rom && address >= EXEC_RAM_FIRST && address <= EXEC_RAM_LAST &&
            first_time(1, ck.insn_pc, address))
            report("%s: wrote $%02X to $%04X, in the RAM the executive keeps ($%04X-$%04X)", where(ck.insn_pc).c_str(),
                   value, address, EXEC_RAM_FIRST, EXEC_RAM_LAST);
    }
    if (ck.chained_access) ck.chained_access(address, value, write);
}

void on_stroke(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    if (ck.enabled && intensity != 0 && !beam_detail::on_screen(x1, y1) &&
        first_time(4, ck.insn_pc, ck.outside_ran ? ck.last_outside_pc : 0))
        report("%s: a stroke from X %d, Y %d ending off screen at X %d, Y %d (beam units; the screen is 0-%d by "
               "0-%d) was dropped",
               where_called(ck.insn_pc).c_str(), x0, y0, x1, y1, BEAM_X_LIMIT - 1, BEAM_Y_LIMIT - 1);
    if (ck.chained_sink) ck.chained_sink(x0, y0, x1, y1, intensity);
}

}  // namespace

void checks_attach(const std::vector<std::string>& symbols_paths, size_t cartridge_size, bool enabled,
                   bool state_loaded) {
    ck.symbols = code_load_symbols(symbols_paths);
    ck.cartridge_size = cartridge_size;
    ck.enabled = enabled;
    ck.frames_seen = frontend_frame_count();
    if (state_loaded)
        for (uint8_t& b : ck.ram_written) b = 0xFF;
    ck.chained = frame_trace_hook;
    frame_trace_hook = before_instruction;
    ck.chained_access = cpu_watch_hook;
    cpu_watch_hook = on_access;
    ck.chained_sink = beam_picture_sink;
    beam_picture_sink = on_stroke;
    ck.attached = true;
}

void checks_enable(bool on) { ck.enabled = on; }

bool checks_enabled() { return ck.enabled; }

int checks_exit_status(int status) { return status == RUNNER_EXIT_OK && ck.fired ? RUNNER_EXIT_CHECKS : status; }
