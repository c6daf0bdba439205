// Source lines and the bytes the MC6809 datasheet gives for them, shared by
// the assembler's and the disassembler's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace tools_test {

// Reads the byte strings of the tables below. Spaces are skipped one at a time, and each other
// position takes the next two characters as one hexadecimal byte, so "A6 89 12 34" gives {0xA6,
// 0x89, 0x12, 0x34}. The two digits of a byte must stand together. std::stoul throws when a pair
// does not start with a hex digit, and a pair such as "1G" is read as its first digit only. An
// empty string gives an empty vector.
inline std::vector<uint8_t> parse_hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    // The index moves by hand: one step past a space, two steps past a byte.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // substr stops at the end of the text, so a lone last digit is read as a byte of its own:
        // "A6 8" ends with the byte 0x08. std::stoul parses in base 16 and takes letters in either
        // case.
        bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// Writes bytes in the format parse_hex reads: two uppercase digits for each byte, one space
// between bytes and none at either end. So {0xA6, 0x0D} gives "A6 0D" and an empty vector gives
// "". Tests compare byte vectors through it, so a mismatch prints as readable hex.
inline std::string to_hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    // Room for one space, two digits and the terminator. A uint8_t never prints more than two hex
    // digits, so snprintf never cuts the text short here.
    char buffer[4];
    for (uint8_t b : bytes) {
        // Each byte adds at least two characters, so s is empty only before the first byte. That
        // first byte is the only one written without a leading space.
        std::snprintf(buffer, sizeof buffer, s.empty() ? "%02X" : " %02X", b);
        s += buffer;
    }
    return s;
}

// The bytes assembled from `start` up to the last written address.
inline std::vector<uint8_t> bytes_at(const asm_result& r, uint16_t start) {
    // end starts at start, so when nothing was written at or after start the result is empty.
    // size_t lets the scan reach 0x10000 and stop, where a 16-bit counter would wrap to 0 and
    // never end. The scan moves end to one past each written address, so gaps between written
    // bytes come back with whatever memory holds there. For example, bytes written only at $1000
    // and $1003 give four bytes.
    size_t end = start;
    for (size_t a = start; a < 0x10000; ++a)
        if (r.written[a]) end = a + 1;
    // end is never below start, so the iterator range is valid even when nothing was written.
    // written and memory are indexed up to $FFFF.
    return std::vector<uint8_t>(r.memory.begin() + start, r.memory.begin() + long(end));
}

// Pairs one statement with its expected bytes. The disassembler's table test reads expected with
// parse_hex and disassembles the bytes at $1000. It then checks that the length equals the byte
// count and that the first word matches the source's first word in upper case, after mapping LSL
// to ASL, BHS to BCC and the like. Last, it reassembles the text and compares the bytes.
struct encoding_case {
    // Case does not matter to the assembler, as "nega" and "clrb" show. The word before the first
    // space is taken as the mnemonic.
    const char* source;    // one statement, assembled at $1000 with SETDP $00
    // Hex pairs separated by spaces, holding every byte of exactly one instruction, so the count
    // is the instruction's length.
    const char* expected;  // bytes in hex
};

