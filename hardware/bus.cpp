/*
 * Holds the one array behind every non-VIA address that bus.h decodes.
 */
#include "hardware/bus.h"

alignas(64) uint8_t address_space[ADDRESS_SPACE_SIZE];
