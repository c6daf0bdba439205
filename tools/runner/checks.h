// afterglow-run --checks (and the debugger's `checks on`): the mistakes a
// cartridge's author makes that the console itself says nothing about,
// each reported on standard output as one line
//
//   check: frame F, PC $hhhh (label): what happened
//
// A frame over 30,000 cycles; a write by cartridge code into the RAM the
// executive keeps; the PC leaving the cartridge and the system ROM for
// empty space, the VIA or RAM that holds no code the program put there (a
// return from the entry lands there); a stroke dropped because it ends off
// screen; a call of the routine table with an argument outside its
// documented range (the ranges: one table in checks.cpp).
//
// It watches through the frame scheduler's per-instruction hook and the
// CPU's data-access hook, as the trace and the debugger do, chained after
// whichever of them is already set; the beam's picture sink tells it of
// the strokes the exact picture drops. A run without it pays nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int RUNNER_EXIT_CHECKS = 5;  // --checks: at least one check fired

// Installs the hooks, after frontend_startup (and the debugger's, when it is
// attached). `cartridge_size` is the image in the slot (0: none); `enabled`
// whether checks are reported from the start; a state loaded before leaves
// RAM's history unknown, and RAM then counts as written.
void checks_attach(const std::vector<std::string>& symbols_paths, size_t cartridge_size, bool enabled,
                   bool state_loaded);

// The debugger's `checks on` / `checks off`.
void checks_enable(bool on);
bool checks_enabled();

// `status`, or RUNNER_EXIT_CHECKS when it is RUNNER_EXIT_OK and a check fired.
int checks_exit_status(int status);
