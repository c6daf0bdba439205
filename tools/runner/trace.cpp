// The instruction trace: one line per instruction, written before it runs:
//   CYCLES PC   INSTRUCTION              A=.. B=.. X=.... Y=.... U=.... S=.... DP=.. CC=..
// CYCLES counts from the start of the run (whole machine) or of the program
// (CPU-only mode); the registers are those the instruction starts with.
// A step in which the CPU takes an interrupt is written as "(IRQ taken)".
// With symbols, addresses in the instruction that have a label show the label.
#include <cstdio>

#include "cpu/cpu.h"
#include "tools/disasm/disassembler.h"
#include "tools/runner/runner_main.h"
#include "tools/runner/support.h"
#include "tools/runner/symbols.h"

namespace {

runner_file trace_file;
const runner_symbols* trace_symbols = nullptr;  // labels for the operands, when given

}  // namespace

void runner_trace_open(const std::string& path) {
    runner_on_fail(runner_trace_discard);
    std::string error;
    if (!runner_file_open(trace_file, path, error)) runner_fail(error);
}

bool runner_tracing() { return trace_file.stream != nullptr; }

void runner_trace_instruction(uint64_t cycles, const uint8_t* memory, bool irq_taken) {
    char text[64];
    // An accepted interrupt stacks the state and runs the handler's first
    // instruction in the same step; the instruction at PC runs only after
    // the handler returns.
    if (irq_taken) std::snprintf(text, sizeof text, "(IRQ taken)");
    else disasm_instruction(memory, cpu.pc, text, sizeof text);
    if (trace_symbols && !irq_taken) {
        const std::string labelled = runner_symbolize(*trace_symbols, text);
        std::snprintf(text, sizeof text, "%s", labelled.c_str());
    }
    std::fprintf(trace_file.stream, "%10llu %04X  %-24s A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X\n",
                 static_cast<unsigned long long>(cycles), cpu.pc, text, cpu.a, cpu.b, cpu.x, cpu.y, cpu.u, cpu.s,
                 cpu.dp, cpu.cc);
}

void runner_trace_commit() {
    std::string error;
    if (!runner_file_commit(trace_file, error)) runner_fail(error);
}

void runner_trace_use_symbols(const runner_symbols* symbols) { trace_symbols = symbols; }

void runner_trace_discard() { runner_file_discard(trace_file); }
