// Round trip: assemble a whole program, disassemble the image, assemble the
// disassembly again, and get the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "tools/asm/assembler.h"
#include "tools/disasm/disassembler.h"

namespace {

// A small executive in the style of the console's own code: it touches the
// VIA through the direct page, uses every addressing mode, local labels,
// forward references, long and short branches and a data table.
const char program[] = R"(
via       EQU  $D000
ramp      EQU  $80
          ORG  $E000
          SETDP $D0
reset     LDS  #$CC00
          LDA  #via>>8
          TFR  A,DP
          LDA  #$98
          STA  <$0B            ; ACR
          LDD  #$7530
          STB  <$08
          STA  <$09
          LDX  #$C800
.clear    CLR  ,X+
          CMPX #$CC00
          BLO  .clear
          LEAU table,PCR
          LDY  #$C880
          LDB  count,PCR
.copy     LDA  ,U+
          STA  ,Y+
          DECB
          BNE  .copy
          JSR  draw
          LBSR sound
          LBRA frame
draw      PSHS A,B,X,Y,U
          LDX  #vectors
.next     LDD  ,X++
          BEQ  .done
          STA  <$01
          CLR  <$00
          LDA  #ramp
          ORA  <$00
          STA  >$D000
          LDA  [pointer,PCR]
          LDA  [4,X]
          LDA  [,Y++]
          LDA  [$C880]
          LDA  -3,X
          LDA  100,Y
          LDA  -300,U
          LDA  A,X
          LDA  B,Y
          LDA  D,U
          LDA  ,--S
          LEAS 2,S
          BRA  .next
.done     PULS A,B,X,Y,U,PC
sound     EXG  A,B
          EXG  X,Y
          TFR  S,U
          ANDCC #$AF
          ORCC #$50
          MUL
          SEX
          ABX
          DAA
          NEGA
          COMB
          ASL  <$10
          ROR  $C810
          LSR  ,X
          ADDD #1000
          SUBD $C800
          CMPD [far,PCR]
          CMPY ,X
          CMPU #$1234
          CMPS <$20
          LDU  far,PCR
          STY  $C820
          STS  <$22
          PSHU CC,A,B,DP,X,Y,S,PC
          PULU CC,A,B,DP,X,Y,S,PC
          SWI
          SWI2
          SWI3
          CWAI #$EF
          SYNC
          NOP
          RTI
          RTS
frame     LDA  #$20
.wait     BITA <$0D
          BEQ  .wait
          LBNE reset
          LBRN frame
          JMP  reset
pointer   FDB  $C800
count     FCB  4
table     FCB  1,2,3,4
vectors   FDB  $1020,$F0E0,0
far       FDB  $FFFE
          ORG  $FFFE
          FDB  reset
)";

TEST(RoundTrip, AssembleDisassembleAssembleGivesTheSameBytes) {
    asm_result first = asm_assemble(program, "program.asm");
    ASSERT_TRUE(first.ok) << first.errors[0];
    const uint16_t code_start = 0xE000, data_start = uint16_t(first.symbols.at("pointer"));

    // Disassemble the code; the data after it becomes FCB lines, as a person
    // reading the listing would mark it.
    std::string source = "        ORG $E000\n";
    char text[80];
    for (uint32_t pc = code_start; pc < data_start;) {
        int length = disasm_instruction(first.memory.data(), uint16_t(pc), text, sizeof text);
        ASSERT_GT(length, 0);
        source += std::string("        ") + text + "\n";
        pc += uint32_t(length);
        ASSERT_LE(pc, data_start) << "an instruction ran into the data: " << text;
    }
    for (uint32_t a = data_start; a < 0x10000; ++a) {
        if (!first.written[a]) continue;
        char line[48];
        std::snprintf(line, sizeof line, "        ORG $%04X\n        FCB $%02X\n", unsigned(a), first.memory[a]);
        source += line;
    }

    asm_result second = asm_assemble(source, "disassembly.asm");
    ASSERT_TRUE(second.ok) << second.errors[0] << "\n" << source;
    EXPECT_TRUE(second.written == first.written);
    for (uint32_t a = 0; a < 0x10000; ++a) {
        if (first.memory[a] != second.memory[a]) {
            ADD_FAILURE() << "byte at " << std::hex << a << ": " << int(second.memory[a]) << " != " << int(first.memory[a])
                          << "\n" << source;
            break;
        }
    }
}

}  // namespace
