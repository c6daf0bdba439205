// The sound as a listener measures it: rendered samples of tones, noise and
// envelopes, and the audio feed's blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/psg.h"

namespace {

constexpr double CLOCK_HZ = 1500000.0;
constexpr double SAMPLE_HZ = 44100.0;
constexpr int32_t TICK = 7707;        // one tone-clock tick in 1/32768 of a sample
constexpr int16_t FULL_MIXED = 10922;  // a full-scale channel mixed with two silent ones: 32767 / 3

void write(int reg, uint8_t value) { psg_write_register(reg, value); }

void set_tone_a(int period) {
    write(0, static_cast<uint8_t>(period & 0xFF));
    write(1, static_cast<uint8_t>(period >> 8));
}

struct channels {
    std::vector<uint16_t> a, b, c;
};

channels render(int n) {
    channels ch{std::vector<uint16_t>(n), std::vector<uint16_t>(n), std::vector<uint16_t>(n)};
    uint16_t* bufs[3] = {ch.a.data(), ch.b.data(), ch.c.data()};
    psg_synthesize(0, bufs, n);
    return ch;
}

// The audio feed as the sound thread pulls it, in blocks of 128 frames;
// returns the left channel and checks that the right one equals it.
std::vector<int16_t> listen(int frames) {
    std::vector<int16_t> stereo(2 * static_cast<size_t>(frames));
    for (int done = 0; done < frames; done += 128) {
        const int n = frames - done < 128 ? frames - done : 128;
        audio_fill(nullptr, stereo.data() + 2 * done, n);
    }
    std::vector<int16_t> left(frames);
    int unequal = 0;
    for (int i = 0; i < frames; ++i) {
        left[i] = stereo[2 * i];
        if (stereo[2 * i + 1] != stereo[2 * i]) ++unequal;
    }
    EXPECT_EQ(unequal, 0) << "right samples differ from left";
    return left;
}

// Frequency from rising crossings of half the peak level over the render.
double measured_frequency(const std::vector<int16_t>& s, int threshold) {
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < threshold && s[i] >= threshold) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * SAMPLE_HZ / (last - first);
}

TEST(PsgSound, TonePitch) {
    struct pitch_case {
        const char* name;
        int period;
    };
    const pitch_case cases[] = {{"period 100", 100}, {"period 284", 284}, {"period 1000", 1000},
                                {"period 17", 17},   {"period 4095", 4095}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        set_tone_a(c.period);
        write(7, 0x3E);  // tone A only
        write(8, 0x0F);
        const auto s = listen(10 * 44100);
        const double expected = CLOCK_HZ / (16.0 * c.period);
        const double f = measured_frequency(s, FULL_MIXED / 2);
        EXPECT_NEAR(f, expected, expected * 0.005) << "measured " << f << " Hz";
    }
}

// The exact high time of a square wave that starts low and flips every
// `half` units, over one sample, independently of the synthesis.
uint32_t exact_high_units(int64_t half, int64_t sample) {
    const int64_t t0 = sample * 32768, t1 = t0 + 32768;
    int64_t high = 0;
    for (int64_t k = t0 / half; k * half < t1; ++k) {
        if (k % 2 == 0) continue;  // the first half-cycle is low
        const int64_t a = std::max(k * half, t0), b = std::min((k + 1) * half, t1);
        if (b > a) high += b - a;
    }
    return static_cast<uint32_t>(high);
}

// Each sample is the exact fraction of its time the square wave was high,
// times the level, for periods around and far above the sample length.
TEST(PsgSound, SamplesAreExactAreas) {
    struct area_case {
        const char* name;
        int period;
        uint8_t amplitude;
        uint32_t level;
    };
    const area_case cases[] = {
        {"period 1, full scale", 1, 0x0F, 32767}, {"period 3, full scale", 3, 0x0F, 32767},
        {"period 4, level 7", 4, 0x07, 2067},     {"period 5, full scale", 5, 0x0F, 32767},
        {"period 7, level 1", 7, 0x01, 260},      {"period 100, full scale", 100, 0x0F, 32767},
        {"period 1000, level 12", 1000, 0x0C, 11626},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        set_tone_a(c.period);
        write(7, 0x3E);
        write(8, c.amplitude);
        const int n = 3000;
        const auto ch = render(n);
        int mismatches = 0;
        for (int i = 0; i < n && mismatches < 5; ++i) {
            const uint32_t expected = exact_high_units(int64_t{TICK} * c.period, i) * c.level >> 15;
            if (ch.a[i] != expected) {
                ++mismatches;
                ADD_FAILURE() << "sample " << i << ": " << ch.a[i] << " != " << expected;
            }
            if (ch.b[i] != 0 || ch.c[i] != 0) {
                ++mismatches;
                ADD_FAILURE() << "sample " << i << ": silent channels B/C gave " << ch.b[i] << "/" << ch.c[i];
            }
        }
    }
}

