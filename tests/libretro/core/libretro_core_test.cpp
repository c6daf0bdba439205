// The libretro core as a front end uses it: loaded with dlopen, driven
// through its retro_* entry points only. The same input script must give
// the runner's screens and sound; a state taken mid-run must replay the same
// frames; content and system ROMs the core cannot run are refused through
// retro_load_game's result.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libretro.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "tools/asm/assembler.h"
#include "frontend/frame_hash.h"
#include "tools/runner/runner.h"

namespace {

// What the test's front end offers the core and what it got back.
struct frontend_double {
    std::string picture = "vector 800 wide";  // the afterglow_picture option's value
    std::string trail = "short, as the monitor";  // the afterglow_trail option's value
    std::string system_folder;                 // "" answers no system folder
    unsigned options_version = 2;              // GET_CORE_OPTIONS_VERSION's answer
    int av_enable = 3;                         // GET_AUDIO_VIDEO_ENABLE's answer: bit 0 picture, bit 1 sound
    bool no_game_supported = false;            // SET_SUPPORT_NO_GAME said true
    bool variables_declared = false;           // by any of the three option interfaces
    unsigned options_interface = 0;            // which: 2, 1, or 0 for SET_VARIABLES
    std::vector<std::string> categories;       // SET_CORE_OPTIONS_V2: the categories' keys
    std::map<std::string, std::string> option_category;  // key to its category ("" in none)
    std::map<std::string, std::string> option_info;       // key to its description
    std::map<std::string, bool> option_visible;          // SET_CORE_OPTIONS_DISPLAY's last word per key
    bool (*update_display)() = nullptr;        // SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK
    bool descriptors_given = false;
    std::vector<retro_memory_descriptor> memory_map;  // SET_MEMORY_MAPS
    std::vector<std::vector<retro_controller_description>> ports;  // SET_CONTROLLER_INFO
    std::vector<std::string> messages;         // SET_MESSAGE, on the player's screen
    std::vector<uint32_t> pixels;              // the last picture, packed
    unsigned width = 0, height = 0;
    size_t pictures_not_drawn = 0;             // frames handed over as "the same picture again"
    std::vector<int16_t> sound;                // the last batch
    size_t sound_calls = 0;
    uint32_t buttons = 0;                      // button_mask held this frame
    int16_t stick_x = 0, stick_y = 0;
    uint32_t buttons2 = 0;                     // the RetroPad in port 2, the same way
    int16_t stick2_x = 0, stick2_y = 0;
    std::vector<std::string> port2_descriptions;  // the input descriptors given for port 2
    std::string log;                           // everything the core logged
};

frontend_double fd;

void log_line(retro_log_level, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fd.log += text;
}

bool environment(unsigned cmd, void* data) {
    switch (cmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME: fd.no_game_supported = *static_cast<bool*>(data); return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION: *static_cast<unsigned*>(data) = fd.options_version; return true;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
        fd.variables_declared = true;
        fd.options_interface = 0;
        for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v) fd.option_info[v->key] = v->value;
        return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS:
        if (fd.options_version < 1) return false;
        fd.variables_declared = true;
        fd.options_interface = 1;
        for (auto* d = static_cast<const retro_core_option_definition*>(data); d->key; ++d)
            fd.option_info[d->key] = d->info ? d->info : "";
        return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
        if (fd.options_version < 2) return false;
        fd.variables_declared = true;
        fd.options_interface = 2;
        const auto* o = static_cast<const retro_core_options_v2*>(data);
        for (auto* c = o->categories; c && c->key; ++c) fd.categories.push_back(c->key);
        for (auto* d = o->definitions; d->key; ++d) {
            fd.option_info[d->key] = d->info ? d->info : "";
            fd.option_category[d->key] = d->category_key ? d->category_key : "";
        }
        return true;
    }
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY: {
        const auto* d = static_cast<const retro_core_option_display*>(data);
        fd.option_visible[d->key] = d->visible;
        return true;
    }
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK:
        fd.update_display = static_cast<const retro_core_options_update_display_callback*>(data)->callback;
        return true;
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
        const auto* map = static_cast<const retro_memory_map*>(data);
        fd.memory_map.assign(map->descriptors, map->descriptors + map->num_descriptors);
        return true;
    }
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
        fd.ports.clear();
        for (auto* p = static_cast<const retro_controller_info*>(data); p->types; ++p)
            fd.ports.emplace_back(p->types, p->types + p->num_types);
        return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE: fd.messages.push_back(static_cast<const retro_message*>(data)->msg); return true;
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE: *static_cast<int*>(data) = fd.av_enable; return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE: *static_cast<bool*>(data) = true; return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        fd.descriptors_given = true;
        for (const auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d)
            if (d->port == 1) fd.port2_descriptions.push_back(d->description);
        return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* v = static_cast<retro_variable*>(data);
        if (std::strcmp(v->key, "afterglow_picture") == 0) v->value = fd.picture.c_str();
        else if (std::strcmp(v->key, "afterglow_trail") == 0) v->value = fd.trail.c_str();
        else return false;
        return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE: *static_cast<bool*>(data) = false; return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        if (fd.system_folder.empty()) return false;
        *static_cast<const char**>(data) = fd.system_folder.c_str();
        return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE: static_cast<retro_log_callback*>(data)->log = log_line; return true;
    default: return false;
    }
}

