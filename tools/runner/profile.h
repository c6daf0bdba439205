// afterglow-run --profile FILE: where a run's cycles went, routine by
// routine, for fitting a game into its frame.
//
// A routine is what a JSR, BSR or LBSR calls, named by its label from the
// --symbols files (the routine table's entries by their kit names, ex_...);
// code that no call reached is counted under the nearest label before it.
// A call of the table counts whole, the executive's own calls below it
// included, as the entry's own cycles: what the entry costs the caller.
// For each routine: the calls; the cycles spent in its own instructions
// (exclusive) and in it and everything it called (inclusive), each in all,
// per frame on average and in the frame where it was most. The table is
// sorted by exclusive cycles, which add up to the run's cycles (the sum of
// --stats' cycles=). After it come the ten busiest frames with the routines
// that took most of each.
//
// Like the trace, it watches through the frame scheduler's per-instruction
// hook, chained after whatever hook is already set.
#pragma once

#include <string>
#include <vector>

// Installs the hook, after frontend_startup; fails the run cleanly when
// FILE cannot be written or a symbol file read.
void profile_attach(const std::vector<std::string>& symbols_paths, const std::string& path);

// After the last frame: writes the report (whole or not at all).
void profile_finish();
