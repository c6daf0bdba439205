// Memory operands: immediate, direct or extended (with < > and lwasm's `*`
// forcing a size), and the indexed post-byte in all its forms.
#include <cctype>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

// The part of an operand before the comma (or all of a direct/extended one).
struct assembler::operand {
    bool indirect = false;
    int force = 0;  // 5, 8 or 16 for indexed offsets; 8 = direct, 16 = extended otherwise
    int accumulator = 0;
    bool has_offset = false;
    bool written_zero = false;  // the offset is written as the digit 0
    value offset;
};

void assembler::memory_operand(const std::string& op, const mnemonic_entry& e, cursor& c) {
    if (c.peek() == '#') return immediate(op, e, c);
    if (c.at_end() || c.peek() == ';') {
        mark(stmt_.op_begin, stmt_.op_end);
        throw asm_error("syntax error: " + op + " needs an operand");
    }
    operand o;
    o.indirect = c.peek() == '[';
    if (o.indirect) {
        ++c.i;
        c.skip_spaces();
    }
    if (c.peek() != ',') read_offset(o, c);
    if (c.peek() != ',') return direct_or_extended(op, e, o, c);
    ++c.i;
    indexed(op, e, o, c);
}

void assembler::immediate(const std::string& op, const mnemonic_entry& e, cursor& c) {
    if (e.code[m_immediate] < 0) bad_mode(op);
    ++c.i;
    stmt_.wide_immediate = e.immediate16;
    value v = expression(c);
    stmt_.wide_immediate = false;
    expect_end(c);
    emit_opcode(e.code[m_immediate]);
    if (e.immediate16) {
        check_range(v, -32768, 65535, "16 bits");
        emit16(v.v);
    } else {
        check_range(v, -128, 255, "8 bits");
        emit(uint8_t(v.v));
    }
}

// The offset part: an accumulator, or a (forced) expression.
void assembler::read_offset(operand& o, cursor& c) {
    size_t save = c.i;
    std::string r = asm_read_register(c);
    if ((r == "A" || r == "B" || r == "D") && c.peek() == ',') {
        o.accumulator = r == "A" ? 0x86 : r == "B" ? 0x85 : 0x8B;
        return;
    }
    c.i = save;
    // lwasm also reads `*` before a name, a number or another `*`, `+` or
    // `-` as "direct" (the asxxxx spelling of `<`): LDA *$12, and so
    // JMP *+3 is a direct jump to $03.
    const char after = c.peek(1);
    if (!o.indirect && c.peek() == '*' &&
        (std::isalnum(static_cast<unsigned char>(after)) || after == '_' || after == '.' || after == '?' || after == '@' ||
         after == '*' || after == '+' || after == '-')) {
        ++c.i;
        o.offset = expression(c);
        if (c.peek() == ',') c.i = save;  // an indexed offset after all
        else o.force = 8, o.has_offset = true;
    } else if (!o.indirect && c.peek() == '*' && (after == '\0' || asm_is_space(after) || after == ';')) {
        // `*` alone: lwasm makes this address direct too.
        ++c.i;
        o.offset = {stmt_.pc, true, pass_.pc_forward};
        o.force = 8, o.has_offset = true;
    }
    if (o.has_offset) return;
    if (c.peek() == '<' && c.peek(1) == '<') o.force = 5, c.i += 2;
    else if (c.peek() == '<') o.force = 8, ++c.i;
    else if (c.peek() == '>') o.force = 16, ++c.i;
    o.written_zero = c.peek() == '0' && c.peek(1) == ',';
    o.offset = expression(c);
    o.has_offset = true;
}

