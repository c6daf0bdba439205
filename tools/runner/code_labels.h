// Labels for code addresses in the runner's author tools (--checks,
// --profile): the --symbols files read once, and the routine table's
// entries by their kit names.
//
// A symbol file holds constants beside labels (a cartridge's holds every
// name of afterglow.inc); for a code address only names with a lower-case
// letter count, as the system ROM's and the kit's labels are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/runner/symbols.h"

// The routine table: entries from EX_FIRST_ENTRY, EX_ENTRY_SIZE bytes each.
inline constexpr uint16_t EX_FIRST_ENTRY = 0xE002;
inline constexpr uint16_t EX_ENTRY_SIZE = 3;
inline constexpr int EX_ENTRY_COUNT = 24;

// The kit's name of the table entry at `address`, or nullptr.
const char* code_table_name(uint16_t address);

// Reads and merges the --symbols files (the first file's value wins); fails
// the run cleanly on a file that cannot be read or parsed.
runner_symbols code_load_symbols(const std::vector<std::string>& paths);

// "name" or "name+N" for the nearest code label at or below `address`
// (within 4 KiB), a table entry by its kit name; empty when there is none.
std::string code_label(const runner_symbols& symbols, uint16_t address);

// "$hhhh" or "$hhhh (label)".
std::string code_address(const runner_symbols& symbols, uint16_t address);
