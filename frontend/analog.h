// The analog joystick: a game controller's stick as the console's two pots.
//
// The console's joystick is two potentiometers that the program reads
// through the comparator, each any value 0-255 with 128 at rest. A game
// controller's stick reports -32768..32767 on each axis (SDL, libretro; the
// page's Gamepad API gives -1..1, which its platform widens to the same
// range). A stick at rest seldom reads exactly 0, so a small zone around the
// centre reads 128; the travel past it is spread over the rest of the pot's
// range, so the ends still reach 0 and 255 and a stick just out of the zone
// reads next to 128. The d-pad and the keys keep their centre-or-end values
// and win, for the axis they hold, over a stick used in the same frame
// (core_map_controls).
#pragma once

#include <cstdint>

// Stick travel either side of the centre that still reads 128 (1/8 of it).
inline constexpr int32_t FRONTEND_STICK_DEAD_ZONE = 4096;

// An axis position (-32768 one end, 32767 the other) as a pot value:
// 0 at -32768, 128 within the dead zone, 255 at 32767.
int32_t frontend_axis_to_pot(int16_t axis);

// A stick as the platform reports it (x growing to the right, y downwards)
// as the two pot values; up on the stick is the vertical pot's 255 end.
void frontend_stick_to_pots(int16_t x, int16_t y, uint8_t& pot_x, uint8_t& pot_y);
