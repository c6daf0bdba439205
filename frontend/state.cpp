/*
 * Turns the running machine into a versioned, checksummed byte file and back. state_writer and
 * state_reader give little-endian fixed-width primitives, and the overloaded field functions map
 * each member type onto them. walk visits the payload in one order for both directions, so
 * payload_bytes can size a format by writing a blank record. state_decode checks the magic,
 * version, length, CRC-32, payload size and the ROM and cartridge hashes, then parses into the
 * caller's record and runs check_values. state_load_bytes installs only after all of that passes,
 * and saving writes a temporary file, syncs it and replaces the target.
 */
#include "frontend/state.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "display/vector.h"
#include "frontend/frontend.h"
#include "frontend/crc32.h"
#include "frontend/file_replace.h"

namespace {

// ---------------------------------------------------------------------------
// The payload, field by field. One function walks the record for both
// directions, so that writing and reading can never disagree on the order.

struct state_writer {
    // Appends to the caller's vector, low byte first, the order in which state_reader takes the
    // bytes back.
    std::vector<uint8_t>& out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

// Consumes the payload from p with left bytes to go. A read past the end does not stop the walk:
// it sets short_read, zeroes left and yields 0, so every later read fails too and the caller
// checks once at the end.
struct state_reader {
    const uint8_t* p;
    size_t left;
    bool short_read = false;
    bool bad_flag = false;  // a flag byte other than 0 or 1
    uint8_t u8() {
        if (left < 1) return fail_value<uint8_t>();
        --left;
        return *p++;
    }
    uint16_t u16() {
        if (left < 2) return fail_value<uint16_t>();
        // Example: bytes 0x34 then 0x12 give 0x1234; p[1] is promoted to int before the shift, so
        // it lands in bits 8-15.
        const uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
        p += 2;
        left -= 2;
        return v;
    }
    uint32_t u32() {
        if (left < 4) return fail_value<uint32_t>();
        uint32_t v = 0;
        // Each byte is widened to 32 bits before its shift, so byte 3 reaches bit 31 without
        // shifting into int's sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
        p += 4;
        left -= 4;
        return v;
    }
    uint64_t u64() {
        if (left < 8) return fail_value<uint64_t>();
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        p += 8;
        left -= 8;
        return v;
    }
    void bytes(uint8_t* dst, size_t n) {
        // A short block leaves dst untouched and marks the read short, as the scalar reads do.
        if (left < n) {
            short_read = true;
            left = 0;
            return;
        }
        std::memcpy(dst, p, n);
        p += n;
        left -= n;
    }
    template <typename T>
    T fail_value() {
        short_read = true;
        left = 0;
        return 0;
    }
};

// Each field as its fixed width: unsigned values as they are, signed ones
// as their two's complement bits, flags as one byte 0 or 1.
void field(state_writer& w, uint8_t v) { w.u8(v); }
// Signed values travel as their bit pattern: int8_t -1 is written as 0xFF and read back as -1 by
// the matching cast.
void field(state_writer& w, int8_t v) { w.u8(static_cast<uint8_t>(v)); }
void field(state_writer& w, bool v) { w.u8(v ? 1 : 0); }
void field(state_writer& w, uint16_t v) { w.u16(v); }
void field(state_writer& w, uint32_t v) { w.u32(v); }
void field(state_writer& w, int32_t v) { w.u32(static_cast<uint32_t>(v)); }
void field(state_reader& r, uint8_t& v) { v = r.u8(); }
void field(state_reader& r, int8_t& v) { v = static_cast<int8_t>(r.u8()); }
void field(state_reader& r, uint16_t& v) { v = r.u16(); }
void field(state_reader& r, uint32_t& v) { v = r.u32(); }
void field(state_reader& r, int32_t& v) { v = static_cast<int32_t>(r.u32()); }

// A flag read back: anything but 0 or 1 is a damaged file.
void field(state_reader& r, bool& v) {
    // A short read yields 0, so v becomes false without bad_flag being set; short_read reports
    // that case instead.
    const uint8_t b = r.u8();
    if (b > 1) r.bad_flag = true;
    v = b == 1;
}

// A whole byte array (the RAM, the intensity buffer) as it is.
template <size_t N>
void field(state_writer& w, const uint8_t (&block)[N]) { w.bytes(block, N); }
template <size_t N>
void field(state_reader& r, uint8_t (&block)[N]) { r.bytes(block, N); }

// The payload: the frame count, then the machine's fields in the order its
// chips list them (machine_state_fields). Formats 1 and 2 carry the timing
// report's two sums after the frame count: read and dropped.
template <typename IO, typename R>
void walk(IO& io, R& rec, uint32_t version = STATE_FORMAT_VERSION) {
    field(io, rec.frame_count);
    // In formats 1 and 2 the two 32-bit sums sit here. Reading drops them into a throwaway;
    // writing emits zeros, which happens only when payload_bytes sizes those older formats.
    if (version < STATE_FORMAT_NO_REPORT) {
        uint32_t report_sum = 0;
        field(io, report_sum);
        field(io, report_sum);
    }
    // The flag tells machine_state_fields whether this version carries the whole console's fields,
    // which is format 4 and later.
    machine_state_fields(rec.machine, [&io](auto& value) { field(io, value); },
                         version >= STATE_FORMAT_WHOLE_CONSOLE);
}

// The payload's size in a format.
size_t payload_bytes(uint32_t version) {
    // Sizes come from encoding a blank record, so they follow the field list without a hand-kept
    // constant. Each of the three sizes is computed once, on the first call; the blank record is
    // static because of its size.
    static const auto size_of = [](uint32_t v) {
        std::vector<uint8_t> out;
        state_writer w{out};
        static state_record blank;
        walk(w, blank, v);
        return out.size();
    };
    static const size_t whole = size_of(STATE_FORMAT_VERSION);
    static const size_t no_report = size_of(STATE_FORMAT_NO_REPORT);
    static const size_t with_report = size_of(STATE_FORMAT_NO_CARTRIDGE);
    // Formats 1 and 2 share one payload because both carry the report sums: version 2 gives
    // with_report, 3 gives no_report, 4 and later give whole.
    return version >= STATE_FORMAT_WHOLE_CONSOLE ? whole : version == STATE_FORMAT_NO_REPORT ? no_report : with_report;
}

// Little-endian reads at fixed header offsets; the top byte is widened before its shift so it
// stays clear of int's sign bit.
uint32_t get_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t get_u64(const uint8_t* p) { return get_u32(p) | static_cast<uint64_t>(get_u32(p + 4)) << 32; }

// Gives sixteen lowercase hex digits with leading zeros, so 0x1F becomes 000000000000001f; the
// buffer holds the 16 digits plus the terminator.
std::string hex64(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// Lets each check set the message and return false in one statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// What the machine could never be in between two frames: values a damaged
// or hand-made file might carry that would make the emulation misbehave.
bool check_values(const state_record& record, std::string& error) {
    const machine_state& r = record.machine;
    const char* const bad = "holds a machine that cannot be (";
    // The first failing part decides the message, which names that part of the machine.
    if (r.cpu.wait_state > CPU_WAIT_CWAI) return fail(error, std::string(bad) + "CPU wait state)");
    const via_state& v = r.via;
    // CA2 follows PCR from its first write on; before it, at power-on, both
    // are 0 (ZERO asserted), which a program that never writes PCR keeps.
    const bool ca2_as_reset = v.pcr == 0 && v.ca2_level == 0;
    // The shift counter stays within 0-8. Single-bit outputs are 0 or 1, and PB7 from timer 1 is
    // either 0 or VIA_PB7. IER must fit in seven bits. The IFR summary bit must be set exactly
    // when some lower flag is, and no frame end may be pending. CA2 must match what PCR drives,
    // except in the power-on case above.
    if (v.sr_count > 8 || v.cb2_shift_out > 1 || (v.t1_pb7 != 0 && v.t1_pb7 != VIA_PB7) ||
        (v.ca2_level != (via_ca2_low_output(v.pcr) ? 0 : 1) && !ca2_as_reset) || v.ier > 0x7F ||
        ((v.ifr & 0x7F) != 0) != ((v.ifr & VIA_IFR_IRQ) != 0) || v.frame_end)
        return fail(error, std::string(bad) + "VIA)");
    const beam_state& b = r.beam;
    auto byte_range = [](int32_t x) { return x >= 0 && x <= 255; };
    // Beam registers hold 8-bit DAC values in int32_t, so each must lie in 0-255. dx and dy are
    // derived and must equal their sources: dac 200 with offset_hold 128 requires dx 72. An open
    // segment must start on screen.
    if (!byte_range(b.dac) || !byte_range(b.y_hold) || !byte_range(b.offset_hold) || !byte_range(b.compare_ref) ||
        (b.compare != 0 && b.compare != VIA_PB_COMPARE) || b.dx != b.dac - b.offset_hold ||
        b.dy != b.offset_hold - b.y_hold || !byte_range(r.pot_x) || !byte_range(r.pot_y) ||
        !byte_range(r.pot2_x) || !byte_range(r.pot2_y) ||
        (b.segment_open && !beam_detail::on_screen(b.segment_x0, b.segment_y0)))
        return fail(error, std::string(bad) + "beam)");
    // A state is taken between frames only, so the scheduler's carry-over must be closed with
    // nothing pending.
    if (r.carry.open || r.carry.pending != 0) return fail(error, std::string(bad) + "saved inside a frame)");
    if (!psg_state_consistent(r.psg)) return fail(error, std::string(bad) + "sound generator)");
    if (r.psg_latch > 15) return fail(error, std::string(bad) + "sound bus)");
    if (r.dac.level < -128 || r.dac.level > 127) return fail(error, std::string(bad) + "DAC's sound)");
    // psg_read_image keeps bus bytes in 32-bit slots; a value above 0xFF could not have come from
    // the bus.
    for (uint32_t byte : r.psg_read_image)
        if (byte > 0xFF) return fail(error, std::string(bad) + "sound bus)");
    return true;
}

}  // namespace

// FNV-1a with the 64-bit offset basis and prime, over exactly SYSTEM_ROM_SIZE bytes; the caller
// must supply at least that many.
uint64_t state_rom_hash(const uint8_t* image) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t i = 0; i < SYSTEM_ROM_SIZE; ++i) h = (h ^ image[i]) * 0x100000001B3ull;
    return h;
}

