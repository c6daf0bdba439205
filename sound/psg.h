// The General Instrument AY-3-8910 programmable sound generator (PSG).
//
// Modelled: three square-wave tone channels A, B and C, the 17-bit noise
// shift register, the envelope generator with its sixteen shapes (32 steps
// per cycle), the mixer (register 7) and the output levels, all in integer
// fixed point: 32768 time units per output sample at 44100 Hz, the chip
// clocked at 1.5 MHz. Each output sample is the exact fraction of its
// duration that a channel was high, times the channel's level, so a tone
// faster than the sample rate contributes its average level.
//
// Not modelled: the I/O ports beyond the read image of register 14 (the
// console's buttons) - the port direction bits of register 7 are ignored;
// the analog output stage (the three channels are averaged, never negative).
//
// Sources: the AY-3-8910 data manual (register map, mixer polarity, envelope
// shapes, tone frequency = clock / (16 * period)) and the console's wiring:
// the CPU reaches the chip only through the VIA (port A = data bus, port B
// bits 3-4 = BC1/BDIR), so the VIA's bus decoding sets `psg_latch` and calls
// psg_write_register / psg_read_register.
//
// Threads. The emulation thread writes registers; the sound thread renders
// samples. They meet only in the hand-off described at psg_block_begin below;
// the synthesis core (psg_render) knows nothing of threads.
#pragma once

#include <cstdint>
#include <type_traits>

inline constexpr int32_t PSG_CLOCK = 1500000;        // Hz, the console's PSG clock
inline constexpr int32_t PSG_SAMPLE_RATE = 44100;    // Hz, output samples per second
inline constexpr int32_t PSG_UNITS_PER_SAMPLE = 32768;  // fixed-point time units in one output sample

// Register numbers, as the data manual names them.
inline constexpr int PSG_FINE_TUNE_A = 0;
inline constexpr int PSG_COARSE_TUNE_A = 1;
inline constexpr int PSG_FINE_TUNE_B = 2;
inline constexpr int PSG_COARSE_TUNE_B = 3;
inline constexpr int PSG_FINE_TUNE_C = 4;
inline constexpr int PSG_COARSE_TUNE_C = 5;
inline constexpr int PSG_NOISE_PERIOD = 6;
inline constexpr int PSG_ENABLE = 7;        // mixer: 1 = off; bits 0-2 tone A-C, bits 3-5 noise A-C
inline constexpr int PSG_AMPLITUDE_A = 8;   // bits 0-3 fixed level, bit 4 = follow the envelope
inline constexpr int PSG_AMPLITUDE_B = 9;
inline constexpr int PSG_AMPLITUDE_C = 10;
inline constexpr int PSG_ENVELOPE_FINE = 11;
inline constexpr int PSG_ENVELOPE_COARSE = 12;
inline constexpr int PSG_ENVELOPE_SHAPE = 13;  // bit 0 hold, 1 alternate, 2 attack, 3 continue
inline constexpr int PSG_IO_PORT_A = 14;
inline constexpr int PSG_IO_PORT_B = 15;

inline constexpr uint8_t PSG_AMPLITUDE_MODE = 0x10;  // amplitude register: level comes from the envelope

// The chip state. Every field is a whole value of its own width; the record
// is trivially copyable so that the sound thread can render a private copy.
struct psg_state {
    int32_t sample_rate;       // output samples per second
    uint8_t regs[16];          // registers as the synthesis uses them (masked)
    uint32_t update_step;      // time units per tone-clock tick (clock / 8)
    int32_t period_a;          // channel A half-period, units (tone level flips after this)
    int32_t period_b;          // channel B half-period, units
    int32_t period_c;          // channel C half-period, units
    int32_t period_n;          // units between noise shifts
    int32_t period_e;          // units between envelope steps
    int32_t count_a;           // units until channel A's level flips, always > 0 at rest
    int32_t count_b;           // units until channel B's level flips
    int32_t count_c;           // units until channel C's level flips
    int32_t count_n;           // units until the next noise shift
    int32_t count_e;           // units until the next envelope step
    uint32_t vol_a;            // channel A's output level, an entry of volume_table
    uint32_t vol_b;            // channel B's output level
    uint32_t vol_c;            // channel C's output level
    uint32_t vol_e;            // the envelope's current output level
    uint8_t env_a;             // 0x10 when channel A follows the envelope, else 0
    uint8_t env_b;             // 0x10 when channel B follows the envelope, else 0
    uint8_t env_c;             // 0x10 when channel C follows the envelope, else 0
    uint8_t out_a;             // channel A's square wave: 1 high, 0 low
    uint8_t out_b;             // channel B's square wave: 1 high, 0 low
    uint8_t out_c;             // channel C's square wave: 1 high, 0 low
    uint8_t out_n;             // noise output: 0xFF high, 0x00 low
    int8_t env_step;           // envelope position, 31 down to 0 within a cycle
    uint8_t env_hold;          // 1: the envelope stops after its current cycle
    uint8_t env_alternate;     // non-zero: the envelope reverses at each cycle end
    uint8_t env_attack;        // 0x1F rising, 0 falling; level index = env_step ^ env_attack
    uint8_t env_holding;       // 1 once the envelope has stopped
    int32_t noise_shift;       // the noise shift register, 17 bits, never 0
    uint32_t volume_table[32]; // output level of each index, 0 .. 32767
};
static_assert(std::is_trivially_copyable_v<psg_state>);

extern psg_state psg;

