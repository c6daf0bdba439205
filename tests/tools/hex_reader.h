// A small reader of Motorola S-records and Intel hex, written from the
// formats' descriptions and not from the assembler's writer, so that the
// tests (and the assembler's fuzz target) can check what the writer produced:
// every record well formed, every checksum right, the end record last.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

struct hex_file {
    bool ok = false;                  // every record valid and the end record last
    std::string problem;              // what is wrong, when not ok
    std::map<uint16_t, uint8_t> bytes;  // address -> data byte
    int data_records = 0;
    int max_record_bytes = 0;         // the longest data record
    int entry = -1;                   // the S9 record's address
};

inline int hex_reader_byte(const std::string& line, size_t at) {
    if (at + 2 > line.size()) return -1;
    int v = 0;
    for (size_t k = at; k < at + 2; ++k) {
        const char c = line[k];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

inline hex_file hex_fail(hex_file f, const std::string& why) {
    f.ok = false;
    f.problem = why;
    return f;
}

// S19: S1 data records, one S9 end record last; the checksum is the ones'
// complement of the sum of the count, address and data bytes.
inline hex_file read_srec(const std::string& text) {
    hex_file f;
    std::istringstream in(text);
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended) return hex_fail(f, "a record after S9: " + line);
        if (line.size() < 4 || line[0] != 'S') return hex_fail(f, "not a record: " + line);
        const int count = hex_reader_byte(line, 2);
        if (count < 3 || line.size() != 4 + 2 * size_t(count)) return hex_fail(f, "wrong length: " + line);
        int sum = count;
        for (int k = 0; k < count; ++k) {
            const int b = hex_reader_byte(line, 4 + 2 * size_t(k));
            if (b < 0) return hex_fail(f, "not hex: " + line);
            if (k < count - 1) sum += b;
            else if (((~sum) & 0xFF) != b) return hex_fail(f, "bad checksum: " + line);
        }
        const int address = hex_reader_byte(line, 4) << 8 | hex_reader_byte(line, 6);
        if (line[1] == '1') {
            for (int k = 0; k < count - 3; ++k) f.bytes[uint16_t(address + k)] = uint8_t(hex_reader_byte(line, 8 + 2 * size_t(k)));
            ++f.data_records;
            if (count - 3 > f.max_record_bytes) f.max_record_bytes = count - 3;
        } else if (line[1] == '9') {
            if (count != 3) return hex_fail(f, "S9 with data: " + line);
            f.entry = address;
            ended = true;
        } else {
            return hex_fail(f, "unexpected record type: " + line);
        }
    }
    if (!ended) return hex_fail(f, "no S9 record");
    f.ok = true;
    return f;
}

// Intel hex: ':' count address type data checksum, the checksum making the
// sum of all the record's bytes 0 modulo 256; type 00 data, 01 end of file.
inline hex_file read_ihex(const std::string& text) {
    hex_file f;
    std::istringstream in(text);
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended) return hex_fail(f, "a record after the end record: " + line);
        if (line.size() < 11 || line[0] != ':') return hex_fail(f, "not a record: " + line);
        const int count = hex_reader_byte(line, 1);
        if (count < 0 || line.size() != 11 + 2 * size_t(count)) return hex_fail(f, "wrong length: " + line);
        int sum = 0;
        for (size_t k = 0; k < 5 + size_t(count); ++k) {
            const int b = hex_reader_byte(line, 1 + 2 * k);
            if (b < 0) return hex_fail(f, "not hex: " + line);
            sum += b;
        }
        if (sum & 0xFF) return hex_fail(f, "bad checksum: " + line);
        const int address = hex_reader_byte(line, 3) << 8 | hex_reader_byte(line, 5);
        const int type = hex_reader_byte(line, 7);
        if (type == 0) {
            for (int k = 0; k < count; ++k) f.bytes[uint16_t(address + k)] = uint8_t(hex_reader_byte(line, 9 + 2 * size_t(k)));
            ++f.data_records;
            if (count > f.max_record_bytes) f.max_record_bytes = count;
        } else if (type == 1) {
            if (count != 0 || address != 0) return hex_fail(f, "end record with data: " + line);
            ended = true;
        } else {
            return hex_fail(f, "unexpected record type: " + line);
        }
    }
    if (!ended) return hex_fail(f, "no end record");
    f.ok = true;
    return f;
}
