// What the runner's modes share inside the program: failing cleanly, reading
// input files, and the instruction trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/runner/runner.h"

// Removes every output file still being written, prints "afterglow-run:
// <message>" on standard error and exits with status 2.
[[noreturn]] void runner_fail(const std::string& message);

// The whole of a file; `what` names it in the message if it cannot be read.
std::vector<uint8_t> runner_read_file(const std::string& path, const char* what);

// The two modes; each returns the exit status.
int runner_run_machine(const runner_options& options);
int runner_run_cpu(const runner_options& options);