uint64_t state_cartridge_hash(const uint8_t* image, size_t size) {
    // An empty slot gives STATE_NO_CARTRIDGE without hashing, whatever image points to.
    if (size == 0) return STATE_NO_CARTRIDGE;
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ image[i]) * 0x100000001B3ull;
    // A cartridge never stands for an empty slot, whatever its bytes.
    return h == STATE_NO_CARTRIDGE ? 1 : h;
}

uint64_t state_running_cartridge_hash() {
    return state_cartridge_hash(machine_cartridge(), machine_cartridge_size());
}

void state_capture(state_record& r) {
    r.frame_count = frontend_frame_count();
    machine_state_get(r.machine);
}

void state_install(const state_record& r) {
    frontend_set_frame_count(r.frame_count);
    machine_state_set(r.machine);
}

// Always writes the newest format with the 32-byte header. The layout is the 8-byte magic, the
// version, the payload size, the ROM hash and the cartridge hash, then walk's fields, then a
// CRC-32.
std::vector<uint8_t> state_encode(const state_record& record, uint64_t rom_hash, uint64_t cartridge_hash) {
    std::vector<uint8_t> out;
    out.reserve(STATE_HEADER_BYTES + payload_bytes(STATE_FORMAT_VERSION) + STATE_CHECKSUM_BYTES);
    state_writer w{out};
    w.bytes(reinterpret_cast<const uint8_t*>(STATE_MAGIC), sizeof STATE_MAGIC);
    w.u32(STATE_FORMAT_VERSION);
    w.u32(static_cast<uint32_t>(payload_bytes(STATE_FORMAT_VERSION)));
    w.u64(rom_hash);
    w.u64(cartridge_hash);
    walk(w, record);
    // The CRC covers the magic and the header as well as the payload; it is computed over out
    // before being appended.
    w.u32(crc32_of_bytes(out.data(), out.size()));
    return out;
}