// Direct, extended or extended indirect.
void assembler::direct_or_extended(const std::string& op, const mnemonic_entry& e, const operand& o, cursor& c) {
    const int* code = e.code;
    if (o.indirect) {
        c.skip_spaces();
        mark(c.i, c.i + 1);
        if (c.peek() != ']') throw asm_error("syntax error: missing ']'");
        ++c.i;
        expect_end(c);
        if (code[m_indexed] < 0 || o.force == 8 || o.force == 5) bad_mode(op);
        check_range(o.offset, 0, 0xFFFF, "an address");
        form(0);
        emit_opcode(code[m_indexed]);
        emit(0x9F);
        emit16(o.offset.v);
        return;
    }
    expect_end(c);
    if (o.force == 5) bad_mode(op);
    bool can_direct = code[m_direct] >= 0, can_extended = code[m_extended] >= 0;
    if (!can_direct && !can_extended) bad_mode(op);
    if (o.force == 8) {
        // Forced direct takes the address's low byte whatever its page, as
        // lwasm does.
        if (!can_direct) bad_mode(op);
        check_range(o.offset, 0, 0xFFFF, "an address");
        form(0);
        emit_opcode(code[m_direct]);
        emit(uint8_t(o.offset.v));
        return;
    }
    check_range(o.offset, 0, 0xFFFF, "an address");
    // A forward reference is extended (lwasm's forwardrefmax); otherwise
    // direct when the address is in the SETDP page.
    int needed = (o.force == 16 || !can_direct || (o.offset.forward && pass_.pragmas.forwardrefmax) ||
                  (o.offset.known && ((o.offset.v >> 8) & 0xFF) != pass_.dp))
                     ? 1
                     : 0;
    if (!can_extended) needed = 0;
    if (form(needed) == 0) {
        emit_opcode(code[m_direct]);
        emit(uint8_t(o.offset.v));
    } else {
        emit_opcode(code[m_extended]);
        emit16(o.offset.v);
    }
}

// After the comma: [-[-]]R[+[+]], with the offset read before it.
void assembler::indexed(const std::string& op, const mnemonic_entry& e, operand& o, cursor& c) {
    const int opcode = e.code[m_indexed];
    if (opcode < 0) bad_mode(op);
    int pre_dec = 0;
    if (c.peek() == '-') {
        pre_dec = 1;
        ++c.i;
        if (c.peek() == '-') pre_dec = 2, ++c.i;
    }
    const size_t register_at = c.i;
    std::string r = asm_read_register(c);
    int rbits = r == "X" ? 0x00 : r == "Y" ? 0x20 : r == "U" ? 0x40 : r == "S" ? 0x60 : -1;
    if (rbits < 0 && r != "PCR" && r != "PC") {
        size_t end = register_at;
        while (end < c.s.size() && (asm_is_symbol_char(c.s[end]) || end == register_at) && !asm_is_space(c.s[end])) ++end;
        mark(register_at, end);
    }
    bool pcr = r == "PCR" || r == "PC";
    if (r == "PC" && pass_.pragmas.pcaspcr) r = "PCR";
    if (rbits < 0 && !pcr) throw asm_error("syntax error: index register expected");
    int post_inc = 0;
    if (c.peek() == '+') {
        post_inc = 1;
        ++c.i;
        if (c.peek() == '+') post_inc = 2, ++c.i;
    }
    if (o.indirect) {
        mark(c.i, c.i + 1);
        if (c.peek() != ']') throw asm_error("syntax error: missing ']'");
        ++c.i;
    }
    expect_end(c);
    const int indirect_bit = o.indirect ? 0x10 : 0;
    if (pre_dec || post_inc) {
        if (o.has_offset || o.accumulator || pcr || (pre_dec && post_inc)) bad_mode(op);
        int post = 0x80 | rbits | (post_inc == 1 ? 0x00 : post_inc == 2 ? 0x01 : pre_dec == 1 ? 0x02 : 0x03);
        emit_opcode(opcode);
        emit(uint8_t(post | indirect_bit));
    } else if (o.accumulator) {
        if (pcr) bad_mode(op);
        emit_opcode(opcode);
        emit(uint8_t(o.accumulator | rbits | indirect_bit));
    } else if (pcr) {
        pc_relative(op, opcode, o, r);
    } else if (!o.has_offset) {
        emit_opcode(opcode);
        emit(uint8_t(0x84 | rbits | indirect_bit));
    } else {
        constant_offset(op, opcode, o, rbits);
    }
}

