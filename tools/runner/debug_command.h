// The debugger's command language, apart from running anything: a line of
// text becomes a debug_command (or a one-line error), and the help text
// lists every command. Addresses stay text here, since labels are resolved
// against the symbols when the command runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class debug_op {
    none,  // an empty line or a comment
    help,
    break_at,
    delete_points,
    list_points,
    watch,
    step,
    next,
    finish,
    continue_run,
    frame,
    until,
    reg,
    mem,
    disas,
    via,
    beam,
    psg,
    screen,
    input,
    checks,
    quit,
};

// Watchpoint kinds.
inline constexpr uint8_t DEBUG_WATCH_READ = 1;
inline constexpr uint8_t DEBUG_WATCH_WRITE = 2;

struct debug_command {
    debug_op op = debug_op::none;
    std::vector<std::string> args;  // break: ADDR; watch, mem, disas: ADDR; reg: NAME VALUE; screen: FILE; input: WORDS; checks: on|off
    std::vector<uint8_t> bytes;     // mem ADDR = BYTE...
    std::vector<uint32_t> ids;      // delete N...
    uint64_t count = 0;             // step N, until FRAME, watch and mem and disas COUNT (0 = not given)
    uint8_t access = 0;             // watch: DEBUG_WATCH_READ and/or DEBUG_WATCH_WRITE
    uint32_t mask = 0;              // input: the button_mask
    int32_t pot_x = -1;             // input x=N: the horizontal pot held by the stick; -1 not given
    int32_t pot_y = -1;             // input y=N: the vertical pot; -1 not given
    uint32_t mask2 = 0;             // input p2-...: the second controller's, as above
    int32_t pot2_x = -1;
    int32_t pot2_y = -1;
};

// Parses one line. Returns false with a one-line message (no "error:"
// prefix) for an unknown command or arguments of the wrong shape.
bool debug_parse(const std::string& line, debug_command& command, std::string& error);

// One line per command: its form and what it does.
std::string debug_help();
