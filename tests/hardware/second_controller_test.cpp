// The second controller, read by a test ROM the way a program reads it: the
// comparator's references on multiplexer channels 2 and 3 are its pots,
// the button byte's bits 4-7 its buttons 1-4. With no second controller
// both pots read as 128 and the high bits as 1, as before it existed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/machine.h"
#include "sound/psg.h"
#include "tools/asm/assembler.h"

namespace {

// Each frame: the pots on channels 0, 1, 2 and 3 by an eight-trial search
// for the largest DAC value below each (the pot less one, 0 for a pot of
// 0), into $C000-$C003, and the button byte into $C004.
constexpr const char* PROGRAM = R"(
        ORG     $E000
reset   LDS     #$CF00
        LDA     #$D0
        TFR     A,DP
        SETDP   $D0
        LDA     #$FF
        STA     <$03
        LDA     #$9F
        STA     <$02
        LDA     #$98
        STA     <$0B
        LDA     #$CC
        STA     <$0C
frame   LDU     #$C000
        LDB     #$80            ; channel 0, multiplexer on
        BSR     search
        LDB     #$82            ; channel 1
        BSR     search
        LDB     #$84            ; channel 2
        BSR     search
        LDB     #$86            ; channel 3
        BSR     search
        LDA     #14             ; the buttons: sound register 14
        STA     <$01
        LDA     #$99
        STA     <$00
        LDA     #$81
        STA     <$00
        CLR     <$03
        LDA     #$89
        STA     <$00
        LDA     <$01
        STA     ,U+
        LDA     #$81
        STA     <$00
        LDA     #$FF
        STA     <$03
        LDD     #30000
        STB     <$08
        STA     <$09
        JMP     poll
search  STB     <$00
        CLR     ,U
        LDB     #$80
s_loop  TFR     B,A
        ORA     ,U
        PSHS    A
        EORA    #$80
        STA     <$01
        LDA     <$00
        ANDA    #$20
        PULS    A
        BEQ     s_no
        STA     ,U
s_no    LSRB
        BNE     s_loop
        LEAU    1,U
        RTS
        ORG     $F19E
poll    LDA     <$0D
        BITA    #$20
        BEQ     poll
        JMP     frame
        ORG     $FFFE
        FDB     reset
)";

struct controls {
    int32_t p1_x = 128, p1_y = 128;
    int32_t p2_x = BEAM_NO_CONTROLLER_POT, p2_y = BEAM_NO_CONTROLLER_POT;
    uint8_t p1_buttons = 0;  // buttons 1-4 held, bits 0-3
    uint8_t p2_buttons = 0;
};

void hold(const controls& c) {
    machine_set_controls({c.p1_x, c.p1_y, static_cast<uint8_t>(~(c.p1_buttons | c.p2_buttons << 4)), c.p2_x, c.p2_y});
}

// What the search finds for a pot.
uint8_t found(int32_t pot) { return static_cast<uint8_t>(pot > 0 ? pot - 1 : 0); }

TEST(SecondController, PotsOnChannelsTwoAndThreeAndButtonsInTheHighBits) {
    const asm_result program = asm_assemble(PROGRAM, "controllers.asm");
    ASSERT_TRUE(program.ok) << (program.errors.empty() ? "" : program.errors[0]);
    static uint8_t rom[SYSTEM_ROM_SIZE];
    std::memcpy(rom, program.memory.data() + SYSTEM_ROM_BASE, SYSTEM_ROM_SIZE);
    machine_use_rom(rom);
    machine_reset();
    machine_use_rom(nullptr);

    struct controller_case {
        const char* name;
        controls held;
        uint8_t buttons;  // the byte the program reads
    };
    const controller_case cases[] = {
        {"no second controller", {}, 0xFF},
        {"second stick right and up", {128, 128, 255, 255, 0, 0}, 0xFF},
        {"second stick left and down", {128, 128, 0, 0, 0, 0}, 0xFF},
        {"one step from the ends", {128, 128, 1, 254, 0, 0}, 0xFF},
        {"either side of the middle", {128, 128, 127, 129, 0, 0}, 0xFF},
        {"analog, first stick apart", {30, 220, 200, 64, 0, 0}, 0xFF},
        {"second controller's button 1", {128, 128, 128, 128, 0, 0x1}, 0xEF},
        {"second controller's buttons 2 and 4", {128, 128, 128, 128, 0, 0xA}, 0x5F},
        {"both controllers' button 1", {128, 128, 128, 128, 0x1, 0x1}, 0xEE},
        {"all eight", {128, 128, 128, 128, 0xF, 0xF}, 0x00},
    };
    for (const controller_case& c : cases) {
        SCOPED_TRACE(c.name);
        hold(c.held);
        emulate_frame();  // read during this frame ...
        emulate_frame();  // ... and complete by the end of the next
        EXPECT_EQ(address_space[0xC000], found(c.held.p1_x));
        EXPECT_EQ(address_space[0xC001], found(c.held.p1_y));
        EXPECT_EQ(address_space[0xC002], found(c.held.p2_x));
        EXPECT_EQ(address_space[0xC003], found(c.held.p2_y));
        EXPECT_EQ(address_space[0xC004], c.buttons);
    }
    hold({});
}

}  // namespace
