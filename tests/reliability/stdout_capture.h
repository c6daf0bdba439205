// Catches what the emulator prints on standard output while a test runs: the
// CPU's and the rasterizer's messages come through printf, so the process's
// descriptor 1 is pointed at a temporary file for the duration and restored
// afterwards. A random program can print thousands of lines; they are
// counted here instead of flooding the test log.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

class stdout_capture {
public:
    stdout_capture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(STDOUT_FILENO);
        if (file_ && saved_ >= 0) dup2(fileno(file_), STDOUT_FILENO);
    }
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;
    ~stdout_capture() { restore(); }

    // Ends the capture and returns everything printed during it.
    std::string finish() {
        restore();
        std::string text;
        if (!file_) return text;
        std::rewind(file_);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text.append(chunk, n);
        std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// Lines of `text` that begin with `prefix`.
inline int count_lines_starting(const std::string& text, const std::string& prefix) {
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0) ++count;
        at = end + 1;
    }
    return count;
}
