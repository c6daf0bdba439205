#include "sound/psg.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "sound/dac.h"

psg_state psg;
uint32_t read_image[16];
uint32_t psg_latch;
uint32_t psg_write_count;

namespace {

// Register masks: unused high bits of the coarse tune, noise period and
// amplitude registers read as 0 to the tone generators.
constexpr uint8_t COARSE_TUNE_MASK = 0x0F;
constexpr uint8_t NOISE_PERIOD_MASK = 0x1F;
constexpr uint8_t AMPLITUDE_MASK = 0x1F;
constexpr uint8_t ENVELOPE_SHAPE_MASK = 0x0F;

// Envelope shape bits.
constexpr uint8_t SHAPE_HOLD = 0x01;
constexpr uint8_t SHAPE_ALTERNATE = 0x02;
constexpr uint8_t SHAPE_ATTACK = 0x04;
constexpr uint8_t SHAPE_CONTINUE = 0x08;

constexpr uint8_t ENV_RISING = 0x1F;  // env_attack while the envelope rises
constexpr int8_t ENV_TOP_STEP = 31;   // a cycle counts env_step 31 down to 0

// Mixer bits of register 7 (1 = off).
constexpr uint8_t MIX_TONE_A = 0x01;
constexpr uint8_t MIX_TONE_B = 0x02;
constexpr uint8_t MIX_TONE_C = 0x04;
constexpr uint8_t MIX_NOISE_A = 0x08;
constexpr uint8_t MIX_NOISE_B = 0x10;
constexpr uint8_t MIX_NOISE_C = 0x20;
constexpr uint8_t MIX_NOISE_ALL = MIX_NOISE_A | MIX_NOISE_B | MIX_NOISE_C;

// The noise register's feedback: bit 0 is shifted out; when it is 1 the
// taps at bits 15 and 17 are inverted before the shift (a 17-stage LFSR).
constexpr int32_t NOISE_FEEDBACK = 0x28000;

// The output-level table: 32 steps of 1.5 dB from full scale.
constexpr double VOLUME_ENTRY_30 = 27569.994616425738;  // 32767 / 1.188502227
constexpr double VOLUME_STEP = 0.8413951419545804;

int32_t tone_period(const psg_state& s, int fine) {
    const int32_t p = static_cast<int32_t>(s.update_step) * (s.regs[fine] + 256 * s.regs[fine + 1]);
    return p == 0 ? static_cast<int32_t>(s.update_step) : p;
}

// A new period keeps the time already spent on the current half-cycle: the
// count moves by the difference, and a count that would already have run out
// expires at the next unit instead of being lost.
void adjust_count(int32_t& count, int32_t& period, int32_t new_period) {
    count += new_period - period;
    period = new_period;
    if (count <= 0) count = 1;
}

uint32_t fixed_level(const psg_state& s, uint8_t amplitude) {
    return amplitude == 0 ? s.volume_table[0] : s.volume_table[2 * amplitude + 1];
}

void set_amplitude(psg_state& s, uint8_t amplitude, uint8_t& env, uint32_t& vol) {
    env = amplitude & PSG_AMPLITUDE_MODE;
    vol = env ? s.vol_e : fixed_level(s, amplitude);
}

void restart_envelope(psg_state& s) {
    const uint8_t shape = s.regs[PSG_ENVELOPE_SHAPE];
    s.env_attack = (shape & SHAPE_ATTACK) ? ENV_RISING : 0;
    if (shape & SHAPE_CONTINUE) {
        s.env_hold = shape & SHAPE_HOLD;
        s.env_alternate = shape & SHAPE_ALTERNATE;
    } else {
        // Shapes 0-7 run one cycle and then sit at level 0: a rising cycle
        // "alternates" once so that its held level is the bottom one.
        s.env_hold = 1;
        s.env_alternate = s.env_attack;
    }
    s.vol_e = s.volume_table[s.env_attack ^ ENV_RISING];
    s.count_e = s.period_e;
    s.env_step = ENV_TOP_STEP;
    s.env_holding = 0;
    if (s.env_a) s.vol_a = s.vol_e;
    if (s.env_b) s.vol_b = s.vol_e;
    if (s.env_c) s.vol_c = s.vol_e;
}

// One tone channel over `step` units: returns the units of the step during
// which its square wave was high. A half-period shorter than the step flips
// the level several times; each pair of flips inside the step adds one whole
// high half-cycle.
inline uint32_t tone_advance(int32_t& count, int32_t period, uint8_t& out, int32_t step) {
    uint32_t high = out ? static_cast<uint32_t>(count) : 0;
    count -= step;
    while (count <= 0) {
        count += period;
        if (count > 0) {
            out ^= 1;
            if (out) high += static_cast<uint32_t>(period);
            break;
        }
        count += period;
        high += static_cast<uint32_t>(period);
    }
    if (out) high -= static_cast<uint32_t>(count);
    return high;
}

// The noise gate lets a channel's high time through when its gate bit is
// set, and holds the channel low otherwise (the square wave keeps running).
// Chosen without a branch: the noise makes the choice random.
inline uint32_t gated(uint32_t high, uint8_t gate, uint8_t bit) {
    return high & (0u - static_cast<uint32_t>((gate & bit) != 0));
}

// A channel that cannot flip during the call (tone off, or tone on at fixed
// level 0) has its count pushed beyond the call's length.
inline void push_count(int32_t& count, int32_t length) {
    if (count <= length) count += length;
}

void render_part(psg_state& s, uint16_t* const buffers[3], int n) {
    const int32_t length = n * PSG_UNITS_PER_SAMPLE;
    const uint8_t mix = s.regs[PSG_ENABLE];
    if (mix & MIX_TONE_A) {
        push_count(s.count_a, length);
        s.out_a = 1;
    } else if (s.regs[PSG_AMPLITUDE_A] == 0) {
        push_count(s.count_a, length);
    }
    if (mix & MIX_TONE_B) {
        push_count(s.count_b, length);
        s.out_b = 1;
    } else if (s.regs[PSG_AMPLITUDE_B] == 0) {
        push_count(s.count_b, length);
    }
    if (mix & MIX_TONE_C) {
        push_count(s.count_c, length);
        s.out_c = 1;
    } else if (s.regs[PSG_AMPLITUDE_C] == 0) {
        push_count(s.count_c, length);
    }
    if ((mix & MIX_NOISE_ALL) == MIX_NOISE_ALL) push_count(s.count_n, length);
    if (n == 0) return;

    // The record is private to this call (see the hand-off), so its fields
    // live in locals for the whole block.
    int32_t count_a = s.count_a, count_b = s.count_b, count_c = s.count_c;
    int32_t count_n = s.count_n, count_e = s.count_e;
    const int32_t period_a = s.period_a, period_b = s.period_b, period_c = s.period_c;
    const int32_t period_n = s.period_n, period_e = s.period_e;
    uint8_t out_a = s.out_a, out_b = s.out_b, out_c = s.out_c, out_n = s.out_n;
    uint32_t vol_a = s.vol_a, vol_b = s.vol_b, vol_c = s.vol_c, vol_e = s.vol_e;
    int32_t noise_shift = s.noise_shift;
    int8_t env_step = s.env_step;
    uint8_t env_attack = s.env_attack, env_holding = s.env_holding;
    // A set gate bit lets the channel's tone through: noise off for the
    // channel, or the noise output high.
    uint8_t gate = out_n | mix;
    uint16_t* const out_buf_a = buffers[0];
    uint16_t* const out_buf_b = buffers[1];
    uint16_t* const out_buf_c = buffers[2];

    for (int i = 0; i < n; ++i) {
        uint32_t acc_a = 0, acc_b = 0, acc_c = 0;
        int32_t left = PSG_UNITS_PER_SAMPLE;
        // Sub-steps run from one noise shift to the next.
        while (left > 0) {
            const int32_t step = left < count_n ? left : count_n;
            acc_a += gated(tone_advance(count_a, period_a, out_a, step), gate, MIX_NOISE_A);
            acc_b += gated(tone_advance(count_b, period_b, out_b, step), gate, MIX_NOISE_B);
            acc_c += gated(tone_advance(count_c, period_c, out_c, step), gate, MIX_NOISE_C);
            count_n -= step;
            if (count_n <= 0) {
                // The output follows the register's bit 0 as it changes:
                // it flips when bits 0 and 1 differ.
                const uint8_t flip = static_cast<uint8_t>(((noise_shift + 1) >> 1) & 1);
                out_n ^= static_cast<uint8_t>(0u - flip);
                gate = out_n | s.regs[PSG_ENABLE];
                noise_shift ^= NOISE_FEEDBACK & -(noise_shift & 1);
                noise_shift >>= 1;
                count_n += period_n;
            }
            left -= step;
        }

        if (!env_holding) {
            count_e -= PSG_UNITS_PER_SAMPLE;
            if (count_e <= 0) {
                // A period shorter than a sample takes several steps at once.
                do {
                    env_step = static_cast<int8_t>(env_step - 1);
                    count_e += period_e;
                } while (count_e <= 0);
                if (env_step < 0) {
                    if (s.env_hold) {
                        if (s.env_alternate) env_attack ^= ENV_RISING;
                        env_holding = 1;
                        env_step = 0;
                    } else {
                        if (s.env_alternate && (static_cast<uint8_t>(env_step) & 0x20)) env_attack ^= ENV_RISING;
                        env_step = static_cast<int8_t>(env_step & 0x1F);
                    }
                }
                vol_e = s.volume_table[static_cast<uint8_t>(env_step ^ env_attack)];
                if (s.env_a) vol_a = vol_e;
                if (s.env_b) vol_b = vol_e;
                if (s.env_c) vol_c = vol_e;
            }
        }

        out_buf_a[i] = static_cast<uint16_t>((acc_a * vol_a) >> 15);
        out_buf_b[i] = static_cast<uint16_t>((acc_b * vol_b) >> 15);
        out_buf_c[i] = static_cast<uint16_t>((acc_c * vol_c) >> 15);
    }

    s.count_a = count_a;
    s.count_b = count_b;
    s.count_c = count_c;
    s.count_n = count_n;
    s.count_e = count_e;
    s.out_a = out_a;
    s.out_b = out_b;
    s.out_c = out_c;
    s.out_n = out_n;
    s.vol_a = vol_a;
    s.vol_b = vol_b;
    s.vol_c = vol_c;
    s.vol_e = vol_e;
    s.noise_shift = noise_shift;
    s.env_step = env_step;
    s.env_attack = env_attack;
    s.env_holding = env_holding;
}

// The hand-off's shared part: the lock and the writes that arrived while the
// sound thread renders a private copy of `psg`.
struct handoff_state {
    std::mutex lock;
    bool block_open;   // the sound thread holds a copy taken by psg_block_begin
    bool block_stale;  // the copy must not be published (log overflow, psg_init)
    int pending;       // entries used in the write log
    uint8_t pending_reg[PSG_PENDING_WRITES];
    uint8_t pending_value[PSG_PENDING_WRITES];
};
handoff_state handoff;

// The channel buffers of audio_fill, kept between calls so that the sound
// thread never allocates.
constexpr int FILL_CHUNK = 512;
uint16_t fill_buffers[3][FILL_CHUNK];
int16_t fill_dac[FILL_CHUNK];  // the DAC's sound for the same samples (sound/dac.h)

}  // namespace

