// The runner's command line.
#include <algorithm>
#include <cstring>
#include <set>

#include "tools/runner/runner.h"

// Accepts decimal, 0x or 0X hex, or $ hex, with no sign, spaces or other prefix. An empty digit
// string ("", "0x", "$") fails, and so does one over 16 digits or a value above `limit`. `value`
// is written only on success.
bool runner_parse_number(const std::string& text, uint64_t limit, uint64_t& value) {
    std::string digits = text;
    int base = 10;
    if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) {
        digits.erase(0, 2);
        base = 16;
    } else if (!digits.empty() && digits[0] == '$') {
        digits.erase(0, 1);
        base = 16;
    }
    // Sixteen hex digits fill 64 bits; the overflow test below still bounds every value by
    // `limit`.
    if (digits.empty() || digits.size() > 16) return false;
    uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // v * base + d stays within limit exactly when v <= (limit - d) / base, and testing that
        // before multiplying means nothing wraps. With limit 0xFFFF and "$10000": after "1000", v
        // is 0x1000 and (0xFFFF - 0) / 16 is 0xFFF, so the fifth digit fails.
        if (v > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    value = v;
    return true;
}

namespace {


// How apply reads an option's value; flags take none.
enum class option_kind { flag, text, count, address, list, entry, render, size, trail };

// One row per option: its spelling, how its value is read, and the modes it may appear in. The
// modes are checked only after the whole command line has been read.
struct option_spec {
    const char* name;
    option_kind kind;
    bool cpu_mode;      // belongs to --cpu mode
    bool machine_mode;  // belongs to the whole-machine mode
    // When false, the option is never matched and is reported as unknown.
    bool available;     // built into this program
};

// Looked up by exact name. --system stores into --rom's field, and --trace and the debugger
// options are allowed in both modes.
constexpr option_spec option_specs[] = {
    {"--help", option_kind::flag, true, true, true},
    {"--frames", option_kind::count, false, true, true},
    {"--input", option_kind::text, false, true, true},
    {"--png", option_kind::text, false, true, RUNNER_HAS_PNG},
    {"--png-every", option_kind::count, false, true, RUNNER_HAS_PNG},
    {"--png-at", option_kind::list, false, true, RUNNER_HAS_PNG},
    {"--render", option_kind::render, false, true, RUNNER_HAS_PNG},
    {"--size", option_kind::size, false, true, RUNNER_HAS_PNG},
    {"--trail", option_kind::trail, false, true, RUNNER_HAS_PNG},
    {"--wav", option_kind::text, false, true, true},
    {"--rom", option_kind::text, false, true, true},
    {"--system", option_kind::text, false, true, true},
    {"--cart", option_kind::text, false, true, true},
    {"--hash", option_kind::flag, false, true, true},
    {"--stats", option_kind::flag, false, true, true},
    {"--bench", option_kind::flag, false, true, true},
    {"--checks", option_kind::flag, false, true, true},
    {"--profile", option_kind::text, false, true, true},
    {"--load-state", option_kind::text, false, true, RUNNER_HAS_STATES},
    {"--save-state", option_kind::text, false, true, RUNNER_HAS_STATES},
    {"--hash-after", option_kind::count, false, true, true},
    {"--trace", option_kind::text, true, true, RUNNER_HAS_TRACE},
    {"--debug", option_kind::flag, true, true, RUNNER_HAS_DEBUG},
    {"--debug-script", option_kind::text, true, true, RUNNER_HAS_DEBUG},
    {"--symbols", option_kind::text, true, true, RUNNER_HAS_DEBUG},
    {"--cpu", option_kind::text, true, false, true},
    {"--load", option_kind::address, true, false, true},
    {"--entry", option_kind::entry, true, false, true},
    {"--out", option_kind::address, true, false, true},
    {"--exit", option_kind::address, true, false, true},
    {"--max-cycles", option_kind::count, true, false, true},
};

// Stores the message and returns false, so a check can end with return fail(...).
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Stores one option's value in `o`.
bool apply(const option_spec& spec, const std::string& value, runner_options& o, std::string& error) {
    // The kind picks how the text is read; the name then picks the field.
    const std::string name = spec.name;
    uint64_t n = 0;
    switch (spec.kind) {
    // The value is not used; runner_parse_options has already refused --flag=value.
    case option_kind::flag:
        if (name == "--help") o.help = true;
        else if (name == "--stats") o.stats = true;
        else if (name == "--bench") o.bench = true;
        else if (name == "--checks") o.checks = true;
        else if (name == "--hash") o.hash = true;
        else if (name == "--debug") o.debug = true;
        return true;
    case option_kind::text:
        // Catches --wav= and the like, whose inline value is empty.
        if (value.empty()) return fail(error, name + " needs a file name");
        if (name == "--input") o.input_path = value;
        else if (name == "--png") o.png_pattern = value;
        else if (name == "--wav") o.wav_path = value;
        else if (name == "--rom" || name == "--system") o.rom_path = value;
        else if (name == "--cart") o.cartridge_path = value;
        else if (name == "--trace") o.trace_path = value;
        else if (name == "--profile") o.profile_path = value;
        else if (name == "--cpu") o.cpu_path = value;
        else if (name == "--load-state") o.load_state_path = value;
        else if (name == "--save-state") o.save_state_path = value;
        else if (name == "--debug-script") o.debug_script = value;
        else if (name == "--symbols") o.symbols_paths.push_back(value);
        return true;
    // Counts run from 1 to 0x7FFFFFFF, so the uint32_t casts below never truncate; only
    // --max-cycles takes any nonzero 64-bit value. Zero fails, so --hash-after 0 is refused too.
    case option_kind::count: {
        const uint64_t limit = name == "--max-cycles" ? UINT64_MAX : 0x7FFFFFFFu;
        if (!runner_parse_number(value, limit, n) || n == 0)
            return fail(error, name + ": '" + value + "' is not a positive whole number");
        if (name == "--frames") o.frames = static_cast<uint32_t>(n);
        else if (name == "--png-every") o.png_every = static_cast<uint32_t>(n);
        else if (name == "--max-cycles") o.max_cycles = n;
        else if (name == "--hash-after") o.hash_after = static_cast<uint32_t>(n);
        return true;
    }
    // Only the word alone counts as reset; anything else is read as an address below.
    case option_kind::entry:
        if (value == "reset") {
            o.entry_reset = true;
            o.entry_given = true;
            return true;
        }
        [[fallthrough]];
    // A 16-bit address, 0 to 0xFFFF, in any of runner_parse_number's forms.
    case option_kind::address:
        if (!runner_parse_number(value, 0xFFFF, n))
            return fail(error, name + ": '" + value + "' is not an address 0-0xFFFF" +
                                   (spec.kind == option_kind::entry ? " or reset" : ""));
        if (name == "--load") o.load = static_cast<uint16_t>(n);
        else if (name == "--out") o.out_port = static_cast<uint16_t>(n);
        else if (name == "--exit") o.exit_port = static_cast<uint16_t>(n);
        else if (name == "--entry") {
            o.entry = static_cast<uint16_t>(n);
            o.entry_given = true;
        }
        return true;
    case option_kind::render:
        if (value == "exact") o.render_vector = false;
        else if (value == "vector") o.render_vector = true;
        else return fail(error, "--render: '" + value + "' is neither exact nor vector");
        return true;
    case option_kind::trail:
        if (value == "short") o.long_trail = false;
        else if (value == "long") o.long_trail = true;
        else return fail(error, "--trail: '" + value + "' is neither short nor long");
        // Recorded so that runner_parse_options can refuse --trail without --render vector, even
        // for --trail short.
        o.trail_given = true;
        return true;
    case option_kind::size: {
        // WIDTHxHEIGHT, each side 1 to RUNNER_MAX_PICTURE_SIDE pixels.
        const size_t x = value.find('x');
        uint64_t w = 0, h = 0;
        // Only digits and a single x are allowed. "1080x1344" splits at index 4 into 1080 and
        // 1344. "0x10x5" has a second x and "10x-5" a minus, and both fail; this also keeps
        // runner_parse_number's 0x and $ forms out.
        const bool digits_only = value.find_first_not_of("0123456789x") == std::string::npos &&
                                 value.find('x', x + 1) == std::string::npos;
        if (x == std::string::npos || !digits_only || !runner_parse_number(value.substr(0, x), UINT32_MAX, w) ||
            !runner_parse_number(value.substr(x + 1), UINT32_MAX, h))
            return fail(error, "--size: '" + value + "' is not WIDTHxHEIGHT (e.g. 1080x1344)");
        // Sides are first read up to UINT32_MAX, so an oversized number gets this range message
        // rather than the format one. Zero fails here too: "0x5" splits into 0 and 5.
        if (w == 0 || h == 0 || w > RUNNER_MAX_PICTURE_SIDE || h > RUNNER_MAX_PICTURE_SIDE)
            return fail(error, "--size: '" + value + "' needs each side from 1 to " +
                                   std::to_string(RUNNER_MAX_PICTURE_SIDE) + " pixels");
        o.picture_width = static_cast<int>(w);
        o.picture_height = static_cast<int>(h);
        return true;
    }
    case option_kind::list: {
        if (value.empty()) return fail(error, name + " needs a list of frames");
        size_t start = 0;
        // The set sorts the frames and merges repeats, so "50,1,50" becomes 1,50. Later checks
        // rely on back() being the largest frame.
        std::set<uint32_t> frames;
        // Items are split at commas up to the end of the text. An empty item, as in "1,,2" or a
        // trailing comma, fails like any non-number.
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos) comma = value.size();
            const std::string item = value.substr(start, comma - start);
            if (!runner_parse_number(item, 0x7FFFFFFFu, n) || n == 0)
                return fail(error, name + ": '" + item + "' is not a frame number (frames count from 1)");
            frames.insert(static_cast<uint32_t>(n));
            start = comma + 1;
        }
        o.png_at.assign(frames.begin(), frames.end());
        return true;
    }
    }
    return true;
}

}  // namespace

