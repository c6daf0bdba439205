// Cartridges on the open system ROM: the header check at power-on, the
// machine a cartridge's entry finds, every entry of the routine table seen
// from a test cartridge (tests/rom/carts/table_test.asm), the table's
// addresses against the kit's documentation, and the sealing tool's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "cpu/cpu.h"
#include "hardware/via.h"
#include "rom_harness.h"
#include "tools/cart/cart_header.h"

namespace {

const std::string source_dir = AFTERGLOW_SOURCE_DIR;

// A cartridge source assembled from $0000 with the kit on the include path,
// then sealed as afterglow-cart seals it.
std::vector<uint8_t> build_cart(const std::string& path, bool seal = true) {
    asm_options options;
    options.include_dirs = {source_dir + "/kit"};
    options.limit_range = true;
    options.origin = 0;
    options.size = 0x8000;
    const asm_result r = asm_assemble_file(path, options);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    size_t end = 0;
    for (size_t a = 0; a < 0x8000; ++a)
        if (r.written[a]) end = a + 1;
    std::vector<uint8_t> image(r.memory.begin(), r.memory.begin() + static_cast<long>(end));
    std::string error;
    if (seal) {
        EXPECT_TRUE(cart_seal(image, error)) << error;
    }
    return image;
}

const std::vector<uint8_t>& table_cart() {
    static const std::vector<uint8_t> image = build_cart(source_dir + "/tests/rom/carts/table_test.asm");
    return image;
}

// The test cartridge's own symbols (its RAM results).
const asm_result& table_cart_source() {
    static const asm_result r = [] {
        asm_options options;
        options.include_dirs = {source_dir + "/kit"};
        return asm_assemble_file(source_dir + "/tests/rom/carts/table_test.asm", options);
    }();
    return r;
}

uint16_t cart_symbol(const std::string& name) {
    const auto& s = table_cart_source().symbols;
    auto it = s.find(name);
    EXPECT_NE(it, s.end()) << name;
    return it == s.end() ? 0 : static_cast<uint16_t>(it->second);
}
uint8_t cart_ram8(const std::string& name, int offset = 0) { return address_space[cart_symbol(name) + offset]; }
int8_t cart_ram_s8(const std::string& name, int offset = 0) { return static_cast<int8_t>(cart_ram8(name, offset)); }
uint16_t cart_ram16(const std::string& name) {
    const uint16_t a = cart_symbol(name);
    return static_cast<uint16_t>(address_space[a] << 8 | address_space[a + 1]);
}

void put_word(std::vector<uint8_t>& image, size_t at, uint16_t v) {
    image[at] = static_cast<uint8_t>(v >> 8);
    image[at + 1] = static_cast<uint8_t>(v);
}

// After a change to the header, the checksum made right again, so that only
// the change is wrong.
void fix_sum(std::vector<uint8_t>& image) {
    const uint16_t length = static_cast<uint16_t>(image[8] << 8 | image[9]);
    put_word(image, 0x0A, 0);
    put_word(image, 0x0A, static_cast<uint16_t>(0x10000 - cart_word_sum(image.data(), length)));
}

// The slot holds the image from power-on; the fixture empties it after.
class Cartridge : public ::testing::Test {
protected:
    void TearDown() override { machine_remove_cartridge(); }
    void boot(const std::vector<uint8_t>& image) {
        ASSERT_TRUE(machine_insert_cartridge(image.data(), image.size()));
        rom_boot();
        machine_reset();  // a power-on from nothing: no state of an earlier test counts
    }
    // Through the title to the cartridge's first frame of its own.
    void boot_and_start(const std::vector<uint8_t>& image) {
        boot(image);
        rom_frame();  // RAM holds what it held until the reset code runs
        for (int f = 0; f < 120 && address_space[rom_symbol("mode")] != rom_symbol("MODE_CART"); ++f) rom_frame();
        ASSERT_EQ(address_space[rom_symbol("mode")], rom_symbol("MODE_CART"));
        rom_frames(2);  // past the test cartridge's RAM scan
    }
};

int segments_in_units(int x_lo, int x_hi, int y_lo, int y_hi) {
    return rom_segments_inside(rom_beam_x(x_lo), rom_beam_x(x_hi), rom_beam_y(y_hi), rom_beam_y(y_lo));
}

// Text as the player reads it off the screen: the strokes of this frame
// that lie on a line of small text (scale 7: a character cell 6 x 160 beam
// units wide, the font's grid 160 beam units) starting at (x, y) units,
// matched cell by cell against the strokes of the ROM's own glyphs. A cell
// whose strokes are no glyph's reads '#'.
using stroke = std::array<int, 4>;
stroke ordered(int x0, int y0, int x1, int y1) {
    return std::make_pair(x0, y0) <= std::make_pair(x1, y1) ? stroke{x0, y0, x1, y1} : stroke{x1, y1, x0, y0};
}
std::set<stroke> glyph_strokes(char c) {
    const uint16_t table = rom_symbol("font_table");
    const int i = table - 0xE000 + 2 * (c - 0x20);
    int at = (system_rom[i] << 8 | system_rom[i + 1]) - 0xE000;
    std::set<stroke> strokes;
    for (int x = 0, y = 0; !(system_rom[at] & 0x01); at += 3) {
        const int dy = static_cast<int8_t>(system_rom[at + 1]) / 20, dx = static_cast<int8_t>(system_rom[at + 2]) / 20;
        if (system_rom[at] & 0x80) strokes.insert(ordered(x, y, x + dx, y + dy));
        x += dx, y += dy;
    }
    return strokes;
}
std::string text_in_picture(int x_units, int y_units) {
    const int32_t ox = rom_beam_x(x_units), oy = rom_beam_y(y_units);
    std::map<int, std::set<stroke>> cells;
    for (const rom_segment& s : rom_segments()) {
        const auto gx = [&](int32_t x) { return static_cast<int>(std::lround((x - ox) / 160.0)); };
        const auto gy = [&](int32_t y) { return static_cast<int>(std::lround((oy - y) / 160.0)); };
        const int x0 = gx(s.x0), y0 = gy(s.y0), x1 = gx(s.x1), y1 = gy(s.y1);
        if (std::min(y0, y1) < 0 || std::max(y0, y1) > 6 || std::min(x0, x1) < 0) continue;
        const int cell = std::min(x0, x1) / 6;
        cells[cell].insert(ordered(x0 - 6 * cell, y0, x1 - 6 * cell, y1));
    }
    std::string text;
    const int last = cells.empty() ? -1 : cells.rbegin()->first;
    for (int cell = 0; cell <= last; ++cell) {
        char read = ' ';
        if (cells.count(cell)) {
            read = '#';
            for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.:!?/+='"))
                if (glyph_strokes(c) == cells[cell]) {
                    read = c;
                    break;
                }
        }
        text += read;
    }
    return text;
}

// MOONDROP's title line for a cartridge that did not start, as it reads.
std::string refusal_line() { return text_in_picture(-97, -122); }

// ---------------------------------------------------------------- boot

// Power-on as a table: what the slot holds decides whether the cartridge
// starts, and the system ROM and afterglow-cart agree on every case.
TEST_F(Cartridge, HeaderDecidesWhetherTheCartridgeStarts) {
    struct header_case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>&);
        uint8_t why;         // cart_bad: 0 started, or the rule broken
        const char* reason;  // what the title line says then
    };
    const header_case cases[] = {
        {"valid", [](std::vector<uint8_t>&) {}, 0, ""},
        {"bad magic", [](std::vector<uint8_t>& c) { c[3] = 'L', fix_sum(c); }, 2, "BAD HEADER"},
        {"bad checksum", [](std::vector<uint8_t>& c) { c[c.size() - 1] ^= 0x10; }, 1, "BAD CHECKSUM"},
        {"entry past the length", [](std::vector<uint8_t>& c) { put_word(c, 6, static_cast<uint16_t>(c.size())), fix_sum(c); }, 5, "BAD ENTRY"},
        {"entry inside the header", [](std::vector<uint8_t>& c) { put_word(c, 6, 0x0004), fix_sum(c); }, 5, "BAD ENTRY"},
        {"format 2", [](std::vector<uint8_t>& c) { c[4] = 2, fix_sum(c); }, 2, "BAD HEADER"},
        {"needs a newer table", [](std::vector<uint8_t>& c) { c[5] = CART_TABLE_VERSION + 1, fix_sum(c); }, 3, "NEEDS NEWER ROM"},
        {"too much RAM", [](std::vector<uint8_t>& c) { put_word(c, 0x0C, CART_RAM_MAX + 1), fix_sum(c); }, 4, "TOO MUCH RAM"},
        {"odd length", [](std::vector<uint8_t>& c) { put_word(c, 8, static_cast<uint16_t>(c.size() - 1)), fix_sum(c); }, 2, "BAD HEADER"},
        {"title without its 0", [](std::vector<uint8_t>& c) {
             for (size_t i = 0x10; i < 0x10 + 26; ++i) c[i] = 'A';
             fix_sum(c);
         }, 2, "BAD HEADER"},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = table_cart();
        c.spoil(image);
        cart_info info;
        std::string error;
        EXPECT_EQ(cart_check(image.data(), image.size(), info, error), c.why == 0) << error;
        boot(image);
        rom_frames(100);
        if (c.why == 0) {
            EXPECT_EQ(address_space[rom_symbol("mode")], rom_symbol("MODE_CART"));
            EXPECT_GT(cart_ram16("r_frames"), 0);
        } else {
            // MOONDROP as usual, its title saying why the cartridge did not start.
            EXPECT_EQ(address_space[rom_symbol("mode")], rom_symbol("MODE_TITLE"));
            EXPECT_EQ(address_space[rom_symbol("cart_bad")], c.why);
            rom_frame();
            EXPECT_EQ(refusal_line(), std::string("CARTRIDGE: ") + c.reason);
            // The line takes the place of the prompt and the high score, so
            // the title's frames keep to their 30,000 cycles with it.
            uint64_t busiest = 0;
            for (int f = 0; f < 140; ++f) busiest = std::max<uint64_t>(busiest, rom_frame().cycles);
            EXPECT_LT(busiest, 30000u);
        }
        machine_remove_cartridge();
    }
}

