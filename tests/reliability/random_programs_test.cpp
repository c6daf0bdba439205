// Whatever the system ROM holds, the machine keeps running: random and
// hostile 6809 programs installed as the system ROM run for many frames,
// every frame returns within the cycle cap, the sound stays in range, the
// picture stays inside the beam area and the intensity buffer, and a run is
// reproducible from its seed. The sanitizer build checks every memory access
// and every arithmetic operation on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "tests/reliability/stdout_capture.h"
#include "tools/asm/assembler.h"

namespace {

// The lines the emulator may print while it runs a program; anything else
// on standard output is garbage.
const char* const known_messages[] = {
    "unknown page-0 op code: ", "unknown page-1 op code: ", "unknown page-2 op code: ",
    "undefined post-byte",      "illegal exgtfr reg ",      "co-ords out of range: X:",
};

::testing::AssertionResult only_known_messages(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        bool known = false;
        for (const char* m : known_messages) known = known || line.rfind(m, 0) == 0;
        if (!known) return ::testing::AssertionFailure() << "unexpected output line: \"" << line << "\"";
    }
    return ::testing::AssertionSuccess();
}

// std::mt19937's sequence is fixed by the standard, unlike the library's
// distributions, so the engine's raw output is used directly: the same seed
// gives the same program everywhere.
struct seeded {
    std::mt19937 engine;
    explicit seeded(uint32_t seed) : engine(seed) {}
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine() % n); }
    uint8_t byte() { return static_cast<uint8_t>(engine() & 0xFF); }
};

// A random program that talks to the hardware: random bytes (any opcode,
// defined or not, any post-byte) mixed with stores of random values to the
// VIA's registers through the whole I/O window, VIA reads, RAM stores and
// short conditional branches that make loops. The interrupt and SWI vectors
// point at random places in the ROM.
std::vector<uint8_t> random_hardware_program(uint32_t seed) {
    seeded r(seed);
    std::vector<uint8_t> rom(SYSTEM_ROM_SIZE);
    for (uint8_t& b : rom) b = r.byte();
    const size_t vectors = 0x1FF2;  // 0xFFF2: SWI3, SWI2, FIRQ, IRQ, SWI, (NMI), RESET
    size_t at = 0;
    auto put = [&](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            if (at < vectors) rom[at++] = b;
    };
    while (at + 8 < vectors) {
        const uint8_t io_high = static_cast<uint8_t>(0xD0 | r.below(16));  // the whole window mirrors the VIA
        const uint8_t io_low = static_cast<uint8_t>(r.below(16) << 4 | r.below(16));
        switch (r.below(8)) {
        case 0:
        case 1: at += 1 + r.below(4); break;                          // leave random bytes
        case 2: put({0x86, r.byte(), 0xB7, io_high, io_low}); break;  // LDA #n; STA $Dxxx
        case 3: put({0xC6, r.byte(), 0xF7, io_high, io_low}); break;  // LDB #n; STB $Dxxx
        case 4: put({0xCC, r.byte(), r.byte(), 0xFD, io_high, io_low}); break;  // LDD #nn; STD $Dxxx
        case 5: put({0xB6, io_high, io_low}); break;                             // LDA $Dxxx
        case 6: put({0xB7, static_cast<uint8_t>(0xC0 | r.below(16)), r.byte()}); break;  // STA $Cxxx
        default: put({static_cast<uint8_t>(0x22 + r.below(14)), r.byte()}); break;     // Bcc, either way
        }
    }
    for (size_t v = vectors; v < SYSTEM_ROM_SIZE - 2; v += 2) {
        const uint16_t target = static_cast<uint16_t>(SYSTEM_ROM_BASE + r.below(vectors));
        rom[v] = static_cast<uint8_t>(target >> 8);
        rom[v + 1] = static_cast<uint8_t>(target & 0xFF);
    }
    rom[SYSTEM_ROM_SIZE - 2] = SYSTEM_ROM_BASE >> 8;
    rom[SYSTEM_ROM_SIZE - 1] = SYSTEM_ROM_BASE & 0xFF;
    return rom;
}