void video(const void* data, unsigned width, unsigned height, size_t pitch) {
    if (!data) {  // the same picture again: allowed, as GET_CAN_DUPE said
        ++fd.pictures_not_drawn;
        return;
    }
    fd.width = width;
    fd.height = height;
    fd.pixels.resize(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&fd.pixels[static_cast<size_t>(y) * width], static_cast<const uint8_t*>(data) + y * pitch,
                    width * sizeof(uint32_t));
}

size_t audio_batch(const int16_t* data, size_t frames) {
    fd.sound.assign(data, data + 2 * frames);
    ++fd.sound_calls;
    return frames;
}

void input_poll() {}

int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id) {
    if (port > 1) return 0;
    const uint32_t buttons = port == 0 ? fd.buttons : fd.buttons2;
    if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_LEFT) {
        if (port == 1) return id == RETRO_DEVICE_ID_ANALOG_X ? fd.stick2_x : fd.stick2_y;
        return id == RETRO_DEVICE_ID_ANALOG_X ? fd.stick_x : fd.stick_y;
    }
    if (device != RETRO_DEVICE_JOYPAD) return 0;
    static const std::pair<unsigned, uint32_t> pad[] = {
        {RETRO_DEVICE_ID_JOYPAD_UP, BUTTON_UP},     {RETRO_DEVICE_ID_JOYPAD_DOWN, BUTTON_DOWN},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, BUTTON_LEFT}, {RETRO_DEVICE_ID_JOYPAD_RIGHT, BUTTON_RIGHT},
        {RETRO_DEVICE_ID_JOYPAD_B, BUTTON_1},       {RETRO_DEVICE_ID_JOYPAD_A, BUTTON_2},
        {RETRO_DEVICE_ID_JOYPAD_Y, BUTTON_3},       {RETRO_DEVICE_ID_JOYPAD_X, BUTTON_4},
    };
    for (const auto& [pad_id, mask] : pad)
        if (pad_id == id) return (buttons & mask) ? 1 : 0;
    return 0;
}

// The core's entry points, looked up as a front end looks them up.
struct libretro_core {
    void* handle = nullptr;
    void (*set_environment)(retro_environment_t);
    void (*set_video_refresh)(retro_video_refresh_t);
    void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
    void (*set_input_poll)(retro_input_poll_t);
    void (*set_input_state)(retro_input_state_t);
    void (*init)();
    void (*deinit)();
    unsigned (*api_version)();
    void (*get_system_info)(retro_system_info*);
    void (*get_system_av_info)(retro_system_av_info*);
    bool (*load_game)(const retro_game_info*);
    void (*unload_game)();
    void (*run)();
    void (*reset)();
    size_t (*serialize_size)();
    bool (*serialize)(void*, size_t);
    bool (*unserialize)(const void*, size_t);
    void* (*get_memory_data)(unsigned);
    size_t (*get_memory_size)(unsigned);
};

template <typename F>
void look_up(void* handle, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(f, nullptr) << name << " is not exported";
}

class LibretroCore : public ::testing::Test {
protected:
    libretro_core core;