bool state_decode(const uint8_t* data, size_t size, uint64_t rom_hash, state_record& record, std::string& error,
                  uint64_t cartridge_hash) {
    if (size == 0) return fail(error, "is empty");
    if (size < sizeof STATE_MAGIC || std::memcmp(data, STATE_MAGIC, sizeof STATE_MAGIC) != 0)
        return fail(error, "is not an Afterglow state");
    // The shortest possible file is a format-1 header plus a checksum. This bound lets the version
    // at offset 8 and the payload size at 12 be read before the version is known.
    if (size < STATE_FORMAT_1_HEADER_BYTES + STATE_CHECKSUM_BYTES) return fail(error, "is cut short (" + std::to_string(size) + " bytes)");
    const uint32_t version = get_u32(data + 8);
    // Any version outside 1 to STATE_FORMAT_VERSION is refused before its lengths are trusted.
    if (version < STATE_FORMAT_NO_CARTRIDGE || version > STATE_FORMAT_VERSION)
        return fail(error, "was saved in state format " + std::to_string(version) + "; this Afterglow reads formats " +
                               std::to_string(STATE_FORMAT_NO_CARTRIDGE) + " to " +
                               std::to_string(STATE_FORMAT_VERSION));
    // Format 1 has no cartridge hash, so its payload starts at 24 instead of 32.
    const size_t header = version == STATE_FORMAT_NO_CARTRIDGE ? STATE_FORMAT_1_HEADER_BYTES : STATE_HEADER_BYTES;
    if (size < header + STATE_CHECKSUM_BYTES) return fail(error, "is cut short (" + std::to_string(size) + " bytes)");
    const uint32_t declared = get_u32(data + 12);
    // Format 4 with a declared payload P needs exactly 32 + P + 4 bytes; one byte more or fewer is
    // refused below.
    const size_t expected = header + static_cast<size_t>(declared) + STATE_CHECKSUM_BYTES;
    if (size < expected)
        return fail(error, "is cut short (" + std::to_string(size) + " of " + std::to_string(expected) + " bytes)");
    if (size > expected) return fail(error, "has " + std::to_string(size - expected) + " bytes too many");
    if (get_u32(data + size - STATE_CHECKSUM_BYTES) != crc32_of_bytes(data, size - STATE_CHECKSUM_BYTES))
        return fail(error, "is damaged (its checksum does not match)");
    // A file can pass the CRC and still declare a payload size that this build does not give its
    // version; refusing it keeps walk from reading fields at the wrong offsets.
    if (declared != payload_bytes(version))
        return fail(error, "is damaged (payload of " + std::to_string(declared) + " bytes, format " +
                               std::to_string(version) + " has " + std::to_string(payload_bytes(version)) + ")");
    // The ROM hash sits at offset 16 in every format; the cartridge hash sits at 24 only from
    // format 2 on.
    const uint64_t saved_rom = get_u64(data + 16);
    if (saved_rom != rom_hash)
        return fail(error, "was saved from another ROM image (" + hex64(saved_rom) + "; this one is " +
                               hex64(rom_hash) + ")");
    // Format 1 has no slot in its header: it was saved with the slot empty.
    const uint64_t saved_cartridge = version == STATE_FORMAT_NO_CARTRIDGE ? STATE_NO_CARTRIDGE : get_u64(data + 24);
    // Three messages tell apart a missing cartridge, an unexpected one and a different one.
    if (saved_cartridge != cartridge_hash) {
        if (cartridge_hash == STATE_NO_CARTRIDGE)
            return fail(error, "was saved with a cartridge in (" + hex64(saved_cartridge) + ") and no cartridge is in");
        if (saved_cartridge == STATE_NO_CARTRIDGE)
            return fail(error, "was saved without a cartridge and a cartridge is in (" + hex64(cartridge_hash) + ")");
        return fail(error, "was saved with another cartridge (" + hex64(saved_cartridge) + "; this one is " +
                               hex64(cartridge_hash) + ")");
    }

    // The reader sees only the declared payload, so a walk that reads fewer or more fields shows
    // up as left != 0 or short_read.
    state_reader r{data + header, declared};
    // A state from before the whole console: no second controller, the
    // DAC's sound silent.
    record.machine.pot2_x = record.machine.pot2_y = BEAM_NO_CONTROLLER_POT;
    record.machine.dac = dac_sound_state{};
    walk(r, record, version);
    // By now record may be partly filled; callers use it only when this returns true.
    if (r.short_read || r.left != 0) return fail(error, "is damaged (payload size)");
    if (r.bad_flag) return fail(error, "is damaged (a flag other than 0 or 1)");
    // The chip's output-level table is not stored: it is the one psg_init builds.
    psg_build_volume_table(record.machine.psg.volume_table);
    return check_values(record, error);
}

