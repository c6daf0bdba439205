// The debugger's session: where commands come from, when the machine stops,
// and what each command shows or changes.
#include "tools/runner/debugger.h"

#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#ifdef AFTERGLOW_RUNNER_LIBEDIT
#include <editline/readline.h>
#endif

#include "cpu/cpu.h"
#include "cpu/cpu_flat.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/machine.h"
#include "hardware/via.h"
#include "platform/headless.h"
#include "sound/psg.h"
#include "tools/disasm/disassembler.h"
#include "tools/png/png.h"
#include "tools/runner/checks.h"
#include "tools/runner/debug_command.h"
#include "tools/runner/runner_main.h"
#include "tools/runner/support.h"
#include "tools/runner/symbols.h"

namespace {

// How the machine runs after a command that runs it.
enum class run_mode {
    step,    // `step_left` more instructions, then stop
    next,    // until PC = next_return with S back at next_s
    finish,  // until a return instruction leaves S above finish_s
    go,      // until a breakpoint, a watchpoint or stop_after_frame
};

struct point {
    uint32_t id;
    bool watch;       // a watchpoint; otherwise a breakpoint at `first`
    uint16_t first;   // first address
    uint32_t count;   // addresses covered, 1-65,536
    uint8_t access;   // watchpoints: DEBUG_WATCH_READ and/or DEBUG_WATCH_WRITE
};

// One data access that met a watchpoint, kept until the instruction is over.
struct watch_hit {
    uint32_t id;
    uint16_t address;
    bool write;
    uint8_t old_value;  // writes: the byte before; reads: the byte read
    uint8_t new_value;  // writes: the byte written
};

struct debugger_state {
    bool active;      // --debug or --debug-script
    bool attached;    // hooks installed for this run
    bool cpu_mode;    // the CPU over flat memory instead of the console
    bool from_script; // commands from the --debug-script file
    bool terminal;    // commands typed at a terminal: no echo, errors do not count
    std::vector<std::string> script;
    size_t script_next;
    uint32_t errors;  // failed commands that count towards the exit status

    std::vector<point> points;
    uint32_t next_id;
    uint8_t break_map[65536];  // 1 where a breakpoint stands
    uint8_t watch_map[65536];  // DEBUG_WATCH_* bits of the watchpoints covering each address

    run_mode mode;
    uint64_t step_left;
    uint16_t next_return, next_s;
    uint16_t finish_s;
    uint32_t stop_after_frame;  // 0: none
    bool skip_break;            // do not stop at the breakpoint at skip_pc on resuming there
    uint16_t skip_pc;

    uint16_t insn_pc;        // the instruction now running (watchpoint reports)
    bool ran_return;         // the last instruction was RTS, RTI or PULS with PC
    std::vector<watch_hit> hits;

    uint32_t frame_now;            // frame of the next instruction, 1-based
    uint32_t last_frame;           // --frames
    uint64_t cycles_before_frame;  // cycles of the frames before frame_now
    uint64_t cycles_now;           // cycles of the run before the next instruction
    uint64_t cycles_at_stop;
    bool between_frames;           // stopped after a frame, before the next starts
    bool run_over;
    bool quit;
    bool started;  // the first stop, before the first instruction, is behind

    bool controls_held;            // an `input` command has taken over the controls
    script_change controls;  // what it holds (its frame unused)

