// What the runner's modes share inside the program: failing cleanly, reading
// input files, and the instruction trace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/runner/runner.h"

// Removes every output file still being written, prints "afterglow-run:
// <message>" on standard error and exits with status 2.
[[noreturn]] void runner_fail(const std::string& message);

// The whole of a file; `what` names it in the message if it cannot be read
// or holds more than `limit` bytes.
std::vector<uint8_t> runner_read_file(const std::string& path, const char* what, size_t limit);

// An input script (or a symbol file, or a debugger script) this long would
// be millions of lines (a 14-minute soak's script is 8 MB); a longer one is a
// wrong file, such as a device that never ends, and would otherwise fill
// memory.
inline constexpr size_t RUNNER_INPUT_SCRIPT_LIMIT = 64u << 20;

// The file opened for reading; fails the run with "cannot read <what> <path>"
// when it cannot be opened.
FILE* runner_open_input(const std::string& path, const char* what);

// The processor time this thread has used, in seconds: what a run costs on
// one core, whatever else the machine is doing. Speed figures use it.
double runner_cpu_seconds();

// The two modes; each returns the exit status.
int runner_run_machine(const runner_options& options);
int runner_run_cpu(const runner_options& options);

// The instruction trace (when this build has the disassembler): opened
// before the run, one line per instruction, committed at its end and
// discarded by runner_fail.
void runner_trace_open(const std::string& path);
bool runner_tracing();
void runner_trace_instruction(uint64_t cycles, const uint8_t* memory, bool irq_taken);
void runner_trace_commit();
void runner_trace_discard();
// Labels for the trace's operands from now on (nullptr: none).
struct runner_symbols;
void runner_trace_use_symbols(const runner_symbols* symbols);
