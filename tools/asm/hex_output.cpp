// S-records and Intel hex. See hex_output.h.
#include "tools/asm/hex_output.h"

namespace {

constexpr size_t BYTES_PER_RECORD = 16;

void put_hex(std::string& out, uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// S-record: "S" type, count (address + data + checksum bytes), address,
// data, and the ones' complement of the low byte of the sum of count,
// address and data.
void srec_record(std::string& out, char type, uint16_t address, const uint8_t* data, size_t n) {
    const uint8_t count = uint8_t(n + 3);
    unsigned sum = count + (address >> 8) + (address & 0xFF);
    out += 'S';
    out += type;
    put_hex(out, count);
    put_hex(out, uint8_t(address >> 8));
    put_hex(out, uint8_t(address));
    for (size_t k = 0; k < n; ++k) {
        put_hex(out, data[k]);
        sum += data[k];
    }
    put_hex(out, uint8_t(~sum));
    out += '\n';
}

// Intel hex: ":" count, address, type, data, and the two's complement of
// the low byte of the sum of all of them.
void ihex_record(std::string& out, uint8_t type, uint16_t address, const uint8_t* data, size_t n) {
    unsigned sum = unsigned(n) + (address >> 8) + (address & 0xFF) + type;
    out += ':';
    put_hex(out, uint8_t(n));
    put_hex(out, uint8_t(address >> 8));
    put_hex(out, uint8_t(address));
    put_hex(out, type);
    for (size_t k = 0; k < n; ++k) {
        put_hex(out, data[k]);
        sum += data[k];
    }
    put_hex(out, uint8_t(-sum));
    out += '\n';
}

}  // namespace

bool asm_parse_format(const std::string& name, asm_format& format) {
    if (name == "raw") format = asm_format::raw;
    else if (name == "srec") format = asm_format::srec;
    else if (name == "ihex") format = asm_format::ihex;
    else if (name == "decb") format = asm_format::decb;
    else if (name == "os9") format = asm_format::os9;
    else return false;
    return true;
}

std::string asm_srec(const uint8_t* bytes, size_t size, uint16_t address, uint16_t entry) {
    std::string out;
    for (size_t k = 0; k < size; k += BYTES_PER_RECORD) {
        const size_t n = size - k < BYTES_PER_RECORD ? size - k : BYTES_PER_RECORD;
        srec_record(out, '1', uint16_t(address + k), bytes + k, n);
    }
    srec_record(out, '9', entry, nullptr, 0);
    return out;
}

std::string asm_ihex(const uint8_t* bytes, size_t size, uint16_t address) {
    std::string out;
    for (size_t k = 0; k < size; k += BYTES_PER_RECORD) {
        const size_t n = size - k < BYTES_PER_RECORD ? size - k : BYTES_PER_RECORD;
        ihex_record(out, 0x00, uint16_t(address + k), bytes + k, n);
    }
    ihex_record(out, 0x01, 0, nullptr, 0);
    return out;
}

std::vector<uint8_t> asm_decb(const uint8_t* memory, const std::vector<std::pair<uint16_t, size_t>>& runs, uint16_t entry) {
    std::vector<uint8_t> out;
    for (auto [address, length] : runs) {
        // A header's length field holds at most $FFFF bytes.
        while (length > 0) {
            const size_t n = length < 0xFFFF ? length : 0xFFFF;
            out.insert(out.end(), {0x00, uint8_t(n >> 8), uint8_t(n), uint8_t(address >> 8), uint8_t(address)});
            out.insert(out.end(), memory + address, memory + address + n);
            address = uint16_t(address + n);
            length -= n;
        }
    }
    out.insert(out.end(), {0xFF, 0x00, 0x00, uint8_t(entry >> 8), uint8_t(entry)});
    return out;
}
