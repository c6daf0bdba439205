// Instructions: the mnemonic map built from the CPU's opcode tables,
// inherent, branch, register-pair and register-list forms, the 6800 and
// convenience sequences, and what an operation that is not taken is.
#include <algorithm>
#include <cstdlib>

#include "cpu/opcodes.h"
#include "tools/asm/asm_internal.h"

namespace asm_detail {

namespace {

// Maps the CPU table's addressing modes onto the assembler's mode slots. Both immediate widths
// share one slot, and the width is kept apart in immediate16. Undefined and prefix entries give
// -1, so build_mnemonics skips them.
int mode_of(opcode_mode mode) {
    switch (mode) {
    case opcode_mode::inherent: return m_inherent;
    case opcode_mode::immediate8:
    case opcode_mode::immediate16: return m_immediate;
    case opcode_mode::direct: return m_direct;
    case opcode_mode::extended: return m_extended;
    case opcode_mode::indexed: return m_indexed;
    case opcode_mode::relative8: return m_rel8;
    case opcode_mode::relative16: return m_rel16;
    case opcode_mode::register_pair: return m_pair;
    case opcode_mode::register_list_s: return m_list_s;
    case opcode_mode::register_list_u: return m_list_u;
    case opcode_mode::undefined:
    case opcode_mode::prefix: break;
    }
    return -1;
}

// Walks all three opcode pages and gives each mnemonic one entry. Its code array holds (page << 8)
// | opcode for each mode slot, so page 1 opcode 0x83 is stored as 0x183. A mode the mnemonic lacks
// stays -1.
std::map<std::string, mnemonic_entry> build_mnemonics() {
    std::map<std::string, mnemonic_entry> entries;
    for (int page = 0; page < 3; ++page) {
        for (int op = 0; op < 256; ++op) {
            const opcode_info& info = opcode_lookup(page, uint8_t(op));
            const int mode = mode_of(info.mode);
            if (mode < 0) continue;
            auto [it, fresh] = entries.try_emplace(info.mnemonic);
            // A new entry starts with every slot at -1, because every test of a mode elsewhere is
            // code[...] >= 0.
            if (fresh) std::fill(std::begin(it->second.code), std::end(it->second.code), -1);
            // LBRA exists as 0x16 and as 0x10 0x20; the one-byte opcode
            // (met first) is the one to assemble.
            if (it->second.code[mode] >= 0) continue;
            it->second.code[mode] = (page << 8) | op;
            // Marks the mnemonic's immediate operand as 16 bits wide. Code outside these methods
            // reads this flag, and parse_character's wide_immediate appears to depend on it.
            if (info.mode == opcode_mode::immediate16) it->second.immediate16 = true;
        }
    }
    const char* aliases[][2] = {{"LSL", "ASL"}, {"LSLA", "ASLA"}, {"LSLB", "ASLB"}, {"BHS", "BCC"},
                                {"BLO", "BCS"}, {"LBHS", "LBCC"}, {"LBLO", "LBCS"}};
    // Each alias copies the whole entry of its target. entries.at throws if the target mnemonic is
    // not in the opcode tables.
    for (auto& a : aliases) entries[a[0]] = entries.at(a[1]);
    return entries;
}

// Register numbers for EXG/TFR.
int register_code(const std::string& name) {
    // These are the 4-bit register numbers of the EXG/TFR post-byte. PCR shares PC's number 5, but
    // register_pair rejects PCR on either side.
    static const std::pair<const char*, int> codes[] = {{"D", 0}, {"X", 1},  {"Y", 2},   {"U", 3},   {"S", 4},  {"PC", 5},
                                                        {"A", 8}, {"B", 9},  {"CC", 10}, {"DP", 11}, {"PCR", 5}};
    for (auto& [n, c] : codes)
        if (name == n) return c;
    return -1;
}

// As lwasm assembles them: the 6800's (pragma 6800compat: INX is LEAX 1,X,
// TAB is TFR A,B then TSTA, ABA goes through the stack) and the D-register
// conveniences (pragma 6809conv), and lwasm's emulator traps (pragma
// emuext: BREAK and LOG, undefined opcodes on the console's CPU).
const fixed_sequence fixed_sequences[] = {
    {"ABA", "34 04 AB E0", seq_6800}, {"CBA", "34 04 A1 E0", seq_6800}, {"CLC", "1C FE", seq_6800}, {"CLF", "1C BF", seq_6800},
    {"CLI", "1C EF", seq_6800},       {"CLIF", "1C AF", seq_6800},      {"CLV", "1C FD", seq_6800}, {"DES", "32 7F", seq_6800},
    {"DEX", "30 1F", seq_6800},       {"DEY", "31 3F", seq_6800},       {"INS", "32 61", seq_6800}, {"INX", "30 01", seq_6800},
    {"INY", "31 21", seq_6800},       {"SBA", "34 04 A0 E0", seq_6800}, {"SEC", "1A 01", seq_6800}, {"SEF", "1A 40", seq_6800},
    {"SEI", "1A 10", seq_6800},       {"SEIF", "1A 50", seq_6800},      {"SEV", "1A 02", seq_6800}, {"TAB", "1F 89 4D", seq_6800},
    {"TAP", "1F 8A", seq_6800},       {"TBA", "1F 98 4D", seq_6800},    {"TPA", "1F A8", seq_6800}, {"TSX", "1F 41", seq_6800},
    {"TXS", "1F 14", seq_6800},       {"WAI", "3C FF", seq_6800},       {"ASRD", "47 56", seq_6809conv}, {"CLRD", "4F 5F", seq_6809conv},
    {"COMD", "43 53", seq_6809conv},       {"LSLD", "58 49", seq_6809conv},       {"LSRD", "44 56", seq_6809conv}, {"NEGD", "43 53 83 FF FF", seq_6809conv},
    {"TSTD", "ED 7E", seq_6809conv},
    {"BREAK", "11 3E", seq_emuext}, {"LOG", "10 3E", seq_emuext},
};

}  // namespace

// Built once on the first call, under C++'s static initialisation rule, and shared by every later
// caller.
const std::map<std::string, mnemonic_entry>& asm_mnemonics() {
    static const std::map<std::string, mnemonic_entry> map = build_mnemonics();
    return map;
}

// Matches an uppercase word against the source, case-insensitively. A symbol character must not
// follow it, so X does not match the start of XY. The cursor moves only on a match.
bool asm_try_word(cursor& c, const char* word) {
    size_t n = std::char_traits<char>::length(word);
    if (c.i + n > c.s.size()) return false;
    for (size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(c.s[c.i + k])) != word[k]) return false;
    if (c.i + n < c.s.size() && asm_is_symbol_char(c.s[c.i + n])) return false;
    c.i += n;
    return true;
}

