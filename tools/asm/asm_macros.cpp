// Macros: MACRO ... ENDM recorded as written, and an expansion's lines
// with its arguments put in, each expansion a block of local labels.
#include <cctype>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

// A MACRO line: the lines up to ENDM are recorded under the label's name.
void assembler::macro_line() {
    const bool active = line_is_active();
    const std::string& label = stmt_.label;
    try {
        if (active && label.empty()) throw asm_error("MACRO needs a name in the label field");
        pass_.defining = asm_upper(label);
        pass_.defining_skipped = !active;
        if (active) {
            if (asm_mnemonics().count(pass_.defining) && !pass_.pragmas.shadow)
                throw asm_error("macro '" + label + "' has the name of an instruction (PRAGMA shadow lets it take its place)");
            if (!pass_.macros.emplace(pass_.defining, macro_def{label, {}, stmt_.file->name, stmt_.line, operation_place()}).second)
                throw asm_error("duplicate macro '" + label + "'");
        }
    } catch (const asm_error& e) {
        error(e.what());
        pass_.defining_skipped = true;
    }
    list(stmt_.full_text, false);
}

// A line inside MACRO ... ENDM: kept as written. Returns false when no
// macro is being recorded.
bool assembler::record_macro_line() {
    if (pass_.defining.empty()) return false;
    const std::string& text = stmt_.text;
    size_t k = 0;
    while (k < text.size() && !asm_is_space(text[k])) ++k;
    while (k < text.size() && asm_is_space(text[k])) ++k;
    size_t e = k;
    while (e < text.size() && !asm_is_space(text[e])) ++e;
    if (asm_upper(text.substr(k, e - k)) == "ENDM") {
        pass_.defining.clear();
    } else if (!pass_.defining_skipped) {
        pass_.macros[pass_.defining].lines.push_back(text);
    }
    list(stmt_.full_text, false);
    return true;
}

// Arguments are separated by commas and end at a space; \, and \  put a
// comma or a space inside one.
std::vector<std::string> assembler::macro_arguments(cursor& c) {
    std::vector<std::string> args;
    while (!c.at_end() && !asm_is_space(c.peek())) {
        std::string arg;
        while (!c.at_end() && !asm_is_space(c.peek()) && c.peek() != ',') {
            if (c.peek() == '\\' && c.i + 1 < c.s.size()) ++c.i;
            arg += c.peek();
            ++c.i;
        }
        args.push_back(arg);
        if (c.peek() == ',') ++c.i;
    }
    return args;
}

// One line of a macro with its arguments put in: \1 to \9 (or {1}...) the
// arguments, \0 the macro's name, \* all of them.
std::string assembler::substitute(const macro_def& m, const std::string& line, const std::vector<std::string>& args) {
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
    return out;
}

void assembler::expand_macro(const std::string& name, cursor& c, int depth) {
    // A limit reached stops every expansion it is inside, so that it is
    // one error at the line that reached it, not one for every line of
    // every macro around it.
    if (pass_.macro_depth >= 32) {
        pass_.macro_stopped = true;
        throw asm_error("macros nested too deeply");
    }
    const std::vector<std::string> args = macro_arguments(c);
    const macro_def& m = pass_.macros.at(name);
    // A macro that uses itself twice doubles at every level: a budget
    // keeps such a source an error rather than a hang.
    pass_.macro_lines += m.lines.size();
    if (pass_.macro_lines > 200000) {
        pass_.macro_stopped = true;
        throw asm_error("macros expand to more than 200000 lines");
    }
    std::vector<std::string> lines;
    for (const std::string& line : m.lines) lines.push_back(substitute(m, line, args));
    // Each expansion has its own block of local labels.
    const int saved_context = pass_.context;
    pass_.context = ++pass_.next_context;
    ++pass_.macro_depth;
    const int saved_line = stmt_.line;
    const source_file* saved_file = stmt_.file;
    for (const std::string& line : lines) {
        if (pass_.ended || pass_.macro_stopped) break;
        stmt_.file = saved_file;
        stmt_.line = saved_line;
        assemble_line(line, depth);
    }
    --pass_.macro_depth;
    if (pass_.macro_depth == 0) pass_.macro_stopped = false;
    pass_.context = saved_context;
    stmt_.errors.clear();
}

}  // namespace asm_detail