void psg_apply_write(psg_state& s, int reg, uint8_t value) {
    reg &= 15;
    s.regs[reg] = value;
    switch (reg) {
        case PSG_FINE_TUNE_A:
        case PSG_COARSE_TUNE_A:
            s.regs[PSG_COARSE_TUNE_A] &= COARSE_TUNE_MASK;
            adjust_count(s.count_a, s.period_a, tone_period(s, PSG_FINE_TUNE_A));
            break;
        case PSG_FINE_TUNE_B:
        case PSG_COARSE_TUNE_B:
            s.regs[PSG_COARSE_TUNE_B] &= COARSE_TUNE_MASK;
            adjust_count(s.count_b, s.period_b, tone_period(s, PSG_FINE_TUNE_B));
            break;
        case PSG_FINE_TUNE_C:
        case PSG_COARSE_TUNE_C:
            s.regs[PSG_COARSE_TUNE_C] &= COARSE_TUNE_MASK;
            adjust_count(s.count_c, s.period_c, tone_period(s, PSG_FINE_TUNE_C));
            break;
        case PSG_NOISE_PERIOD: {
            s.regs[PSG_NOISE_PERIOD] &= NOISE_PERIOD_MASK;
            const int32_t p = static_cast<int32_t>(s.update_step) * s.regs[PSG_NOISE_PERIOD];
            adjust_count(s.count_n, s.period_n, p == 0 ? static_cast<int32_t>(s.update_step) : p);
            break;
        }
        case PSG_AMPLITUDE_A:
            s.regs[reg] &= AMPLITUDE_MASK;
            set_amplitude(s, s.regs[reg], s.env_a, s.vol_a);
            break;
        case PSG_AMPLITUDE_B:
            s.regs[reg] &= AMPLITUDE_MASK;
            set_amplitude(s, s.regs[reg], s.env_b, s.vol_b);
            break;
        case PSG_AMPLITUDE_C:
            s.regs[reg] &= AMPLITUDE_MASK;
            set_amplitude(s, s.regs[reg], s.env_c, s.vol_c);
            break;
        case PSG_ENVELOPE_FINE:
        case PSG_ENVELOPE_COARSE: {
            // The envelope counts in steps of half a tone tick: period 0
            // behaves as half of period 1.
            const int32_t p = static_cast<int32_t>(s.update_step) *
                              (s.regs[PSG_ENVELOPE_FINE] + 256 * s.regs[PSG_ENVELOPE_COARSE]);
            adjust_count(s.count_e, s.period_e, p == 0 ? static_cast<int32_t>(s.update_step / 2) : p);
            break;
        }
        case PSG_ENVELOPE_SHAPE:
            s.regs[PSG_ENVELOPE_SHAPE] &= ENVELOPE_SHAPE_MASK;
            restart_envelope(s);
            break;
        default:  // 7 (the mixer is read by the synthesis), 14 and 15 (I/O ports)
            break;
    }
}