bool runner_parse_options(int argc, const char* const* argv, runner_options& o, std::string& error) {
    // Starts from the defaults, so nothing from an earlier call carries over.
    o = runner_options{};
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h") arg = "--help";
        std::string value;
        bool inline_value = false;
        const size_t eq = arg.find('=');
        // Only a --option is split, at its first '=': --png=a=b gives the value a=b. A bare
        // argument holding '=' is left whole and then refused as unexpected.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
            inline_value = true;
        }
        const option_spec* spec = nullptr;
        for (const option_spec& s : option_specs)
            if (arg == s.name && s.available) spec = &s;
        if (!spec) {
            if (arg.rfind("-", 0) == 0) return fail(error, "unknown option '" + arg + "'");
            return fail(error, "unexpected argument '" + arg + "'");
        }
        // --system is --rom by another name; --symbols may name several files.
        const std::string key = arg == "--system" ? "--rom" : arg;
        // --system and --rom share one key, so giving both counts as a repeat. Only --symbols may
        // repeat, and each of its values is appended.
        if (!seen.insert(key).second && key != "--symbols")
            return fail(error, arg + " given twice" + (key == arg ? "" : " (--system and --rom are one option)"));
        // Without '=', the value is the next argument, whatever it looks like: --wav --hash takes
        // --hash as the file name.
        if (spec->kind == option_kind::flag) {
            if (inline_value) return fail(error, arg + " takes no value");
        } else if (!inline_value) {
            if (i + 1 >= argc) return fail(error, arg + " needs a value");
            value = argv[++i];
        }
        if (!apply(*spec, value, o, error)) return false;
    }
    // --help skips every consistency check below, though an unknown, repeated or badly valued
    // option above still fails first.
    if (o.help) return true;

    if (o.debug && !o.debug_script.empty()) return fail(error, "--debug and --debug-script cannot be used together");

    // Options of one mode make no sense in the other.
    const bool cpu_mode = !o.cpu_path.empty();
    // Only options actually given are checked. seen holds --rom in place of --system, whose row
    // has the same modes.
    for (const std::string& name : seen) {
        for (const option_spec& s : option_specs) {
            if (name != s.name) continue;
            if (cpu_mode && !s.cpu_mode) return fail(error, name + " cannot be used with --cpu");
            if (!cpu_mode && !s.machine_mode) return fail(error, name + " needs --cpu");
        }
    }
    if (cpu_mode) {
        // The ports are compared after the defaults are in place, so giving one port equal to the
        // other's default also fails.
        if (o.out_port == o.exit_port) return fail(error, "--out and --exit name the same address");
        // --entry reset also sets entry_given, so in that case entry is not replaced with the load
        // address.
        if (!o.entry_given) o.entry = o.load;
        return true;
    }

    if ((o.png_every || !o.png_at.empty()) && o.png_pattern.empty())
        return fail(error, std::string(o.png_every ? "--png-every" : "--png-at") + " needs --png");
    if (o.png_every && !o.png_at.empty()) return fail(error, "--png-every and --png-at cannot be used together");
    // --hash-after never stores zero, so a nonzero hash_after means the option was given.
    if (o.hash_after && !o.hash) return fail(error, "--hash-after needs --hash");
    // After a loaded state frames are numbered on from it: the frame numbers
    // are checked once the state is read.
    if (!o.load_state_path.empty()) return true;
    // png_at is sorted, so its last entry is its largest frame; without a state the frames run are
    // 1 to --frames.
    if (!o.png_at.empty() && o.png_at.back() > o.frames)
        return fail(error, "--png-at: frame " + std::to_string(o.png_at.back()) + " is after the last frame (" +
                               std::to_string(o.frames) + ")");
    // With K above the frame count no multiple of K is reached: --frames 50 --png-every 60 would
    // write nothing, so it is refused.
    if (o.png_every > o.frames)
        return fail(error, "--png-every " + std::to_string(o.png_every) + " is more than the " +
                               std::to_string(o.frames) + " frames run");
    // --size never stores a zero width, so a nonzero width means --size was given.
    if (o.picture_width && !o.render_vector) return fail(error, "--size needs --render vector");
    if (o.render_vector && !o.picture_width) return fail(error, "--render vector needs --size WIDTHxHEIGHT");
    if (o.render_vector && o.png_pattern.empty()) return fail(error, "--render vector needs --png");
    if (o.trail_given && !o.render_vector) return fail(error, "--trail needs --render vector");
    // Whether a %d is required depends on how many files runner_png_frames names. The last frame
    // alone or a one-entry --png-at gives one file; a longer list, or a --png-every small enough
    // to hit twice, gives several.
    if (!o.png_pattern.empty() &&
        !runner_check_png_pattern(o.png_pattern, runner_png_frames(o).size() > 1, error))
        return false;
    return true;
}

