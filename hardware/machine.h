// The machine: the one door through which everything above hardware/ (the
// front end, the fuzz targets, the runner and its debugger) enters the
// console. Power-on and the media (a cartridge of one or two banks), the
// controls of both controllers in, one frame run (with its DAC sound), where
// the beam's segments go, and the whole machine's state out and in as one
// record. Nothing above this module writes a chip's globals; the chips'
// records (cpu.h, via.h, beam.h, psg.h) may be read by chip-level tools.
//
// The machine's wiring: what sits in the address space at power-on and how
// the console is started. The system ROM goes in at 0xE000-0xFFFF; the
// cartridge slot (hardware/slot.h) maps an image of 1 to 32,768 bytes from
// 0x0000 upward, or the bank port B's bit 6 selects of one of up to 65,536
// bytes, and the rest of the cartridge area reads zeros, as an empty slot does. The
// bus (hardware/bus.h) stays the memory map: it reads whatever this module
// put into `address_space` and drops writes to the ROM and cartridge areas.
//
// Not modelled: anything a cartridge could drive back into the console
// beyond pulling up the bank line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/cpu.h"
#include "display/raster.h"
#include "hardware/beam.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "hardware/via.h"
#include "sound/dac.h"
#include "sound/psg.h"

inline constexpr uint16_t CARTRIDGE_BASE = 0x0000;
inline constexpr uint32_t CARTRIDGE_AREA_SIZE = 0x8000;   // one bank: the largest image shown whole
inline constexpr uint32_t CARTRIDGE_IMAGE_MAX = 0x10000;  // two banks: the largest image the slot takes

// One-time start-up of the emulated machine: clears the displayed intensity
// buffer, sets the beam scale, installs the system ROM and the cartridge
// (zeros past its end, or everywhere with the slot empty), resets the CPU,
// centres the beam and initialises the sound generator.
void machine_init();

// A fresh start of the machine, as at power-on: RAM, the CPU's registers,
// the VIA, the beam, the sound generator's bus and the frame scheduler back
// to their power-on state, then machine_init with the current system ROM and
// cartridge. The sound thread may keep running: psg_init is safe beside it.
void machine_reset();

// Installs `image` (8,192 bytes) in place of the built-in ROM for the next
// machine_init; nullptr returns to the built-in image. The caller keeps the
// image alive while it is in use.
void machine_use_rom(const uint8_t* image);

// The image the next machine_init installs: the caller's, or the built-in one.
const uint8_t* machine_rom();

// Puts a cartridge into the slot for the next machine_init: `size` bytes,
// 1 to CARTRIDGE_IMAGE_MAX (over CARTRIDGE_AREA_SIZE: two banks), copied
// into the slot's own store. False (and the
// slot unchanged) for an empty or larger image: files are checked before
// they get here (frontend/rom_image.h), this is the last guard.
bool machine_insert_cartridge(const uint8_t* image, size_t size);

// Empties the slot from the next machine_init on.
void machine_remove_cartridge();

// The cartridge in the slot: its bytes and size, or nullptr and 0 when empty.
const uint8_t* machine_cartridge();
size_t machine_cartridge_size();

// ---------------------------------------------------------------------------
// The controls.

// What the controller's stick and buttons drive on the console's side: the
// two pots the beam's comparator reads through the multiplexer and the
// button lines on the sound generator's port A, for both controllers. The
// second controller's pots are the comparator's references on channels 2
// and 3, its buttons port A's bits 4-7; with none plugged in they stay at
// 128 and 1, as an idle one leaves them.
struct machine_controls {
    int32_t pot_x = 128;     // horizontal pot: 0 left, 128 centre, 255 right
    int32_t pot_y = 128;     // vertical pot: 0 down, 128 centre, 255 up
    uint8_t buttons = 0xFF;  // port A's input: bits 0-3 = buttons 1-4, 4-7 the second controller's, 0 = pressed
    int32_t pot2_x = BEAM_NO_CONTROLLER_POT;  // the second controller's pots, as the first's
    int32_t pot2_y = BEAM_NO_CONTROLLER_POT;
};

