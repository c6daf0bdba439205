// libFuzzer target: the headless runner's ROM image loader on arbitrary file
// contents, and the machine started on every image it accepts
// (fuzz/fuzz_runner_files.h says what is checked).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_runner_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_rom_loader(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "ROM loader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