std::string asm_read_register(cursor& c) {
    // Returns the register name in uppercase. On no match it returns "" and leaves the cursor
    // where it was.
    static const char* const names[] = {"PCR", "PC", "CC", "DP", "A", "B", "D", "X", "Y", "U", "S", nullptr};
    for (const char* const* n = names; *n; ++n)
        if (asm_try_word(c, *n)) return *n;
    return "";
}

void assembler::bad_mode(const std::string& op) {
    mark_operands();
    throw asm_error("addressing mode not valid for " + op);
}

// A code above 0xFF carries its page in the high byte. Page 1 emits the prefix 0x10 and page 2
// emits 0x11, then the opcode byte follows: 0x183 becomes 10 83.
void assembler::emit_opcode(int code) {
    if (code >> 8) emit(uint8_t((code >> 8) == 1 ? 0x10 : 0x11));
    emit(uint8_t(code));
}

// The form is chosen by which mode slots the entry fills, tested in this order: inherent,
// relative, register pair, register list, and memory operand for the rest.
void assembler::instruction(const std::string& op, const mnemonic_entry& e, cursor& c) {
    const int* code = e.code;
    if (code[m_inherent] >= 0) {
        // Anything after an inherent instruction is a comment (under
        // pragma newsource a comment needs its ';').
        if (pass_.pragmas.newsource) expect_end(c);
        emit_opcode(code[m_inherent]);
        // Opcode 0x39 records this RTS's address as both the last RTS line and the ?RTS target,
        // for quick_return to use.
        if (code[m_inherent] == 0x39) pass_.rts_line = pass_.rts_target = stmt_.pc;
    } else if (code[m_rel8] >= 0 || code[m_rel16] >= 0) {
        branch(op, e, c);
    } else if (code[m_pair] >= 0) {
        register_pair(op, code[m_pair], c);
    } else if (code[m_list_s] >= 0 || code[m_list_u] >= 0) {
        register_list(op, e, c);
    } else {
        memory_operand(op, e, c);
    }
}

