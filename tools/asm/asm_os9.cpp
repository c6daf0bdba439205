// lwasm's OS-9 target (--format=os9): MOD writes a module header (its
// parity byte included) at address 0, EMOD the module's CRC, OS9 a system
// call; between them RMB and ORG move the data address only.
#include <algorithm>

#include "tools/asm/asm_internal.h"

namespace asm_detail {

namespace {

// The module CRC as OS-9 checks it: 24 bits, polynomial $800063, from
// $FFFFFF, stored complemented.
uint32_t module_crc(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFF;
    for (size_t k = 0; k < size; ++k) {
        crc ^= uint32_t(bytes[k]) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000) crc ^= 0x800063;
        }
        crc &= 0xFFFFFF;
    }
    return crc ^ 0xFFFFFF;
}

}  // namespace

void assembler::os9_only() {
    if (!options_.os9) throw asm_error("directive " + stmt_.op + " is only for OS-9 modules (--format=os9)");
}

// MOD size,name,type,attributes,exec,data: the header, at address 0.
void assembler::d_mod(cursor& c) {
    os9_only();
    if (pass_.in_module) throw asm_error("MOD inside a module (EMOD missing)");
    std::vector<value> v;
    expression_list(c, [&](const value& x) { v.push_back(x); });
    if (v.size() != 6) throw asm_error("syntax error: MOD needs size,name,type,attributes,exec,data");
    pass_.pc = stmt_.pc = 0;
    pass_.data_pc = 0;
    define_label(stmt_.label);
    emit16(0x87CD);
    emit16(v[0].v);
    emit16(v[1].v);
    emit(uint8_t(v[2].v));
    emit(uint8_t(v[3].v));
    uint8_t parity = 0;
    for (uint8_t b : stmt_.bytes) parity ^= b;
    emit(uint8_t(~parity));
    emit16(v[4].v);
    emit16(v[5].v);
    pass_.in_module = true;
    flush_bytes();
    list_statement(true);
}

// EMOD: the CRC of the module's bytes so far.
void assembler::d_emod(cursor& c) {
    os9_only();
    expect_end(c);
    if (!pass_.in_module) throw asm_error("EMOD without MOD");
    define_label(stmt_.label);
    const size_t size = size_t(std::min<int64_t>(stmt_.pc, 0x10000));
    const uint32_t crc = module_crc(pass_.memory.data(), size);
    emit(uint8_t(crc >> 16));
    emit(uint8_t(crc >> 8));
    emit(uint8_t(crc));
    pass_.in_module = false;
    flush_bytes();
    list_statement(true);
}

// OS9 call: SWI2 and the call's number.
void assembler::d_os9(cursor& c) {
    os9_only();
    define_label(stmt_.label);
    value v = expression(c);
    expect_end(c);
    check_range(v, 0, 255, "a byte");
    emit16(0x103F);
    emit(uint8_t(v.v));
    flush_bytes();
    list_statement(true);
}

}  // namespace asm_detail
