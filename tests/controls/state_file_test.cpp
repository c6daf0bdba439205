// Loading a state that must not be loaded: every kind of bad file is
// refused with a message that names the file and what is wrong with it, and
// the machine goes on exactly as if no load had been tried.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "frontend/crc32.h"
#include "frontend/frontend.h"
#include "frontend/state.h"
#include "platform/headless.h"

namespace {

namespace fs = std::filesystem;

// Hashes of the next `frames` frames' screens and sound, with the game's
// lander thrusting to the left so that the machine keeps changing.
std::vector<uint64_t> next_frames(int frames) {
    std::vector<uint64_t> hashes;
    int16_t sound[2 * 882];
    for (int i = 0; i < frames; ++i) {
        headless_set_buttons(i % 7 < 3 ? BUTTON_LEFT | BUTTON_1 : 0);
        frontend_frame();
        headless_render_sound(sound, 882);
        uint64_t h = 1469598103934665603ull;
        const uint16_t* screen = frontend_surface();
        for (int p = 0; p < 320 * 240; ++p) h = (h ^ screen[p]) * 1099511628211ull;
        for (int16_t s : sound) h = (h ^ static_cast<uint16_t>(s)) * 1099511628211ull;
        hashes.push_back(h);
    }
    return hashes;
}

std::vector<uint8_t> encode_running(uint64_t rom_hash) {
    static state_record record;
    state_capture(record);
    return state_encode(record, rom_hash);
}

void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A file's checksum made right again after a change, so that the checks
// behind the checksum are reached.
// CRC-32 (the polynomial 0xEDB88320, reflected), bit by bit.
void reseal(std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < bytes.size() - 4; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put_u32(bytes, bytes.size() - 4, ~crc);
}

// The states' own CRC-32 is the common one (the files written by builds
// that took it from zlib still load): its published check values, and one
// taken in pieces equals one taken at once.
TEST(StateChecksum, IsTheCommonCrc32) {
    struct { const char* text; uint32_t crc; } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.text);
        EXPECT_EQ(crc32_of_bytes(bytes, std::strlen(c.text)), c.crc) << '"' << c.text << '"';
    }
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    std::vector<uint8_t> resealed = bytes;
    resealed.resize(bytes.size() + 4);
    reseal(resealed);
    const uint32_t whole = crc32_of_bytes(bytes.data(), bytes.size());
    EXPECT_EQ(whole, resealed[bytes.size()] | resealed[bytes.size() + 1] << 8 | resealed[bytes.size() + 2] << 16 |
                         static_cast<uint32_t>(resealed[bytes.size() + 3]) << 24);
    EXPECT_EQ(crc32_update(crc32_of_bytes(bytes.data(), 12345), bytes.data() + 12345, bytes.size() - 12345), whole);
}

class StateFileTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder per test: ctest runs the tests of this program side by side.
        dir_ = fs::path(AFTERGLOW_BINARY_DIR) / "state-file-test" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        headless_set_ticks(0);
        testing::internal::CaptureStdout();
        frontend_startup();
        headless_set_buttons(0);
        for (int i = 0; i < 70; ++i) frontend_frame();
        headless_set_buttons(BUTTON_1);  // a game starts
        for (int i = 0; i < 5; ++i) frontend_frame();
        headless_set_buttons(0);
        for (int i = 0; i < 60; ++i) frontend_frame();
        rom_hash_ = state_rom_hash(machine_rom());
        good_ = encode_running(rom_hash_);
        // The machine moves on from the saved moment: a load that did
        // anything at all would show in the frames that follow.
        next_frames(40);
    }
    void TearDown() override { testing::internal::GetCapturedStdout(); }

    fs::path dir_;
    uint64_t rom_hash_ = 0;
    std::vector<uint8_t> good_;
};

