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

bool is_symbol_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@'; }
bool is_symbol_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@'; }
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

// ---------------------------------------------------------------------------
// The assembler proper.

struct symbol {
    int32_t value;
    bool redefinable;  // SET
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
        asm_result result;
        result.errors = errors_;
        result.ok = errors_.empty();
        result.memory = memory_;
        result.written = written_;
        result.symbols = previous_;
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
    int32_t entry_ = -1;      // END's operand, or -1
    bool in_condition_ = false;  // evaluating an lwasm-style condition: only symbols defined so far count
    size_t statement_ = 0;
    int64_t pc_ = 0;
    int dp_ = 0;
    std::string scope_;
    // The statement being assembled.
    const source_file* file_ = nullptr;
    int line_ = 0;
    int64_t statement_pc_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<std::string> statement_errors_;

    void begin_pass() {
        symbols_.clear();
        errors_.clear();
        memory_.assign(0x10000, 0);
        written_.assign(0x10000, false);
        spans_.clear();
        listing_.clear();
        if_stack_.clear();
        forms_changed_ = false;
        ended_ = false;
        entry_ = -1;
        statement_ = 0;
        pc_ = 0;
        dp_ = 0;
        scope_.clear();
    }

    void error_at(const std::string& file, int line, const std::string& message) {
        errors_.push_back(file + ":" + std::to_string(line) + ": error: " + message);
    }

    void error(const std::string& message) {
        if (std::find(statement_errors_.begin(), statement_errors_.end(), message) != statement_errors_.end()) return;
        statement_errors_.push_back(message);
        error_at(file_->name, line_, message);
    }

    // ---- Files and lines ----

    void assemble_file(const source_file& file, int depth) {
        for (size_t i = 0; i < file.lines.size() && !ended_; ++i) {
            file_ = &file;
            line_ = int(i + 1);
            assemble_line(file.lines[i], depth);
        }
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

    std::string full_name(const std::string& name) const {
        return !name.empty() && name[0] == '.' ? scope_ + name : name;
    }

    value lookup(const std::string& spelt) {
        std::string name = full_name(spelt);
        auto it = symbols_.find(name);
        if (it != symbols_.end()) return {it->second.value, true, false};
        auto p = previous_.find(name);
        if (in_condition_) {
            // A condition decides which lines exist, so it cannot wait for a
            // later pass: a symbol defined further down is an error here.
            error(p != previous_.end() ? "symbol '" + name + "' is used in a condition before it is defined"
                                       : "undefined symbol '" + name + "'");
            return {0, false, true};
        }
        if (p != previous_.end()) return {p->second, true, true};
        error("undefined symbol '" + name + "'");
        return {0, false, true};
    }

    void define(const std::string& spelt, int64_t v, bool redefinable) {
        std::string name = full_name(spelt);
        auto it = symbols_.find(name);
        if (it != symbols_.end() && !(redefinable && it->second.redefinable)) {
            error("duplicate symbol '" + name + "'");
            return;
        }
        symbols_[name] = {int32_t(v), redefinable};
    }

    // ---- Expressions ----
    // Precedence, loosest first: comparisons (= == != < <= > >=, giving 1 or
    // 0), |  ^  &  << >>  + -  * / %, then unary - + ~ !.
    // Inside parentheses spaces are free; at the outer level a space followed
    // by '*' ends the operand (the rest of the line is a comment).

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
        bool spaced = j != c.i;
        for (const char* const* op = ops; *op; ++op) {
            size_t n = std::char_traits<char>::length(*op);
            if (c.s.compare(j, n, *op) != 0) continue;
            // '<' and '>' compare; '<<' and '>>' shift.
            if (n == 1 && (**op == '<' || **op == '>') && j + 1 < c.s.size() && c.s[j + 1] == **op) continue;
            if (spaced && c.depth == 0 && **op == '*') return "";
            c.i = j + n;
            return *op;
        }
        return "";
    }

    value parse_expression(cursor& c) { return parse_binary(c, 0); }