// The chip's fields one by one, in the order a saved state writes them; the
// volume table is not among them (psg_build_volume_table makes it again).
template <typename S, typename F>
void psg_state_fields(S& s, F&& visit) {
    visit(s.sample_rate);
    for (auto& reg : s.regs) visit(reg);
    visit(s.update_step);
    visit(s.period_a), visit(s.period_b), visit(s.period_c), visit(s.period_n), visit(s.period_e);
    visit(s.count_a), visit(s.count_b), visit(s.count_c), visit(s.count_n), visit(s.count_e);
    visit(s.vol_a), visit(s.vol_b), visit(s.vol_c), visit(s.vol_e);
    visit(s.env_a), visit(s.env_b), visit(s.env_c);
    visit(s.out_a), visit(s.out_b), visit(s.out_c), visit(s.out_n);
    visit(s.env_step), visit(s.env_hold), visit(s.env_alternate), visit(s.env_attack);
    visit(s.env_holding), visit(s.noise_shift);
}

// Beside the chip state, not cleared by psg_init, touched by the emulation
// thread only.
extern uint32_t read_image[16];  // last byte written to each register, unmasked (14: the buttons)
extern uint32_t psg_latch;       // register number latched by the VIA's bus decoding, 0-15
extern uint32_t psg_write_count; // psg_write_register calls since program start, wraps at 2^32

// Sets the configuration and the chip state to power-on values and builds
// the output-level table. Called once by machine_init.
void psg_init();

// The output-level table psg_init builds: 32 steps of 1.5 dB from full scale.
void psg_build_volume_table(uint32_t (&table)[32]);

// The CPU's write of `value` into register `reg` (0-15; higher bits ignored):
// stores the byte in read_image and the masked byte in regs, and updates the
// derived periods, levels and envelope. Emulation thread.
void psg_write_register(int reg, uint8_t value);

// What a read of register `reg` returns: the low 8 bits of its read image.
uint8_t psg_read_register(int reg);

// The front end's button byte for the I/O port (register 14's read image).
void psg_set_port_a_input(uint8_t buttons);

// Renders n samples of chip 0 (the only one) into buffers[0..2] (channels A,
// B, C, each 0-32767) and advances `psg` by n samples. Safe against the
// emulation thread's register writes (it goes through the hand-off below).
void psg_synthesize(int chip, uint16_t* buffers[3], int n);

// The sound thread's entry: fills `out` with n stereo frames, each a left and
// a right sample equal to (A + B + C) / 3 plus the DAC's sound queued for
// them (sound/dac.h; 0 unless a program plays the DAC), limited to 16 bits.
// `context` is unused. Allocates nothing: the channel buffers are kept
// between calls. One sound thread at a time may call it.
void audio_fill(void* context, int16_t* out, int n);

// The desktop's sound thread asks for blocks of this many stereo frames.
// Register writes reach the sound at block boundaries; every way of
// rendering sound in step with the frames cuts it into the same blocks, so
// that audio_fill is called exactly as the thread calls it.
inline constexpr int AUDIO_BLOCK_FRAMES = 128;

// Renders `frames` stereo frames into `out` (2 * frames samples) through
// audio_fill in blocks of at most AUDIO_BLOCK_FRAMES, as the sound thread
// would: the same samples the thread plays.
void audio_fill_blocks(int16_t* out, int frames);

// ---------------------------------------------------------------------------
// The synthesis core, on any state record, with no knowledge of threads.
// Renders n samples into buffers and advances `s`. n is cut to
// 0..PSG_RENDER_MAX, which keeps every count within 32 bits.
inline constexpr int PSG_RENDER_MAX = 8192;
void psg_render(psg_state& s, uint16_t* const buffers[3], int n);

// Applies a register write to a state record: masks, derived periods, the
// count adjustment, levels and the envelope restart (regs only, not read_image).
void psg_apply_write(psg_state& s, int reg, uint8_t value);

// ---------------------------------------------------------------------------
// The hand-off between the emulation thread and the sound thread.
//
// `psg` is guarded by one short lock, held only for a copy of the record or a
// single register write, never while samples are computed:
//  - psg_write_register applies the write to `psg` under the lock at once.
//  - The sound thread renders a block on a private copy: psg_block_begin
//    copies `psg` out, psg_render advances the copy without the lock,
//    psg_block_end publishes it and replays, in order, the register writes
//    that arrived meanwhile. A write made while a block is being rendered
//    therefore sounds from the first sample of the next block (at most one
//    block, 2.9 ms at 128 frames, later), and is never lost or torn.
//  - If more than PSG_PENDING_WRITES writes arrive during one block, or
//    psg_init runs during it, the block's advance of counters is dropped and
//    `psg` keeps the emulation thread's version: a phase jump, not a lost write.
// psg_synthesize and audio_fill do all this themselves. Other threads than
// the one rendering read the chip state with psg_snapshot while a sound
// thread runs; reading `psg` directly is fine only when no sound thread runs.
inline constexpr int PSG_PENDING_WRITES = 256;
void psg_block_begin(psg_state& work);
void psg_block_end(const psg_state& work);
psg_state psg_snapshot();

// Puts a whole chip state in place of `psg` (a saved state being loaded),
// safely beside a running sound thread: under the lock, and a block being
// rendered meanwhile is dropped, as after psg_init, so the thread goes on
// from the installed state. The volume table is built afresh.
void psg_install(const psg_state& state);

// Whether `state` is one the synthesis can run from: the configuration
// psg_init sets, the derived periods and levels agreeing with the
// registers, every count positive, the envelope and noise within range.
// A state from a file is checked with it before psg_install, so that a
// damaged or hand-made file cannot stall or break the sound thread.
bool psg_state_consistent(const psg_state& state);
