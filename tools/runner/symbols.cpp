// Symbol files: parsing, lookups both ways and labels in disassembly.
#include "tools/runner/symbols.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "tools/runner/runner.h"

namespace {

// Any lower-case letter counts: "vg_begin" and "Loop" qualify, but "LOOP1" does not.
bool has_lower_case(const std::string& name) {
    for (char c : name)
        if (std::islower(static_cast<unsigned char>(c))) return true;
    return false;
}

// Returns -1 for a character that is not a hex digit; callers test for a negative result.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal, or hexadecimal after 0x or $; at most 0xFFFF.
bool parse_plain_number(const std::string& text, uint32_t& value) {
    // `value` is left unchanged when the text is not a number up to 0xFFFF.
    uint64_t v = 0;
    if (!runner_parse_number(text, 0xFFFF, v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// An optionally signed run of decimal digits.
bool is_decimal(const std::string& text) {
    // "-" alone has nothing after the sign and is rejected; "-12" and "40000" pass.
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == start) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The characters a label may contain; runner_parse_address uses them to tell a mistyped label from
// a malformed number.
bool is_symbol_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Adds a name not yet in `symbols`; the name shown for its value is the
// lower-case one (a label or a variable, not a constant), else the first.
void add_symbol(runner_symbols& symbols, const std::string& name, uint16_t value) {
    // emplace does not replace an existing name, so callers check by_name before calling.
    symbols.by_name.emplace(name, value);
    symbols.list.push_back({name, value});
    const size_t index = symbols.list.size() - 1;
    auto [it, fresh] = symbols.by_value.emplace(value, index);
    // For example, "FOO EQU $10" followed by "foo EQU $10" moves the display to foo, but "foo"
    // followed by "bar" keeps foo.
    if (!fresh && has_lower_case(name) && !has_lower_case(symbols.list[it->second].name)) it->second = index;
}

// Rebuilds one entry per distinct value from by_value, sorted for the binary search in
// runner_symbol_near. It must run after every batch of additions.
void sort_values(runner_symbols& symbols) {
    symbols.values.clear();
    for (const auto& [value, index] : symbols.by_value) symbols.values.push_back(value);
    std::sort(symbols.values.begin(), symbols.values.end());
}

}  // namespace

bool runner_parse_symbols(const std::string& text, runner_symbols& symbols, std::string& error) {
    // Parsing goes into a local table, so `symbols` is unchanged when an error is returned.
    runner_symbols parsed;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Drops the carriage return of a CRLF line so it does not end up in the value word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string name, equ, value, rest;
        // name[0] is safe because a successful >> never yields an empty word.
        if (!(words >> name) || name[0] == ';' || name[0] == '#') continue;
        uint32_t v = 0;
        // A line must have exactly three words, with EQU in either all upper or all lower case.
        if (!(words >> equ >> value) || (equ != "EQU" && equ != "equ") || (words >> rest)) {
            error = std::to_string(number) + ": expected 'NAME EQU $hhhh', found '" + line + "'";
            return false;
        }
        // The assembler writes constants beyond the address space (a negative
        // offset, a large count) in decimal: they name no address, so they
        // are taken and left out.
        if (is_decimal(value) && !parse_plain_number(value, v)) continue;
        // A non-decimal value that fails, such as "$12345" or "abc", is an error.
        if (!parse_plain_number(value, v)) {
            error = std::to_string(number) + ": expected 'NAME EQU $hhhh', found '" + line + "'";
            return false;
        }
        // A repeated name is rejected even when it has the same value.
        if (parsed.by_name.count(name)) {
            error = std::to_string(number) + ": '" + name + "' is defined twice";
            return false;
        }
        add_symbol(parsed, name, static_cast<uint16_t>(v));
    }
    sort_values(parsed);
    symbols = std::move(parsed);
    return true;
}

// Names from `more` are appended in its file order, so a lower-case name there can take over the
// display of a value whose current name is upper case.
void runner_merge_symbols(runner_symbols& symbols, const runner_symbols& more) {
    for (const runner_symbol& s : more.list)
        if (!symbols.by_name.count(s.name)) add_symbol(symbols, s.name, s.value);
    sort_values(symbols);
}

const char* runner_symbol_at(const runner_symbols& symbols, uint16_t value) {
    const auto it = symbols.by_value.find(value);
    return it == symbols.by_value.end() ? nullptr : symbols.list[it->second].name.c_str();
}

std::string runner_symbol_near(const runner_symbols& symbols, uint16_t value, uint16_t max_offset) {
    // The element before the first value greater than `value` is the largest named value not above
    // it. For values {$0100, $0120}, $0125 with max_offset 8 gives "name+5", while $00FF gives "".
    const auto above = std::upper_bound(symbols.values.begin(), symbols.values.end(), value);
    if (above == symbols.values.begin()) return "";
    const uint16_t base = *(above - 1);
    if (value - base > max_offset) return "";
    // `base` comes from `values`, which holds only keys of by_value, so the lookup finds a name.
    const std::string name = runner_symbol_at(symbols, base);
    return value == base ? name : name + "+" + std::to_string(value - base);
}

std::string runner_symbolize(const runner_symbols& symbols, const std::string& text) {
    // Without symbols the text is returned unchanged.
    if (symbols.list.empty()) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Four hex digits after a '$' that does not follow '#', and no fifth.
        if (text[i] == '$' && (i == 0 || text[i - 1] != '#') && i + 4 < text.size() &&
            (i + 5 == text.size() || hex_digit(text[i + 5]) < 0)) {
            // For "JSR $E1A4", the '$' is followed by four hex digits and the line ends, so v
            // becomes $E1A4; a fifth digit, as in "$E1A45", skips the replacement.
            uint32_t v = 0;
            bool digits = true;
            for (size_t k = 1; k <= 4; ++k) {
                const int d = hex_digit(text[i + k]);
                digits = digits && d >= 0;
                v = v * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
            }
            // If any of the four characters is not a hex digit, there is no lookup, and the '$' is
            // copied as it stands.
            const char* name = digits ? runner_symbol_at(symbols, static_cast<uint16_t>(v)) : nullptr;
            if (name) {
                out += name;
                // Skips the four digits; the loop's ++i then moves past the last one.
                i += 4;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool runner_parse_address(const runner_symbols& symbols, const std::string& text, uint16_t& value,
                          std::string& error) {
    if (text.empty()) {
        error = "an address is missing";
        return false;
    }
    // A base and an optional offset; the sign after the first character
    // splits them (a leading '-' would make no address).
    size_t split = std::string::npos;
    // The search starts at index 1, so "table+3" splits at index 5 into "table" and "3".
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == '+' || text[i] == '-') {
            split = i;
            break;
        }
    const std::string base = text.substr(0, split);
    uint32_t v = 0;
    // A number is tried before a name, so a base that parses as a number is never looked up as a
    // label.
    if (!parse_plain_number(base, v)) {
        const auto it = symbols.by_name.find(base);
        if (it == symbols.by_name.end()) {
            // A base made only of label characters and not starting with a digit or '$' is
            // reported as an unknown label, with a hint when no symbols are loaded; anything else
            // is reported as not an address.
            bool name_like = !base.empty();
            for (char c : base) name_like = name_like && is_symbol_char(c);
            const bool digit = !base.empty() && (std::isdigit(static_cast<unsigned char>(base[0])) || base[0] == '$');
            if (!name_like || digit) error = "'" + base + "' is not an address 0-0xFFFF or a label";
            else if (symbols.list.empty()) error = "unknown label '" + base + "' (no symbols loaded: --symbols FILE)";
            else error = "unknown label '" + base + "'";
            return false;
        }
        v = it->second;
    }
    if (split != std::string::npos) {
        uint32_t offset = 0;
        const std::string offset_text = text.substr(split + 1);
        // The offset must itself be a number up to 0xFFFF; labels are not accepted there.
        if (!parse_plain_number(offset_text, offset)) {
            error = "'" + offset_text;
            error += "' is not an offset in '" + text + "'";
            return false;
        }
        // Unsigned arithmetic may leave 16 bits, and the cast below wraps it: "$0002-4" gives
        // $FFFE, and "$FFFF+2" gives $0001.
        v = text[split] == '+' ? v + offset : v - offset;
    }
    value = static_cast<uint16_t>(v);
    return true;
}
