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
// and win, for the axis they hold, over a stick used in the same frame.
#pragma once

#include <cstdint>

#include "frontend/frontend.h"

// Stick travel either side of the centre that still reads 128 (1/8 of it).
inline constexpr int32_t FRONTEND_STICK_DEAD_ZONE = 4096;

// An axis position (-32768 one end, 32767 the other) as a pot value:
// 0 at -32768, 128 within the dead zone, 255 at 32767.
int32_t frontend_axis_to_pot(int16_t axis);

// An axis position that frontend_axis_to_pot reads as `pot` (0-255; others
// are clamped): how recorded pot values (input scripts, the debugger) go
// through the same path as a stick.
int16_t frontend_pot_to_axis(int32_t pot);

// A stick as the platform reports it (x growing to the right, y downwards)
// as the two pot values; up on the stick is the vertical pot's 255 end.
void frontend_stick_to_pots(int16_t x, int16_t y, int32_t& pot_x, int32_t& pot_y);

// A stick as the platform reports it over controls mapped from `mask` (frontend_map_controls): sets each pot
// whose axis the d-pad does not hold in `mask`. Up on the stick is the
// vertical pot's 255 end.
void frontend_apply_stick(frontend_controls& controls, uint32_t mask, int16_t x, int16_t y);

// The stick position, as a platform reports it, that frontend_apply_stick
// reads as `pot_x` and `pot_y` (nothing held on the d-pad): for a caller
// that holds pot values (an input script) and hands them to a platform as
// a stick.
void frontend_pots_to_stick(int32_t pot_x, int32_t pot_y, int16_t& x, int16_t& y);
