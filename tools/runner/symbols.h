// Symbols for the runner's trace and debugger: the file that
// `afterglow-asm --symbols` writes (one `NAME EQU $hhhh` a line), looked up
// by name to take labels where addresses are asked for, and by value to put
// labels where the disassembly shows addresses.
//
// The file does not tell code labels from constants: both are `EQU` lines.
// Where several names share a value, the one written in lower case (the
// system ROM's labels and RAM variables are, its constants are not) is taken
// for that address; among equals, the first in the file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct runner_symbol {
    std::string name;
    uint16_t value;
};

struct runner_symbols {
    std::vector<runner_symbol> list;                 // in file order
    std::unordered_map<std::string, uint16_t> by_name;
    std::unordered_map<uint16_t, size_t> by_value;   // index into `list` of the name shown for a value
    std::vector<uint16_t> values;                    // every value that has a name, ascending
};

// Parses a symbol file's text. On error returns false with "LINE: what is
// wrong"; blank lines and lines starting with ';' or '#' are skipped.
bool runner_parse_symbols(const std::string& text, runner_symbols& symbols, std::string& error);

// Adds the names of `more` (another file's) to `symbols`: a name already
// there keeps its value, so the file given first wins; the name shown for a
// value follows the same rule as within one file.
void runner_merge_symbols(runner_symbols& symbols, const runner_symbols& more);

// The name shown for `value`, or nullptr.
const char* runner_symbol_at(const runner_symbols& symbols, uint16_t value);

// The name at or below `value` within `max_offset` bytes, as "name" or
// "name+N"; empty when there is none. For data addresses inside a table.
std::string runner_symbol_near(const runner_symbols& symbols, uint16_t value, uint16_t max_offset);

// Rewrites a line of disassembly with labels: every 4-digit `$hhhh` address
// operand (not an immediate `#$hhhh`) whose value has a name becomes that
// name, so `JSR $E1A4` reads `JSR vg_begin` and `$E123,PCR` reads `table,PCR`.
std::string runner_symbolize(const runner_symbols& symbols, const std::string& text);

// Parses an address as the debugger takes it: a number (decimal, 0x-hex or
// $-hex), a symbol, or either followed by +N or -N; the result wraps to
// 16 bits. On error returns false with a message naming what is wrong.
bool runner_parse_address(const runner_symbols& symbols, const std::string& text, uint16_t& value,
                          std::string& error);
