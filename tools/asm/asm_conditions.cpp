// Conditional assembly: IF, the lwasm tests against zero, IFDEF/IFNDEF.
#include "tools/asm/asm_internal.h"

namespace asm_detail {

namespace {

// The conditional family: IF (today's, any expression, forward references
// allowed), the expression-against-zero tests and the symbol tests that
// sources written for lwasm use, all closed by ENDC or ENDIF.
bool is_conditional_opener(const std::string& op) {
    return op == "IF" || op == "IFEQ" || op == "IFNE" || op == "IFGT" || op == "IFGE" || op == "IFLT" || op == "IFLE" ||
           op == "IFDEF" || op == "IFNDEF" || op == "IFP1" || op == "IFP2";
}

}  // namespace

bool assembler::line_is_active() const {
    const std::vector<if_level>& s = pass_.if_stack;
    return s.empty() || (s.back().parent_active && (s.back().taken != s.back().in_else));
}

// IF..., ELSE, ENDC: followed even where the lines are skipped. Returns
// false for any other line.
bool assembler::conditional_line(cursor& c, bool active) {
    const std::string& op = stmt_.op;
    if (!is_conditional_opener(op) && op != "ELSE" && op != "ENDIF" && op != "ENDC") return false;
    try {
        if (is_conditional_opener(op)) {
            pass_.if_stack.push_back({active, false, false, op, stmt_.file->name, stmt_.line, operation_place()});
            const bool taken = active && condition(op, c);
            pass_.if_stack.back().taken = taken;
        } else if (pass_.if_stack.empty()) {
            // lwasm passes over an ENDC that closes nothing.
            if (op == "ELSE") throw asm_error(op + " without IF");
        } else if (op == "ELSE") {
            if (pass_.if_stack.back().in_else) throw asm_error("ELSE after ELSE");
            pass_.if_stack.back().in_else = true;
        } else {
            pass_.if_stack.pop_back();
        }
    } catch (const asm_error& e) {
        pass_.in_condition = false;
        error(e.what());
    }
    list(stmt_.full_text, false);
    return true;
}

// Whether a conditional's lines are assembled. IF takes any expression
// and may look ahead to symbols defined later (their values come from
// the previous pass); the lwasm family decides from what is defined at
// this point of the pass, as lwasm does, so that the lines a condition
// selects can never depend on lines it selects.
bool assembler::condition(const std::string& op, cursor& c) {
    if (op == "IF") {
        value v = expression(c);
        expect_end(c);
        return v.v != 0;
    }
    // lwasm's passes are not this assembler's: as lwasm does, both are
    // taken, with a warning.
    if (op == "IFP1" || op == "IFP2") {
        expect_end(c);
        warning(op + " is not supported: its lines are assembled (as lwasm does)");
        return true;
    }
    if (op == "IFDEF" || op == "IFNDEF") {
        size_t start = c.i;
        while (asm_is_symbol_char(c.peek())) ++c.i;
        if (c.i == start || !asm_is_symbol_start(c.s[start])) throw asm_error("syntax error: " + op + " needs a symbol name");
        std::string name = full_name(c.s.substr(start, c.i - start));
        expect_end(c);
        bool defined = pass_.symbols.count(name) != 0;
        return op == "IFDEF" ? defined : !defined;
    }
    pass_.in_condition = true;
    value v = expression(c);
    pass_.in_condition = false;
    expect_end(c);
    if (!v.known) return false;
    if (op == "IFEQ") return v.v == 0;
    if (op == "IFNE") return v.v != 0;
    if (op == "IFGT") return v.v > 0;
    if (op == "IFGE") return v.v >= 0;
    if (op == "IFLT") return v.v < 0;
    return v.v <= 0;  // IFLE
}

}  // namespace asm_detail
