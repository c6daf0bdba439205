// Symbols and their scopes: labels, EQU/SET, `.name` locals under the last
// plain label, and lwasm's block-local names.
#include "tools/asm/asm_internal.h"

namespace asm_detail {

// lwasm's local labels: a name holding `@` or `?` (or `$`, unless pragma
// nodollarlocal) belongs to its block of lines, which ends at a blank
// line, at the end of an included file and around a macro's lines.
bool assembler::is_block_local(const std::string& name) const {
    return name.find_first_of("@?") != std::string::npos ||
           (pass_.pragmas.dollarlocal && name.find('$', 1) != std::string::npos);
}

std::string assembler::full_name(const std::string& name) const {
    std::string n = !name.empty() && name[0] == '.' ? pass_.scope + name : name;
    if (is_block_local(n)) {
        n += '\x01';
        n += std::to_string(pass_.context);
    }
    return n;
}

std::string assembler::spelt_name(const std::string& name) { return name.substr(0, name.find('\x01')); }

value assembler::lookup(const std::string& spelt) {
    std::string name = full_name(spelt);
    auto it = pass_.symbols.find(name);
    // A label on the statement's own line is not known yet when lwasm
    // sizes the statement: it counts as a forward reference.
    if (it == pass_.symbols.end() && !pass_.nocase.empty()) {
        auto n = pass_.nocase.find(asm_upper(name));
        if (n != pass_.nocase.end()) it = pass_.symbols.find(n->second);
    }
    if (it != pass_.symbols.end())
        return {it->second.value, true, it->second.forward || it->second.line_serial == pass_.line_serial};
    if (pass_.in_condition) return lookup_in_condition(name);
    auto p = run_.previous.find(name);
    if (p == run_.previous.end()) p = run_.previous.find(nocase_name(name));
    if (p != run_.previous.end()) return {p->second, true, true};
    stmt_.hint = near_names(name, false);
    error("undefined symbol '" + spelt_name(name) + "'");
    return {0, false, true};
}

// A condition decides which lines exist, so it cannot wait for a later
// pass: a symbol defined further down is an error there.
value assembler::lookup_in_condition(const std::string& name) {
    if (pass_.pragmas.condundefzero) return {0, true, false};
    error(run_.previous.count(name) ? "symbol '" + spelt_name(name) + "' is used in a condition before it is defined"
                                    : "undefined symbol '" + spelt_name(name) + "'");
    return {0, false, true};
}

// A name defined under pragma symbolnocase in the last pass that `name`
// matches in another case, or "".
std::string assembler::nocase_name(const std::string& name) const {
    auto n = run_.nocase_previous.find(asm_upper(name));
    return n == run_.nocase_previous.end() ? "" : n->second;
}

// Every symbol by its upper-case name, built the first time pragma
// symbolnocase asks and kept up to date from then on, so that a source
// using it does not search all symbols at each definition.
void assembler::index_cases() {
    if (pass_.cases_indexed) return;
    pass_.cases_indexed = true;
    for (const auto& [name, s] : pass_.symbols) pass_.by_upper.emplace(asm_upper(name), name);
}

// The symbol other than `name` that `name` matches in another case and
// that is (`set`) or is not a SET symbol, or "".
std::string assembler::other_case(const std::string& name, bool set) {
    index_cases();
    auto [from, to] = pass_.by_upper.equal_range(asm_upper(name));
    for (auto k = from; k != to; ++k)
        if (k->second != name && pass_.symbols.at(k->second).redefinable == set) return k->second;
    return "";
}

// Under symbolnocase a name may not differ only in case from one defined
// before, nor may any name from one defined under it (as in lwasm).
bool assembler::clashes_in_case(const std::string& name) {
    auto n = pass_.nocase.empty() ? pass_.nocase.end() : pass_.nocase.find(asm_upper(name));
    if (n != pass_.nocase.end() && n->second != name) return true;
    return pass_.pragmas.symbolnocase && !other_case(name, false).empty();
}

void assembler::define(const std::string& spelt, int64_t v, bool redefinable, bool forward) {
    std::string name = full_name(spelt);
    // A SET of a name defined under symbolnocase, in another case, sets
    // that one (as does any SET in another case under the pragma).
    if (redefinable && !pass_.symbols.count(name) && (pass_.pragmas.symbolnocase || !pass_.nocase.empty())) {
        auto n = pass_.nocase.find(asm_upper(name));
        if (n != pass_.nocase.end()) name = n->second;
        else if (pass_.pragmas.symbolnocase && !other_case(name, true).empty()) name = other_case(name, true);
    }
    auto it = pass_.symbols.find(name);
    if ((it != pass_.symbols.end() && !(redefinable && it->second.redefinable)) || clashes_in_case(name)) {
        if (spelt == stmt_.label && !stmt_.label.empty()) mark(0, stmt_.label.size());
        error("duplicate symbol '" + spelt_name(name) + "'");
        return;
    }
    if (it == pass_.symbols.end()) {
        if (pass_.pragmas.symbolnocase) pass_.nocase[asm_upper(name)] = name;
        if (pass_.pragmas.nolist) pass_.unlisted.push_back(name);
        if (pass_.cases_indexed) pass_.by_upper.emplace(asm_upper(name), name);
    }
    pass_.symbols[name] = {int32_t(v), redefinable, forward, pass_.line_serial};
}

void assembler::define_label(const std::string& label) {
    if (stmt_.anonymous && pass_.branch_points.size() == stmt_.branch_points) pass_.branch_points.push_back(pass_.pc);
    if (label.empty()) return;
    if (label[0] != '.' && !is_block_local(label)) pass_.scope = label;
    define(label, pass_.pc, false, pass_.pc_forward);
}

// `<`: the nearest anonymous label on a line before this one; `>`: the
// nearest on a line after it (its address from the last pass, as a forward
// reference).
value assembler::branch_point(bool ahead) {
    if (!ahead) {
        if (stmt_.branch_points == 0) {
            error("no anonymous label ('!') before this line for '<'");
            return {0, false, false};
        }
        return {pass_.branch_points[stmt_.branch_points - 1], true, false};
    }
    const size_t index = stmt_.branch_points + (stmt_.anonymous ? 1 : 0);
    if (index < run_.branch_points.size()) return {run_.branch_points[index], true, true};
    error("no anonymous label ('!') after this line for '>'");
    return {0, false, true};
}

}  // namespace asm_detail
