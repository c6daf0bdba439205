// afterglow-asm: assembles 6809 source into a raw binary image, S-records or
// Intel hex, with an optional listing and symbol file. See docs/assembler.md.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "frontend/file_replace.h"
#include "tools/asm/assembler.h"
#include "tools/asm/hex_output.h"

namespace {

const char usage[] =
    "usage: afterglow-asm SOURCE -o OUT.bin [options]\n"
    "\n"
    "Assembles MC6809 source (Motorola syntax) into a raw binary image,\n"
    "Motorola S-records or Intel hex.\n"
    "\n"
    "options:\n"
    "  -o FILE          the image to write (required)\n"
    "  --format F       raw (default): the bytes alone; srec: S1 records and an S9 record\n"
    "                   with the start address (END's operand); ihex: Intel hex;\n"
    "                   decb: the disk binary that LOADM reads (each run of bytes, then\n"
    "                   the start address); os9: an OS-9 module (MOD, EMOD and OS9 taken)\n"
    "  --origin ADDR    first address of the image (default: the lowest address assembled)\n"
    "  --size N         bytes in the image, with --origin (default: up to the highest address assembled)\n"
    "  --fill BYTE      value of image bytes that no statement assembles (default 0)\n"
    "  --listing FILE   write a listing: address, bytes, source line ('-' = standard output)\n"
    "  --symbols FILE   write every symbol as 'name EQU $hhhh', sorted by name\n"
    "  -I DIR           search DIR for INCLUDE and INCLUDEBIN files (may be repeated)\n"
    "  -D NAME[=VALUE]  define NAME as VALUE (default 1) before the first line (may be repeated)\n"
    "  --pragma=LIST    lwasm pragmas in force from the first line, separated by commas\n"
    "  --overlap-error  two statements writing one address is an error (by default the\n"
    "                   later bytes are kept with a warning, as lwasm keeps them)\n"
    "  -h, --help       show this text\n"
    "\n"
    "Numbers may be written as 57344, 0xE000 or $E000. With --origin, a byte assembled\n"
    "outside the image is an error. Errors are printed as\n"
    "'file:line: error: message'; on any error the exit status is 1 and no output\n"
    "file is left: none is written, and an older one under the same name is removed.\n";

// Accepts decimal, `$` hex or `0x` hex, and returns false on trailing text or a value outside
// [min, max]. For example, "$E000" becomes base 16 "E000", which is 57344 and passes the --origin
// range.
bool parse_number(const char* text, long min, long max, long& out) {
    std::string s = text;
    int base = 10;
    // A prefix is stripped only when a digit could follow it. A lone "$" is kept, so strtol stops
    // at the '$' and the check below rejects it. "0x" alone is parsed in base 10 as "0" with 'x'
    // left over, so it is rejected too.
    if (s.size() > 1 && s[0] == '$') s = s.substr(1), base = 16;
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2), base = 16;
    // This is reached only for an empty argument. strtol would read an empty argument as 0 with
    // end at the terminator, so it would otherwise pass.
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, base);
    // `*end` is the first character strtol did not take. Anything but the terminator (as in "12k")
    // rejects the whole argument.
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Writes a file under a temporary name and renames it into place, so that a
// failure never leaves a partial file under the real name.
// Standard output ("-") and paths that are not regular files (a terminal, a
// pipe) are written directly: renaming over them would replace the device.
bool write_file(const std::string& path, const void* data, size_t size, std::string& temp_out) {
    // A failed stat (the path does not exist yet) takes the temporary-file route below.
    struct stat info;
    if (path == "-" || (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) {
        // An empty temp_out tells the caller there is nothing to rename later.
        temp_out.clear();
        FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
        if (!f) return false;
        bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        // Standard output is flushed, never closed. The close runs even after a short write, so
        // the stream is released either way.
        ok = (f == stdout ? std::fflush(f) : std::fclose(f)) == 0 && ok;
        return ok;
    }
    // The process id in the name keeps two runs writing the same output from sharing one temporary
    // file.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    temp_out = temp;
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    // An empty image has no buffer at all; fwrite must not be handed that.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    // Only the temporary file is removed. The real path is untouched until the caller renames.
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

// Usage errors exit with 2, assembly or write failures with 1, success with 0. Every output is
// first staged under a temporary name, and only after all of them are staged are they moved into
// place.
int main(int argc, char** argv) {
    std::string source, output, listing_path, symbols_path;
    asm_options options;
    long origin = -1, size = -1, fill = 0;
    asm_format format = asm_format::raw;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // This consumes the next argument as the option's value, advancing i. If there is none, it
        // exits with status 2.
        auto value_of = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "afterglow-asm: error: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "-o") {
            output = value_of("-o");
        } else if (arg == "--origin") {
            const char* v = value_of("--origin");
            if (!parse_number(v, 0, 0xFFFF, origin)) {
                std::fprintf(stderr, "afterglow-asm: error: --origin '%s' is not an address from 0 to $FFFF\n", v);
                return 2;
            }
        } else if (arg == "--size") {
            const char* v = value_of("--size");
            if (!parse_number(v, 1, 0x10000, size)) {
                std::fprintf(stderr, "afterglow-asm: error: --size '%s' is not a size from 1 to 65536\n", v);
                return 2;
            }
        } else if (arg == "--fill") {
            const char* v = value_of("--fill");
            if (!parse_number(v, 0, 0xFF, fill)) {
                std::fprintf(stderr, "afterglow-asm: error: --fill '%s' is not a byte from 0 to $FF\n", v);
                return 2;
            }
        } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
            // The `+ 9` skips "--format=" in the joined form.
            const char* v = arg == "--format" ? value_of("--format") : argv[i] + 9;
            if (!asm_parse_format(v, format)) {
                std::fprintf(stderr, "afterglow-asm: error: --format '%s' is not raw, srec, ihex, decb or os9\n", v);
                return 2;
            }
        } else if (arg == "--overlap-error") {
            options.overlap_is_error = true;
        } else if (arg == "--listing") {
            listing_path = value_of("--listing");
        } else if (arg == "--symbols") {
            symbols_path = value_of("--symbols");
        } else if (arg == "-D" || (arg.size() > 2 && arg.compare(0, 2, "-D") == 0)) {
            const std::string d = arg == "-D" ? value_of("-D") : arg.substr(2);
            const size_t eq = d.find('=');
            const std::string name = d.substr(0, eq);
            long v = 1;
            // A name starts with a letter, '_' or '.', and the rest may also hold digits. "-D=5"
            // fails here because its name is empty.
            bool good_name = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_' || name[0] == '.');
            for (char ch : name)
                if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '.') good_name = false;
            if (!good_name) {
                std::fprintf(stderr, "afterglow-asm: error: -D '%s' does not start with a symbol name\n", d.c_str());
                return 2;
            }
            // The range is that of int32_t, so the cast below keeps the value. With no '=', v
            // stays 1: "-DDEBUG" gives DEBUG = 1, and "-DBASE=$C000" gives 49152.
            if (eq != std::string::npos && !parse_number(d.c_str() + eq + 1, -2147483647L - 1, 2147483647L, v)) {
                std::fprintf(stderr, "afterglow-asm: error: -D '%s': '%s' is not a number\n", d.c_str(), d.c_str() + eq + 1);
                return 2;
            }
            options.defines.emplace_back(name, int32_t(v));
        } else if (arg == "--pragma" || arg.rfind("--pragma=", 0) == 0 || arg == "-p") {
            const std::string list = arg == "--pragma" || arg == "-p" ? value_of(arg.c_str()) : arg.substr(9);
            size_t start = 0;
            // The list is split at commas and each name is checked before it is kept. The first
            // rejected name ends the run with status 2, so "a,b" stores a, then b.
            for (;;) {
                const size_t comma = list.find(',', start);
                const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                const std::string problem = asm_pragma_error(name);
                if (!problem.empty()) {
                    std::fprintf(stderr, "afterglow-asm: error: --pragma: %s\n", problem.c_str());
                    return 2;
                }
                options.pragmas.push_back(name);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (arg == "-I") {
            options.include_dirs.push_back(value_of("-I"));
        } else if (arg.size() > 2 && arg.compare(0, 2, "-I") == 0) {
            options.include_dirs.push_back(arg.substr(2));
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "afterglow-asm: error: unknown option '%s' (try --help)\n", arg.c_str());
            return 2;
        } else if (source.empty()) {
            source = arg;
        } else {
            std::fprintf(stderr, "afterglow-asm: error: more than one source file ('%s' and '%s')\n", source.c_str(), arg.c_str());
            return 2;
        }
    }
    if (source.empty() || output.empty()) {
        std::fprintf(stderr, "afterglow-asm: error: %s\n%s", source.empty() ? "no source file" : "no output file (-o)", usage);
        return 2;
    }
    // --size counts from --origin, so alone it has no start.
    if (size >= 0 && origin < 0) {
        std::fprintf(stderr, "afterglow-asm: error: --size needs --origin\n");
        return 2;
    }
    // For example, --origin $F000 with --size $2000 ends at $11000, past the 64 KiB space, and is
    // rejected.
    if (origin >= 0 && size >= 0 && origin + size > 0x10000) {
        std::fprintf(stderr, "afterglow-asm: error: --origin $%04lX with --size %ld goes beyond $FFFF\n", origin, size);
        return 2;
    }
    // With an origin, the assembler itself rejects bytes outside the image. Without --size, the
    // range runs to the top of memory: origin $E000 gives $2000 bytes.
    if (origin >= 0) {
        options.limit_range = true;
        options.origin = uint32_t(origin);
        options.size = uint32_t(size >= 0 ? size : 0x10000 - origin);
    }

    // The os9 format also switches the assembler into its OS-9 mode, where MOD, EMOD and OS9 are
    // taken.
    options.os9 = format == asm_format::os9;
    asm_result result = asm_assemble_file(source, options);
    for (const std::string& w : result.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    // Each error is printed with its source line and caret through asm_error_text.
    for (size_t i = 0; i < result.errors.size(); ++i) std::fprintf(stderr, "%s\n", asm_error_text(result, i).c_str());
    if (!result.ok) {
        // A failed build leaves no output behind, not even an older one that
        // a later step could mistake for the result of this source.
        for (const std::string* path : {&output, &listing_path, &symbols_path}) {
            struct stat info;
            // Only regular files are removed, so "-" and devices named as outputs are left alone.
            if (!path->empty() && stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path->c_str());
        }
        return 1;
    }

    // The image: the given range, or from the lowest to the highest byte assembled.
    long first = 0x10000, last = -1;
    // Finds the lowest and highest assembled addresses; last stays -1 when nothing was assembled.
    for (long a = 0; a < 0x10000; ++a) {
        if (!result.written[size_t(a)]) continue;
        first = std::min(first, a);
        last = a;
    }
    // Without --origin, the image starts at the lowest assembled byte, or at 0 when there is none.
    long start = origin >= 0 ? origin : (last >= 0 ? first : 0);
    // The local size stays -1 when only --origin was given, so the image then ends at the highest
    // assembled byte. For example, --origin $E000 with bytes at $E010-$E01F gives length $20,
    // whose first $10 bytes are fill.
    long length = size >= 0 ? size : (last >= start ? last + 1 - start : 0);
    // Bytes that no statement assembled keep the --fill value.
    std::vector<uint8_t> image(static_cast<size_t>(length), static_cast<uint8_t>(fill));
    for (long k = 0; k < length; ++k)
        if (result.written[size_t(start + k)]) image[size_t(k)] = result.memory[size_t(start + k)];

    // Each staged output keeps its real path and its temporary name; temp is empty for a direct
    // write.
    struct pending {
        std::string path, temp;
    };
    std::vector<pending> written;
    // If any write fails, the temporary files already staged are removed and the program exits
    // with 1 before any rename, so no real output is replaced.
    auto stage = [&](const std::string& path, const void* data, size_t n) {
        std::string temp;
        if (!write_file(path, data, n, temp)) {
            std::fprintf(stderr, "afterglow-asm: error: cannot write '%s'\n", path.c_str());
            for (const pending& p : written)
                if (!p.temp.empty()) std::remove(p.temp.c_str());
            std::exit(1);
        }
        written.push_back({path, temp});
    };
    // An empty image is still written, as an empty file; it is only warned about.
    if (image.empty())
        std::fprintf(stderr, "afterglow-asm: warning: %s assembles no bytes; %s holds no data\n", source.c_str(),
                     output.c_str());
    // An OS-9 module is the raw image bytes; only the assembler's mode differs.
    if (format == asm_format::raw || format == asm_format::os9) {
        stage(output, image.data(), image.size());
    } else if (format == asm_format::decb) {
        // Each run of assembled bytes in the image is a block of its own;
        // bytes no statement assembled are not loaded.
        std::vector<std::pair<uint16_t, size_t>> runs;
        // Consecutive assembled addresses grow the last run, and a gap starts a new one. Bytes
        // written at $E000-$E00F and $E020 give the runs ($E000, 16) and ($E020, 1).
        for (long a = start; a < start + length; ++a) {
            if (!result.written[size_t(a)]) continue;
            if (!runs.empty() && runs.back().first + long(runs.back().second) == a) ++runs.back().second;
            else runs.emplace_back(uint16_t(a), 1);
        }
        // Without END's operand, the DECB trailer carries entry 0, whereas S-records fall back to
        // the image's first address.
        const uint16_t entry = uint16_t(result.entry >= 0 ? result.entry : 0);
        const std::vector<uint8_t> bin = asm_decb(result.memory.data(), runs, entry);
        stage(output, bin.data(), bin.size());
    } else {
        // The entry address is END's operand, or else the image's first byte.
        const uint16_t entry = uint16_t(result.entry >= 0 ? result.entry : start);
        // Intel hex records no entry address here, only the data and end-of-file records.
        const std::string text = format == asm_format::srec ? asm_srec(image.data(), image.size(), uint16_t(start), entry)
                                                            : asm_ihex(image.data(), image.size(), uint16_t(start));
        stage(output, text.data(), text.size());
    }
    // The listing and symbol file are staged after the image, so a failure in any of them still
    // happens before anything is renamed.
    if (!listing_path.empty()) stage(listing_path, result.listing.data(), result.listing.size());
    if (!symbols_path.empty()) {
        std::string symbols = asm_symbol_file(result);
        stage(symbols_path, symbols.data(), symbols.size());
    }
    // Temporary files are moved into place in staging order; direct writes have no temp and are
    // skipped.
    for (const pending& p : written) {
        if (!p.temp.empty() && !file_replace(p.temp.c_str(), p.path.c_str())) {
            std::fprintf(stderr, "afterglow-asm: error: cannot write '%s'\n", p.path.c_str());
            for (const pending& q : written)
                if (!q.temp.empty()) std::remove(q.temp.c_str());
            return 1;
        }
    }
    return 0;
}
