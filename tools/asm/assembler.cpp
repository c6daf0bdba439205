// Afterglow's MC6809 assembler. See assembler.h and docs/assembler.md.
#include "tools/asm/assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cpu/opcodes.h"

namespace {

// ---------------------------------------------------------------------------
// The mnemonic map, built once from the shared opcode tables.

enum asm_mode { m_inherent, m_immediate, m_direct, m_indexed, m_extended, m_rel8, m_rel16, m_pair, m_list_s, m_list_u, m_mode_count };

struct mnemonic_entry {
    int code[m_mode_count];  // (page << 8) | opcode, or -1 when the mode does not exist
    bool immediate16;        // the immediate operand is two bytes
};

struct mnemonic_map {
    std::map<std::string, mnemonic_entry> entries;

    mnemonic_map() {
        for (int page = 0; page < 3; ++page) {
            for (int op = 0; op < 256; ++op) {
                const opcode_info& info = opcode_lookup(page, uint8_t(op));
                int mode = -1;
                switch (info.mode) {
                case opcode_mode::inherent: mode = m_inherent; break;
                case opcode_mode::immediate8:
                case opcode_mode::immediate16: mode = m_immediate; break;
                case opcode_mode::direct: mode = m_direct; break;
                case opcode_mode::extended: mode = m_extended; break;
                case opcode_mode::indexed: mode = m_indexed; break;
                case opcode_mode::relative8: mode = m_rel8; break;
                case opcode_mode::relative16: mode = m_rel16; break;
                case opcode_mode::register_pair: mode = m_pair; break;
                case opcode_mode::register_list_s: mode = m_list_s; break;
                case opcode_mode::register_list_u: mode = m_list_u; break;
                case opcode_mode::undefined:
                case opcode_mode::prefix: break;
                }
                if (mode < 0) continue;
                auto [it, fresh] = entries.try_emplace(info.mnemonic);
                if (fresh) std::fill(std::begin(it->second.code), std::end(it->second.code), -1);
                // LBRA exists as 0x16 and as 0x10 0x20; the one-byte opcode
                // (met first) is the one to assemble.
                if (it->second.code[mode] >= 0) continue;
                it->second.code[mode] = (page << 8) | op;
                if (info.mode == opcode_mode::immediate16) it->second.immediate16 = true;
            }
        }
        const char* aliases[][2] = {{"LSL", "ASL"},   {"LSLA", "ASLA"}, {"LSLB", "ASLB"}, {"BHS", "BCC"},
                                    {"BLO", "BCS"},   {"LBHS", "LBCC"}, {"LBLO", "LBCS"}};
        for (auto& a : aliases) entries[a[0]] = entries.at(a[1]);
    }
};

const mnemonic_map& mnemonics() {
    static const mnemonic_map map;
    return map;
}

// ---------------------------------------------------------------------------
// Small text helpers.

struct asm_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Names as lwasm spells them: `?`, `@` and (inside a name) `$` mark local
// labels, so they are name characters too.
bool is_symbol_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' || c == '?';
}
bool is_symbol_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' || c == '?' || c == '$';
}
bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%0*X", digits, value);
    return buffer;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// An expression's value; `known` is false while it depends on a symbol not
// yet defined (a forward reference in an early pass, or an undefined one).
struct value {
    int64_t v = 0;
    bool known = true;
    bool forward = false;  // uses a symbol not yet defined at this point of the pass
};

// Register numbers for EXG/TFR.
int register_code(const std::string& name) {
    static const std::pair<const char*, int> codes[] = {{"D", 0}, {"X", 1},  {"Y", 2},   {"U", 3},   {"S", 4},  {"PC", 5},
                                                        {"A", 8}, {"B", 9},  {"CC", 10}, {"DP", 11}, {"PCR", 5}};
    for (auto& [n, c] : codes)
        if (name == n) return c;
    return -1;
}

// Instructions that stand for a fixed sequence of 6809 ones, as lwasm
// assembles them: the 6800's (pragma 6800compat: INX is LEAX 1,X, TAB is
// TFR A,B then TSTA, ABA goes through the stack) and the D-register
// conveniences (pragma 6809conv).
struct fixed_sequence {
    const char* name;
    const char* bytes;
    bool conv;  // 6809conv rather than 6800compat
};
const fixed_sequence fixed_sequences[] = {
    {"ABA", "34 04 AB E0", false}, {"CBA", "34 04 A1 E0", false}, {"CLC", "1C FE", false}, {"CLF", "1C BF", false},
    {"CLI", "1C EF", false},       {"CLIF", "1C AF", false},      {"CLV", "1C FD", false}, {"DES", "32 7F", false},
    {"DEX", "30 1F", false},       {"DEY", "31 3F", false},       {"INS", "32 61", false}, {"INX", "30 01", false},
    {"INY", "31 21", false},       {"SBA", "34 04 A0 E0", false}, {"SEC", "1A 01", false}, {"SEF", "1A 40", false},
    {"SEI", "1A 10", false},       {"SEIF", "1A 50", false},      {"SEV", "1A 02", false}, {"TAB", "1F 89 4D", false},
    {"TAP", "1F 8A", false},       {"TBA", "1F 98 4D", false},    {"TPA", "1F A8", false}, {"TSX", "1F 41", false},
    {"TXS", "1F 14", false},       {"WAI", "3C FF", false},       {"ASRD", "47 56", true}, {"CLRD", "4F 5F", true},
    {"COMD", "43 53", true},       {"LSLD", "58 49", true},       {"LSRD", "44 56", true}, {"NEGD", "43 53 83 FF FF", true},
    {"TSTD", "ED 7E", true},
};

// lwasm's pragmas. Those that change the bytes are followed; those that
// only shape lwasm's listing are taken and have no effect.
struct pragma_state {
    bool forwardrefmax = true;   // a forward reference takes the longest form
    bool index0tonone = true;    // a zero offset not written as 0 is the no-offset form
    bool m80ext = false;         // END ends an include file; FCC takes bytes after the string; LDD #'AB
    bool qrts = false;           // ?RTS as a branch target
    bool compat6800 = false;     // INX, TAB, ABA...
    bool conv6809 = false;       // CLRD, TSTD...
    bool autobranch = false;     // branches take the length their distance needs
    bool pcaspcr = false;        // n,PC is n,PCR
    bool dollarlocal = true;     // a $ inside a name makes it local
    bool condundefzero = false;  // a symbol not yet defined is 0 in a condition
};

// Sets the pragma `name` (any case). Returns "" or why it was refused;
// `unknown` is set when lwasm does not know the name at all.
std::string apply_pragma(pragma_state* state, std::string name, bool* unknown = nullptr) {
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (unknown) *unknown = false;
    bool on = true;
    std::string base = name;
    static const char* const no_first[] = {"noindex0tonone", "nodollarlocal", "nooldsource", "nosymbolcase", "nooutput",
                                           "noexpandcond"};
    bool listed_with_no = false;
    for (const char* n : no_first)
        if (name == n) listed_with_no = true;
    if (!listed_with_no && name.size() > 2 && name.compare(0, 2, "no") == 0) on = false, base = name.substr(2);
    if (base == "index0tonone" || base == "noindex0tonone") {
        if (state) state->index0tonone = (base == "index0tonone") == on;
        return "";
    }
    if (base == "dollarlocal" || base == "nodollarlocal" || base == "dollarnotlocal") {
        if (state) state->dollarlocal = (base == "dollarlocal") == on;
        return "";
    }
    struct flag {
        const char* name;
        bool pragma_state::*field;
    };
    static const flag flags[] = {{"forwardrefmax", &pragma_state::forwardrefmax}, {"m80ext", &pragma_state::m80ext},
                                 {"qrts", &pragma_state::qrts},                   {"6800compat", &pragma_state::compat6800},
                                 {"6809conv", &pragma_state::conv6809},           {"autobranchlength", &pragma_state::autobranch},
                                 {"pcaspcr", &pragma_state::pcaspcr},             {"condundefzero", &pragma_state::condundefzero}};
    for (const flag& f : flags)
        if (base == f.name) {
            if (state) state->*f.field = on;
            return "";
        }
    // Listing and warning pragmas: no effect on the bytes.
    static const char* const listing_only[] = {"c", "cc", "cd", "ct", "list", "nolist", "operandsizewarning",
                                               "expandcond", "noexpandcond", "oldsource", "nooldsource"};
    for (const char* n : listing_only)
        if (base == n || name == n) return "";
    if (name == "6809" || name == "no6309") return "";
    if (name == "6309" || name == "no6809") return "pragma '" + name + "' is not supported: the console's CPU is an MC6809";
    static const char* const refused[] = {"cescapes", "importundefexport", "undefextern", "shadow", "export",
                                          "symbolnocase", "nosymbolcase", "testmode", "newsource",
                                          "emuext", "6309conv"};
    for (const char* n : refused) {
        // Turning one of these off is what is assembled anyway.
        if (base == n && !on) return "";
        if (base == n) return "pragma '" + name + "' is not supported";
    }
    if (name == "nooutput") return "pragma 'nooutput' is not supported";
    if (name == "output" || name == "symbolcase") return "";
    if (unknown) *unknown = true;
    return "unknown pragma '" + name + "'";
}

