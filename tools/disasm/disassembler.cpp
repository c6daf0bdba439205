// Afterglow's MC6809 disassembler. See disassembler.h.
#include "tools/disasm/disassembler.h"

#include <cstdio>
#include <string>

#include "cpu/opcodes.h"

namespace {

// Tracks the bytes of one instruction as they are read: start is its address and length counts the
// bytes taken, so each read goes to start+length, wrapping at 65536, and the final length is what
// disasm_instruction_read returns.
struct decoder {
    disasm_reader read;
    void* context;
    uint16_t start;
    int length = 0;  // bytes consumed so far

    // Each call advances length, so the order of next calls in decode is the byte order of the
    // instruction.
    uint8_t next() { return read(context, uint16_t(start + length++)); }
    uint16_t next16() {
        uint16_t high = next();
        return uint16_t(high << 8 | next());
    }
    uint16_t end() const { return uint16_t(start + length); }
};

// Concatenation by appending (GCC 12 warns falsely about "literal" + string).
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string s;
    ((s += parts), ...);
    return s;
}

std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "$%02X", v & 0xFF);
    return b;
}

std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "$%04X", v & 0xFFFF);
    return b;
}

// The bytes consumed so far as an FCB, for undefined encodings.
std::string fcb(decoder& d, const char* why) {
    // Rereads bytes start to start+length-1 through the reader, so it shows exactly what was
    // consumed before the fault, such as a prefix, an opcode and a post-byte for a bad EXG/TFR
    // register code.
    std::string s = "FCB   ";
    for (int k = 0; k < d.length; ++k) {
        if (k) s += ',';
        s += hex2(d.read(d.context, uint16_t(d.start + k)));
    }
    return cat(s, " ; ", why);
}

const char* register_name(int code) {
    static const char* const names[16] = {"D", "X", "Y", "U", "S", "PC", nullptr, nullptr,
                                          "A", "B", "CC", "DP", nullptr, nullptr, nullptr, nullptr};
    // Codes 6, 7 and 12-15 have no register and give null, which decode turns into an FCB.
    return names[code & 15];
}

// The operand of an indexed instruction; false for an undefined post-byte.
bool indexed_operand(decoder& d, std::string& out) {
    uint8_t post = d.next();
    const char r = "XYUS"[(post >> 5) & 3];
    const std::string reg(1, r);
    if (!(post & 0x80)) {
        // Bit 7 clear is the 5-bit offset form: the low four bits minus bit 4 weighted 16, so
        // post-byte $1F gives 15-16 = -1 and $05 gives 5.
        int offset = (post & 0x0F) - (post & 0x10);
        // 0,R would assemble to the no-offset form ,R.
        out = cat(offset == 0 ? std::string("<<0") : std::to_string(offset), ",", reg);
        return true;
    }
    bool indirect = post & 0x10;
    std::string body;
    switch (post & 0x0F) {
    case 0x0: body = cat(",", reg, "+"); break;
    case 0x1: body = cat(",", reg, "++"); break;
    case 0x2: body = cat(",-", reg); break;
    case 0x3: body = cat(",--", reg); break;
    case 0x4: body = cat(",", reg); break;
    case 0x5: body = cat("B,", reg); break;
    case 0x6: body = cat("A,", reg); break;
    case 0xB: body = cat("D,", reg); break;
    case 0x8: {
        int offset = int8_t(d.next());
        // The assembler takes the shortest fit: force 8 bits where 5 (or, for
        // 0, no offset byte) would do.
        bool shorter = offset == 0 || (!indirect && offset >= -16 && offset <= 15);
        body = cat(shorter ? "<" : "", std::to_string(offset), ",", reg);
        break;
    }
    case 0x9: {
        uint16_t offset = d.next16();
        // A 16-bit offset of 0 to 127 would otherwise assemble to a shorter form, so it is forced
        // with >.
        body = cat(offset <= 127 ? ">" : "", hex4(offset), ",", reg);
        break;
    }
    case 0xC: {
        int offset = int8_t(d.next());
        // PC-relative offsets count from the end of the instruction, so the target is printed
        // rather than the offset.
        body = cat(hex4(uint16_t(d.end() + offset)), ",PCR");
        break;
    }
    case 0xD: {
        uint16_t offset = d.next16();
        uint16_t target = uint16_t(d.end() + offset);
        // Would the one-byte form reach it? Then 16 bits must be forced.
        int short_offset = int16_t(uint16_t(target - uint16_t(d.end() - 1)));
        body = cat(short_offset >= -128 && short_offset <= 127 ? ">" : "", hex4(target), ",PCR");
        break;
    }
    case 0xF:
        // Of the encodings with low nibble $F, only $9F, the extended indirect form, is decoded;
        // the others, and the low nibbles 7, A and E, report an undefined post-byte.
        if (post == 0x9F) {
            out = cat("[", hex4(d.next16()), "]");
            return true;
        }
        return false;
    default: return false;
    }
    out = indirect ? cat("[", body, "]") : body;
    return true;
}

