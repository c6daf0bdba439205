// The DAC's sound: a console program writes a square wave to the DAC with
// the multiplexer on channel 3, and the capture holds that note at the
// documented level; on any other channel, or with the multiplexer off, the
// same program is silent. The in-step path and a sound thread's blocks
// give the same samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/machine.h"
#include "sound/dac.h"
#include "sound/psg.h"
#include "sound/wav.h"
#include "tools/asm/assembler.h"

namespace {

// Toggles port A between $40 and $C0 (the DAC at 192 and 64, the channel at
// +64 and -64) every half period of 63 + 16 x 184 = 3,007 cycles, with port B
// at PORT_B throughout. The frame timer is restarted whenever it runs out,
// so the frames are the console's 30,000 cycles.
constexpr const char* PROGRAM = R"(
        ORG     $E000
reset   LDS     #$CF00
        LDA     #$D0
        TFR     A,DP
        SETDP   $D0
        LDA     #$FF
        STA     <$03            ; DDRA
        LDA     #$9F
        STA     <$02            ; DDRB
        LDA     #$CC
        STA     <$0C            ; ZERO: the beam stays at the centre
        LDA     #PORT_B
        STA     <$00
        LDD     #30000
        STB     <$08
        STA     <$09
loop    LDA     #$40
        BSR     half
        LDA     #$C0
        BSR     half
        BRA     loop
half    STA     <$01            ; the DAC
        LDB     <$0D
        BITB    #$20
        BEQ     wait
        LDD     #30000          ; the frame's time is up: the next one
        STB     <$08
        STA     <$09
wait    LDX     #184
dly     LEAX    -1,X
        BNE     dly
        RTS
        ORG     $FFFE
        FDB     reset
)";

constexpr int HALF_CYCLES = 63 + 16 * 184;  // a whole period, in fact: 3,007

void boot(uint8_t port_b) {
    std::string source = PROGRAM;
    char value[8];
    std::snprintf(value, sizeof value, "$%02X", port_b);
    source.replace(source.find("PORT_B"), 6, value);
    const asm_result program = asm_assemble(source, "dac_square.asm");
    ASSERT_TRUE(program.ok) << (program.errors.empty() ? "" : program.errors[0]);
    static uint8_t rom[SYSTEM_ROM_SIZE];
    std::memcpy(rom, program.memory.data() + SYSTEM_ROM_BASE, SYSTEM_ROM_SIZE);
    machine_use_rom(rom);
    machine_reset();
    machine_use_rom(nullptr);
}

// The console's sound over `frames` frames, in step: each frame, then its
// 882 stereo samples (the left ones kept).
std::vector<int16_t> in_step(int frames) {
    std::vector<int16_t> left;
    int16_t block[2 * DAC_SOUND_FRAME_SAMPLES];
    for (int f = 0; f < frames; ++f) {
        machine_run_frame();
        audio_fill_blocks(block, DAC_SOUND_FRAME_SAMPLES);
        for (int i = 0; i < DAC_SOUND_FRAME_SAMPLES; ++i) left.push_back(block[2 * i]);
    }
    return left;
}