bool state_load_bytes(const uint8_t* data, size_t size, std::string& error) {
    // About 160 KiB: kept off the stack.
    static state_record record;
    // Both hashes come from the images running now, so a state loads only into the ROM and
    // cartridge pair it was saved from.
    if (!state_decode(data, size, state_rom_hash(machine_rom()), record, error, state_running_cartridge_hash()))
        return false;
    // Reached only after every check has passed, so a failing file leaves the running machine as
    // it was.
    state_install(record);
    // The vector picture's trails belong to the frames before the load.
    vector_clear();
    return true;
}

bool state_save_file(const std::string& path, std::string& error) {
    // Static for its size, as in state_load_bytes.
    static state_record record;
    state_capture(record);
    const std::vector<uint8_t> bytes =
        state_encode(record, state_rom_hash(machine_rom()), state_running_cartridge_hash());
    // The temporary name adds the process id to the target's path.
    const std::string temp = path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    const std::string failure = "cannot save state " + path + ": ";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return fail(error, failure + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    // errno is saved straight after the write, so a later fclose or file_replace cannot overwrite
    // the reason for the first failure.
    int saved = errno;
    // On disk before the rename: a crash leaves the old file or the new one.
    if (ok && !file_sync(out)) {
        ok = false;
        saved = errno;
    }
    // fclose runs on every path so the handle is released; its error counts only if nothing failed
    // before it.
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && !file_replace(temp.c_str(), path.c_str())) {
        ok = false;
        saved = errno;
    }
    // On any failure the temporary is removed, and the target keeps its old contents.
    if (!ok) {
        std::remove(temp.c_str());
        return fail(error, failure + std::strerror(saved));
    }
    return true;
}

