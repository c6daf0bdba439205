// libFuzzer target: the assembler on arbitrary source text, with its image
// written as S-records and Intel hex and read back (fuzz/fuzz_asm.h says
// what is checked).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_asm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_assemble(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "assembler: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