    value parse_binary(cursor& c, int level) {
        static const char* const levels[][8] = {{"==", "!=", "<=", ">=", "=", "<", ">", nullptr},
                                                {"|", nullptr}, {"^", nullptr}, {"&", nullptr},
                                                {"<<", ">>", nullptr}, {"+", "-", nullptr}, {"*", "/", "%", nullptr}};
        if (level == 7) return parse_unary(c);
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
            if (op == "==" || op == "=") r.v = a == b;
            else if (op == "!=") r.v = a != b;
            else if (op == "<=") r.v = a <= b;
            else if (op == ">=") r.v = a >= b;
            else if (op == "<") r.v = a < b;
            else if (op == ">") r.v = a > b;
            else if (op == "|") r.v = a | b;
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
            if (ch == '-' || ch == '+' || ch == '~' || (ch == '!' && c.peek(1) != '=')) {
                prefixes += ch;
                ++c.i;
            } else {
                break;
            }
        }
        value v = parse_primary(c);
        for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
            if (*it == '-') v.v = int32_t(uint32_t(-uint64_t(v.v)));
            if (*it == '~') v.v = ~v.v;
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
        if (ch == '*') {
            ++c.i;
            return {statement_pc_, true};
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
        else if (ch == '0' && (c.peek(1) == 'x' || c.peek(1) == 'X')) base = 16, c.i += 2;
        else if (std::isdigit(static_cast<unsigned char>(ch))) base = 10;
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

    void assemble_line(const std::string& text, int depth) {
        bytes_.clear();
        statement_errors_.clear();
        statement_pc_ = pc_;

        // Fields: label, operation, operands.
        size_t i = 0;
        std::string label, op;
        if (text.empty() || text[0] == '*' || text[0] == ';') {
            list(text, false);
            return;
        }
        bool active = if_stack_.empty() || (if_stack_.back().parent_active && (if_stack_.back().taken != if_stack_.back().in_else));
        try {
            if (!is_space(text[0])) {
                while (i < text.size() && is_symbol_char(text[i])) ++i;
                label = text.substr(0, i);
                if (i < text.size() && text[i] == ':') ++i;
                if (label.empty() || std::isdigit(static_cast<unsigned char>(label[0])) ||
                    (i < text.size() && !is_space(text[i]) && text[i] != ';'))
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
            if (i < text.size() && text[i] != ';' && text[i] != '*') {
                size_t start = i;
                while (i < text.size() && !is_space(text[i]) && text[i] != ';') ++i;
                op = upper(text.substr(start, i - start));
            }
            while (i < text.size() && is_space(text[i])) ++i;
        } catch (const asm_error& e) {
            if (active) error(e.what());
            list(text, false);
            return;
        }
        cursor c{text, i};

        // Conditional assembly is followed even where the lines are skipped.
        if (is_conditional_opener(op) || op == "ELSE" || op == "ENDIF" || op == "ENDC") {
            try {
                if (is_conditional_opener(op)) {
                    bool taken = false;
                    if_stack_.push_back({active, false, false, op, file_->name, line_});
                    if (active) taken = condition(op, c);
                    if_stack_.back().taken = taken;
                } else if (if_stack_.empty()) {
                    throw asm_error(op + " without IF");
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
            list(text, false);
            return;
        }
        if (!active) {
            list(text, false);
            return;
        }

        try {
            if (op.empty()) {
                define_label(label);
                list(text, !label.empty());
                return;
            }
            if (directive(op, label, c, text, depth)) return;
            auto it = mnemonics().entries.find(op);
            if (it == mnemonics().entries.end()) throw asm_error("unknown operation '" + op + "'");
            define_label(label);
            instruction(op, it->second, c);
        } catch (const asm_error& e) {
            error(e.what());
            bytes_.clear();
        }
        flush_bytes();
        list(text, true);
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
        if (label[0] != '.') scope_ = label;
        define(label, pc_, false);
    }

    // ---- Directives ----

    bool directive(const std::string& op, const std::string& label, cursor& c, const std::string& text, int depth) {
        if (op == "EQU" || op == "SET") {
            if (label.empty()) throw asm_error(op + " needs a label");
            value v = expression(c);
            expect_end(c);
            define(label, v.v, op == "SET");
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "= %s", hex(uint32_t(v.v) & (v.v >= 0 && v.v <= 0xFFFF ? 0xFFFF : 0xFFFFFFFF), 4).c_str());
            list(text, false, buffer);
            return true;
        }
        if (op == "ORG") {
            value v = expression(c);
            expect_end(c);
            // An address outside memory would send the next byte outside it too.
            if (check_range(v, 0, 0xFFFF, "an address")) pc_ = statement_pc_ = v.v;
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
            ended_ = true;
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
            assemble_file(*f, depth + 1);
            file_ = saved_file;
            line_ = saved_line;
            return true;
        }
        if (op == "RMB") {
            define_label(label);
            value v = expression(c);
            expect_end(c);
            const bool fits = check_range(v, 0, 0x10000, "a byte count");
            bytes_.clear();
            pc_ = statement_pc_ + (v.known && fits ? v.v : 0);
            if (pc_ > 0x10000) error("address beyond $FFFF");
            list(text, true);
            return true;
        }
        if (op == "ALIGN") {
            define_label(label);
            value n = expression(c);
            const bool fits = check_range(n, 1, 0x10000, "an alignment");
            bool fill = false;
            value f;
            c.skip_spaces();
            if (c.peek() == ',') {
                ++c.i;
                c.skip_spaces();
                f = expression(c);
                check_range(f, -128, 255, "a byte");
                fill = true;
            }
            expect_end(c);
            int64_t step = n.known && fits ? n.v : 1;
            int64_t count = (step - statement_pc_ % step) % step;
            if (fill) {
                bytes_.assign(size_t(count), uint8_t(f.v));
                flush_bytes();
            } else {
                pc_ = statement_pc_ + count;
            }
            list(text, true);
            return true;
        }
        if (op == "FILL") {
            define_label(label);
            value f = expression(c);
            check_range(f, -128, 255, "a byte");
            c.skip_spaces();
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
        if (op == "FCB" || op == "FDB") {
            define_label(label);
            for (;;) {
                value v = expression(c);
                if (op == "FCB") {
                    check_range(v, -128, 255, "a byte");
                    emit(uint8_t(v.v));
                } else {
                    check_range(v, -32768, 65535, "a word");
                    emit16(v.v);
                }
                size_t save = c.i;
                c.skip_spaces();
                if (c.peek() != ',') {
                    c.i = save;
                    break;
                }
                ++c.i;
                c.skip_spaces();
            }
            expect_end(c);
            flush_bytes();
            list(text, true);
            return true;
        }
        if (op == "FCC") {
            define_label(label);
            char delimiter = c.peek();
            if (c.at_end() || delimiter == ';') throw asm_error("syntax error: FCC needs a delimited string");
            size_t close = text.find(delimiter, c.i + 1);
            if (close == std::string::npos) throw asm_error("syntax error: missing closing delimiter");
            for (size_t k = c.i + 1; k < close; ++k) emit(uint8_t(text[k]));
            c.i = close + 1;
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
            return;
        }
        if (code[m_rel8] >= 0 || code[m_rel16] >= 0) {
            bool is_long = code[m_rel16] >= 0;
            int opcode = is_long ? code[m_rel16] : code[m_rel8];
            value target = expression(c);
            expect_end(c);
            check_range(target, -32768, 65535, "an address");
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
            c.skip_spaces();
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
                size_t save = c.i;
                c.skip_spaces();
                if (c.peek() != ',') {
                    c.i = save;
                    break;
                }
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
        value offset;
        if (c.peek() != ',') {
            size_t save = c.i;
            std::string r = read_register(c);
            c.skip_spaces();
            if ((r == "A" || r == "B" || r == "D") && c.peek() == ',') {
                accumulator = r == "A" ? 0x86 : r == "B" ? 0x85 : 0x8B;
            } else {
                c.i = save;
                if (c.peek() == '<' && c.peek(1) == '<') force = 5, c.i += 2;
                else if (c.peek() == '<') force = 8, ++c.i;
                else if (c.peek() == '>') force = 16, ++c.i;
                offset = expression(c);
                has_offset = true;
            }
        }
        size_t save = c.i;
        c.skip_spaces();
        if (c.peek() != ',') {
            c.i = save;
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
                if (!can_direct) bad_mode(op);
                check_range(offset, 0, 0xFFFF, "an address");
                if (offset.known && offset.v > 0xFF && ((offset.v >> 8) & 0xFF) != dp_)
                    error("value out of range: address " + hex(uint32_t(offset.v), 4) + " is not in the direct page " +
                                    hex(uint32_t(dp_), 2));
                form(0);
                emit_opcode(code[m_direct]);
                emit(uint8_t(offset.v));
                return;
            }
            check_range(offset, 0, 0xFFFF, "an address");
            int needed = (force == 16 || !can_direct || (offset.known && ((offset.v >> 8) & 0xFF) != dp_)) ? 1 : 0;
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
        c.skip_spaces();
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
        if (rbits < 0 && !pcr) throw asm_error("syntax error: index register expected");
        int post_inc = 0;
        if (c.peek() == '+') {
            post_inc = 1;
            ++c.i;
            if (c.peek() == '+') post_inc = 2, ++c.i;
        }
        if (indirect) {
            c.skip_spaces();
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
        // Constant offset: shortest fit unless forced. Class 0 = no offset
        // byte (,R or 5-bit), 1 = 8-bit, 2 = 16-bit.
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
        } else if (offset.known) {
            check_range(offset, -32768, 65535, "16 bits");
            int64_t o = offset.v;
            if (o == 0) needed = 0;
            else if (!indirect && o >= -16 && o <= 15) needed = 0;
            else if (o >= -128 && o <= 127) needed = 1;
            else needed = 2;
        }
        int f = force == 5 ? (form(0), 0) : form(needed);
        emit_opcode(code[m_indexed]);
        if (f == 0) {
            if (force != 5 && offset.v == 0) emit(uint8_t(0x84 | rbits | (indirect ? 0x10 : 0)));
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
