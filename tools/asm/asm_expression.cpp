// Expressions: operators and their precedence, numbers in lwasm's bases,
// character constants, symbols and `*`; range checks of the results.
#include <algorithm>
#include <cctype>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

// Precedence, loosest first: && ||, comparisons (= == != < <= > >=,
// giving 1 or 0), | ^ & (! as |), << >>, + -, * / %, then unary - + ~ ^ !;
// operators of one level group from the left.
// An error found after the whole expression is read (a value out of
// range, a branch too far) is about all of it.
value assembler::expression(cursor& c) {
    const size_t begin = c.i;
    value v = parse_binary(c, 0);
    if (c.depth == 0 && &c.s == &stmt_.text) mark(begin, c.i);
    return v;
}

namespace {

// Looks past spaces for a binary operator; returns it (1 or 2 chars) or "".
std::string peek_operator(cursor& c, const char* const* ops) {
    size_t j = c.i;
    while (j < c.s.size() && asm_is_space(c.s[j])) ++j;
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

int64_t apply_operator(const std::string& op, int64_t a, int64_t b, bool known) {
    if (op == "||") return a || b;
    if (op == "&&") return a && b;
    if (op == "==" || op == "=") return a == b;
    if (op == "!=") return a != b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "|" || op == "!") return a | b;
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "<<") return (b < 0 || b > 31) ? 0 : int64_t(int32_t(uint32_t(a) << b));
    if (op == ">>") return (b < 0 || b > 31) ? (a < 0 ? -1 : 0) : int64_t(int32_t(a) >> b);
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    if (b == 0) {
        if (known) throw asm_error("division by zero");
        return 0;
    }
    return op == "/" ? a / b : a % b;
}

}  // namespace

value assembler::parse_binary(cursor& c, int level) {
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
        r.v = int32_t(uint32_t(uint64_t(apply_operator(op, left.v, right.v, r.known))));
        left = r;
    }
}

