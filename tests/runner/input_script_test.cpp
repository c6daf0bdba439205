// The input script: lines of `FRAME WORD...` become the button_mask and the
// stick's pots held in each frame; malformed lines are refused with their
// line number.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tools/runner/runner.h"

namespace {

// Parses script text with script_parse and checks the resulting list of script_change entries,
// through script_mask_at for a frame or by picking the last change at or before that frame. Each
// change holds the first controller's mask and pots and the second controller's mask2 and pots,
// and script_core_input turns one change into a core_input for the core. A malformed script must
// make script_parse return false and fill script_error with the line number and a message. The
// short names below let expected masks be written as OR expressions.
constexpr uint32_t UP = BUTTON_UP, DOWN = BUTTON_DOWN, LEFT = BUTTON_LEFT, RIGHT = BUTTON_RIGHT;
constexpr uint32_t B1 = BUTTON_1, B2 = BUTTON_2, B3 = BUTTON_3, B4 = BUTTON_4;

// Each held pair is looked up on its own, so frames before the script's first line, between lines
// and after the last can all be checked in one case.
struct script_case {
    const char* name;
    const char* script;
    std::vector<std::pair<uint32_t, uint32_t>> held;  // frame -> expected mask
};

// Frame 999999999 is accepted here, while the malformed cases refuse 1234567890 as too large, so
// the limit lies between those two numbers.
TEST(RunnerInput, ScriptGivesTheMaskHeldInEachFrame) {
    const script_case cases[] = {
        {"empty script holds nothing", "", {{1, 0}, {1000, 0}}},
        {"one word from frame 1", "1 up\n", {{1, UP}, {2, UP}, {500, UP}}},
        {"held until the next line", "10 right\n20 none\n",
         {{9, 0}, {10, RIGHT}, {19, RIGHT}, {20, 0}, {21, 0}}},
        {"several words on a line add up", "3 up left b1 b4\n", {{2, 0}, {3, UP | LEFT | B1 | B4}}},
        {"every word", "1 up down left right b1 b2 b3 b4",
         {{1, UP | DOWN | LEFT | RIGHT | B1 | B2 | B3 | B4}}},
        {"a line replaces, not adds", "1 b1\n2 b2\n3 b3 down\n",
         {{1, B1}, {2, B2}, {3, B3 | DOWN}, {4, B3 | DOWN}}},
        {"comments and blank lines ignored",
         "# start the game\n\n5 b1   # press start\n   \n\t# wait\n6 none\n",
         {{4, 0}, {5, B1}, {6, 0}}},
        {"tabs, extra spaces and CRLF", "  7\tleft \t b2\r\n8 none\r\n", {{7, LEFT | B2}, {8, 0}}},
        {"no newline at the end", "2 down", {{1, 0}, {2, DOWN}, {3, DOWN}}},
        {"large frame number", "999999999 up\n", {{999999998, 0}, {999999999, UP}}},
    };
    for (const script_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<script_change> changes;
        script_error error{};
        // ASSERT inside the loop ends the whole test at the first case that fails to parse,
        // because the lookups below would run on an incomplete list.
        ASSERT_TRUE(script_parse(c.script, changes, error)) << "line " << error.line << ": " << error.message;
        for (const auto& [frame, mask] : c.held) {
            // Before the first line nothing is held: with "10 right\n20 none\n", frame 9 gives 0,
            // frames 10 to 19 give RIGHT and frame 20 onwards gives 0.
            EXPECT_EQ(script_mask_at(changes, frame), mask) << "frame " << frame;
        }
    }
}

// SCRIPT_NO_POT in pot_x or pot_y means the script does not set that axis at this frame.
struct analog_case {
    const char* name;
    const char* script;
    uint32_t frame;   // the frame looked at
    uint32_t mask;    // what the d-pad and buttons hold then
    int32_t pot_x, pot_y;
};

// A pot holds only until the next line: "5 y=17\n9 none\n" gives y 17 at frame 8 and SCRIPT_NO_POT
// at frame 9.
TEST(RunnerInput, AnalogWordsGiveThePotsHeld) {
    const analog_case cases[] = {
        {"both pots beside a button", "100 x=200 y=64 b1\n", 100, B1, 200, 64},
        {"the ends and the centre", "1 x=0 y=255\n2 x=128\n", 1, 0, 0, 255},
        {"one axis given, the other left to the d-pad", "1 x=0 y=255\n2 x=128\n", 2, 0, 128, SCRIPT_NO_POT},
        {"held until the next line", "5 y=17\n9 none\n", 8, 0, SCRIPT_NO_POT, 17},
        {"a line without them lets the stick go", "5 y=17\n9 none\n", 9, 0, SCRIPT_NO_POT, SCRIPT_NO_POT},
        {"beside the d-pad on the same axis", "3 left x=200\n", 3, LEFT, 200, SCRIPT_NO_POT},
        {"leading zeros", "1 x=007\n", 1, 0, 7, SCRIPT_NO_POT},
    };
    for (const analog_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<script_change> changes;
        script_error error{};
        ASSERT_TRUE(script_parse(c.script, changes, error)) << "line " << error.line << ": " << error.message;
        // Takes the last change whose frame is at or before c.frame, the same choice
        // script_mask_at is expected to make; it works because the parser refuses frames that do
        // not increase. The starting value stands for frame 0, before any line.
        script_change held{0, 0};
        for (const script_change& change : changes)
            if (change.frame <= c.frame) held = change;
        EXPECT_EQ(held.mask, c.mask);
        // Cross-checks the scan above against script_mask_at for the same frame.
        EXPECT_EQ(script_mask_at(changes, c.frame), c.mask);
        EXPECT_EQ(held.pot_x, c.pot_x);
        EXPECT_EQ(held.pot_y, c.pot_y);
    }
}

TEST(RunnerInput, SecondControllerWordsHaveP2InFront) {
    struct p2_case {
        const char* name;
        const char* script;
        uint32_t mask, mask2;
        int32_t pot2_x, pot2_y;
        // Expected core_input, written in brace order; every pot the script leaves unset shows up
        // as 128, the centre.
        core_input console;  // what the line gives the front-end core
    };
    const p2_case cases[] = {
        {"none given: no second controller", "1 up b1\n", UP | B1, 0, SCRIPT_NO_POT, SCRIPT_NO_POT,
         {UP | B1, 128, 128, 0, 128, 128}},
        {"the d-pad and buttons", "1 p2-left p2-b1 p2-b4\n", 0, LEFT | B1 | B4, SCRIPT_NO_POT, SCRIPT_NO_POT,
         {0, 128, 128, LEFT | B1 | B4, 128, 128}},
        {"the second stick's pots", "1 p2-x=200 p2-y=64\n", 0, 0, 200, 64, {0, 128, 128, 0, 200, 64}},
        {"both controllers on a line, the same word each", "1 b1 p2-b1 x=3 p2-x=250 p2-down\n", B1, B1 | DOWN,
         250, SCRIPT_NO_POT, {B1, 3, 128, B1 | DOWN, 250, 128}},
    };
    for (const p2_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<script_change> changes;
        script_error error{};
        ASSERT_TRUE(script_parse(c.script, changes, error)) << "line " << error.line << ": " << error.message;
        // Every script in these cases is a single line, so it must give exactly one change.
        ASSERT_EQ(changes.size(), 1u);
        const script_change& got = changes.front();
        EXPECT_EQ(got.mask, c.mask);
        EXPECT_EQ(got.mask2, c.mask2);
        EXPECT_EQ(got.pot2_x, c.pot2_x);
        EXPECT_EQ(got.pot2_y, c.pot2_y);
        // For example "1 b1 p2-b1 x=3 p2-x=250 p2-down" gives buttons B1, pot_x 3, buttons2
        // B1|DOWN and pot2_x 250, with both unset y pots at 128.
        const core_input in = script_core_input(got);
        EXPECT_EQ(in.buttons, c.console.buttons);
        EXPECT_EQ(in.pot_x, c.console.pot_x);
        EXPECT_EQ(in.buttons2, c.console.buttons2);
        EXPECT_EQ(in.pot2_x, c.console.pot2_x);
        EXPECT_EQ(in.pot2_y, c.console.pot2_y);
    }
    // A later line without p2- words lets the second controller go.
    std::vector<script_change> changes;
    script_error error{};
    // Frame 5's line has no p2- words, so its change must clear mask2 and pot2_y instead of
    // keeping what frame 1 set.
    ASSERT_TRUE(script_parse("1 p2-b2 p2-y=9\n5 up\n", changes, error));
    EXPECT_EQ(changes[1].mask2, 0u);
    EXPECT_EQ(changes[1].pot2_y, SCRIPT_NO_POT);
}

// message_part is matched as a substring of error.message, and line counts every line of the
// script, comments and blank lines included.
struct malformed_case {
    const char* name;
    const char* script;
    int line;
    const char* message_part;
};

TEST(RunnerInput, MalformedLinesAreRefusedWithTheirLineNumber) {
    const malformed_case cases[] = {
        {"unknown word", "1 up\n2 jump\n", 2, "unknown word 'jump'"},
        {"upper case is not a word", "1 UP\n", 1, "unknown word 'UP'"},
        {"frame not a number", "# header\nten up\n", 2, "'ten' is not a frame number"},
        {"negative frame", "-1 up\n", 1, "'-1' is not a frame number"},
        {"frame zero", "0 up\n", 1, "frame numbers start at 1"},
        {"frame and nothing else", "1 up\n\n5\n", 3, "names nothing"},
        {"frame and only a comment", "4 # up\n", 1, "names nothing"},
        {"frames going back", "10 up\n5 down\n", 2, "frame 5 is not after frame 10"},
        {"same frame twice", "10 up\n10 down\n", 2, "frame 10 is not after frame 10"},
        {"none with a button", "3 none b1\n", 1, "'none' cannot be combined"},
        {"word repeated", "3 b1 b1\n", 1, "'b1' given twice"},
        {"button past b4", "1 b5\n", 1, "unknown word 'b5'"},
        {"frame number too large", "1234567890 up\n", 1, "too large"},
        {"words glued to the frame", "5up\n", 1, "'5up' is not a frame number"},
        {"pot past 255", "1 x=256\n", 1, "'x=256' is not a pot value (x=0 to x=255)"},
        {"negative pot", "1 y=-1\n", 1, "'y=-1' is not a pot value (y=0 to y=255)"},
        {"pot with no value", "1 x=\n", 1, "'x=' is not a pot value"},
        {"pot not a number", "1 y=up\n", 1, "'y=up' is not a pot value"},
        {"pot with a sign", "1 x=+5\n", 1, "'x=+5' is not a pot value"},
        {"pot too long", "1 x=0128\n", 1, "'x=0128' is not a pot value"},
        {"pot given twice", "1 x=1 x=2\n", 1, "'x=' given twice"},
        {"none with a pot", "1 none y=3\n", 1, "'none' cannot be combined"},
        {"upper-case axis", "1 X=3\n", 1, "unknown word 'X=3'"},
        {"second controller's unknown word", "1 p2-jump\n", 1, "unknown word 'p2-jump'"},
        {"second controller's word repeated", "1 p2-b1 p2-b1\n", 1, "'p2-b1' given twice"},
        {"second controller's pot past 255", "1 p2-y=300\n", 1, "'p2-y=300' is not a pot value (p2-y=0 to p2-y=255)"},
        {"second controller's pot twice", "1 p2-x=1 p2-x=2\n", 1, "'p2-x=' given twice"},
        {"no third controller", "1 p3-up\n", 1, "unknown word 'p3-up'"},
        {"none with the second's word", "1 none p2-b1\n", 1, "'none' cannot be combined"},
    };
    for (const malformed_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<script_change> changes;
        script_error error{};
        // Only the error is checked after a failure; the contents of changes are not examined.
        EXPECT_FALSE(script_parse(c.script, changes, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
    }
}

}  // namespace