// Every opcode row of the three pages, hand-assembled from the datasheet's
// opcode map. Each statement sits at $1000, DP assumed 0.
inline const std::vector<encoding_case> page0_cases = {
    // 0x00-0x0F: memory read-modify-write, direct.
    {"NEG <$10", "00 10"}, {"COM <$10", "03 10"}, {"LSR <$10", "04 10"}, {"ROR <$10", "06 10"},
    {"ASR <$10", "07 10"}, {"ASL <$10", "08 10"}, {"LSL <$10", "08 10"}, {"ROL <$10", "09 10"},
    {"DEC <$10", "0A 10"}, {"INC <$10", "0C 10"}, {"TST <$10", "0D 10"}, {"JMP <$10", "0E 10"},
    {"CLR <$10", "0F 10"},
    // 0x10-0x1F.
    {"NOP", "12"}, {"SYNC", "13"}, {"LBRA $2000", "16 0F FD"}, {"LBSR $2000", "17 0F FD"},
    {"DAA", "19"}, {"ORCC #$50", "1A 50"}, {"ANDCC #$AF", "1C AF"}, {"SEX", "1D"},
    {"EXG A,B", "1E 89"}, {"EXG D,U", "1E 03"}, {"EXG CC,DP", "1E AB"}, {"TFR X,Y", "1F 12"},
    {"TFR S,PC", "1F 45"}, {"TFR A,DP", "1F 8B"}, {"TFR B,A", "1F 98"}, {"TFR A,X", "1F 81"},
    // 0x20-0x2F: short branches, offset from $1002.
    {"BRA $1010", "20 0E"}, {"BRN $1010", "21 0E"}, {"BHI $1010", "22 0E"}, {"BLS $1010", "23 0E"},
    {"BCC $1010", "24 0E"}, {"BHS $1010", "24 0E"}, {"BCS $1010", "25 0E"}, {"BLO $1010", "25 0E"},
    {"BNE $1010", "26 0E"}, {"BEQ $1010", "27 0E"}, {"BVC $1010", "28 0E"}, {"BVS $1010", "29 0E"},
    {"BPL $1010", "2A 0E"}, {"BMI $1010", "2B 0E"}, {"BGE $1010", "2C 0E"}, {"BLT $1010", "2D 0E"},
    {"BGT $1010", "2E 0E"}, {"BLE $1010", "2F 0E"}, {"BRA $1081", "20 7F"}, {"BRA $0F82", "20 80"},
    {"BRA *", "20 FE"},
    // 0x30-0x3F.
    {"LEAX ,X", "30 84"}, {"LEAY 1,Y", "31 21"}, {"LEAS -1,S", "32 7F"}, {"LEAU ,U++", "33 C1"},
    {"PSHS CC", "34 01"}, {"PSHS A,B,DP,X,Y,U,PC", "34 FE"}, {"PULS PC,U,Y,X,DP,B,A,CC", "35 FF"},
    {"PSHU S", "36 40"}, {"PULU X,Y", "37 30"}, {"PSHS D", "34 06"}, {"PULS #$81", "35 81"},
    {"RTS", "39"}, {"ABX", "3A"}, {"RTI", "3B"}, {"CWAI #$EF", "3C EF"}, {"MUL", "3D"}, {"SWI", "3F"},
    // 0x40-0x4F and 0x50-0x5F: accumulators.
    {"NEGA", "40"}, {"COMA", "43"}, {"LSRA", "44"}, {"RORA", "46"}, {"ASRA", "47"}, {"ASLA", "48"},
    {"LSLA", "48"}, {"ROLA", "49"}, {"DECA", "4A"}, {"INCA", "4C"}, {"TSTA", "4D"}, {"CLRA", "4F"},
    {"NEGB", "50"}, {"COMB", "53"}, {"LSRB", "54"}, {"RORB", "56"}, {"ASRB", "57"}, {"ASLB", "58"},
    {"LSLB", "58"}, {"ROLB", "59"}, {"DECB", "5A"}, {"INCB", "5C"}, {"TSTB", "5D"}, {"CLRB", "5F"},
    {"nega", "40"}, {"clrb", "5F"},
    // 0x60-0x6F: indexed.
    {"NEG ,X", "60 84"}, {"COM ,X", "63 84"}, {"LSR ,X", "64 84"}, {"ROR ,X", "66 84"},
    {"ASR ,X", "67 84"}, {"ASL ,X", "68 84"}, {"ROL ,X", "69 84"}, {"DEC ,X", "6A 84"},
    {"INC ,X", "6C 84"}, {"TST ,X", "6D 84"}, {"JMP ,X", "6E 84"}, {"CLR ,X", "6F 84"},
    // 0x70-0x7F: extended.
    {"NEG $1234", "70 12 34"}, {"COM $1234", "73 12 34"}, {"LSR $1234", "74 12 34"},
    {"ROR $1234", "76 12 34"}, {"ASR $1234", "77 12 34"}, {"ASL $1234", "78 12 34"},
    {"ROL $1234", "79 12 34"}, {"DEC $1234", "7A 12 34"}, {"INC $1234", "7C 12 34"},
    {"TST $1234", "7D 12 34"}, {"JMP $1234", "7E 12 34"}, {"CLR $1234", "7F 12 34"},
    // 0x80-0x8F: A side, immediate.
    {"SUBA #$12", "80 12"}, {"CMPA #$12", "81 12"}, {"SBCA #$12", "82 12"}, {"SUBD #$1234", "83 12 34"},
    {"ANDA #$12", "84 12"}, {"BITA #$12", "85 12"}, {"LDA #$12", "86 12"}, {"EORA #$12", "88 12"},
    {"ADCA #$12", "89 12"}, {"ORA #$12", "8A 12"}, {"ADDA #$12", "8B 12"}, {"CMPX #$1234", "8C 12 34"},
    {"BSR $1010", "8D 0E"}, {"LDX #$1234", "8E 12 34"},
    // 0x90-0x9F: A side, direct.
    {"SUBA <$10", "90 10"}, {"CMPA <$10", "91 10"}, {"SBCA <$10", "92 10"}, {"SUBD <$10", "93 10"},
    {"ANDA <$10", "94 10"}, {"BITA <$10", "95 10"}, {"LDA <$10", "96 10"}, {"STA <$10", "97 10"},
    {"EORA <$10", "98 10"}, {"ADCA <$10", "99 10"}, {"ORA <$10", "9A 10"}, {"ADDA <$10", "9B 10"},
    {"CMPX <$10", "9C 10"}, {"JSR <$10", "9D 10"}, {"LDX <$10", "9E 10"}, {"STX <$10", "9F 10"},
    // 0xA0-0xAF: A side, indexed.
    {"SUBA ,Y", "A0 A4"}, {"CMPA ,Y", "A1 A4"}, {"SBCA ,Y", "A2 A4"}, {"SUBD ,Y", "A3 A4"},
    {"ANDA ,Y", "A4 A4"}, {"BITA ,Y", "A5 A4"}, {"LDA ,Y", "A6 A4"}, {"STA ,Y", "A7 A4"},
    {"EORA ,Y", "A8 A4"}, {"ADCA ,Y", "A9 A4"}, {"ORA ,Y", "AA A4"}, {"ADDA ,Y", "AB A4"},
    {"CMPX ,Y", "AC A4"}, {"JSR ,Y", "AD A4"}, {"LDX ,Y", "AE A4"}, {"STX ,Y", "AF A4"},
    // 0xB0-0xBF: A side, extended.
    {"SUBA $1234", "B0 12 34"}, {"CMPA $1234", "B1 12 34"}, {"SBCA $1234", "B2 12 34"},
    {"SUBD $1234", "B3 12 34"}, {"ANDA $1234", "B4 12 34"}, {"BITA $1234", "B5 12 34"},
    {"LDA $1234", "B6 12 34"}, {"STA $1234", "B7 12 34"}, {"EORA $1234", "B8 12 34"},
    {"ADCA $1234", "B9 12 34"}, {"ORA $1234", "BA 12 34"}, {"ADDA $1234", "BB 12 34"},
    {"CMPX $1234", "BC 12 34"}, {"JSR $1234", "BD 12 34"}, {"LDX $1234", "BE 12 34"},
    {"STX $1234", "BF 12 34"},
    // 0xC0-0xCF: B side, immediate.
    {"SUBB #$12", "C0 12"}, {"CMPB #$12", "C1 12"}, {"SBCB #$12", "C2 12"}, {"ADDD #$1234", "C3 12 34"},
    {"ANDB #$12", "C4 12"}, {"BITB #$12", "C5 12"}, {"LDB #$12", "C6 12"}, {"EORB #$12", "C8 12"},
    {"ADCB #$12", "C9 12"}, {"ORB #$12", "CA 12"}, {"ADDB #$12", "CB 12"}, {"LDD #$1234", "CC 12 34"},
    {"LDU #$1234", "CE 12 34"},
    // 0xD0-0xDF: B side, direct.
    {"SUBB <$10", "D0 10"}, {"CMPB <$10", "D1 10"}, {"SBCB <$10", "D2 10"}, {"ADDD <$10", "D3 10"},
    {"ANDB <$10", "D4 10"}, {"BITB <$10", "D5 10"}, {"LDB <$10", "D6 10"}, {"STB <$10", "D7 10"},
    {"EORB <$10", "D8 10"}, {"ADCB <$10", "D9 10"}, {"ORB <$10", "DA 10"}, {"ADDB <$10", "DB 10"},
    {"LDD <$10", "DC 10"}, {"STD <$10", "DD 10"}, {"LDU <$10", "DE 10"}, {"STU <$10", "DF 10"},
    // 0xE0-0xEF: B side, indexed.
    {"SUBB ,U", "E0 C4"}, {"CMPB ,U", "E1 C4"}, {"SBCB ,U", "E2 C4"}, {"ADDD ,U", "E3 C4"},
    {"ANDB ,U", "E4 C4"}, {"BITB ,U", "E5 C4"}, {"LDB ,U", "E6 C4"}, {"STB ,U", "E7 C4"},
    {"EORB ,U", "E8 C4"}, {"ADCB ,U", "E9 C4"}, {"ORB ,U", "EA C4"}, {"ADDB ,U", "EB C4"},
    {"LDD ,U", "EC C4"}, {"STD ,U", "ED C4"}, {"LDU ,U", "EE C4"}, {"STU ,U", "EF C4"},
    // 0xF0-0xFF: B side, extended.
    {"SUBB $1234", "F0 12 34"}, {"CMPB $1234", "F1 12 34"}, {"SBCB $1234", "F2 12 34"},
    {"ADDD $1234", "F3 12 34"}, {"ANDB $1234", "F4 12 34"}, {"BITB $1234", "F5 12 34"},
    {"LDB $1234", "F6 12 34"}, {"STB $1234", "F7 12 34"}, {"EORB $1234", "F8 12 34"},
    {"ADCB $1234", "F9 12 34"}, {"ORB $1234", "FA 12 34"}, {"ADDB $1234", "FB 12 34"},
    {"LDD $1234", "FC 12 34"}, {"STD $1234", "FD 12 34"}, {"LDU $1234", "FE 12 34"},
    {"STU $1234", "FF 12 34"},
};

