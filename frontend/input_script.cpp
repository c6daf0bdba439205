/*
 * Parses input script text into script_change records and turns them into the core_script that
 * adapters step through frame by frame. script_parse checks line after line and stops at the first
 * error, giving its line number; the frames it accepts strictly increase, which lets
 * script_mask_at stop early and core_script_input advance a cursor. script_core_input and
 * script_line_of convert one line to core_input and back.
 */
#include "frontend/input_script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/platform.h"

namespace {

struct input_word {
    const char* word;
    uint32_t mask;
};

// The d-pad reports a direction as its own bit; the diagonals are left to
// two words on one line ("up left"), as the handheld reports them.
constexpr input_word input_words[] = {
    {"up", BUTTON_UP},    {"down", BUTTON_DOWN}, {"left", BUTTON_LEFT}, {"right", BUTTON_RIGHT},
    {"b1", BUTTON_1},     {"b2", BUTTON_2},      {"b3", BUTTON_3},      {"b4", BUTTON_4},
};

bool input_fail(script_error& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

}  // namespace

bool script_parse(const std::string& text, std::vector<script_change>& changes,
                        script_error& error) {
    changes.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        // The text from '#' on is cut first, so a trailing '\r' from CRLF text is left to strip
        // only on lines without a comment.
        if (hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();

        std::istringstream words(line);
        std::string frame_text;
        if (!(words >> frame_text)) continue;  // blank or comment only

        if (!std::all_of(frame_text.begin(), frame_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return input_fail(error, number, "'" + frame_text + "' is not a frame number");
        // At most nine digits keeps the value below 1,000,000,000, inside uint32_t, so strtoul
        // cannot overflow; leading zeros count towards the nine.
        if (frame_text.size() > 9) return input_fail(error, number, "frame number " + frame_text + " is too large");
        const uint32_t frame = static_cast<uint32_t>(std::strtoul(frame_text.c_str(), nullptr, 10));
        if (frame == 0) return input_fail(error, number, "frame numbers start at 1");
        // Frames must rise strictly: 5 after 5 fails as well, so each frame has at most one
        // change.
        if (!changes.empty() && frame <= changes.back().frame)
            return input_fail(error, number,
                              "frame " + std::to_string(frame) + " is not after frame " +
                                  std::to_string(changes.back().frame) + " of an earlier line");

        script_change change{frame, 0};
        int count = 0;
        bool none = false;
        std::string written;
        while (words >> written) {
            ++count;
            if (written == "none") {
                none = true;
                continue;
            }
            // p2- in front: the same word for the second controller.
            const bool second = written.rfind("p2-", 0) == 0;
            // The prefix is stripped but the word as written is kept for messages; 'p2-' alone
            // leaves an empty word, which matches nothing and is reported as unknown.
            const std::string word = second ? written.substr(3) : written;
            const std::string prefix = second ? "p2-" : "";
            uint32_t& mask = second ? change.mask2 : change.mask;
            if (word.size() >= 2 && (word[0] == 'x' || word[0] == 'y') && word[1] == '=') {
                int32_t& pot = word[0] == 'x' ? (second ? change.pot2_x : change.pot_x)
                                              : (second ? change.pot2_y : change.pot_y);
                const std::string axis = prefix + (word[0] == 'x' ? "x=" : "y=");
                const std::string value = word.substr(2);
                // At most three digits are checked before stoi, so it cannot throw or overflow;
                // 'x=256' passes here and fails the range test, while 'x=' and 'x=-1' fail here.
                const bool digits = !value.empty() && value.size() <= 3 &&
                                    std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (!digits || std::stoi(value) > 255)
                    return input_fail(error, number,
                                      "'" + written + "' is not a pot value (" + axis + "0 to " + axis + "255)");
                // SCRIPT_NO_POT marks an axis not yet set, so 'x=5 x=5' fails even with equal
                // values.
                if (pot != SCRIPT_NO_POT) return input_fail(error, number, "'" + axis + "' given twice");
                pot = std::stoi(value);
                continue;
            }
            const input_word* found = nullptr;
            for (const input_word& w : input_words)
                if (word == w.word) found = &w;
            if (!found)
                return input_fail(error, number,
                                  "unknown word '" + written +
                                      "' (expected up, down, left, right, b1, b2, b3, b4, x=N, y=N, the same with "
                                      "p2- in front for the second controller, or none)");
            // A button named twice fails, as in 'up up'; 'up p2-up' sets two different masks and
            // is accepted.
            if (mask & found->mask) return input_fail(error, number, "'" + written + "' given twice");
            mask |= found->mask;
        }
        if (count == 0)
            return input_fail(error, number, "frame " + frame_text + " names nothing to hold (write none to release all)");
        // 'none' must stand alone; such a line holds no buttons and leaves every pot at
        // SCRIPT_NO_POT.
        if (none && count > 1) return input_fail(error, number, "'none' cannot be combined with other words");
        changes.push_back(change);
    }
    return true;
}

uint32_t script_mask_at(const std::vector<script_change>& changes, uint32_t frame) {
    // The changes are sorted, so the scan stops at the first later one. Example: changes at 1 and
    // 10, frame 9 gives the mask of the change at 1.
    uint32_t mask = 0;
    for (const script_change& c : changes) {
        if (c.frame > frame) break;
        mask = c.mask;
    }
    return mask;
}

namespace {
// SCRIPT_NO_POT becomes 128; any set value is already 0-255 from script_parse.
uint8_t pot_or_centre(int32_t pot) { return pot != SCRIPT_NO_POT ? static_cast<uint8_t>(pot) : CORE_POT_CENTRE; }
}  // namespace

core_input script_core_input(const script_change& c) {
    core_input in{c.mask, pot_or_centre(c.pot_x), pot_or_centre(c.pot_y)};
    in.buttons2 = c.mask2;
    in.pot2_x = pot_or_centre(c.pot2_x);
    in.pot2_y = pot_or_centre(c.pot2_y);
    return in;
}

// The frame is left 0 for the caller to place, and every pot is copied as a 0-255 value, so the
// line names every axis.
script_change script_line_of(const core_input& input) {
    return script_change{0, input.buttons, input.pot_x, input.pot_y, input.buttons2, input.pot2_x, input.pot2_y};
}

core_script script_play(const std::vector<script_change>& changes) {
    core_script script;
    script.changes.reserve(changes.size());
    // A line without x= or y= holds that axis of the stick at the centre;
    // the d-pad wins the axes it holds (core_map_controls).
    for (const script_change& c : changes) script.changes.push_back({c.frame, script_core_input(c)});
    return script;
}

// A cursor: each call applies every change up to frame and keeps the result in held. Example:
// changes at 1 and 10, asking 12 returns the second's input, and a later ask for 5 still returns
// it.
core_input core_script_input(core_script& script, uint32_t frame) {
    while (script.next < script.changes.size() && script.changes[script.next].frame <= frame)
        script.held = script.changes[script.next++].input;
    return script.held;
}
