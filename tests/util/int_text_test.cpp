/*
 * Checks the conversion between integers and text in both directions. Reading comes in three
 * kinds: a number at the start of a text, a text that must be a number as a whole, and a run of
 * digits at a given position. Values beyond int saturate in the first and third kind, but make a
 * whole text count as no number.
 */
#include "util/int_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace zk46 {
namespace {

TEST(IntText, LeadingNumbersReadLikeTheCLibraryButSaturate)
{
    struct Case {
        const char* name;
        std::string text;
        int value;
        // Index of the first character not used. Digits past the range are still consumed, so
        // "99999999999" stops at 11. Without digits, "  Disabled" stops at 2, after the blanks,
        // but "-D" at 0, before the sign.
        std::size_t stop;
        // Tells a real 0 from no number at all, as value is 0 in both cases.
        bool digits;
    };
    const Case cases[] = {
        {"plain", "42", 42, 2, true},
        {"zero", "0", 0, 1, true},
        {"leading zeros", "007", 7, 3, true},
        {"nine digits", "999999999", 999999999, 9, true},
        {"ten digits", "2147483647", INT_MAX, 10, true},
        {"ten digits past the range", "2147483648", INT_MAX, 10, true},
        {"blanks and sign", " \t-7x", -7, 4, true},
        {"plus sign", "+3", 3, 2, true},
        {"text after digits", "12abc", 12, 2, true},
        {"no digits stops after blanks", "  Disabled", 0, 2, false},
        {"a lone sign is no number", "-D", 0, 0, false},
        {"hex prefix reads its zero", "0x5", 0, 1, true},
        {"too large", "99999999999", INT_MAX, 11, true},
        {"too small", "-99999999999", INT_MIN, 12, true},
        {"just fits", "-2147483648", INT_MIN, 11, true},
        {"very long run", std::string(400, '9'), INT_MAX, 400, true},
        {"empty", "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tleading_int read = read_leading_int(c.text);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.stop, c.stop);
        EXPECT_EQ(read.has_digits, c.digits);
    }
}

TEST(IntText, WholeTextsAreIntegersOrNothing)
{
    struct Case {
        std::string text;
        // Blanks and one sign may lead, but nothing may follow the digits, not even a blank.
        std::optional<int> value;
    };
    const Case cases[] = {
        {"17", 17},         {" -17", -17},       {"+17", 17},          {"2147483647", INT_MAX},
        {"2147483648", {}}, {"17 ", {}},         {"1.5", {}},          {"", {}},
        {"+-1", {}},        {"-", {}},           {"0x10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(whole_text_to_int(c.text), c.value);
    }
}

TEST(IntText, DigitRunsAreOneNumberWhateverTheirLength)
{
    const std::string text = "12.99999999999999.3";
    std::size_t pos = 0;
    EXPECT_EQ(read_digit_run(text, pos), 12);
    EXPECT_EQ(pos, 2u);
    pos = 3;
    EXPECT_EQ(read_digit_run(text, pos), INT_MAX);
    EXPECT_EQ(pos, 17u);
    // Position 17 holds a dot, so the result is 0 and pos stays put; only the unmoved pos tells
    // this from a digit 0.
    EXPECT_EQ(read_digit_run(text, pos), 0) << "no digit here";
    EXPECT_EQ(pos, 17u);
}

TEST(IntText, Writing)
{
    EXPECT_EQ(int_to_text(-2147483648LL), "-2147483648");
    EXPECT_EQ(int_to_text(9223372036854775807LL), "9223372036854775807");
    std::string text = "n=";
    append_int(text, 0);
    EXPECT_EQ(text, "n=0");
}

}  // namespace
}  // namespace zk46
