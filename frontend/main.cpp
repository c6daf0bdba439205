// afterglow: the emulator. Takes no arguments and runs until the window is
// closed or Escape is pressed.
#include "frontend/frontend.h"

int main() {
    frontend_startup();
    for (;;) frontend_frame();
}