// Lists the frames whose screen is written, in ascending order. That is png_at as given (callers
// check its range), or else the multiples of png_every from `first` to the last frame run, or else
// only that last frame. The list is empty without --png.
std::vector<uint32_t> runner_png_frames(const runner_options& o, uint32_t first) {
    std::vector<uint32_t> frames;
    if (o.png_pattern.empty()) return frames;
    // Computed in 64 bits, as first + frames - 1 can pass 2^32 - 1 after a loaded state.
    const uint64_t last = static_cast<uint64_t>(first) + o.frames - 1;
    if (!o.png_at.empty()) return o.png_at;
    if (o.png_every) {
        // Rounds first up to a multiple of K. With first 7 and K 5, (7 + 4) / 5 * 5 = 10, then 15,
        // 20 and so on up to last. With first 1, 50 frames and K 20, the frames are 20 and 40.
        const uint64_t start = (static_cast<uint64_t>(first) + o.png_every - 1) / o.png_every * o.png_every;
        // f stays 64-bit, so stepping past the last frame cannot wrap.
        for (uint64_t f = start; f <= last; f += o.png_every) frames.push_back(static_cast<uint32_t>(f));
        return frames;
    }
    frames.push_back(static_cast<uint32_t>(last));
    return frames;
}

// Allows %% and a single %d, optionally with one width digit and a leading 0 (%d, %5d, %05d, %0d).
// Any other conversion fails, as do a two-digit width such as %10d and a '%' that ends the
// pattern.
bool runner_check_png_pattern(const std::string& pattern, bool several_files, std::string& error) {
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        ++i;
        // %% is a literal percent and is not counted as a conversion.
        if (i < pattern.size() && pattern[i] == '%') continue;
        if (i < pattern.size() && pattern[i] == '0') ++i;
        size_t digits = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i, ++digits;
        if (i >= pattern.size() || pattern[i] != 'd' || digits > 1)
            return fail(error, "--png: '" + pattern + "' may hold only %d, %0Nd (N 1-9) or %%");
        ++conversions;
    }
    if (conversions > 1) return fail(error, "--png: '" + pattern + "' holds more than one %d");
    // Several frames with no %d would all be written to one file name, so that is refused.
    if (conversions == 0 && several_files)
        return fail(error, "--png: '" + pattern + "' needs a %d for the frame number, as several frames are written");
    return true;
}

