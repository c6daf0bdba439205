// The cartridge header of the open system ROM: what the executive checks at
// power-on before it starts a cartridge, and the sealing step that fills in
// the header's length and checksum after the assembler has built the image.
//
// Layout (big-endian words, from $0000 of the cartridge):
//   $00 "GLOW"   magic                $08 length   bytes covered, even
//   $04 format   1                    $0A checksum sum of all words = 0
//   $05 needs    table version        $0C ram      bytes used from $C100
//   $06 entry    start address        $0E reserved
//   $10 title    0-terminated, 1-24 characters of the executive's font
// The system ROM's boot code applies the same rules (rom/boot.asm); the
// tests hold the two together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t CART_HEADER_SIZE = 16;      // fixed part, before the title
inline constexpr size_t CART_TITLE_MAX = 24;        // characters, without the 0
inline constexpr size_t CART_BANK_SIZE = 32768;     // the cartridge area $0000-$7FFF: one bank
inline constexpr size_t CART_MAX_SIZE = 65536;      // two banks (port B bit 6 switches)
inline constexpr uint8_t CART_FORMAT = 1;
inline constexpr uint8_t CART_TABLE_VERSION = 1;    // the table version this ROM has
inline constexpr uint16_t CART_RAM_MAX = 0x0E00;    // $C100-$CEFF

// What a checked header says.
struct cart_info {
    std::string title;
    uint16_t entry = 0;
    uint16_t length = 0;
    uint16_t ram = 0;
    uint8_t needs = 0;
};

// The 16-bit sum of the big-endian words in the first `length` bytes.
uint16_t cart_word_sum(const uint8_t* image, size_t length);

// The characters of the executive's font, the only ones a title may hold
// (the executive draws any other as a blank), as the messages list them.
inline constexpr const char* CART_FONT_TEXT = "space ! ' + - . / 0-9 : = ? A-Z";
bool cart_font_has(char c);

// Checks a sealed image as the executive does at power-on; on failure
// `error` names the first rule broken and the result is false. An image
// whose length field is still 0 was never sealed: the message says so and
// how to seal `file`.
bool cart_check(const uint8_t* image, size_t size, cart_info& info, std::string& error,
                const std::string& file = "FILE");

// Pads the image to an even length and writes its length and checksum into
// the header. An image of two banks (over 32768 bytes) is covered over its
// first bank, the one the executive sees at power-on: length 32768. Fails, leaving the image as it was, when the header is not
// one (magic, format, title, entry, RAM) or the image does not fit.
bool cart_seal(std::vector<uint8_t>& image, std::string& error);