    void SetUp() override {
        fd = frontend_double{};
        core.handle = dlopen(AFTERGLOW_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(core.handle, nullptr) << dlerror();
        look_up(core.handle, "retro_set_environment", core.set_environment);
        look_up(core.handle, "retro_set_video_refresh", core.set_video_refresh);
        look_up(core.handle, "retro_set_audio_sample_batch", core.set_audio_sample_batch);
        look_up(core.handle, "retro_set_input_poll", core.set_input_poll);
        look_up(core.handle, "retro_set_input_state", core.set_input_state);
        look_up(core.handle, "retro_init", core.init);
        look_up(core.handle, "retro_deinit", core.deinit);
        look_up(core.handle, "retro_api_version", core.api_version);
        look_up(core.handle, "retro_get_system_info", core.get_system_info);
        look_up(core.handle, "retro_get_system_av_info", core.get_system_av_info);
        look_up(core.handle, "retro_load_game", core.load_game);
        look_up(core.handle, "retro_unload_game", core.unload_game);
        look_up(core.handle, "retro_run", core.run);
        look_up(core.handle, "retro_reset", core.reset);
        look_up(core.handle, "retro_serialize_size", core.serialize_size);
        look_up(core.handle, "retro_serialize", core.serialize);
        look_up(core.handle, "retro_unserialize", core.unserialize);
        look_up(core.handle, "retro_get_memory_data", core.get_memory_data);
        look_up(core.handle, "retro_get_memory_size", core.get_memory_size);
        // The order RetroArch calls them in.
        core.set_environment(environment);
        core.set_video_refresh(video);
        core.set_audio_sample_batch(audio_batch);
        core.set_input_poll(input_poll);
        core.set_input_state(input_state);
        core.init();
    }

    void TearDown() override {
        if (!core.handle) return;
        if (loaded) core.unload_game();
        core.deinit();
        dlclose(core.handle);
    }

    bool load(const retro_game_info* game) {
        loaded = core.load_game(game);
        return loaded;
    }

    // The exact picture of the last frame as the runner hashes it.
    std::vector<uint16_t> screen565() const {
        std::vector<uint16_t> s(fd.pixels.size());
        for (size_t i = 0; i < s.size(); ++i) s[i] = platform_xrgb_to_rgb565(fd.pixels[i]);
        return s;
    }

    // Runs `frames` frames and hashes each exact picture and its sound.
    frame_hashes run_hashed(uint32_t frames) {
        frame_hashes h;
        for (uint32_t i = 0; i < frames; ++i) {
            core.run();
            EXPECT_EQ(fd.sound.size(), 2u * PLATFORM_FRAME_SAMPLES);
            frame_hash_add(h, screen565().data(), fd.sound.data());
        }
        return h;
    }

    bool loaded = false;
};

size_t lit_pixels(const std::vector<uint32_t>& pixels) {
    size_t lit = 0;
    for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0;
    return lit;
}

std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

std::filesystem::path scratch(const std::string& name) {
    const auto dir = std::filesystem::path(AFTERGLOW_BINARY_DIR) / "tests" / "libretro-scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST_F(LibretroCore, WithoutContentRunsTheBuiltInRomAt50FramesAnd882Samples) {
    EXPECT_EQ(core.api_version(), static_cast<unsigned>(RETRO_API_VERSION));
    EXPECT_TRUE(fd.no_game_supported);
    EXPECT_TRUE(fd.variables_declared);
    retro_system_info info{};
    core.get_system_info(&info);
    EXPECT_STREQ(info.valid_extensions, "bin");
    EXPECT_FALSE(info.need_fullpath);

    ASSERT_TRUE(load(nullptr)) << fd.log;
    EXPECT_TRUE(fd.descriptors_given);
    retro_system_av_info av{};
    core.get_system_av_info(&av);
    EXPECT_DOUBLE_EQ(av.timing.fps, 50.0);
    EXPECT_DOUBLE_EQ(av.timing.sample_rate, 44100.0);
    // The vector picture by default, about 800 wide, at the beam area's 33:41.
    EXPECT_EQ(av.geometry.base_width, 800u);
    EXPECT_EQ(av.geometry.aspect_ratio, 33.0f / 41.0f);
    // Both ports take the console's controller on the RetroPad.
    ASSERT_EQ(fd.ports.size(), 2u);
    for (const auto& port : fd.ports) {
        ASSERT_EQ(port.size(), 1u);
        EXPECT_EQ(port[0].id, static_cast<unsigned>(RETRO_DEVICE_JOYPAD));
        EXPECT_NE(port[0].desc, nullptr);
    }
    EXPECT_GE(av.geometry.max_width, av.geometry.base_width);

    for (int i = 0; i < 150; ++i) core.run();
    EXPECT_EQ(fd.sound_calls, 150u);
    EXPECT_EQ(fd.width, 800u);
    EXPECT_EQ(fd.height, av.geometry.base_height);
    // MOONDROP's title is drawn, not a black picture.
    EXPECT_GT(lit_pixels(fd.pixels), 1000u);
    // The console's RAM is there for memory tools and the game uses it.
    EXPECT_EQ(core.get_memory_size(RETRO_MEMORY_SYSTEM_RAM), 4096u);
    const auto* ram = static_cast<const uint8_t*>(core.get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    ASSERT_NE(ram, nullptr);
    EXPECT_NE(std::count(ram, ram + 4096, 0), 4096);
}

TEST_F(LibretroCore, LeftStickSetsTheJoystickInProportion) {
    ASSERT_TRUE(load(nullptr)) << fd.log;
    const auto* ram = static_cast<const uint8_t*>(core.get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    ASSERT_NE(ram, nullptr);
    // The executive keeps the joystick's horizontal reading at 0xC004: the
    // pot less 128.
    struct stick_case {
        const char* name;
        int16_t x;
        uint32_t buttons;
        int low, high;  // the signed reading expected
    };
    const stick_case cases[] = {
        {"at rest", 0, 0, 0, 0},
        {"inside the dead zone", 3000, 0, 0, 0},
        {"half right", 16384, 0, 51, 57},
        {"full right", 32767, 0, 127, 127},
        {"half left", -16384, 0, -58, -52},
        {"full left", -32768, 0, -128, -128},
        {"d-pad right wins over the stick held left", -16384, BUTTON_RIGHT, 127, 127},
    };
    for (const stick_case& c : cases) {
        SCOPED_TRACE(c.name);
        fd.stick_x = c.x;
        fd.buttons = c.buttons;
        for (int i = 0; i < 3; ++i) core.run();
        const int reading = static_cast<int8_t>(ram[4]);
        EXPECT_GE(reading, c.low);
        EXPECT_LE(reading, c.high);
    }
}

TEST_F(LibretroCore, TrailOptionChoosesTheVectorPicturesTrail) {
    // The lander falling: the trail decides how its older frames show, so
    // the two settings give other pictures, and each its own every time.
    auto pictures_after_start = [&](const char* trail) {
        fd = frontend_double{};
        fd.picture = "vector 640 wide";
        fd.trail = trail;
        if (loaded) core.unload_game();
        EXPECT_TRUE(load(nullptr)) << fd.log;
        core.reset();
        std::vector<uint32_t> pictures;
        for (uint32_t frame = 1; frame <= 500; ++frame) {
            fd.buttons = frame > 300 ? BUTTON_1 : 0;  // the game started, the lander flying
            core.run();
            if (frame > 470) pictures.insert(pictures.end(), fd.pixels.begin(), fd.pixels.end());
        }
        return pictures;
    };
    const std::vector<uint32_t> short_trail = pictures_after_start("short, as the monitor");
    const std::vector<uint32_t> long_trail = pictures_after_start("long, as the exact picture");
    ASSERT_EQ(short_trail.size(), long_trail.size());
    size_t differ = 0;
    for (size_t i = 0; i < short_trail.size(); ++i) differ += short_trail[i] != long_trail[i];
    EXPECT_GT(differ, 1000u);
    EXPECT_TRUE(pictures_after_start("short, as the monitor") == short_trail);
}

TEST_F(LibretroCore, ScriptedRunGivesTheRunnersScreensAndSound) {
    // The recorded long run's script, played on the RetroPad for 1,000 frames.
    const std::string script_path = std::string(AFTERGLOW_SOURCE_DIR) + "/tests/runner/long_run_input.txt";
    std::ifstream in(script_path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<script_change> changes;
    script_error error;
    ASSERT_TRUE(script_parse(text, changes, error)) << error.message;
    // The script holds something within the frames compared.
    ASSERT_FALSE(changes.empty());
    ASSERT_LT(changes.front().frame, 1000u);

    fd.picture = "exact 320x240";
    ASSERT_TRUE(load(nullptr)) << fd.log;
    constexpr uint32_t frames = 1000;
    frame_hashes h;
    for (uint32_t frame = 1; frame <= frames; ++frame) {
        fd.buttons = script_mask_at(changes, frame);
        core.run();
        ASSERT_EQ(fd.width, 320u);
        ASSERT_EQ(fd.height, 240u);
        frame_hash_add(h, screen565().data(), fd.sound.data());
    }
    const std::string runner_line = run_command(std::string(AFTERGLOW_RUNNER) + " --frames " +
                                                std::to_string(frames) + " --input " + script_path + " --hash");
    EXPECT_NE(runner_line.find(frame_hash_line(h)), std::string::npos)
        << "core: " << frame_hash_line(h) << "\nrunner: " << runner_line;
}

TEST_F(LibretroCore, StateTakenMidRunReplaysTheSameFrames) {
    fd.picture = "exact 320x240";
    ASSERT_TRUE(load(nullptr)) << fd.log;
    for (uint32_t frame = 1; frame <= 500; ++frame) {
        fd.buttons = frame > 300 ? BUTTON_1 : 0;  // the game started, the lander flying
        core.run();
    }
    const size_t size = core.serialize_size();
    std::vector<uint8_t> state(size);
    ASSERT_TRUE(core.serialize(state.data(), state.size()));

    // Steering on, with the stick as well as the d-pad, then replay.
    auto play_on = [&] {
        frame_hashes h;
        for (int i = 0; i < 200; ++i) {
            fd.buttons = i % 40 < 20 ? BUTTON_UP : 0;
            fd.stick_x = static_cast<int16_t>(i % 50 < 25 ? 30000 : -20000);
            core.run();
            frame_hash_add(h, screen565().data(), fd.sound.data());
        }
        return h;
    };
    const frame_hashes first = play_on();
    EXPECT_EQ(core.serialize_size(), size) << "the state's size must stay the same for rewind and netplay";
    ASSERT_TRUE(core.unserialize(state.data(), state.size())) << fd.log;
    const frame_hashes again = play_on();
    EXPECT_EQ(frame_hash_line(again), frame_hash_line(first));

    // A damaged or cut state is refused and the machine goes on as it was.
    std::vector<uint8_t> damaged = state;
    damaged[damaged.size() / 2] ^= 0x40;
    EXPECT_FALSE(core.unserialize(damaged.data(), damaged.size()));
    EXPECT_FALSE(core.unserialize(state.data(), state.size() - 1));
    EXPECT_NE(fd.log.find("afterglow: "), std::string::npos);
    std::vector<uint8_t> now(size);
    ASSERT_TRUE(core.serialize(now.data(), now.size()));
    ASSERT_TRUE(core.unserialize(state.data(), state.size()));
    EXPECT_EQ(frame_hash_line(play_on()), frame_hash_line(first));
}

// Netplay and rewind compare states: the same play gives the same bytes at
// every frame, whatever the host's clock measured meanwhile.
TEST_F(LibretroCore, TheSamePlayGivesTheSameStateBytes) {
    fd.picture = "exact 320x240";
    auto play = [&] {
        std::vector<std::vector<uint8_t>> states;
        for (uint32_t frame = 1; frame <= 230; ++frame) {
            fd.buttons = frame > 80 && frame < 90 ? BUTTON_1 : frame > 150 ? BUTTON_LEFT : 0;
            core.run();
            if (frame == 1 || frame % 50 == 0 || frame == 230) {
                std::vector<uint8_t> state(core.serialize_size());
                EXPECT_TRUE(core.serialize(state.data(), state.size()));
                states.push_back(std::move(state));
            }
        }
        return states;
    };
    ASSERT_TRUE(load(nullptr)) << fd.log;
    const std::vector<std::vector<uint8_t>> first = play();
    core.unload_game();
    ASSERT_TRUE(load(nullptr)) << fd.log;
    const std::vector<std::vector<uint8_t>> second = play();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == second[i]) << "state " << i << " differs";
}

TEST_F(LibretroCore, ResetStartsTheMachineAfreshLikeF4) {
    fd.picture = "exact 320x240";
    ASSERT_TRUE(load(nullptr)) << fd.log;
    const frame_hashes fresh = run_hashed(60);
    for (int i = 0; i < 200; ++i) core.run();
    core.reset();
    EXPECT_EQ(frame_hash_line(run_hashed(60)), frame_hash_line(fresh));
}

// A system ROM of the test's own that copies the cartridge's first byte into
// RAM at 0xC000 each frame: both the system folder's image and the
// cartridge slot show through the RAM the core exposes.
constexpr const char* copy_rom = R"(
        ORG   $E000
reset   LDS   #$CC00
loop    LDA   $0000
        STA   $C000
        BRA   loop
        ORG   $FFFE
        FDB   reset
)";

TEST_F(LibretroCore, SystemFolderRomAndCartridgeContentRun) {
    const asm_result rom = asm_assemble(copy_rom, "copy.asm");
    ASSERT_TRUE(rom.ok) << (rom.errors.empty() ? "" : rom.errors.front());
    const auto folder = scratch("system");
    {
        std::ofstream out(folder / "afterglow-system.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&rom.memory[0xE000]), 8192);
    }
    fd.system_folder = folder.string();
    const uint8_t cartridge[] = {0x5A, 0x01, 0x02};
    retro_game_info game{"/games/tiny.bin", cartridge, sizeof cartridge, nullptr};
    ASSERT_TRUE(load(&game)) << fd.log;
    for (int i = 0; i < 3; ++i) core.run();
    const auto* ram = static_cast<const uint8_t*>(core.get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    ASSERT_NE(ram, nullptr);
    EXPECT_EQ(ram[0], 0x5A);

    // The memory map shows the same bytes at the addresses the CPU sees:
    // the RAM from 0xC000, writable, and the cartridge from 0x0000, read-only.
    struct area_case {
        const char* name;
        uint64_t start;
        size_t len;
        bool system_ram;
        bool read_only;
    };
    const area_case areas[] = {
        {"RAM", 0xC000, 0x1000, true, false},
        {"cartridge", 0x0000, 0x8000, false, true},
    };
    for (const area_case& a : areas) {
        SCOPED_TRACE(a.name);
        const auto it = std::find_if(fd.memory_map.begin(), fd.memory_map.end(),
                                     [&](const retro_memory_descriptor& d) { return d.start == a.start; });
        ASSERT_NE(it, fd.memory_map.end());
        EXPECT_GE(it->len, a.len);
        EXPECT_EQ((it->flags & RETRO_MEMDESC_SYSTEM_RAM) != 0, a.system_ram);
        EXPECT_EQ((it->flags & RETRO_MEMDESC_CONST) != 0, a.read_only);
        ASSERT_NE(it->ptr, nullptr);
        EXPECT_EQ(static_cast<const uint8_t*>(it->ptr)[it->offset], 0x5A);
    }
    const auto ram_area = std::find_if(fd.memory_map.begin(), fd.memory_map.end(),
                                       [](const retro_memory_descriptor& d) { return d.start == 0xC000; });
    EXPECT_EQ(ram_area->ptr, ram) << "the map's RAM is the system RAM memory tools read";
}

// A system ROM that reads the second controller each frame as a program
// does: the comparator's search on channels 2 and 3 (the pot less one) into
// $C002 and $C003, the button byte into $C004.
constexpr const char* second_controller_rom = R"(
        ORG     $E000
reset   LDS     #$CF00
        LDA     #$D0
        TFR     A,DP
        SETDP   $D0
        LDA     #$FF
        STA     <$03
        LDA     #$98
        STA     <$0B
        LDA     #$CC
        STA     <$0C
frame   LDU     #$C002
        LDB     #$84
        BSR     search
        LDB     #$86
        BSR     search
        LDA     #14
        STA     <$01
        LDA     #$99
        STA     <$00
        LDA     #$81
        STA     <$00
        LDA     #$89
        STA     <$00
        LDA     <$01
        STA     ,U
        LDA     #$81
        STA     <$00
        LDD     #30000
        STB     <$08
        STA     <$09
        JMP     poll
search  STB     <$00
        CLR     ,U
        LDB     #$80
s_loop  TFR     B,A
        ORA     ,U
        PSHS    A
        EORA    #$80
        STA     <$01
        LDA     <$00
        ANDA    #$20
        PULS    A
        BEQ     s_no
        STA     ,U
s_no    LSRB
        BNE     s_loop
        LEAU    1,U
        RTS
        ORG     $F19E
poll    LDA     <$0D
        BITA    #$20
        BEQ     poll
        JMP     frame
        ORG     $FFFE
        FDB     reset
)";

TEST_F(LibretroCore, PortTwoIsTheSecondController) {
    const asm_result rom = asm_assemble(second_controller_rom, "second.asm");
    ASSERT_TRUE(rom.ok) << (rom.errors.empty() ? "" : rom.errors.front());
    const auto folder = scratch("second");
    {
        std::ofstream out(folder / "afterglow-system.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&rom.memory[0xE000]), 8192);
    }
    fd.system_folder = folder.string();
    ASSERT_TRUE(load(nullptr)) << fd.log;
    // Described as a RetroPad with its analog stick, as port 1 is.
    for (const char* d : {"Up", "Down", "Left", "Right", "Button 1", "Button 2", "Button 3", "Button 4", "Joystick X",
                          "Joystick Y"})
        EXPECT_NE(std::find(fd.port2_descriptions.begin(), fd.port2_descriptions.end(), d), fd.port2_descriptions.end())
            << d;
    const auto* ram = static_cast<const uint8_t*>(core.get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    ASSERT_NE(ram, nullptr);
    struct port2_case {
        const char* name;
        uint32_t buttons, buttons2;
        int16_t x1;        // port 1's stick
        int16_t x2, y2;    // port 2's: y grows downwards
        int pot_x, pot_y;  // what the search finds (the pot less one)
        uint8_t byte;      // the button byte
    };
    const port2_case cases[] = {
        {"nothing held: as with no second controller", 0, 0, 0, 0, 0, 127, 127, 0xFF},
        {"stick right and up", 0, 0, 0, 32767, -32768, 254, 254, 0xFF},
        {"stick half left", 0, 0, 0, -16384, 0, 72, 127, 0xFF},  // as port 1's half left
        {"d-pad down over the stick up", 0, BUTTON_DOWN, 0, 0, -32768, 127, 0, 0xFF},
        {"its button 1 (B)", 0, BUTTON_1, 0, 0, 0, 127, 127, 0xEF},
        {"its buttons 2 and 4, port 1's button 1", BUTTON_1, BUTTON_2 | BUTTON_4, 0, 0, 0, 127, 127, 0x5E},
        {"port 1's stick alone leaves port 2 at rest", 0, 0, 32767, 0, 0, 127, 127, 0xFF},
    };
    for (const port2_case& c : cases) {
        SCOPED_TRACE(c.name);
        fd.buttons = c.buttons;
        fd.stick_x = c.x1;
        fd.buttons2 = c.buttons2;
        fd.stick2_x = c.x2;
        fd.stick2_y = c.y2;
        for (int i = 0; i < 3; ++i) core.run();
        EXPECT_NEAR(ram[2], c.pot_x, 3);
        EXPECT_EQ(ram[3], c.pot_y);
        EXPECT_EQ(ram[4], c.byte);
    }
}

TEST_F(LibretroCore, ContentItCannotRunIsRefused) {
    const std::vector<uint8_t> too_big(65537, 0x12);
    const std::vector<uint8_t> largest(65536, 0x12);
    struct content_case {
        const char* name;
        const uint8_t* data;
        size_t size;
        bool accepted;
        const char* message;  // part of what the log says
    };
    const uint8_t one = 0;
    const content_case cases[] = {
        {"empty file", &one, 0, false, "is empty"},
        {"one byte past the slot's two banks", too_big.data(), too_big.size(), false,
         "is 65537 bytes; the cartridge slot takes at most 65536 bytes (two banks of 32768)"},
        {"no data handed over", nullptr, 0, false, "no content"},
        {"the largest image", largest.data(), largest.size(), true, ""},
    };
    for (const content_case& c : cases) {
        SCOPED_TRACE(c.name);
        fd.log.clear();
        retro_game_info game{"/games/GAME.bin", c.data, c.size, nullptr};
        EXPECT_EQ(load(&game), c.accepted) << fd.log;
        if (!c.accepted) {
            EXPECT_NE(fd.log.find("GAME.bin"), std::string::npos) << fd.log;
            EXPECT_NE(fd.log.find(c.message), std::string::npos) << fd.log;
            // The player sees the reason on screen, not only in the log.
            ASSERT_FALSE(fd.messages.empty());
            EXPECT_NE(fd.messages.back().find("GAME.bin"), std::string::npos) << fd.messages.back();
            EXPECT_NE(fd.messages.back().find(c.message), std::string::npos) << fd.messages.back();
        } else {
            core.unload_game();
            loaded = false;
        }
    }

    // A system ROM image of the wrong size in the system folder is named
    // and refused rather than run half-loaded.
    const auto folder = scratch("bad-system");
    std::ofstream(folder / "afterglow-system.bin", std::ios::binary) << "too short";
    fd.system_folder = folder.string();
    fd.log.clear();
    fd.messages.clear();
    EXPECT_FALSE(load(nullptr));
    EXPECT_NE(fd.log.find("afterglow-system.bin"), std::string::npos) << fd.log;
    ASSERT_EQ(fd.messages.size(), 1u);
    EXPECT_NE(fd.messages[0].find("afterglow-system.bin"), std::string::npos) << fd.messages[0];
    EXPECT_NE(fd.messages[0].find("9 bytes"), std::string::npos) << fd.messages[0];
}

// MOONDROP started and the lander steered left and right: the picture moves,
// so the trail shows in it.
uint32_t steering(uint32_t frame) {
    if (frame <= 300) return 0;
    if (frame <= 380) return BUTTON_1;
    return BUTTON_1 | ((frame / 25) % 2 ? BUTTON_LEFT : BUTTON_RIGHT);
}

uint64_t picture_hash(const std::vector<uint32_t>& pixels) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t p : pixels) h = (h ^ p) * 0x100000001B3ull;
    return h;
}

// Run-ahead as RetroArch does it: each shown frame runs the frame, saves a
// state, runs N-1 more frames unseen and the N-th seen, and loads the state
// back. With the same controls over those frames, the picture shown must be
// the straight run's frame N ahead, trail and all.
TEST_F(LibretroCore, RunAheadShowsTheStraightRunsFrames) {
    struct ahead_case {
        unsigned ahead;
        const char* trail;
    };
    const ahead_case cases[] = {
        {1, "short, as the monitor"},
        {2, "short, as the monitor"},
        {2, "long, as the exact picture"},
    };
    constexpr uint32_t first_compared = 390, last_shown = 470;
    auto start = [&](const char* trail) {
        fd = frontend_double{};
        fd.picture = "vector 640 wide";
        fd.trail = trail;
        if (loaded) core.unload_game();
        ASSERT_TRUE(load(nullptr)) << fd.log;
    };
    for (const ahead_case& c : cases) {
        SCOPED_TRACE(std::string("run-ahead ") + std::to_string(c.ahead) + ", " + c.trail);
        start(c.trail);
        std::map<uint32_t, uint64_t> straight;
        size_t most_lit = 0;
        for (uint32_t frame = 1; frame <= last_shown + c.ahead; ++frame) {
            fd.buttons = steering(frame);
            core.run();
            if (frame >= first_compared) {
                straight[frame] = picture_hash(fd.pixels);
                most_lit = std::max(most_lit, lit_pixels(fd.pixels));
            }
        }
        ASSERT_GT(most_lit, 1000u);

        start(c.trail);
        std::vector<uint8_t> state(core.serialize_size());
        size_t compared = 0, differ = 0;
        for (uint32_t shown = 1; shown <= last_shown; ++shown) {
            fd.buttons = steering(shown);
            fd.av_enable = 0;
            core.run();
            ASSERT_TRUE(core.serialize(state.data(), state.size()));
            for (unsigned k = 1; k < c.ahead; ++k) core.run();
            fd.av_enable = 3;
            core.run();
            ASSERT_TRUE(core.unserialize(state.data(), state.size())) << fd.log;
            bool held = true;
            for (uint32_t f = shown; f <= shown + c.ahead; ++f) held = held && steering(f) == steering(shown);
            if (shown + c.ahead < first_compared || !held) continue;
            ++compared;
            if (picture_hash(fd.pixels) != straight[shown + c.ahead]) {
                ++differ;
                ADD_FAILURE() << "shown frame " << shown << " is not the straight run's frame " << shown + c.ahead;
            }
        }
        EXPECT_GT(compared, 60u);
        EXPECT_EQ(differ, 0u);
        // Only the shown frames were drawn.
        EXPECT_EQ(fd.pictures_not_drawn, static_cast<size_t>(last_shown) * c.ahead);
    }
}

// Frames the front end does not show (neither picture nor sound wanted) are
// run but not drawn; the frames drawn after them are the straight run's.
TEST_F(LibretroCore, FramesNobodySeesAreRunButNotDrawn) {
    struct picture_case {
        const char* picture;
    };
    const picture_case cases[] = {{"vector 640 wide"}, {"exact 320x240"}};
    for (const picture_case& c : cases) {
        SCOPED_TRACE(c.picture);
        auto play = [&](bool skip) {
            fd = frontend_double{};
            fd.picture = c.picture;
            if (loaded) core.unload_game();
            EXPECT_TRUE(load(nullptr)) << fd.log;
            std::map<uint32_t, uint64_t> drawn;
            for (uint32_t frame = 1; frame <= 420; ++frame) {
                fd.buttons = steering(frame);
                fd.av_enable = skip && frame > 250 && frame % 4 != 0 ? 0 : 3;
                core.run();
                if (frame > 250 && fd.av_enable) drawn[frame] = picture_hash(fd.pixels);
            }
            return drawn;
        };
        const std::map<uint32_t, uint64_t> all = play(false);
        EXPECT_EQ(fd.pictures_not_drawn, 0u);
        const std::map<uint32_t, uint64_t> some = play(true);
        EXPECT_EQ(fd.pictures_not_drawn, 170u - 43u);
        ASSERT_EQ(some.size(), 43u);
        for (const auto& [frame, hash] : some) EXPECT_EQ(hash, all.at(frame)) << "frame " << frame;
    }
}

// A state the picture's part of which is damaged is refused whole, and the
// machine and its picture go on as they were; an earlier core's state (the
// machine's part alone) is still taken.
TEST_F(LibretroCore, PicturesPartOfAStateIsChecked) {
    fd.picture = "vector 640 wide";
    ASSERT_TRUE(load(nullptr)) << fd.log;
    for (uint32_t frame = 1; frame <= 400; ++frame) {
        fd.buttons = steering(frame);
        core.run();
    }
    std::vector<uint8_t> state(core.serialize_size());
    ASSERT_TRUE(core.serialize(state.data(), state.size()));
    auto next_pictures = [&] {
        std::vector<uint64_t> h;
        for (uint32_t frame = 401; frame <= 405; ++frame) {
            fd.buttons = steering(frame);
            core.run();
            h.push_back(picture_hash(fd.pixels));
        }
        return h;
    };
    const std::vector<uint64_t> straight = next_pictures();
    ASSERT_TRUE(core.unserialize(state.data(), state.size()));
    EXPECT_EQ(next_pictures(), straight);

    // The machine's part ends where the front end's begins: its magic.
    const char magic[] = "AGLWTRAL";
    const auto at = std::search(state.begin(), state.end(), magic, magic + 8);
    ASSERT_NE(at, state.end());
    const size_t machine_bytes = static_cast<size_t>(at - state.begin());
    std::vector<uint8_t> damaged = state;
    damaged[machine_bytes + 40] ^= 0x01;
    fd.log.clear();
    EXPECT_FALSE(core.unserialize(damaged.data(), damaged.size()));
    EXPECT_NE(fd.log.find("trail is damaged"), std::string::npos) << fd.log;

    // The machine's part alone loads and the picture starts afresh: fewer lit
    // pixels the frame after, without the trail of the frames before.
    ASSERT_TRUE(core.unserialize(state.data(), machine_bytes)) << fd.log;
    fd.buttons = steering(401);
    core.run();
    EXPECT_NE(picture_hash(fd.pixels), straight[0]);
}

TEST_F(LibretroCore, OptionsComeWithDescriptionsAndCategoriesOrTheOlderInterfaces) {
    struct version_case {
        unsigned version;  // what the front end offers
        unsigned used;     // the interface the core must use
    };
    const version_case cases[] = {{2, 2}, {1, 1}, {0, 0}};
    const char* keys[] = {"afterglow_picture", "afterglow_glow", "afterglow_trail"};
    for (const version_case& c : cases) {
        SCOPED_TRACE("core options version " + std::to_string(c.version));
        if (loaded) core.unload_game();
        loaded = false;
        fd = frontend_double{};
        fd.options_version = c.version;
        core.set_environment(environment);
        EXPECT_TRUE(fd.variables_declared);
        EXPECT_EQ(fd.options_interface, c.used);
        for (const char* key : keys) {
            ASSERT_EQ(fd.option_info.count(key), 1u) << key;
            EXPECT_GT(fd.option_info[key].size(), 20u) << key;
        }
        if (c.used != 2) continue;
        EXPECT_EQ(fd.categories, (std::vector<std::string>{"picture", "vector"}));
        EXPECT_EQ(fd.option_category["afterglow_picture"], "picture");
        EXPECT_EQ(fd.option_category["afterglow_glow"], "vector");
        EXPECT_EQ(fd.option_category["afterglow_trail"], "vector");
        ASSERT_NE(fd.update_display, nullptr);

        // The exact picture has no glow nor trail to set: those are hidden
        // while it is chosen and shown again when the vector picture is.
        fd.picture = "exact 320x240";
        ASSERT_TRUE(load(nullptr)) << fd.log;
        EXPECT_FALSE(fd.option_visible.at("afterglow_glow"));
        EXPECT_FALSE(fd.option_visible.at("afterglow_trail"));
        fd.picture = "vector 1024 wide";
        EXPECT_TRUE(fd.update_display());
        EXPECT_TRUE(fd.option_visible.at("afterglow_glow"));
        EXPECT_TRUE(fd.option_visible.at("afterglow_trail"));
        EXPECT_FALSE(fd.update_display()) << "nothing changed the second time";
    }
}

TEST_F(LibretroCore, AspectIsExactlyTheBeamAreasAtEverySize) {
    struct size_case {
        const char* picture;
        unsigned width;
        float aspect;
    };
    const size_case cases[] = {
        {"vector 640 wide", 640, 33.0f / 41.0f},
        {"vector 800 wide", 800, 33.0f / 41.0f},
        {"vector 1024 wide", 1024, 33.0f / 41.0f},
        {"exact 320x240", 320, 4.0f / 3.0f},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.picture);
        if (loaded) core.unload_game();
        fd = frontend_double{};
        fd.picture = c.picture;
        ASSERT_TRUE(load(nullptr)) << fd.log;
        retro_system_av_info av{};
        core.get_system_av_info(&av);
        EXPECT_EQ(av.geometry.base_width, c.width);
        EXPECT_EQ(av.geometry.aspect_ratio, c.aspect);
        core.run();
        EXPECT_EQ(fd.width, c.width);
        EXPECT_EQ(fd.height, av.geometry.base_height);
    }
}

// A system ROM of undefined op codes: the CPU says so for every byte it
// runs. The core's log gets a few lines a second and the count of the rest;
// nothing goes to standard output. The runner prints every line as before.
TEST_F(LibretroCore, CpuMessagesReachTheLogAFewASecond) {
    const auto folder = scratch("undefined");
    const auto rom_path = folder / "afterglow-system.bin";
    {
        const std::vector<char> ones(8192, 0x01);
        std::ofstream(rom_path, std::ios::binary).write(ones.data(), static_cast<std::streamsize>(ones.size()));
    }
    fd.system_folder = folder.string();
    ASSERT_TRUE(load(nullptr)) << fd.log;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 100; ++i) core.run();  // two seconds
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("op code"), std::string::npos) << printed.substr(0, 200);

    size_t lines = 0;
    for (size_t at = fd.log.find("unknown page-0 op code: 01"); at != std::string::npos;
         at = fd.log.find("unknown page-0 op code: 01", at + 1))
        ++lines;
    EXPECT_GE(lines, 2u);
    EXPECT_LE(lines, 6u);
    EXPECT_NE(fd.log.find("more CPU messages left out in the last second"), std::string::npos) << fd.log;

    const std::string runner = run_command(std::string(AFTERGLOW_RUNNER) + " --frames 10 --rom " + rom_path.string());
    size_t runner_lines = 0;
    for (size_t at = runner.find("unknown page-0 op code: 01\n"); at != std::string::npos;
         at = runner.find("unknown page-0 op code: 01\n", at + 1))
        ++runner_lines;
    EXPECT_GT(runner_lines, 1000u);
}

// The core never writes a PNG: libpng is not among the libraries it needs.
TEST(LibretroCoreFile, NeedsNoLibpng) {
    const std::string dynamic = run_command(std::string("readelf -d ") + AFTERGLOW_LIBRETRO_CORE);
    ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << "readelf gave: " << dynamic;
    EXPECT_EQ(dynamic.find("png"), std::string::npos) << dynamic;
}

}  // namespace