// ---------------------------------------------------------------------------
// The assembler proper.

struct symbol {
    int32_t value;
    bool redefinable;    // SET
    bool forward;        // its value came from a symbol defined further down
    size_t line_serial;  // the statement that defined it
};

struct macro_def {
    std::string name;  // as spelt on its MACRO line
    std::vector<std::string> lines;
    std::string file;
    int line;
};

// A statement's bytes: where they went and which line assembled them.
struct written_span {
    int64_t start;
    size_t length;
    std::string file;
    int line;
};

struct source_file {
    std::string name;
    std::vector<std::string> lines;
};

struct if_level {
    bool parent_active;  // the enclosing level assembles
    bool taken;          // the IF branch was taken
    bool in_else;
    std::string opener;  // IF, IFEQ, IFDEF...: names the level in "IFEQ without ENDC"
    std::string file;    // where the IF stands, for "IF without ENDIF"
    int line;
};

// The conditional family: IF (today's, any expression, forward references
// allowed), the expression-against-zero tests and the symbol tests that
// sources written for lwasm use, all closed by ENDC or ENDIF.
bool is_conditional_opener(const std::string& op) {
    return op == "IF" || op == "IFEQ" || op == "IFNE" || op == "IFGT" || op == "IFGE" || op == "IFLT" || op == "IFLE" ||
           op == "IFDEF" || op == "IFNDEF";
}

class assembler {
public:
    explicit assembler(const asm_options& options) : options_(options) {}

    asm_result run(const source_file& top) {
        const int max_passes = 64;
        for (int pass = 1;; ++pass) {
            begin_pass();
            assemble_file(top, 0);
            if (!defining_.empty()) {
                auto m = macros_.find(defining_);
                if (m != macros_.end()) error_at(m->second.file, m->second.line, "MACRO without ENDM");
            }
            for (const if_level& level : if_stack_)
                error_at(level.file, level.line, level.opener + (level.opener == "IF" ? " without ENDIF" : " without ENDC"));
            std::map<std::string, int32_t> values;
            for (auto& [name, s] : symbols_) values[name] = s.value;
            // Settled: no size grew and every symbol kept its value, so each
            // forward reference of this pass used the final value.
            bool settled = !forms_changed_ && values == previous_;
            previous_ = std::move(values);
            if (settled) break;
            if (pass == max_passes) {
                errors_.push_back(top.name + ":1: error: instruction sizes did not settle after " + std::to_string(max_passes) +
                                  " passes");
                break;
            }
        }
        if (errors_not_shown_)
            errors_.push_back(top.name + ": error: " + std::to_string(errors_not_shown_) + " more error" +
                              (errors_not_shown_ == 1 ? "" : "s") + " not shown");
        asm_result result;
        result.errors = errors_;
        result.ok = errors_.empty();
        result.memory = memory_;
        result.written = written_;
        // Block-local labels (lwasm's name@, name?) are not reachable from
        // outside their block: the symbol table leaves them out.
        for (const auto& [name, v] : previous_)
            if (name.find('\x01') == std::string::npos) result.symbols[name] = v;
        result.listing = listing_;
        result.entry = entry_;
        return result;
    }

private:
    const asm_options& options_;
    // Kept across passes.
    std::map<std::string, int32_t> previous_;      // symbol values at the end of the last pass
    std::vector<uint8_t> forms_;                   // per statement: the operand size class reached so far
    std::map<std::string, source_file> included_;  // include files, read once
    // One pass.
    std::map<std::string, symbol> symbols_;
    std::vector<std::string> errors_;
    std::vector<uint8_t> memory_;
    std::vector<bool> written_;
    std::vector<written_span> spans_;          // statements that wrote bytes, in order
    std::string listing_;
    std::vector<if_level> if_stack_;
    bool forms_changed_ = false;
    bool ended_ = false;
    bool file_ended_ = false;  // END in an included file under pragma m80ext
    int32_t entry_ = -1;      // END's operand, or -1
    bool in_condition_ = false;  // evaluating an lwasm-style condition: only symbols defined so far count
    size_t statement_ = 0;
    int64_t pc_ = 0;
    int dp_ = 0;
    std::string scope_;
    pragma_state pragmas_;
    std::vector<pragma_state> pragma_stack_;       // *PRAGMAPUSH
    std::map<std::string, macro_def> macros_;     // by upper-case name
    std::string defining_;                        // the macro whose lines are being recorded, or ""
    bool defining_skipped_ = false;               // that MACRO stands in lines not assembled
    int macro_depth_ = 0;
    bool macro_stopped_ = false;  // an expansion ran into a limit: the macros around it stop too
    size_t macro_lines_ = 0;                      // lines expanded from macros this pass
    int context_ = 0, next_context_ = 0;          // lwasm's local-label blocks
    size_t line_serial_ = 0;                      // statements read this pass
    bool pc_forward_ = false;                     // the address depends on a symbol defined further down
    int64_t reorg_pc_ = -1;                       // where REORG goes back to (-1: no ORG yet)
    int64_t line_pc_ = 0, previous_line_pc_ = 0;  // the address of this line and of the line before
    int64_t rts_line_ = -1, rts_target_ = -1;     // the latest RTS (or ?RTS's own) for ?RTS
    // The statement being assembled.
    const source_file* file_ = nullptr;
    int line_ = 0;
    int64_t statement_pc_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<std::string> statement_errors_;

    void begin_pass() {
        symbols_.clear();
        errors_.clear();
        errors_not_shown_ = 0;
        memory_.assign(0x10000, 0);
        written_.assign(0x10000, false);
        spans_.clear();
        listing_.clear();
        if_stack_.clear();
        forms_changed_ = false;
        ended_ = false;
        file_ended_ = false;
        entry_ = -1;
        statement_ = 0;
        pc_ = 0;
        dp_ = 0;
        scope_.clear();
        pragmas_ = pragma_state{};
        for (const std::string& p : options_.pragmas) apply_pragma(&pragmas_, p);
        pragma_stack_.clear();
        macros_.clear();
        defining_.clear();
        macro_depth_ = 0;
        macro_stopped_ = false;
        macro_lines_ = 0;
        context_ = next_context_ = 0;
        line_serial_ = 0;
        pc_forward_ = false;
        reorg_pc_ = -1;
        line_pc_ = previous_line_pc_ = 0;
        rts_line_ = rts_target_ = -1;
        for (const auto& [name, v] : options_.defines) symbols_[name] = {v, false, false, 0};
    }

    // The first errors are what a reader can act on; a source that fails
    // on every line (code run past $FFFF) would otherwise bury them under
    // thousands more. The rest are counted.
    static constexpr size_t max_errors_shown = 100;
    size_t errors_not_shown_ = 0;

    void error_at(const std::string& file, int line, const std::string& message) {
        if (errors_.size() >= max_errors_shown) {
            ++errors_not_shown_;
            return;
        }
        errors_.push_back(file + ":" + std::to_string(line) + ": error: " + message);
    }

    void error(const std::string& message) {
        if (std::find(statement_errors_.begin(), statement_errors_.end(), message) != statement_errors_.end()) return;
        statement_errors_.push_back(message);
        error_at(file_->name, line_, message);
    }

    // ---- Files and lines ----

    void assemble_file(const source_file& file, int depth) {
        for (size_t i = 0; i < file.lines.size() && !ended_ && !file_ended_; ++i) {
            file_ = &file;
            line_ = int(i + 1);
            assemble_line(file.lines[i], depth);
        }
        file_ended_ = false;
    }

    const source_file* find_include(const std::string& name) {
        std::vector<std::string> candidates;
        if (!name.empty() && name[0] == '/') {
            candidates.push_back(name);
        } else {
            candidates.push_back(directory_of(file_->name) + name);
            for (const std::string& dir : options_.include_dirs)
                candidates.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
            candidates.push_back(name);
        }
        for (const std::string& path : candidates) {
            auto it = included_.find(path);
            if (it != included_.end()) return &it->second;
            source_file f;
            f.name = path;
            if (read_lines(path, f.lines)) return &included_.emplace(path, std::move(f)).first->second;
        }
        return nullptr;
    }

    // ---- Symbols ----

    // lwasm's local labels: a name holding `@` or `?` (or `$`, unless pragma
    // nodollarlocal) belongs to its block of lines, which ends at a blank
    // line, at the end of an included file and around a macro's lines.
    bool is_block_local(const std::string& name) const {
        return name.find_first_of("@?") != std::string::npos ||
               (pragmas_.dollarlocal && name.find('$', 1) != std::string::npos);
    }

    std::string full_name(const std::string& name) const {
        std::string n = !name.empty() && name[0] == '.' ? scope_ + name : name;
        if (is_block_local(n)) n += "\x01" + std::to_string(context_);
        return n;
    }

    static std::string spelt_name(const std::string& name) { return name.substr(0, name.find('\x01')); }

