// Two-bank cartridges: a test system ROM sets port B bit 6 and its data
// direction in every combination and reads the cartridge area each time.
// The line is high (bank 0) while DDRB bit 6 is 0, and follows ORB bit 6
// while it is 1; a short second bank reads zeros past the file's end; an
// image of one bank ignores the line; every cartridge starts in bank 0; and
// a state saved in bank 1 loads in bank 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/machine.h"
#include "tools/asm/assembler.h"

namespace {

// For each pair of the list (port B, then DDRB), the bytes at $0000, $0010
// and $7FFF of the cartridge area into RAM from $C000; then it stays, the
// last pair's bank in place, ending frames at the poll.
constexpr const char* PROGRAM = R"(
        ORG     $E000
reset   LDS     #$CF00
        LDA     #$D0
        TFR     A,DP
        SETDP   $D0
        LDX     #pairs
        LDU     #$C000
next    LDA     ,X+
        BEQ     done
        STA     <$00            ; port B
        LDA     ,X+
        STA     <$02            ; DDRB
        LDA     $0000
        STA     ,U+
        LDA     $0010
        STA     ,U+
        LDA     $7FFF
        STA     ,U+
        BRA     next
done    LDD     #30000
        STB     <$08
        STA     <$09
        JMP     poll
pairs   FCB     $81,$9F         ; bit 6 an input, ORB bit 6 0: high, bank 0
        FCB     $C1,$9F         ; an input, ORB bit 6 1: bank 0
        FCB     $C1,$DF         ; an output at 1: bank 0
        FCB     $81,$DF         ; an output at 0: bank 1
        FCB     $C1,$DF         ; ORB alone back to bank 0
        FCB     $81,$DF         ; bank 1 again
        FCB     $81,$9F         ; DDRB alone back to bank 0
        FCB     $81,$DF         ; and left in bank 1
        FCB     0
        ORG     $F19E
poll    LDA     <$0D
        BITA    #$20
        BEQ     poll
        BRA     poll
        ORG     $FFFE
        FDB     reset
)";

constexpr int PAIRS = 8;
constexpr int BANK_OF_PAIR[PAIRS] = {0, 0, 0, 1, 0, 1, 0, 1};

void boot_test_rom() {
    static uint8_t rom[SYSTEM_ROM_SIZE];
    static bool built = false;
    if (!built) {
        const asm_result program = asm_assemble(PROGRAM, "banks.asm");
        ASSERT_TRUE(program.ok) << (program.errors.empty() ? "" : program.errors[0]);
        std::memcpy(rom, program.memory.data() + SYSTEM_ROM_BASE, SYSTEM_ROM_SIZE);
        built = true;
    }
    machine_use_rom(rom);
    machine_reset();
    machine_use_rom(nullptr);
    for (int i = 0; i < 3; ++i) emulate_frame();
}

// Bank 0: $B0 at $0000, $B1 at $0010, $BF at $7FFF. Bank 1, `bank1` bytes
// long: $C0, $C1 at $0010, $CF at $7FFF where it reaches.
std::vector<uint8_t> image(size_t bank1) {
    std::vector<uint8_t> bytes(CARTRIDGE_AREA_SIZE + bank1, 0x11);
    bytes[0] = 0xB0;
    bytes[0x10] = 0xB1;
    bytes[0x7FFF] = 0xBF;
    const uint8_t marks[][2] = {{0x00, 0xC0}, {0x10, 0xC1}};
    for (const auto& m : marks)
        if (m[0] < bank1) bytes[CARTRIDGE_AREA_SIZE + m[0]] = m[1];
    if (bank1 == CARTRIDGE_AREA_SIZE) bytes.back() = 0xCF;
    return bytes;
}

TEST(CartridgeBanks, PortBBitSixSelectsTheBankInEveryCombination) {
    struct bank_case {
        const char* name;
        size_t bank1;     // bytes of the second bank (0: an image of one bank)
        uint8_t bank0[3];  // what $0000, $0010 and $7FFF read in bank 0 ...
        uint8_t bank1_reads[3];  // ... and in bank 1
    };
    const bank_case cases[] = {
        {"a full second bank", CARTRIDGE_AREA_SIZE, {0xB0, 0xB1, 0xBF}, {0xC0, 0xC1, 0xCF}},
        {"a second bank of 17 bytes", 17, {0xB0, 0xB1, 0xBF}, {0xC0, 0xC1, 0x00}},
        {"a second bank of 1 byte", 1, {0xB0, 0xB1, 0xBF}, {0xC0, 0x00, 0x00}},
        {"one bank: the line is ignored", 0, {0xB0, 0xB1, 0xBF}, {0xB0, 0xB1, 0xBF}},
    };
    for (const bank_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> cart = image(c.bank1);
        ASSERT_TRUE(machine_insert_cartridge(cart.data(), cart.size()));
        boot_test_rom();
        if (HasFatalFailure()) return;
        for (int p = 0; p < PAIRS; ++p) {
            SCOPED_TRACE("pair " + std::to_string(p + 1));
            const uint8_t* expected = BANK_OF_PAIR[p] ? c.bank1_reads : c.bank0;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(address_space[0xC000 + 3 * p + k], expected[k]) << "read " << k;
        }
        // Left in bank 1; a fresh start shows bank 0 again.
        EXPECT_EQ(address_space[0], c.bank1_reads[0]);
        machine_reset();
        EXPECT_EQ(address_space[0], 0xB0);
    }
    machine_remove_cartridge();
}

TEST(CartridgeBanks, AStateSavedInBankOneLoadsInBankOne) {
    const std::vector<uint8_t> cart = image(CARTRIDGE_AREA_SIZE);
    ASSERT_TRUE(machine_insert_cartridge(cart.data(), cart.size()));
    boot_test_rom();
    if (HasFatalFailure()) return;
    ASSERT_EQ(address_space[0], 0xC0);
    state_record saved;
    state_capture(saved);
    const std::vector<uint8_t> file =
        state_encode(saved, state_rom_hash(machine_rom()), state_running_cartridge_hash());

    machine_reset();  // a fresh start: bank 0
    ASSERT_EQ(address_space[0], 0xB0);
    std::string error;
    ASSERT_TRUE(state_load_bytes(file.data(), file.size(), error)) << error;
    EXPECT_EQ(address_space[0], 0xC0);
    EXPECT_EQ(address_space[0x10], 0xC1);
    EXPECT_EQ(address_space[0x7FFF], 0xCF);
    machine_remove_cartridge();
}

}  // namespace
