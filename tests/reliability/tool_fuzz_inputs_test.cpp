// Every input kept under fuzz/regressions/ runs as its fuzz target ran it:
// the assembler on source text, the runner's input script parser, the ROM
// image loader and the save-state loader (fuzz/fuzz_asm.h, fuzz/fuzz_runner_files.h). These are the
// inputs that once broke a reader, and hand-made hostile ones; under the
// sanitizer build a fault in any of them fails here. No clang is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_asm.h"
#include "fuzz/fuzz_runner_files.h"
#include "fuzz/fuzz_state.h"

namespace {

struct fuzz_target_case {
    const char* name;  // the folder under fuzz/regressions/
    std::string (*run)(const uint8_t* data, size_t size);
};

std::vector<std::filesystem::path> saved_inputs(const std::string& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(AFTERGLOW_SOURCE_DIR "/fuzz/regressions/" + folder))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(ToolFuzzInputs, EachSavedInputKeepsTheReadersPromises) {
    const fuzz_target_case targets[] = {
        {"asm", fuzz_assemble},
        {"input-script", fuzz_input_script},
        {"rom-loader", fuzz_rom_loader},
        {"state-loader", fuzz_state_loader},
    };
    for (const fuzz_target_case& t : targets) {
        SCOPED_TRACE(t.name);
        const std::vector<std::filesystem::path> inputs = saved_inputs(t.name);
        ASSERT_FALSE(inputs.empty()) << "no inputs in fuzz/regressions/" << t.name;
        for (const auto& path : inputs) {
            SCOPED_TRACE(path.filename().string());
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(t.run(data.data(), data.size()), "");
        }
    }
}

}  // namespace
