// libFuzzer target: the headless runner's input script parser on arbitrary
// text (fuzz/fuzz_runner_files.h says what is checked).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_runner_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzz_input_script(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "input script: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