// Any joystick position and any buttons, frame by frame.
std::vector<fuzz_frame_controls> random_controls(uint32_t seed, int frames) {
    seeded r(seed ^ 0x9E3779B9u);
    std::vector<fuzz_frame_controls> controls;
    for (int i = 0; i < frames; ++i)
        controls.push_back({r.byte(), r.byte(), static_cast<uint8_t>(r.byte() | 0xF0)});
    return controls;
}

// Assembles `source` (which places its code in 0xE000-0xFFFF and sets its
// reset vector) into a ROM image.
std::vector<uint8_t> assembled_rom(const std::string& source) {
    const asm_result r = asm_assemble(source);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? std::string() : r.errors.front());
    return std::vector<uint8_t>(r.memory.begin() + SYSTEM_ROM_BASE, r.memory.end());
}

// What is left of the machine after a run, for comparing two runs.
struct machine_picture {
    cpu_state cpu_regs;
    via_state via_regs;
    beam_state beam_regs;
    std::vector<uint8_t> ram;
    std::vector<uint8_t> intensity;
};

machine_picture take_picture() {
    return {cpu,
            via,
            beam,
            std::vector<uint8_t>(&address_space[RAM_BASE], &address_space[RAM_BASE + RAM_SIZE]),
            std::vector<uint8_t>(intensity_buffer, intensity_buffer + INTENSITY_BUFFER_BYTES)};
}

bool same_cpu(const cpu_state& a, const cpu_state& b) {
    return a.a == b.a && a.b == b.b && a.x == b.x && a.y == b.y && a.u == b.u && a.s == b.s && a.pc == b.pc &&
           a.dp == b.dp && a.cc == b.cc && a.wait_state == b.wait_state;
}

class ReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override { build_persistence_tables(); }
    void TearDown() override {
        beam_observer = nullptr;
        machine_use_rom(nullptr);
    }
};

// ---------------------------------------------------------------------------

TEST_F(ReliabilityTest, RandomProgramsRunManyFramesAndAreReproducible) {
    struct program_case {
        const char* name;
        uint32_t seed;
    };
    const program_case cases[] = {
        {"seed 1", 1},           {"seed 2", 2},         {"seed 7", 7},
        {"seed 1234", 1234},     {"seed 0xC0FFEE", 0xC0FFEE}, {"seed 0xDEADBEEF", 0xDEADBEEF},
    };
    constexpr int frames = 40;
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> rom = random_hardware_program(c.seed);
        const std::vector<fuzz_frame_controls> controls = random_controls(c.seed, frames);

        stdout_capture first_capture;
        const fuzz_outcome first = fuzz_run_image(rom.data(), controls);
        const std::string first_text = first_capture.finish();
        const machine_picture first_picture = take_picture();

        EXPECT_EQ(first.frames, frames);
        EXPECT_LE(first.max_frame_cycles, FUZZ_FRAME_CYCLE_LIMIT);
        EXPECT_TRUE(first.audio_in_range);
        EXPECT_TRUE(only_known_messages(first_text));

        // The same seed again, from power-on: the same run to the last byte.
        stdout_capture second_capture;
        const fuzz_outcome second = fuzz_run_image(rom.data(), controls);
        const std::string second_text = second_capture.finish();
        const machine_picture second_picture = take_picture();
        EXPECT_EQ(second.cycles, first.cycles);
        EXPECT_EQ(second.segments, first.segments);
        EXPECT_EQ(second.capped_frames, first.capped_frames);
        EXPECT_EQ(second_text, first_text);
        EXPECT_TRUE(same_cpu(second_picture.cpu_regs, first_picture.cpu_regs));
        EXPECT_TRUE(second_picture.via_regs == first_picture.via_regs);
        EXPECT_TRUE(second_picture.beam_regs == first_picture.beam_regs);
        EXPECT_TRUE(second_picture.ram == first_picture.ram);
        EXPECT_TRUE(second_picture.intensity == first_picture.intensity);
    }
}

