/*
 * Holds the one shared slot state and refills the cartridge area of address_space from whichever
 * bank it is told to show.
 */
#include "hardware/slot.h"

#include <algorithm>
#include <cstring>

#include "hardware/bus.h"

slot_state slot;

void slot_show_bank(uint8_t bank) {
    slot.bank = bank & 1;
    const size_t start = slot.bank * SLOT_BANK_SIZE;
    // Example: a 40,000-byte image showing bank 1 copies 7,232 bytes, and the next line zeroes the
    // other 25,536.
    const size_t bytes = slot.size > start ? std::min<size_t>(slot.size - start, SLOT_BANK_SIZE) : 0;
    std::memcpy(&address_space[0], &slot.store[start], bytes);
    std::memset(&address_space[bytes], 0, SLOT_BANK_SIZE - bytes);
}
