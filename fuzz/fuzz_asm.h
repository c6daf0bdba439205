// The assembler on one untrusted source text: the libFuzzer target and the
// regression test that replays its findings share this code, so that a saved
// input reproduces exactly what the fuzzer saw. INCLUDE is refused, so no
// input can make the assembler read a file.
//
// Returns what went wrong beyond what the sanitizers see (a result that
// breaks the assembler's own promises), or an empty string. An assembled
// image is also written as S-records and Intel hex and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/tools/hex_reader.h"
#include "tools/asm/assembler.h"
#include "tools/asm/hex_output.h"

inline std::string fuzz_assemble(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    asm_options options;
    options.allow_include = false;
    const asm_result r = asm_assemble(source, "fuzz.asm", options);
    if (r.memory.size() != 0x10000 || r.written.size() != 0x10000) return "image is not 64 KiB";
    if (r.ok != r.errors.empty()) return "ok disagrees with the errors";
    for (const std::string& e : r.errors)
        if (e.rfind("fuzz.asm:", 0) != 0 || e.find(": error: ") == std::string::npos) return "malformed error: " + e;
    if (r.places.size() != r.errors.size()) return "not one place per error";
    for (size_t i = 0; i < r.errors.size(); ++i) {
        const asm_error_place& p = r.places[i];
        if (p.column < 0 || (p.column > 0 && (size_t(p.column) > p.source.size() + 1 || p.length < 1)))
            return "error place off its line: " + r.errors[i];
        if (asm_error_text(r, i).compare(0, r.errors[i].size(), r.errors[i]) != 0) return "error text does not start with the error";
    }
    if (!r.ok) return "";
    if (r.entry < -1 || r.entry > 0xFFFF) return "entry out of range";

    // The bytes assembled, from the first to the last, as the command writes them.
    long first = -1, last = -1;
    for (long a = 0; a < 0x10000; ++a)
        if (r.written[size_t(a)]) {
            if (first < 0) first = a;
            last = a;
        }
    if (first < 0) return "";
    const size_t length = size_t(last + 1 - first);
    const uint8_t* image = &r.memory[size_t(first)];
    const uint16_t entry = uint16_t(r.entry >= 0 ? r.entry : first);
    for (int format = 0; format < 2; ++format) {
        const hex_file f = format == 0 ? read_srec(asm_srec(image, length, uint16_t(first), entry))
                                       : read_ihex(asm_ihex(image, length, uint16_t(first)));
        const char* name = format == 0 ? "S-records: " : "Intel hex: ";
        if (!f.ok) return name + f.problem;
        if (f.bytes.size() != length) return name + std::string("wrong byte count");
        for (const auto& [address, byte] : f.bytes)
            if (address < first || address > last || byte != r.memory[address]) return name + std::string("wrong byte");
        if (format == 0 && f.entry != entry) return "S-records: wrong entry address";
    }
    return "";
}
