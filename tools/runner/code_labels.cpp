/*
 * Names code addresses for the runner's reports. code_table_name finds a routine-table entry from
 * its offset past EX_FIRST_ENTRY, and code_load_symbols reads and merges the symbol files.
 * code_label looks for the nearest lower-case label at or below an address, but a table entry's
 * kit name comes first. code_address puts the hex address before that label. A file that cannot be
 * read or parsed ends the run through runner_fail.
 */
#include "tools/runner/code_labels.h"

#include "tools/runner/support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tools/runner/runner_main.h"

namespace {

// As kit/afterglow.inc names them, in table order.
constexpr const char* table_names[EX_ENTRY_COUNT] = {
    "ex_frame",   "ex_begin",    "ex_end",    "ex_moveto",   "ex_move",    "ex_draw",
    "ex_scale",   "ex_bright",   "ex_list",   "ex_shape",    "ex_dot",     "ex_dots",
    "ex_print",   "ex_text",     "ex_controls", "ex_tune",   "ex_sfx",     "ex_sfx_stop",
    "ex_silence", "ex_random",   "ex_score_add", "ex_score_print", "ex_sincos", "ex_rotate",
};

bool has_lower(const char* name) {
    for (; *name; ++name)
        if (std::islower(static_cast<unsigned char>(*name))) return true;
    return false;
}

}  // namespace

const char* code_table_name(uint16_t address) {
    // Unsigned wraparound makes an address below EX_FIRST_ENTRY huge, so the range test rejects
    // it. For example, $E017 gives offset 21, which is a multiple of 3, so it is index 7,
    // ex_bright.
    const unsigned offset = static_cast<uint16_t>(address - EX_FIRST_ENTRY);
    if (offset >= EX_ENTRY_COUNT * EX_ENTRY_SIZE || offset % EX_ENTRY_SIZE) return nullptr;
    return table_names[offset / EX_ENTRY_SIZE];
}

runner_symbols code_load_symbols(const std::vector<std::string>& paths) {
    runner_symbols symbols;
    for (const std::string& path : paths) {
        const std::vector<uint8_t> bytes = runner_read_file(path, "symbol file", RUNNER_INPUT_SCRIPT_LIMIT);
        std::string error;
        runner_symbols more;
        if (!runner_parse_symbols(std::string(bytes.begin(), bytes.end()), more, error)) runner_fail(path + ":" + error);
        runner_merge_symbols(symbols, more);
    }
    return symbols;
}

std::string code_label(const runner_symbols& symbols, uint16_t address) {
    if (const char* entry = code_table_name(address)) return entry;
    // upper_bound takes symbols.values as sorted ascending and lands on the first value above
    // address, so stepping back visits values at or below it, nearest first.
    auto it = std::upper_bound(symbols.values.begin(), symbols.values.end(), address);
    while (it != symbols.values.begin()) {
        --it;
        // Values only get smaller from here, so once one is over 4096 below, every later one is
        // too.
        if (address - *it > 4096) break;
        const char* name = runner_symbol_at(symbols, *it);
        // The kit's table names stand for their entries only: the code
        // after them is the system ROM's own, named by its symbols.
        if (!name || !has_lower(name) || code_table_name(*it)) continue;
        if (*it == address) return name;
        // For a label at $1000 and address $1005, this gives "name+5".
        return std::string(name) + "+" + std::to_string(address - *it);
    }
    return "";
}

std::string code_address(const runner_symbols& symbols, uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", address);
    const std::string label = code_label(symbols, address);
    return label.empty() ? text : std::string(text) + " (" + label + ")";
}
