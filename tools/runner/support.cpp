// Failing cleanly, reading input files and the processor clock for the
// whole runner (support.h).
#include "tools/runner/support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tools/runner/runner.h"

namespace {

// The outputs being written (the sound capture, the trace): at most one each.
constexpr int MAX_DISCARDS = 4;
// Functions that runner_fail calls before it reports, in the order they were registered;
// discard_count is how many slots are filled.
void (*discards[MAX_DISCARDS])() = {};
int discard_count = 0;

}  // namespace

// Registering the same function again is a no-op, so runner_fail calls it only once; once all four
// slots are filled, further functions are ignored.
void runner_on_fail(void (*discard)()) {
    for (int i = 0; i < discard_count; ++i)
        if (discards[i] == discard) return;
    if (discard_count < MAX_DISCARDS) discards[discard_count++] = discard;
}

void runner_fail(const std::string& message) {
    for (int i = 0; i < discard_count; ++i) discards[i]();
    // Anything already written to standard output comes out before the message on standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "afterglow-run: %s\n", message.c_str());
    std::exit(RUNNER_EXIT_BAD_INPUT);
}

// The calling thread's CPU time. For example, tv_sec 2 and tv_nsec 500000000 give 2.5.
double runner_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<uint8_t> runner_read_file(const std::string& path, const char* what, size_t limit) {
    const std::string failure = "cannot read " + std::string(what) + " " + path;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) runner_fail(failure + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    bool over = false;
    int error_number = 0;
    // The read error comes back in error_number rather than errno, because fclose runs before the
    // message is built.
    const bool read = runner_read_stream(in, limit, bytes, over, error_number);
    std::fclose(in);
    if (!read) runner_fail(failure + ": " + std::strerror(error_number));
    // The size check runs only after the read succeeded.
    if (over) runner_fail(std::string(what) + " " + path + " is more than " + std::to_string(limit) + " bytes");
    return bytes;
}

// The caller owns the returned stream and closes it.
FILE* runner_open_input(const std::string& path, const char* what) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) runner_fail("cannot read " + std::string(what) + " " + path + ": " + std::strerror(errno));
    return in;
}
