// The whole path: a console program programs the sound generator through the
// VIA's sound bus, the machine runs frame by frame, and the sound of each
// frame is captured into a WAV file, where a listener measures the note.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hardware/bus.h"
#include "hardware/machine.h"
#include "hardware/frame.h"
#include "sound/psg.h"
#include "sound/wav.h"
#include "tests/test_rom.h"
#include "tools/asm/assembler.h"

namespace {

// Programs the registers listed at `sound`, then ends every frame with the
// frame timer's wait loop. ZERO stays asserted (PCR 0), so the beam idles.
constexpr const char* PROGRAM = R"(
        ORG     $E000
reset   LDS     #$CF00
        LDA     #$D0
        TFR     A,DP
        SETDP   $D0
        LDA     #$FF
        STA     <$03            ; DDRA: port A drives the DAC and the sound bus
        STA     <$02            ; DDRB
        LDA     #$81
        STA     <$00            ; multiplexer off, RAMP off, sound bus inactive
        LDX     #sound
setup   LDA     ,X+
        BMI     frame           ; $FF ends the list
        STA     <$01            ; register number
        LDB     #$99
        STB     <$00            ; bus: latch address
        LDB     #$81
        STB     <$00            ; bus: inactive
        LDA     ,X+
        STA     <$01            ; value
        LDB     #$91
        STB     <$00            ; bus: write
        LDB     #$81
        STB     <$00            ; bus: inactive
        BRA     setup
frame   LDD     #30000
        STB     <$08            ; timer 2 low
        STA     <$09            ; timer 2 high: starts the frame timer
        LDA     #$20
        JMP     wait
sound   FCB     0,$1C,1,$01     ; tone A period 284
        FCB     7,$3E           ; tone A only
        FCB     8,$0F           ; full scale
        FCB     $FF
        INCLUDE "frame_wait.asm"
)";

TEST(ConsoleSound, ProgramPlaysANoteIntoTheCapture) {
    // The program is assembled from source on every run, so the test always matches the listing
    // above.
    const asm_result program = test_rom_assemble(PROGRAM, "note.asm");
    ASSERT_TRUE(program.ok) << (program.errors.empty() ? "" : program.errors[0]);
    static uint8_t rom[SYSTEM_ROM_SIZE];
    // The system ROM range of the assembled image is copied into a static buffer that lasts as
    // long as the test.
    std::memcpy(rom, program.memory.data() + SYSTEM_ROM_BASE, SYSTEM_ROM_SIZE);
    // The ROM is installed only around machine_init, so the reset starts from this program.
    machine_use_rom(rom);
    machine_init();
    machine_use_rom(nullptr);

    const std::filesystem::path dir = std::filesystem::path(AFTERGLOW_BINARY_DIR) / "tests" / "sound";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "note.wav").string();
    wav_writer w;
    ASSERT_TRUE(wav_open(w, path)) << w.error;
    // psg_write_count keeps counting across runs, so only the difference made during these frames
    // is checked.
    const uint32_t writes_before = psg_write_count;
    // 250 frames make five seconds, so 50 frames make one second.
    constexpr int frames = 250;  // five seconds
    for (int f = 0; f < frames; ++f) {
        emulate_frame();
        ASSERT_TRUE(wav_capture_frame(w)) << w.error;
    }
    ASSERT_TRUE(wav_close(w)) << w.error;
    // The register list in the program has four pairs (0, 1, 7, 8), and each pair is written once.
    EXPECT_EQ(psg_write_count - writes_before, 4u) << "register writes by the program";
    EXPECT_EQ(psg_read_register(0), 0x1C);
    // Registers 1 and 0 together give the tone period $11C = 284.
    EXPECT_EQ(psg_read_register(1), 0x01);

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file is a 44-byte header followed by 882 stereo frames of 16-bit samples for each
    // console frame; 882 is 44100 / 50.
    ASSERT_EQ(b.size(), 44u + 4u * 882u * frames);
    std::vector<int16_t> left;
    // Each stereo frame is 4 bytes; its first two bytes are the left sample, low byte first.
    for (size_t at = 44; at + 3 < b.size(); at += 4)
        left.push_back(static_cast<int16_t>(b[at] | b[at + 1] << 8));
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < left.size(); ++i) {
        // Only upward crossings of one fixed level are counted, so each period of the tone is
        // counted once.
        if (left[i - 1] < 5461 && left[i] >= 5461) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    ASSERT_GT(crossings, 2);
    // Between the first and last crossing there are crossings - 1 whole periods in last - first
    // samples, which gives cycles per second at 44100 samples a second.
    const double hz = (crossings - 1) * 44100.0 / (last - first);
    // 1,500,000 / (16 × 284) ≈ 330.1 Hz, so the 0.5% tolerance is about ±1.65 Hz.
    const double expected = 1500000.0 / (16 * 284);
    EXPECT_NEAR(hz, expected, expected * 0.005);
}

}  // namespace
