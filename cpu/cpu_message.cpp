// Where the CPU's diagnostic lines go (cpu.h): standard output, or the sink
// a program sets.
#include <cstdarg>
#include <cstdio>

#include "cpu/cpu.h"

namespace {

cpu_message_sink message_sink = nullptr;

}  // namespace

void cpu_set_message_sink(cpu_message_sink sink) { message_sink = sink; }

void cpu_report(const char* format, ...) {
    char line[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (message_sink) message_sink(line);
    else std::printf("%s\n", line);
}