// Programs that stop the frame timer or never let it end a frame: each
// frame still returns, and only the cap can have ended it.
TEST_F(ReliabilityTest, FrameCapHoldsWhenTheFrameTimerIsOff) {
    struct cap_case {
        const char* name;
        const char* body;     // runs after the reset vector's code sets DP = $D0
        int capped_frames;    // of frames 1-5 (-1: either way); frame 0 is one instruction
        uint32_t min_cycles;  // bounds on every frame's length
        uint32_t max_cycles;
    };
    // ACR $20: timer 2 counts pulses on PB6, which never come, so it never
    // ends a frame.
    const cap_case cases[] = {
        {"timer 2 counts pulses; the program spins", " LDA #$20\n STA <$0B\nspin BRA spin\n", 5, FRAME_CYCLE_CAP,
         FUZZ_FRAME_CYCLE_LIMIT},
        // SYNC with every interrupt masked and no flag ever raised: one
        // cycle per step, so the cap is met exactly.
        {"timer 2 counts pulses; SYNC waits for ever", " LDA #$20\n STA <$0B\n LDA #$7F\n STA <$0D\nwait SYNC\n BRA wait\n",
         5, FRAME_CYCLE_CAP, FRAME_CYCLE_CAP},
        {"timer 2 counts pulses; CWAI with both interrupts masked", " LDA #$20\n STA <$0B\n CWAI #$FF\n", 5,
         FRAME_CYCLE_CAP, FRAME_CYCLE_CAP + 16},
        // Timed mode, never reloaded: timer 2 still passes below zero every
        // 65,536 cycles, which ends each frame well before the cap.
        {"timer 2 timed but never loaded", "spin BRA spin\n", 0, 1, 65536 + 39},
        // Pulse counting switched on and off at random points: either end.
        {"timer 2 toggled between timed and pulse counting",
         "loop LDA #$20\n STA <$0B\n LDX #$0800\nd1 LEAX -1,X\n BNE d1\n CLR <$0B\n LDX #$0010\nd2 LEAX -1,X\n BNE d2\n"
         " BRA loop\n",
         -1, 1, FUZZ_FRAME_CYCLE_LIMIT},
    };
    for (const cap_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = std::string(" ORG $E000\nstart LDA #$D0\n TFR A,DP\n SETDP $D0\n") + c.body +
                                   " ORG $FFFE\n FDB start\n";
        const std::vector<uint8_t> rom = assembled_rom(source);
        const std::vector<fuzz_frame_controls> controls(6, fuzz_frame_controls{128, 128, 0xFF});

        machine_use_rom(rom.data());
        machine_reset();
        int capped = 0;
        for (size_t f = 0; f < controls.size(); ++f) {
            emulate_frame();
            // The first frame ends after one instruction: timer 2 stands at 0
            // at power-on.
            if (f == 0) {
                EXPECT_EQ(frame_last.instructions, 1u);
                continue;
            }
            if (frame_last.capped) ++capped;
            EXPECT_GE(frame_last.cycles, c.min_cycles) << "frame " << f;
            EXPECT_LE(frame_last.cycles, c.max_cycles) << "frame " << f;
            if (frame_last.capped) {
                EXPECT_GE(frame_last.cycles, FRAME_CYCLE_CAP) << "frame " << f;
            }
        }
        if (c.capped_frames >= 0) {
            EXPECT_EQ(capped, c.capped_frames);
        }
    }
}

// Random code after the frame timer has been switched off.
TEST_F(ReliabilityTest, RandomProgramsWithTheFrameTimerOff) {
    const uint32_t seeds[] = {3, 99, 2024};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::vector<uint8_t> rom = random_hardware_program(seed);
        // LDA #$20; STA $D00B: timer 2 counts pulses from the first instructions on.
        const uint8_t prologue[] = {0x86, 0x20, 0xB7, 0xD0, 0x0B};
        std::memcpy(rom.data(), prologue, sizeof prologue);
        stdout_capture capture;
        const fuzz_outcome out = fuzz_run_image(rom.data(), random_controls(seed, 12));
        const std::string text = capture.finish();
        EXPECT_EQ(out.frames, 12);
        EXPECT_LE(out.max_frame_cycles, FUZZ_FRAME_CYCLE_LIMIT);
        EXPECT_TRUE(out.audio_in_range);
        EXPECT_TRUE(only_known_messages(text));
    }
}