    frame_instruction_hook chained;  // the trace, run after the debugger
    std::string last_line;           // repeated by an empty line at a terminal
};

debugger_state dbg;
runner_symbols symbols;

// Ctrl-C at a terminal stops a running machine at the next instruction
// instead of ending the program.
volatile std::sig_atomic_t interrupted = 0;
void on_interrupt(int) { interrupted = 1; }

// ---------------------------------------------------------------------------
// Output: everything goes to standard output, so that a transcript keeps
// commands, answers and the run's own lines in order.

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

bool command_error(const std::string& message) {
    say("error: %s\n", message.c_str());
    if (!dbg.terminal) ++dbg.errors;
    return false;
}

// ---------------------------------------------------------------------------
// Memory as the debugger sees it: without side effects, and the VIA's
// registers as a read would return them.

const uint8_t* memory() { return dbg.cpu_mode ? flat_memory : address_space; }

uint8_t peek(uint16_t address) {
    if (!dbg.cpu_mode && (address >> 12) == 0xD) return via_peek(address & 0x0F);
    return memory()[address];
}

// A store from the debugger: RAM, ROM and the empty areas take the byte as it
// is (so code can be patched); the VIA's registers take it as a CPU write.
void poke(uint16_t address, uint8_t value) {
    if (dbg.cpu_mode) flat_memory[address] = value;
    else machine_poke(address, value);
}

// ---------------------------------------------------------------------------
// Disassembly with labels.

std::string label_of(uint16_t address) {
    const char* name = runner_symbol_at(symbols, address);
    return name ? name : "";
}

std::string instruction_text(uint16_t pc, int* length = nullptr) {
    char text[64];
    const int n = disasm_instruction(memory(), pc, text, sizeof text);
    if (length) *length = n;
    return runner_symbolize(symbols, text);
}

// "E0A3  CC 75 30      LDD   #$7530", with "=>" before the instruction at PC.
void show_instruction(uint16_t pc, bool label_line) {
    int n = 0;
    const std::string text = instruction_text(pc, &n);
    const std::string label = label_of(pc);
    if (label_line && !label.empty()) say("%s:\n", label.c_str());
    char bytes[20] = "";
    for (int i = 0; i < n; ++i)
        std::snprintf(bytes + 3 * i, sizeof bytes - 3 * static_cast<size_t>(i), "%02X ",
                      memory()[static_cast<uint16_t>(pc + i)]);
    say("%s %04X  %-15s %s\n", pc == cpu.pc ? "=>" : "  ", pc, bytes, text.c_str());
}

// Where to start so that `before` whole instructions lead up to `pc`: the
// farthest start, up to five bytes an instruction back, whose decoding lands
// on `pc` exactly.
uint16_t start_before(uint16_t pc, int before) {
    for (int back = 5 * before; back > 0; --back) {
        uint16_t a = static_cast<uint16_t>(pc - back);
        std::vector<uint16_t> starts;
        while (static_cast<uint16_t>(pc - a) <= static_cast<uint16_t>(back) && a != pc) {
            starts.push_back(a);
            a = static_cast<uint16_t>(a + disasm_instruction(memory(), a, nullptr, 0));
        }
        if (a == pc && static_cast<int>(starts.size()) >= before)
            return starts[starts.size() - static_cast<size_t>(before)];
    }
    return pc;
}

// ---------------------------------------------------------------------------
// Registers.

std::string flags(uint8_t cc) {
    std::string f = "EFHINZVC";
    for (int bit = 0; bit < 8; ++bit)
        if (!(cc & (0x80 >> bit))) f[static_cast<size_t>(bit)] = '.';
    return f;
}

void show_registers() {
    const std::string label = label_of(cpu.pc);
    say("A=%02X B=%02X D=%04X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X (%s) PC=%04X%s%s\n", cpu.a, cpu.b,
        cpu.a << 8 | cpu.b, cpu.x, cpu.y, cpu.u, cpu.s, cpu.dp, cpu.cc, flags(cpu.cc).c_str(), cpu.pc,
        label.empty() ? "" : " ", label.c_str());
}

// ---------------------------------------------------------------------------
// Breakpoints and watchpoints.

void rebuild_maps() {
    std::memset(dbg.break_map, 0, sizeof dbg.break_map);
    std::memset(dbg.watch_map, 0, sizeof dbg.watch_map);
    for (const point& p : dbg.points) {
        if (!p.watch) {
            dbg.break_map[p.first] = 1;
            continue;
        }
        for (uint32_t i = 0; i < p.count; ++i) dbg.watch_map[static_cast<uint16_t>(p.first + i)] |= p.access;
    }
}

const char* access_name(uint8_t access) {
    if (access == DEBUG_WATCH_READ) return "read";
    if (access == DEBUG_WATCH_WRITE) return "write";
    return "access";
}

std::string address_text(uint16_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "$%04X", address);
    const std::string label = runner_symbol_near(symbols, address, 255);
    return label.empty() ? text : std::string(text) + " (" + label + ")";
}

void show_point(const point& p) {
    if (!p.watch) {
        say("%u: break at %s\n", p.id, address_text(p.first).c_str());
    } else if (p.count == 1) {
        say("%u: watch %s %s\n", p.id, access_name(p.access), address_text(p.first).c_str());
    } else {
        say("%u: watch %s %s-$%04X (%u bytes)\n", p.id, access_name(p.access), address_text(p.first).c_str(),
            static_cast<uint16_t>(p.first + p.count - 1), p.count);
    }
}

