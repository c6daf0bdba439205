// The frame scheduler: runs the CPU, the VIA and the beam in step for one
// console frame.
#pragma once

void emulate_frame();
