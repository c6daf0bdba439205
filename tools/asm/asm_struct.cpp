// STRUCT ... ENDSTRUCT as lwasm takes it: members reserved with RMB, RMD,
// RMQ or another structure's name; `name.member` is each member's offset,
// sizeof{name} the size. A structure's name used as an operation reserves
// one (no bytes written) and defines label.member for each member.
#include "tools/asm/asm_internal.h"

namespace asm_detail {

void assembler::d_struct(cursor& c) {
    expect_end(c);
    if (stmt_.label.empty()) throw asm_error("STRUCT needs a name in the label field");
    const std::string key = asm_upper(stmt_.label);
    if (asm_mnemonics().count(key)) throw asm_error("structure '" + stmt_.label + "' has the name of an instruction");
    if (pass_.structs.count(key)) throw asm_error("duplicate structure '" + stmt_.label + "'");
    struct_def& s = pass_.structs[key];
    s.name = stmt_.label;
    s.file = stmt_.file->name;
    s.line = stmt_.line;
    s.place = operation_place();
    pass_.in_struct = key;
    list_statement(false);
}

// Defines prefix.member (at base + its offset) and sizeof{prefix.member}
// for the members of `s`; inside a STRUCT (`into`) they become members of
// the one being defined too.
void assembler::place_struct(const struct_def& s, const std::string& prefix, int64_t base, struct_def* into) {
    for (const auto& [member, offset] : s.members) {
        define(prefix + "." + member, base + offset, false, false);
        if (into) into->members.emplace_back(stmt_.label + "." + member, base + offset);
    }
    for (const auto& [member, size] : s.sized) {
        define("sizeof{" + prefix + "." + member + "}", size, false, false);
        if (into) into->sized.emplace_back(stmt_.label + "." + member, size);
    }
}

// A line inside STRUCT ... ENDSTRUCT; false when no structure is being
// defined (and the line is no ENDSTRUCT).
bool assembler::struct_line(cursor& c) {
    const std::string& op = stmt_.op;
    const bool end = op == "ENDSTRUCT" || op == "ENDS";
    if (pass_.in_struct.empty()) {
        if (end) throw asm_error(op + " without STRUCT");
        return false;
    }
    struct_def& s = pass_.structs[pass_.in_struct];
    const std::string& label = stmt_.label;
    if (end) {
        expect_end(c);
        define("sizeof{" + s.name + "}", s.size, false, false);
        pass_.in_struct.clear();
    } else if (op == "RMB" || op == "RMD" || op == "RMQ" || op == ".BLKB" || op == ".DS" || op == ".RS" || op == "RMW") {
        value v = expression(c);
        expect_end(c);
        check_range(v, 0, 0x10000, "a byte count");
        const int unit = op == "RMD" || op == "RMW" ? 2 : op == "RMQ" ? 4 : 1;
        if (!label.empty()) {
            define(s.name + "." + label, s.size, false, false);
            s.members.emplace_back(label, s.size);
        }
        s.size += (v.known ? v.v : 0) * unit;
    } else if (auto inner = pass_.structs.find(op); inner != pass_.structs.end() && inner->first != pass_.in_struct) {
        if (label.empty()) throw asm_error("a structure member needs a name in the label field");
        const struct_def member = inner->second;
        define(s.name + "." + label, s.size, false, false);
        define("sizeof{" + s.name + "." + label + "}", member.size, false, false);
        s.members.emplace_back(label, s.size);
        s.sized.emplace_back(label, member.size);
        place_struct(member, s.name + "." + label, s.size, &s);
        s.size += member.size;
    } else if (!op.empty()) {
        throw asm_error("only RMB, RMD, RMQ and structure names go inside STRUCT, not " + op);
    }
    list_statement(false);
    return true;
}

}  // namespace asm_detail