TEST_F(StateFileTest, BadFilesAreRefusedAndTheMachineGoesOnUntouched) {
    struct bad_case {
        const char* name;
        std::vector<uint8_t> bytes;  // the file's contents (unused for the folder)
        const char* message;         // part of the message
        bool folder = false;
    };
    std::vector<bad_case> cases;
    for (size_t keep : {size_t{4}, size_t{20}, size_t{24}, size_t{5000}, good_.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good_.begin(), good_.begin() + static_cast<long>(keep)),
                         keep < 8 ? "not an Afterglow state" : "cut short"});
    std::vector<uint8_t> b = good_;
    b[good_.size() / 2] ^= 0x10;
    cases.push_back({"one flipped byte in the payload", b, "damaged (its checksum"});
    b = good_;
    b[STATE_HEADER_BYTES + 2] ^= 0x80;
    cases.push_back({"one flipped byte in the frame count", b, "damaged (its checksum"});
    b = good_;
    put_u32(b, 8, STATE_FORMAT_VERSION + 1);
    reseal(b);
    cases.push_back({"another version", b, "state format 5; this Afterglow reads formats 1 to 4"});
    cases.push_back({"another ROM", encode_running(rom_hash_ ^ 1), "another ROM image"});
    cases.push_back({"empty", {}, "is empty"});
    cases.push_back({"not a state", std::vector<uint8_t>(9000, 'x'), "not an Afterglow state"});
    b = good_;
    b.push_back(0);
    cases.push_back({"a byte too many", b, "1 bytes too many"});
    b = good_;
    b[STATE_HEADER_BYTES + 4 + 14] = 7;  // the CPU's wait state (after the frame count), sealed
    reseal(b);
    cases.push_back({"a CPU that cannot be", b, "cannot be (CPU"});
    cases.push_back({"a folder", {}, "folder", true});

    static state_record before;
    state_capture(before);
    const std::vector<uint8_t> before_bytes = state_encode(before, rom_hash_);
    const std::vector<uint64_t> expected = next_frames(30);

    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        state_install(before);
        const fs::path path = dir_ / (c.folder ? "folder.state" : "bad.state");
        fs::remove_all(path);
        if (c.folder) fs::create_directories(path);
        else std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                          static_cast<std::streamsize>(c.bytes.size()));
        std::string error;
        EXPECT_FALSE(state_load_file(path.string(), error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(encode_running(rom_hash_), before_bytes) << "the machine changed";
        EXPECT_EQ(next_frames(30), expected);
    }
}

TEST_F(StateFileTest, AGoodFileTakesTheMachineBackToItsMoment) {
    const fs::path path = dir_ / "good.state";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good_.data()),
                                                 static_cast<std::streamsize>(good_.size()));
    std::string error;
    ASSERT_TRUE(state_load_file(path.string(), error)) << error;
    EXPECT_EQ(encode_running(rom_hash_), good_);
    const std::vector<uint64_t> first = next_frames(30);
    ASSERT_TRUE(state_load_file(path.string(), error)) << error;
    EXPECT_EQ(next_frames(30), first);

    // Saving writes the same bytes, whole, and leaves no temporary file.
    ASSERT_TRUE(state_load_file(path.string(), error)) << error;
    const fs::path saved = dir_ / "saved.state";
    ASSERT_TRUE(state_save_file(saved.string(), error)) << error;
    std::ifstream in(saved, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, good_);
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(StateFolder, FollowsXdgDataHomeThenHome) {
    struct folder_case {
        const char* name;
        const char* xdg_data_home;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    const folder_case cases[] = {
        {"XDG_DATA_HOME set", "/data/me", "/home/me", "/data/me/afterglow/states"},
        {"XDG_DATA_HOME unset", nullptr, "/home/me", "/home/me/.local/share/afterglow/states"},
        {"XDG_DATA_HOME not absolute", "rel", "/home/me", "/home/me/.local/share/afterglow/states"},
        {"neither", nullptr, nullptr, ""},
    };
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg_data_home) setenv("XDG_DATA_HOME", c.xdg_data_home, 1);
        else unsetenv("XDG_DATA_HOME");
        if (c.home) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        EXPECT_EQ(state_folder(), c.expected);
    }
    setenv("HOME", saved_home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(state_slot_path(0x0123456789ABCDEFull, 3),
              saved_home + "/.local/share/afterglow/states/0123456789abcdef-3.state");
}

}  // namespace