// Puts `controls` on the console's lines (joy_pot_x, joy_pot_y, joy2_pot_x,
// joy2_pot_y and port A's input); the program sees them at its next read,
// within a frame too.
void machine_set_controls(const machine_controls& controls);

// ---------------------------------------------------------------------------
// Running.

// Runs one console frame (emulate_frame), queues the frame's DAC sound for
// the sound's side (sound/dac.h) and returns what the frame did.
frame_stats machine_run_frame();

// The DAC sound of the frames run so far will not be played (the sound is
// held on a path that renders it in step): its queue is emptied, so that it
// does not come late.
void machine_drop_queued_sound();

// The sound out: `frames` stereo frames of the sound generator's output
// with the DAC's sound queued for them (left, right), rendered in the sound
// thread's blocks so that they are the samples the thread would give
// (audio_fill_blocks). For a front end without a sound thread, right after
// each frame.
void machine_render_sound(int16_t* out, int frames);

// Where the beam's segments go besides the intensity buffer: called once per
// segment with draw_line's five values (the front end's vector picture), or
// nothing with nullptr.
void machine_set_segment_sink(beam_segment_observer sink);

// Where the CPU's diagnostic lines (undefined op codes and post-bytes) go:
// `sink` takes each line; nullptr prints them on standard output again.
void machine_set_message_sink(cpu_message_sink sink);

// A chip-level tool's hooks (the runner's trace and debugger): called before
// every instruction of a frame with the cycles run so far, and on every data
// access of such a traced frame. nullptr removes them.
void machine_set_instruction_hook(frame_instruction_hook hook);
frame_instruction_hook machine_instruction_hook();
void machine_set_access_hook(cpu_access_hook hook);

// A debugger's changes, between instructions: the registers as a whole,
// and one byte as the CPU would write it except that ROM and cartridge
// areas take it too (a patch), and the VIA's window reaches the VIA.
void machine_set_cpu(const cpu_state& registers);
void machine_poke(uint16_t address, uint8_t value);

// ---------------------------------------------------------------------------
// The state.

// The whole machine between two frames: every chip's record, in the order a
// saved state writes them (frontend/state.h, docs/states.md).
struct machine_state {
    cpu_state cpu;
    via_state via;
    beam_state beam;
    int32_t pot_x, pot_y;           // the pots as the last frame read them
    frame_carry carry;              // the scheduler's run ahead (closed between frames)
    psg_state psg;                  // the chip; its volume table is not among its fields
    uint32_t psg_read_image[16];    // last byte written to each sound register
    uint32_t psg_latch;             // latched sound register number
    uint8_t ram[RAM_SIZE];          // 0xC000-0xCFFF
    uint8_t intensity[INTENSITY_BUFFER_BYTES];  // the afterglow, margin included
    // From state format 4 on (the whole console): the second controller's
    // pots as the last frame read them and the DAC's sound channel. The
    // cartridge's bank follows from port B and DDRB in `via`.
    int32_t pot2_x, pot2_y;
    dac_sound_state dac;
};

// The record's fields one by one, in that order: each chip lists its own.
// `visit` is called on each value and on the two byte arrays (ram, intensity).
// Without `whole_console`, the fields stop where they stopped before the
// second controller and the DAC's sound (the payload of state formats 1-3).
template <typename S, typename F>
void machine_state_fields(S& s, F&& visit, bool whole_console = true) {
    cpu_state_fields(s.cpu, visit);
    via_state_fields(s.via, visit);
    beam_state_fields(s.beam, visit);
    visit(s.pot_x), visit(s.pot_y);
    frame_carry_fields(s.carry, visit);
    psg_state_fields(s.psg, visit);
    for (auto& byte : s.psg_read_image) visit(byte);
    visit(s.psg_latch);
    visit(s.ram);
    visit(s.intensity);
    if (!whole_console) return;
    visit(s.pot2_x), visit(s.pot2_y);
    dac_sound_state_fields(s.dac, visit);
}

// The running machine, between frames. The sound generator is taken with
// psg_snapshot, consistent beside a running sound thread.
void machine_state_get(machine_state& state);

// Puts `state` in place of the running machine (between frames). The sound
// generator goes in through psg_install, safe beside the sound thread.
void machine_state_set(const machine_state& state);