    value lookup(const std::string& spelt) {
        std::string name = full_name(spelt);
        auto it = symbols_.find(name);
        // A label on the statement's own line is not known yet when lwasm
        // sizes the statement: it counts as a forward reference.
        if (it != symbols_.end())
            return {it->second.value, true, it->second.forward || it->second.line_serial == line_serial_};
        auto p = previous_.find(name);
        if (in_condition_) {
            if (pragmas_.condundefzero) return {0, true, false};
            // A condition decides which lines exist, so it cannot wait for a
            // later pass: a symbol defined further down is an error here.
            error(p != previous_.end() ? "symbol '" + spelt_name(name) + "' is used in a condition before it is defined"
                                       : "undefined symbol '" + spelt_name(name) + "'");
            return {0, false, true};
        }
        if (p != previous_.end()) return {p->second, true, true};
        error("undefined symbol '" + spelt_name(name) + "'");
        return {0, false, true};
    }

    void define(const std::string& spelt, int64_t v, bool redefinable, bool forward) {
        std::string name = full_name(spelt);
        auto it = symbols_.find(name);
        if (it != symbols_.end() && !(redefinable && it->second.redefinable)) {
            error("duplicate symbol '" + spelt_name(name) + "'");
            return;
        }
        symbols_[name] = {int32_t(v), redefinable, forward, line_serial_};
    }

    // ---- Expressions ----
    // Precedence, loosest first: && ||, comparisons (= == != < <= > >=,
    // giving 1 or 0), | ^ & (! as |), << >>, + -, * / %, then unary - + ~ ^ !;
    // operators of one level group from the left.
    // Inside parentheses spaces are free; at the outer level a space ends
    // the operand (the rest of the line is a comment).

    struct cursor {
        const std::string& s;
        size_t i;
        int depth = 0;
        char peek(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
        bool at_end() const { return i >= s.size(); }
        void skip_spaces() {
            while (is_space(peek())) ++i;
        }
    };

    // Looks past spaces for a binary operator; returns it (1 or 2 chars) or "".
    std::string peek_operator(cursor& c, const char* const* ops) {
        size_t j = c.i;
        while (j < c.s.size() && is_space(c.s[j])) ++j;
        // As in lwasm, a space outside parentheses ends the operand: what
        // follows is a comment.
        if (j != c.i && c.depth == 0) return "";
        for (const char* const* op = ops; *op; ++op) {
            size_t n = std::char_traits<char>::length(*op);
            if (c.s.compare(j, n, *op) != 0) continue;
            // '<' and '>' compare, '<<' and '>>' shift; '&' and '|' are
            // bitwise, '&&' and '||' boolean.
            if (n == 1 && (**op == '<' || **op == '>' || **op == '&' || **op == '|') && j + 1 < c.s.size() &&
                c.s[j + 1] == **op)
                continue;
            if (n == 1 && **op == '!' && j + 1 < c.s.size() && c.s[j + 1] == '=') continue;
            c.i = j + n;
            return *op;
        }
        return "";
    }

    value parse_expression(cursor& c) { return parse_binary(c, 0); }

    value parse_binary(cursor& c, int level) {
        // As in lwasm, && and || share the loosest level, and the bitwise
        // |, ^, & (and ! for |) share one level: 6^3&5 is (6^3)&5.
        static const char* const levels[][8] = {{"||", "&&", nullptr},
                                                {"==", "!=", "<=", ">=", "=", "<", ">", nullptr},
                                                {"|", "^", "&", "!", nullptr},
                                                {"<<", ">>", nullptr}, {"+", "-", nullptr}, {"*", "/", "%", nullptr}};
        if (level == 6) return parse_unary(c);
        value left = parse_binary(c, level + 1);
        for (;;) {
            size_t save = c.i;
            std::string op = peek_operator(c, levels[level]);
            if (op.empty()) {
                c.i = save;
                return left;
            }
            c.skip_spaces();
            value right = parse_binary(c, level + 1);
            value r{0, left.known && right.known, left.forward || right.forward};
            int64_t a = left.v, b = right.v;
            if (op == "||") r.v = a || b;
            else if (op == "&&") r.v = a && b;
            else if (op == "==" || op == "=") r.v = a == b;
            else if (op == "!=") r.v = a != b;
            else if (op == "<=") r.v = a <= b;
            else if (op == ">=") r.v = a >= b;
            else if (op == "<") r.v = a < b;
            else if (op == ">") r.v = a > b;
            else if (op == "|" || op == "!") r.v = a | b;
            else if (op == "^") r.v = a ^ b;
            else if (op == "&") r.v = a & b;
            else if (op == "<<") r.v = (b < 0 || b > 31) ? 0 : int64_t(int32_t(uint32_t(a) << b));
            else if (op == ">>") r.v = (b < 0 || b > 31) ? (a < 0 ? -1 : 0) : int64_t(int32_t(a) >> b);
            else if (op == "+") r.v = a + b;
            else if (op == "-") r.v = a - b;
            else if (op == "*") r.v = a * b;
            else {
                if (b == 0) {
                    if (r.known) throw asm_error("division by zero");
                    r.v = 0;
                } else {
                    r.v = op == "/" ? a / b : a % b;
                }
            }
            r.v = int32_t(uint32_t(uint64_t(r.v)));
            left = r;
        }
    }

    value parse_unary(cursor& c) {
        // Prefix operators are collected first and applied innermost first,
        // so that a long run of them costs no recursion.
        std::string prefixes;
        for (;;) {
            c.skip_spaces();
            char ch = c.peek();
            if (ch == '-' || ch == '+' || ch == '~' || ch == '^' || (ch == '!' && c.peek(1) != '=')) {
                prefixes += ch;
                ++c.i;
            } else {
                break;
            }
        }
        value v = parse_primary(c);
        for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
            if (*it == '-') v.v = int32_t(uint32_t(-uint64_t(v.v)));
            if (*it == '~' || *it == '^') v.v = ~v.v;
            if (*it == '!') v.v = v.v == 0;
        }
        return v;
    }

    value parse_primary(cursor& c) {
        char ch = c.peek();
        if (ch == '(') {
            if (c.depth >= 64) throw asm_error("syntax error: parentheses nested too deeply");
            ++c.i;
            ++c.depth;
            value v = parse_expression(c);
            c.skip_spaces();
            if (c.peek() != ')') throw asm_error("syntax error: missing ')'");
            ++c.i;
            --c.depth;
            return v;
        }
        // `*`, and in lwasm also a `.` standing alone, is this statement's address.
        if (ch == '*' || (ch == '.' && !is_symbol_char(c.peek(1)))) {
            ++c.i;
            return {statement_pc_, true, pc_forward_};
        }
        // "AB: two characters, the first in the high byte.
        if (ch == '"') {
            if (c.i + 2 >= c.s.size()) throw asm_error("syntax error: \" needs two characters");
            int64_t v = static_cast<unsigned char>(c.s[c.i + 1]) << 8 | static_cast<unsigned char>(c.s[c.i + 2]);
            c.i += 3;
            return {v, true};
        }
        if (ch == '\'') {
            if (c.i + 1 >= c.s.size()) throw asm_error("syntax error: missing character after '");
            int64_t v = static_cast<unsigned char>(c.s[c.i + 1]);
            c.i += 2;
            if (c.peek() == '\'') ++c.i;
            return {v, true};
        }
        int base = 0;
        if (ch == '$') base = 16, ++c.i;
        else if (ch == '%') base = 2, ++c.i;
        else if (ch == '@' && c.peek(1) >= '0' && c.peek(1) <= '7') base = 8, ++c.i;
        else if (ch == '&' && std::isdigit(static_cast<unsigned char>(c.peek(1)))) base = 10, ++c.i;
        else if (ch == '0' && (c.peek(1) == 'x' || c.peek(1) == 'X')) base = 16, c.i += 2;
        else if (std::isdigit(static_cast<unsigned char>(ch))) {
            // A base suffix, as lwasm reads them: 0FFH, 17Q or 17O, 101B.
            size_t end = c.i;
            while (std::isalnum(static_cast<unsigned char>(c.peek(end - c.i)))) ++end;
            char last = char(std::toupper(static_cast<unsigned char>(c.s[end - 1])));
            int suffix = last == 'H' ? 16 : (last == 'Q' || last == 'O') ? 8 : last == 'B' ? 2 : 0;
            if (suffix && end - c.i > 1) {
                int64_t v = 0;
                for (size_t k = c.i; k + 1 < end; ++k) {
                    char d = char(std::toupper(static_cast<unsigned char>(c.s[k])));
                    int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10 : 99;
                    if (digit >= suffix) throw asm_error("syntax error: bad number");
                    v = v * suffix + digit;
                    if (v > 0xFFFFFFFFll) throw asm_error("value out of range: number too large");
                }
                c.i = end;
                if (is_symbol_char(c.peek())) throw asm_error("syntax error: bad number");
                return {int32_t(uint32_t(v)), true};
            }
            base = 10;
        }
        if (base) {
            size_t start = c.i;
            int64_t v = 0;
            while (std::isxdigit(static_cast<unsigned char>(c.peek()))) {
                char d = char(std::toupper(static_cast<unsigned char>(c.peek())));
                int digit = d <= '9' ? d - '0' : d - 'A' + 10;
                if (digit >= base) break;
                v = v * base + digit;
                if (v > 0xFFFFFFFFll) throw asm_error("value out of range: number too large");
                ++c.i;
            }
            if (c.i == start) throw asm_error("syntax error: missing digits");
            if (is_symbol_char(c.peek())) throw asm_error("syntax error: bad number");
            return {int32_t(uint32_t(v)), true};
        }
        if (is_symbol_start(ch)) {
            size_t start = c.i;
            while (is_symbol_char(c.peek())) ++c.i;
            return lookup(c.s.substr(start, c.i - start));
        }
        if (c.at_end()) throw asm_error("syntax error: missing operand");
        throw asm_error(std::string("syntax error: unexpected '") + ch + "'");
    }