// Long branches on page 1 take four bytes, so their offsets count from $1004: $2000 - $1004 =
// $0FFC gives 0F FC, and $1000 - $1004 = -4 gives FF FC. LBRA and LBSR are the three-byte page-0
// opcodes $16 and $17, so they sit in page0_cases with offsets from $1003. The stores have no
// immediate row, and each page-2 statement starts with the $11 prefix.
inline const std::vector<encoding_case> page1_and_2_cases = {
    // Page 1: long branches, offset from $1004.
    {"LBRN $2000", "10 21 0F FC"}, {"LBHI $2000", "10 22 0F FC"}, {"LBLS $2000", "10 23 0F FC"},
    {"LBCC $2000", "10 24 0F FC"}, {"LBHS $2000", "10 24 0F FC"}, {"LBCS $2000", "10 25 0F FC"},
    {"LBLO $2000", "10 25 0F FC"}, {"LBNE $2000", "10 26 0F FC"}, {"LBEQ $2000", "10 27 0F FC"},
    {"LBVC $2000", "10 28 0F FC"}, {"LBVS $2000", "10 29 0F FC"}, {"LBPL $2000", "10 2A 0F FC"},
    {"LBMI $2000", "10 2B 0F FC"}, {"LBGE $2000", "10 2C 0F FC"}, {"LBLT $2000", "10 2D 0F FC"},
    {"LBGT $2000", "10 2E 0F FC"}, {"LBLE $2000", "10 2F 0F FC"}, {"LBEQ $1000", "10 27 FF FC"},
    {"SWI2", "10 3F"},
    {"CMPD #$1234", "10 83 12 34"}, {"CMPD <$10", "10 93 10"}, {"CMPD ,S", "10 A3 E4"}, {"CMPD $1234", "10 B3 12 34"},
    {"CMPY #$1234", "10 8C 12 34"}, {"CMPY <$10", "10 9C 10"}, {"CMPY ,S", "10 AC E4"}, {"CMPY $1234", "10 BC 12 34"},
    {"LDY #$1234", "10 8E 12 34"}, {"LDY <$10", "10 9E 10"}, {"LDY ,S", "10 AE E4"}, {"LDY $1234", "10 BE 12 34"},
    {"STY <$10", "10 9F 10"}, {"STY ,S", "10 AF E4"}, {"STY $1234", "10 BF 12 34"},
    {"LDS #$1234", "10 CE 12 34"}, {"LDS <$10", "10 DE 10"}, {"LDS ,S", "10 EE E4"}, {"LDS $1234", "10 FE 12 34"},
    {"STS <$10", "10 DF 10"}, {"STS ,S", "10 EF E4"}, {"STS $1234", "10 FF 12 34"},
    // Page 2.
    {"SWI3", "11 3F"},
    {"CMPU #$1234", "11 83 12 34"}, {"CMPU <$10", "11 93 10"}, {"CMPU ,S", "11 A3 E4"}, {"CMPU $1234", "11 B3 12 34"},
    {"CMPS #$1234", "11 8C 12 34"}, {"CMPS <$10", "11 9C 10"}, {"CMPS ,S", "11 AC E4"}, {"CMPS $1234", "11 BC 12 34"},
};