void psg_render(psg_state& s, uint16_t* const buffers[3], int n) {
    if (n < 0) n = 0;
    if (n > PSG_RENDER_MAX) n = PSG_RENDER_MAX;
    render_part(s, buffers, n);
}

void psg_build_volume_table(uint32_t (&table)[32]) {
    table[31] = 32767;
    double x = VOLUME_ENTRY_30;
    for (int i = 30; i >= 1; --i) {
        table[i] = static_cast<uint32_t>(x + 0.5);
        x *= VOLUME_STEP;
    }
    table[0] = 0;
}

void psg_init() {
    psg_state s;
    std::memset(&s, 0, sizeof s);
    s.sample_rate = PSG_SAMPLE_RATE;
    s.update_step = static_cast<uint32_t>(static_cast<double>(PSG_SAMPLE_RATE) * 262144.0 / PSG_CLOCK);
    s.out_a = s.out_b = s.out_c = 0;
    s.out_n = 0xFF;
    s.noise_shift = 1;
    for (int reg = 0; reg <= PSG_ENVELOPE_SHAPE; ++reg) psg_apply_write(s, reg, 0);
    // Built after the register reset, so every level set above is 0.
    psg_build_volume_table(s.volume_table);

    std::lock_guard<std::mutex> guard(handoff.lock);
    psg = s;
    if (handoff.block_open) handoff.block_stale = true;
}