// A cartridge that ran and then broke the executive's RAM, so that the
// frame falls through to MOONDROP's title: the title says it crashed, not
// that the cartridge was refused, whatever the RAM holds.
TEST_F(Cartridge, ACartridgeThatBreaksTheExecutiveIsSaidToHaveCrashed) {
    struct crash_case {
        const char* name;
        const char* scribble;  // run once before its next ex_frame
    };
    const crash_case cases[] = {
        {"mode written", "CLR   $C009"},
        {"the whole page written", R"(LDX   #$C000
                LDA   #$55
fill            STA   ,X+
                CMPX  #$C100
                BNE   fill)"},
    };
    for (const crash_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = std::string(R"(
                INCLUDE "afterglow.inc"
                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   entry
                FDB   0,0
                FDB   0
                FDB   0
                FCC   "CRASH"
                FCB   0
entry           JSR   ex_frame
                LDD   ex_frames
                CMPD  #3
                BNE   entry
                )") + c.scribble + R"(
                BRA   entry
)";
        asm_options options;
        options.include_dirs = {source_dir + "/kit"};
        options.origin = 0;
        const asm_result r = asm_assemble(source, "crash.asm", options);
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
        size_t end = 0;
        for (size_t a = 0; a < 0x8000; ++a)
            if (r.written[a]) end = a + 1;
        std::vector<uint8_t> image(r.memory.begin(), r.memory.begin() + static_cast<long>(end));
        std::string error;
        ASSERT_TRUE(cart_seal(image, error)) << error;
        boot_and_start(image);
        rom_frames(10);
        EXPECT_EQ(refusal_line(), "CARTRIDGE: CRASHED");
        machine_remove_cartridge();
    }
}