// Every indexed post-byte form, with LDA (0xA6) at $1000.
inline const std::vector<encoding_case> indexed_cases = {
    // Constant offsets, shortest fit: none, 5-bit, 8-bit, 16-bit.
    {"LDA ,X", "A6 84"}, {"LDA ,Y", "A6 A4"}, {"LDA ,U", "A6 C4"}, {"LDA ,S", "A6 E4"},
    {"LDA 0,X", "A6 00"}, {"LDA <<0,X", "A6 00"}, {"LDA 1,X", "A6 01"}, {"LDA 15,X", "A6 0F"},
    {"LDA -16,X", "A6 10"}, {"LDA -1,Y", "A6 3F"}, {"LDA 7,U", "A6 47"}, {"LDA -8,S", "A6 78"},
    {"LDA 16,X", "A6 88 10"}, {"LDA -17,X", "A6 88 EF"}, {"LDA 127,Y", "A6 A8 7F"},
    {"LDA -128,U", "A6 C8 80"}, {"LDA <1,S", "A6 E8 01"}, {"LDA <0,X", "A6 88 00"},
    {"LDA 128,X", "A6 89 00 80"}, {"LDA -129,Y", "A6 A9 FF 7F"}, {"LDA $1234,U", "A6 C9 12 34"},
    {"LDA >1,S", "A6 E9 00 01"}, {"LDA $FFFF,X", "A6 89 FF FF"},
    // Auto increment and decrement.
    {"LDA ,X+", "A6 80"}, {"LDA ,Y++", "A6 A1"}, {"LDA ,-U", "A6 C2"}, {"LDA ,--S", "A6 E3"},
    // Accumulator offsets.
    {"LDA A,X", "A6 86"}, {"LDA B,Y", "A6 A5"}, {"LDA D,U", "A6 CB"}, {"LDA a,s", "A6 E6"},
    // PC relative: from the end of the instruction.
    {"LDA $1010,PCR", "A6 8C 0D"}, {"LDA $0F83,PCR", "A6 8C 80"}, {"LDA $2000,PCR", "A6 8D 0F FC"},
    {"LDA >$1010,PCR", "A6 8D 00 0C"}, {"LDA <$1010,PCR", "A6 8C 0D"}, {"LDA 5,PC", "A6 8C 05"},
    {"LDA *,PCR", "A6 8C FD"}, {"LDY $1010,PCR", "10 AE 8C 0C"}, {"LDY $2000,PCR", "10 AE 8D 0F FB"},
    // Indirect.
    {"LDA [,X+]", "A6 90"}, {"LDA [,X++]", "A6 91"}, {"LDA [,-Y]", "A6 B2"}, {"LDA [,--Y]", "A6 B3"},
    {"LDA [,U]", "A6 D4"}, {"LDA [B,U]", "A6 D5"}, {"LDA [A,S]", "A6 F6"}, {"LDA [D,X]", "A6 9B"},
    {"LDA [0,X]", "A6 98 00"}, {"LDA [5,X]", "A6 98 05"}, {"LDA [-128,Y]", "A6 B8 80"},
    {"LDA [200,U]", "A6 D9 00 C8"}, {"LDA [<0,X]", "A6 98 00"}, {"LDA [>5,S]", "A6 F9 00 05"},
    {"LDA [$1010,PCR]", "A6 9C 0D"}, {"LDA [$2000,PCR]", "A6 9D 0F FC"}, {"LDA [$1234]", "A6 9F 12 34"},
    {"JMP [$FFFE]", "6E 9F FF FE"}, {"LEAX [,S++]", "30 F1"},
};

}  // namespace tools_test
