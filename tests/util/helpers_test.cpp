/*
 * Checks small helpers that do not depend on each other: pixel scaling, accelerator marks in
 * captions, string lists, combo box refills, colour mixing, hex digits and help references. They
 * work on the values passed to them, some changing a list in place, so the tests need no fixture
 * and can run in any order. Larger sets of inputs stand in tables, and a trace tells which row
 * failed.
 */
#include "util/helpers.h"

#include "util/accelerators.h"
#include "util/colours.h"
#include "util/string_lists.h"

#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <cctype>

namespace zk46 {
namespace {

TEST(ScalePixels, RoundsToNearestWithHalvesAwayFromZero)
{
    struct Case {
        // The result is value * ppi / 96, rounded: 10 at 120 is 12.5 and gives 13, -10 gives -13,
        // and 370 at 168 is 647.5 and gives 648. 1 at 143 is just under 1.5 and stays 1.
        int value, ppi, scaled;
    };
    const Case cases[] = {
        {100, 144, 150}, {10, 120, 13},  {100, 96, 100}, {0, 192, 0},
        {-10, 120, -13}, {11, 120, 14},  {1, 143, 1},    {370, 168, 648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.ppi);
        EXPECT_EQ(scale_pixels(c.value, c.ppi), c.scaled);
    }
}

TEST(Accelerators, StripRemovesOnlyTheFirstAmpersand)
{
    EXPECT_EQ(strip_accelerator("&File"), "File");
    // The first '&' goes even if it is half of a pair, which turns "&&" into the single '&' that
    // is shown.
    EXPECT_EQ(strip_accelerator("Save && Exit"), "Save & Exit");
    EXPECT_EQ(strip_accelerator("No accelerator"), "No accelerator");
    EXPECT_EQ(strip_accelerator("A&B&C"), "AB&C");
}

TEST(Accelerators, EachCaptionGetsAFreeLetter)
{
    struct Case {
        const char* name;
        std::vector<std::string> captions;
        // A caption gets its first free letter or digit, and a letter given earlier may move to
        // make room. "A&&B" could have A, but the caption "A" has no other choice, so the first
        // ends up with B; "Ab" then finds both taken and stays unmarked. Marks already present are
        // kept unless an earlier caption has the same letter.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"first letters, then later ones", {"Yes", "Yesterday", "No"}, {"&Yes", "Y&esterday", "&No"}},
        {"equal captions", {"Yes", "Yes"}, {"&Yes", "Y&es"}},
        {"existing accelerators stay and are avoided",
         {"Cancel &closing file", "Copy", "Close"},
         {"Cancel &closing file", "C&opy", "C&lose"}},
        {"compared without case", {"yes", "Yes"}, {"&yes", "Y&es"}},
        {"no letter left", {"ab", "ba", "ab"}, {"&ab", "&ba", "ab"}},
        {"blanks and punctuation are never taken", {"A", "a b-c"}, {"&A", "a &b-c"}},
        {"digits may be taken", {"1st", "1 2"}, {"&1st", "1 &2"}},
        {"save question", {"Yes save file", "No don't save file", "Cancel closing file"},
         {"&Yes save file", "&No don't save file", "&Cancel closing file"}},
        {"empty caption", {"", "OK"}, {"", "&OK"}},
        {"a shown '&' is no accelerator", {"Copy with header row && fixed cols", "Copy"},
         {"&Copy with header row && fixed cols", "C&opy"}},
        {"a letter after a shown '&'", {"A&&B", "A", "Ab"}, {"A&&&B", "&A", "Ab"}},
        {"a mark an earlier caption has is given up", {"&Remote SIDs", "&Remote Zone Mapping", "&Zones"},
         {"&Remote SIDs", "R&emote Zone Mapping", "&Zones"}},
        {"a mark after a shown '&' is kept", {"R&&&D", "D", "Do"}, {"R&&&D", "D", "D&o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> captions = c.captions;
        assign_unique_accelerators(captions);
        EXPECT_EQ(captions, c.expected);
    }
}

TEST(Accelerators, NonAsciiLettersAreNeverSplitNorTaken)
{
    // Ä, Ö and Ü are two bytes each in UTF-8.
    std::vector<std::string> captions = {"\xc3\x84nderung", "\xc3\x96l", "\xc3\x9c" "ber", "Uhr"};
    // Only ASCII letters qualify, so the marks land before n, l and b. An '&' between the two
    // bytes of an umlaut would make the text invalid UTF-8.
    assign_unique_accelerators(captions);
    EXPECT_EQ(captions, (std::vector<std::string>{"\xc3\x84&nderung", "\xc3\x96&l", "\xc3\x9c&ber", "&Uhr"}));

    // The first caption has no ASCII letter and stays unmarked; in the second only the t can be
    // taken.
    std::vector<std::string> only_foreign = {"\xc3\x84\xc3\x96", "\xc3\xa9t\xc3\xa9"};
    assign_unique_accelerators(only_foreign);
    EXPECT_EQ(only_foreign, (std::vector<std::string>{"\xc3\x84\xc3\x96", "\xc3\xa9&t\xc3\xa9"}));
}

TEST(StringList, MadeFromANullTerminatedArray)
{
    // Only the null pointer ends the array; the empty string is an ordinary entry and must not
    // stop the walk.
    const char* const entries[] = {"one", "", "three", nullptr};
    EXPECT_EQ(make_string_list(entries), (vec<std::string>{"one", "", "three"}));
    EXPECT_TRUE(make_string_list(nullptr).empty());
    vec<std::string> list = {"zero"};
    append_string_list(list, entries);
    // A null array counts as an empty one and leaves the list as it is.
    append_string_list(list, nullptr);
    EXPECT_EQ(list, (vec<std::string>{"zero", "one", "", "three"}));
}

TEST(ComboItems, RefillsOnlyWhenTheItemsDiffer)
{
    using list = std::vector<std::string>;
    struct Case {
        const char* name;
        list current;
        std::string text;
        list items;
        bool changed;
        // Index of the current text in the new items, or -1 if it is not there. Among equal items
        // the last one wins: "a" in a, b, a gives 2.
        int selected;
    };
    const Case cases[] = {
        {"same items, same order", {"/dev/ttyS0", "/dev/ttyUSB0"}, "/dev/ttyUSB0", {"/dev/ttyS0", "/dev/ttyUSB0"}, false, -1},
        {"an item added keeps the choice", {"/dev/ttyS0"}, "/dev/ttyS0", {"/dev/ttyS0", "/dev/ttyUSB0"}, true, 0},
        {"the chosen item moved", {"a", "b"}, "b", {"b", "a"}, true, 0},
        {"the chosen item is gone", {"a", "b"}, "b", {"a", "c"}, true, -1},
        {"the last equal item is chosen", {"x"}, "a", {"a", "b", "a"}, true, 2},
        {"emptied", {"a"}, "a", {}, true, -1},
        {"both empty", {}, "", {}, false, -1},
        {"comparison is exact", {"Com1"}, "COM1", {"COM1"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const combo_refill refill = update_combo_items(c.current, c.text, c.items);
        EXPECT_EQ(refill.changed, c.changed);
        // Without a change there is no refill and nothing to select again, so the -1 in those rows
        // is a filler that is not compared.
        if (c.changed) {
            EXPECT_EQ(refill.selected, c.selected);
        }
    }
}

TEST(BlendColours, MixesEachChannelAndTruncates)
{
    struct Case {
        const char* name;
        std::uint32_t a, b;
        float weight;
        std::uint32_t mixed;
    };
    const Case cases[] = {
        {"black and white half and half", 0x000000, 0xFFFFFF, 0.5f, 0x7F7F7F},
        {"weight 0 gives the first", 0x123456, 0xABCDEF, 0.0f, 0x123456},
        {"weight 1 gives the second", 0x123456, 0xABCDEF, 1.0f, 0xABCDEF},
        {"yellow with grey", 0x00FFFF, 0x808080, 0.5f, 0x40BFBF},
        {"channels stay apart", 0x0000FF, 0xFF0000, 0.25f, 0x3F00BF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each channel is a + (b - a) * weight with the fraction cut off. Half of 255 is 127.5 and
        // gives 7F; at weight 0.25, FF towards 00 is 191.25, BF, and 00 towards FF is 63.75, 3F.
        EXPECT_EQ(blend_colours(c.a, c.b, c.weight), c.mixed);
    }
}

TEST(HexDigit, ValuesOfBothCases)
{
    const std::string digits = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(hex_digit_value(digits[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(hex_digit_value(static_cast<char>(std::toupper(digits[static_cast<std::size_t>(i)]))), i);
    }
    // The first six are the ASCII neighbours of the ranges 0-9, A-F and a-f, where a bound off by
    // one would show. The last is negative where char is signed.
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xc3'})
        EXPECT_EQ(hex_digit_value(c), -1) << c;
}

TEST(HelpReference, SplitsTopicAndHelpFile)
{
    EXPECT_FALSE(help_reference_of("").has_value());
    const auto own = help_reference_of("Zones");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->topic, "Zones");
    EXPECT_EQ(own->help_file, "");
    // Only the first '|' splits; a later one stays in the help file name.
    const auto other = help_reference_of("Signals#repeat|ZK46.chm|extra");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->topic, "Signals#repeat");
    EXPECT_EQ(other->help_file, "ZK46.chm|extra");
}

}  // namespace
}  // namespace zk46