// The largest cartridge there is: 32 KiB with the longest title, whose entry
// only waits for frames. Every byte past the code is something, so every
// word counts in the sum.
std::vector<uint8_t> full_cart() {
    const char* source = R"(
                INCLUDE "afterglow.inc"
                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   entry
                FDB   0,0
                FDB   0
                FDB   0
                FCC   "FULL SIZED CARTRIDGE 32K"
                FCB   0
entry           JSR   ex_frame
                BRA   entry
filler
)";
    asm_options options;
    options.include_dirs = {source_dir + "/kit"};
    options.origin = 0;
    const asm_result r = asm_assemble(source, "full.asm", options);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    std::vector<uint8_t> image(r.memory.begin(), r.memory.begin() + 0x8000);
    for (size_t a = static_cast<size_t>(r.symbols.at("filler")); a < image.size(); ++a) image[a] = static_cast<uint8_t>(a * 7 + (a >> 8));
    std::string error;
    EXPECT_TRUE(cart_seal(image, error)) << error;
    return image;
}

// The word sum of a full cartridge is spread over the frames of its title:
// from power-on to the entry (or to the refusal) no frame runs over its
// 30,000 cycles, the title shows for its usual time, and one wrong bit in
// the last word still keeps the cartridge from ever starting.
TEST_F(Cartridge, FullCartridgeIsAddedUpWithoutALongFrame) {
    const std::vector<uint8_t> full = full_cart();
    ASSERT_EQ(full[8] << 8 | full[9], 0x8000);
    for (bool spoiled : {false, true}) {
        SCOPED_TRACE(spoiled ? "last word wrong" : "valid");
        std::vector<uint8_t> image = full;
        if (spoiled) image[0x7FFF] ^= 0x01;
        boot(image);
        uint64_t busiest = 0;
        int frames = 0;
        auto decided = [] {  // cart_bad: the reason, or $FF once the cartridge starts
            return address_space[rom_symbol("mode")] == rom_symbol("MODE_CART") || address_space[rom_symbol("cart_bad")] != 0;
        };
        do {  // the first frame runs the reset code: RAM counts from then on
            busiest = std::max<uint64_t>(busiest, rom_frame().cycles);
            ++frames;
        } while (frames < 200 && !decided());
        EXPECT_LT(busiest, 30000u);
        if (spoiled) {
            // Refused once the sum reached the end, long before the title
            // would end, and MOONDROP runs from then on.
            EXPECT_LE(frames, 70);
            rom_frames(100);
            EXPECT_EQ(address_space[rom_symbol("mode")], rom_symbol("MODE_TITLE"));
            EXPECT_EQ(address_space[rom_symbol("cart_bad")], rom_symbol("CB_SUM"));
            rom_frame();
            EXPECT_EQ(refusal_line(), "CARTRIDGE: BAD CHECKSUM");
        } else {
            EXPECT_GE(frames, 70);  // about 1.5 s of title, as for a small cartridge
            EXPECT_LE(frames, 80);
            EXPECT_EQ(address_space[rom_symbol("mode")], rom_symbol("MODE_CART"));
        }
        machine_remove_cartridge();
    }
}

TEST_F(Cartridge, NoCartridgeIsMoondropWithoutTheLine) {
    rom_boot();
    rom_frames(100);
    EXPECT_EQ(address_space[rom_symbol("mode")], rom_symbol("MODE_TITLE"));
    EXPECT_EQ(address_space[rom_symbol("cart_bad")], 0);
    rom_frame();
    EXPECT_EQ(segments_in_units(-98, 100, -123, -113), 0);
}

