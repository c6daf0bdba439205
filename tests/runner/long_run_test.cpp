// A long run of the built-in ROM against its recorded screen and sound
// hashes: optimisations must leave every screen and every sample as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hardware/bus.h"

namespace {

namespace fs = std::filesystem;

// Runs the runner for 3000 frames with a recorded input script and --hash, then builds a line from
// the FNV-1a 64-bit hash of the linked system_rom, the frame count and the runner's last "hash: "
// output. That line is compared with the golden file's line for the same ROM hash. slurp reads a
// whole file, and run_for_output forks a child that sends its standard output to a file in the
// build tree and execs the runner, while the parent waits and reads the file back.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The child exits 125 if the output file cannot be opened and 126 if execv returns, and status is
// -1 when the child did not exit normally. Standard error is left as it was.
std::string run_for_output(const std::vector<std::string>& args, int& status) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "runner-long-run";
    fs::create_directories(dir);
    const fs::path out = dir / "stdout";
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0) _exit(125);
        dup2(o, 1);
        std::vector<char*> argv{const_cast<char*>(AFTERGLOW_RUNNER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(AFTERGLOW_RUNNER, argv.data());
        _exit(126);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return slurp(out);
}

TEST(RunnerLongRun, ScreensAndSoundMatchTheRecordedRun) {
    uint64_t rom = 14695981039346656037ull;  // FNV-1a 64
    for (uint8_t byte : system_rom) rom = (rom ^ byte) * 1099511628211ull;
    char rom_field[32];
    std::snprintf(rom_field, sizeof rom_field, "rom=%016llx", static_cast<unsigned long long>(rom));

    const std::string source = AFTERGLOW_SOURCE_DIR;
    int status = 0;
    const std::string out =
        run_for_output({"--frames", "3000", "--input", source + "/tests/runner/long_run_input.txt", "--hash"}, status);
    ASSERT_EQ(status, 0);
    const size_t at = out.rfind("hash: ");
    ASSERT_NE(at, std::string::npos) << out;
    // at + 6 skips "hash: ". If no newline follows, the length wraps to a huge value and substr
    // stops at the end of the output.
    const std::string got = std::string(rom_field) + " frames=3000 " + out.substr(at + 6, out.find('\n', at) - at - 6);

    std::istringstream golden(slurp(source + "/tests/runner/long_run.golden"));
    std::string line, recorded;
    // rfind with position 0 tests for a prefix, and a later matching line replaces an earlier one.
    while (std::getline(golden, line))
        if (line.rfind(rom_field, 0) == 0) recorded = line;
    if (recorded.empty()) {
#ifdef AFTERGLOW_OPEN_ROM
        // The open ROM's every image is recorded: a change to it that comes
        // without its line would leave the run unchecked.
        FAIL() << "no run recorded for this image of the open ROM; if its screens and sound are meant to be "
                  "what they were, check that against the last line and add to tests/runner/long_run.golden:\n"
               << got;
#else
        // A system ROM other than the open one may have no recorded line, so the test is skipped
        // and prints the line to add.
        GTEST_SKIP() << "no run recorded for this system ROM; to record it, add to tests/runner/long_run.golden:\n"
                     << got;
#endif
    }
    // On a mismatch the message includes the line that would record the new run.
    EXPECT_EQ(got, recorded) << "the run no longer matches its record; if the change is meant to alter the picture "
                                "or the sound, put this line in tests/runner/long_run.golden:\n"
                             << got;
}

}  // namespace