bool state_load_file(const std::string& path, std::string& error) {
    const std::string prefix = "cannot load state " + path + ": ";
    std::error_code ec;
    // Checked first because fopen can succeed on a directory, and the reads would then fail with a
    // less telling error.
    if (std::filesystem::is_directory(path, ec)) return fail(error, prefix + "it is a folder, not a state file");
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return fail(error, prefix + std::strerror(errno));
    std::vector<uint8_t> bytes;
    // Reads 64 KiB chunks and stops once past STATE_FILE_LIMIT. A 2 MiB file stops after 17 chunks
    // (1,114,112 bytes) and is refused without being decoded.
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > STATE_FILE_LIMIT) break;
    }
    // ferror and errno are read before fclose, which could change errno.
    const bool failed = std::ferror(in) != 0;
    const int saved = errno;
    std::fclose(in);
    if (failed) return fail(error, prefix + std::strerror(saved));
    if (bytes.size() > STATE_FILE_LIMIT) return fail(error, prefix + "it is too large to be a state");
    std::string why;
    // The decoder's messages start with a verb ("is damaged ..."), so the "the file " prefix turns
    // them into sentences.
    if (!state_load_bytes(bytes.data(), bytes.size(), why)) return fail(error, prefix + "the file " + why);
    return true;
}


std::string state_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when absolute; otherwise the default under HOME is used.
    if (data_home && data_home[0] == '/') return std::string(data_home) + "/afterglow/states";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/afterglow/states";
    return "";
}

// ROM hash 0x1f, slot 3 and no cartridge give <folder>/000000000000001f-3.state. With a cartridge
// in, its 16-digit hash goes between the two, as in <folder>/000000000000001f-<cart>-3.state.
std::string state_slot_path(uint64_t rom_hash, int slot, uint64_t cartridge_hash) {
    std::string path = state_folder() + "/" + hex64(rom_hash);
    if (cartridge_hash != STATE_NO_CARTRIDGE) {
        path += '-';
        path += hex64(cartridge_hash);
    }
    path += '-';
    path += std::to_string(slot);
    path += ".state";
    return path;
}
