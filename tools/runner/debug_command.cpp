// The debugger's commands as text.
#include "tools/runner/debug_command.h"

#include <sstream>

#include "tools/runner/runner.h"

namespace {

// One row per command. debug_parse matches both name and alias, usage errors quote form, and
// debug_help lists form and help.
struct command_spec {
    const char* name;
    const char* alias;  // a short form, or ""
    debug_op op;
    const char* form;
    const char* help;
};

// Rows are listed by help in this order.
constexpr command_spec commands[] = {
    {"help", "h", debug_op::help, "help", "list the commands"},
    {"break", "b", debug_op::break_at, "break ADDR", "stop before the instruction at ADDR (a number or a label)"},
    {"watch", "w", debug_op::watch, "watch [read|write|access] ADDR [COUNT]",
     "stop after an instruction reads or writes (default: writes) COUNT bytes from ADDR"},
    {"delete", "d", debug_op::delete_points, "delete [N...]", "delete breakpoints and watchpoints N, or all of them"},
    {"list", "l", debug_op::list_points, "list", "list the breakpoints and watchpoints"},
    {"step", "s", debug_op::step, "step [N]", "run N instructions (default 1)"},
    {"next", "n", debug_op::next, "next", "run one instruction; a JSR, BSR or LBSR runs until it returns"},
    {"finish", "f", debug_op::finish, "finish", "run until the current routine returns (RTS, RTI or PULS PC)"},
    {"continue", "c", debug_op::continue_run, "continue", "run until a breakpoint, a watchpoint or the end of the run"},
    {"frame", "", debug_op::frame, "frame", "run to the end of the current frame (the poll at $F1A0)"},
    {"until", "u", debug_op::until, "until FRAME", "run until frame FRAME has ended"},
    {"reg", "r", debug_op::reg, "reg [NAME VALUE]",
     "show the registers, or set one (a b d x y u s pc dp cc), e.g. reg pc START"},
    {"mem", "m", debug_op::mem, "mem ADDR [COUNT] | mem ADDR = BYTE...",
     "dump COUNT bytes (default 64) from ADDR, or store bytes there"},
    {"disas", "x", debug_op::disas, "disas [ADDR] [COUNT]",
     "disassemble COUNT instructions (default 10) at ADDR, or around PC"},
    {"via", "", debug_op::via, "via", "the VIA: registers, timers and latches, IFR/IER, shift register, port lines"},
    {"beam", "", debug_op::beam, "beam", "the beam: position, rates, sample/holds, open segment, ZERO/BLANK/RAMP"},
    {"psg", "", debug_op::psg, "psg", "the sound generator: registers, periods, envelope position"},
    {"screen", "", debug_op::screen, "screen FILE.png", "write the current 320x240 picture as PNG"},
    {"input", "i", debug_op::input, "input WORD...",
     "hold these controls from now on: up down left right b1 b2 b3 b4, x=N y=N (the stick's pots 0-255), "
     "the same with p2- in front for the second controller (p2-left, p2-b1, p2-y=64), or none"},
    {"checks", "", debug_op::checks, "checks on|off",
     "report an author's mistakes from now on, as --checks does (a 'check:' line each), or stop"},
    {"quit", "q", debug_op::quit, "quit", "end the run (the current frame is finished and the outputs written)"},
};

// Returns false so a caller can report and fail in one return statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

bool is_register(const std::string& name) {
    for (const char* r : {"a", "b", "d", "x", "y", "u", "s", "pc", "dp", "cc"})
        if (name == r) return true;
    return false;
}

}  // namespace

