// Save states: the whole running machine in a file, to be taken up again
// later exactly where it was left.
//
// A state holds everything that decides what the machine does next: the
// machine's record (hardware/machine.h: the CPU's registers, the VIA, the
// beam, an open stroke included, the sound generator and its bus, the RAM,
// the whole intensity buffer, its margin too, the frame scheduler's
// carry-over) and the frames run. Nothing measured on the host's clock is
// in it, so the same play gives the same bytes. It is taken and put back
// between frames only.
//
// The file (docs/states.md): a header (magic, format version, payload size,
// the hash of the ROM image it was saved from and the cartridge's hash), the
// payload as fixed-width
// little-endian fields written one by one, and a CRC-32 of all before it.
// Loading parses and checks the whole file into a record of its own first
// and changes the running machine only when every check has passed, so a
// damaged, truncated, other-version or other-ROM file leaves the machine
// exactly as it was; so does one saved with another cartridge, or with one
// when the slot is empty, or without one when a cartridge is in. Files are
// written under a temporary name and renamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/machine.h"

inline constexpr char STATE_MAGIC[8] = {'A', 'G', 'L', 'W', 'S', 'T', 'A', 'T'};
// Format 3: the header with both hashes (the cartridge's 0 for an empty
// slot) and the payload without the timing report's sums. Formats
// 1 (slot empty, no cartridge hash) and 2 (a cartridge in) are still read;
// their payload carries the two sums after the frame count, which a load
// passes over.
// Format 4, written now, adds the whole console's state at the payload's end: the second
// controller's pots and the DAC's sound channel (hardware/machine.h); a
// file of formats 1-3 loads with no second controller and the DAC silent.
inline constexpr uint32_t STATE_FORMAT_NO_CARTRIDGE = 1;
inline constexpr uint32_t STATE_FORMAT_CARTRIDGE = 2;
inline constexpr uint32_t STATE_FORMAT_NO_REPORT = 3;
inline constexpr uint32_t STATE_FORMAT_WHOLE_CONSOLE = 4;
inline constexpr uint32_t STATE_FORMAT_VERSION = 4;  // the format written, the newest this build reads
inline constexpr size_t STATE_FORMAT_1_HEADER_BYTES = 24;  // format 1: magic, version, payload size, ROM hash
inline constexpr size_t STATE_HEADER_BYTES = 32;  // formats 2 and 3: ... and the cartridge's hash
inline constexpr uint64_t STATE_NO_CARTRIDGE = 0;  // the cartridge hash of an empty slot
inline constexpr size_t STATE_CHECKSUM_BYTES = 4; // CRC-32 after the payload
inline constexpr size_t STATE_FILE_LIMIT = 1 << 20;  // larger files are not states

// The machine between two frames, as a state file carries it.
struct state_record {
    uint32_t frame_count;    // frames run (the front end's count: when it prints its report)
    machine_state machine;   // the console itself
};

// 64-bit FNV-1a of an 8,192-byte ROM image: what a state is tied to, and
// the name of its slot files.
uint64_t state_rom_hash(const uint8_t* image);

// What a state is tied to in the slot: the 64-bit FNV-1a of the cartridge's
// `size` bytes, or STATE_NO_CARTRIDGE for an empty slot (size 0).
uint64_t state_cartridge_hash(const uint8_t* image, size_t size);

// The hash of the cartridge in the slot now (machine_cartridge).
uint64_t state_running_cartridge_hash();

// The running machine, between frames (machine_state_get).
void state_capture(state_record& record);

// The file's bytes for `record`, saved from the image with hash `rom_hash`
// and the cartridge with hash `cartridge_hash`.
std::vector<uint8_t> state_encode(const state_record& record, uint64_t rom_hash,
                                  uint64_t cartridge_hash = STATE_NO_CARTRIDGE);

// Parses and checks a whole file for the system ROM `rom_hash` and the
// cartridge `cartridge_hash`. On success fills `record`; otherwise leaves it
// unspecified and says in `error` what is wrong.
bool state_decode(const uint8_t* data, size_t size, uint64_t rom_hash, state_record& record, std::string& error,
                  uint64_t cartridge_hash = STATE_NO_CARTRIDGE);

// Puts a checked record in place of the running machine (between frames;
// machine_state_set).
// The vector picture is left as it is: the caller decides what it shows
// (a loaded state clears it, the rewind plays the frame's trail again).
void state_install(const state_record& record);

// The loader's entry over a byte buffer, for the running image
// (machine_rom) and cartridge (machine_cartridge): decode, then install only
// if every check passed; the vector picture's trail, the frames before the
// load's, goes.
bool state_load_bytes(const uint8_t* data, size_t size, std::string& error);

// Saves the running machine to `path`: written to a temporary file beside
// it, flushed to disk and renamed, so the path holds a whole state or
// what it held before.
bool state_save_file(const std::string& path, std::string& error);

// Loads `path` for the running image; the machine stays as it was unless
// this returns true. Messages name the file.
bool state_load_file(const std::string& path, std::string& error);

// Where the slots live: $XDG_DATA_HOME/afterglow/states, by default
// ~/.local/share/afterglow/states. "" when neither variable is set.
std::string state_folder();

// A slot's file for a system ROM and cartridge pair:
// <folder>/<rom hash in hex>-<slot>.state with the slot empty (the names
// from before there was a slot), <folder>/<rom hash>-<cartridge hash>-<slot>.state
// with a cartridge in.
std::string state_slot_path(uint64_t rom_hash, int slot, uint64_t cartridge_hash = STATE_NO_CARTRIDGE);
