// A statement's bytes into the image, the operand-size classes kept across
// passes, and the listing.
#include <cstdio>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

// The size class this statement uses: never smaller than in earlier
// passes, so that the passes cannot oscillate.
int assembler::form(int needed) {
    size_t index = pass_.statement++;
    if (index >= run_.forms.size()) run_.forms.resize(index + 1, 0);
    if (needed > run_.forms[index]) {
        run_.forms[index] = uint8_t(needed);
        pass_.forms_changed = true;
    }
    return run_.forms[index];
}

// "file:line" of the latest earlier statement that wrote `address`. Only
// wanted for an error, so a search beats a 64 KiB table kept every pass.
std::string assembler::first_writer(int64_t address) const {
    for (size_t k = pass_.spans.size() - 1; k-- > 0;) {
        const written_span& w = pass_.spans[k];
        if (address >= w.start && address < w.start + int64_t(w.length)) return w.file + ":" + std::to_string(w.line);
    }
    return "?";
}

// Counts `bytes` against the work limits; true (with one error, the pass
// ended and no other to follow) when they are passed.
bool assembler::over_budget(size_t bytes) {
    pass_.bytes_assembled += bytes;
    run_.bytes_assembled += bytes;
    const bool pass_over = pass_.bytes_assembled > max_bytes_per_pass;
    if (!pass_over && run_.bytes_assembled <= max_bytes_per_run) return false;
    error(pass_over ? "more than " + std::to_string(max_bytes_per_pass) +
                          " bytes assembled in one pass (four times the address space): the same addresses written again and again"
                    : "more than " + std::to_string(max_bytes_per_run) + " bytes assembled over the passes before the sizes settled");
    pass_.ended = true;
    run_.stopped = true;
    return true;
}

void assembler::flush_bytes() {
    const bool failed_as_expected = pass_.pragmas.testmode && check_test_comment();
    bool reported_range = false, reported_wrap = false, reported_twice = false;
    const std::vector<uint8_t>& bytes = stmt_.bytes;
    if (over_budget(bytes.size())) return;
    // Pragma nooutput: the address moves on, nothing is written (as lwasm).
    if (pass_.pragmas.nooutput || failed_as_expected) {
        pass_.pc = stmt_.pc + int64_t(bytes.size());
        return;
    }
    if (!bytes.empty()) mark(stmt_.op_begin, stmt_.op_end);
    if (!bytes.empty()) pass_.spans.push_back({stmt_.pc, bytes.size(), stmt_.file->name, stmt_.line});
    for (size_t k = 0; k < bytes.size(); ++k) {
        int64_t address = stmt_.pc + int64_t(k);
        if (address < 0 || address > 0xFFFF) {
            if (!reported_wrap) error("address beyond $FFFF");
            reported_wrap = true;
            continue;
        }
        if (options_.limit_range && (address < options_.origin || address >= int64_t(options_.origin) + options_.size)) {
            if (!reported_range)
                error("address " + asm_hex(uint32_t(address), 4) + " outside the image " + asm_hex(options_.origin, 4) + "-" +
                      asm_hex(uint32_t(options_.origin + options_.size - 1), 4));
            reported_range = true;
            continue;
        }
        // Two statements writing one address: lwasm keeps the later byte
        // (a source may ORG back to patch one), and so does this assembler,
        // with a warning naming both lines; for an image laid out by ORG it
        // is a layout mistake (code grown into a fixed routine or the
        // vectors), an error under overlap_is_error.
        if (pass_.written[size_t(address)] && !reported_twice) {
            const std::string what = "address " + asm_hex(uint32_t(address), 4) + " is assembled twice (first at " +
                                     first_writer(address) + ")";
            if (options_.overlap_is_error) error(what);
            else warning(what + "; the later bytes are kept, as lwasm does");
            reported_twice = true;
        }
        pass_.memory[size_t(address)] = bytes[k];
        pass_.written[size_t(address)] = true;
    }
    pass_.pc = stmt_.pc + int64_t(bytes.size());
}

namespace {

// Up to five bytes from `from` as "12 34 56".
std::string byte_column(const std::vector<uint8_t>& bytes, size_t from) {
    std::string b;
    char buffer[4];
    for (size_t j = from; j < bytes.size() && j < from + 5; ++j) {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[j]);
        if (j > from) b += ' ';
        b += buffer;
    }
    return b;
}

}  // namespace

void assembler::list(const std::string& text, bool show_address, const std::string& value_column) {
    // A pass with errors never yields a listing (a failed build writes
    // none), so it builds none: a few lines of FILL $00,65535 aimed at
    // the same addresses would otherwise list millions of lines per pass.
    if (!pass_.errors.empty()) return;
    // Under pragma nolist, as in lwasm, only lines that assemble bytes are
    // listed (the PRAGMA line that ends it included).
    if ((pass_.pragmas.nolist || stmt_.unlisted) && stmt_.bytes.empty()) return;
    char buffer[64];
    std::string head;
    if (!value_column.empty()) {
        std::snprintf(buffer, sizeof buffer, "%-6s%-16s", "", value_column.c_str());
        head = buffer;
    } else if (show_address) {
        std::snprintf(buffer, sizeof buffer, "%04X  %-16s", unsigned(stmt_.pc & 0xFFFF), byte_column(stmt_.bytes, 0).c_str());
        head = buffer;
    } else {
        head = std::string(22, ' ');
    }
    pass_.listing += head + text + "\n";
    for (size_t k = 5; k < stmt_.bytes.size(); k += 5) {
        std::snprintf(buffer, sizeof buffer, "%04X  %s\n", unsigned((stmt_.pc + int64_t(k)) & 0xFFFF),
                      byte_column(stmt_.bytes, k).c_str());
        pass_.listing += buffer;
    }
}

}  // namespace asm_detail