// Expects a pattern that runner_check_png_pattern accepted, since after a '%' it reads pattern[i]
// without a bounds check. The frame number is padded to the width with zeros for %0N and spaces
// otherwise, and never cut. shot%05d.png with frame 42 gives shot00042.png; %3d with frame 7 gives
// two spaces then 7; %2d with frame 123 gives 123.
std::string runner_png_name(const std::string& pattern, uint32_t frame) {
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        ++i;
        if (pattern[i] == '%') {
            name += '%';
            continue;
        }
        const bool zero = pattern[i] == '0';
        if (zero) ++i;
        int width = 0;
        if (pattern[i] >= '1' && pattern[i] <= '9') width = pattern[i++] - '0';
        std::string digits = std::to_string(frame);
        if (static_cast<int>(digits.size()) < width)
            digits.insert(0, static_cast<size_t>(width) - digits.size(), zero ? '0' : ' ');
        name += digits;  // pattern[i] is the 'd'
    }
    return name;
}

// Builds the --help text. Each block's flag is a build constant, so options not built in are left
// out, and the shown blocks are joined in their listed order.
std::string runner_usage() {
    struct usage_line {
        bool shown;
        const char* text;
    };
    const usage_line lines[] = {
        {true, "Usage: afterglow-run [OPTION]...\n"},
        {true, "       afterglow-run --cpu FILE [OPTION]...\n"},
        {true,
         "Runs the emulator without a window: the same start-up and frame loop as\n"
         "afterglow, on a headless platform, for a given number of frames.\n"
         "Frames count from 1. Runs are reproducible: the same options and input give\n"
         "the same screens, sound and output, byte for byte (--bench's timings aside).\n"
         "\n"
         "  --frames N        run N frames (default 50, one second of console time)\n"
         "  --input FILE      held controls: lines 'FRAME WORD...', WORD one of up down\n"
         "                    left right b1 b2 b3 b4, x=N y=N (the analog stick's pot\n"
         "                    values 0-255, 128 centred) or none; held until the next\n"
         "                    line; # starts a comment\n"},
        {RUNNER_HAS_PNG,
         "  --png PATTERN     write the 320x240 screen as PNG after the last frame, or\n"
         "                    after the frames chosen below; %d (or %05d) in PATTERN\n"
         "                    becomes the frame number\n"
         "  --png-every K     ... after every K-th frame\n"
         "  --png-at LIST     ... after the frames in LIST (e.g. 1,50,100)\n"
         "  --render MODE     what --png writes: exact (the 320x240 screen, the default)\n"
         "                    or vector (the beam's lines drawn at --size, with their\n"
         "                    afterglow and glow, as the desktop's window shows them)\n"
         "  --size WxH        the vector picture's size in pixels, each side 1-16384\n"
         "  --trail KIND      the vector picture's trail: short (the default, as the\n"
         "                    monitor shows a moving shape) or long (the 320x240\n"
         "                    screen's afterglow, eight frames)\n"},
        {true,
         "  --wav FILE        write the sound, 882 stereo samples a frame, as a WAV file\n"
         "                    (44100 Hz, 16-bit, stereo)\n"
         "  --rom FILE        run this 8,192-byte system ROM image instead of the built-in one\n"
         "  --system FILE     the same as --rom, as afterglow names it\n"
         "  --cart FILE       put this cartridge image (1 to 32,768 bytes) in the console's\n"
         "                    cartridge slot\n"
         "  --hash            at the end, print 'hash: screen=S sound=A': 64-bit FNV-1a\n"
         "                    hashes of every frame's screen (RGB565, little-endian) and\n"
         "                    of the sound (16-bit samples, little-endian)\n"
         "  --hash-after N    ... of the frames after frame N only\n"},
        {RUNNER_HAS_STATES,
         "  --load-state FILE start from a saved state (of the same ROM image and\n"
         "                    cartridge); frames are numbered on from the state's, so\n"
         "                    an input script and --png-at apply as in the run that\n"
         "                    saved it\n"
         "  --save-state FILE save the machine's state after the last frame\n"},
        {true,
         "  --stats           one line per frame: frame=N cycles=C segments=S psg_writes=W\n"
         "  --bench           run against the real clock and print frames/s, cycles/s\n"
         "                    (from the processor time used), the real-time factor and\n"
         "                    the timing report's averages,\n"
         "                    ending with one line 'bench: frames=N cycles=C seconds=S\n"
         "                    fps=F mcycles_per_s=M realtime=R'\n"
         "  --checks          report an author's mistakes, a line 'check: ...' each: a\n"
         "                    frame over 30,000 cycles, a write into the executive's\n"
         "                    RAM, the PC leaving for empty space, a stroke dropped\n"
         "                    off screen, a table call's argument out of range; exit\n"
         "                    status 5 when any was found\n"
         "  --profile FILE    write where the cycles went: each routine's calls and\n"
         "                    cycles (labels from --symbols), the busiest frames\n"},
        {RUNNER_HAS_TRACE,
         "  --trace FILE      write one line per instruction: cycles, PC, instruction,\n"
         "                    registers before it runs\n"},
        {RUNNER_HAS_DEBUG,
         "  --debug           stop before the first instruction and take debugger\n"
         "                    commands from standard input ('help' lists them)\n"
         "  --debug-script FILE  the same commands from FILE, each echoed with its\n"
         "                    output; a bad command is reported and the script goes\n"
         "                    on, but the exit status is then 4 (also for --debug with\n"
         "                    standard input that is not a terminal)\n"
         "  --symbols FILE    labels from 'afterglow-asm --symbols' for the debugger\n"
         "                    and the trace; may be given more than once (the system\n"
         "                    ROM's and the cartridge's), a name in several files\n"
         "                    takes its value from the first\n"},
        {true, "  -h, --help        show this text\n"},
        {true,
         "\n"
         "CPU-only mode, a 6809 with a flat 64 KiB RAM and both interrupt lines low:\n"
         "  --cpu FILE        load the raw program FILE and run it\n"
         "  --load ADDR       load address (default 0x0100)\n"
         "  --entry ADDR      start address (default the load address); 'reset' takes\n"
         "                    the reset vector at 0xFFFE\n"
         "  --out ADDR        a byte written here goes to standard output (default 0xFF00)\n"
         "  --exit ADDR       a byte written here ends the run with it as the exit\n"
         "                    status (default 0xFF01)\n"
         "  --max-cycles N    stop once N cycles have run, with exit status 3\n"},
        {RUNNER_HAS_TRACE, "  --trace FILE      as above\n"},
        {RUNNER_HAS_DEBUG, "  --debug, --debug-script FILE, --symbols FILE   as above\n"},
        {true,
         "At the end a line 'cpu: cycles=C instructions=I seconds=S mhz=M' goes to\n"
         "standard error.\n"},
        {true,
         "\n"
         "Numbers are decimal, 0x-hex or $-hex. Bad options, files or input lines stop\n"
         "the run before anything is written, with exit status 2.\n"},
    };
    std::string text;
    for (const usage_line& l : lines)
        if (l.shown) text += l.text;
    return text;
}