// The title shows, centred, until the entry runs; then the machine is as
// docs/cartridge-kit.md says, whatever RAM held during the title.
TEST_F(Cartridge, EntryFindsTheDocumentedMachine) {
    boot(table_cart());
    rom_frames(2);
    rom_frame();
    const int title = segments_in_units(-40, 40, 0, 8);  // "TABLE TEST": 10 x 7.5 units
    EXPECT_GT(title, 20);
    EXPECT_EQ(title, static_cast<int>(rom_segments().size()));
    // Between frames the stack is empty: all of the cartridge's RAM, the
    // stack's first bytes included, is filled with something.
    for (uint32_t a = 0xC100; a < 0xD000; ++a) address_space[a] = static_cast<uint8_t>(a * 13 + 7);
    int frames = 3;
    while (address_space[rom_symbol("mode")] != rom_symbol("MODE_CART") && frames < 200) rom_frame(), ++frames;
    EXPECT_GE(frames, 70);  // about 1.5 s of title
    EXPECT_LE(frames, 80);
    for (int r = 8; r <= 10; ++r) EXPECT_EQ(read_image[r] & 0x1F, 0u) << "volume register " << r;
    rom_frames(2);  // the test cartridge's RAM scan outlasts its first frame
    EXPECT_EQ(cart_ram16("r_dirty"), 0);  // cartridge RAM cleared, $C100-$CFFF
    EXPECT_EQ(cart_ram8("r_dp"), 0xD0);
    EXPECT_EQ(cart_ram16("r_s"), 0xD000);
    EXPECT_EQ(cart_ram8("r_cc") & 0x50, 0x50);  // interrupts masked
    EXPECT_EQ(cart_ram8("r_acr"), 0x98);
    EXPECT_EQ(cart_ram8("r_pcr"), 0xCC);  // ZERO asserted
    EXPECT_EQ(cart_ram8("r_ddra"), 0xFF);
    EXPECT_EQ(cart_ram8("r_ddrb"), 0x9F);
    EXPECT_EQ(cart_ram8("r_ier"), 0x80);  // no source enabled
    EXPECT_EQ(cart_ram8("r_orb") & 0x81, 0x81);
    EXPECT_EQ(cart_ram16("r_frames0"), 0);
    EXPECT_EQ(cart_ram8("r_version"), 1);
    EXPECT_EQ(cart_ram8("r_entries"), 24);
    // Frames are the cartridge's from here on and end on the frame poll.
    const frame_stats& st = rom_frame();
    EXPECT_LT(st.cycles, 30000u);
    EXPECT_EQ(cpu.pc, 0xF1A0);
}

// ---------------------------------------------------------------- table

// An independent model of the generator: a 16-bit Galois LFSR with taps
// $B400 stepped eight times from the reset seed; the low byte is returned.
uint8_t lfsr_byte(uint16_t& state) {
    for (int i = 0; i < 8; ++i) state = static_cast<uint16_t>((state >> 1) ^ ((state & 1) ? 0xB400 : 0));
    return static_cast<uint8_t>(state);
}

int turn(int p, int q, int angle) {  // (p cos + q sin) / 128 with the 127-scaled table
    const int c = static_cast<int>(std::lround(127 * std::cos(2 * M_PI * angle / 64)));
    const int s = static_cast<int>(std::lround(127 * std::sin(2 * M_PI * angle / 64)));
    return static_cast<int>(std::floor((p * c + q * s + 64) / 128.0));
}