std::string register_list(uint8_t mask, bool on_s) {
    if (mask == 0) return "#$00";
    static const std::pair<int, const char*> order[] = {{0x01, "CC"}, {0x02, "A"},  {0x04, "B"},  {0x08, "DP"},
                                                        {0x10, "X"},  {0x20, "Y"},  {0x40, nullptr}, {0x80, "PC"}};
    std::string s;
    for (auto& [bit, name] : order) {
        if (!(mask & bit)) continue;
        if (!s.empty()) s += ',';
        // Bit $40 is the other stack pointer: U when pushing onto S, and S when pushing onto U.
        s += name ? name : (on_s ? "U" : "S");
    }
    return s;
}

std::string decode(decoder& d) {
    uint8_t op = d.next();
    int page = 0;
    const opcode_info* info = &opcode_page0[op];
    if (info->mode == opcode_mode::prefix) {
        // $10 selects page 1, and any other prefix selects page 2.
        page = op == 0x10 ? 1 : 2;
        op = d.next();
        info = &opcode_lookup(page, op);
        if (info->mode == opcode_mode::undefined)
            return fcb(d, page == 1 ? "undefined page-1 opcode" : "undefined page-2 opcode");
    }
    std::string m = info->mnemonic;
    auto with = [&](const std::string& operand) {
        char b[8];
        // Pads the mnemonic to five columns and a space, so operands line up.
        std::snprintf(b, sizeof b, "%-5s ", m.c_str());
        return cat(b, operand);
    };
    switch (info->mode) {
    case opcode_mode::undefined: return fcb(d, "undefined opcode");
    case opcode_mode::prefix:
    case opcode_mode::inherent: return m;
    case opcode_mode::immediate8: return with(cat("#", hex2(d.next())));
    case opcode_mode::immediate16: return with(cat("#", hex4(d.next16())));
    case opcode_mode::direct: return with(cat("<", hex2(d.next())));
    case opcode_mode::extended: {
        uint16_t address = d.next16();
        // An address below $100 would assemble as direct, so it is forced to extended with >.
        return with(cat(address <= 0xFF ? ">" : "", hex4(address)));
    }
    case opcode_mode::indexed: {
        std::string operand;
        if (!indexed_operand(d, operand)) return fcb(d, "undefined post-byte");
        return with(operand);
    }
    case opcode_mode::relative8: {
        int offset = int8_t(d.next());
        return with(hex4(uint16_t(d.end() + offset)));
    }
    case opcode_mode::relative16: {
        uint16_t offset = d.next16();
        return with(hex4(uint16_t(d.end() + offset)));
    }
    case opcode_mode::register_pair: {
        uint8_t post = d.next();
        const char* first = register_name(post >> 4);
        const char* second = register_name(post);
        if (!first || !second) return fcb(d, cat(m, " with an illegal register code").c_str());
        return with(cat(first, ",", second));
    }
    case opcode_mode::register_list_s: return with(register_list(d.next(), true));
    case opcode_mode::register_list_u: return with(register_list(d.next(), false));
    }
    return m;
}

// The array form of the reader: context is the 65536-byte image, and a uint16_t address cannot run
// past it.
uint8_t read_array(void* context, uint16_t address) { return static_cast<const uint8_t*>(context)[address]; }

}  // namespace

int disasm_instruction_read(disasm_reader read, void* context, uint16_t pc, char* text, size_t size) {
    decoder d{read, context, pc};
    std::string s = decode(d);
    // text may be null, or size 0, to ask only for the length; decoding runs either way, so
    // d.length is known.
    if (text && size) std::snprintf(text, size, "%s", s.c_str());
    return d.length;
}

int disasm_instruction(const uint8_t* memory, uint16_t pc, char* text, size_t size) {
    // The const_cast only fits the void* context of the reader; read_array reads through a const
    // pointer.
    return disasm_instruction_read(read_array, const_cast<uint8_t*>(memory), pc, text, size);
}
