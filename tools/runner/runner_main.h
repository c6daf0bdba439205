// The runner's two modes and the instruction trace they share inside the
// program (failing cleanly and reading files: support.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/runner/runner.h"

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
