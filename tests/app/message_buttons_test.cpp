/*
 * Checks how a message box is derived from its button text and how its buttons are laid out. One
 * function turns a string with bars between captions into captions, disabled flags, focus, Escape
 * button and window title. Another takes button widths and returns positions and the total size.
 * Neither check opens a window; tables of cases compare plain values.
 */
#include "app/message_buttons.h"

#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

TEST(MessageButtons, CaptionsFocusAndEscape)
{
    struct Case {
        const char* name;
        // A bar separates buttons and a leading "!" disables one. The "&" goes before the first
        // letter that no earlier button uses, so a second "Yes" becomes "Y&es".
        std::string buttons;
        int focus_index;
        int cancel_index;
        std::vector<std::string> captions;
        std::vector<bool> disabled;
        // Index of the button that gets the focus, or -1 for none. Here, as in escape, it may
        // differ from the index asked for.
        int focus;
        int escape;
        const char* window_caption;
    };
    // Focus passes forward over disabled buttons and does not wrap: "A|!B|C" with 1 gives 2, but
    // "A|!B" with 1 gives -1 although A is enabled. A cancel index of -1 picks the last button,
    // and one past the end gives -1.
    const Case cases[] = {
        {"one button informs", "OK", 0, 0, {"&OK"}, {false}, 0, 0, "ZK46Config Information"},
        {"two buttons ask", "Yes I'm sure|No", 1, 1, {"&Yes I'm sure", "&No"}, {false, false}, 1, 1,
         "ZK46Config Question"},
        {"disabled focus passes on", "A|!B|C", 1, 0, {"&A", "&B", "&C"}, {false, true, false}, 2, 0,
         "ZK46Config Question"},
        {"disabled last focus leaves none", "A|!B", 1, 0, {"&A", "&B"}, {false, true}, -1, 0, "ZK46Config Question"},
        {"two disabled in a row", "!A|!B|C", 0, -1, {"&A", "&B", "&C"}, {true, true, false}, 2, 2,
         "ZK46Config Question"},
        {"cancel -1 is the last", "A|B|C", 0, -1, {"&A", "&B", "&C"}, {false, false, false}, 0, 2,
         "ZK46Config Question"},
        {"cancel out of range does nothing", "A|B|C", 0, 5, {"&A", "&B", "&C"}, {false, false, false}, 0, -1,
         "ZK46Config Question"},
        {"empty caption between bars", "A||B", 0, 0, {"&A", "", "&B"}, {false, false, false}, 0, 0,
         "ZK46Config Question"},
        {"trailing bar adds nothing", "A|", 0, 0, {"&A"}, {false}, 0, 0, "ZK46Config Information"},
        {"same captions", "Yes|Yes", 0, 0, {"&Yes", "Y&es"}, {false, false}, 0, 0, "ZK46Config Question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tmessage_buttons b = message_buttons(c.buttons, c.focus_index, c.cancel_index);
        EXPECT_EQ(b.captions, c.captions);
        EXPECT_EQ(b.disabled, c.disabled);
        EXPECT_EQ(b.focus, c.focus);
        EXPECT_EQ(b.escape, c.escape);
        EXPECT_EQ(b.window_caption, c.window_caption);
    }
}

TEST(MessageButtons, ALoneButtonNamesTheKindOfMessage)
{
    struct Case {
        const char* name;
        std::string buttons;
        int icon;
        const char* window_caption;
    };
    // The icon chooses the title only for a lone button. With two or more, the title is Question
    // even for an error.
    const Case cases[] = {
        {"information", "OK", icon_information, "ZK46Config Information"},
        {"error", "OK", icon_error, "ZK46Config Error"},
        {"warning", "OK", icon_warning, "ZK46Config Warning"},
        {"an error that asks", "Retry|Cancel", icon_error, "ZK46Config Question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(message_buttons(c.buttons, 0, 0, c.icon).window_caption, c.window_caption);
    }
}

TEST(MessageButtons, ButtonsStandInCentredRowsThatWrap)
{
    struct Case {
        const char* name;
        std::vector<int> widths;
        int max_width;
        std::vector<int> x;
        std::vector<int> y;
        int width;
        int height;
    };
    // Gaps are 8 across and 10 between rows, with a margin of 10 at each side. Widths 80 and 75
    // take 163, so the row starts at (370-163)/2=103 and the second button at 103+80+8=191. Three
    // of 200 exceed 500, so the third wraps to y 25+10=35, centred in 428 at 114.
    const Case cases[] = {
        {"one button", {75}, 600, {147}, {0}, 370, 25},
        {"two side by side", {80, 75}, 600, {103, 191}, {0, 0}, 370, 25},
        {"a row wider than the least width", {200, 200}, 600, {10, 218}, {0, 0}, 428, 25},
        {"wrapping at the most width", {200, 200, 200}, 500, {10, 218, 114}, {0, 0, 35}, 428, 60},
        {"no buttons", {}, 600, {}, {}, 370, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tmessage_button_places places = place_message_buttons(c.widths, 25, 370, c.max_width);
        EXPECT_EQ(places.x, c.x);
        EXPECT_EQ(places.y, c.y);
        EXPECT_EQ(places.width, c.width);
        EXPECT_EQ(places.height, c.height);
    }
}

TEST(MessageButtons, AtMostTwentyButtons)
{
    // Builds 25 captions, five over the limit. Cancel index -1 must then mean the last button
    // kept, 19, and not the last one in the string.
    std::string buttons;
    for (int i = 0; i < 25; ++i)
        buttons += (i ? "|B" : "B") + std::to_string(i);
    const Tmessage_buttons b = message_buttons(buttons, 0, -1);
    ASSERT_EQ(b.captions.size(), 20u);
    EXPECT_EQ(b.escape, 19);
}

}  // namespace
}  // namespace zk46