TEST(DacSound, ASquareWaveOnChannelThreeIsHeardAtItsFrequencyAndLevel) {
    boot(0x86);  // RAMP released, multiplexer on, channel 3
    if (HasFatalFailure()) return;
    // Through the capture, as the runner's --wav writes it.
    const std::filesystem::path dir = std::filesystem::path(AFTERGLOW_BINARY_DIR) / "tests" / "sound";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "dac_square.wav").string();
    wav_writer w;
    ASSERT_TRUE(wav_open(w, path)) << w.error;
    constexpr int frames = 100;
    for (int f = 0; f < frames; ++f) {
        machine_run_frame();
        if (f > 0) {
            EXPECT_GE(frame_last.cycles, 30000u);
        }
        ASSERT_TRUE(wav_capture_frame(w)) << w.error;
    }
    ASSERT_TRUE(wav_close(w)) << w.error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(b.size(), 44u + 4u * 882u * frames);
    std::vector<int16_t> left;
    for (size_t at = 44; at + 3 < b.size(); at += 4) {
        left.push_back(static_cast<int16_t>(b[at] | b[at + 1] << 8));
        ASSERT_EQ(left.back(), static_cast<int16_t>(b[at + 2] | b[at + 3] << 8)) << "left and right differ";
    }

    // The second second, once the high pass has settled.
    int first = -1, last = -1, crossings = 0, low = 0, high = 0;
    for (size_t i = 44100; i < left.size(); ++i) {
        low = std::min<int>(low, left[i]);
        high = std::max<int>(high, left[i]);
        if (left[i - 1] < 0 && left[i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    ASSERT_GT(crossings, 100);
    const double hz = (crossings - 1) * 44100.0 / (last - first);
    const double expected = 1500000.0 / HALF_CYCLES;
    EXPECT_NEAR(hz, expected, expected * 0.005);
    // Each edge is a step of 128 DAC steps; the high pass lets the step
    // through and lets each half period sag a little towards 0, so the
    // peaks stand a little apart beyond the step.
    const int step = 128 * DAC_SOUND_STEP;
    EXPECT_GE(high - low, step);
    EXPECT_LE(high - low, step * 115 / 100);
    EXPECT_NEAR(high, -low, step / 20) << "centred on silence";
}

TEST(DacSound, OtherChannelsAndTheMultiplexerOffAreSilent) {
    struct silent_case {
        const char* name;
        uint8_t port_b;
    };
    const silent_case cases[] = {
        {"multiplexer off on channel 3", 0x87},
        {"channel 0", 0x80},
        {"channel 1", 0x82},
        {"channel 2", 0x84},
    };
    for (const silent_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(c.port_b);
        if (HasFatalFailure()) return;
        const std::vector<int16_t> left = in_step(20);
        int loudest = 0;
        for (int16_t s : left) loudest = std::max<int>(loudest, s < 0 ? -s : s);
        EXPECT_EQ(loudest, 0);
    }
}

TEST(DacSound, AHeldValueFadesToSilence) {
    // The multiplexer moves away with the channel at +64: the value is
    // held, and the output stage lets only the step through, which fades.
    boot(0x86);
    if (HasFatalFailure()) return;
    in_step(2);
    via_write(VIA_ORA, 0x40);
    via_write(VIA_ORB, 0x81);
    EXPECT_EQ(dac_sound.level, 64);
    const std::vector<int16_t> left = in_step(10);  // the program goes on, its DAC no longer heard
    ASSERT_EQ(left.size(), 10u * 882u);
    EXPECT_EQ(left.back(), 0);
    for (size_t i = 4410; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << "sample " << i;
}

TEST(DacSound, TheSoundThreadsBlocksGiveTheInStepSamples) {
    boot(0x86);
    if (HasFatalFailure()) return;
    const std::vector<int16_t> stepped = in_step(12);

    // Again, with the sound pulled as the desktop's thread pulls it: blocks
    // of 128 whenever a whole block is queued, whatever the frame boundary.
    boot(0x86);
    std::vector<int16_t> pulled;
    int queued = 0;
    int16_t block[2 * AUDIO_BLOCK_FRAMES];
    for (int f = 0; f < 12; ++f) {
        machine_run_frame();
        queued += DAC_SOUND_FRAME_SAMPLES;
        for (; queued >= AUDIO_BLOCK_FRAMES; queued -= AUDIO_BLOCK_FRAMES) {
            audio_fill(nullptr, block, AUDIO_BLOCK_FRAMES);
            for (int i = 0; i < AUDIO_BLOCK_FRAMES; ++i) pulled.push_back(block[2 * i]);
        }
    }
    ASSERT_GT(pulled.size(), 10000u);
    for (size_t i = 0; i < pulled.size(); ++i) ASSERT_EQ(pulled[i], stepped[i]) << "sample " << i;
}

}  // namespace