// ?RTS (pragma qrts): the nearest RTS up to 128 bytes back, or else the
// branch turned round over an RTS put after it. False when the operand
// is not ?RTS.
bool assembler::quick_return(int opcode, bool is_long, cursor& c) {
    // The operand must be ?RTS in any case, with no symbol character after it. Otherwise the
    // normal branch path parses the operand.
    if (!pass_.pragmas.qrts || asm_upper(c.s.substr(c.i, 4)) != "?RTS" || asm_is_symbol_char(c.peek(4))) return false;
    c.i += 4;
    expect_end(c);
    // An earlier RTS is reused only by a short branch within 128 bytes of it. The offset is
    // counted from the end of the branch. Example: RTS at 0x1000, a 2-byte branch at 0x1040,
    // offset 0x1000 - 0x1042 = -66.
    if (pass_.rts_line >= 0 && stmt_.pc - pass_.rts_line <= 128 && !is_long) {
        int64_t offset = pass_.rts_target - (stmt_.pc + (opcode >> 8 ? 3 : 2));
        if (offset < -128) throw asm_error("branch out of range (offset " + std::to_string(offset) + ")");
        emit_opcode(opcode);
        emit(uint8_t(offset));
        return true;
    }
    // On the 6809, flipping the low bit of a short conditional branch (0x22 to 0x2F) gives the
    // opposite condition. That branch skips one byte, over an RTS (0x39) placed right after it.
    // This new RTS, at pc + 2, becomes the target for later ?RTS.
    if (is_long || opcode < 0x22 || opcode > 0x2F)
        throw asm_error("?RTS with no RTS within 128 bytes before it needs a short conditional branch");
    emit(uint8_t(opcode ^ 1));
    emit(0x01);
    emit(0x39);
    pass_.rts_line = stmt_.pc;
    pass_.rts_target = stmt_.pc + 2;
    return true;
}

