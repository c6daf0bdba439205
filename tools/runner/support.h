// What every part of afterglow-run leans on and nothing of it calls back:
// failing cleanly, reading the files it is given, and the processor clock.
// The runner's modes, its trace and its debugger call these; a part that is
// writing an output file hands runner_fail a way to throw it away.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Throws away every output registered with runner_on_fail, prints
// "afterglow-run: <message>" on standard error and exits with status 2.
[[noreturn]] void runner_fail(const std::string& message);

// `discard` is called by runner_fail, before the message, to remove an
// output that is still being written (a partial file is never left behind).
void runner_on_fail(void (*discard)());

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