void psg_write_register(int reg, uint8_t value) {
    reg &= 15;
    read_image[reg] = value;
    ++psg_write_count;
    std::lock_guard<std::mutex> guard(handoff.lock);
    psg_apply_write(psg, reg, value);
    if (!handoff.block_open) return;
    if (handoff.pending == PSG_PENDING_WRITES) {
        handoff.block_stale = true;
        return;
    }
    handoff.pending_reg[handoff.pending] = static_cast<uint8_t>(reg);
    handoff.pending_value[handoff.pending] = value;
    ++handoff.pending;
}

uint8_t psg_read_register(int reg) { return static_cast<uint8_t>(read_image[reg & 15]); }

void psg_set_port_a_input(uint8_t buttons) { read_image[PSG_IO_PORT_A] = buttons; }

void psg_block_begin(psg_state& work) {
    std::lock_guard<std::mutex> guard(handoff.lock);
    work = psg;
    handoff.block_open = true;
    handoff.block_stale = false;
    handoff.pending = 0;
}

void psg_block_end(const psg_state& work) {
    std::lock_guard<std::mutex> guard(handoff.lock);
    if (!handoff.block_stale) {
        // `psg` already holds these writes applied to the state before the
        // block; they are applied again, in order, to the state after it.
        psg = work;
        for (int i = 0; i < handoff.pending; ++i)
            psg_apply_write(psg, handoff.pending_reg[i], handoff.pending_value[i]);
    }
    handoff.block_open = false;
    handoff.block_stale = false;
    handoff.pending = 0;
}

psg_state psg_snapshot() {
    std::lock_guard<std::mutex> guard(handoff.lock);
    return psg;
}

void psg_install(const psg_state& state) {
    std::lock_guard<std::mutex> guard(handoff.lock);
    psg = state;
    psg_build_volume_table(psg.volume_table);
    if (handoff.block_open) handoff.block_stale = true;
}

