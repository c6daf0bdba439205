// Directives: a table from each name (and lwasm's other names for it) to
// one small function. Each defines the line's label where lwasm does,
// assembles, and lists the line.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

namespace {

// lwasm's other names for the directives.
std::string canonical(const std::string& op) {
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

}  // namespace

// One character of a string under pragma cescapes, from text[k] (k moves
// past it): C's escapes \a \b \f \n \r \t \v, \xhh, octal \0 to \377,
// and, as lwasm reads them, a backslash for any other escape (the
// character after it dropped) or at the end of the string.
uint8_t asm_escape(const std::string& text, size_t& k, size_t end) {
    if (text[k] != '\\' || k + 1 >= end) return uint8_t(text[k++]);
    const char e = text[k + 1];
    k += 2;
    static const char simple[][2] = {{'a', 7}, {'b', 8}, {'f', 12}, {'n', 10}, {'r', 13}, {'t', 9}, {'v', 11}};
    for (const auto& s : simple)
        if (e == s[0]) return uint8_t(s[1]);
    if (e == 'x') {
        int v = 0, digits = 0;
        while (digits < 2 && k < end && std::isxdigit(static_cast<unsigned char>(text[k]))) {
            const char d = char(std::tolower(static_cast<unsigned char>(text[k++])));
            v = v * 16 + (d <= '9' ? d - '0' : d - 'a' + 10);
            ++digits;
        }
        if (!digits) throw asm_error("syntax error: \\x needs hex digits");
        return uint8_t(v);
    }
    if (e >= '0' && e <= '3') {
        int v = e - '0';
        for (int digits = 1; digits < 3 && k < end && text[k] >= '0' && text[k] <= '7'; ++digits) v = v * 8 + (text[k++] - '0');
        return uint8_t(v);
    }
    return '\\';
}

// Runs the directive `op` names; false when it names none.
bool assembler::directive(const std::string& name, cursor& c) {
    using handler = void (assembler::*)(cursor&);
    static const std::pair<const char*, handler> table[] = {
        {"NAM", &assembler::d_listing_only},  {"TTL", &assembler::d_listing_only},   {"PAG", &assembler::d_listing_only},
        {"SPC", &assembler::d_listing_only},  {"WARNING", &assembler::d_listing_only}, {"ERROR", &assembler::d_error},
        {"PRAGMA", &assembler::d_pragma},     {"*PRAGMA", &assembler::d_pragma},     {"*PRAGMAPUSH", &assembler::d_pragma},
        {"*PRAGMAPOP", &assembler::d_pragma}, {"IFPRAGMA", &assembler::d_unsupported_conditional},
        {"IFOPT", &assembler::d_unsupported_conditional}, {"IFSTR", &assembler::d_unsupported_conditional},
        {"INCLUDEBIN", &assembler::d_includebin}, {"STRUCT", &assembler::d_struct},
        {"MOD", &assembler::d_mod},           {"EMOD", &assembler::d_emod},          {"OS9", &assembler::d_os9},
        {"EQU", &assembler::d_equ},           {"SET", &assembler::d_equ},            {"ORG", &assembler::d_org},
        {"REORG", &assembler::d_reorg},       {"SETDP", &assembler::d_setdp},        {"END", &assembler::d_end},
        {"INCLUDE", &assembler::d_include},   {"RMB", &assembler::d_reserve},        {"RMD", &assembler::d_reserve},
        {"RMQ", &assembler::d_reserve},       {"ZMB", &assembler::d_reserve},        {"ZMD", &assembler::d_reserve},
        {"ZMQ", &assembler::d_reserve},       {"ALIGN", &assembler::d_align},        {"FILL", &assembler::d_fill},
        {"FCB", &assembler::d_values},        {"FDB", &assembler::d_values},         {"FQB", &assembler::d_values},
        {"FCC", &assembler::d_string},        {"FCN", &assembler::d_string},         {"FCS", &assembler::d_string},
    };
    const std::string op = canonical(name);
    for (const auto& [n, run] : table)
        if (op == n) {
            stmt_.op = op;
            (this->*run)(c);
            return true;
        }
    return false;
}

// Listing titles, page breaks and messages: nothing to assemble.
void assembler::d_listing_only(cursor&) {
    define_label(stmt_.label);
    list_statement(!stmt_.label.empty());
}

void assembler::d_error(cursor& c) { throw asm_error("ERROR " + std::string(c.s, c.i)); }

void assembler::d_pragma(cursor& c) {
    define_label(stmt_.label);
    pragma_list(stmt_.op, c);
    list_statement(false);
}

void assembler::d_unsupported_conditional(cursor&) { throw asm_error("directive " + stmt_.op + " is not supported"); }

void assembler::d_equ(cursor& c) {
    if (stmt_.label.empty()) throw asm_error(stmt_.op + " needs a label");
    value v = expression(c);
    expect_end(c);
    define(stmt_.label, v.v, stmt_.op == "SET", v.forward);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "= %s",
                  asm_hex(uint32_t(v.v) & (v.v >= 0 && v.v <= 0xFFFF ? 0xFFFF : 0xFFFFFFFF), 4).c_str());
    list(stmt_.text, false, buffer);
}

