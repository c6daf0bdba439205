// The libretro core's options (libretro_options.h).
#include "frontend/libretro_options.h"

#include <cstring>
#include <initializer_list>

namespace {

// The front end's environment callback, kept by libretro_options_declare; libretro_option answers
// nullptr until it is set.
retro_environment_t env = nullptr;
// Starting at -1, which neither 0 nor 1 equals, makes the first libretro_options_update_display
// call always send the display settings; libretro_options_declare resets it so a new front end is
// told again.
int shown = -1;  // the vector picture's options: 1 shown, 0 hidden, -1 not yet said

constexpr const char* picture_info =
    "The vector picture draws the beam's lines at the display's own resolution, at the beam area's portrait "
    "33:41; the exact picture is the console's 320x240 one.";
constexpr const char* glow_info = "A soft halo around bright lines, as the monitor's phosphor shows them.";
constexpr const char* trail_info =
    "How long a moving line's light lasts: the monitor's short trail, a sharp shape with a faint streak, or the "
    "exact picture's long fading one.";

retro_core_option_v2_category categories[] = {
    {"picture", "Picture", "Which picture the core draws and how large."},
    {"vector", "Vector picture", "How the vector picture draws light: its glow and its trail."},
    {nullptr, nullptr, nullptr},
};

// The values here must match the strings libretro_main.cpp compares: the picture names exactly,
// "off" for glow and a "long" prefix for the trail. The all-null entry ends the array.
retro_core_option_v2_definition definitions_v2[] = {
    {"afterglow_picture", "Picture", "Size", picture_info, nullptr, "picture",
     {{"vector 800 wide", nullptr}, {"vector 640 wide", nullptr}, {"vector 1024 wide", nullptr},
      {"exact 320x240", nullptr}, {nullptr, nullptr}},
     "vector 800 wide"},
    {"afterglow_glow", "Glow around bright lines", "Glow", glow_info, nullptr, "vector",
     {{"on", nullptr}, {"off", nullptr}, {nullptr, nullptr}},
     "on"},
    {"afterglow_trail", "Trail behind moving lines", "Trail", trail_info, nullptr, "vector",
     {{"short, as the monitor", nullptr}, {"long, as the exact picture", nullptr}, {nullptr, nullptr}},
     "short, as the monitor"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {{nullptr, nullptr}}, nullptr},
};

retro_core_options_v2 options_v2 = {categories, definitions_v2};

// Version 1: the same options without categories.
retro_core_option_definition definitions_v1[4];

// The old interface: "Description; first value (the default)|second|...".
constexpr retro_variable variables[] = {
    {"afterglow_picture", "Picture; vector 800 wide|vector 640 wide|vector 1024 wide|exact 320x240"},
    {"afterglow_glow", "Glow around bright lines; on|off"},
    {"afterglow_trail", "Trail behind moving lines; short, as the monitor|long, as the exact picture"},
    {nullptr, nullptr},
};

// Adapter with the plain bool() signature the update-display callback takes.
bool update_display_callback() { return libretro_options_update_display(); }

}  // namespace

void libretro_options_declare(retro_environment_t environment) {
    env = environment;
    shown = -1;
    unsigned version = 0;
    if (!env(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version)) version = 0;
    // Version 2 brings the categories and the display callback, through which the front end asks
    // again for the display after a value changes.
    if (version >= 2 && env(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options_v2)) {
        retro_core_options_update_display_callback cb{update_display_callback};
        env(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK, &cb);
        return;
    }
    if (version >= 1) {
        // Four entries copy the three options and the null terminator that ends the version 1
        // array; the category keys and short descriptions are left behind.
        for (size_t i = 0; i < 4; ++i) {
            const retro_core_option_v2_definition& d = definitions_v2[i];
            retro_core_option_definition& v1 = definitions_v1[i];
            v1.key = d.key;
            v1.desc = d.desc;
            v1.info = d.info;
            // Copies the whole fixed array of value/label pairs, its null end included.
            std::memcpy(v1.values, d.values, sizeof v1.values);
            v1.default_value = d.default_value;
        }
        if (env(RETRO_ENVIRONMENT_SET_CORE_OPTIONS, definitions_v1)) return;
    }
    // The fallback when neither newer interface is taken; each description's first listed value is
    // the default.
    env(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(variables));
}

const char* libretro_option(const char* key) {
    retro_variable v{key, nullptr};
    return env && env(RETRO_ENVIRONMENT_GET_VARIABLE, &v) ? v.value : nullptr;
}

bool libretro_options_update_display() {
    const char* picture = libretro_option("afterglow_picture");
    // "exact 320x240" gives 0 and hides glow and trail; any other value, or none, gives 1 and
    // shows them.
    const int now = picture && std::strncmp(picture, "exact", 5) == 0 ? 0 : 1;
    // Unchanged visibility makes no environment calls, so calling this every time the options are
    // read costs little.
    if (now == shown) return false;
    shown = now;
    for (const char* key : {"afterglow_glow", "afterglow_trail"}) {
        retro_core_option_display d{key, now == 1};
        env(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY, &d);
    }
    return true;
}
