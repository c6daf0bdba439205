// The libretro core's options (afterglow_picture, afterglow_glow,
// afterglow_trail) as front ends show them: with descriptions, in two
// categories (the picture chosen; the vector picture's glow and trail),
// through the newest core-option interface the front end has (version 2,
// then version 1, then the old variables), and with the vector picture's
// options hidden while the exact picture is chosen, where they do nothing.
#pragma once

#include <libretro.h>

// Declares the options to the front end (from retro_set_environment).
void libretro_options_declare(retro_environment_t environment);

// The value the front end holds for `key`, or nullptr.
const char* libretro_option(const char* key);

// Shows or hides the vector picture's options for the picture chosen now;
// true when that changed what the front end shows.
bool libretro_options_update_display();