    value expression(cursor& c) { return parse_expression(c); }

    // After the operands: nothing, or a comment.
    void expect_end(cursor& c) {
        if (c.at_end() || is_space(c.peek()) || c.peek() == ';') return;
        throw asm_error("syntax error: unexpected '" + c.s.substr(c.i, std::min<size_t>(12, c.s.size() - c.i)) + "'");
    }

    // Checks that a known value fits; unknown values are checked in a later
    // pass. The statement keeps its size either way, so that one bad value
    // does not move everything after it. Returns false for a known value
    // that does not fit, which a directive that moves the address must then
    // not use.
    bool check_range(const value& v, int64_t low, int64_t high, const char* what) {
        if (!v.known) return true;
        if (v.v >= low && v.v <= high) return true;
        error("value out of range: " + std::to_string(v.v) + " does not fit in " + what);
        return false;
    }

    // ---- Output ----

    void emit(uint8_t b) { bytes_.push_back(b); }
    void emit16(int64_t v) {
        emit(uint8_t(v >> 8));
        emit(uint8_t(v));
    }

    // The size class this statement uses: never smaller than in earlier
    // passes, so that the passes cannot oscillate.
    int form(int needed) {
        size_t index = statement_++;
        if (index >= forms_.size()) forms_.resize(index + 1, 0);
        if (needed > forms_[index]) {
            forms_[index] = uint8_t(needed);
            forms_changed_ = true;
        }
        return forms_[index];
    }

    // "file:line" of the latest earlier statement that wrote `address`. Only
    // wanted for an error, so a search beats a 64 KiB table kept every pass.
    std::string first_writer(int64_t address) const {
        for (size_t k = spans_.size() - 1; k-- > 0;) {
            const written_span& w = spans_[k];
            if (address >= w.start && address < w.start + int64_t(w.length)) return w.file + ":" + std::to_string(w.line);
        }
        return "?";
    }

    void flush_bytes() {
        bool reported_range = false, reported_wrap = false, reported_twice = false;
        if (!bytes_.empty()) spans_.push_back({statement_pc_, bytes_.size(), file_->name, line_});
        for (size_t k = 0; k < bytes_.size(); ++k) {
            int64_t address = statement_pc_ + int64_t(k);
            if (address < 0 || address > 0xFFFF) {
                if (!reported_wrap) error("address beyond $FFFF");
                reported_wrap = true;
                continue;
            }
            if (options_.limit_range && (address < options_.origin || address >= int64_t(options_.origin) + options_.size)) {
                if (!reported_range)
                    error("address " + hex(uint32_t(address), 4) + " outside the image " + hex(options_.origin, 4) + "-" +
                          hex(uint32_t(options_.origin + options_.size - 1), 4));
                reported_range = true;
                continue;
            }
            // Two statements writing one address is a layout mistake (code
            // grown into a fixed routine or the vectors): the first would be
            // lost without a word.
            if (written_[size_t(address)] && !reported_twice) {
                error("address " + hex(uint32_t(address), 4) + " is assembled twice (first at " +
                      first_writer(address) + ")");
                reported_twice = true;
            }
            memory_[size_t(address)] = bytes_[k];
            written_[size_t(address)] = true;
        }
        pc_ = statement_pc_ + int64_t(bytes_.size());
    }

    void list(const std::string& text, bool show_address, const std::string& value_column = "") {
        // A pass with errors never yields a listing (a failed build writes
        // none), so it builds none: a few lines of FILL $00,65535 aimed at
        // the same addresses would otherwise list millions of lines per pass.
        if (!errors_.empty()) return;
        char buffer[64];
        std::string head;
        if (!value_column.empty()) {
            std::snprintf(buffer, sizeof buffer, "%-6s%-16s", "", value_column.c_str());
            head = buffer;
        } else if (show_address) {
            std::string b;
            for (size_t k = 0; k < bytes_.size() && k < 5; ++k) {
                std::snprintf(buffer, sizeof buffer, "%02X", bytes_[k]);
                if (k) b += ' ';
                b += buffer;
            }
            std::snprintf(buffer, sizeof buffer, "%04X  %-16s", unsigned(statement_pc_ & 0xFFFF), b.c_str());
            head = buffer;
        } else {
            head = std::string(22, ' ');
        }
        listing_ += head + text + "\n";
        for (size_t k = 5; k < bytes_.size(); k += 5) {
            std::string b;
            for (size_t j = k; j < bytes_.size() && j < k + 5; ++j) {
                std::snprintf(buffer, sizeof buffer, "%02X", bytes_[j]);
                if (j > k) b += ' ';
                b += buffer;
            }
            std::snprintf(buffer, sizeof buffer, "%04X  %s\n", unsigned((statement_pc_ + int64_t(k)) & 0xFFFF), b.c_str());
            listing_ += buffer;
        }
    }

    // ---- One line ----

    void assemble_line(const std::string& full_text, int depth) {
        bytes_.clear();
        statement_errors_.clear();
        statement_pc_ = pc_;
        ++line_serial_;
        previous_line_pc_ = line_pc_;
        line_pc_ = pc_;

        // A line number in front (digits, then one space), as lwasm skips it.
        std::string text = full_text;
        if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
            size_t k = 0;
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
            if (k < text.size() && is_space(text[k])) text = text.substr(k + 1);
        }
        bool active = if_stack_.empty() || (if_stack_.back().parent_active && (if_stack_.back().taken != if_stack_.back().in_else));

        // A macro's lines are kept as written, up to ENDM.
        if (!defining_.empty()) {
            size_t k = 0;
            while (k < text.size() && !is_space(text[k])) ++k;
            while (k < text.size() && is_space(text[k])) ++k;
            size_t e = k;
            while (e < text.size() && !is_space(text[e])) ++e;
            if (upper(text.substr(k, e - k)) == "ENDM") {
                defining_.clear();
            } else if (!defining_skipped_) {
                macros_[defining_].lines.push_back(text);
            }
            list(full_text, false);
            return;
        }

