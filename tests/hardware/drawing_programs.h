// Console programs that draw with timer-1 ramps and BLANK from the shift
// register, used as system ROM images by the hardware tests and benchmarks.
// Each one ends its frame the way the system ROM does: it loads timer 2 at
// the start of the frame and, when the frame's work is done, polls the
// timer 2 flag at 0xF19E, so the instruction after the read is at 0xF1A0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace hw_programs {

// Register names for the programs; DP = $D0 makes every one a direct address.
inline const char* const VIA_EQUATES = R"(
        SETDP $D0
V_ORB   EQU $D000
V_ORA   EQU $D001
V_T1CL  EQU $D004
V_T1CH  EQU $D005
V_T2CL  EQU $D008
V_T2CH  EQU $D009
V_SR    EQU $D00A
V_ACR   EQU $D00B
V_PCR   EQU $D00C
V_IFR   EQU $D00D
)";

// Starts a frame: timer 2 for 30,000 cycles; ZERO puts the beam at the
// centre and the zero reference is set to 128 (port A 0) on channel 1; ZERO
// released; brightness 0x5A on channel 2; then port B 0x01 (multiplexer off,
// RAMP low), so that the beam holds still while the cycles are stepped
// (ACR bit 7 set).
inline const char* const FRAME_START = R"(
        LDD  #$3075     ; T2C-L = $30, T2C-H = $75: 30,000 cycles
        STD  V_T2CL
        LDA  #$CC
        STA  V_PCR      ; ZERO
        LDA  #$83
        STA  V_ORB      ; RAMP high, channel 1, multiplexer off
        LDA  #$00
        STA  V_ORA
        LDA  #$82
        STA  V_ORB      ; channel 1 on: zero reference 128, beam centred
        LDA  #$83
        STA  V_ORB
        LDA  #$CE
        STA  V_PCR      ; ZERO released
        LDA  #$5A
        STA  V_ORA
        LDA  #$84
        STA  V_ORB      ; channel 2 on: brightness $5A
        LDA  #$01
        STA  V_ORB      ; multiplexer off, RAMP low
)";

// One stroke per pair of bytes (Y rate, X rate) at X, B strokes, each lit
// for SCALE + 1 cycles. Leaves X past the table.
inline const char* const STROKES = R"(
strokes LDA  ,X+
        STA  V_ORA      ; Y rate
        LDA  #$00
        STA  V_ORB      ; channel 0 on: Y sample/hold
        LDA  #$01
        STA  V_ORB
        LDA  ,X+
        STA  V_ORA      ; X rate
        LDA  #$FF
        STA  V_SR       ; beam on
        LDA  SCALE
        STA  V_T1CL
        LDA  #$00
        STA  V_T1CH     ; ramp for SCALE + 1 cycles
        LDA  #$40
.wait   BITA V_IFR
        BEQ  .wait
        LDA  #$00
        STA  V_SR       ; beam off: closes on the next stepped cycle
        DECB
        BNE  strokes
        RTS
)";

// The end-of-frame poll and the vectors.
inline const char* const FRAME_END = R"(
        ORG  $F19E
poll    BITA V_IFR      ; A = $20, the timer 2 flag
        BEQ  poll       ; at $F1A0
        JMP  frame
        ORG  $FFF2
        FDB  reset,reset,reset,reset,reset,reset,reset
)";

inline constexpr int SQUARE_SCALE = 99;  // each side is lit for 100 cycles
inline constexpr int SQUARE_RATE = 20;   // beam units per cycle: sides of 2,000 units

// A square from the centre (right, up, left, down), then both joystick pots
// read by successive approximation through the comparator into RAM: X at
// $C880, Y at $C881.
inline std::string square_source() {
    return std::string(VIA_EQUATES) + R"(
SCALE   EQU  $C883
JOY_X   EQU  $C880
JOY_Y   EQU  $C881
MASK    EQU  $C882
RATE    EQU  )" + std::to_string(SQUARE_RATE) + R"(
        ORG  $E000
reset   LDS  #$CC00
        LDA  #$D0
        TFR  A,DP
        LDA  #$98
        STA  V_ACR      ; T1 one-shot on PB7, SR out under the system clock, T2 timed
frame
)" + FRAME_START + R"(
        LDA  #)" + std::to_string(SQUARE_SCALE) + R"(
        STA  SCALE
        LDX  #sides
        LDB  #4
        JSR  strokes
        LDA  #$81
        STA  V_ORB      ; RAMP high: nothing more is stepped
        LDA  #$80
        STA  V_ORB      ; channel 0 on: the comparator sees pot X
        BSR  sar
        STB  JOY_X
        LDA  #$82
        STA  V_ORB      ; channel 1 on: pot Y
        BSR  sar
        STB  JOY_Y
        LDA  #$81
        STA  V_ORB
        LDA  #$20
        JMP  poll

* Successive approximation: the largest r with r - 1 below the pot, that is
* the pot's value. Port B bit 5 is set while the DAC is below the pot.
sar     CLRB
        LDA  #$80
        STA  MASK
.bit    TFR  B,A
        ORA  MASK       ; the trial value
        PSHS A
        DECA
        EORA #$80       ; DAC = trial - 1
        STA  V_ORA
        LDA  V_ORB
        BITA #$20
        PULS A
        BEQ  .next      ; trial - 1 not below the pot: drop the bit
        TFR  A,B
.next   LSR  MASK
        BNE  .bit
        RTS

sides   FCB  0,RATE, RATE,0, 0,-RATE, -RATE,0
)" + STROKES + FRAME_END;
}

inline constexpr int WORKLOAD_SQUARES = 25;  // four strokes each

// About a hundred strokes a frame: 25 squares of growing size, each side lit
// for 101 to 197 cycles at 30 beam units per cycle.
inline std::string workload_source() {
    return std::string(VIA_EQUATES) + R"(
SCALE   EQU  $C883
RATE    EQU  30
        ORG  $E000
reset   LDS  #$CC00
        LDA  #$D0
        TFR  A,DP
        LDA  #$98
        STA  V_ACR
frame
)" + FRAME_START + R"(
        LDA  #100
        STA  SCALE
        LDY  #)" + std::to_string(WORKLOAD_SQUARES) + R"(
square  LDX  #sides
        LDB  #4
        JSR  strokes
        LDA  SCALE
        ADDA #4
        STA  SCALE
        LEAY -1,Y
        BNE  square
        LDA  #$81
        STA  V_ORB      ; RAMP high
        LDA  #$20
        JMP  poll
sides   FCB  0,RATE, RATE,0, 0,-RATE, -RATE,0
)" + STROKES + FRAME_END;
}

// The 8 KiB image at 0xE000-0xFFFF of an assembled program; empty, with the
// errors printed, if it does not assemble.
inline std::vector<uint8_t> rom_image(const std::string& source) {
    const asm_result r = asm_assemble(source, "program");
    if (!r.ok) {
        for (const std::string& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return {};
    }
    return std::vector<uint8_t>(r.memory.begin() + 0xE000, r.memory.end());
}

}  // namespace hw_programs
