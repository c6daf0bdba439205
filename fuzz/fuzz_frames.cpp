// libFuzzer target: an arbitrary ROM image and joystick input run for a few
// frames under AddressSanitizer and UndefinedBehaviorSanitizer. The input
// layout is described in fuzz/fuzz_machine.h.
//
// The CPU prints a line for every undefined opcode and post-byte, and the
// rasterizer one for every segment that starts below the screen; a random
// ROM makes thousands of them. They go to /dev/null here so that the fuzzer
// spends its time emulating, not writing.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    build_persistence_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz_outcome out = fuzz_run(data, size);
    // Faults the sanitizers cannot see: a frame that outran the cycle cap
    // (the front end would stop responding), a sample outside the sound
    // generator's range.
    if (out.max_frame_cycles > FUZZ_FRAME_CYCLE_LIMIT) std::abort();
    if (!out.audio_in_range) std::abort();
    return 0;
}