        // Fields: label, operation, operands.
        size_t i = 0;
        std::string label, op;
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos) {
            // A blank line ends a block of local labels.
            context_ = ++next_context_;
            list(full_text, false);
            return;
        }
        if (text[0] == '*' || text[0] == ';' || text[0] == '#') {
            list(full_text, false);
            return;
        }
        try {
            if (!is_space(text[0])) {
                while (i < text.size() && is_symbol_char(text[i])) ++i;
                label = text.substr(0, i);
                // lwasm takes `!` as a label that defines nothing.
                if (label.empty() && text[0] == '!') i = 1;
                if (i < text.size() && text[i] == ':') ++i;
                if ((label.empty() && text[0] != '!') || std::isdigit(static_cast<unsigned char>(label[0])) ||
                    (i < text.size() && !is_space(text[i]) && text[i] != ';' && text[i] != '='))
                    throw asm_error("syntax error: bad label");
            } else {
                // An indented label needs its colon.
                size_t j = i;
                while (j < text.size() && is_space(text[j])) ++j;
                size_t k = j;
                while (k < text.size() && is_symbol_char(text[k])) ++k;
                if (k > j && k < text.size() && text[k] == ':') {
                    label = text.substr(j, k - j);
                    i = k + 1;
                }
            }
            while (i < text.size() && is_space(text[i])) ++i;
            if (i < text.size() && text[i] == '=') {
                op = "=";  // name = value
                ++i;
            } else if (i < text.size() && text[i] == '*' && upper(text.substr(i, 7)) == "*PRAGMA") {
                size_t start = i;
                while (i < text.size() && !is_space(text[i])) ++i;
                op = upper(text.substr(start, i - start));
            } else if (i < text.size() && text[i] != ';' && text[i] != '*') {
                size_t start = i;
                while (i < text.size() && !is_space(text[i]) && text[i] != ';') ++i;
                op = upper(text.substr(start, i - start));
            }
            while (i < text.size() && is_space(text[i])) ++i;
        } catch (const asm_error& e) {
            if (active) error(e.what());
            list(full_text, false);
            return;
        }
        cursor c{text, i};

        if (op == "MACRO" || op == "MACR") {
            try {
                if (active && label.empty()) throw asm_error("MACRO needs a name in the label field");
                defining_ = upper(label);
                defining_skipped_ = !active;
                if (active) {
                    if (mnemonics().entries.count(defining_))
                        throw asm_error("macro '" + label + "' has the name of an instruction");
                    if (!macros_.emplace(defining_, macro_def{label, {}, file_->name, line_}).second)
                        throw asm_error("duplicate macro '" + label + "'");
                }
            } catch (const asm_error& e) {
                error(e.what());
                defining_skipped_ = true;
            }
            list(full_text, false);
            return;
        }

        // Conditional assembly is followed even where the lines are skipped.
        if (is_conditional_opener(op) || op == "ELSE" || op == "ENDIF" || op == "ENDC") {
            try {
                if (is_conditional_opener(op)) {
                    bool taken = false;
                    if_stack_.push_back({active, false, false, op, file_->name, line_});
                    if (active) taken = condition(op, c);
                    if_stack_.back().taken = taken;
                } else if (if_stack_.empty()) {
                    // lwasm passes over an ENDC that closes nothing.
                    if (op == "ELSE") throw asm_error(op + " without IF");
                } else if (op == "ELSE") {
                    if (if_stack_.back().in_else) throw asm_error("ELSE after ELSE");
                    if_stack_.back().in_else = true;
                } else {
                    if_stack_.pop_back();
                }
            } catch (const asm_error& e) {
                in_condition_ = false;
                error(e.what());
            }
            list(full_text, false);
            return;
        }
        if (!active) {
            list(full_text, false);
            return;
        }

        try {
            if (op.empty()) {
                define_label(label);
                list(full_text, !label.empty());
                return;
            }
            if (op == "ENDM") throw asm_error("ENDM without MACRO");
            if (directive(canonical(op), label, c, text, depth)) return;
            auto it = mnemonics().entries.find(op);
            if (it != mnemonics().entries.end()) {
                define_label(label);
                instruction(op, it->second, c);
            } else if (const fixed_sequence* f = sequence(op)) {
                define_label(label);
                for (const char* b = f->bytes; *b;) {
                    char* end = nullptr;
                    emit(uint8_t(std::strtol(b, &end, 16)));
                    b = end;
                }
            } else if (macros_.count(op)) {
                define_label(label);
                list(full_text, !label.empty());
                expand_macro(op, c, depth);
                return;
            } else {
                throw asm_error(unknown_operation(op));
            }
        } catch (const asm_error& e) {
            error(e.what());
            bytes_.clear();
        }
        flush_bytes();
        list(full_text, true);
    }

    // A 6800 or convenience instruction, when its pragma is in force.
    const fixed_sequence* sequence(const std::string& op) const {
        for (const fixed_sequence& f : fixed_sequences)
            if (op == f.name && (f.conv ? pragmas_.conv6809 : pragmas_.compat6800)) return &f;
        return nullptr;
    }

    // What an operation this assembler does not take is, so that the error
    // says what to do instead.
    std::string unknown_operation(const std::string& op) const {
        for (const fixed_sequence& f : fixed_sequences)
            if (op == f.name)
                return "unknown operation '" + op + "' (" + (f.conv ? "PRAGMA 6809conv" : "a 6800 instruction: PRAGMA 6800compat") +
                       " takes it)";
        static const char* const hd6309[] = {
            "LDW", "STW", "LDE", "STE", "LDF", "STF", "LDQ", "STQ", "ADDW", "SUBW", "CMPW", "ADDE", "ADDF", "SUBE",
            "SUBF", "CMPE", "CMPF", "ADCD", "SBCD", "ANDD", "ORD", "EORD", "BITD", "TFM", "ADDR", "ADCR", "SUBR", "SBCR",
            "ANDR", "ORR", "EORR", "CMPR", "PSHSW", "PULSW", "PSHUW", "PULUW", "SEXW", "DIVD", "DIVQ", "MULD", "OIM",
            "AIM", "EIM", "TIM", "BAND", "BIAND", "BOR", "BIOR", "BEOR", "BIEOR", "LDBT", "STBT", "LDMD", "BITMD",
            "CLRE", "CLRF", "CLRW", "COME", "COMF", "COMW", "DECE", "DECF", "DECW", "DECD", "INCE", "INCF", "INCW",
            "INCD", "TSTE", "TSTF", "TSTW", "ROLD", "ROLW", "RORD", "RORW", "ASLD", "LSRW", "NEGQ"};
        for (const char* n : hd6309)
            if (op == n) return "HD6309 instruction '" + op + "' is not supported: the console's CPU is an MC6809";
        static const char* const unsupported[] = {
            "STRUCT", "ENDSTRUCT", "ENDS", "SECTION", "SECT", "ENDSECT", "ENDSECTION", ".AREA", "EXPORT", ".GLOBL",
            "IMPORT", "EXTERN", "EXTERNAL", "EXTDEP", "OS9", "MOD", "EMOD", "DTS", "DTB", "FDBS", "INCLUDEBIN"};
        for (const char* n : unsupported)
            if (op == n) return "directive " + op + " is not supported";
        return "unknown operation '" + op + "'";
    }

    // A macro's lines with its arguments put in: \1 to \9 (or {1}...) the
    // arguments, \0 the macro's name, \* all of them. Arguments are
    // separated by commas and end at a space; \, and \  put a comma or a
    // space inside one.
    void expand_macro(const std::string& name, cursor& c, int depth) {
        // A limit reached stops every expansion it is inside, so that it is
        // one error at the line that reached it, not one for every line of
        // every macro around it.
        if (macro_depth_ >= 32) {
            macro_stopped_ = true;
            throw asm_error("macros nested too deeply");
        }
        std::vector<std::string> args;
        while (!c.at_end() && !is_space(c.peek())) {
            std::string arg;
            while (!c.at_end() && !is_space(c.peek()) && c.peek() != ',') {
                if (c.peek() == '\\' && c.i + 1 < c.s.size()) ++c.i;
                arg += c.peek();
                ++c.i;
            }
            args.push_back(arg);
            if (c.peek() == ',') ++c.i;
        }
        const macro_def& m = macros_.at(name);
        // A macro that uses itself twice doubles at every level: a budget
        // keeps such a source an error rather than a hang.
        macro_lines_ += m.lines.size();
        if (macro_lines_ > 200000) {
            macro_stopped_ = true;
            throw asm_error("macros expand to more than 200000 lines");
        }
        std::vector<std::string> lines;
        for (const std::string& line : m.lines) {
            std::string out;
            for (size_t k = 0; k < line.size(); ++k) {
                char ch = line[k];
                int n = -1;
                if (ch == '\\' && k + 1 < line.size() && line[k + 1] == '*') {
                    for (size_t a = 0; a < args.size(); ++a) out += (a ? "," : "") + args[a];
                    ++k;
                    continue;
                }
                if (ch == '\\' && k + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[k + 1]))) {
                    n = line[++k] - '0';
                } else if (ch == '{' && k + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[k + 1]))) {
                    n = 0;
                    while (k + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[k + 1])) && n < 1000)
                        n = n * 10 + (line[++k] - '0');
                    if (k + 1 < line.size() && line[k + 1] == '}') ++k;
                    // lwasm also drops the character after {n}.
                    if (k + 1 < line.size()) ++k;
                } else {
                    out += ch;
                    continue;
                }
                if (n == 0) out += m.name;
                else if (n <= int(args.size())) out += args[size_t(n - 1)];
            }
            lines.push_back(out);
        }
        // Each expansion has its own block of local labels.
        const int saved_context = context_;
        context_ = ++next_context_;
        ++macro_depth_;
        const int saved_line = line_;
        const source_file* saved_file = file_;
        for (const std::string& line : lines) {
            if (ended_ || macro_stopped_) break;
            file_ = saved_file;
            line_ = saved_line;
            assemble_line(line, depth);
        }
        --macro_depth_;
        if (macro_depth_ == 0) macro_stopped_ = false;
        context_ = saved_context;
        statement_errors_.clear();
    }

    // Whether a conditional's lines are assembled. IF takes any expression
    // and may look ahead to symbols defined later (their values come from
    // the previous pass); the lwasm family decides from what is defined at
    // this point of the pass, as lwasm does, so that the lines a condition
    // selects can never depend on lines it selects.
    bool condition(const std::string& op, cursor& c) {
        if (op == "IF") {
            value v = expression(c);
            expect_end(c);
            return v.v != 0;
        }
        if (op == "IFDEF" || op == "IFNDEF") {
            size_t start = c.i;
            while (is_symbol_char(c.peek())) ++c.i;
            if (c.i == start || !is_symbol_start(c.s[start])) throw asm_error("syntax error: " + op + " needs a symbol name");
            std::string name = full_name(c.s.substr(start, c.i - start));
            expect_end(c);
            bool defined = symbols_.count(name) != 0;
            return op == "IFDEF" ? defined : !defined;
        }
        in_condition_ = true;
        value v = expression(c);
        in_condition_ = false;
        expect_end(c);
        if (!v.known) return false;
        if (op == "IFEQ") return v.v == 0;
        if (op == "IFNE") return v.v != 0;
        if (op == "IFGT") return v.v > 0;
        if (op == "IFGE") return v.v >= 0;
        if (op == "IFLT") return v.v < 0;
        return v.v <= 0;  // IFLE
    }

    void define_label(const std::string& label) {
        if (label.empty()) return;
        if (label[0] != '.' && !is_block_local(label)) scope_ = label;
        define(label, pc_, false, pc_forward_);
    }

    // ---- Directives ----

    // lwasm's other names for the directives.
    static std::string canonical(const std::string& op) {
        static const std::pair<const char*, const char*> aliases[] = {
            {"=", "EQU"},      {"INCL", "INCLUDE"}, {"USE", "INCLUDE"}, {".END", "END"},    {".DB", "FCB"},
            {".BYTE", "FCB"},  {".DW", "FDB"},      {".WORD", "FDB"},   {".ASCII", "FCC"},  {".STR", "FCC"},
            {"FCZ", "FCN"},    {".ASCIZ", "FCN"},   {".STRZ", "FCN"},   {".ASCIS", "FCS"},  {".STRS", "FCS"},
            {".QUAD", "FQB"},  {".4BYTE", "FQB"},   {"BSZ", "ZMB"},     {"FZB", "ZMB"},     {".BLKB", "RMB"},
            {".DS", "RMB"},    {".RS", "RMB"},      {"RMW", "RMD"},     {"PAGE", "PAG"},    {"OPT", "*PRAGMA"},
            {"ENDIF", "ENDC"}, {"MSG", "WARNING"},  {".MODULE", "NAM"}, {".BANK", "NAM"}};
        for (auto& [from, to] : aliases)
            if (op == from) return to;
        return op;
    }

    // A list of expressions separated by commas (a space may follow a
    // comma; one before it ends the list, as in lwasm).
    template <typename F>
    void expression_list(cursor& c, F each) {
        for (;;) {
            each(expression(c));
            if (c.peek() != ',') break;
            ++c.i;
            c.skip_spaces();
        }
        expect_end(c);
    }

    void emit_values(const std::string& op, cursor& c) {
        expression_list(c, [&](const value& v) {
            if (op == "FCB") {
                check_range(v, -128, 255, "a byte");
                emit(uint8_t(v.v));
            } else if (op == "FDB") {
                check_range(v, -32768, 65535, "a word");
                emit16(v.v);
            } else {
                emit16(v.v >> 16);
                emit16(v.v);
            }
        });
    }

    // PRAGMA, *PRAGMA and OPT: a list of names. PRAGMA refuses a name lwasm
    // does not know; the other two pass over it, as lwasm does. A pragma
    // that would change the bytes and is not supported is an error either way.
    void pragma_list(const std::string& op, cursor& c) {
        if (op == "*PRAGMAPUSH") {
            pragma_stack_.push_back(pragmas_);
            c.i = c.s.size();
            return;
        }
        if (op == "*PRAGMAPOP") {
            if (!pragma_stack_.empty()) {
                pragmas_ = pragma_stack_.back();
                pragma_stack_.pop_back();
            }
            c.i = c.s.size();
            return;
        }
        if (c.at_end() || c.peek() == ';') throw asm_error("syntax error: " + op + " needs a pragma name");
        while (!c.at_end() && !is_space(c.peek())) {
            size_t start = c.i;
            while (!c.at_end() && !is_space(c.peek()) && c.peek() != ',') ++c.i;
            bool unknown = false;
            std::string problem = apply_pragma(&pragmas_, c.s.substr(start, c.i - start), &unknown);
            if (!problem.empty() && (op == "PRAGMA" || !unknown)) throw asm_error(problem);
            if (c.peek() == ',') ++c.i;
        }
    }

    bool directive(const std::string& op, const std::string& label, cursor& c, const std::string& text, int depth) {
        if (op == "NAM" || op == "TTL" || op == "PAG" || op == "SPC" || op == "WARNING") {
            // Listing titles, page breaks and messages: nothing to assemble.
            define_label(label);
            list(text, !label.empty());
            return true;
        }
        if (op == "ERROR") throw asm_error("ERROR " + std::string(c.s, c.i));
        if (op == "PRAGMA" || op == "*PRAGMA" || op == "*PRAGMAPUSH" || op == "*PRAGMAPOP") {
            define_label(label);
            pragma_list(op, c);
            list(text, false);
            return true;
        }
        if (op == "IFPRAGMA" || op == "IFOPT" || op == "IFSTR" || op == "IFP1" || op == "IFP2")
            throw asm_error("directive " + op + " is not supported");
        if (op == "EQU" || op == "SET") {
            if (label.empty()) throw asm_error(op + " needs a label");
            value v = expression(c);
            expect_end(c);
            define(label, v.v, op == "SET", v.forward);
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "= %s", hex(uint32_t(v.v) & (v.v >= 0 && v.v <= 0xFFFF ? 0xFFFF : 0xFFFFFFFF), 4).c_str());
            list(text, false, buffer);
            return true;
        }
        if (op == "ORG") {
            value v = expression(c);
            expect_end(c);
            // An address outside memory would send the next byte outside it too.
            // REORG returns to the address of the line before this ORG
            // line, as lwasm takes it (its start, not its end).
            reorg_pc_ = previous_line_pc_;
            if (check_range(v, 0, 0xFFFF, "an address")) pc_ = statement_pc_ = v.v;
            pc_forward_ = v.forward;
            define_label(label);
            list(text, true);
            return true;
        }
        if (op == "REORG") {
            expect_end(c);
            if (reorg_pc_ < 0) throw asm_error("REORG without an earlier ORG");
            pc_ = statement_pc_ = reorg_pc_;
            define_label(label);
            list(text, true);
            return true;
        }
        if (op == "SETDP") {
            value v = expression(c);
            expect_end(c);
            check_range(v, 0, 0xFF, "a direct page");
            dp_ = int(v.v & 0xFF);
            define_label(label);
            list(text, false);
            return true;
        }
        if (op == "END") {
            define_label(label);
            // The operand, when there is one, is where the program starts:
            // the S-record end record carries it.
            if (!c.at_end() && c.peek() != ';') {
                value v = expression(c);
                expect_end(c);
                check_range(v, 0, 0xFFFF, "an address");
                entry_ = int32_t(v.v & 0xFFFF);
            }
            // lwasm's END ends the whole assembly, even in an included
            // file; with pragma m80ext it ends only that file.
            if (depth > 0 && pragmas_.m80ext) file_ended_ = true;
            else ended_ = true;
            list(text, false);
            return true;
        }
        if (op == "INCLUDE") {
            define_label(label);
            std::string name;
            if (c.peek() == '"' || c.peek() == '\'') {
                char q = c.peek();
                size_t close = text.find(q, c.i + 1);
                if (close == std::string::npos) throw asm_error("syntax error: missing closing quote");
                name = text.substr(c.i + 1, close - c.i - 1);
                c.i = close + 1;
            } else {
                size_t start = c.i;
                while (!c.at_end() && !is_space(c.peek()) && c.peek() != ';') ++c.i;
                name = text.substr(start, c.i - start);
            }
            expect_end(c);
            if (name.empty()) throw asm_error("INCLUDE needs a file name");
            if (depth >= 16) throw asm_error("includes nested too deeply");
            if (!options_.allow_include) throw asm_error("INCLUDE is not allowed here ('" + name + "')");
            const source_file* f = find_include(name);
            if (!f) throw asm_error("cannot open include file '" + name + "'");
            list(text, false);
            const source_file* saved_file = file_;
            int saved_line = line_;
            // An included file is a block of local labels of its own.
            const int saved_context = context_;
            context_ = ++next_context_;
            assemble_file(*f, depth + 1);
            context_ = saved_context;
            file_ = saved_file;
            line_ = saved_line;
            return true;
        }
        if (op == "RMB" || op == "RMD" || op == "RMQ" || op == "ZMB" || op == "ZMD" || op == "ZMQ") {
            define_label(label);
            value v = expression(c);
            expect_end(c);
            const int unit = op[2] == 'B' ? 1 : op[2] == 'D' ? 2 : 4;
            const bool fits = check_range(v, 0, 0x10000 / unit, unit == 1 ? "a byte count" : "a count");
            const int64_t count = v.known && fits ? v.v * unit : 0;
            pc_forward_ = pc_forward_ || v.forward;
            if (op[0] == 'Z') {
                // Zero bytes written; RMB and its kin only reserve.
                bytes_.assign(size_t(count), 0);
                flush_bytes();
            } else {
                bytes_.clear();
                pc_ = statement_pc_ + count;
                if (pc_ > 0x10000) error("address beyond $FFFF");
            }
            list(text, true);
            return true;
        }
        if (op == "ALIGN") {
            define_label(label);
            value n = expression(c);
            const bool fits = check_range(n, 1, 0x10000, "an alignment");
            value f{0, true};
            if (c.peek() == ',') {
                ++c.i;
                c.skip_spaces();
                f = expression(c);
                check_range(f, -128, 255, "a byte");
            }
            expect_end(c);
            // The gap is written: with the value, or zeros, as lwasm does.
            int64_t step = n.known && fits ? n.v : 1;
            int64_t count = (step - statement_pc_ % step) % step;
            bytes_.assign(size_t(count), uint8_t(f.v));
            flush_bytes();
            list(text, true);
            return true;
        }
        if (op == "FILL") {
            define_label(label);
            value f = expression(c);
            check_range(f, -128, 255, "a byte");
            if (c.peek() != ',') throw asm_error("syntax error: FILL needs a value and a count");
            ++c.i;
            c.skip_spaces();
            value n = expression(c);
            expect_end(c);
            const bool fits = check_range(n, 0, 0x10000, "a byte count");
            bytes_.assign(n.known && fits ? size_t(n.v) : 0, uint8_t(f.v));
            flush_bytes();
            list(text, true);
            return true;
        }
        if (op == "FCB" || op == "FDB" || op == "FQB") {
            define_label(label);
            emit_values(op, c);
            flush_bytes();
            list(text, true);
            return true;
        }
        if (op == "FCC" || op == "FCN" || op == "FCS") {
            // FCN ends the string with a zero byte, FCS sets bit 7 of its
            // last character. Byte values may follow the closing delimiter.
            define_label(label);
            char delimiter = c.peek();
            if (c.at_end() || delimiter == ';') throw asm_error("syntax error: " + op + " needs a delimited string");
            size_t close = text.find(delimiter, c.i + 1);
            if (close == std::string::npos) throw asm_error("syntax error: missing closing delimiter");
            for (size_t k = c.i + 1; k < close; ++k) emit(uint8_t(text[k]));
            if (op == "FCS" && !bytes_.empty()) bytes_.back() |= 0x80;
            if (op == "FCN") emit(0);
            c.i = close + 1;
            if (c.peek() == ',') {
                ++c.i;
                emit_values("FCB", c);
            }
            expect_end(c);
            flush_bytes();
            list(text, true);
            return true;
        }
        return false;
    }

    // ---- Instructions ----

    void emit_opcode(int code) {
        if (code >> 8) emit(uint8_t((code >> 8) == 1 ? 0x10 : 0x11));
        emit(uint8_t(code));
    }

    static bool try_word(cursor& c, const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (c.i + n > c.s.size()) return false;
        for (size_t k = 0; k < n; ++k)
            if (std::toupper(static_cast<unsigned char>(c.s[c.i + k])) != word[k]) return false;
        if (c.i + n < c.s.size() && is_symbol_char(c.s[c.i + n])) return false;
        c.i += n;
        return true;
    }

    std::string read_register(cursor& c) {
        static const char* const names[] = {"PCR", "PC", "CC", "DP", "A", "B", "D", "X", "Y", "U", "S", nullptr};
        for (const char* const* n = names; *n; ++n)
            if (try_word(c, *n)) return *n;
        return "";
    }

    void instruction(const std::string& op, const mnemonic_entry& e, cursor& c) {
        const int* code = e.code;
        if (code[m_inherent] >= 0) {
            // Anything after an inherent instruction is a comment.
            emit_opcode(code[m_inherent]);
            if (code[m_inherent] == 0x39) rts_line_ = rts_target_ = statement_pc_;
            return;
        }
        if (code[m_rel8] >= 0 || code[m_rel16] >= 0) {
            bool is_long = code[m_rel16] >= 0;
            int opcode = is_long ? code[m_rel16] : code[m_rel8];
            // With pragma autobranchlength a branch, short or long, takes
            // the length its distance needs; < and > force one.
            int force = 0;
            if (pragmas_.autobranch && (c.peek() == '<' || c.peek() == '>') && c.i + 1 < c.s.size() && !is_space(c.s[c.i + 1]))
                force = c.peek() == '<' ? 1 : 2, ++c.i;
            if (c.peek() == '#') ++c.i;
            // ?RTS (pragma qrts): the nearest RTS up to 128 bytes back, or
            // else the branch turned round over an RTS put after it.
            if (pragmas_.qrts && upper(c.s.substr(c.i, 4)) == "?RTS" && !is_symbol_char(c.peek(4))) {
                c.i += 4;
                expect_end(c);
                if (rts_line_ >= 0 && statement_pc_ - rts_line_ <= 128 && !is_long) {
                    int64_t offset = rts_target_ - (statement_pc_ + (opcode >> 8 ? 3 : 2));
                    if (offset < -128) throw asm_error("branch out of range (offset " + std::to_string(offset) + ")");
                    emit_opcode(opcode);
                    emit(uint8_t(offset));
                    return;
                }
                if (is_long || opcode < 0x22 || opcode > 0x2F)
                    throw asm_error("?RTS with no RTS within 128 bytes before it needs a short conditional branch");
                emit(uint8_t(opcode ^ 1));
                emit(0x01);
                emit(0x39);
                rts_line_ = statement_pc_;
                rts_target_ = statement_pc_ + 2;
                return;
            }
            value target = expression(c);
            expect_end(c);
            check_range(target, -32768, 65535, "an address");
            if (pragmas_.autobranch) {
                const auto& all = mnemonics().entries;
                std::string base = is_long ? op.substr(1) : op;
                if (op == "LBSR" || op == "BSR") base = "BSR";
                const int short_code = all.at(base).code[m_rel8];
                const int long_code = all.at(base == "BSR" ? "LBSR" : "L" + base).code[m_rel16];
                int needed = force == 2 ? 1 : 0;
                if (force == 0 && (target.forward && pragmas_.forwardrefmax)) needed = 1;
                if (force == 0 && target.known) {
                    int64_t o = target.v - (statement_pc_ + 2);
                    if (o < -128 || o > 127) needed = 1;
                }
                is_long = form(force == 1 ? 0 : needed) == 1;
                opcode = is_long ? long_code : short_code;
            }
            int length = (opcode >> 8 ? 2 : 1) + (is_long ? 2 : 1);
            int64_t offset = (target.v - (statement_pc_ + length)) & 0xFFFF;
            if (offset >= 0x8000) offset -= 0x10000;
            emit_opcode(opcode);
            if (is_long) {
                emit16(offset);
            } else {
                if (target.known && (offset < -128 || offset > 127))
                    error("branch out of range (offset " + std::to_string(offset) + ")");
                emit(uint8_t(offset));
            }
            return;
        }
        if (code[m_pair] >= 0) {
            std::string first_name = read_register(c);
            int first = first_name == "PCR" ? -1 : register_code(first_name);
            if (first < 0 || c.peek() != ',') throw asm_error("syntax error: " + op + " needs two registers");
            ++c.i;
            c.skip_spaces();
            std::string second_name = read_register(c);
            int second = register_code(second_name);
            if (second < 0 || second_name == "PCR") throw asm_error("syntax error: " + op + " needs two registers");
            expect_end(c);
            emit_opcode(code[m_pair]);
            emit(uint8_t(first << 4 | second));
            return;
        }
        if (code[m_list_s] >= 0 || code[m_list_u] >= 0) {
            bool on_s = code[m_list_s] >= 0;
            emit_opcode(on_s ? code[m_list_s] : code[m_list_u]);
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
                std::string r = read_register(c);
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
            return;
        }
        memory_operand(op, e, c);
    }

    [[noreturn]] void bad_mode(const std::string& op) { throw asm_error("addressing mode not valid for " + op); }

    void memory_operand(const std::string& op, const mnemonic_entry& e, cursor& c) {
        const int* code = e.code;
        if (c.peek() == '#') {
            if (code[m_immediate] < 0) bad_mode(op);
            ++c.i;
            value v = expression(c);
            expect_end(c);
            emit_opcode(code[m_immediate]);
            if (e.immediate16) {
                check_range(v, -32768, 65535, "16 bits");
                emit16(v.v);
            } else {
                check_range(v, -128, 255, "8 bits");
                emit(uint8_t(v.v));
            }
            return;
        }
        if (c.at_end() || c.peek() == ';') throw asm_error("syntax error: " + op + " needs an operand");
        bool indirect = c.peek() == '[';
        if (indirect) {
            ++c.i;
            c.skip_spaces();
        }
        // The offset part: nothing, an accumulator, or a (forced) expression.
        int force = 0;  // 5, 8 or 16 for indexed offsets; 8 = direct, 16 = extended otherwise
        int accumulator = 0;
        bool has_offset = false;
        bool written_zero = false;  // the offset is written as the digit 0
        value offset;
        if (c.peek() != ',') {
            size_t save = c.i;
            std::string r = read_register(c);
            if ((r == "A" || r == "B" || r == "D") && c.peek() == ',') {
                accumulator = r == "A" ? 0x86 : r == "B" ? 0x85 : 0x8B;
            } else {
                c.i = save;
                // lwasm also reads `*` before a name, a number or another
                // `*`, `+` or `-` as "direct" (the asxxxx spelling of `<`):
                // LDA *$12, and so JMP *+3 is a direct jump to $03.
                const char after = c.peek(1);
                if (!indirect && c.peek() == '*' &&
                    (std::isalnum(static_cast<unsigned char>(after)) || after == '_' || after == '.' || after == '?' ||
                     after == '@' || after == '*' || after == '+' || after == '-')) {
                    ++c.i;
                    offset = expression(c);
                    if (c.peek() == ',') c.i = save;  // an indexed offset after all
                    else force = 8, has_offset = true;
                } else if (!indirect && c.peek() == '*' && (after == '\0' || is_space(after) || after == ';')) {
                    // `*` alone: lwasm makes this address direct too.
                    ++c.i;
                    offset = {statement_pc_, true, pc_forward_};
                    force = 8, has_offset = true;
                }
                if (!has_offset) {
                    if (c.peek() == '<' && c.peek(1) == '<') force = 5, c.i += 2;
                    else if (c.peek() == '<') force = 8, ++c.i;
                    else if (c.peek() == '>') force = 16, ++c.i;
                    written_zero = c.peek() == '0' && c.peek(1) == ',';
                    offset = expression(c);
                    has_offset = true;
                }
            }
        }
        if (c.peek() != ',') {
            // Direct, extended or extended indirect.
            if (indirect) {
                c.skip_spaces();
                if (c.peek() != ']') throw asm_error("syntax error: missing ']'");
                ++c.i;
                expect_end(c);
                if (code[m_indexed] < 0 || force == 8 || force == 5) bad_mode(op);
                check_range(offset, 0, 0xFFFF, "an address");
                form(0);
                emit_opcode(code[m_indexed]);
                emit(0x9F);
                emit16(offset.v);
                return;
            }
            expect_end(c);
            if (force == 5) bad_mode(op);
            bool can_direct = code[m_direct] >= 0, can_extended = code[m_extended] >= 0;
            if (!can_direct && !can_extended) bad_mode(op);
            if (force == 8) {
                // Forced direct takes the address's low byte whatever its
                // page, as lwasm does.
                if (!can_direct) bad_mode(op);
                check_range(offset, 0, 0xFFFF, "an address");
                form(0);
                emit_opcode(code[m_direct]);
                emit(uint8_t(offset.v));
                return;
            }
            check_range(offset, 0, 0xFFFF, "an address");
            // A forward reference is extended (lwasm's forwardrefmax);
            // otherwise direct when the address is in the SETDP page.
            int needed = (force == 16 || !can_direct || (offset.forward && pragmas_.forwardrefmax) ||
                          (offset.known && ((offset.v >> 8) & 0xFF) != dp_))
                             ? 1
                             : 0;
            if (!can_extended) needed = 0;
            if (form(needed) == 0) {
                emit_opcode(code[m_direct]);
                emit(uint8_t(offset.v));
            } else {
                emit_opcode(code[m_extended]);
                emit16(offset.v);
            }
            return;
        }
        // Indexed.
        ++c.i;
        if (code[m_indexed] < 0) bad_mode(op);
        int post = -1;
        int pre_dec = 0;
        if (c.peek() == '-') {
            pre_dec = 1;
            ++c.i;
            if (c.peek() == '-') pre_dec = 2, ++c.i;
        }
        std::string r = read_register(c);
        int rbits = r == "X" ? 0x00 : r == "Y" ? 0x20 : r == "U" ? 0x40 : r == "S" ? 0x60 : -1;
        bool pcr = r == "PCR" || r == "PC";
        if (r == "PC" && pragmas_.pcaspcr) r = "PCR";
        if (rbits < 0 && !pcr) throw asm_error("syntax error: index register expected");
        int post_inc = 0;
        if (c.peek() == '+') {
            post_inc = 1;
            ++c.i;
            if (c.peek() == '+') post_inc = 2, ++c.i;
        }
        if (indirect) {
            if (c.peek() != ']') throw asm_error("syntax error: missing ']'");
            ++c.i;
        }
        expect_end(c);
        if (pre_dec || post_inc) {
            if (has_offset || accumulator || pcr || (pre_dec && post_inc)) bad_mode(op);
            post = 0x80 | rbits | (post_inc == 1 ? 0x00 : post_inc == 2 ? 0x01 : pre_dec == 1 ? 0x02 : 0x03);
            emit_opcode(code[m_indexed]);
            emit(uint8_t(post | (indirect ? 0x10 : 0)));
            return;
        }
        if (accumulator) {
            if (pcr) bad_mode(op);
            emit_opcode(code[m_indexed]);
            emit(uint8_t(accumulator | rbits | (indirect ? 0x10 : 0)));
            return;
        }
        if (pcr) {
            if (force == 5) bad_mode(op);
            int prefix_length = code[m_indexed] >> 8 ? 2 : 1;
            // ,PCR counts from the end of the instruction; ,PC takes the offset as written.
            auto relative = [&](int offset_bytes) {
                int64_t o = r == "PCR" ? offset.v - (statement_pc_ + prefix_length + 1 + offset_bytes) : offset.v;
                return o;
            };
            // As lwasm sizes it: an offset to a label further down takes 16
            // bits unless `<` forces 8, since its distance is not known when
            // the instruction is met; one to a label already defined takes
            // the shortest that holds it.
            int needed = force == 16 ? 1 : 0;
            if (force == 0 && offset.forward) needed = 1;
            if (force == 0 && offset.known) {
                int64_t o = relative(1);
                if (o < -128 || o > 127) needed = 1;
            }
            if (force == 8) needed = 0;
            int f = force == 8 ? (form(0), 0) : form(needed);
            emit_opcode(code[m_indexed]);
            if (f == 0) {
                int64_t o = relative(1);
                if (offset.known && (o < -128 || o > 127)) {
                    if (r == "PCR") error("value out of range: offset " + std::to_string(o) + " does not fit in 8 bits");
                    else check_range({o, true}, -128, 255, "8 bits");
                }
                emit(uint8_t(0x8C | (indirect ? 0x10 : 0)));
                emit(uint8_t(o));
            } else {
                int64_t o = relative(2);
                if (r == "PCR") o = ((o & 0xFFFF) ^ 0x8000) - 0x8000;
                else check_range({o, offset.known}, -32768, 65535, "16 bits");
                emit(uint8_t(0x8D | (indirect ? 0x10 : 0)));
                emit16(o);
            }
            return;
        }
        if (!has_offset) {
            emit_opcode(code[m_indexed]);
            emit(uint8_t(0x84 | rbits | (indirect ? 0x10 : 0)));
            return;
        }
        // Constant offset: shortest fit unless forced, and 16 bits for a
        // forward reference (lwasm's forwardrefmax). Class 0 = no offset
        // byte (,R or 5-bit), 1 = 8-bit, 2 = 16-bit. A zero offset is the
        // no-offset form (lwasm's index0tonone) unless written as the digit
        // 0, which lwasm keeps as a 5-bit (indirect: 8-bit) zero.
        const bool zero_as_offset = written_zero || !pragmas_.index0tonone;
        int needed = 0;
        if (force == 5) {
            if (indirect) bad_mode(op);
            check_range(offset, -16, 15, "5 bits");
        } else if (force == 8) {
            check_range(offset, -128, 127, "8 bits");
            needed = 1;
        } else if (force == 16) {
            check_range(offset, -32768, 65535, "16 bits");
            needed = 2;
        } else if (offset.forward && pragmas_.forwardrefmax) {
            check_range(offset, -32768, 65535, "16 bits");
            needed = 2;
        } else if (offset.known) {
            check_range(offset, -32768, 65535, "16 bits");
            int64_t o = offset.v;
            if (o == 0 && !zero_as_offset) needed = 0;
            else if (!indirect && o >= -16 && o <= 15) needed = 0;
            else if (o >= -128 && o <= 127) needed = 1;
            else needed = 2;
        }
        int f = force == 5 ? (form(0), 0) : form(needed);
        emit_opcode(code[m_indexed]);
        if (f == 0) {
            if (force != 5 && offset.v == 0 && !zero_as_offset) emit(uint8_t(0x84 | rbits | (indirect ? 0x10 : 0)));
            else emit(uint8_t(rbits | (offset.v & 0x1F)));
        } else if (f == 1) {
            emit(uint8_t(0x88 | rbits | (indirect ? 0x10 : 0)));
            emit(uint8_t(offset.v));
        } else {
            emit(uint8_t(0x89 | rbits | (indirect ? 0x10 : 0)));
            emit16(offset.v);
        }
    }
};

}  // namespace

asm_result asm_assemble(const std::string& source, const std::string& name, const asm_options& options) {
    source_file top{name, split_lines(source)};
    assembler a(options);
    return a.run(top);
}

asm_result asm_assemble(const std::string& source, const std::string& name) {
    return asm_assemble(source, name, asm_options{});
}

asm_result asm_assemble_file(const std::string& path, const asm_options& options) {
    source_file top{path, {}};
    if (!read_lines(path, top.lines)) {
        asm_result result;
        result.ok = false;
        result.errors.push_back(path + ": error: cannot open source file");
        result.memory.assign(0x10000, 0);
        result.written.assign(0x10000, false);
        return result;
    }
    assembler a(options);
    return a.run(top);
}

std::string asm_pragma_error(const std::string& name) {
    pragma_state scratch;
    return apply_pragma(&scratch, name);
}

std::string asm_symbol_file(const asm_result& result) {
    std::string out;
    char buffer[32];
    for (const auto& [name, v] : result.symbols) {
        if (v >= 0 && v <= 0xFFFF) std::snprintf(buffer, sizeof buffer, "$%04X", unsigned(v));
        else std::snprintf(buffer, sizeof buffer, "%d", int(v));
        out += name + " EQU " + buffer + "\n";
    }
    return out;
}
