// Afterglow's MC6809 assembler: the pass loop and one line's way through the
// parts (see assembler.h, and docs/assembler.md "Where things are").
#include "tools/asm/assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

asm_result assembler::run(const source_file& top) {
    const int max_passes = 64;
    for (int pass = 1;; ++pass) {
        begin_pass();
        assemble_file(top, 0);
        end_pass_checks();
        std::map<std::string, int32_t> values;
        for (auto& [name, s] : pass_.symbols) values[name] = s.value;
        // Settled: no size grew and every symbol kept its value, so each
        // forward reference of this pass used the final value.
        bool settled = !pass_.forms_changed && values == run_.previous && pass_.branch_points == run_.branch_points;
        run_.previous = std::move(values);
        run_.branch_points = pass_.branch_points;
        run_.nocase_previous = pass_.nocase;
        if (settled || run_.stopped) break;
        if (pass == max_passes) {
            pass_.errors.push_back(top.name + ":1: error: instruction sizes did not settle after " + std::to_string(max_passes) +
                                   " passes");
            break;
        }
    }
    if (pass_.errors_not_shown)
        pass_.errors.push_back(top.name + ": error: " + std::to_string(pass_.errors_not_shown) + " more error" +
                               (pass_.errors_not_shown == 1 ? "" : "s") + " not shown");
    return result();
}

void assembler::begin_pass() {
    pass_ = asm_pass_state{};
    if (options_.os9) pass_.pragmas.dollarlocal = false;
    for (const std::string& p : options_.pragmas) asm_apply_pragma(&pass_.pragmas, p);
    for (const auto& [name, v] : options_.defines) pass_.symbols[name] = {v, false, false, 0};
}

// What is left open at the end of the source.
void assembler::end_pass_checks() {
    if (!pass_.defining.empty()) {
        auto m = pass_.macros.find(pass_.defining);
        if (m != pass_.macros.end()) error_at(m->second.file, m->second.line, "MACRO without ENDM", m->second.place);
    }
    if (!pass_.in_struct.empty()) {
        const struct_def& s = pass_.structs[pass_.in_struct];
        error_at(s.file, s.line, "STRUCT without ENDSTRUCT", s.place);
    }
    if (pass_.in_module) error_at(stmt_.file->name, stmt_.line, "MOD without EMOD");
    for (const if_level& level : pass_.if_stack)
        error_at(level.file, level.line, level.opener + (level.opener == "IF" ? " without ENDIF" : " without ENDC"), level.place);
}

asm_result assembler::result() const {
    asm_result r;
    r.errors = pass_.errors;
    r.places = pass_.places;
    r.places.resize(r.errors.size());
    r.warnings = pass_.warnings;
    r.ok = pass_.errors.empty();
    r.memory = pass_.memory;
    r.written = pass_.written;
    // Block-local labels (lwasm's name@, name?) are not reachable from
    // outside their block, nor are sizeof{...} names another source could
    // read: the symbol table leaves them out.
    // Nor are names defined under pragma nolist, as lwasm leaves them out
    // of its symbol list.
    for (const auto& [name, v] : run_.previous)
        if (name.find_first_of("\x01{") == std::string::npos) r.symbols[name] = v;
    for (const std::string& name : pass_.unlisted) r.symbols.erase(name);
    r.listing = pass_.listing;
    r.entry = pass_.entry;
    return r;
}

