// Every input kept in tests/reliability/inputs/ runs as the fuzzer ran it
// (fuzz/fuzz_machine.h): the inputs that once crashed the emulator or broke
// one of its limits, and hand-made hostile ones. Under the sanitizer build a
// fault in any of them fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "tests/reliability/stdout_capture.h"

namespace {

std::vector<std::filesystem::path> saved_inputs() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(AFTERGLOW_SOURCE_DIR "/tests/reliability/inputs"))
        if (entry.is_regular_file() && entry.path().extension() == ".bin") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FuzzInputs, EachSavedInputRunsWithinTheMachinesLimits) {
    build_persistence_tables();
    const std::vector<std::filesystem::path> inputs = saved_inputs();
    ASSERT_FALSE(inputs.empty()) << "no inputs in tests/reliability/inputs";
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(data.empty());
        stdout_capture capture;
        const fuzz_outcome out = fuzz_run(data.data(), data.size());
        capture.finish();
        EXPECT_EQ(out.frames, static_cast<int>(fuzz_frame_inputs(data.data(), data.size()).size()));
        EXPECT_LE(out.max_frame_cycles, FUZZ_FRAME_CYCLE_LIMIT);
        EXPECT_TRUE(out.audio_in_range);
    }
}

}  // namespace