// cpu_watch_hook: notes each access that meets a watchpoint; the machine
// stops once the instruction is over.
void on_access(uint16_t address, uint8_t value, bool write) {
    const uint8_t kind = write ? DEBUG_WATCH_WRITE : DEBUG_WATCH_READ;
    if (!(dbg.watch_map[address] & kind)) return;
    uint8_t old_value = value;
    if (write) {
        // The VIA's counters may lag behind the CPU; its write would bring
        // them up to date at this very point anyway.
        if (!dbg.cpu_mode && (address >> 12) == 0xD) frame_sync();
        old_value = peek(address);
    }
    for (const point& p : dbg.points) {
        if (p.watch && (p.access & kind) && static_cast<uint16_t>(address - p.first) < p.count) {
            dbg.hits.push_back({p.id, address, write, old_value, value});
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The VIA, the beam and the sound generator, as people read them.

const char* mux_channel_name(int channel) {
    static const char* const names[] = {"Y rate (comparator: joystick X)", "zero reference (comparator: joystick Y)",
                                        "brightness", "none"};
    return names[channel & 3];
}

const char* sound_bus_name(uint8_t orb) {
    switch ((orb >> 3) & 3) {
    case 0: return "inactive";
    case 1: return "read";
    case 2: return "write";
    default: return "latch register";
    }
}

std::string ifr_bits(uint8_t ifr) {
    static const char* const names[] = {"CA2", "CA1", "SR", "CB2", "CB1", "T2", "T1", "IRQ"};
    std::string text;
    for (int bit = 7; bit >= 0; --bit)
        if (ifr & (1 << bit)) text += std::string(text.empty() ? "" : " ") + names[bit];
    return text.empty() ? "none" : text;
}

void show_via() {
    const uint8_t orb = via_peek(VIA_ORB);
    say("ORB  (0) $%02X  multiplexer %s, channel %d: %s; sound bus %s; comparator %s; RAMP %s\n", orb,
        (orb & VIA_PB_MUX_DISABLE) ? "off" : "on", (orb & VIA_PB_MUX_SELECT) >> 1,
        mux_channel_name((orb & VIA_PB_MUX_SELECT) >> 1), sound_bus_name(orb),
        (orb & VIA_PB_COMPARE) ? "1 (DAC below reference)" : "0", (orb & VIA_PB_RAMP) ? "1 (released)" : "0 (enabled)");
    say("ORA  (1) $%02X  DAC %d (signed %d); reads $%02X\n", via.ora, via.ora ^ 0x80,
        static_cast<int8_t>(via.ora), via_peek(VIA_ORA));
    say("DDRB (2) $%02X  DDRA (3) $%02X\n", via.ddrb, via.ddra);
    say("T1   (4-7) counter $%04X (%u)  latch $%04X (%u)  %s, %s, PB7 %s\n", via.t1_counter, via.t1_counter,
        via.t1_latch, via.t1_latch, via_t1_free_running(via.acr) ? "free-running" : "one-shot",
        via.t1_armed ? "armed" : "not armed",
        via_t1_pb7_output(via.acr) ? (via.t1_pb7 ? "high (ramp stopped)" : "low (ramp runs)") : "not driven");
    say("T2   (8-9) counter $%04X (%u)  latch $%04X  %s, %s\n", via.t2_counter, via.t2_counter, via.t2_latch,
        via_t2_pulse_counting(via.acr) ? "pulse counting" : "timed", via.t2_armed ? "armed" : "not armed");
    say("SR   (10)  $%02X  %u of 8 bits shifted, CB2 (BLANK) %u: beam %s\n", via.sr, via.sr_count, via.cb2_shift_out,
        via.cb2_shift_out ? "on" : "off");
    say("ACR  (11)  $%02X  timer 1 %s%s; timer 2 %s; shift register %s\n", via.acr,
        via_t1_free_running(via.acr) ? "free-running" : "one-shot", via_t1_pb7_output(via.acr) ? " on PB7" : "",
        via_t2_pulse_counting(via.acr) ? "pulse counting" : "timed",
        via_sr_out_system_clock(via.acr) ? "out under the system clock" : "off (or a mode not modelled)");
    say("PCR  (12)  $%02X  CA2 %s\n", via.pcr, via.ca2_level ? "high: ZERO released" : "low: ZERO asserted");
    say("IFR  (13)  $%02X  %s\n", via.ifr, ifr_bits(via.ifr).c_str());
    say("IER  (14)  $%02X  %s\n", via.ier, ifr_bits(via.ier & 0x7F).c_str());
}

const char* stepping_name() {
    const bool timer_ramp = !via_t1_free_running(via.acr) && via.t1_armed;
    if (via.ca2_level == 0 || (!timer_ramp && (via.orb & VIA_PB_RAMP))) return "idle (nothing integrates)";
    if (timer_ramp) return via.t1_pb7 ? "timer ramp, PB7 high (holding)" : "timer ramp, PB7 low (integrating)";
    return via_t1_pb7_output(via.acr) ? "port ramp, ACR bit 7 set (holding)" : "port ramp (integrating)";
}

void show_beam() {
    say("position  x %d y %d (beam units; pixel %d,%d)%s\n", beam.beam_x, beam.beam_y,
        beam.beam_x / BEAM_UNITS_PER_PIXEL, beam.beam_y / BEAM_UNITS_PER_PIXEL,
        (static_cast<uint32_t>(beam.beam_x) < static_cast<uint32_t>(BEAM_X_LIMIT) &&
         static_cast<uint32_t>(beam.beam_y) < static_cast<uint32_t>(BEAM_Y_LIMIT))
            ? ""
            : ", off screen");
    say("rates     dx %d dy %d (units a cycle, +x right, +y down)\n", beam.dx, beam.dy);
    say("DAC %d; sample/holds: Y %d, zero reference %d, brightness $%02X\n", beam.dac, beam.y_hold,
        beam.offset_hold, beam.brightness);
    say("comparator: reference %d, output %s\n", beam.compare_ref, beam.compare ? "1 (DAC below)" : "0");
    if (beam.segment_open) say("segment   open from x %d y %d\n", beam.segment_x0, beam.segment_y0);
    else say("segment   none open\n");
    say("ZERO %s, BLANK %s, RAMP %s; stepping: %s\n", via.ca2_level ? "released" : "asserted",
        via.cb2_shift_out ? "1 (beam on)" : "0 (beam off)", (via.orb & VIA_PB_RAMP) ? "1 (released)" : "0 (enabled)",
        stepping_name());
}

void show_psg() {
    say("registers ");
    for (int r = 0; r < 16; ++r) say(" %02X", static_cast<unsigned>(read_image[r] & 0xFF));
    say("  (latched: %u)\n", psg_latch);
    const psg_state s = psg_snapshot();
    for (int channel = 0; channel < 3; ++channel) {
        const int period = (s.regs[2 * channel] | (s.regs[2 * channel + 1] & 0x0F) << 8);
        const int amplitude = s.regs[PSG_AMPLITUDE_A + channel];
        const bool tone = !(s.regs[PSG_ENABLE] & (1 << channel)), noise = !(s.regs[PSG_ENABLE] & (8 << channel));
        char level[24];
        if (amplitude & PSG_AMPLITUDE_MODE) std::snprintf(level, sizeof level, "envelope");
        else std::snprintf(level, sizeof level, "%d", amplitude & 0x0F);
        say("channel %c  tone period %d (%.1f Hz) %s, noise %s, level %s\n", 'A' + channel, period,
            period ? PSG_CLOCK / (16.0 * period) : 0.0, tone ? "on" : "off", noise ? "on" : "off", level);
    }
    say("noise     period %d\n", s.regs[PSG_NOISE_PERIOD] & 0x1F);
    const int env_period = s.regs[PSG_ENVELOPE_FINE] | s.regs[PSG_ENVELOPE_COARSE] << 8;
    const int shape = s.regs[PSG_ENVELOPE_SHAPE] & 0x0F;
    say("envelope  period %d (%.2f Hz a cycle), shape %d (%s%s%s%s), step %d of 32, level %d%s\n", env_period,
        env_period ? PSG_CLOCK / (256.0 * env_period) : 0.0, shape, (shape & 8) ? "continue" : "-",
        (shape & 4) ? " attack" : " -", (shape & 2) ? " alternate" : " -", (shape & 1) ? " hold" : " -",
        31 - s.env_step, (s.env_step ^ s.env_attack) & 0x1F, s.env_holding ? ", holding" : "");
    say("buttons   %s%s%s%s (register 14 = $%02X)\n", (read_image[14] & 1) ? "" : "b1 ",
        (read_image[14] & 2) ? "" : "b2 ", (read_image[14] & 4) ? "" : "b3 ", (read_image[14] & 8) ? "" : "b4 ",
        static_cast<unsigned>(read_image[14] & 0xFF));
}

// ---------------------------------------------------------------------------
// Stopping.

// Where the machine stands, after the reason for stopping.
void show_stop(const std::string& reason) {
    const uint64_t since = dbg.cycles_now - dbg.cycles_at_stop;
    dbg.cycles_at_stop = dbg.cycles_now;
    if (dbg.cpu_mode)
        say("%s: cycle %llu (+%llu)\n", reason.c_str(), static_cast<unsigned long long>(dbg.cycles_now),
            static_cast<unsigned long long>(since));
    else
        say("%s: frame %u, cycle %llu of the frame (+%llu)\n", reason.c_str(), dbg.frame_now,
            static_cast<unsigned long long>(dbg.cycles_now - dbg.cycles_before_frame),
            static_cast<unsigned long long>(since));
    show_instruction(cpu.pc, true);
}

void show_hits() {
    for (const watch_hit& h : dbg.hits) {
        const std::string insn = instruction_text(dbg.insn_pc);
        // The console's bus drops writes outside RAM and the VIA.
        const bool dropped = !dbg.cpu_mode && (h.address >> 12) != 0xC && (h.address >> 12) != 0xD;
        if (h.write)
            say("watchpoint %u: %04X %s wrote %s: $%02X -> $%02X%s\n", h.id, dbg.insn_pc, insn.c_str(),
                address_text(h.address).c_str(), h.old_value, h.new_value, dropped ? " (dropped: not RAM)" : "");
        else
            say("watchpoint %u: %04X %s read %s: $%02X\n", h.id, dbg.insn_pc, insn.c_str(),
                address_text(h.address).c_str(), h.old_value);
    }
    dbg.hits.clear();
}

bool read_command(std::string& line) {
    if (dbg.from_script) {
        if (dbg.script_next >= dbg.script.size()) return false;
        line = dbg.script[dbg.script_next++];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        say("(debug) %s\n", line.c_str());
        return true;
    }
#ifdef AFTERGLOW_RUNNER_LIBEDIT
    if (dbg.terminal) {
        std::fflush(stdout);
        char* text = readline("(debug) ");
        if (!text) return false;
        line = text;
        std::free(text);
        if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
        return true;
    }
#endif
    if (dbg.terminal) {
        say("(debug) ");
        std::fflush(stdout);
    }
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!dbg.terminal) say("(debug) %s\n", line.c_str());
    return true;
}

void end_session() {
    dbg.quit = true;
    machine_set_access_hook(nullptr);
}

// Runs one command; returns true when it sets the machine running.
bool execute(const debug_command& c);

// Takes commands until one sets the machine running or the session ends.
void prompt() {
    // Timers and beam as of now, for everything the commands show.
    if (!dbg.cpu_mode) frame_sync();
    for (;;) {
        std::fflush(stdout);
        std::string line;
        // Ctrl-C at the prompt is ignored: line editing would be left in
        // the middle of a read.
        if (dbg.terminal) std::signal(SIGINT, SIG_IGN);
        const bool got = read_command(line);
        if (dbg.terminal) std::signal(SIGINT, on_interrupt);
        interrupted = 0;
        if (!got) {
            end_session();
            return;
        }
        if (dbg.terminal && line.find_first_not_of(" \t") == std::string::npos) {
            // At a terminal an empty line repeats a step or next.
            const std::string word = dbg.last_line.substr(0, dbg.last_line.find_first_of(" \t"));
            if (word != "step" && word != "s" && word != "next" && word != "n") continue;
            line = dbg.last_line;
        }
        debug_command c;
        std::string error;
        if (!debug_parse(line, c, error)) {
            command_error(error);
            continue;
        }
        if (const size_t first = line.find_first_not_of(" \t"); first != std::string::npos)
            dbg.last_line = line.substr(first);
        if (c.op == debug_op::none) continue;
        if (c.op == debug_op::quit) {
            end_session();
            return;
        }
        if (execute(c)) {
            dbg.skip_break = true;
            dbg.skip_pc = cpu.pc;
            return;
        }
    }
}

bool is_return(uint16_t pc) {
    const uint8_t* m = memory();
    const uint8_t op = m[pc];
    return op == 0x39 || op == 0x3B || (op == 0x35 && (m[static_cast<uint16_t>(pc + 1)] & 0x80));
}

bool is_call(uint16_t pc) {
    const uint8_t op = memory()[pc];
    return op == 0x8D || op == 0x9D || op == 0xAD || op == 0xBD || op == 0x17;
}

// Before each instruction: stops there if a reason holds.
void before_instruction() {
    if (dbg.quit) return;
    const uint16_t pc = cpu.pc;
    std::string reason;
    const bool resumed_here = dbg.skip_break && dbg.skip_pc == pc;
    dbg.skip_break = false;
    if (!dbg.hits.empty()) {
        show_hits();
        reason = "stopped after the watched access";
    } else if (interrupted) {
        reason = "interrupted";
    } else if (dbg.break_map[pc] && !resumed_here) {
        for (const point& p : dbg.points)
            if (!p.watch && p.first == pc) {
                reason = "breakpoint " + std::to_string(p.id);
                break;
            }
    } else if (dbg.mode == run_mode::finish && dbg.ran_return && cpu.s > dbg.finish_s) {
        reason = "returned";
    } else if (dbg.mode == run_mode::next && pc == dbg.next_return && cpu.s == dbg.next_s) {
        reason = "stepped over the call";
    } else if (dbg.mode == run_mode::step) {
        if (dbg.step_left == 0) reason = dbg.started ? "stepped" : "start";
        else --dbg.step_left;
    }
    if (!reason.empty()) {
        dbg.started = true;
        dbg.between_frames = false;
        show_stop(reason);
        prompt();
        if (dbg.quit) return;
        if (dbg.mode == run_mode::step) --dbg.step_left;  // this instruction is the first of the steps
    }
    dbg.insn_pc = cpu.pc;
    dbg.ran_return = is_return(cpu.pc);
}

void machine_hook(uint32_t frame_cycles) {
    dbg.cycles_now = dbg.cycles_before_frame + frame_cycles;
    before_instruction();
    if (dbg.chained) dbg.chained(frame_cycles);
}

// ---------------------------------------------------------------------------
// The commands.

bool address_arg(const std::string& text, uint16_t& value) {
    std::string error;
    if (runner_parse_address(symbols, text, value, error)) return true;
    return command_error(error);
}

bool can_run(const char* command) {
    if (dbg.run_over) return command_error(std::string(command) + ": the run is over");
    return true;
}

bool machine_only(const char* command) {
    if (dbg.cpu_mode) return command_error(std::string(command) + ": not in the CPU-only mode (no console)");
    return true;
}

// Starts a run: the steps are counted from the next instruction; a frame
// to stop after holds only for this run.
bool run(run_mode mode, uint64_t steps = 0, uint32_t stop_after_frame = 0) {
    dbg.mode = mode;
    dbg.step_left = steps;
    dbg.stop_after_frame = stop_after_frame;
    return true;
}

bool set_register(const std::string& name, const std::string& text) {
    uint16_t v = 0;
    if (!address_arg(text, v)) return false;
    const bool byte = name == "a" || name == "b" || name == "dp" || name == "cc";
    if (byte && v > 0xFF) return command_error("reg: " + name + " holds one byte; '" + text + "' is more");
    cpu_state r = cpu;
    if (name == "a") r.a = static_cast<uint8_t>(v);
    else if (name == "b") r.b = static_cast<uint8_t>(v);
    else if (name == "d") r.a = static_cast<uint8_t>(v >> 8), r.b = static_cast<uint8_t>(v);
    else if (name == "x") r.x = v;
    else if (name == "y") r.y = v;
    else if (name == "u") r.u = v;
    else if (name == "s") r.s = v;
    else if (name == "pc") r.pc = v;
    else if (name == "dp") r.dp = static_cast<uint8_t>(v);
    else r.cc = static_cast<uint8_t>(v);
    machine_set_cpu(r);
    show_registers();
    return false;
}

void dump_memory(uint16_t first, uint32_t count) {
    for (uint32_t row = 0; row < count; row += 16) {
        const uint16_t a = static_cast<uint16_t>(first + row);
        say("%04X ", a);
        std::string text;
        for (uint32_t i = 0; i < 16; ++i) {
            if (row + i >= count) {
                say("   ");
                continue;
            }
            const uint8_t b = peek(static_cast<uint16_t>(a + i));
            say(" %02X", b);
            text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        }
        const std::string label = label_of(a);
        say("  |%s|%s%s\n", text.c_str(), label.empty() ? "" : " ", label.c_str());
    }
}

void write_screen(const std::string& path) {
#ifdef AFTERGLOW_RUNNER_PNG
    runner_file file;
    std::string error;
    if (!runner_file_open(file, path, error)) {
        command_error("screen: " + error);
        return;
    }
    if (!png_write_rgb565(file.stream, frontend_surface(), 320, 240, error)) {
        runner_file_discard(file);
        command_error("screen: " + path + ": " + error);
        return;
    }
    if (!runner_file_commit(file, error)) {
        command_error("screen: " + error);
        return;
    }
    say("wrote %s (the picture as composed after frame %u)\n", path.c_str(), frontend_frame_count());
#else
    command_error("screen: this build has no PNG support (" + path + " not written)");
#endif
}

bool execute(const debug_command& c) {
    switch (c.op) {
    case debug_op::none:
    case debug_op::quit: return false;
    case debug_op::help: say("%s", debug_help().c_str()); return false;
    case debug_op::break_at: {
        uint16_t a = 0;
        if (!address_arg(c.args[0], a)) return false;
        for (const point& p : dbg.points)
            if (!p.watch && p.first == a) {
                command_error("break: breakpoint " + std::to_string(p.id) + " already stands at " + address_text(a));
                return false;
            }
        dbg.points.push_back({dbg.next_id++, false, a, 1, 0});
        rebuild_maps();
        show_point(dbg.points.back());
        return false;
    }
    case debug_op::watch: {
        uint16_t a = 0;
        if (!address_arg(c.args[0], a)) return false;
        dbg.points.push_back({dbg.next_id++, true, a, static_cast<uint32_t>(c.count), c.access});
        rebuild_maps();
        show_point(dbg.points.back());
        return false;
    }
    case debug_op::delete_points:
        if (c.ids.empty()) {
            say("deleted %zu\n", dbg.points.size());
            dbg.points.clear();
        }
        for (uint32_t id : c.ids) {
            size_t before = dbg.points.size();
            std::erase_if(dbg.points, [id](const point& p) { return p.id == id; });
            if (dbg.points.size() == before) command_error("delete: no breakpoint or watchpoint " + std::to_string(id));
            else say("deleted %u\n", id);
        }
        rebuild_maps();
        return false;
    case debug_op::list_points:
        if (dbg.points.empty()) say("no breakpoints or watchpoints\n");
        for (const point& p : dbg.points) show_point(p);
        return false;
    case debug_op::step: return can_run("step") && run(run_mode::step, c.count);
    case debug_op::next:
        if (!can_run("next")) return false;
        if (!is_call(cpu.pc)) return run(run_mode::step, 1);
        dbg.next_return = static_cast<uint16_t>(cpu.pc + disasm_instruction(memory(), cpu.pc, nullptr, 0));
        dbg.next_s = cpu.s;
        return run(run_mode::next);
    case debug_op::finish:
        if (!can_run("finish")) return false;
        dbg.finish_s = cpu.s;
        return run(run_mode::finish);
    case debug_op::continue_run: return can_run("continue") && run(run_mode::go);
    case debug_op::frame:
        if (!machine_only("frame") || !can_run("frame")) return false;
        return run(run_mode::go, 0, dbg.frame_now);
    case debug_op::until:
        if (!machine_only("until") || !can_run("until")) return false;
        if (c.count < dbg.frame_now)
            return command_error("until: frame " + std::to_string(c.count) + " has already ended (now in frame " +
                                 std::to_string(dbg.frame_now) + ")");
        if (c.count > dbg.last_frame)
            return command_error("until: frame " + std::to_string(c.count) + " is after the last frame (--frames " +
                                 std::to_string(dbg.last_frame) + ")");
        return run(run_mode::go, 0, static_cast<uint32_t>(c.count));
    case debug_op::reg:
        if (c.args.empty()) show_registers();
        else set_register(c.args[0], c.args[1]);
        return false;
    case debug_op::mem: {
        uint16_t a = 0;
        if (!address_arg(c.args[0], a)) return false;
        if (c.bytes.empty()) {
            dump_memory(a, c.count ? static_cast<uint32_t>(c.count) : 64);
            return false;
        }
        for (size_t i = 0; i < c.bytes.size(); ++i) poke(static_cast<uint16_t>(a + i), c.bytes[i]);
        dump_memory(a, static_cast<uint32_t>(c.bytes.size()));
        return false;
    }
    case debug_op::disas: {
        const int count = c.count ? static_cast<int>(c.count) : 10;
        uint16_t a = cpu.pc;
        if (!c.args.empty()) {
            if (!address_arg(c.args[0], a)) return false;
        } else {
            a = start_before(cpu.pc, 3);
        }
        for (int i = 0; i < count; ++i) {
            show_instruction(a, true);
            a = static_cast<uint16_t>(a + disasm_instruction(memory(), a, nullptr, 0));
        }
        return false;
    }
    case debug_op::via:
        if (machine_only("via")) show_via();
        return false;
    case debug_op::beam:
        if (machine_only("beam")) show_beam();
        return false;
    case debug_op::psg:
        if (machine_only("psg")) show_psg();
        return false;
    case debug_op::screen:
        if (machine_only("screen")) write_screen(c.args[0]);
        return false;
    case debug_op::checks:
        if (!machine_only("checks")) return false;
        checks_enable(c.args[0] == "on");
        say("checks %s\n", c.args[0].c_str());
        return false;
    case debug_op::input: {
        if (!machine_only("input")) return false;
        dbg.controls_held = true;
        dbg.controls = script_change{0, c.mask, c.pot_x, c.pot_y, c.mask2, c.pot2_x, c.pot2_y};
        // The console reads its pots and buttons whenever the program asks,
        // so the new controls count from the next instruction.
        machine_set_controls(core_map_controls(script_core_input(dbg.controls)));
        std::string words;
        for (const std::string& w : c.args) words += " " + w;
        const bool any = c.mask || c.pot_x != SCRIPT_NO_POT || c.pot_y != SCRIPT_NO_POT || c.mask2 ||
                         c.pot2_x != SCRIPT_NO_POT || c.pot2_y != SCRIPT_NO_POT;
        say("holding%s from now on\n", any ? words.c_str() : " nothing");
        return false;
    }
    }
    return false;
}

void attach_common() {
    dbg.attached = true;
    dbg.mode = run_mode::step;  // stopped before the first instruction
    dbg.step_left = 0;
    dbg.next_id = 1;
    dbg.frame_now = 1;
    machine_set_access_hook(on_access);
}

}  // namespace

// ---------------------------------------------------------------------------

void debugger_open(const runner_options& o) {
    // Every file's names in one table: the system ROM's and the cartridge's
    // labels side by side in the disassembly, breakpoints and the trace.
    for (const std::string& path : o.symbols_paths) {
        const std::vector<uint8_t> bytes = runner_read_file(path, "symbol file", RUNNER_INPUT_SCRIPT_LIMIT);
        std::string error;
        runner_symbols more;
        if (!runner_parse_symbols(std::string(bytes.begin(), bytes.end()), more, error))
            runner_fail(path + ":" + error);
        runner_merge_symbols(symbols, more);
    }
    if (!o.symbols_paths.empty()) runner_trace_use_symbols(&symbols);
    dbg.active = o.debug || !o.debug_script.empty();
    if (!o.debug_script.empty()) {
        const std::vector<uint8_t> bytes = runner_read_file(o.debug_script, "debugger script", RUNNER_INPUT_SCRIPT_LIMIT);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        for (std::string line; std::getline(in, line);) dbg.script.push_back(line);
        dbg.from_script = true;
    } else if (o.debug) {
        dbg.terminal = isatty(0) != 0;
        if (dbg.terminal) std::signal(SIGINT, on_interrupt);
#ifdef AFTERGLOW_RUNNER_LIBEDIT
        // The prompt ignores Ctrl-C itself; libedit's own handler would end
        // the read as if the input had ended.
        rl_catch_signals = 0;
#endif
    }
}

bool debugger_active() { return dbg.active; }

void debugger_attach_machine(uint32_t last_frame) {
    attach_common();
    dbg.last_frame = last_frame;
    dbg.chained = machine_instruction_hook();
    machine_set_instruction_hook(machine_hook);
}

script_change debugger_controls(const script_change& script) {
    return dbg.controls_held ? dbg.controls : script;
}

bool debugger_frame_end(uint32_t frame) {
    if (dbg.quit) return false;
    dbg.cycles_before_frame += frame_last.cycles;
    dbg.cycles_now = dbg.cycles_before_frame;
    dbg.frame_now = frame + 1;
    std::string reason;
    if (!dbg.hits.empty()) {
        show_hits();
        reason = "stopped after the watched access";
    } else if (dbg.stop_after_frame == frame) {
        reason = "frame " + std::to_string(frame) + " ended";
    }
    if (dbg.stop_after_frame != 0 && dbg.stop_after_frame <= frame) dbg.stop_after_frame = 0;
    // After the last frame debugger_run_end takes over.
    if (reason.empty() || frame >= dbg.last_frame) return true;

    // Stopped between this frame and the next one's first instruction.
    dbg.between_frames = true;
    const uint64_t since = dbg.cycles_now - dbg.cycles_at_stop;
    dbg.cycles_at_stop = dbg.cycles_now;
    say("%s: %u cycles (+%llu)\n", reason.c_str(), frame_last.cycles,
        static_cast<unsigned long long>(since));
    show_instruction(cpu.pc, true);
    prompt();
    return !dbg.quit;
}

void debugger_attach_cpu() {
    attach_common();
    dbg.cpu_mode = true;
}

bool debugger_cpu_before(uint64_t cycles) {
    dbg.cycles_now = cycles;
    before_instruction();
    return !dbg.quit;
}

void debugger_run_end(const std::string& why) {
    if (!dbg.attached) return;
    if (dbg.quit) {
        machine_set_instruction_hook(dbg.chained);
        return;
    }
    dbg.run_over = true;
    dbg.between_frames = true;
    if (!dbg.hits.empty()) show_hits();
    say("%s\n", why.c_str());
    prompt();
    end_session();
    machine_set_instruction_hook(dbg.chained);
}

int debugger_exit_status(int status) { return dbg.errors ? RUNNER_EXIT_DEBUG_ERRORS : status; }