// ---------------------------------------------------------------------------
// Drawing programs, written out as the console draws (see the VIA's wiring in
// hardware/frame.h): a stroke loads the Y rate through the multiplexer, the X
// rate on port A, BLANK through the shift register, and runs a timer 1 ramp.

struct stroke {
    uint8_t y_rate;  // port A for the Y sample/hold: signed, positive moves up
    uint8_t x_rate;  // port A during the ramp: signed, positive moves right
    bool lit;        // beam on during the ramp
    uint8_t scale;   // timer 1: the ramp runs scale + 1 cycles
};

// A program that draws `strokes` every frame from the centre, without going
// back to the centre in between, and waits for timer 2 (30,000 cycles).
std::string drawing_program(const std::vector<stroke>& strokes) {
    std::ostringstream src;
    src << " ORG $E000\n"
           "start LDA #$D0\n TFR A,DP\n SETDP $D0\n"
           " LDA #$98\n STA <$0B\n"            // ACR: T1 one-shot on PB7, SR out, T2 timed
           "frame LDD #$3075\n STA <$08\n STB <$09\n"  // T2 = 30000
           " LDA #$CC\n STA <$0C\n"             // ZERO
           " LDB #$82\n STB <$00\n CLR <$01\n"  // channel 1: zero reference 128
           " LDB #$83\n STB <$00\n"
           " LDA #$CE\n STA <$0C\n"             // release ZERO
           " LDA #$50\n STA <$01\n LDB #$04\n STB <$00\n"  // channel 2: brightness $50
           " LDB #$01\n STB <$00\n";            // multiplexer off, RAMP low: the beam holds still
    int n = 0;
    for (const stroke& s : strokes) {
        ++n;
        src << " LDA #" << int(s.y_rate) << "\n STA <$01\n CLR <$00\n LDB #$01\n STB <$00\n"
            << " LDA #" << int(s.x_rate) << "\n STA <$01\n"
            << " LDA #" << (s.lit ? 255 : 0) << "\n STA <$0A\n"
            << " LDA #" << int(s.scale) << "\n STA <$04\n CLR <$05\n"
            << "w" << n << " LDA <$0D\n BITA #$40\n BEQ w" << n << "\n"
            << " CLR <$0A\n NOP\n NOP\n NOP\n NOP\n";
    }
    src << " LDA #$CC\n STA <$0C\n LDB #$81\n STB <$00\n"
           "wait LDA <$0D\n BITA #$20\n BEQ wait\n JMP frame\n"
           " ORG $FFFE\n FDB start\n";
    return src.str();
}

struct segment {
    int32_t x0, y0, x1, y1;
    uint8_t intensity;
};
std::vector<segment> observed;
void observe(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t intensity) {
    observed.push_back({x0, y0, x1, y1, intensity});
}

bool in_beam_area(int32_t x, int32_t y) { return x >= 0 && x < 33000 && y >= 0 && y < 41000; }