// A tone faster than half the sample rate is heard as its average level.
TEST(PsgSound, ToneAboveSampleRateAveragesToHalfLevel) {
    struct fast_case {
        const char* name;
        int period;
        bool every_sample_near_half;  // true when a sample spans two whole cycles or more
    };
    const fast_case cases[] = {{"period 1 (93.75 kHz)", 1, true},
                               {"period 2 (46.9 kHz)", 2, true},
                               {"period 3 (31.3 kHz)", 3, false},
                               {"period 4 (23.4 kHz)", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        set_tone_a(c.period);
        write(7, 0x3E);
        write(8, 0x0F);
        const auto ch = render(44100);
        double sum = 0;
        int far = 0;
        for (uint16_t v : ch.a) {
            sum += v;
            if (v < 0.35 * 32767 || v > 0.65 * 32767) ++far;
        }
        EXPECT_NEAR(sum / ch.a.size(), 32767 / 2.0, 32767 * 0.01);
        if (c.every_sample_near_half) {
            EXPECT_EQ(far, 0);
        }
    }
}

// Normalised autocorrelation of the mean-removed signal `d` at `lag`.
double autocorrelation(const std::vector<double>& d, int lag) {
    double num = 0, den = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        den += d[i] * d[i];
        if (i + lag < d.size()) num += d[i] * d[i + lag];
    }
    return den == 0 ? 0 : num / den;
}

