// The runner's output files: temporary name then rename; the hashes.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/file_replace.h"
#include "platform/platform.h"
#include "tools/runner/runner.h"

bool runner_file_open(runner_file& file, const std::string& path, std::string& error) {
    file.path = path;
    // The temporary name adds the process id, e.g. "shot.png" written by process 4321 goes to
    // "shot.png.4321.tmp", so runs in different processes never share a temporary file.
    file.temp = path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    file.stream = std::fopen(file.temp.c_str(), "wb");
    if (!file.stream) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool runner_file_commit(runner_file& file, std::string& error) {
    // A stream that was never opened, or was already committed or discarded, counts as success.
    if (!file.stream) return true;
    const bool written = std::ferror(file.stream) == 0;
    // errno is saved before fclose because fclose may change it; a write error reports the saved
    // value, a close error reports errno as fclose left it.
    const int saved = errno;
    const bool closed = std::fclose(file.stream) == 0;
    // Cleared before any return so that a later commit or discard never closes the stream twice.
    file.stream = nullptr;
    if (!written || !closed) {
        error = "cannot write " + file.path + ": " + std::strerror(written ? errno : saved);
        // On failure the final path is left as it was, and only the temporary file is removed.
        std::remove(file.temp.c_str());
        return false;
    }
    if (!file_replace(file.temp.c_str(), file.path.c_str())) {
        error = "cannot write " + file.path + ": " + std::strerror(errno);
        std::remove(file.temp.c_str());
        return false;
    }
    return true;
}

void runner_file_discard(runner_file& file) {
    // With no open stream there is nothing to close, and the temporary file is not removed.
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    std::remove(file.temp.c_str());
}