TEST_F(Cartridge, EveryTableEntryDoesWhatItsRowSays) {
    boot_and_start(table_cart());
    rom_frames(4);
    ASSERT_GT(cart_ram16("r_frames"), 3) << "mode " << int(address_space[rom_symbol("mode")]) << " pc " << std::hex << cpu.pc;
    EXPECT_EQ(cart_ram8("r_fail"), 0) << "step " << int(cart_ram8("r_fail")) << " changed a register it keeps";
    // ex_list and ex_shape leave X just past the end mark, where a list
    // that follows begins; ex_print ends the text's object (ZERO asserted).
    EXPECT_EQ(cart_ram16("r_list_x"), cart_symbol("square_end"));
    EXPECT_EQ(cart_ram16("r_shape_x"), cart_symbol("square_end"));
    EXPECT_EQ(cart_ram8("r_pcr_print"), 0xCC);

    uint16_t seed = 0xACE1;
    EXPECT_EQ(cart_ram8("r_rand"), lfsr_byte(seed));
    EXPECT_EQ(cart_ram8("r_rand", 1), lfsr_byte(seed));
    EXPECT_EQ(cart_ram_s8("r_sc8"), 90);  // 45 degrees: 127 / sqrt 2
    EXPECT_EQ(cart_ram_s8("r_sc8", 1), 90);
    EXPECT_EQ(cart_ram_s8("r_sc40"), -90);  // 225 degrees
    EXPECT_EQ(cart_ram_s8("r_sc40", 1), -90);
    EXPECT_EQ(cart_ram16("r_score"), 0x0010);  // 000001 + 0999 = 001000
    EXPECT_EQ(cart_ram8("r_score", 2), 0x00);
    EXPECT_EQ(cart_ram16("r_score2"), 0x0000);  // 999500 + 0500 wraps
    EXPECT_EQ(cart_ram8("r_score2", 2), 0x00);

    // The arrow (draw 100 up, move 50 down and 30 right) turned a quarter
    // and an eighth clockwise: flags kept, each (Y, X) turned, the end mark.
    const int arrow[2][2] = {{100, 0}, {-50, 30}};
    for (int angle : {16, 8}) {
        SCOPED_TRACE(angle);
        const std::string name = angle == 16 ? "r_rot16" : "r_rot8";
        EXPECT_EQ(cart_ram8(name, 0), 0x80);
        EXPECT_EQ(cart_ram8(name, 3), 0x00);
        EXPECT_EQ(cart_ram8(name, 6), 0x01);
        for (int k = 0; k < 2; ++k) {
            const int y = arrow[k][0], x = arrow[k][1];
            EXPECT_EQ(cart_ram_s8(name, 3 * k + 1), turn(y, -x, angle));
            EXPECT_EQ(cart_ram_s8(name, 3 * k + 2), turn(x, y, angle));
        }
    }
    EXPECT_EQ(cart_ram16("r_rot_end"), cart_symbol("r_rot16") + 7);

    // The picture, where the calls asked for it. The beam overshoots a
    // stroke by a unit or so (the line closes a few cycles after the ramp),
    // so positions are checked to 3 units and lengths to 2.
    rom_frame();
    const auto& seg = rom_segments();
    ASSERT_GE(seg.size(), 14u);
    auto near = [](int32_t beam, int units) { return std::abs(beam - units * 128) <= 3 * 128; };
    auto len = [](const rom_segment& s) { return std::hypot(s.x1 - s.x0, s.y1 - s.y0) / 128; };
    // ex_moveto (40, -60), ex_move 20 up, ex_draw 20 right.
    EXPECT_TRUE(near(seg[0].x0 - BEAM_CENTER_X, -60) && near(BEAM_CENTER_Y - seg[0].y0, 60));
    EXPECT_NEAR(len(seg[0]), 20, 2);
    EXPECT_GT(seg[0].x1, seg[0].x0);
    // ex_dot, then the square by ex_list at scale 63 (rates x 64 beam units)
    // and again by ex_shape at the scale ex_list left: eight 20-unit edges.
    EXPECT_LE(len(seg[1]), 1);
    for (size_t k = 2; k < 10; ++k) EXPECT_NEAR(len(seg[k]), 20, 2) << "edge " << k - 2;
    // ex_dots: three dots 5 units apart (rate 10 at scale 63).
    for (size_t k = 10; k < 13; ++k) {
        EXPECT_LE(len(seg[k]), 1);
        EXPECT_NEAR((seg[k].x0 - seg[k - 1].x0) / 128.0, 5, 1.5);
    }
    EXPECT_GT(segments_in_units(-102, -84, -43, -28), 3);  // ex_print "HI" at (-40, -100)
    EXPECT_GT(segments_in_units(-88, -68, -43, -28), 3);   // ex_text "HI" after it
    EXPECT_GT(segments_in_units(-102, -67, -83, -68), 8);  // ex_score_print "1000" at (-80, -100)
    EXPECT_EQ(segments_in_units(-66, -40, -83, -68), 0);   // and no more digits
    // The arrow turned a quarter, from the centre (its ex_begin follows
    // ex_score_print with no ex_end between): pointing right.
    const rom_segment& arrow_line = seg.back();
    EXPECT_TRUE(near(arrow_line.x0 - BEAM_CENTER_X, 0) && near(BEAM_CENTER_Y - arrow_line.y0, 0));
    EXPECT_TRUE(near(arrow_line.x1 - BEAM_CENTER_X, turn(0, 100, 16)) && near(BEAM_CENTER_Y - arrow_line.y1, 0));
    EXPECT_LT(arrow_line.intensity, seg[0].intensity);  // brightness $50 against $7F

    const std::vector<rom_segment> centred = seg;

    // The controls: axes signed, buttons held; ex_frame has taken the press
    // as new already, so ex_controls reads it as held only.
    rom_input in;
    in.pot_x = 255;
    in.pot_y = 0;
    in.buttons = ROM_BUTTON_3;
    rom_frame(in);
    EXPECT_EQ(cart_ram8("r_ctl"), ROM_BUTTON_3);
    EXPECT_EQ(cart_ram8("r_ctl", 1), 0);
    EXPECT_EQ(cart_ram_s8("r_joy"), 127);
    EXPECT_EQ(cart_ram_s8("r_joy", 1), -128);
    // ex_controls, called before the picture, leaves the zero reference as
    // it was: the picture is where it is with the stick centred.
    ASSERT_EQ(rom_segments().size(), centred.size());
    for (size_t k = 0; k < centred.size(); ++k) {
        EXPECT_EQ(rom_segments()[k].x1, centred[k].x1) << "segment " << k;
        EXPECT_EQ(rom_segments()[k].y1, centred[k].y1) << "segment " << k;
    }
}