// Noise has no period a listener could hear: beyond one noise step its
// samples are uncorrelated, where a tone correlates strongly at its period.
TEST(PsgSound, NoiseIsBroadbandNotATone) {
    struct noise_case {
        const char* name;
        uint8_t mixer;
        uint8_t noise_period;
        int tone_period;
        bool tonal;
    };
    const noise_case cases[] = {
        {"noise on A, period 16", 0x37, 16, 1, false},
        {"noise on A, period 1", 0x37, 1, 1, false},
        {"noise on A, period 31", 0x37, 31, 1, false},
        {"noise on all three channels", 0x07, 5, 1, false},
        {"tone A alone (control)", 0x3E, 16, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        set_tone_a(c.tone_period);
        write(6, c.noise_period);
        write(7, c.mixer);
        write(8, 0x0F);
        const auto ch = render(44100);
        double mean_level = 0;
        for (uint16_t v : ch.a) mean_level += v;
        mean_level /= ch.a.size();
        std::vector<double> d;
        for (uint16_t v : ch.a) d.push_back(v - mean_level);
        // One noise step lasts noise_period ticks; look beyond two of them.
        const int min_lag = static_cast<int>(2.0 * c.noise_period * TICK / 32768) + 2;
        double peak = 0;
        for (int lag = min_lag; lag < 300; ++lag) peak = std::max(peak, std::fabs(autocorrelation(d, lag)));
        if (c.tonal) {
            EXPECT_GT(peak, 0.9);
        } else {
            EXPECT_LT(peak, 0.15);
        }
        const double mean = mean_level / 32767;
        EXPECT_GT(mean, 0.4) << "mean level";
        EXPECT_LT(mean, 0.6) << "mean level";
    }
}

// The noise register from 1 runs through 114681 states before it repeats,
// staying within 17 bits. With the shift period set to one sample each
// sample is one shift.
TEST(PsgSound, NoiseRegisterCycle) {
    psg_init();
    write(7, 0x37);  // noise on A
    write(8, 0x0F);
    psg.period_n = 32768;
    psg.count_n = 32768;
    uint16_t a, b, c;
    uint16_t* bufs[3] = {&a, &b, &c};
    int64_t first_return = -1;
    int out_of_range = 0;
    for (int64_t shifts = 1; shifts <= 120000 && first_return < 0; ++shifts) {
        psg_synthesize(0, bufs, 1);
        if (psg.noise_shift <= 0 || psg.noise_shift >= (1 << 17)) ++out_of_range;
        if (psg.noise_shift == 1) first_return = shifts;
    }
    EXPECT_EQ(first_return, 114681);
    EXPECT_EQ(out_of_range, 0);
}

// An envelope heard on a channel with tone and noise off: one step every
// `period` tone-clock ticks (8 clock cycles each), 31 steps from one end of
// the scale to the other, then the level the shape holds.
TEST(PsgSound, EnvelopeSweepTakesItsTime) {
    struct sweep_case {
        const char* name;
        uint8_t shape;
        int period;
        int16_t start, end, held;
    };
    const sweep_case cases[] = {
        {"rise and hold, period 1000", 0x0D, 1000, 0, FULL_MIXED, FULL_MIXED},
        {"fall and hold, period 1000", 0x09, 1000, FULL_MIXED, 0, 0},
        {"rise and hold, period 300", 0x0D, 300, 0, FULL_MIXED, FULL_MIXED},
        {"rise then drop, period 300", 0x04, 300, 0, FULL_MIXED, 0},
        {"fall then hold high, period 2000", 0x0B, 2000, FULL_MIXED, 0, FULL_MIXED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        write(7, 0x3F);
        write(8, 0x10);
        write(11, static_cast<uint8_t>(c.period & 0xFF));
        write(12, static_cast<uint8_t>(c.period >> 8));
        write(13, c.shape);
        const double seconds = 31.0 * c.period * 8 / CLOCK_HZ;
        const int frames = static_cast<int>(seconds * SAMPLE_HZ * 1.2);
        const auto s = listen(frames);
        EXPECT_EQ(s[0], c.start);
        int reached = -1;
        for (int i = 0; i < frames && reached < 0; ++i)
            if (s[i] == c.end) reached = i;
        ASSERT_GE(reached, 0) << "never reached the far end";
        bool monotone = true;
        for (int i = 1; i <= reached; ++i)
            if (c.end > c.start ? s[i] < s[i - 1] : s[i] > s[i - 1]) monotone = false;
        EXPECT_TRUE(monotone);
        const double expected = seconds * SAMPLE_HZ;
        EXPECT_NEAR(reached, expected, expected * 0.005 + 1);
        EXPECT_EQ(s.back(), c.held);
    }
}

// With tones and noise off a channel is a plain output level, and a new
// amplitude between blocks is heard from the first sample of the next block.
TEST(PsgSound, EverythingOffGivesConstantLevels) {
    struct level_case {
        const char* name;
        uint8_t a, b, c;
        int16_t mixed;
    };
    const level_case cases[] = {
        {"all silent", 0x00, 0x00, 0x00, 0},
        {"A full scale", 0x0F, 0x00, 0x00, FULL_MIXED},
        {"A level 1", 0x01, 0x00, 0x00, 260 / 3},
        {"all full scale", 0x0F, 0x0F, 0x0F, 32767},
        {"A 15, B 14, C 8", 0x0F, 0x0E, 0x08, (32767 + 23197 + 2920) / 3},
    };
    psg_init();
    write(7, 0x3F);
    write(6, 1);
    set_tone_a(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(8, c.a);
        write(9, c.b);
        write(10, c.c);
        const auto s = listen(1000);
        int off = 0;
        for (int16_t v : s) off += v != c.mixed;
        EXPECT_EQ(off, 0) << "first sample " << s[0] << ", expected " << c.mixed;
    }
}

TEST(PsgSound, FullScaleToneHighAndLowHalves) {
    psg_init();
    set_tone_a(1000);
    write(7, 0x3E);
    write(8, 0x0F);
    const auto s = listen(20000);
    int high = 0, low = 0, between = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == FULL_MIXED) ++high;
        else if (s[i] == 0) ++low;
        else {
            ++between;
            // Only a sample in which the level flipped lies in between.
            ASSERT_TRUE(i > 0 && i + 1 < s.size()) << "sample " << i;
            EXPECT_NE(s[i - 1] == 0, s[i + 1] == 0) << "sample " << i << " is not at an edge";
        }
    }
    // 20000 samples at 235.2 samples per half-cycle: about 85 edges.
    EXPECT_GT(high, 9000);
    EXPECT_GT(low, 9000);
    EXPECT_LE(between, 86);
    EXPECT_GE(between, 80);
}