value assembler::parse_unary(cursor& c) {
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

value assembler::parse_primary(cursor& c) {
    char ch = c.peek();
    // An error here is about this term: a run of name characters, or one.
    if (&c.s == &stmt_.text) {
        size_t end = c.i;
        while (end < c.s.size() && (asm_is_symbol_char(c.s[end]) || (end == c.i && !asm_is_space(c.s[end])))) ++end;
        mark(c.i, end);
    }
    if (ch == '(') {
        if (c.depth >= 64) throw asm_error("syntax error: parentheses nested too deeply");
        ++c.i;
        ++c.depth;
        value v = expression(c);
        c.skip_spaces();
        if (c.peek() != ')') throw asm_error("syntax error: missing ')'");
        ++c.i;
        --c.depth;
        return v;
    }
    // `*`, and in lwasm also a `.` standing alone, is this statement's
    // address; in an OS-9 module `.` is the data address.
    if (ch == '*' || (ch == '.' && !asm_is_symbol_char(c.peek(1)))) {
        ++c.i;
        if (ch == '.' && pass_.in_module) return {pass_.data_pc, true, false};
        return {stmt_.pc, true, pass_.pc_forward};
    }
    if (ch == '"' || ch == '\'') return parse_character(c);
    if (ch == '<' || ch == '>') {
        if (c.peek(1) == ch)
            throw asm_error(std::string("syntax error: '") + ch + ch + "' is not an anonymous label reference (lwasm takes only '<' and '>')");
        ++c.i;
        return branch_point(ch == '>');
    }
    if (ch == '$' || ch == '%' || std::isdigit(static_cast<unsigned char>(ch)) ||
        (ch == '@' && c.peek(1) >= '0' && c.peek(1) <= '7') || (ch == '&' && std::isdigit(static_cast<unsigned char>(c.peek(1)))))
        return parse_number(c);
    if (asm_is_symbol_start(ch)) {
        size_t start = c.i;
        while (asm_is_symbol_char(c.peek())) ++c.i;
        if (c.peek() == '{' && asm_upper(c.s.substr(start, c.i - start)) == "SIZEOF") return parse_sizeof(c);
        return lookup(c.s.substr(start, c.i - start));
    }
    if (c.at_end()) throw asm_error("syntax error: missing operand");
    throw asm_error(std::string("syntax error: unexpected '") + ch + "'");
}

// "AB or "AB": two characters, the first in the high byte. 'A or 'A': one;
// under pragma m80ext, in a 16-bit immediate operand, 'AB or 'AB' is two.
value assembler::parse_character(cursor& c) {
    const char quote = c.peek();
    if (quote == '"' || (pass_.pragmas.m80ext && stmt_.wide_immediate)) {
        if (c.i + 2 >= c.s.size())
            throw asm_error(quote == '"' ? "syntax error: \" needs two characters"
                                         : "syntax error: ' needs two characters in a 16-bit operand under pragma m80ext");
        int64_t v = static_cast<unsigned char>(c.s[c.i + 1]) << 8 | static_cast<unsigned char>(c.s[c.i + 2]);
        c.i += 3;
        if (c.peek() == quote) ++c.i;
        return {v, true};
    }
    if (c.i + 1 >= c.s.size()) throw asm_error("syntax error: missing character after '");
    int64_t v = static_cast<unsigned char>(c.s[c.i + 1]);
    c.i += 2;
    if (c.peek() == '\'') ++c.i;
    return {v, true};
}

namespace {

int digit_value(char ch) {
    char d = char(std::toupper(static_cast<unsigned char>(ch)));
    return std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10 : 99;
}

// A base suffix, as lwasm reads them: 0FFH, 17Q or 17O, 101B. Returns
// false (and moves nothing) when the digits have none.
bool suffixed_number(cursor& c, value& out) {
    size_t end = c.i;
    while (std::isalnum(static_cast<unsigned char>(c.peek(end - c.i)))) ++end;
    char last = char(std::toupper(static_cast<unsigned char>(c.s[end - 1])));
    int suffix = last == 'H' ? 16 : (last == 'Q' || last == 'O') ? 8 : last == 'B' ? 2 : 0;
    if (!suffix || end - c.i <= 1) return false;
    int64_t v = 0;
    for (size_t k = c.i; k + 1 < end; ++k) {
        int digit = digit_value(c.s[k]);
        if (digit >= suffix) throw asm_error("syntax error: bad number");
        v = v * suffix + digit;
        if (v > 0xFFFFFFFFll) throw asm_error("value out of range: number too large");
    }
    c.i = end;
    if (asm_is_symbol_char(c.peek())) throw asm_error("syntax error: bad number");
    out = {int32_t(uint32_t(v)), true};
    return true;
}

}  // namespace

// $hex, %binary, @octal, &decimal, 0xhex, decimal, or digits with a suffix.
value assembler::parse_number(cursor& c) {
    const char ch = c.peek();
    int base = 10;
    if (ch == '$') base = 16, ++c.i;
    else if (ch == '%') base = 2, ++c.i;
    else if (ch == '@') base = 8, ++c.i;
    else if (ch == '&') ++c.i;
    else if (ch == '0' && (c.peek(1) == 'x' || c.peek(1) == 'X')) base = 16, c.i += 2;
    else {
        value v;
        if (suffixed_number(c, v)) return v;
    }
    size_t start = c.i;
    int64_t v = 0;
    while (std::isxdigit(static_cast<unsigned char>(c.peek()))) {
        int digit = digit_value(c.peek());
        if (digit >= base) break;
        v = v * base + digit;
        if (v > 0xFFFFFFFFll) throw asm_error("value out of range: number too large");
        ++c.i;
    }
    if (c.i == start) throw asm_error("syntax error: missing digits");
    if (asm_is_symbol_char(c.peek())) throw asm_error("syntax error: bad number");
    return {int32_t(uint32_t(v)), true};
}

// sizeof{name}: the size of a STRUCT, or of a member that is one.
value assembler::parse_sizeof(cursor& c) {
    const size_t close = c.s.find('}', c.i);
    if (close == std::string::npos) throw asm_error("syntax error: missing '}' after sizeof{");
    const std::string name = c.s.substr(c.i + 1, close - c.i - 1);
    c.i = close + 1;
    return lookup("sizeof{" + name + "}");
}

// After the operands: nothing, or a comment.
void assembler::expect_end(cursor& c) {
    if (c.at_end() || asm_is_space(c.peek()) || c.peek() == ';') return;
    if (&c.s == &stmt_.text) {
        size_t end = c.i;
        while (end < c.s.size() && !asm_is_space(c.s[end])) ++end;
        mark(c.i, end);
    }
    throw asm_error("syntax error: unexpected '" + c.s.substr(c.i, std::min<size_t>(12, c.s.size() - c.i)) + "'");
}

// Checks that a known value fits; unknown values are checked in a later
// pass. The statement keeps its size either way, so that one bad value
// does not move everything after it. Returns false for a known value
// that does not fit, which a directive that moves the address must then
// not use.
bool assembler::check_range(const value& v, int64_t low, int64_t high, const char* what) {
    if (!v.known) return true;
    if (v.v >= low && v.v <= high) return true;
    error("value out of range: " + std::to_string(v.v) + " does not fit in " + what);
    return false;
}

}  // namespace asm_detail
