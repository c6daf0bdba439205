#include "hardware/frame.h"

// NOTE: stand-in until the frame scheduler lands.
void emulate_frame() {}
