// CPU-only mode: the console's CPU core over a flat 64 KiB RAM, with an
// output port and an exit port, for 6809 programs that are not console
// software (test suites, benchmarks, routines under development).
#include <cstring>

#include "cpu/cpu_flat.h"
#include "tools/runner/runner_main.h"
#include "tools/runner/support.h"
#ifdef AFTERGLOW_RUNNER_DEBUG
#include "tools/runner/debugger.h"
#endif

namespace {

struct cpu_mode_state {
    uint16_t out_port;   // a byte written here goes to standard output
    uint16_t exit_port;  // a byte written here ends the run
    bool exited;         // the exit port was written
    uint8_t status;      // the byte written to it
};

cpu_mode_state cm;

void cpu_mode_on_write(uint16_t address, uint8_t value) {
    if (address == cm.out_port) {
        std::fputc(value, stdout);
    } else if (address == cm.exit_port) {
        cm.exited = true;
        cm.status = value;
    }
}

}  // namespace

int runner_run_cpu(const runner_options& o) {
    std::vector<uint8_t> program;
    {
        FILE* in = runner_open_input(o.cpu_path, "program");
        std::string error;
        const bool loaded = runner_load_program(in, o.cpu_path, o.load, program, error);
        std::fclose(in);
        if (!loaded) runner_fail(error);
    }

#ifdef AFTERGLOW_RUNNER_TRACE
    if (!o.trace_path.empty()) runner_trace_open(o.trace_path);
    const bool tracing = runner_tracing();
#else
    constexpr bool tracing = false;
#endif
    std::memset(flat_memory, 0, sizeof flat_memory);
    std::memcpy(&flat_memory[o.load], program.data(), program.size());
    cpu_reset_flat();
    if (!o.entry_reset) cpu.pc = o.entry;

    cm = cpu_mode_state{o.out_port, o.exit_port, false, 0};
    const uint16_t first = o.out_port < o.exit_port ? o.out_port : o.exit_port;
    const uint16_t last = o.out_port < o.exit_port ? o.exit_port : o.out_port;
    flat_listen_writes(first, last, cpu_mode_on_write);

    uint64_t cycles = 0, instructions = 0;
    const uint64_t limit = o.max_cycles ? o.max_cycles : UINT64_MAX;
    const double start = runner_cpu_seconds();
#ifdef AFTERGLOW_RUNNER_DEBUG
    debugger_open(o);
    const bool debugging = debugger_active();
#else
    constexpr bool debugging = false;
#endif
    if (debugging) {
#ifdef AFTERGLOW_RUNNER_DEBUG
        // The debugger stops before instructions, the trace writes them as
        // they run, and the watched bus shows the debugger each data access.
        debugger_attach_cpu();
        while (!cm.exited && cycles < limit && debugger_cpu_before(cycles)) {
            if (cpu.wait_state == CPU_RUNNING) {
                if (tracing) runner_trace_instruction(cycles, flat_memory, false);
                ++instructions;
            }
            cycles += static_cast<uint64_t>(cpu_step_flat_watched(0, 0));
        }
        if (cm.exited) debugger_run_end("the program has ended: exit status " + std::to_string(cm.status));
        else if (cycles >= limit) debugger_run_end("the run is over: --max-cycles reached");
        else debugger_run_end("");
#endif
    } else if (tracing) {
#ifdef AFTERGLOW_RUNNER_TRACE
        while (!cm.exited && cycles < limit) {
            if (cpu.wait_state == CPU_RUNNING) {
                runner_trace_instruction(cycles, flat_memory, false);  // both interrupt lines stay low
                ++instructions;
            }
            cycles += static_cast<uint64_t>(cpu_step_flat(0, 0));
        }
#endif
    } else {
        while (!cm.exited && cycles < limit) {
            if (cpu.wait_state == CPU_RUNNING) ++instructions;
            cycles += static_cast<uint64_t>(cpu_step_flat(0, 0));
        }
    }
    const double seconds = runner_cpu_seconds() - start;
    flat_listen_writes(0, 0, nullptr);
    std::fflush(stdout);
#ifdef AFTERGLOW_RUNNER_TRACE
    if (tracing) runner_trace_commit();
#endif

    std::fprintf(stderr, "cpu: cycles=%llu instructions=%llu seconds=%.3f mhz=%.1f\n",
                 static_cast<unsigned long long>(cycles), static_cast<unsigned long long>(instructions), seconds,
                 seconds > 0 ? static_cast<double>(cycles) / seconds / 1e6 : 0.0);
#ifdef AFTERGLOW_RUNNER_DEBUG
    if (!cm.exited) return debugger_exit_status(RUNNER_EXIT_CYCLE_LIMIT);
    return debugger_exit_status(cm.status);
#else
    if (!cm.exited) return RUNNER_EXIT_CYCLE_LIMIT;
    return cm.status;
#endif
}