// Every entry that takes arguments, called with arguments out of their
// documented ranges (tests/rom/carts/bad_args.asm): the executive's RAM
// outside the entry's own state is as it was, and the entries that mask
// or ignore say so in what they do.
TEST_F(Cartridge, ArgumentsOutOfRangeStayInsideTheEntrysOwnState) {
    asm_options options;
    options.include_dirs = {source_dir + "/kit"};
    const std::string path = source_dir + "/tests/rom/carts/bad_args.asm";
    const asm_result source = asm_assemble_file(path, options);
    ASSERT_TRUE(source.ok);
    const auto sym = [&](const char* name) { return static_cast<uint16_t>(source.symbols.at(name)); };
    struct state {
        const char* name;
        int bytes;
    };
    struct args_case {
        const char* name;  // the entry and what is out of range
        std::vector<state> own;
    };
    const std::vector<state> effects = {{"snd_regs", 11}, {"snd_mixer", 1}, {"sfx_left", 12}};
    const args_case cases[] = {
        {"ex_sfx channel 3", {}},
        {"ex_sfx channel 7", {}},
        {"ex_sfx channel $80", {}},
        {"ex_sfx channel $FF", {}},
        {"ex_sfx_stop channel 3", {}},
        {"ex_sfx_stop channel 7", {}},
        {"ex_sfx_stop channel $FF", {}},
        {"ex_sfx every field of the record", effects},
        {"ex_tune volumes, notes, a note of 0 frames", {{"mus_chan", 24}, {"mus_on", 1}, {"snd_mixer", 1}, {"cnt", 1}}},
        {"ex_bright $FF", {}},
        {"ex_scale $FF", {{"vg_scale_v", 1}}},
        {"ex_list flags, scale and brightness", {{"vg_scale_v", 1}}},
        {"ex_dots none", {}},
        {"ex_print characters outside the font, size $1207", {{"vg_scale_v", 1}}},
        {"ex_text characters outside the font", {{"vg_scale_v", 1}}},
        {"ex_score_add digits that are no BCD", {}},
        {"ex_score_print digits that are no BCD", {{"numbuf", 8}, {"vg_scale_v", 1}}},
        {"ex_sincos angle $FF", {{"r_sin", 2}}},
        {"ex_rotate angle $C7, rates at the ends", {{"r_sin", 2}, {"r_ny", 2}, {"r_ox", 1}, {"r_acc", 2}}},
        {"ex_moveto, ex_move, ex_draw at the ends", {}},
    };
    boot(build_cart(path));
    rom_frame();  // RAM holds what it held until the reset code runs
    int tone_frames = 0;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        for (int f = 0; f < 100 && address_space[sym("r_case")] <= k; ++f) {
            rom_frame();
            // From the tune on, no channel's volume has the envelope's bit.
            if (address_space[sym("r_case")] > 8) {
                ++tone_frames;
                for (int r = 8; r <= 10; ++r) EXPECT_EQ(read_image[r] & 0x10, 0u) << "volume register " << r;
            }
        }
        ASSERT_EQ(address_space[sym("r_ran")], k);
        std::vector<bool> own(256);
        for (const state& st : cases[k].own)
            for (int i = 0; i < st.bytes; ++i) own[rom_symbol(st.name) - 0xC000 + i] = true;
        for (int a = 0; a < 256; ++a) {
            const uint8_t before = address_space[sym("r_before") + a], after = address_space[sym("r_after") + a];
            if (!own[a]) {
                EXPECT_EQ(after, before) << "$" << std::hex << 0xC000 + a << " written";
            }
        }
    }
    EXPECT_GT(tone_frames, 5);
    // The angle is taken mod 64; the rotated copy ends where the list does.
    const auto s8 = [](uint16_t a) { return static_cast<int>(static_cast<int8_t>(address_space[a])); };
    EXPECT_EQ(s8(sym("r_sincos")), static_cast<int>(std::lround(127 * std::sin(2 * M_PI * 63 / 64))));
    EXPECT_EQ(s8(sym("r_sincos") + 1), static_cast<int>(std::lround(127 * std::cos(2 * M_PI * 63 / 64))));
    EXPECT_EQ(address_space[sym("r_rot_end")] << 8 | address_space[sym("r_rot_end") + 1], sym("r_rot") + 10);
    EXPECT_EQ(address_space[sym("r_guard")], 0xA5);
}

// The controls as a player holds them, through the runner's input script
// (x= and y= hold the pots): every pot value reads as pot - 128, from -128
// at 0 through 0 at the centre to 127 at 255, in ex_joy_x and ex_joy_y.
TEST(CartridgeControls, PotsReadFromMinus128To127) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "rom" / "controls";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int pots[] = {0, 1, 127, 128, 129, 254, 255};
    std::ofstream input(dir / "input.txt"), debug(dir / "debug.txt");
    for (size_t i = 0; i < std::size(pots); ++i) {
        const int frame = 10 + 2 * static_cast<int>(i);
        input << frame << " x=" << pots[i] << " y=" << 255 - pots[i] << "\n";
        debug << "until " << frame + 1 << "\nmem $C004 2\n";
    }
    input.close();
    debug.close();
    const std::string command = "cd '" + dir.string() + "' && '" AFTERGLOW_RUN_COMMAND
                                "' --frames 40 --input input.txt --debug-script debug.txt > out.txt 2> err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(dir / "out.txt");
    std::vector<std::pair<int, int>> read;
    for (std::string line; std::getline(out, line);) {
        unsigned x = 0, y = 0;
        if (std::sscanf(line.c_str(), "C004  %2x %2x", &x, &y) == 2)
            read.emplace_back(static_cast<int8_t>(x), static_cast<int8_t>(y));
    }
    ASSERT_EQ(read.size(), std::size(pots));
    for (size_t i = 0; i < std::size(pots); ++i) {
        SCOPED_TRACE(pots[i]);
        EXPECT_EQ(read[i].first, pots[i] - 128);
        EXPECT_EQ(read[i].second, 127 - pots[i]);
    }
}