TEST(PsgSound, ZeroFramesWritesAndMovesNothing) {
    psg_init();
    set_tone_a(3);
    write(6, 2);
    write(7, 0x30);  // tones on, noise on A
    write(8, 0x1F);
    write(11, 2);
    write(13, 0x0E);
    (void)render(77);
    const psg_state before = psg;
    int16_t out[8];
    std::memset(out, 0x55, sizeof out);
    audio_fill(nullptr, out, 0);
    for (int16_t v : out) EXPECT_EQ(v, 0x5555);
    EXPECT_EQ(std::memcmp(&psg, &before, sizeof psg), 0) << "state changed";

    // A switched-off tone still goes high in the set-up.
    write(7, 0x31);
    psg.out_a = 0;
    audio_fill(nullptr, out, 0);
    EXPECT_EQ(psg.out_a, 1);
    EXPECT_EQ(psg.count_a, before.count_a);
}

// The hand-off: a write made while the sound thread renders a block is
// visible at once to the emulation thread, is heard from the first sample of
// the next block, and leaves the state exactly as if it had been made after
// the block.
TEST(PsgHandoff, WriteDuringBlockLandsAtTheNextBlock) {
    struct write_pair {
        int reg;
        uint8_t value;
    };
    struct handoff_case {
        const char* name;
        std::vector<write_pair> writes;
        bool replayed;  // false: too many writes, the block's advance is dropped
    };
    std::vector<write_pair> many;
    for (int i = 0; i < PSG_PENDING_WRITES + 1; ++i) many.push_back({i % 2 ? 0 : 8, static_cast<uint8_t>(i)});
    const std::vector<handoff_case> cases = {
        {"amplitude", {{8, 0x01}}, true},
        {"tone period shortened", {{0, 2}, {1, 0}}, true},
        {"envelope restart and period", {{11, 1}, {13, 0x0A}, {9, 0x10}}, true},
        {"mixer and noise", {{7, 0x00}, {6, 5}}, true},
        {"more writes than the log holds", many, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        set_tone_a(300);
        write(7, 0x3E);
        write(8, 0x0F);
        write(9, 0x08);
        write(11, 50);
        write(13, 0x08);
        (void)render(100);

        // Reference: the block, then the writes.
        psg_state reference = psg;
        std::vector<uint16_t> ra(128), rb(128), rc(128);
        uint16_t* rbufs[3] = {ra.data(), rb.data(), rc.data()};
        psg_render(reference, rbufs, 128);
        for (const auto& w : c.writes) psg_apply_write(reference, w.reg, w.value);
        psg_state dropped = psg;  // the state before the block, with the writes
        for (const auto& w : c.writes) psg_apply_write(dropped, w.reg, w.value);

        psg_state work;
        std::vector<uint16_t> a(128), b(128), cc(128);
        uint16_t* bufs[3] = {a.data(), b.data(), cc.data()};
        psg_block_begin(work);
        psg_render(work, bufs, 64);
        for (const auto& w : c.writes) psg_write_register(w.reg, w.value);
        // The emulation thread sees its writes at once.
        EXPECT_EQ(psg.regs[c.writes.back().reg], dropped.regs[c.writes.back().reg]);
        uint16_t* rest[3] = {a.data() + 64, b.data() + 64, cc.data() + 64};
        psg_render(work, rest, 64);
        psg_block_end(work);

        EXPECT_EQ(a, ra) << "the block in flight changed";
        const psg_state& expected = c.replayed ? reference : dropped;
        EXPECT_EQ(std::memcmp(&psg, &expected, sizeof psg), 0) << "state after the block";
    }
}

TEST(PsgHandoff, AmplitudeBetweenBlocksHeardFromFirstSample) {
    psg_init();
    write(7, 0x3F);
    write(8, 0x0F);
    const auto first = render(128);
    write(8, 0x01);
    const auto second = render(128);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(first.a[i], 32767) << "sample " << i;
        ASSERT_EQ(second.a[i], 260) << "sample " << i;
    }
}

TEST(PsgHandoff, InitDuringBlockWins) {
    psg_init();
    set_tone_a(5);
    write(7, 0x3E);
    write(8, 0x0F);
    psg_state work;
    psg_block_begin(work);
    std::vector<uint16_t> a(128), b(128), c(128);
    uint16_t* bufs[3] = {a.data(), b.data(), c.data()};
    psg_render(work, bufs, 128);
    psg_init();
    const psg_state fresh = psg;
    psg_block_end(work);
    EXPECT_EQ(std::memcmp(&psg, &fresh, sizeof psg), 0);
}

}  // namespace
