// libFuzzer target: the save-state loader on arbitrary bytes
// (fuzz/fuzz_state.h says what is checked).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_state_loader(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "state loader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
