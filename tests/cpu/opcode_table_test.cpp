// Length and cycle count of every defined opcode in each of its addressing
// modes, from the MC6809 datasheet's tables (with this machine's SYNC and
// CWAI counts), and the complete lists of undefined opcodes per page.
#include <set>

#include "tests/cpu/cpu_fixture.h"

namespace cpu_test {
namespace {

// Instructions with addressing-mode columns: immediate, direct, indexed,
// extended. -1 = no such form. Bytes include the page prefix; indexed counts
// the post-byte ,X (0x84), which adds no cycles.
struct mode_row {
    // Used only to label trace output and duplicate-opcode failures, so a wrong name never fails a
    // test by itself.
    const char* mnemonic;
    // A non-zero prefix is the first byte encode emits and is counted in bytes; page_of maps 0x10
    // to page 1 and 0x11 to page 2.
    int prefix;  // 0 none, else 0x10 or 0x11
    // Indexed by mode: 0 immediate, 1 direct, 2 indexed, 3 extended. A -1 column is skipped when
    // running and is left out of the page's defined set.
    int opcode[4];
    // Full instruction length, prefix included; encode pads with zero bytes up to it. For example,
    // LDY extended becomes 10 BE 00 00, so PC must end at CODE + 4.
    int bytes[4];
    // Compared directly with the value step() returns for that one instruction.
    int cycles[4];
    // With zero operand bytes, the expected PC is 0x0000 for direct and extended and 0x2000 (the X
    // that run sets) for the indexed ,X form.
    bool jumps;  // PC ends at the operand address, not after the instruction
};

//                         mnemonic prefix  imm   dir   idx   ext     bytes          cycles
const mode_row mode_rows[] = {
    {"NEG",  0,    {  -1, 0x00, 0x60, 0x70}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"COM",  0,    {  -1, 0x03, 0x63, 0x73}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"LSR",  0,    {  -1, 0x04, 0x64, 0x74}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"ROR",  0,    {  -1, 0x06, 0x66, 0x76}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"ASR",  0,    {  -1, 0x07, 0x67, 0x77}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"ASL",  0,    {  -1, 0x08, 0x68, 0x78}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"ROL",  0,    {  -1, 0x09, 0x69, 0x79}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"DEC",  0,    {  -1, 0x0A, 0x6A, 0x7A}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"INC",  0,    {  -1, 0x0C, 0x6C, 0x7C}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"TST",  0,    {  -1, 0x0D, 0x6D, 0x7D}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    {"JMP",  0,    {  -1, 0x0E, 0x6E, 0x7E}, {-1, 2, 2, 3}, {-1, 3, 3, 4}, true},
    {"CLR",  0,    {  -1, 0x0F, 0x6F, 0x7F}, {-1, 2, 2, 3}, {-1, 6, 6, 7}, false},
    // ---- A side
    {"SUBA", 0,    {0x80, 0x90, 0xA0, 0xB0}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"CMPA", 0,    {0x81, 0x91, 0xA1, 0xB1}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"SBCA", 0,    {0x82, 0x92, 0xA2, 0xB2}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"SUBD", 0,    {0x83, 0x93, 0xA3, 0xB3}, { 3, 2, 2, 3}, { 4, 6, 6, 7}, false},
    {"ANDA", 0,    {0x84, 0x94, 0xA4, 0xB4}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"BITA", 0,    {0x85, 0x95, 0xA5, 0xB5}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"LDA",  0,    {0x86, 0x96, 0xA6, 0xB6}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"STA",  0,    {  -1, 0x97, 0xA7, 0xB7}, {-1, 2, 2, 3}, {-1, 4, 4, 5}, false},
    {"EORA", 0,    {0x88, 0x98, 0xA8, 0xB8}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ADCA", 0,    {0x89, 0x99, 0xA9, 0xB9}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ORA",  0,    {0x8A, 0x9A, 0xAA, 0xBA}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ADDA", 0,    {0x8B, 0x9B, 0xAB, 0xBB}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"CMPX", 0,    {0x8C, 0x9C, 0xAC, 0xBC}, { 3, 2, 2, 3}, { 4, 6, 6, 7}, false},
    {"JSR",  0,    {  -1, 0x9D, 0xAD, 0xBD}, {-1, 2, 2, 3}, {-1, 7, 7, 8}, true},
    {"LDX",  0,    {0x8E, 0x9E, 0xAE, 0xBE}, { 3, 2, 2, 3}, { 3, 5, 5, 6}, false},
    {"STX",  0,    {  -1, 0x9F, 0xAF, 0xBF}, {-1, 2, 2, 3}, {-1, 5, 5, 6}, false},
    // ---- B side
    {"SUBB", 0,    {0xC0, 0xD0, 0xE0, 0xF0}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"CMPB", 0,    {0xC1, 0xD1, 0xE1, 0xF1}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"SBCB", 0,    {0xC2, 0xD2, 0xE2, 0xF2}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ADDD", 0,    {0xC3, 0xD3, 0xE3, 0xF3}, { 3, 2, 2, 3}, { 4, 6, 6, 7}, false},
    {"ANDB", 0,    {0xC4, 0xD4, 0xE4, 0xF4}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"BITB", 0,    {0xC5, 0xD5, 0xE5, 0xF5}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"LDB",  0,    {0xC6, 0xD6, 0xE6, 0xF6}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"STB",  0,    {  -1, 0xD7, 0xE7, 0xF7}, {-1, 2, 2, 3}, {-1, 4, 4, 5}, false},
    {"EORB", 0,    {0xC8, 0xD8, 0xE8, 0xF8}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ADCB", 0,    {0xC9, 0xD9, 0xE9, 0xF9}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ORB",  0,    {0xCA, 0xDA, 0xEA, 0xFA}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"ADDB", 0,    {0xCB, 0xDB, 0xEB, 0xFB}, { 2, 2, 2, 3}, { 2, 4, 4, 5}, false},
    {"LDD",  0,    {0xCC, 0xDC, 0xEC, 0xFC}, { 3, 2, 2, 3}, { 3, 5, 5, 6}, false},
    {"STD",  0,    {  -1, 0xDD, 0xED, 0xFD}, {-1, 2, 2, 3}, {-1, 5, 5, 6}, false},
    {"LDU",  0,    {0xCE, 0xDE, 0xEE, 0xFE}, { 3, 2, 2, 3}, { 3, 5, 5, 6}, false},
    {"STU",  0,    {  -1, 0xDF, 0xEF, 0xFF}, {-1, 2, 2, 3}, {-1, 5, 5, 6}, false},
    // ---- page 1
    {"CMPD", 0x10, {0x83, 0x93, 0xA3, 0xB3}, { 4, 3, 3, 4}, { 5, 7, 7, 8}, false},
    {"CMPY", 0x10, {0x8C, 0x9C, 0xAC, 0xBC}, { 4, 3, 3, 4}, { 5, 7, 7, 8}, false},
    {"LDY",  0x10, {0x8E, 0x9E, 0xAE, 0xBE}, { 4, 3, 3, 4}, { 4, 6, 6, 7}, false},
    {"STY",  0x10, {  -1, 0x9F, 0xAF, 0xBF}, {-1, 3, 3, 4}, {-1, 6, 6, 7}, false},
    {"LDS",  0x10, {0xCE, 0xDE, 0xEE, 0xFE}, { 4, 3, 3, 4}, { 4, 6, 6, 7}, false},
    {"STS",  0x10, {  -1, 0xDF, 0xEF, 0xFF}, {-1, 3, 3, 4}, {-1, 6, 6, 7}, false},
    // ---- page 2
    {"CMPU", 0x11, {0x83, 0x93, 0xA3, 0xB3}, { 4, 3, 3, 4}, { 5, 7, 7, 8}, false},
    {"CMPS", 0x11, {0x8C, 0x9C, 0xAC, 0xBC}, { 4, 3, 3, 4}, { 5, 7, 7, 8}, false},
};

// Everything else, run with its operand bytes 0 (post-byte ,X for LEA), all
// flags clear, and the stack holding zeros.
struct single_row {
    // Only labels the trace; rows are matched by prefix and opcode.
    const char* mnemonic;
    int prefix;
    int opcode;
    // Counts the prefix, so SWI2 (10 3F) is 2 and a long conditional branch is 4.
    int bytes;
    // Long-branch counts hold only because every flag is clear; the page-0 LBRA (0x16) is listed
    // at 5 and the page-1 form (10 20) at 6.
    int cycles;
    // RTS and RTI pull zeros from the cleared stack and so land on 0x0000. The SWI targets are the
    // vectors that run installs.
    int target;  // where PC ends; -1 = just after the instruction
};

// Opcodes 0x10 and 0x11 are absent because they are the page prefixes; the undefined-opcode test
// adds them to page 0 itself. LBRA appears twice, which passes because duplicates are checked per
// page.
const single_row single_rows[] = {
    {"NEGA", 0, 0x40, 1, 2, -1}, {"COMA", 0, 0x43, 1, 2, -1}, {"LSRA", 0, 0x44, 1, 2, -1},
    {"RORA", 0, 0x46, 1, 2, -1}, {"ASRA", 0, 0x47, 1, 2, -1}, {"ASLA", 0, 0x48, 1, 2, -1},
    {"ROLA", 0, 0x49, 1, 2, -1}, {"DECA", 0, 0x4A, 1, 2, -1}, {"INCA", 0, 0x4C, 1, 2, -1},
    {"TSTA", 0, 0x4D, 1, 2, -1}, {"CLRA", 0, 0x4F, 1, 2, -1},
    {"NEGB", 0, 0x50, 1, 2, -1}, {"COMB", 0, 0x53, 1, 2, -1}, {"LSRB", 0, 0x54, 1, 2, -1},
    {"RORB", 0, 0x56, 1, 2, -1}, {"ASRB", 0, 0x57, 1, 2, -1}, {"ASLB", 0, 0x58, 1, 2, -1},
    {"ROLB", 0, 0x59, 1, 2, -1}, {"DECB", 0, 0x5A, 1, 2, -1}, {"INCB", 0, 0x5C, 1, 2, -1},
    {"TSTB", 0, 0x5D, 1, 2, -1}, {"CLRB", 0, 0x5F, 1, 2, -1},
    // ----
    {"NOP", 0, 0x12, 1, 2, -1},   {"SYNC", 0, 0x13, 1, 2, -1},  {"LBRA", 0, 0x16, 3, 5, -1},
    {"LBSR", 0, 0x17, 3, 9, -1},  {"DAA", 0, 0x19, 1, 2, -1},   {"ORCC", 0, 0x1A, 2, 3, -1},
    {"ANDCC", 0, 0x1C, 2, 3, -1}, {"SEX", 0, 0x1D, 1, 2, -1},   {"EXG", 0, 0x1E, 2, 8, -1},
    {"TFR", 0, 0x1F, 2, 6, -1},
    // ---- short branches: 3 cycles taken or not
    {"BRA", 0, 0x20, 2, 3, -1}, {"BRN", 0, 0x21, 2, 3, -1}, {"BHI", 0, 0x22, 2, 3, -1},
    {"BLS", 0, 0x23, 2, 3, -1}, {"BHS", 0, 0x24, 2, 3, -1}, {"BLO", 0, 0x25, 2, 3, -1},
    {"BNE", 0, 0x26, 2, 3, -1}, {"BEQ", 0, 0x27, 2, 3, -1}, {"BVC", 0, 0x28, 2, 3, -1},
    {"BVS", 0, 0x29, 2, 3, -1}, {"BPL", 0, 0x2A, 2, 3, -1}, {"BMI", 0, 0x2B, 2, 3, -1},
    {"BGE", 0, 0x2C, 2, 3, -1}, {"BLT", 0, 0x2D, 2, 3, -1}, {"BGT", 0, 0x2E, 2, 3, -1},
    {"BLE", 0, 0x2F, 2, 3, -1},
    // ----
    {"LEAX", 0, 0x30, 2, 4, -1}, {"LEAY", 0, 0x31, 2, 4, -1}, {"LEAS", 0, 0x32, 2, 4, -1},
    {"LEAU", 0, 0x33, 2, 4, -1}, {"PSHS", 0, 0x34, 2, 5, -1}, {"PULS", 0, 0x35, 2, 5, -1},
    {"PSHU", 0, 0x36, 2, 5, -1}, {"PULU", 0, 0x37, 2, 5, -1}, {"RTS", 0, 0x39, 1, 5, 0x0000},
    {"ABX", 0, 0x3A, 1, 3, -1},  {"RTI", 0, 0x3B, 1, 6, 0x0000}, {"CWAI", 0, 0x3C, 2, 16, -1},
    {"MUL", 0, 0x3D, 1, 11, -1}, {"SWI", 0, 0x3F, 1, 19, 0x1111}, {"BSR", 0, 0x8D, 2, 7, -1},
    // ---- long branches with all flags clear: the true conditions branch (6), the false ones do not (5)
    {"LBRA", 0x10, 0x20, 4, 6, -1}, {"LBRN", 0x10, 0x21, 4, 5, -1}, {"LBHI", 0x10, 0x22, 4, 6, -1},
    {"LBLS", 0x10, 0x23, 4, 5, -1}, {"LBHS", 0x10, 0x24, 4, 6, -1}, {"LBLO", 0x10, 0x25, 4, 5, -1},
    {"LBNE", 0x10, 0x26, 4, 6, -1}, {"LBEQ", 0x10, 0x27, 4, 5, -1}, {"LBVC", 0x10, 0x28, 4, 6, -1},
    {"LBVS", 0x10, 0x29, 4, 5, -1}, {"LBPL", 0x10, 0x2A, 4, 6, -1}, {"LBMI", 0x10, 0x2B, 4, 5, -1},
    {"LBGE", 0x10, 0x2C, 4, 6, -1}, {"LBLT", 0x10, 0x2D, 4, 5, -1}, {"LBGT", 0x10, 0x2E, 4, 6, -1},
    {"LBLE", 0x10, 0x2F, 4, 5, -1},
    // ----
    {"SWI2", 0x10, 0x3F, 2, 20, 0x2222}, {"SWI3", 0x11, 0x3F, 2, 20, 0x3333},
};

// From the opcode map: 33 undefined on page 0.
const std::set<int> undefined_page0 = {0x01, 0x02, 0x05, 0x0B, 0x14, 0x15, 0x18, 0x1B, 0x38, 0x3E, 0x41,
                                       0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E, 0x61, 0x62,
                                       0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B, 0x87, 0x8F, 0xC7, 0xCD, 0xCF};

// Its helpers rebuild memory and registers for every instruction, so table rows cannot affect each
// other and can run in any order.
class OpcodeTable : public FlatCpu {
protected:
    // Runs one instruction at CODE from a fixed state and returns its cycles;
    // fails if anything is printed.
    static int run(const std::vector<uint8_t>& code) {
        clear();
        load(CODE, code);
        // Distinct vectors let the final PC show which of the three SWI vectors was read; 0x1111,
        // 0x2222 and 0x3333 are the targets in single_rows.
        set_vector(VECTOR_SWI, 0x1111);
        set_vector(VECTOR_SWI2, 0x2222);
        set_vector(VECTOR_SWI3, 0x3333);
        cpu.pc = CODE;
        // X is the effective address of every indexed ,X operand and the jump target of JMP and
        // JSR indexed. S and U sit at the edges of the window that the undefined test scans for
        // stray writes.
        cpu.x = 0x2000;
        cpu.u = 0x3800;
        cpu.s = 0x3000;
        // Any printed text, such as an unknown-opcode line, fails the EXPECT below. This also
        // checks that every defined row is actually decoded.
        testing::internal::CaptureStdout();
        const int cycles = step();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return cycles;
    }
    // The post-byte goes right after the opcode, at index 1 without a prefix and at index 2 with
    // one. For example, encode(0x10, 0xAE, 3, true) gives 10 AE 84 (LDY ,X), and encode(0, 0x86,
    // 2, false) gives 86 00.
    static std::vector<uint8_t> encode(int prefix, int opcode, int bytes, bool indexed) {
        std::vector<uint8_t> code;
        if (prefix) code.push_back(uint8_t(prefix));
        code.push_back(uint8_t(opcode));
        while (int(code.size()) < bytes) code.push_back(indexed && code.size() == size_t(prefix ? 2 : 1) ? 0x84 : 0x00);
        return code;
    }
};

// Runs every column that is not -1 in every row, each from the same fresh state set up by run.
TEST_F(OpcodeTable, ModeColumnsLengthsAndCycles) {
    static const char* const mode_names[4] = {"immediate", "direct", "indexed ,X", "extended"};
    for (const mode_row& row : mode_rows) {
        for (int mode = 0; mode < 4; ++mode) {
            if (row.opcode[mode] < 0) continue;
            SCOPED_TRACE(std::string(row.mnemonic) + " " + mode_names[mode] + " (" +
                         (row.prefix ? hex(row.prefix, 2) + " " : "") + hex(row.opcode[mode], 2) + ")");
            // Only column 2 is indexed, so only it gets the 0x84 post-byte; the other modes see
            // all-zero operands.
            const int cycles = run(encode(row.prefix, row.opcode[mode], row.bytes[mode], mode == 2));
            EXPECT_EQ(cycles, row.cycles[mode]);
            // Non-jumping rows must end just past their bytes, which checks the table length
            // against how many bytes the CPU consumed.
            const int target = !row.jumps ? CODE + row.bytes[mode] : mode == 2 ? 0x2000 : 0x0000;
            EXPECT_EQ(cpu.pc, target) << "pc: " << hex(cpu.pc, 4) << " != " << hex(target, 4);
        }
    }
}

TEST_F(OpcodeTable, OtherInstructionsLengthsAndCycles) {
    for (const single_row& row : single_rows) {
        SCOPED_TRACE(std::string(row.mnemonic) + " (" + (row.prefix ? hex(row.prefix, 2) + " " : "") +
                     hex(row.opcode, 2) + ")");
        // Only the page-0 LEAs need a ,X post-byte; other two-byte rows such as PSHS or TFR take a
        // zero operand.
        const bool lea = row.opcode >= 0x30 && row.opcode <= 0x33 && !row.prefix;
        const int cycles = run(encode(row.prefix, row.opcode, row.bytes, lea));
        EXPECT_EQ(cycles, row.cycles);
        // A row with target -1 expects PC just past the instruction. For branches this holds
        // because the offset is zero, whether or not the branch is taken.
        const int target = row.target < 0 ? CODE + row.bytes : row.target;
        EXPECT_EQ(cpu.pc, target) << "pc: " << hex(cpu.pc, 4) << " != " << hex(target, 4);
    }
}

// The defined opcodes of the tables above and the undefined list together
// cover each page exactly once; every undefined one prints its line, moves PC
// past its bytes, changes nothing else and takes 0 cycles.
TEST_F(OpcodeTable, UndefinedOpcodesOfEachPage) {
    // Collected from both tables, so the page counts below fail if a row is added, removed or
    // given the wrong prefix.
    std::set<int> defined[3];  // by page: 0, 1 (0x10), 2 (0x11)
    auto page_of = [](int prefix) { return prefix == 0x10 ? 1 : prefix == 0x11 ? 2 : 0; };
    for (const mode_row& row : mode_rows)
        for (int op : row.opcode) {
            if (op >= 0) {
                // insert().second is false for a repeat, so an opcode listed twice on one page
                // fails with that row's mnemonic.
                EXPECT_TRUE(defined[page_of(row.prefix)].insert(op).second) << row.mnemonic;
            }
        }
    for (const single_row& row : single_rows)
        EXPECT_TRUE(defined[page_of(row.prefix)].insert(row.opcode).second) << row.mnemonic;
    // Counting the prefixes as defined lets page 0 split into defined and undefined with no gap.
    defined[0].insert({0x10, 0x11});
    // Page 1 has 22 mode forms (CMPD 4, CMPY 4, LDY 4, STY 3, LDS 4, STS 3), 16 long branches and
    // SWI2, giving 39. Page 2 has CMPU 4, CMPS 4 and SWI3, giving 9.
    EXPECT_EQ(defined[1].size(), 39u);
    EXPECT_EQ(defined[2].size(), 9u);

    // The distinct non-zero values make a change to any register by an undefined opcode visible in
    // expect_registers; X, U and S match run's values.
    const cpu_state start{.a = 0x12, .b = 0x34, .x = 0x2000, .y = 0x5678, .u = 0x3800, .s = 0x3000,
                          .pc = CODE, .dp = 0x9A, .cc = 0xA5};
    for (int page = 0; page < 3; ++page) {
        for (int op = 0; op < 256; ++op) {
            // Page 0 is checked against the explicit list; on pages 1 and 2 anything not defined
            // counts as undefined, which is 217 and 247 opcodes.
            const bool undefined = page == 0 ? undefined_page0.count(op) == 1 : defined[page].count(op) == 0;
            if (page == 0) {
                // Exactly one of the two must hold, so the list and the tables can neither overlap
                // nor both omit an opcode.
                EXPECT_NE(undefined, defined[0].count(op) == 1) << "page 0 opcode " << hex(op, 2);
            }
            if (!undefined) continue;
            SCOPED_TRACE("page " + std::to_string(page) + " opcode " + hex(op, 2));
            clear();
            // The trailing 0x55 0x66 bytes would move PC further if the CPU read them as operands;
            // expected PC excludes them.
            if (page == 0) load(CODE, {uint8_t(op), 0x55, 0x66});
            else load(CODE, {uint8_t(page == 1 ? 0x10 : 0x11), uint8_t(op), 0x55, 0x66});
            cpu = start;
            testing::internal::CaptureStdout();
            const int cycles = step();
            const std::string printed = testing::internal::GetCapturedStdout();
            cpu_state expected = start;
            // Expected PC skips only the opcode, or the prefix and opcode, so an undefined page-1
            // opcode leaves PC at CODE + 2.
            expected.pc = uint16_t(CODE + (page == 0 ? 1 : 2));
            expect_registers(cpu, expected);
            // A 0-cycle result is expected, not the cost of any real instruction.
            EXPECT_EQ(cycles, 0);
            char line[64];
            // For example, page 1 opcode 0x00 must print exactly "unknown page-1 op code: 00"
            // followed by a newline, once.
            std::snprintf(line, sizeof line, "unknown page-%d op code: %02x\n", page, op);
            EXPECT_EQ(printed, line);
            // Scans the window around the S and U stacks, where a stray push or store would land;
            // any non-zero byte fails.
            for (uint32_t a = 0x2F00; a < 0x3900; ++a)
                if (flat_memory[a]) ADD_FAILURE() << "memory written at " << hex(a, 4);
        }
    }
}

}  // namespace
}  // namespace cpu_test
