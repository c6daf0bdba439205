// Rewind: while the player holds the rewind control, the game runs
// backwards a frame at a time, and plays on from wherever it is let go.
//
// Before every frame the player's controls run, the machine between frames
// (the save-state module's state_capture) joins a history in memory. Each
// kept frame is its difference from the frame before it: the two records
// XORed, the runs of zero bytes left out (frontend/rewind.cpp says how).
// What changes from frame to frame is mostly the intensity buffer's glowing
// pixels: a few hundred bytes, where a whole record is 158 KB
// (docs/performance.md). Only the newest record is kept whole; a step back
// XORs the newest difference into it. The oldest frames go first when the
// history passes REWIND_FRAME_LIMIT frames or REWIND_MEMORY_LIMIT bytes.
//
// A step back shows the frame it steps back to by playing that frame again,
// with the frames before it that its trail in the vector picture still
// shows (vector_trail_frames), from the kept record before them, with the
// controls they had: the picture (exact or vector, lines and trail) is the
// one shown when the frame was first played. The frames played again are
// never timed nor reported (frontend_replay_frame). The machine then takes
// the recorded state exactly (state_install), so the frames after a rewind
// are those a straight run from that state gives. The sound is the front
// end's to hold meanwhile.
//
// A reset or a loaded state between two frames (rewind_note_jump) is kept
// like a frame: going back over it puts back the machine from before it
// exactly; the machine it gave is shown as its own next frame, as the
// player saw it, and no trail is played again from before it.
// Another system ROM image or cartridge clears the history (rewind_clear),
// its records being another program's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t REWIND_FRAME_LIMIT = 1500;        // 30 s at 50 frames a second
inline constexpr size_t REWIND_MEMORY_LIMIT = 64u << 20;  // the whole history, records and differences

// Before a frame that the player's controls run: keeps the machine as it is
// now. Does nothing when no frame has run since the last call (or since a
// step back), so it may be called before every frame.
void rewind_record();

// The machine was reset or a state loaded since the last frame (the caller
// calls rewind_record before the jump, so the machine before it is kept):
// the next record is kept even without a frame run since the last, and
// stepping back to it shows it as the jump left it.
void rewind_note_jump();

// One frame back: records the machine as it is now, goes back to the frame
// before it and shows that frame (a pass of the frame loop, presenting the
// previous picture). False, with the machine and the picture left alone,
// when nothing older is kept.
bool rewind_step();

// Forgets the history (another system ROM or cartridge runs: its frames are
// not this one's).
void rewind_clear();

// Steps back that the history holds now (the frame run since the last
// record counted in; keeping it may push out the oldest at the limits).
uint32_t rewind_frames();

// Bytes the history takes now: the whole records it keeps and the
// differences with their bookkeeping.
size_t rewind_memory();

// Limits in place of REWIND_FRAME_LIMIT and REWIND_MEMORY_LIMIT, for tests
// and measurement; the history is cut to them at the next record.
void rewind_set_limits(uint32_t frames, size_t bytes);

// The difference codec over two records of `size` bytes: `out` becomes
// the XOR of `now` and `before` with its zero runs left out.
void rewind_encode(const uint8_t* now, const uint8_t* before, size_t size, std::vector<uint8_t>& out);

// XORs an encoded difference into `record` (`size` bytes), turning one of
// the two records into the other. False, with `record` unspecified, when
// `delta` is not a difference for `size` bytes.
bool rewind_apply(uint8_t* record, size_t size, const uint8_t* delta, size_t delta_size);