void assembler::d_org(cursor& c) {
    value v = expression(c);
    expect_end(c);
    // REORG returns to the address of the line before this ORG line, as
    // lwasm takes it (its start, not its end).
    pass_.reorg_pc = pass_.previous_line_pc;
    // In an OS-9 module ORG moves only the data address, as lwasm does.
    if (pass_.in_module) {
        if (check_range(v, 0, 0xFFFF, "an address")) pass_.data_pc = v.v;
        if (!stmt_.label.empty()) define(stmt_.label, pass_.data_pc, false, v.forward);
        return list_statement(false);
    }
    // An address outside memory would send the next byte outside it too.
    if (check_range(v, 0, 0xFFFF, "an address")) pass_.pc = stmt_.pc = v.v;
    pass_.pc_forward = v.forward;
    define_label(stmt_.label);
    list_statement(true);
}

void assembler::d_reorg(cursor& c) {
    expect_end(c);
    if (pass_.reorg_pc < 0) throw asm_error("REORG without an earlier ORG");
    pass_.pc = stmt_.pc = pass_.reorg_pc;
    define_label(stmt_.label);
    list_statement(true);
}

void assembler::d_setdp(cursor& c) {
    value v = expression(c);
    expect_end(c);
    check_range(v, 0, 0xFF, "a direct page");
    pass_.dp = int(v.v & 0xFF);
    define_label(stmt_.label);
    list_statement(false);
}

void assembler::d_end(cursor& c) {
    define_label(stmt_.label);
    // The operand, when there is one, is where the program starts: the
    // S-record end record carries it.
    if (!c.at_end() && c.peek() != ';') {
        value v = expression(c);
        expect_end(c);
        check_range(v, 0, 0xFFFF, "an address");
        pass_.entry = int32_t(v.v & 0xFFFF);
    }
    // lwasm's END ends the whole assembly, even in an included file; with
    // pragma m80ext it ends only that file.
    if (stmt_.depth > 0 && pass_.pragmas.m80ext) pass_.file_ended = true;
    else pass_.ended = true;
    list_statement(false);
}

// A file name, in quotes or up to the next space.
std::string assembler::file_operand(cursor& c) {
    const std::string& text = c.s;
    std::string name;
    if (c.peek() == '"' || c.peek() == '\'') {
        char q = c.peek();
        size_t close = text.find(q, c.i + 1);
        if (close == std::string::npos) throw asm_error("syntax error: missing closing quote");
        name = text.substr(c.i + 1, close - c.i - 1);
        c.i = close + 1;
    } else {
        size_t start = c.i;
        while (!c.at_end() && !asm_is_space(c.peek()) && c.peek() != ';') ++c.i;
        name = text.substr(start, c.i - start);
    }
    expect_end(c);
    return name;
}

// INCLUDEBIN: a file's bytes, as they are, found as INCLUDE finds files.
void assembler::d_includebin(cursor& c) {
    define_label(stmt_.label);
    const std::string name = file_operand(c);
    if (name.empty()) throw asm_error("INCLUDEBIN needs a file name");
    if (!options_.allow_include) throw asm_error("INCLUDEBIN is not allowed here ('" + name + "')");
    const std::vector<uint8_t>* bytes = find_binary(name);
    if (!bytes) throw asm_error("cannot open binary file '" + name + "'");
    if (bytes->size() > 0x10000)
        throw asm_error("binary file '" + name + "' is " + std::to_string(bytes->size()) + " bytes: more than 64 KiB");
    stmt_.bytes = *bytes;
    flush_bytes();
    list_statement(true);
}

