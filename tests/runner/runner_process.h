// Runs the afterglow-run program as a separate process for the runner's tests.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace runner_test {

struct run_result {
    int status;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

inline std::string slurp_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs afterglow-run in `dir` with `args`; standard output and error are
// kept beside the folder, so that the folder holds only what the run wrote.
inline run_result run(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const std::filesystem::path out = dir.string() + ".stdout", err = dir.string() + ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(125);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) _exit(125);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(AFTERGLOW_RUNNER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(AFTERGLOW_RUNNER, argv.data());
        _exit(126);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp_text(out), slurp_text(err)};
}

}  // namespace runner_test