// A blank line, or one whose first word starts with '#', returns true with c left at its defaults.
// Each failure fills error and returns false.
bool debug_parse(const std::string& line, debug_command& c, std::string& error) {
    c = debug_command{};
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') return true;
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);

    const command_spec* spec = nullptr;
    // The loop has no break, so if two rows shared a name or alias the later row would win.
    for (const command_spec& s : commands)
        if (word == s.name || word == s.alias) spec = &s;
    if (!spec) return fail(error, "unknown command '" + word + "' (try help)");
    c.op = spec->op;
    const std::string name = spec->name;
    const auto usage = [&](std::string& e) { return fail(e, "usage: " + std::string(spec->form)); };

    switch (c.op) {
    case debug_op::help:
    case debug_op::list_points:
    case debug_op::next:
    case debug_op::finish:
    case debug_op::continue_run:
    case debug_op::frame:
    case debug_op::via:
    case debug_op::beam:
    case debug_op::psg:
    case debug_op::quit:
        // These commands are complete on their own; extra words are an error rather than ignored.
        if (!args.empty()) return fail(error, name + " takes no arguments");
        return true;
    case debug_op::break_at:
    case debug_op::screen:
        // The single word stays as text; it is resolved as an address or a file name later, not
        // here.
        if (args.size() != 1) return usage(error);
        c.args = args;
        return true;
    // No arguments leaves ids empty, which the help describes as deleting all points. Zero is
    // refused as a number.
    case debug_op::delete_points:
        for (const std::string& a : args) {
            uint64_t n = 0;
            if (!runner_parse_number(a, 0xFFFFFFFFu, n) || n == 0)
                return fail(error, "delete: '" + a + "' is not a breakpoint or watchpoint number");
            c.ids.push_back(static_cast<uint32_t>(n));
        }
        return true;
    case debug_op::step:
    case debug_op::until:
        // step's count is optional and starts at 1, while until needs its frame. The count is
        // capped at 0x7FFFFFFF.
        if (args.size() > 1 || (c.op == debug_op::until && args.empty())) return usage(error);
        c.count = 1;
        if (!args.empty() && (!runner_parse_number(args[0], 0x7FFFFFFFu, c.count) || c.count == 0))
            return fail(error, name + ": '" + args[0] + "' is not a positive whole number");
        return true;
    case debug_op::watch: {
        size_t i = 0;
        // With no mode word, writes are watched; "access" sets both bits.
        c.access = DEBUG_WATCH_WRITE;
        if (!args.empty() && (args[0] == "read" || args[0] == "write" || args[0] == "access")) {
            c.access = args[0] == "read" ? DEBUG_WATCH_READ
                       : args[0] == "write" ? DEBUG_WATCH_WRITE
                                            : DEBUG_WATCH_READ | DEBUG_WATCH_WRITE;
            ++i;
        }
        // i is 1 only when args is not empty, so the size_t subtraction cannot wrap. For "watch
        // read $C800 4", i is 1, two words remain, and count becomes 4.
        if (args.size() - i < 1 || args.size() - i > 2) return usage(error);
        c.args = {args[i]};
        c.count = 1;
        // The 0x10000 cap lets one watch cover all 65536 addresses.
        if (args.size() - i == 2 && (!runner_parse_number(args[i + 1], 0x10000, c.count) || c.count == 0))
            return fail(error, "watch: '" + args[i + 1] + "' is not a byte count 1-65536");
        return true;
    }
    case debug_op::reg:
        // A bare reg shows the registers. The value stays text, so a label such as START can be
        // resolved later.
        if (args.empty()) return true;
        if (args.size() != 2) return usage(error);
        if (!is_register(args[0]))
            return fail(error, "reg: no register '" + args[0] + "' (a b d x y u s pc dp cc)");
        c.args = args;
        return true;
    case debug_op::mem:
        if (args.empty()) return usage(error);
        c.args = {args[0]};
        // For "mem $C880 = 1 2", args becomes {"$C880"} and bytes becomes {1,2}, while count is
        // not touched.
        if (args.size() >= 2 && args[1] == "=") {
            if (args.size() == 2) return fail(error, "mem: no bytes after '='");
            for (size_t i = 2; i < args.size(); ++i) {
                uint64_t b = 0;
                if (!runner_parse_number(args[i], 0xFF, b)) return fail(error, "mem: '" + args[i] + "' is not a byte 0-255");
                c.bytes.push_back(static_cast<uint8_t>(b));
            }
            return true;
        }
        if (args.size() > 2) return usage(error);
        // Only when a count is given is it parsed here, capped at 65536 like watch.
        if (args.size() == 2 && (!runner_parse_number(args[1], 0x10000, c.count) || c.count == 0))
            return fail(error, "mem: '" + args[1] + "' is not a byte count 1-65536");
        return true;
    case debug_op::disas:
        if (args.size() > 2) return usage(error);
        if (!args.empty()) c.args = {args[0]};
        // With no address, c.args stays empty, which help describes as disassembling around PC.
        if (args.size() == 2 && (!runner_parse_number(args[1], 1000, c.count) || c.count == 0))
            return fail(error, "disas: '" + args[1] + "' is not an instruction count 1-1000");
        return true;
    case debug_op::input: {
        if (args.empty()) return fail(error, "input: name the controls held (or none)");
        // The words get a leading "1" so they form one line that script_parse accepts; only its
        // first change is used. For example, "input left b1" is parsed as "1 left b1".
        std::string script = "1";
        for (const std::string& a : args) script += " " + a;
        std::vector<script_change> changes;
        script_error e;
        if (!script_parse(script, changes, e)) return fail(error, "input: " + e.message);
        // If the script gives no change, no controls are held and both sticks' pots are left
        // unset.
        c.mask = changes.empty() ? 0 : changes.front().mask;
        c.pot_x = changes.empty() ? SCRIPT_NO_POT : changes.front().pot_x;
        c.pot_y = changes.empty() ? SCRIPT_NO_POT : changes.front().pot_y;
        c.mask2 = changes.empty() ? 0 : changes.front().mask2;
        c.pot2_x = changes.empty() ? SCRIPT_NO_POT : changes.front().pot2_x;
        c.pot2_y = changes.empty() ? SCRIPT_NO_POT : changes.front().pot2_y;
        c.args = args;
        return true;
    }
    case debug_op::checks:
        // Exactly one word, on or off, is accepted; anything else gets the usage line.
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return usage(error);
        c.args = args;
        return true;
    // none comes from no table row, so it is never reached from a parsed word.
    case debug_op::none: break;
    }
    return true;
}

std::string debug_help() {
    std::string text;
    for (const command_spec& s : commands) {
        std::string form = s.form;
        if (*s.alias) form += std::string(" (") + s.alias + ")";
        // Forms shorter than 40 characters are padded so the help texts line up at column 42. A
        // longer form pushes its help to the next line, indented to the same column.
        if (form.size() < 40) form.resize(40, ' ');
        else form += "\n" + std::string(40, ' ');
        text += "  " + form + s.help + "\n";
    }
    text += "Addresses are numbers (decimal, 0x-hex, $-hex) or labels, with +N or -N.\n";
    return text;
}
