// afterglow-standin-rom OUT
// Writes the stand-in system ROM: 8,192 bytes for 0xE000-0xFFFF holding a
// minimal executive that paces frames the way the console does (timer 2
// loaded with 30,000 cycles, then a poll of the interrupt flag register
// whose reading instruction is followed by the one at 0xF1A0) and draws
// nothing. It lets the emulator start and run until the open system ROM,
// written in assembly under rom/, takes its place.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr uint16_t rom_base = 0xE000;
constexpr size_t rom_size = 8192;

struct chunk {
    uint16_t address;
    std::vector<uint8_t> bytes;
};

// The program, with its assembly beside each instruction.
const chunk program[] = {
    {0xE000, {
        0x10, 0xCE, 0xCC, 0x00,   // reset:  LDS   #$CC00      stack at the top of RAM's lower half
        0x86, 0xD0,               //         LDA   #$D0
        0x1F, 0x8B,               //         TFR   A,DP        direct page = the I/O window
        0x86, 0x98,               //         LDA   #$98
        0x97, 0x0B,               //         STA   <$0B        ACR: T1 one-shot on PB7, SR out, T2 timed
        0x86, 0xCE,               //         LDA   #$CE
        0x97, 0x0C,               //         STA   <$0C        PCR: release ZERO
        0x86, 0x81,               //         LDA   #$81
        0x97, 0x00,               //         STA   <$00        port B: RAMP off, multiplexer off
    }},
    {0xE014, {
        0x86, 0x30,               // frame:  LDA   #$30        30,000 cycles = $7530
        0x97, 0x08,               //         STA   <$08        T2 low latch
        0x86, 0x75,               //         LDA   #$75
        0x97, 0x09,               //         STA   <$09        T2 high: load and start
        0x86, 0x20,               //         LDA   #$20        the T2 flag
        0x7E, 0xF1, 0x9E,         //         JMP   wait
    }},
    {0xF19E, {
        0x95, 0x0D,               // wait:   BITA  <$0D        IFR
        0x27, 0xFC,               // $F1A0:  BEQ   wait
        0x7E, 0xE0, 0x14,         //         JMP   frame
    }},
    {0xFFF2, {
        0xE0, 0x00,               // SWI3 vector
        0xE0, 0x00,               // SWI2 vector
        0xE0, 0x00,               // FIRQ vector
        0xE0, 0x00,               // IRQ vector
        0xE0, 0x00,               // SWI vector
        0xE0, 0x00,               // NMI vector (the console has none)
        0xE0, 0x00,               // RESET vector
    }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: afterglow-standin-rom OUT\n");
        return 2;
    }
    std::vector<uint8_t> image(rom_size, 0xFF);
    for (const chunk& c : program) {
        for (size_t i = 0; i < c.bytes.size(); ++i) image[c.address - rom_base + i] = c.bytes[i];
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "afterglow-standin-rom: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
