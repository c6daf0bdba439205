// afterglow: the emulator. Takes no arguments and runs until the window is
// closed or Escape is pressed.
#include <cstdio>

#include "frontend/frontend.h"

namespace {
char stdout_buffer[1 << 16];
}

int main() {
    // A program may print a line for every undefined opcode it meets, with no
    // limit. Fully buffered, even on a terminal, such a flood costs the
    // formatting and one write per 64 KiB instead of a write per line (about
    // ten times less on a terminal). The start-up lines and every timing
    // report are flushed as they are printed.
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    frontend_startup();
    for (;;) frontend_frame();
}
