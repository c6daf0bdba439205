// Errors and warnings: each error with the place on its line it is about
// (column, the line, a caret under the token) and, for a name that is not
// defined, the defined names nearest to it.
#include <algorithm>
#include <cctype>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

// An error at a line (not always the statement being assembled: "IF
// without ENDIF" is found at the end), with its place there when known.
void assembler::error_at(const std::string& file, int line, const std::string& message, const asm_error_place& place) {
    if (pass_.errors.size() >= max_errors_shown) {
        ++pass_.errors_not_shown;
        return;
    }
    pass_.errors.push_back(file + ":" + std::to_string(line) + ": error: " + message);
    pass_.places.resize(pass_.errors.size());
    pass_.places.back() = place;
}

// The statement's operation field as an error's place: kept by the lines
// that open a block (MACRO, IF, STRUCT) for an error found when the source
// ends without closing it.
asm_error_place assembler::operation_place() const {
    asm_error_place p;
    p.source = stmt_.full_text;
    const size_t offset = stmt_.full_text.size() - std::min(stmt_.full_text.size(), stmt_.text.size());
    p.column = int(offset + stmt_.op_begin + 1);
    p.length = int(std::max<size_t>(1, stmt_.op_end - std::min(stmt_.op_begin, stmt_.op_end)));
    return p;
}

void assembler::error(const std::string& message) {
    if (std::find(stmt_.errors.begin(), stmt_.errors.end(), message) != stmt_.errors.end()) return;
    stmt_.errors.push_back(message);
    const size_t shown = pass_.errors.size();
    error_at(stmt_.file->name, stmt_.line, message);
    if (pass_.errors.size() > shown) {
        asm_error_place& p = pass_.places.back();
        p.source = stmt_.full_text;
        p.hint = stmt_.hint;
        // Columns count in the line as written, a line number in front
        // included (under pragma newsource the operands' spaces are out).
        const size_t offset = stmt_.full_text.size() - std::min(stmt_.full_text.size(), stmt_.text.size());
        const size_t begin = std::min(stmt_.mark_begin, stmt_.text.size());
        p.column = int(offset + begin + 1);
        p.length = int(std::max<size_t>(1, std::min(stmt_.mark_end, stmt_.text.size()) - std::min(begin, stmt_.mark_end)));
    }
    stmt_.hint.clear();
}

// Warnings do not stop the build; each is given once, from the last pass.
void assembler::warning(const std::string& message) {
    const std::string w = stmt_.file->name + ":" + std::to_string(stmt_.line) + ": warning: " + message;
    if (pass_.warnings.size() < max_errors_shown && std::find(pass_.warnings.begin(), pass_.warnings.end(), w) == pass_.warnings.end())
        pass_.warnings.push_back(w);
}

// The whole operand field: what an addressing-mode error is about.
void assembler::mark_operands() {
    const std::string& t = stmt_.text;
    size_t end = stmt_.operands;
    while (end < t.size() && !asm_is_space(t[end]) && t[end] != ';') ++end;
    mark(stmt_.operands, end);
}

namespace {

// Edits (insert, delete, change a character; a change of case alone costs
// nothing) from a to b, or `limit` + 1 once past `limit`.
size_t distance(const std::string& a, const std::string& b, size_t limit) {
    if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0], best = row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
            best = std::min(best, next);
        }
        if (best > limit) return limit + 1;
    }
    return row[b.size()];
}

}  // namespace

// "did you mean 'a'?" (or 'a' or 'b') for the defined names (or, with
// `operations`, the instructions and macros) nearest to `name`: one edit
// away for a short name, two for a longer one, three past eight
// characters; "" when none is that near.
std::string assembler::near_names(const std::string& name, bool operations) const {
    const size_t limit = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
    std::vector<std::pair<size_t, std::string>> found;
    auto consider = [&](const std::string& candidate) {
        if (candidate == name || candidate.find_first_of("\x01{") != std::string::npos) return;
        const size_t d = distance(name, candidate, limit);
        if (d <= limit) found.emplace_back(d, candidate);
    };
    if (operations) {
        for (const auto& [n, e] : asm_mnemonics()) consider(n);
        for (const auto& [n, m] : pass_.macros) consider(n);
    } else {
        for (const auto& [n, s] : pass_.symbols) consider(n);
        for (const auto& [n, v] : run_.previous)
            if (!pass_.symbols.count(n)) consider(n);
    }
    if (found.empty()) return "";
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::string hint = "did you mean ";
    for (size_t k = 0; k < found.size() && k < 3 && found[k].first == found[0].first; ++k)
        hint += (k ? " or '" : "'") + found[k].second + "'";
    return hint + "?";
}

}  // namespace asm_detail

std::string asm_error_text(const asm_result& result, size_t i) {
    std::string out = result.errors[i];
    if (i >= result.places.size() || result.places[i].column <= 0) return out;
    const asm_error_place& p = result.places[i];
    // "file:line: error:" holds the line; the margin repeats it with the column.
    const size_t colon = out.find(": error: ");
    const size_t line_at = out.rfind(':', colon - 1);
    const std::string margin = "    " + out.substr(line_at + 1, colon - line_at - 1) + ":" + std::to_string(p.column) + " | ";
    const std::string blank = std::string(margin.size() - 2, ' ') + "| ";
    std::string caret;
    for (int k = 0; k + 1 < p.column; ++k) caret += size_t(k) < p.source.size() && p.source[size_t(k)] == '\t' ? '\t' : ' ';
    caret += '^' + std::string(size_t(std::max(0, p.length - 1)), '~');
    out += "\n" + margin + p.source + "\n" + blank + caret;
    if (!p.hint.empty()) out += "\n" + blank + p.hint;
    return out;
}