void assembler::branch(const std::string& op, const mnemonic_entry& e, cursor& c) {
    bool is_long = e.code[m_rel16] >= 0;
    int opcode = is_long ? e.code[m_rel16] : e.code[m_rel8];
    // With pragma autobranchlength a branch, short or long, takes the
    // length its distance needs; < and > force one.
    int force = 0;
    // The < or > counts as a length force only when a non-space follows it. A bare < or > is left
    // for parse_primary to read as an anonymous label reference.
    if (pass_.pragmas.autobranch && (c.peek() == '<' || c.peek() == '>') && c.i + 1 < c.s.size() && !asm_is_space(c.s[c.i + 1]))
        force = c.peek() == '<' ? 1 : 2, ++c.i;
    // A leading # before a branch target is accepted and skipped.
    if (c.peek() == '#') ++c.i;
    if (quick_return(opcode, is_long, c)) return;
    value target = expression(c);
    expect_end(c);
    check_range(target, -32768, 65535, "an address");
    // Finds both forms from the base name: the L is stripped from a long mnemonic, and BSR and
    // LBSR are paired by name. needed = 1 asks for the long form. It is set by a > force, by a
    // forward reference under forwardrefmax, or by a known distance outside -128..127 measured
    // from pc + 2. The choice then goes through form, whose result 1 selects long.
    if (pass_.pragmas.autobranch) {
        const auto& all = asm_mnemonics();
        std::string base = is_long ? op.substr(1) : op;
        if (op == "LBSR" || op == "BSR") base = "BSR";
        const int short_code = all.at(base).code[m_rel8];
        const int long_code = all.at(base == "BSR" ? "LBSR" : "L" + base).code[m_rel16];
        int needed = force == 2 ? 1 : 0;
        if (force == 0 && (target.forward && pass_.pragmas.forwardrefmax)) needed = 1;
        if (force == 0 && target.known) {
            int64_t o = target.v - (stmt_.pc + 2);
            if (o < -128 || o > 127) needed = 1;
        }
        is_long = form(force == 1 ? 0 : needed) == 1;
        opcode = is_long ? long_code : short_code;
    }
    // Length is the opcode bytes (2 when prefixed) plus the offset bytes. The offset wraps round
    // the 64K address space. Example: target 0x0010 from a 3-byte branch at 0xFFF0 gives 0x10 -
    // 0xFFF3, which & 0xFFFF makes 29.
    int length = (opcode >> 8 ? 2 : 1) + (is_long ? 2 : 1);
    int64_t offset = (target.v - (stmt_.pc + length)) & 0xFFFF;
    if (offset >= 0x8000) offset -= 0x10000;
    emit_opcode(opcode);
    if (is_long) {
        emit16(offset);
    } else {
        // Only a known target is range-checked. An unknown target still emits a byte, so the size
        // stays fixed across passes. error rather than a throw keeps the statement's bytes.
        if (target.known && (offset < -128 || offset > 127)) error("branch out of range (offset " + std::to_string(offset) + ")");
        emit(uint8_t(offset));
    }
}

// TFR and EXG.
void assembler::register_pair(const std::string& op, int code, cursor& c) {
    mark_operands();
    std::string first_name = asm_read_register(c);
    // PCR is turned away as the first register. Any other name that is not a register gives -1 and
    // the same error.
    int first = first_name == "PCR" ? -1 : register_code(first_name);
    if (first < 0 || c.peek() != ',') throw asm_error("syntax error: " + op + " needs two registers");
    ++c.i;
    c.skip_spaces();
    std::string second_name = asm_read_register(c);
    int second = register_code(second_name);
    if (second < 0 || second_name == "PCR") throw asm_error("syntax error: " + op + " needs two registers");
    expect_end(c);
    emit_opcode(code);
    // The first register goes in the high nibble: TFR A,B gives 0x89.
    emit(uint8_t(first << 4 | second));
}

// PSHS, PULS, PSHU, PULU: registers, or # and the post-byte.
void assembler::register_list(const std::string& op, const mnemonic_entry& e, cursor& c) {
    // The opcode is emitted before the operands are parsed. The other stack pointer takes bit
    // 0x40: U in PSHS/PULS, S in PSHU/PULU.
    const bool on_s = e.code[m_list_s] >= 0;
    emit_opcode(on_s ? e.code[m_list_s] : e.code[m_list_u]);
    // With # the expression is the post-byte itself, checked only to be 0..255.
    if (c.peek() == '#') {
        ++c.i;
        value v = expression(c);
        expect_end(c);
        check_range(v, 0, 255, "a byte");
        emit(uint8_t(v.v));
        return;
    }
    int mask = 0;
    for (;;) {
        const size_t register_at = c.i;
        std::string r = asm_read_register(c);
        // Marks at least one character, so an error where no register is read still points at
        // something.
        mark(register_at, std::max(c.i, register_at + 1));
        // D sets both the A and B bits (0x06), and a register given twice just sets its bit again.
        // Example: PSHS A,X,PC gives 0x02 | 0x10 | 0x80 = 0x92.
        int bit = r == "CC" ? 0x01 : r == "A" ? 0x02 : r == "B" ? 0x04 : r == "D" ? 0x06 : r == "DP" ? 0x08
                : r == "X" ? 0x10 : r == "Y" ? 0x20 : r == "PC" ? 0x80
                : r == (on_s ? "U" : "S") ? 0x40 : 0;
        if (!bit) throw asm_error(r.empty() ? "syntax error: register expected" : "register " + r + " cannot be in the list of " + op);
        mask |= bit;
        if (c.peek() != ',') break;
        ++c.i;
        c.skip_spaces();
    }
    expect_end(c);
    emit(uint8_t(mask));
}