void assembler::d_include(cursor& c) {
    define_label(stmt_.label);
    const std::string name = file_operand(c);
    if (name.empty()) throw asm_error("INCLUDE needs a file name");
    if (stmt_.depth >= 16) throw asm_error("includes nested too deeply");
    if (!options_.allow_include) throw asm_error("INCLUDE is not allowed here ('" + name + "')");
    const source_file* f = find_include(name);
    if (!f) throw asm_error("cannot open include file '" + name + "'");
    list_statement(false);
    const source_file* saved_file = stmt_.file;
    const int saved_line = stmt_.line;
    // An included file is a block of local labels of its own.
    const int saved_context = pass_.context;
    pass_.context = ++pass_.next_context;
    assemble_file(*f, stmt_.depth + 1);
    pass_.context = saved_context;
    stmt_.file = saved_file;
    stmt_.line = saved_line;
}

// RMB, RMD, RMQ reserve; ZMB, ZMD, ZMQ write zeros.
void assembler::d_reserve(cursor& c) {
    const std::string& op = stmt_.op;
    if (!(pass_.in_module && op[0] == 'R')) define_label(stmt_.label);
    value v = expression(c);
    expect_end(c);
    const int unit = op[2] == 'B' ? 1 : op[2] == 'D' ? 2 : 4;
    const bool fits = check_range(v, 0, 0x10000 / unit, unit == 1 ? "a byte count" : "a count");
    const int64_t count = v.known && fits ? v.v * unit : 0;
    if (pass_.in_module && op[0] == 'R') {
        // In an OS-9 module RMB reserves data, not code: its label is an
        // offset in the data area and the code address stays.
        if (!stmt_.label.empty()) define(stmt_.label, pass_.data_pc, false, v.forward);
        pass_.data_pc += count;
        return list_statement(false);
    }
    pass_.pc_forward = pass_.pc_forward || v.forward;
    if (op[0] == 'Z') {
        stmt_.bytes.assign(size_t(count), 0);
        flush_bytes();
    } else {
        stmt_.bytes.clear();
        pass_.pc = stmt_.pc + count;
        if (pass_.pc > 0x10000) error("address beyond $FFFF");
    }
    list_statement(true);
}

void assembler::d_align(cursor& c) {
    define_label(stmt_.label);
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
    int64_t count = (step - stmt_.pc % step) % step;
    stmt_.bytes.assign(size_t(count), uint8_t(f.v));
    flush_bytes();
    list_statement(true);
}

void assembler::d_fill(cursor& c) {
    define_label(stmt_.label);
    value f = expression(c);
    check_range(f, -128, 255, "a byte");
    if (c.peek() != ',') throw asm_error("syntax error: FILL needs a value and a count");
    ++c.i;
    c.skip_spaces();
    value n = expression(c);
    expect_end(c);
    const bool fits = check_range(n, 0, 0x10000, "a byte count");
    stmt_.bytes.assign(n.known && fits ? size_t(n.v) : 0, uint8_t(f.v));
    flush_bytes();
    list_statement(true);
}

void assembler::emit_values(const std::string& op, cursor& c) {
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

void assembler::d_values(cursor& c) {
    define_label(stmt_.label);
    emit_values(stmt_.op, c);
    flush_bytes();
    list_statement(true);
}

// FCC; FCN ends the string with a zero byte, FCS sets bit 7 of its last
// character. Byte values may follow the closing delimiter.
void assembler::d_string(cursor& c) {
    const std::string& op = stmt_.op;
    const std::string& text = c.s;
    define_label(stmt_.label);
    char delimiter = c.peek();
    if (c.at_end() || delimiter == ';') throw asm_error("syntax error: " + op + " needs a delimited string");
    size_t close = text.find(delimiter, c.i + 1);
    if (close == std::string::npos) throw asm_error("syntax error: missing closing delimiter");
    if (pass_.pragmas.cescapes) {
        for (size_t k = c.i + 1; k < close;) emit(asm_escape(text, k, close));
    } else {
        for (size_t k = c.i + 1; k < close; ++k) emit(uint8_t(text[k]));
    }
    if (op == "FCS" && !stmt_.bytes.empty()) stmt_.bytes.back() |= 0x80;
    if (op == "FCN") emit(0);
    c.i = close + 1;
    if (c.peek() == ',') {
        ++c.i;
        emit_values("FCB", c);
    }
    expect_end(c);
    flush_bytes();
    list_statement(true);
}

}  // namespace asm_detail
