// Assembling the tests' own ROM sources, with tests/ on the INCLUDE path for
// the frame wait and reset vector they share (tests/frame_wait.asm).
#pragma once

#include <string>

#include "tools/asm/assembler.h"

inline asm_result test_rom_assemble(const std::string& source, const std::string& name) {
    asm_options options;
    options.include_dirs = {AFTERGLOW_SOURCE_DIR "/tests"};
    return asm_assemble(source, name, options);
}