// A 6800 or convenience instruction, when its pragma is in force.
const fixed_sequence* assembler::sequence(const std::string& op) const {
    for (const fixed_sequence& f : fixed_sequences)
        if (op == f.name && (f.kind == seq_6800        ? pass_.pragmas.compat6800
                             : f.kind == seq_6809conv ? pass_.pragmas.conv6809
                                                      : pass_.pragmas.emuext))
            return &f;
    return nullptr;
}

// What an operation this assembler does not take is, so that the error
// says what to do instead.
std::string assembler::unknown_operation(const std::string& op) const {
    for (const fixed_sequence& f : fixed_sequences)
        if (op == f.name)
            return "unknown operation '" + op + "' (" +
                   (f.kind == seq_6800 ? "a 6800 instruction: PRAGMA 6800compat" : f.kind == seq_6809conv ? "PRAGMA 6809conv" : "PRAGMA emuext") +
                   " takes it)";
    // lwasm's 6309conv instructions are HD6309 code even for the 6809.
    static const char* const conv6309[] = {"ASRQ", "CLRQ", "COMQ", "LSLE", "LSLF", "LSLQ",
                                           "LSRQ", "NEGE", "NEGF", "NEGW", "NEGQ", "TSTQ"};
    if (pass_.pragmas.conv6309)
        for (const char* n : conv6309)
            if (op == n)
                return "HD6309 instruction '" + op +
                       "' is not supported: the console's CPU is an MC6809 (PRAGMA 6309conv gives HD6309 code for it)";
    static const char* const hd6309[] = {
        "LDW", "STW", "LDE", "STE", "LDF", "STF", "LDQ", "STQ", "ADDW", "SUBW", "CMPW", "ADDE", "ADDF", "SUBE",
        "SUBF", "CMPE", "CMPF", "ADCD", "SBCD", "ANDD", "ORD", "EORD", "BITD", "TFM", "ADDR", "ADCR", "SUBR", "SBCR",
        "ANDR", "ORR", "EORR", "CMPR", "PSHSW", "PULSW", "PSHUW", "PULUW", "SEXW", "DIVD", "DIVQ", "MULD", "OIM",
        "AIM", "EIM", "TIM", "BAND", "BIAND", "BOR", "BIOR", "BEOR", "BIEOR", "LDBT", "STBT", "LDMD", "BITMD",
        "CLRE", "CLRF", "CLRW", "COME", "COMF", "COMW", "DECE", "DECF", "DECW", "DECD", "INCE", "INCF", "INCW",
        "INCD", "TSTE", "TSTF", "TSTW", "ROLD", "ROLW", "RORD", "RORW", "ASLD", "LSRW", "NEGQ"};
    // NEGQ is in both lists, so with 6309conv on it gets the 6309conv message first.
    for (const char* n : hd6309)
        if (op == n) return "HD6309 instruction '" + op + "' is not supported: the console's CPU is an MC6809";
    static const char* const unsupported[] = {
        "SECTION", "SECT", "ENDSECT", "ENDSECTION", ".AREA", "EXPORT", ".GLOBL",
        "IMPORT", "EXTERN", "EXTERNAL", "EXTDEP", "DTS", "DTB", "FDBS"};
    // Section and linking directives get their own message rather than "unknown operation".
    for (const char* n : unsupported)
        if (op == n) return "directive " + op + " is not supported";
    return "unknown operation '" + op + "'";
}

}  // namespace asm_detail
