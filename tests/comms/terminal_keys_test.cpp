/*
 * Covers what the terminal sends for function and arrow keys, and how its options are stored. A
 * function key's text is typed as UTF-8 and turned into single bytes when the key is used, so the
 * store keeps the marks as typed. Options missing from the store fall back to defaults.
 */
#include "comms/terminal_keys.h"
#include "comms/terminal_options.h"
#include "platform/memory_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zk46 {
namespace {

struct KeyCase {
    std::string_view name;
    std::string option;  // the F2 string as typed in the options (UTF-8)
    // Bytes of the code page, not UTF-8: the euro sign is the one byte 0x80 here.
    std::string sent;
};

TEST(TerminalKeys, FunctionKeyStringsTurnMarksIntoBytes)
{
    // The text is converted in one pass, so a mark made from hex digits is plain data: A7 followed
    // by 41 does not become the letter A. Expected strings are split after \xa7 because a \x
    // escape would take the following hex digits too.
    const KeyCase cases[] = {
        {"PilcrowIsEnter", "AT\u00b6", "AT\r"},
        {"SectionWithHexIsAByte", "\u00a7" "1B[2J", "\x1b[2J"},
        {"LowerCaseHexDigits", "\u00a7" "0d\u00a7" "0a", "\r\n"},
        {"SectionAtTheEndStays", "\u00a7" "4", "\xa7" "4"},
        {"SectionWithoutHexStays", "\u00a7" "G1", "\xa7" "G1"},
        {"ByteMadeIsNotLookedAtAgain", "\u00a7" "B6", "\xb6"},
        {"SectionMadeIsNotLookedAtAgain", "\u00a7" "A741", "\xa7" "41"},
        {"EuroSignInCodePage", "\u20ac", "\x80"},
        {"OutsideCodePageIsQuestionMark", "\u4e2d!", "?!"},
        {"MalformedUtf8IsQuestionMark", "a\xc3", "a?"},
        {"Empty", "", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tterminal_options options;
        // Function keys count from F1 at index 0, so F2 is 1 and F12 is 11.
        options.key_strings[1] = c.option;
        EXPECT_EQ(key_string(Tterminal_key::f2, options), c.sent);
    }
}

TEST(TerminalKeys, ArrowKeysInBothForms)
{
    Tterminal_options options;
    EXPECT_EQ(key_string(Tterminal_key::up, options), "\x1b[A");
    EXPECT_EQ(key_string(Tterminal_key::down, options), "\x1b[B");
    EXPECT_EQ(key_string(Tterminal_key::right, options), "\x1b[C");
    EXPECT_EQ(key_string(Tterminal_key::left, options), "\x1b[D");
    // Switches from escape sequences to single control bytes; the same options object is used, so
    // the setting is looked at on each call.
    options.arrow_keys = arrow_keys_adds;
    EXPECT_EQ(key_string(Tterminal_key::up, options), "\x0b");
    EXPECT_EQ(key_string(Tterminal_key::down, options), "\x0a");
    EXPECT_EQ(key_string(Tterminal_key::right, options), "\x0c");
    EXPECT_EQ(key_string(Tterminal_key::left, options), "\x08");
    EXPECT_EQ(key_string(Tterminal_key::other, options), "");
    options.key_strings[11] = "x";
    EXPECT_EQ(key_string(Tterminal_key::f12, options), "x");
}

TEST(TerminalOptions, DefaultsAreBlackOnYellow)
{
    const memory_settings store;
    const Tterminal_options options = load_options(store);
    EXPECT_EQ(options.colours.background, make_colour(255, 255, 0));
    EXPECT_EQ(options.colours.text, make_colour(0, 0, 0));
    EXPECT_EQ(options.arrow_keys, arrow_keys_ansi);
    for (const std::string& key : options.key_strings)
        EXPECT_EQ(key, "");
}

TEST(TerminalOptions, RoundTripAndNonZeroArrowsAreAdds)
{
    memory_settings store;
    // Any value but 0 means ADDS, and saving writes it back as 1.
    store.write_int("TermArrowKeysADDS", 5);
    store.write_string("TermKeyF2", "AT\u00b6");
    // Red is the lowest byte of a colour number, so 0x0000FF is pure red and the colour (1, 2, 3)
    // is stored as 0x030201.
    store.write_int("TermTextColour", 0x0000FF);
    Tterminal_options options = load_options(store);
    EXPECT_EQ(options.arrow_keys, arrow_keys_adds);
    EXPECT_EQ(options.key_strings[1], "AT\u00b6");
    EXPECT_EQ(options.colours.text, make_colour(255, 0, 0));

    options.colours.background = make_colour(1, 2, 3);
    save_options(store, options);
    // The fallbacks -7 and "absent" differ from the expected values, so these checks pass only if
    // the entries were really written, the empty F12 text included.
    EXPECT_EQ(store.read_int("TermArrowKeysADDS", -7), 1);
    EXPECT_EQ(store.read_int("TermBackgroundColour", -7), 0x030201);
    EXPECT_EQ(store.read_string("TermKeyF12", "absent"), "");
    EXPECT_EQ(load_options(store).colours.background, make_colour(1, 2, 3));

    // A stored value of the other kind reads as the default.
    store.write_string("TermBackgroundColour", "red");
    EXPECT_EQ(load_options(store).colours.background, make_colour(255, 255, 0));
}

}  // namespace
}  // namespace zk46
