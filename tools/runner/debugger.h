// afterglow-run's debugger: breakpoints, watchpoints, stepping and a look at
// the CPU, the VIA, the beam and the sound generator, in the whole-machine
// mode and in the CPU-only mode, from a terminal (--debug) or a script
// (--debug-script).
//
// How it stops inside a frame: the frame scheduler calls frame_trace_hook
// before every instruction of a frame while the hook is set, and then steps
// the CPU over a second instance of its bus that shows each data access to
// cpu_watch_hook. The debugger sets both and takes its commands inside the
// hook, so the frame stands still, mid-instruction-stream, while it is
// stopped; between frames the runner's frame loop asks it. A run without the
// debugger tests the hook once a frame and steps the plain bus, so it pays
// nothing per instruction.
//
// The commands (debug_command.h) are parsed apart from this module; here they
// run against the machine.
#pragma once

#include <cstdint>
#include <string>

#include "tools/runner/runner.h"

// Reads --symbols (for the debugger and the trace) and --debug-script, and
// takes the command source; fails the run cleanly (exit status 2, nothing
// written) on a file that cannot be read or parsed. Call before the run.
void debugger_open(const runner_options& options);

// Whether --debug or --debug-script was given.
bool debugger_active();

// Whole-machine mode: takes over frame_trace_hook (calling the one already
// set, the trace, after itself) and cpu_watch_hook. `last_frame` is --frames.
void debugger_attach_machine(uint32_t last_frame);

// The controls held for this frame: the input script's, until an `input`
// command holds others from then on.
script_change debugger_controls(const script_change& script);

// After frame `frame` and its outputs: stops there if asked to. Returns false
// once the session has quit, to end the run.
bool debugger_frame_end(uint32_t frame);

// CPU-only mode: takes over cpu_watch_hook. Before each instruction, with the
// cycles run so far, the run loop calls debugger_cpu_before, which returns
// false once the session has quit; the loop then steps with
// cpu_step_flat_watched.
void debugger_attach_cpu();
bool debugger_cpu_before(uint64_t cycles);

// The run is over (`why` says how): commands that look are still taken,
// commands that run are refused, until quit or the end of the commands.
void debugger_run_end(const std::string& why);

// The run's exit status: `status`, or RUNNER_EXIT_DEBUG_ERRORS when a
// command of a script or of piped input failed.
int debugger_exit_status(int status);