// Sounds on the test cartridge's fixed frames, heard in the sound
// generator's registers.
TEST_F(Cartridge, SoundEntriesDriveTheSoundGenerator) {
    boot(table_cart());
    rom_frame();  // RAM holds what it held until the reset code runs
    auto frame_to = [](uint16_t n) {
        for (int f = 0; f < 400 && cart_ram16("r_frames") < n; ++f) rom_frame();
        ASSERT_EQ(cart_ram16("r_frames"), n);
    };
    auto period = [](int ch) { return static_cast<int>(read_image[2 * ch] | (read_image[2 * ch + 1] & 0x0F) << 8); };
    // A 3-frame effect on channel B from frame 2: tone 300 at volume 12.
    frame_to(1);
    int loud = 0;
    for (int f = 0; f < 8; ++f) {
        rom_frame();
        if ((read_image[9] & 0x1F) == 12) {
            ++loud;
            EXPECT_EQ(period(1), 300);
            EXPECT_EQ(read_image[7] & 0x12, 0x10u);  // tone B on, noise B off
        } else {
            EXPECT_EQ(read_image[9] & 0x1F, 0u);
        }
    }
    EXPECT_EQ(loud, 3);
    // The tune from frame 10: E4 (note 25) on channel A.
    frame_to(12);
    EXPECT_EQ(period(0), 284);  // 1,500,000 / (16 x 329.6 Hz)
    EXPECT_GT(read_image[8] & 0x0F, 0u);
    // The envelope effect on A from frame 20, noise only, stopped at 23.
    frame_to(21);
    EXPECT_EQ(read_image[8] & 0x1F, 0x10u);  // volume follows the envelope
    EXPECT_EQ(read_image[7] & 0x09, 0x01u);  // noise A on, tone A off
    EXPECT_EQ(read_image[6], 5u);
    EXPECT_EQ(read_image[11], 0x00u);
    EXPECT_EQ(read_image[12], 0x08u);
    EXPECT_EQ(read_image[13], 0x0Eu);
    frame_to(23);
    EXPECT_NE(read_image[8] & 0x1F, 0x10u);  // back to the tune
    EXPECT_EQ(read_image[7] & 0x09, 0x08u);  // tone A on, noise A off
    // Silence from frame 40: every channel quiet, and it stays so.
    frame_to(40);
    for (int f = 0; f < 30; ++f) {
        rom_frame();
        for (int r = 8; r <= 10; ++r) EXPECT_EQ(read_image[r] & 0x1F, 0u);
    }
}

// The test cartridge's whole run, from power-on through its title and 100
// frames of its own, as a recorded hash of every segment and every sound
// register after each frame: any change to what a table entry does shows
// here. After a deliberate change, the failure prints the new hash.
TEST_F(Cartridge, TableTestRunMatchesItsRecordedHash) {
    boot(table_cart());
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ static_cast<uint8_t>(v >> (8 * i))) * 0x100000001b3ull;
    };
    for (int f = 0; f < 180; ++f) {
        rom_frame(f >= 120 && f < 130 ? rom_input{ROM_BUTTON_2, 40, 200} : rom_input{});
        for (const rom_segment& seg : rom_segments()) mix(seg.x0), mix(seg.y0), mix(seg.x1), mix(seg.y1), mix(seg.intensity);
        for (int r = 0; r < 14; ++r) mix(read_image[r]);
    }
    EXPECT_EQ(h, 0x44147b84bf63ccaeull) << std::hex << "recorded hash is now 0x" << h;
}

// The table's addresses: docs/cartridge-kit.md, kit/afterglow.inc and the
// image agree, so that a moved or missing entry fails here.
TEST(CartridgeTable, AddressesMatchTheDocumentationAndTheKit) {
    std::ifstream doc_in(source_dir + "/docs/cartridge-kit.md");
    std::stringstream doc;
    doc << doc_in.rdbuf();
    std::map<std::string, int> documented;
    const std::regex row(R"(\| `\$(E0[0-9A-F]{2})` \| `(ex_[a-z_]+)` \|)");
    const std::string text = doc.str();
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it)
        documented[(*it)[2]] = std::stoi((*it)[1], nullptr, 16);
    ASSERT_EQ(documented.size(), 24u);

    std::ifstream inc_in(source_dir + "/kit/afterglow.inc");
    std::map<std::string, int> included;
    const std::regex equ(R"(^(ex_[a-z_]+) +EQU +\$(E0[0-9A-F]{2}))");
    for (std::string line; std::getline(inc_in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, equ)) included[m[1]] = std::stoi(m[2], nullptr, 16);
    }
    EXPECT_EQ(included, documented);

    EXPECT_EQ(system_rom[0], 1);  // the table's version
    EXPECT_EQ(system_rom[1], documented.size());
    for (const auto& [name, address] : documented) {
        SCOPED_TRACE(name);
        const int at = address - 0xE000;
        EXPECT_EQ((at - 2) % 3, 0);
        EXPECT_EQ(system_rom[at], 0x7E);  // JMP extended
        const int target = system_rom[at + 1] << 8 | system_rom[at + 2];
        EXPECT_GE(target, 0xE000);
        EXPECT_LT(target, 0xFFF2);
    }
}

// ---------------------------------------------------------------- hello

// The kit's example as a player would try it: the title, the text, the
// diamond following the stick, a beep on button 1.
TEST_F(Cartridge, HelloFollowsTheStickAndBeeps) {
    const std::vector<uint8_t> hello = build_cart(source_dir + "/kit/examples/hello.asm");
    boot(hello);
    rom_frames(3);
    EXPECT_GE(segments_in_units(-20, 20, 0, 8), 14);  // "HELLO" centred while it boots
    rom_frames(80);
    const auto diamond_x = [] {  // the diamond's left corner: the segment that starts lowest-left
        int32_t x = 1 << 30;
        for (const rom_segment& s : rom_segments())
            if (s.y0 > rom_beam_y(60)) x = std::min(x, s.x0);
        return (x - BEAM_CENTER_X) / 128;
    };
    rom_frame();
    EXPECT_GE(segments_in_units(-64, 40, 76, 104), 14);  // "HELLO", large, at the top: 15 strokes
    EXPECT_NEAR(diamond_x(), -8, 2);                     // the diamond at the centre
    rom_frames(10, {0, 255, 128});                       // stick right: 127 / 32 = 4 units a frame
    rom_frame();
    EXPECT_NEAR(diamond_x(), -8 + 40, 3);
    rom_frames(5, {0, 0, 128});                          // and left: -128 / 32 = -4
    rom_frame();
    EXPECT_NEAR(diamond_x(), -8 + 20, 3);
    rom_frames(20);                                      // at rest it stays
    EXPECT_NEAR(diamond_x(), -8 + 20, 3);
    EXPECT_EQ(read_image[8] & 0x1F, 0u);
    rom_frame({ROM_BUTTON_1, 128, 128});
    EXPECT_EQ(read_image[8] & 0x1F, 15u);  // the beep on channel A
    EXPECT_EQ(read_image[0] | (read_image[1] & 0x0F) << 8, 140u);
    rom_frames(12);
    EXPECT_EQ(read_image[8] & 0x1F, 0u);  // over after 10 frames
}