// Strokes to row 241 (beam Y 40970-40999), which lies below the screen:
// a level one, one that rises from there (its walk, moved to the top left
// corner, steps upwards out of the buffer's first row), one on row 240 in the
// margin, and one that leaves the beam area.
TEST_F(ReliabilityTest, StrokesBelowTheScreenAndOffTheBeamArea) {
    const std::vector<stroke> strokes = {
        {0xB0, 0x00, false, 255},  // down 80 units a cycle for 256 cycles: Y 20500 -> 40980
        {0x00, 0x14, true, 99},    // level, right 20 a cycle: (16500, 40980) -> (18500, 40980)
        {0x02, 0x14, true, 99},    // up 2, right 20: (18500, 40980) -> (20500, 40780)
        {0xBA, 0x00, false, 0},    // down 70 for one cycle: Y 40850, row 240
        {0x00, 0xEC, true, 99},    // left 20 along row 240: (20500, 40850) -> (18500, 40850)
        {0x00, 0x7F, true, 255},   // right 127 for 256 cycles: ends past X 33000, dropped
    };
    const std::vector<uint8_t> rom = assembled_rom(drawing_program(strokes));
    const std::vector<fuzz_frame_controls> controls(5, fuzz_frame_controls{128, 128, 0xFF});

    observed.clear();
    beam_observer = observe;
    stdout_capture capture;
    const fuzz_outcome out = fuzz_run_image(rom.data(), controls);
    const std::string text = capture.finish();
    beam_observer = nullptr;

    EXPECT_LE(out.max_frame_cycles, FUZZ_FRAME_CYCLE_LIMIT);
    EXPECT_EQ(out.capped_frames, 0);
    EXPECT_TRUE(only_known_messages(text));
    // Both strokes that start on row 241 are reported, once per frame, and
    // walked from the top left corner instead.
    EXPECT_EQ(count_lines_starting(text, "co-ords out of range: "), 2 * static_cast<int>(controls.size() - 1));
    EXPECT_NE(text.find("co-ords out of range: X:97 Y:241\n"), std::string::npos);
    EXPECT_NE(text.find("co-ords out of range: X:108 Y:241\n"), std::string::npos);
    // Row 240 lands in the margin, which nothing fades: columns 108-120 at
    // brightness $50 (written as twice that), the rest as the start-up fill.
    const uint32_t row_240 = 240 * SCREEN_WIDTH;
    for (int column = 100; column <= 130; ++column) {
        SCOPED_TRACE(::testing::Message() << "row 240, column " << column);
        const uint8_t expected = column >= 108 && column <= 120 ? 0xA0 : 0xFF;
        EXPECT_EQ(intensity_buffer[row_240 + column], expected);
    }
    // The first frame is one instruction long; each later one draws three
    // segments: the stroke off the beam area is dropped.
    ASSERT_EQ(observed.size(), 3u * (controls.size() - 1));
    for (size_t i = 0; i < observed.size(); i += 3) {
        SCOPED_TRACE(::testing::Message() << "frame " << i / 3 + 1);
        const segment& level = observed[i];
        const segment& rising = observed[i + 1];
        const segment& margin = observed[i + 2];
        EXPECT_EQ(level.y0 / 170, 241);
        EXPECT_EQ(level.y1 / 170, 241);
        EXPECT_EQ(rising.y0 / 170, 241);
        EXPECT_LT(rising.y1, rising.y0);
        EXPECT_EQ(margin.y0 / 170, 240);
        EXPECT_EQ(margin.y1 / 170, 240);
        for (size_t k = i; k < i + 3; ++k) {
            EXPECT_TRUE(in_beam_area(observed[k].x0, observed[k].y0));
            EXPECT_TRUE(in_beam_area(observed[k].x1, observed[k].y1));
        }
    }
}

// Random strokes, lit or not, at any rate and length, never re-centred
// within a frame: the beam wanders far off the beam area and back, and
// whatever reaches draw_line lies inside it.
TEST_F(ReliabilityTest, RandomStrokesStayInsideTheBuffer) {
    const uint32_t seeds[] = {5, 77, 31337, 0xBEEF};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        seeded r(seed);
        std::vector<stroke> strokes;
        // Short enough that a wandering beam comes back on screen now and then.
        for (int i = 0; i < 24; ++i)
            strokes.push_back({r.byte(), r.byte(), r.below(3) != 0, static_cast<uint8_t>(r.below(96))});
        const std::vector<uint8_t> rom = assembled_rom(drawing_program(strokes));

        observed.clear();
        beam_observer = observe;
        stdout_capture capture;
        const fuzz_outcome out = fuzz_run_image(rom.data(), random_controls(seed, 8));
        const std::string text = capture.finish();
        beam_observer = nullptr;

        EXPECT_LE(out.max_frame_cycles, FUZZ_FRAME_CYCLE_LIMIT);
        EXPECT_EQ(out.capped_frames, 0);
        EXPECT_TRUE(only_known_messages(text));
        EXPECT_GT(observed.size(), 0u);
        for (const segment& s : observed) {
            EXPECT_TRUE(in_beam_area(s.x0, s.y0)) << s.x0 << "," << s.y0;
            EXPECT_TRUE(in_beam_area(s.x1, s.y1)) << s.x1 << "," << s.y1;
        }
    }
}

}  // namespace
