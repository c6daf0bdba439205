// The cartridge slot end to end, with a system ROM and a cartridge of our
// own (slot_system.asm, slot_test.asm, assembled by the build): the
// cartridge reads its own bytes and tries to write over them, leaving what
// it saw in RAM; its frames are recorded as hashes; bad files, states made
// with other cartridges and the debugger's symbols of both images are tried
// through the runner program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "platform/headless.h"
#include "tests/runner/runner_test_support.h"
#include "tools/runner/runner.h"

namespace {

using runner_test::run;
using runner_test::run_result;
using runner_test::slurp_text;

namespace fs = std::filesystem;

const fs::path slot_dir = AFTERGLOW_SLOT_DIR;
const std::string system_bin = (slot_dir / "slot_system.bin").string();
const std::string cart_bin = (slot_dir / "slot_test.bin").string();

// The recorded frames of the test cartridge: 100 frames from power-on.
constexpr const char* cartridge_hash_line = "hash: screen=66006597523bcf6d sound=c3ab891ef0071d11";

fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "cartridge-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
    const std::string text = slurp_text(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string hash_line(const run_result& r) {
    const size_t at = r.out.rfind("hash: ");
    return at == std::string::npos ? "" : r.out.substr(at, r.out.find('\n', at) - at);
}

// The machine in this process, started with the test system ROM and
// `cartridge` (empty: the slot empty) and run for `frames` frames.
class CartridgeSlot : public testing::Test {
protected:
    void SetUp() override {
        system_ = read_bytes(system_bin);
        cartridge_ = read_bytes(cart_bin);
        ASSERT_EQ(system_.size(), SYSTEM_ROM_SIZE);
        ASSERT_EQ(cartridge_.size(), 0x123u);
    }
    void TearDown() override {
        machine_remove_cartridge();
        machine_use_rom(nullptr);
    }
    void start(const std::vector<uint8_t>& cartridge, int frames) {
        machine_use_rom(system_.data());
        if (cartridge.empty()) machine_remove_cartridge();
        else ASSERT_TRUE(machine_insert_cartridge(cartridge.data(), cartridge.size()));
        headless_set_ticks(0);
        headless_set_buttons(0);
        frontend_startup();
        for (int i = 0; i < frames; ++i) frontend_frame();
    }
    std::vector<uint8_t> system_, cartridge_;
};

TEST_F(CartridgeSlot, TheCartridgeReadsItsOwnBytesZerosPastItsEndAndItsWritesAreIgnored) {
    // The same program padded to fill the slot, its last byte at $7FFF.
    std::vector<uint8_t> full = cartridge_;
    full.resize(CARTRIDGE_AREA_SIZE, 0);
    full.back() = 0x77;
    struct slot_case {
        const char* name;
        const std::vector<uint8_t>& image;
        uint8_t report[8];  // what it read at $0000, $0122, $0123, $7FFF; then again after writing $5A there
    };
    const slot_case cases[] = {
        {"a cartridge of $0123 bytes", cartridge_, {0x8E, 0x0C, 0x00, 0x00, 0x8E, 0x0C, 0x00, 0x00}},
        {"a cartridge that fills the slot", full, {0x8E, 0x0C, 0x00, 0x77, 0x8E, 0x0C, 0x00, 0x77}},
    };
    for (const slot_case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.image, 5);
        EXPECT_EQ(std::vector<uint8_t>(&address_space[0xC800], &address_space[0xC808]),
                  std::vector<uint8_t>(c.report, c.report + 8));
        // The whole area: the image as it is, then zeros.
        std::vector<uint8_t> area(c.image);
        area.resize(CARTRIDGE_AREA_SIZE, 0);
        EXPECT_TRUE(std::equal(area.begin(), area.end(), &address_space[CARTRIDGE_BASE]));
        EXPECT_EQ(machine_cartridge_size(), c.image.size());
    }

    // Taken out, the next start has an empty slot again: zeros throughout.
    start({}, 0);
    EXPECT_EQ(machine_cartridge(), nullptr);
    EXPECT_TRUE(std::all_of(&address_space[0], &address_space[CARTRIDGE_AREA_SIZE], [](uint8_t b) { return b == 0; }));
}

// States of a machine with a cartridge: they come back only with the same
// system ROM and cartridge in, and a refused one leaves the machine as it was.
TEST_F(CartridgeSlot, AStateComesBackOnlyWithItsOwnCartridge) {
    std::vector<uint8_t> other = cartridge_;
    other[0x50] ^= 0xFF;  // another cartridge: one byte differs
    const fs::path dir = fresh_dir("in-process-states");
    std::string error;
    start(cartridge_, 40);
    ASSERT_TRUE(state_save_file((dir / "with_a.state").string(), error)) << error;
    start({}, 40);
    ASSERT_TRUE(state_save_file((dir / "without.state").string(), error)) << error;

    struct state_case {
        const char* name;
        const char* file;
        const std::vector<uint8_t>* slot;  // nullptr: the slot empty
        const char* message;               // "" when the state loads
    };
    const std::vector<uint8_t> none;
    const state_case cases[] = {
        {"cartridge A, loaded with A", "with_a.state", &cartridge_, ""},
        {"cartridge A, loaded with B", "with_a.state", &other, "was saved with another cartridge ("},
        {"cartridge A, loaded with none", "with_a.state", nullptr,
         "was saved with a cartridge in (" },
        {"no cartridge, loaded with A", "without.state", &cartridge_,
         "was saved without a cartridge and a cartridge is in ("},
        // The empty slot's zeros run as code and never write PCR: CA2 stays
        // as at power-on, which a state must take too.
        {"no cartridge, loaded with none", "without.state", nullptr, ""},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.slot ? *c.slot : none, 7);
        static state_record before;
        state_capture(before);
        const std::vector<uint8_t> before_bytes =
            state_encode(before, state_rom_hash(machine_rom()), state_running_cartridge_hash());
        const std::string path = (dir / c.file).string();
        const bool loaded = state_load_file(path, error);
        if (*c.message == '\0') {
            EXPECT_TRUE(loaded) << error;
            EXPECT_EQ(frontend_frame_count(), 40u);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        static state_record after;
        state_capture(after);
        EXPECT_EQ(state_encode(after, state_rom_hash(machine_rom()), state_running_cartridge_hash()), before_bytes)
            << "the machine changed";
    }
    // With or without a cartridge a state is written in the one current
    // format; the empty slot's cartridge hash is 0.
    const std::vector<uint8_t> without = read_bytes(dir / "without.state");
    ASSERT_GE(without.size(), STATE_HEADER_BYTES);
    EXPECT_EQ(without[8], STATE_FORMAT_VERSION);
    EXPECT_EQ(std::vector<uint8_t>(without.begin() + 24, without.begin() + 32), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(read_bytes(dir / "with_a.state").size(), without.size());
}

TEST(CartridgeRunner, ACartridgeRunGivesTheRecordedFramesAndEveryOutput) {
    const fs::path dir = fresh_dir("outputs");
    const run_result r = run(dir, {"--system", system_bin, "--cart", cart_bin, "--frames", "100", "--hash"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hash_line(r), cartridge_hash_line);
    // --rom is the same option as --system.
    EXPECT_EQ(hash_line(run(dir, {"--rom", system_bin, "--cart", cart_bin, "--frames", "100", "--hash"})),
              cartridge_hash_line);
    // The same system ROM with the slot empty runs into zeros: other frames.
    const run_result empty = run(dir, {"--system", system_bin, "--frames", "100", "--hash"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(hash_line(empty), cartridge_hash_line);

    std::vector<std::string> args{"--system", system_bin, "--cart", cart_bin, "--frames", "100", "--hash",
                                  "--wav", "run.wav", "--stats"};
    if (RUNNER_HAS_PNG) args.insert(args.end(), {"--png", "last.png"});
    if (RUNNER_HAS_TRACE) args.insert(args.end(), {"--trace", "run.trace"});
    const run_result all = run(dir, args);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(hash_line(all), cartridge_hash_line) << "the outputs changed the frames";
    EXPECT_NE(all.out.find("frame=100 cycles="), std::string::npos);
    EXPECT_EQ(fs::file_size(dir / "run.wav"), 44u + 100u * 882u * 4u);
    if (RUNNER_HAS_PNG) {
        EXPECT_GT(fs::file_size(dir / "last.png"), 0u);
    }
    if (RUNNER_HAS_TRACE) {
        // The cartridge's first instruction, at $0000, right after the system ROM's jump.
        const std::string trace = slurp_text(dir / "run.trace");
        EXPECT_NE(trace.find("E00C  JMP   >$0000"), std::string::npos);
        EXPECT_NE(trace.find(" 0000  LDX   #$C800"), std::string::npos) << trace.substr(0, 2000);
    }
}

TEST(CartridgeRunner, BadCartridgeFilesStopTheRunWithStatusTwoAndNoOutput) {
    const fs::path dir = fresh_dir("bad");
    write_bytes(dir / "empty.bin", {});
    write_bytes(dir / "large.bin", std::vector<uint8_t>(CARTRIDGE_IMAGE_MAX + 1, 0x12));
    fs::create_directories(dir / "folder.bin");
    struct bad_case {
        const char* name;
        std::string path;
        const char* message;
    };
    const bad_case cases[] = {
        {"empty", (dir / "empty.bin").string(), " is empty"},
        {"65,537 bytes", (dir / "large.bin").string(),
         " is 65537 bytes; the cartridge slot takes at most 65536 bytes (two banks of 32768)"},
        {"a directory", (dir / "folder.bin").string(), ": Is a directory"},
        {"missing", (dir / "none.bin").string(), ": No such file or directory"},
        // Opens, but every read fails: what an unreadable file does, even to root.
        {"unreadable", "/proc/self/mem", ": Input/output error"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = fresh_dir("bad-out");
        const run_result r = run(out, {"--cart", c.path, "--hash", "--wav", "w.wav", "--save-state", "s.state"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("afterglow-run: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::is_empty(out)) << "something was written";
    }
}

TEST(CartridgeRunner, StatesBelongToTheirSystemRomAndCartridge) {
    if (!RUNNER_HAS_STATES) GTEST_SKIP() << "this build has no save states";
    const fs::path dir = fresh_dir("states");
    std::vector<uint8_t> other = read_bytes(cart_bin);
    other[0x50] ^= 0xFF;
    write_bytes(dir / "other.bin", other);
    const std::vector<std::string> with_a{"--system", system_bin, "--cart", cart_bin};
    auto args = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    ASSERT_EQ(run(dir, args(with_a, {"--frames", "60", "--save-state", "a.state"})).status, 0);
    ASSERT_EQ(run(dir, {"--system", system_bin, "--frames", "60", "--save-state", "none.state"}).status, 0);
    const run_result straight = run(dir, args(with_a, {"--frames", "100", "--hash", "--hash-after", "60"}));
    ASSERT_EQ(straight.status, 0) << straight.err;

    // Saved and loaded with the same cartridge: the frames of the straight run.
    const run_result round_trip = run(dir, args(with_a, {"--load-state", "a.state", "--frames", "40", "--hash"}));
    ASSERT_EQ(round_trip.status, 0) << round_trip.err;
    EXPECT_EQ(hash_line(round_trip), hash_line(straight));

    struct refused_case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const refused_case cases[] = {
        {"cartridge A's state with B",
         {"--system", system_bin, "--cart", "other.bin", "--load-state", "a.state"},
         "a.state: the file was saved with another cartridge"},
        {"cartridge A's state with none",
         {"--system", system_bin, "--load-state", "a.state"},
         "a.state: the file was saved with a cartridge in"},
        {"a state without a cartridge with A",
         args(with_a, {"--load-state", "none.state"}),
         "none.state: the file was saved without a cartridge and a cartridge is in"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> a = c.args;
        a.insert(a.end(), {"--frames", "5", "--hash", "--save-state", "after.state"});
        const run_result r = run(dir, a);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(hash_line(r), "");
        EXPECT_FALSE(fs::exists(dir / "after.state"));
    }
}

// The debugger and the trace take the system ROM's and the cartridge's
// symbol files together: a break at the cartridge's label, its disassembly
// calling the system ROM's routine by name.
TEST(CartridgeRunner, SymbolsOfBothImagesNameBreakpointsDisassemblyAndTheTrace) {
    if (!RUNNER_HAS_DEBUG) GTEST_SKIP() << "this build has no debugger";
    const fs::path dir = fresh_dir("symbols");
    std::ofstream(dir / "script.txt") << "break ramp\ncontinue\ndisas ramp 6\nbreak reset\nlist\n";
    const std::vector<std::string> symbols{"--symbols", (slot_dir / "slot_system.sym").string(), "--symbols",
                                           (slot_dir / "slot_test.sym").string()};
    std::vector<std::string> a{"--system", system_bin, "--cart", cart_bin, "--frames", "3", "--debug-script",
                               "script.txt"};
    a.insert(a.end(), symbols.begin(), symbols.end());
    const run_result r = run(dir, a);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const char* const expected[] = {"1: break at $00A6 (ramp)", "breakpoint 1", "=> 00A6", "BITA  #$40",
                                    "BEQ   ramp", "CLR   <$0A", "JSR   wait", "2: break at $E000 (reset)"};
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << r.out;
        at = found;
    }

    if (!RUNNER_HAS_TRACE) return;
    std::vector<std::string> t{"--system", system_bin, "--cart", cart_bin, "--frames", "3", "--trace", "t.trace"};
    t.insert(t.end(), symbols.begin(), symbols.end());
    ASSERT_EQ(run(dir, t).status, 0);
    const std::string trace = slurp_text(dir / "t.trace");
    EXPECT_NE(trace.find("LDA   last"), std::string::npos);
    EXPECT_NE(trace.find("JSR   wait"), std::string::npos);
    EXPECT_NE(trace.find("JMP   >start"), std::string::npos);

    // A symbol file that cannot be read stops the run, named, whichever it is.
    std::vector<std::string> bad{"--system", system_bin, "--cart", cart_bin, "--symbols",
                                 (slot_dir / "slot_system.sym").string(), "--symbols", "none.sym", "--trace", "x.trace"};
    const run_result b = run(dir, bad);
    EXPECT_EQ(b.status, 2);
    EXPECT_NE(b.err.find("none.sym"), std::string::npos) << b.err;
}

}  // namespace