// ---------------------------------------------------------------- sealing

TEST(CartridgeSeal, SealsAValidImageAndRefusesBrokenOnes) {
    std::vector<uint8_t> image = build_cart(source_dir + "/tests/rom/carts/table_test.asm", false);
    image.push_back(0x12);  // an odd length: the seal pads it
    std::vector<uint8_t> sealed = image;
    std::string error;
    ASSERT_TRUE(cart_seal(sealed, error)) << error;
    EXPECT_EQ(sealed.size() % 2, 0u);
    EXPECT_EQ(cart_word_sum(sealed.data(), sealed.size()), 0);
    cart_info info;
    ASSERT_TRUE(cart_check(sealed.data(), sealed.size(), info, error)) << error;
    EXPECT_EQ(info.title, "TABLE TEST");
    EXPECT_EQ(info.length, sealed.size());

    // Two banks: the sum covers the first, the one the executive reads at
    // power-on; an odd size is left as it is (the second bank reads zeros
    // past it).
    std::vector<uint8_t> two_banks = image;
    two_banks.resize(40001, 0x5A);
    ASSERT_TRUE(cart_seal(two_banks, error)) << error;
    EXPECT_EQ(two_banks.size(), 40001u);
    ASSERT_TRUE(cart_check(two_banks.data(), two_banks.size(), info, error)) << error;
    EXPECT_EQ(info.length, 32768);
    EXPECT_EQ(cart_word_sum(two_banks.data(), 32768), 0);

    struct bad_case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>&);
        const char* error;
    };
    const bad_case cases[] = {
        {"no magic", [](std::vector<uint8_t>& c) { c[0] = 'X'; }, "does not start with \"GLOW\""},
        {"format", [](std::vector<uint8_t>& c) { c[4] = 7; }, "header format 7"},
        {"empty title", [](std::vector<uint8_t>& c) { c[0x10] = 0; }, "title at $0010 is empty"},
        {"lower case title", [](std::vector<uint8_t>& c) { c[0x10] = 'a'; }, "cannot draw"},
        {"entry outside", [](std::vector<uint8_t>& c) { put_word(c, 6, 0x7000); }, "entry $7000 lies outside"},
        {"too big", [](std::vector<uint8_t>& c) { c.resize(65537); }, "65537 bytes; a cartridge holds at most 65536"},
        {"too short", [](std::vector<uint8_t>& c) { c.resize(12); }, "too short"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> broken = image;
        c.spoil(broken);
        const std::vector<uint8_t> before = broken;
        EXPECT_FALSE(cart_seal(broken, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(broken, before);  // nothing half-sealed
    }
}

// afterglow-cart as a command: exit 0 sealed (and --check agrees), 1 for
// an image that is not a cartridge (the file left as it was), 2 for a bad
// command line.
TEST(CartridgeSeal, CommandSealsChecksAndRefuses) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(AFTERGLOW_BINARY_DIR) / "tests" / "rom" / "scratch";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    };
    auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto run = [&](const std::string& args) {
        const std::string command = "cd '" + dir.string() + "' && '" AFTERGLOW_CART_COMMAND "' " + args + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::vector<uint8_t> unsealed = build_cart(source_dir + "/tests/rom/carts/table_test.asm", false);
    write("game.bin", unsealed);
    EXPECT_EQ(run("--check game.bin"), 1);  // not sealed yet
    EXPECT_NE(read("err.txt").find("game.bin: not sealed: run afterglow-cart game.bin"), std::string::npos)
        << read("err.txt");
    EXPECT_EQ(run("game.bin -o sealed.bin"), 0);
    EXPECT_EQ(read("game.bin"), std::string(unsealed.begin(), unsealed.end()));  // -o leaves the input alone
    EXPECT_EQ(run("--check sealed.bin"), 0);
    EXPECT_EQ(read("out.txt"), "sealed.bin: \"TABLE TEST\", " + std::to_string(unsealed.size() + unsealed.size() % 2) +
                                   " bytes, entry $001B, 57 bytes of RAM, table version 1\n");

    std::vector<uint8_t> broken = unsealed;
    broken[0] = 'X';
    write("broken.bin", broken);
    EXPECT_EQ(run("broken.bin"), 1);
    EXPECT_NE(read("err.txt").find("does not start with \"GLOW\""), std::string::npos);
    EXPECT_EQ(read("broken.bin"), std::string(broken.begin(), broken.end()));
    EXPECT_EQ(run("missing.bin"), 1);
    EXPECT_NE(read("err.txt").find("cannot read 'missing.bin'"), std::string::npos);

    for (const char* args : {"", "--frobnicate game.bin", "a.bin b.bin", "--check game.bin -o x.bin", "game.bin -o"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(read("err.txt").find("afterglow-cart: error:"), std::string::npos);
    }
}

}  // namespace
