// The cartridge slot: the image a cartridge holds and which of its two
// 32 KiB banks the cartridge area shows.
//
// An image of up to 32,768 bytes is one bank and ignores the bank line. An
// image of 32,769 to 65,536 bytes holds two: its first 32,768 bytes are
// bank 0, the rest bank 1 (zeros past the file's end). The bank line is the
// VIA's port B bit 6: high while DDRB bit 6 is 0 (an input, which the
// cartridge pulls up) and following ORB bit 6 while DDRB bit 6 is 1. High
// shows bank 0, so every cartridge starts in bank 0; low shows bank 1.
//
// The CPU fetches its instructions straight from `address_space`, so a
// change of bank copies the bank's 32 KiB into the cartridge area: code that
// switches banks runs outside the area (RAM or the system ROM), and a
// cartridge that switches on every stroke would pay for it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t SLOT_BANK_SIZE = 0x8000;      // one bank: the cartridge area
inline constexpr uint32_t SLOT_IMAGE_MAX = 0x10000;     // two banks, the largest image the slot takes
inline constexpr uint8_t SLOT_BANK_LINE = 0x40;         // port B bit 6

struct slot_state {
    uint8_t store[SLOT_IMAGE_MAX];  // the image, `size` bytes of it in use, zeros past it
    size_t size;                    // 0: the slot is empty
    bool banked;                    // the image has a second bank
    uint8_t bank;                   // the bank the cartridge area shows, 0 or 1
};

extern slot_state slot;

// The bank port B's bit 6 selects: 0 while the line is high, 1 while low.
constexpr uint8_t slot_bank_of(uint8_t orb, uint8_t ddrb) {
    return (ddrb & SLOT_BANK_LINE) && !(orb & SLOT_BANK_LINE) ? 1 : 0;
}

// Copies bank `bank` (0 or 1) of the image into the cartridge area, zeros
// past the image's end (everything with the slot empty).
void slot_show_bank(uint8_t bank);

// After every write of ORB or DDRB: a two-bank image follows the line.
inline void slot_port_b(uint8_t orb, uint8_t ddrb) {
    if (!slot.banked) return;
    const uint8_t bank = slot_bank_of(orb, ddrb);
    if (bank != slot.bank) slot_show_bank(bank);
}
