// Capture of the sound into WAV files: header, sizes, contents, and the
// temporary name that keeps a half-written file away from its target.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/psg.h"
#include "sound/wav.h"

namespace fs = std::filesystem;

namespace {

// Scratch files live under the build tree given by AFTERGLOW_BINARY_DIR. create_directories makes
// any missing parents and does nothing when the directory already exists, so every test can call
// this on each use.
fs::path scratch_dir() {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "sound" / "wav_scratch";
    fs::create_directories(dir);
    return dir;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, which
// then fails the size checks instead of throwing.
std::vector<uint8_t> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian read of a 32-bit header field. The top byte is widened to uint32_t first, because
// a byte of 0x80 or more shifted left 24 as an int would overflow. Example: bytes AC 44 00 00 give
// 44100.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

TEST(Wav, ConsoleFramesBecomeAPlayableFile) {
    struct capture_case {
        const char* name;
        int console_frames;
        uint8_t amplitude_a;
        int16_t sample;  // every sample, left and right
    };
    // The expected samples are exact integers: 11626 / 3 is integer division and gives 3875. The
    // "no frames" case checks that an empty capture still yields a complete 44-byte header.
    const capture_case cases[] = {
        {"no frames", 0, 0x0F, 0},
        {"one frame at full scale", 1, 0x0F, 10922},
        {"five frames at level 12", 5, 0x0C, 11626 / 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        psg_init();
        // Every sample must equal c.sample, so the output under register 7 = 0x3F and channel A's
        // amplitude in register 8 has to stay constant for the whole capture.
        psg_write_register(7, 0x3F);
        psg_write_register(8, c.amplitude_a);
        const fs::path path = scratch_dir() / "capture.wav";
        // Removing the file from an earlier case or run makes the size check below see only this
        // capture.
        fs::remove(path);
        wav_writer w;
        ASSERT_TRUE(wav_open(w, path.string())) << w.error;
        for (int f = 0; f < c.console_frames; ++f) ASSERT_TRUE(wav_capture_frame(w)) << w.error;
        ASSERT_TRUE(wav_close(w)) << w.error;
        // After a successful close only the target remains. The temporary sits at the target name
        // plus ".part".
        EXPECT_FALSE(fs::exists(path.string() + ".part"));

        const auto b = slurp(path);
        // Each console frame adds 882 stereo sample frames, which is 1/50 s at 44100 Hz. Each
        // frame is 4 bytes: two 16-bit channels. Example: 5 console frames give 4410 frames, 17640
        // data bytes and a 17684-byte file.
        const uint32_t frames = 882u * c.console_frames;
        const uint32_t data = frames * 4;
        ASSERT_EQ(b.size(), 44 + data);
        struct field {
            const char* name;
            uint32_t actual, expected;
        };
        // The RIFF size counts everything after its own 8 bytes, hence 36 + data. Bytes per second
        // is 44100 × 4 = 176400.
        const field fields[] = {
            {"RIFF size", le32(b, 4), 36 + data},
            {"fmt size", le32(b, 16), 16},
            {"format (PCM)", le16(b, 20), 1},
            {"channels", le16(b, 22), 2},
            {"sample rate", le32(b, 24), 44100},
            {"bytes per second", le32(b, 28), 176400},
            {"block align", le16(b, 32), 4},
            {"bits per sample", le16(b, 34), 16},
            {"data size", le32(b, 40), data},
        };
        EXPECT_EQ(tag(b, 0), "RIFF");
        EXPECT_EQ(tag(b, 8), "WAVE");
        EXPECT_EQ(tag(b, 12), "fmt ");
        EXPECT_EQ(tag(b, 36), "data");
        for (const auto& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
        int off = 0;
        // Each 16-bit value is read back as signed and compared. Left and right are both checked,
        // hence 2 * frames values.
        for (uint32_t i = 0; i < 2 * frames; ++i) off += static_cast<int16_t>(le16(b, 44 + 2 * i)) != c.sample;
        EXPECT_EQ(off, 0);
    }
}

TEST(Wav, SamplesAreLittleEndianLeftThenRight) {
    const fs::path path = scratch_dir() / "order.wav";
    wav_writer w;
    ASSERT_TRUE(wav_open(w, path.string())) << w.error;
    const int16_t samples[] = {0x1234, -2, 32767, -32768, 0, 1};
    // The count is in stereo frames, so 3 frames consume all six values, stored left then right.
    // For example, -2 becomes FE FF.
    ASSERT_TRUE(wav_write(w, samples, 3));
    ASSERT_TRUE(wav_close(w)) << w.error;
    const auto b = slurp(path);
    const std::vector<uint8_t> expected = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00};
    ASSERT_EQ(b.size(), 44u + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.end()), expected);
}

// The target starts as a 3-byte file. It must keep that size while a capture is open and after a
// discard; only a close replaces it.
TEST(Wav, TargetUntouchedUntilClose) {
    const fs::path path = scratch_dir() / "keep.wav";
    { std::ofstream(path) << "old"; }
    const int16_t samples[4] = {1, 2, 3, 4};

    wav_writer w;
    ASSERT_TRUE(wav_open(w, path.string())) << w.error;
    ASSERT_TRUE(wav_write(w, samples, 2));
    EXPECT_EQ(slurp(path).size(), 3u) << "the target changed before close";
    // wav_discard must delete the temporary and leave the target as it was.
    wav_discard(w);
    EXPECT_EQ(slurp(path).size(), 3u) << "discard touched the target";
    EXPECT_FALSE(fs::exists(path.string() + ".part"));

    // The same writer is opened again after the discard, so a discarded writer must be reusable.
    ASSERT_TRUE(wav_open(w, path.string())) << w.error;
    ASSERT_TRUE(wav_write(w, samples, 2));
    ASSERT_TRUE(wav_close(w)) << w.error;
    // 44 header bytes plus 2 frames × 4 bytes.
    EXPECT_EQ(slurp(path).size(), 44u + 8u);
}

TEST(Wav, UnwritablePathsGiveClearErrors) {
    struct bad_case {
        const char* name;
        std::string path;
        bool fails_at_open;
    };
    const fs::path dir_target = scratch_dir() / "a_directory.wav";
    fs::create_directories(dir_target);
    // A target that is a directory passes wav_open and fails later, at write or close. The other
    // two cases fail at open.
    const bad_case cases[] = {
        {"missing directory", (scratch_dir() / "no_such_dir" / "x.wav").string(), true},
        {"empty name", "", true},
        {"target is a directory", dir_target.string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wav_writer w;
        const bool opened = wav_open(w, c.path);
        bool ok = opened;
        if (opened) {
            const int16_t samples[2] = {5, 5};
            // Because of &&, wav_close is called only when the write succeeded.
            ok = wav_write(w, samples, 1) && wav_close(w);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(!opened, c.fails_at_open);
        // Every failure message quotes the requested path, so the empty name expects "cannot write
        // ''".
        EXPECT_NE(w.error.find("cannot write '" + c.path + "'"), std::string::npos) << w.error;
        EXPECT_FALSE(fs::exists(c.path + ".part")) << "left a temporary file";
        // Once failed, further writes fail as well.
        const int16_t more[2] = {1, 1};
        // A failed writer keeps failing, including one that never opened.
        EXPECT_FALSE(wav_write(w, more, 1));
    }
}

}  // namespace