// Splits the line into label and operation (stmt_.label, stmt_.op);
// returns where the operands start.
size_t assembler::read_fields(const std::string& text) {
    size_t i = 0;
    if (!asm_is_space(text[0])) {
        while (i < text.size() && asm_is_symbol_char(text[i])) ++i;
        stmt_.label = text.substr(0, i);
        mark(0, std::max<size_t>(i, text.find_first_of(" \t") == std::string::npos ? text.size() : text.find_first_of(" \t")));
        // `!` is an anonymous label, which `<` and `>` refer to.
        if (stmt_.label.empty() && text[0] == '!') i = 1, stmt_.anonymous = true;
        if (i < text.size() && text[i] == ':') ++i;
        if ((stmt_.label.empty() && text[0] != '!') || std::isdigit(static_cast<unsigned char>(stmt_.label[0])) ||
            (i < text.size() && !asm_is_space(text[i]) && text[i] != ';' && text[i] != '='))
            throw asm_error("syntax error: bad label");
    } else {
        // An indented label needs its colon.
        size_t j = i;
        while (j < text.size() && asm_is_space(text[j])) ++j;
        size_t k = j;
        while (k < text.size() && asm_is_symbol_char(text[k])) ++k;
        if (k > j && k < text.size() && text[k] == ':') {
            stmt_.label = text.substr(j, k - j);
            i = k + 1;
        }
    }
    while (i < text.size() && asm_is_space(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
        stmt_.op.assign(1, '=');  // name = value
        ++i;
    } else if (i < text.size() && text[i] == '*' && asm_upper(text.substr(i, 7)) == "*PRAGMA") {
        size_t start = i;
        while (i < text.size() && !asm_is_space(text[i])) ++i;
        stmt_.op = asm_upper(text.substr(start, i - start));
    } else if (i < text.size() && text[i] != ';' && text[i] != '*' && text[i] != '#') {
        // As in lwasm, `#` where the operation would start opens a comment.
        size_t start = i;
        while (i < text.size() && !asm_is_space(text[i]) && text[i] != ';') ++i;
        stmt_.op = asm_upper(text.substr(start, i - start));
    }
    stmt_.op_end = i;
    stmt_.op_begin = stmt_.op.empty() ? i : i - std::min(i, stmt_.op.size());
    mark(stmt_.op_begin, stmt_.op_end);
    while (i < text.size() && asm_is_space(text[i])) ++i;
    stmt_.operands = i;
    return i;
}

void assembler::assemble_line(const std::string& full_text, int depth) {
    stmt_.bytes.clear();
    stmt_.errors.clear();
    stmt_.label.clear();
    stmt_.op.clear();
    stmt_.hint.clear();
    mark(0, 0);
    stmt_.anonymous = false;
    stmt_.wide_immediate = false;
    stmt_.unlisted = pass_.pragmas.nolist;
    stmt_.errors_before = pass_.errors.size();
    stmt_.tested = false;
    stmt_.branch_points = pass_.branch_points.size();
    stmt_.depth = depth;
    stmt_.pc = pass_.pc;
    stmt_.full_text = full_text;
    ++pass_.line_serial;
    pass_.previous_line_pc = pass_.line_pc;
    pass_.line_pc = pass_.pc;

    // A line number in front (digits, then one space), as lwasm skips it
    // (except under pragma newsource).
    stmt_.text = full_text;
    if (!full_text.empty() && !pass_.pragmas.newsource && std::isdigit(static_cast<unsigned char>(full_text[0]))) {
        size_t k = 0;
        while (k < full_text.size() && std::isdigit(static_cast<unsigned char>(full_text[k]))) ++k;
        if (k < full_text.size() && asm_is_space(full_text[k])) stmt_.text = full_text.substr(k + 1);
    }
    const std::string& text = stmt_.text;
    if (record_macro_line()) return;
    if (text.find_first_not_of(" \t") == std::string::npos) {
        // A blank line ends a block of local labels.
        pass_.context = ++pass_.next_context;
        list(full_text, false);
        return;
    }
    if (text[0] == '*' || text[0] == ';' || text[0] == '#') {
        list(full_text, false);
        return;
    }
    const bool active = line_is_active();
    size_t operands = 0;
    try {
        operands = read_fields(text);
    } catch (const asm_error& e) {
        if (active) error(e.what());
        list(full_text, false);
        return;
    }
    if (pass_.pragmas.newsource) {
        try {
            new_source_operands();
        } catch (const asm_error& e) {
            if (active) error(e.what());
            list(full_text, false);
            return;
        }
    }
    cursor c{text, operands};
    if (stmt_.op == "MACRO" || stmt_.op == "MACR") return macro_line();
    if (conditional_line(c, active)) return;
    if (!active) return list(full_text, false);
    operation(c);
}

// An active line's operation: a directive, an instruction, a fixed
// sequence or a macro.
void assembler::operation(cursor& c) {
    const std::string op = stmt_.op;
    const std::string& label = stmt_.label;
    try {
        if (struct_line(c)) return;
        if (op.empty()) {
            define_label(label);
            list(stmt_.full_text, !label.empty());
            return;
        }
        if (op == "ENDM") throw asm_error("ENDM without MACRO");
        // Pragma shadow: a macro takes the place of the instruction or
        // directive of its name.
        if (pass_.pragmas.shadow && pass_.macros.count(op)) {
            define_label(label);
            list(stmt_.full_text, !label.empty());
            expand_macro(op, c, stmt_.depth);
            return;
        }
        if (directive(op, c)) return;
        auto it = asm_mnemonics().find(op);
        if (it != asm_mnemonics().end()) {
            define_label(label);
            instruction(op, it->second, c);
        } else if (const fixed_sequence* f = sequence(op)) {
            define_label(label);
            if (pass_.pragmas.newsource) expect_end(c);
            for (const char* b = f->bytes; *b;) {
                char* end = nullptr;
                emit(uint8_t(std::strtol(b, &end, 16)));
                b = end;
            }
        } else if (auto s = pass_.structs.find(op); s != pass_.structs.end()) {
            define_label(label);
            place_struct(s->second, label, stmt_.pc, nullptr);
            pass_.pc = stmt_.pc + s->second.size;
            list_statement(true);
            return;
        } else if (pass_.macros.count(op)) {
            define_label(label);
            list(stmt_.full_text, !label.empty());
            expand_macro(op, c, stmt_.depth);
            return;
        } else {
            mark(stmt_.op_begin, stmt_.op_end);
            const std::string problem = unknown_operation(op);
            if (problem == "unknown operation '" + op + "'") stmt_.hint = near_names(op, true);
            throw asm_error(problem);
        }
    } catch (const asm_error& e) {
        error(e.what());
        stmt_.bytes.clear();
    }
    flush_bytes();
    list(stmt_.full_text, true);
}

// Pragma newsource: spaces may stand inside the operand field, which runs
// to a `;` comment. The spaces are taken out, except inside character
// constants; one between two terms (`FCB 1 2`) is an error, as in lwasm.
// Operands that are text (strings, file names, messages, pragma names,
// macro arguments) are left as written.
void assembler::new_source_operands() {
    static const char* const text_operands[] = {"FCC", ".ASCII", ".STR", "FCN", "FCZ", ".ASCIZ", ".STRZ", "FCS",
                                                ".ASCIS", ".STRS", "INCLUDE", "INCL", "USE", "INCLUDEBIN", "ERROR",
                                                "WARNING", "MSG", "NAM", "TTL", "PRAGMA", "OPT", "*PRAGMA",
                                                "*PRAGMAPUSH", "*PRAGMAPOP", "MACRO", "MACR"};
    const std::string& op = stmt_.op;
    if (op.empty() || pass_.macros.count(op)) return;
    for (const char* t : text_operands)
        if (op == t) return;
    std::string& text = stmt_.text;
    std::string out;
    auto word = [](char ch) { return asm_is_symbol_char(ch) || ch == ')' || ch == '\'' || ch == '"'; };
    size_t k = stmt_.operands;
    while (k < text.size() && text[k] != ';') {
        const char ch = text[k];
        if (ch == '\'' || ch == '"') {
            // A character constant: the quote and one (') or two (") characters as written.
            const size_t n = std::min(text.size() - k, size_t(ch == '"' ? 3 : 2));
            out.append(text, k, n);
            k += n;
            if (k < text.size() && text[k] == ch) out += text[k++];
            continue;
        }
        if (!asm_is_space(ch)) {
            out += ch;
            ++k;
            continue;
        }
        while (k < text.size() && asm_is_space(text[k])) ++k;
        if (!out.empty() && k < text.size() && word(out.back()) && asm_is_symbol_char(text[k]) && text[k] != ';') {
            mark(k, text.find_first_of(" \t;", k) == std::string::npos ? text.size() : text.find_first_of(" \t;", k));
            throw asm_error("syntax error: unexpected '" + text.substr(k, std::min<size_t>(12, text.size() - k)) + "'");
        }
    }
    std::string rest = text.substr(k);
    text.resize(stmt_.operands);
    text.append(out);
    text.append(rest);
}

// Pragma testmode (lwasm's own tests): a `;.` comment holds the bytes the
// line must assemble to in hex (`;.8601`), or `;.E:` and an lwasm error
// number for a line that must fail; such a line's errors are dropped and,
// as in lwasm, it writes nothing (its address still moves on by what it
// assembled). lwasm's error numbers are its own: any error counts. Checked
// when the statement's bytes go into the image (flush_bytes); true when
// they are not to be written.
bool assembler::check_test_comment() {
    const size_t at = stmt_.text.find(";.");
    if (at == std::string::npos || stmt_.tested) return false;
    stmt_.tested = true;
    std::string data = stmt_.text.substr(at + 2);
    data = data.substr(0, data.find_first_of(" \t"));
    if (data.find(':') != std::string::npos) {
        if (pass_.errors.size() > stmt_.errors_before) {
            pass_.errors.resize(stmt_.errors_before);
            pass_.places.resize(stmt_.errors_before);
            return true;
        }
        error("testmode: expected error " + data.substr(data.find(':') + 1) + " but assembled OK");
        return false;
    }
    if (data.size() % 2 != 0 || data.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        error("testmode: bad test data '" + data + "'");
        return false;
    }
    std::vector<uint8_t> expected;
    for (size_t k = 0; k < data.size(); k += 2) expected.push_back(uint8_t(std::stoi(data.substr(k, 2), nullptr, 16)));
    if (expected.size() != stmt_.bytes.size()) error("testmode: incorrect assembly (wrong length)");
    else if (expected != stmt_.bytes) error("testmode: incorrect assembly");
    return false;
}

}  // namespace asm_detail

using asm_detail::assembler;
using asm_detail::source_file;

asm_result asm_assemble(const std::string& source, const std::string& name, const asm_options& options) {
    source_file top{name, asm_detail::asm_split_lines(source)};
    assembler a(options);
    return a.run(top);
}

asm_result asm_assemble(const std::string& source, const std::string& name) {
    return asm_assemble(source, name, asm_options{});
}

asm_result asm_assemble_file(const std::string& path, const asm_options& options) {
    source_file top{path, {}};
    if (!asm_detail::asm_read_lines(path, top.lines)) {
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
    asm_detail::pragma_state scratch;
    return asm_detail::asm_apply_pragma(&scratch, name);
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
