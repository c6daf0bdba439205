/*
 * Validates cartridge images against the header rules and seals them by writing the header's
 * length and checksum words. check_fields holds the rules both paths share and fills a cart_info
 * with the needs, title, RAM and entry fields. cart_check runs it, then tests the length field and
 * the word sum. cart_seal runs it on a padded copy, then writes the length and the checksum.
 * Header words are big-endian, and a sealed image's words over the covered bytes add up to 0
 * modulo 65536.
 */
#include "tools/cart/cart_header.h"

#include <cstdio>

namespace {

uint16_t word_at(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] << 8 | p[at + 1]); }

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%04X", v & 0xFFFFu);
    return buf;
}

// The rules that do not depend on the length and checksum fields: the
// sealing step checks these before it fills those fields in.
bool check_fields(const uint8_t* image, size_t size, cart_info& info, std::string& error) {
    // 18 bytes is the least that can hold the 16-byte fixed part, one title character and its 0.
    if (size < CART_HEADER_SIZE + 2) {
        error = "the image is " + std::to_string(size) + " bytes, too short for a header and a title";
        return false;
    }
    if (size > CART_MAX_SIZE) {
        error = "the image is " + std::to_string(size) + " bytes; a cartridge holds at most 65536 (two banks of 32768)";
        return false;
    }
    if (image[0] != 'G' || image[1] != 'L' || image[2] != 'O' || image[3] != 'W') {
        error = "no cartridge header: the image does not start with \"GLOW\"";
        return false;
    }
    if (image[4] != CART_FORMAT) {
        error = "header format " + std::to_string(image[4]) + " is not 1";
        return false;
    }
    info.needs = image[5];
    if (info.needs > CART_TABLE_VERSION) {
        error = "the cartridge needs table version " + std::to_string(info.needs) + "; this system ROM has " +
                std::to_string(CART_TABLE_VERSION);
        return false;
    }
    info.title.clear();
    // Copies until the 0, the end of the image or a 25th character; stopping one past the limit is
    // what lets the next test tell an over-long title from one of exactly 24.
    size_t t = CART_HEADER_SIZE;
    while (t < size && image[t] != 0 && info.title.size() <= CART_TITLE_MAX) info.title += char(image[t++]);
    if (t >= size || info.title.size() > CART_TITLE_MAX) {
        error = "the title at $0010 has no 0 within 24 characters";
        return false;
    }
    if (info.title.empty()) {
        error = "the title at $0010 is empty";
        return false;
    }
    std::string missing;
    for (char c : info.title) {
        if (cart_font_has(c)) continue;
        char shown[8];
        // Printable characters other than space appear quoted, the others as hex, and the find
        // below lists each distinct character only once.
        if (c > 0x20 && c < 0x7F) std::snprintf(shown, sizeof shown, "'%c'", c);
        else std::snprintf(shown, sizeof shown, "$%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        if (missing.find(shown) == std::string::npos) missing += std::string(missing.empty() ? "" : ", ") + shown;
    }
    if (!missing.empty()) {
        error = "the title has characters the executive cannot draw: " + missing + " (its font has " +
                CART_FONT_TEXT + ")";
        return false;
    }
    info.ram = word_at(image, 0x0C);
    if (info.ram > CART_RAM_MAX) {
        error = "the cartridge asks for " + std::to_string(info.ram) + " bytes of RAM; at most " +
                std::to_string(CART_RAM_MAX) + " are free";
        return false;
    }
    info.entry = word_at(image, 0x06);
    // t is the offset of the title's 0, so the entry must lie past it: for title "PONG" at $10-$13
    // the 0 is at $14 and the smallest entry allowed is $15.
    if (info.entry <= t) {
        error = "the entry " + hex4(info.entry) + " is inside the header";
        return false;
    }
    return true;
}

}  // namespace

uint16_t cart_word_sum(const uint8_t* image, size_t length) {
    uint16_t sum = 0;
    // Pairs bytes from offset 0 and wraps modulo 65536; an odd length leaves its last byte out, so
    // a length of 5 sums only the words at 0 and 2.
    for (size_t i = 0; i + 1 < length; i += 2) sum = static_cast<uint16_t>(sum + word_at(image, i));
    return sum;
}

bool cart_font_has(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= ':') || c == ' ' || c == '!' || c == '\'' || c == '+' ||
           c == '-' || c == '.' || c == '/' || c == '=' || c == '?';
}

bool cart_check(const uint8_t* image, size_t size, cart_info& info, std::string& error, const std::string& file) {
    if (!check_fields(image, size, info, error)) return false;
    info.length = word_at(image, 0x08);
    // A zero length field is the unsealed state, told apart from a bad length so the message can
    // say how to seal.
    if (info.length == 0) {
        error = "not sealed: run afterglow-cart " + file;
        return false;
    }
    // Only the first bank is checked: a 65536-byte image gives bank0 = 32768, and the length must
    // be even, at least 18 and no more than bank0.
    const size_t bank0 = size < CART_BANK_SIZE ? size : CART_BANK_SIZE;
    if (info.length < CART_HEADER_SIZE + 2 || info.length % 2 != 0 || info.length > bank0) {
        error = "the length " + std::to_string(info.length) + " is not an even byte count within the image's " +
                std::to_string(bank0) + (size > CART_BANK_SIZE ? " of its first bank" : "");
        return false;
    }
    if (info.entry >= info.length) {
        error = "the entry " + hex4(info.entry) + " lies outside the cartridge's " + std::to_string(info.length) +
                " bytes";
        return false;
    }
    if (cart_word_sum(image, info.length) != 0) {
        error = "bad checksum: the words of the image add up to " + hex4(cart_word_sum(image, info.length)) +
                ", not 0";
        return false;
    }
    return true;
}

bool cart_seal(std::vector<uint8_t>& image, std::string& error) {
    cart_info info;
    std::vector<uint8_t> sealed = image;
    // Works on a copy, so every failure leaves the caller's image as it was; padding applies only
    // below one bank, since a larger image is covered over exactly 32768 bytes, which is already
    // even.
    if (sealed.size() % 2 && sealed.size() < CART_BANK_SIZE) sealed.push_back(0);
    if (!check_fields(sealed.data(), sealed.size(), info, error)) return false;
    // Two banks: the sum covers the first, which the executive reads.
    const size_t covered = sealed.size() < CART_BANK_SIZE ? sealed.size() : CART_BANK_SIZE;
    if (info.entry >= covered) {
        error = "the entry " + hex4(info.entry) + " lies outside the cartridge's " + std::to_string(covered) +
                " bytes";
        return false;
    }
    const uint16_t length = static_cast<uint16_t>(covered);
    sealed[0x08] = static_cast<uint8_t>(length >> 8);
    sealed[0x09] = static_cast<uint8_t>(length);
    sealed[0x0A] = sealed[0x0B] = 0;
    // The checksum field was zeroed first, so it adds nothing; if the other words sum to $1234 the
    // field gets $EDCC, and the total $10000 wraps to 0. A sum of 0 gives $10000, which the cast
    // turns into 0.
    const uint16_t sum = static_cast<uint16_t>(0x10000 - cart_word_sum(sealed.data(), length));
    sealed[0x0A] = static_cast<uint8_t>(sum >> 8);
    sealed[0x0B] = static_cast<uint8_t>(sum);
    image = std::move(sealed);
    return true;
}