// n,PCR counts from the end of the instruction; n,PC takes the offset as
// written.
void assembler::pc_relative(const std::string& op, int opcode, const operand& o, const std::string& r) {
    if (o.force == 5) bad_mode(op);
    const int prefix_length = opcode >> 8 ? 2 : 1;
    const int indirect_bit = o.indirect ? 0x10 : 0;
    auto relative = [&](int offset_bytes) {
        return r == "PCR" ? o.offset.v - (stmt_.pc + prefix_length + 1 + offset_bytes) : o.offset.v;
    };
    // As lwasm sizes it: an offset to a label further down takes 16 bits
    // unless `<` forces 8, since its distance is not known when the
    // instruction is met; one to a label already defined takes the
    // shortest that holds it.
    int needed = o.force == 16 ? 1 : 0;
    if (o.force == 0 && o.offset.forward) needed = 1;
    if (o.force == 0 && o.offset.known) {
        int64_t d = relative(1);
        if (d < -128 || d > 127) needed = 1;
    }
    if (o.force == 8) needed = 0;
    int f = o.force == 8 ? (form(0), 0) : form(needed);
    emit_opcode(opcode);
    if (f == 0) {
        int64_t d = relative(1);
        if (o.offset.known && (d < -128 || d > 127)) {
            if (r == "PCR") error("value out of range: offset " + std::to_string(d) + " does not fit in 8 bits");
            else check_range({d, true}, -128, 255, "8 bits");
        }
        emit(uint8_t(0x8C | indirect_bit));
        emit(uint8_t(d));
    } else {
        int64_t d = relative(2);
        if (r == "PCR") d = ((d & 0xFFFF) ^ 0x8000) - 0x8000;
        else check_range({d, o.offset.known}, -32768, 65535, "16 bits");
        emit(uint8_t(0x8D | indirect_bit));
        emit16(d);
    }
}

// Constant offset: shortest fit unless forced, and 16 bits for a forward
// reference (lwasm's forwardrefmax). Class 0 = no offset byte (,R or
// 5-bit), 1 = 8-bit, 2 = 16-bit. A zero offset is the no-offset form
// (lwasm's index0tonone) unless written as the digit 0, which lwasm keeps
// as a 5-bit (indirect: 8-bit) zero.
void assembler::constant_offset(const std::string& op, int opcode, const operand& o, int rbits) {
    const bool zero_as_offset = o.written_zero || !pass_.pragmas.index0tonone;
    const int indirect_bit = o.indirect ? 0x10 : 0;
    const value& offset = o.offset;
    int needed = 0;
    if (o.force == 5) {
        if (o.indirect) bad_mode(op);
        check_range(offset, -16, 15, "5 bits");
    } else if (o.force == 8) {
        check_range(offset, -128, 127, "8 bits");
        needed = 1;
    } else if (o.force == 16 || (offset.forward && pass_.pragmas.forwardrefmax)) {
        check_range(offset, -32768, 65535, "16 bits");
        needed = 2;
    } else if (offset.known) {
        check_range(offset, -32768, 65535, "16 bits");
        int64_t v = offset.v;
        if (v == 0 && !zero_as_offset) needed = 0;
        else if (!o.indirect && v >= -16 && v <= 15) needed = 0;
        else if (v >= -128 && v <= 127) needed = 1;
        else needed = 2;
    }
    int f = o.force == 5 ? (form(0), 0) : form(needed);
    emit_opcode(opcode);
    if (f == 0) {
        if (o.force != 5 && offset.v == 0 && !zero_as_offset) emit(uint8_t(0x84 | rbits | indirect_bit));
        else emit(uint8_t(rbits | (offset.v & 0x1F)));
    } else if (f == 1) {
        emit(uint8_t(0x88 | rbits | indirect_bit));
        emit(uint8_t(offset.v));
    } else {
        emit(uint8_t(0x89 | rbits | indirect_bit));
        emit16(offset.v);
    }
}

}  // namespace asm_detail