bool psg_state_consistent(const psg_state& s) {
    // The reference: a chip at power-on with the same registers written,
    // which gives the configuration, the masks and every derived period.
    psg_state ref;
    std::memset(&ref, 0, sizeof ref);
    ref.sample_rate = PSG_SAMPLE_RATE;
    ref.update_step = static_cast<uint32_t>(static_cast<double>(PSG_SAMPLE_RATE) * 262144.0 / PSG_CLOCK);
    if (s.sample_rate != ref.sample_rate || s.update_step != ref.update_step) return false;
    for (int reg = 0; reg <= PSG_IO_PORT_B; ++reg) {
        if (reg == PSG_ENVELOPE_SHAPE) continue;  // a write restarts the envelope; checked below
        psg_apply_write(ref, reg, s.regs[reg]);
    }
    ref.regs[PSG_ENVELOPE_SHAPE] = s.regs[PSG_ENVELOPE_SHAPE] & ENVELOPE_SHAPE_MASK;
    if (std::memcmp(ref.regs, s.regs, sizeof ref.regs) != 0) return false;
    if (s.period_a != ref.period_a || s.period_b != ref.period_b || s.period_c != ref.period_c ||
        s.period_n != ref.period_n || s.period_e != ref.period_e)
        return false;
    if (s.count_a <= 0 || s.count_b <= 0 || s.count_c <= 0 || s.count_n <= 0 || s.count_e <= 0) return false;
    if (s.env_a != (s.regs[PSG_AMPLITUDE_A] & PSG_AMPLITUDE_MODE) ||
        s.env_b != (s.regs[PSG_AMPLITUDE_B] & PSG_AMPLITUDE_MODE) ||
        s.env_c != (s.regs[PSG_AMPLITUDE_C] & PSG_AMPLITUDE_MODE))
        return false;
    if (s.out_a > 1 || s.out_b > 1 || s.out_c > 1 || (s.out_n != 0 && s.out_n != 0xFF)) return false;
    if (s.env_step < 0 || s.env_step > ENV_TOP_STEP || s.env_hold > 1 || s.env_holding > 1) return false;
    if ((s.env_attack != 0 && s.env_attack != ENV_RISING) || (s.env_alternate != 0 && s.env_alternate != SHAPE_ALTERNATE &&
                                                             s.env_alternate != ENV_RISING))
        return false;
    if (s.noise_shift <= 0 || s.noise_shift >= (1 << 17)) return false;
    // Levels are entries of the output-level table.
    uint32_t table[32];
    psg_build_volume_table(table);
    auto level_ok = [&](uint32_t v) {
        for (uint32_t entry : table)
            if (entry == v) return true;
        return false;
    };
    return level_ok(s.vol_a) && level_ok(s.vol_b) && level_ok(s.vol_c) && level_ok(s.vol_e);
}

void psg_synthesize(int, uint16_t* buffers[3], int n) {
    uint16_t* part[3] = {buffers[0], buffers[1], buffers[2]};
    // Calls longer than the core's limit run as several; only the platform's
    // blocks of 128 matter in practice.
    do {
        const int k = n < PSG_RENDER_MAX ? (n < 0 ? 0 : n) : PSG_RENDER_MAX;
        psg_state work;
        psg_block_begin(work);
        render_part(work, part, k);
        psg_block_end(work);
        for (auto& p : part) p += k;
        n -= k;
    } while (n > 0);
}

void audio_fill_blocks(int16_t* out, int frames) {
    while (frames > 0) {
        const int n = frames < AUDIO_BLOCK_FRAMES ? frames : AUDIO_BLOCK_FRAMES;
        audio_fill(nullptr, out, n);
        out += 2 * n;
        frames -= n;
    }
}

void audio_fill(void*, int16_t* out, int n) {
    do {
        const int k = n < FILL_CHUNK ? (n < 0 ? 0 : n) : FILL_CHUNK;
        uint16_t* buffers[3] = {fill_buffers[0], fill_buffers[1], fill_buffers[2]};
        psg_synthesize(0, buffers, k);
        dac_sound_take(fill_dac, k);
        for (int i = 0; i < k; ++i) {
            // The DAC's sound is 0 unless a program selects its channel, and
            // then the sum stays within 16 bits.
            const int32_t psg_mix = static_cast<int32_t>(
                (static_cast<uint32_t>(fill_buffers[0][i]) + fill_buffers[1][i] + fill_buffers[2][i]) / 3);
            const int16_t s = static_cast<int16_t>(std::clamp(psg_mix + fill_dac[i], -32768, 32767));
            out[2 * i] = s;
            out[2 * i + 1] = s;
        }
        out += 2 * k;
        n -= k;
    } while (n > 0);
}
