// The memory map as the CPU's data accesses see it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "cpu/cpu.h"
#include "hardware/bus.h"
#include "hardware/machine.h"

namespace {

class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine_init();
        bus_write8(0xD00B, 0x00);  // ACR: PB7 not driven by timer 1
    }
};

TEST_F(BusTest, ResetTakesPcFromTheRomsLastTwoBytes) {
    const uint16_t vector = static_cast<uint16_t>(system_rom[0x1FFE] << 8 | system_rom[0x1FFF]);
    EXPECT_EQ(cpu.pc, vector);
    EXPECT_EQ(cpu.cc, 0x50);
    for (uint32_t a = 0; a < 0x8000; ++a) ASSERT_EQ(bus_read8(static_cast<uint16_t>(a)), 0) << std::hex << a;
    EXPECT_EQ(0, std::memcmp(&address_space[0xE000], system_rom, SYSTEM_ROM_SIZE));
}

struct write_case {
    const char* name;
    uint16_t write_address;  // where the byte is written
    uint8_t value;
    uint16_t read_address;   // where it is read back
    int expected;            // the byte read; -1 = the ROM image's byte there
};

TEST_F(BusTest, WritesLandOnlyWhereTheMapAllows) {
    const write_case cases[] = {
        {"ROM is not writable", 0xE000, 0x55, 0xE000, -1},
        {"ROM top is not writable", 0xFFFF, 0x55, 0xFFFF, -1},
        {"cartridge area is not writable", 0x1234, 0x55, 0x1234, 0},
        {"cartridge area bottom", 0x0000, 0x77, 0x0000, 0},
        {"empty area reads 0", 0x9000, 0x66, 0x9000, 0},
        {"empty area top", 0xBFFF, 0x66, 0xBFFF, 0},
        {"RAM stores", 0xC000, 0xAA, 0xC000, 0xAA},
        {"RAM top stores", 0xCFFF, 0x3C, 0xCFFF, 0x3C},
        {"RAM low half is not mirrored in the high half", 0xC000, 0xAA, 0xC800, 0x00},
        {"RAM high half is not mirrored in the low half", 0xC801, 0xBB, 0xC001, 0x00},
        {"I/O window decodes the low four bits (DDRA)", 0xD013, 0x5A, 0xD123, 0x5A},
        {"I/O window top reaches DDRB", 0xDFF2, 0xA5, 0xD002, 0xA5},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_init();
        std::memset(&address_space[0xC000], 0, RAM_SIZE);
        bus_write8(c.write_address, c.value);
        const int expected = c.expected < 0 ? system_rom[c.read_address - SYSTEM_ROM_BASE] : c.expected;
        EXPECT_EQ(bus_read8(c.read_address), expected);
    }
}

TEST_F(BusTest, TheIoWindowNeverReadsTheArray) {
    address_space[0xD000] = 0x99;  // the array's bytes under the window are never used
    bus_write8(0xDFF0, 0x41);      // ORB through the window's top copy
    EXPECT_EQ(bus_read8(0xD000) & ~0x20, 0x41);
    EXPECT_EQ(bus_read8(0xD010) & ~0x20, 0x41);
    EXPECT_EQ(address_space[0xD000], 0x99);
}

}  // namespace
