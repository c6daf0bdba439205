// The DAC's sound: the console's amplifier hears the vector generator's DAC
// while the multiplexer selects channel 3, the sound channel. While port B
// selects channel 3 with the multiplexer on (bits 2-1 = 11, bit 0 = 0), the
// channel takes the DAC's value at every port write; when the multiplexer
// moves away or is switched off, the channel holds its last value.
//
// The emulation thread records the channel's value along the frame's cycles
// (the scheduler's frame_clock) and, at the end of each frame, turns the
// first 30,000 cycles into the frame's 882 samples at 44,100 Hz: each
// sample the average of the channel over its 1,500,000 / 44,100 cycles.
// Cycles the frame did not run (the skipped wait at the frame poll) hold the
// last value; a frame longer than 30,000 cycles is heard for its first
// 30,000. The output stage then blocks DC, as the console's coupling
// capacitor does: a one-pole high pass at about 20 Hz, so a held value fades
// to silence within a tenth of a second and never leaves an offset.
//
// Level: one step of the DAC is DAC_SOUND_STEP units of the 16-bit output,
// so a full swing of the DAC (0 to 255) is 10,710 units peak to peak, about
// what one sound generator channel gives at its loudest (0 to 10,922 after
// the three channels are averaged). The filtered samples are added to the
// sound generator's mix (audio_fill) and the sum limited to 16 bits.
//
// Threads: the frame's samples wait in a short queue until the sound is
// rendered: right after the frame on the in-step path, by the desktop's
// sound thread at the device's pace otherwise. The queue is guarded by one
// short lock; it keeps at most DAC_SOUND_QUEUE_MAX samples, dropping the
// oldest, so the DAC's sound never lags the sound generator by more than
// about a frame. A program that never selects channel 3 queues only zeros,
// and the mix is the sound generator's alone, sample for sample.
#pragma once

#include <cstdint>
#include <type_traits>

inline constexpr int DAC_SOUND_FRAME_SAMPLES = 882;          // a console frame at 44,100 Hz
inline constexpr uint32_t DAC_SOUND_FRAME_CYCLES = 30000;    // the cycles those samples span at 1.5 MHz
inline constexpr uint32_t DAC_SOUND_UNITS_PER_CYCLE = 44100; // time units: a cycle ...
inline constexpr uint32_t DAC_SOUND_UNITS_PER_SAMPLE = 1500000;  // ... and a sample
inline constexpr int32_t DAC_SOUND_STEP = 42;                // output units per DAC step
// The high pass's output stays within the DAC's full swing either side of
// silence: the mix never falls below -DAC_SOUND_SWING.
inline constexpr int32_t DAC_SOUND_SWING = 255 * DAC_SOUND_STEP;
inline constexpr int32_t DAC_SOUND_POLE = 65349;             // the high pass, x/65536 a sample: 20 Hz
inline constexpr int DAC_SOUND_QUEUE_MAX = DAC_SOUND_FRAME_SAMPLES + 2 * 128;

// What carries from one frame into the next: a saved state holds it.
struct dac_sound_state {
    int32_t level;     // the channel's held value: the DAC's value - 128, -128..127
    int32_t last_in;   // the last sample into the high pass, output units
    int32_t filtered;  // the high pass's last output, 1/256 output units
    bool operator==(const dac_sound_state&) const = default;
};
static_assert(std::is_trivially_copyable_v<dac_sound_state>);

// The record's fields in the order a saved state writes them.
template <typename S, typename F>
void dac_sound_state_fields(S& d, F&& visit) {
    visit(d.level), visit(d.last_in), visit(d.filtered);
}

extern dac_sound_state dac_sound;

// Power-on: the channel at the DAC's middle (silence), the filter at rest,
// nothing recorded or queued.
void dac_sound_reset();

// The DAC's value (0-255) reached the sound channel: the multiplexer is on
// with channel 3 selected at a port write. Emulation thread.
void dac_sound_input(int32_t dac);

// The frame has ended: its samples go into the queue. Emulation thread,
// between frames, after every frame whose sound is to be heard.
void dac_sound_end_frame();

// A state being installed: the channel and the filter as `state` holds
// them, the queue and the frame's record emptied.
void dac_sound_install(const dac_sound_state& state);

// Empties the queue: sound that will not be played (held while paused or
// fast-forwarding on the in-step path).
void dac_sound_drop_queued();

// Takes the next n queued samples into `out`, zeros where none is queued.
// The sound's side: audio_fill calls it.
void dac_sound_take(int16_t* out, int n);
