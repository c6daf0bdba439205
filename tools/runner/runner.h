// afterglow-run: the emulator without a window, for people writing console
// software, for tests and for measurement.
//
// The pieces that do not need a running machine live here so that the tests
// can drive them directly: the input script, the command line, the output
// files (written under a temporary name and renamed when complete, so that a
// failed run leaves nothing half-written), the PNG encoder and the hashes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "frontend/frame_hash.h"
#include "frontend/input_script.h"

// What this build of the runner can do; options of a missing piece are
// neither accepted nor listed.
#ifdef AFTERGLOW_RUNNER_PNG
inline constexpr bool RUNNER_HAS_PNG = true;
#else
inline constexpr bool RUNNER_HAS_PNG = false;
#endif
#ifdef AFTERGLOW_RUNNER_STATES
inline constexpr bool RUNNER_HAS_STATES = true;  // --load-state, --save-state
#else
inline constexpr bool RUNNER_HAS_STATES = false;
#endif
#ifdef AFTERGLOW_RUNNER_TRACE
inline constexpr bool RUNNER_HAS_TRACE = true;  // per-instruction trace with disassembly
#else
inline constexpr bool RUNNER_HAS_TRACE = false;
#endif
#ifdef AFTERGLOW_RUNNER_DEBUG
inline constexpr bool RUNNER_HAS_DEBUG = true;  // the debugger (--debug, --debug-script, --symbols)
#else
inline constexpr bool RUNNER_HAS_DEBUG = false;
#endif

// Exit statuses of the runner.
inline constexpr int RUNNER_EXIT_OK = 0;
inline constexpr int RUNNER_EXIT_BAD_INPUT = 2;    // bad option, file or script; nothing written
inline constexpr int RUNNER_EXIT_CYCLE_LIMIT = 3;  // CPU-only mode: --max-cycles reached
inline constexpr int RUNNER_EXIT_DEBUG_ERRORS = 4; // a debugger script (or piped input) had a bad command

// The fixed clock's advance per frame: 200 ticks.
inline constexpr uint32_t RUNNER_TICKS_PER_FRAME = PLATFORM_TICKS_PER_SECOND / PLATFORM_FRAMES_PER_SECOND;


// ---------------------------------------------------------------------------
// Programs the user hands the runner (tools/runner/rom_image.cpp); ROM
// images go through frontend/rom_image.h.

// Reads `in` to its end, but never more than `limit` bytes: past that it
// stops with `over_limit` set and `bytes` holding the first `limit` bytes.
// Returns false with errno's value in `error_number` when reading fails.
bool runner_read_stream(FILE* in, size_t limit, std::vector<uint8_t>& bytes, bool& over_limit, int& error_number);

// A program for the CPU-only mode (--cpu), to be placed at `load`: true when
// it is not empty and fits between `load` and 0xFFFF; otherwise false with a
// message naming the file.
bool runner_load_program(FILE* in, const std::string& path, uint16_t load, std::vector<uint8_t>& program,
                         std::string& error);

// ---------------------------------------------------------------------------
// Command line.

// A number as people write them on the command line and to the debugger:
// decimal, or hexadecimal with 0x or $ in front; false past `limit`.
bool runner_parse_number(const std::string& text, uint64_t limit, uint64_t& value);

// The largest side --size accepts, in pixels.
inline constexpr int RUNNER_MAX_PICTURE_SIDE = 16384;

struct runner_options {
    bool help = false;

    // Whole-machine mode.
    uint32_t frames = 50;               // frames to run
    std::string input_path;             // --input
    std::string png_pattern;            // --png
    uint32_t png_every = 0;             // --png-every K: frames K, 2K, ...
    std::vector<uint32_t> png_at;       // --png-at LIST, ascending, no repeats
    bool render_vector = false;         // --render vector: --png writes the vector picture
    int picture_width = 0;              // --size WxH: the vector picture's size; 0 = not given
    int picture_height = 0;
    bool long_trail = false;            // --trail long: the vector picture's long trail
    bool trail_given = false;           // --trail was given
    std::string wav_path;               // --wav
    std::string rom_path;               // --rom, or its synonym --system
    std::string cartridge_path;         // --cart
    bool hash = false;                  // --hash
    bool stats = false;                 // --stats
    bool bench = false;                 // --bench
    bool checks = false;                // --checks
    std::string profile_path;           // --profile
    uint32_t hash_after = 0;            // --hash-after N: hash frames N+1 on
    std::string load_state_path;        // --load-state
    std::string save_state_path;        // --save-state

    // Both modes.
    std::string trace_path;             // --trace
    bool debug = false;                 // --debug: commands from standard input
    std::string debug_script;           // --debug-script: commands from a file
    std::vector<std::string> symbols_paths;  // --symbols, each given: labels for the trace and the debugger

    // CPU-only mode.
    std::string cpu_path;               // --cpu
    uint16_t load = 0x0100;             // --load
    bool entry_reset = false;           // --entry reset
    bool entry_given = false;
    uint16_t entry = 0;                 // --entry ADDR
    uint16_t out_port = 0xFF00;         // --out
    uint16_t exit_port = 0xFF01;        // --exit
    uint64_t max_cycles = 0;            // --max-cycles; 0 = no bound
};

// Parses argv[1..argc-1]. On error returns false with a one-line message.
bool runner_parse_options(int argc, const char* const* argv, runner_options& options, std::string& error);

// The --help text, listing only what this build can do.
std::string runner_usage();

// Frames that get a PNG, ascending: --png-at's list, every K-th frame, or
// the last frame when --png is given alone; for a run whose first frame is
// `first` (after a loaded state, the frame after the state's).
std::vector<uint32_t> runner_png_frames(const runner_options& options, uint32_t first = 1);

// Checks a --png pattern: at most one %d (optionally %0Nd), %% for a percent
// sign, nothing else after a %. `several_files` tells whether more than one
// file will be written, in which case the %d is required.
bool runner_check_png_pattern(const std::string& pattern, bool several_files, std::string& error);

// The file name for `frame` from a checked pattern.
std::string runner_png_name(const std::string& pattern, uint32_t frame);

// ---------------------------------------------------------------------------
// Output files: written under "<path>.<pid>.tmp" and renamed onto the path
// when complete, so that nobody ever sees a half-written file.

struct runner_file {
    std::string path;  // the final name
    std::string temp;  // the name written to
    FILE* stream = nullptr;
};

// Opens the temporary file. On failure returns false with a message naming the path.
bool runner_file_open(runner_file& file, const std::string& path, std::string& error);
// Flushes, closes and renames. On failure removes the temporary file.
bool runner_file_commit(runner_file& file, std::string& error);
// Closes and removes the temporary file, if open.
void runner_file_discard(runner_file& file);
