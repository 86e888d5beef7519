/*
 * Checks a cursor that walks through a text, and the list helpers that go with it. The cursor
 * holds a position and, while next_number expands a range such as 1-5, the numbers still to be
 * delivered, so its state is more than the position. Reading past the end gives the default number
 * or a zero character instead of an error. The helpers split lists, look up whole elements, apply
 * NOT filters and measure text without its final line ends.
 */
#include "platform/exception.h"
#include "util/text_cursor.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// Makes a fixed number of calls on one cursor; asking for more than the list holds shows the
// default value that follows its end.
std::vector<int> numbers(const std::string& text, int calls, int default_value = 0, const char* separators = " ,")
{
    Ttext_cursor cursor(text);
    std::vector<int> result;
    for (int i = 0; i < calls; ++i)
        result.push_back(cursor.next_number(default_value, separators));
    return result;
}

TEST(TextCursor, NextNumberExpandsListsAndRanges)
{
    struct Case {
        const char* name;
        const char* text;
        int calls;
        std::vector<int> expected;
    };
    // A falling range is not counted down: 5-3 gives just 5 and 3. A leading dash starts after
    // zero, so -4 gives 1 to 4. In the version case the middle 0 is read from the text and the
    // last one is the default.
    const Case cases[] = {
        {"list with range", "1-5,7", 8, {1, 2, 3, 4, 5, 7, 0, 0}},
        {"empty text", "", 3, {0, 0, 0}},
        {"blank comma blank", " , 12", 3, {12, 0, 0}},
        {"descending range", "5-3", 3, {5, 3, 0}},
        {"leading dash runs from zero", "-4", 5, {1, 2, 3, 4, 0}},
        {"trailing dash", "3-", 3, {3, 0, 0}},
        {"spaces and commas after dash", "2- , 4", 4, {2, 3, 4, 0}},
        {"version", "2.0.3", 4, {2, 0, 3, 0}},
        {"overflow saturates as one number", "99999999999,5", 3, {INT_MAX, 5, 0}},
        {"letter stops the list", "4x", 3, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* separators = std::string(c.name) == "version" ? "." : " ,";
        EXPECT_EQ(numbers(c.text, c.calls, 0, separators), c.expected);
    }
}

TEST(TextCursor, MoreSeesAPendingRangeAfterTheTextEnds)
{
    Ttext_cursor cursor("1-3");
    EXPECT_EQ(cursor.next_number(0, " ,"), 1);
    EXPECT_EQ(cursor.next_number(0, " ,"), 2);
    // The text is used up but 3 is still owed, so a loop that runs while more() holds does not
    // lose the end of a range.
    EXPECT_TRUE(cursor.more());
    EXPECT_EQ(cursor.next_number(0, " ,"), 3);
    EXPECT_FALSE(cursor.more());
    EXPECT_EQ(cursor.next_number(0, " ,"), 0);
}

TEST(TextCursor, ExpandNumberListStopsAtTheCallersBound)
{
    EXPECT_EQ(expand_number_list("1-5, 7", 100), (std::vector<int>{1, 2, 3, 4, 5, 7}));
    // Neither an empty text nor a trailing comma adds the default value to the list.
    EXPECT_EQ(expand_number_list("", 100), std::vector<int>{});
    EXPECT_EQ(expand_number_list("3,", 100), std::vector<int>{3});
    // The bound is inclusive: three values pass with a bound of 3.
    EXPECT_EQ(expand_number_list("1-3", 3), (std::vector<int>{1, 2, 3}));
    try {
        (void)expand_number_list("1-2000000000", 1000);
        FAIL() << "a huge range must not be expanded";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Number list \"1-2000000000\" has more than 1000 values");
    }
}

TEST(TextCursor, ReadUntilConsumesTheDelimiter)
{
    Ttext_cursor cursor("ab,cd");
    // Starts as a character that cannot be found, so the check shows that the call sets it.
    char found = 'x';
    EXPECT_EQ(cursor.read_until(",", found), "ab");
    EXPECT_EQ(found, ',');
    EXPECT_EQ(cursor.peek(), 'c');
    EXPECT_EQ(cursor.read_until(",", found), "cd");
    EXPECT_EQ(found, '\0');
    EXPECT_EQ(cursor.pos, 5);
}

TEST(TextCursor, NextTokenDropsLeadingBlanksOnly)
{
    // The blanks before the equals sign belong to the token; a caller that wants them gone must
    // trim them.
    Ttext_cursor cursor("   name  =value");
    char found = 0;
    EXPECT_EQ(cursor.next_token("=", found), "name  ");
    EXPECT_EQ(found, '=');
    EXPECT_EQ(cursor.next_token("=", found), "value");
}

TEST(TextCursor, QuotedString)
{
    Ttext_cursor cursor("  \"x y\" z");
    EXPECT_EQ(cursor.quoted_string(), "x y");
    EXPECT_EQ(cursor.peek(), ' ');
    // Two blanks, two quotes and three characters make 7, so the closing quote has been consumed.
    EXPECT_EQ(cursor.pos, 7);

    Ttext_cursor unquoted("  abc");
    // Without an opening quote the result is empty, but the leading blanks have still been
    // skipped.
    EXPECT_EQ(unquoted.quoted_string(), "");
    EXPECT_EQ(unquoted.peek(), 'a');

    Ttext_cursor open("\"runs to end");
    EXPECT_EQ(open.quoted_string(), "runs to end");
}

TEST(TextCursor, CharacterLevel)
{
    Ttext_cursor cursor("a\tb");
    EXPECT_EQ(cursor.peek_upper(), 'A');
    // A failed expectation does not move the cursor, as the next line shows by finding the same
    // letter.
    EXPECT_FALSE(cursor.expect_upper('B'));
    EXPECT_TRUE(cursor.expect_upper('A'));
    EXPECT_EQ(cursor.skip_blanks(), '\t') << "a tab is not a blank";
    EXPECT_TRUE(cursor.expect('\t'));
    EXPECT_EQ(cursor.advance(), 'b');
    EXPECT_EQ(cursor.advance(), '\0');
    EXPECT_EQ(cursor.pos, 3) << "advance stops at the end";

    Ttext_cursor with_nul(std::string("a\0b", 3));
    with_nul.advance();
    EXPECT_EQ(with_nul.advance(), '\0');
    EXPECT_FALSE(with_nul.more()) << "an embedded NUL ends the text";

    cursor.set_text("z");
    EXPECT_EQ(cursor.pos, 0);
    EXPECT_EQ(cursor.peek(), 'z');
}

TEST(TextCursor, CopiesAreIndependent)
{
    Ttext_cursor a("1-3");
    a.next_number(0, ",");
    // Copied in the middle of a range, so the pending numbers must be copied with the position.
    Ttext_cursor b = a;
    EXPECT_EQ(b.next_number(0, ","), 2);
    EXPECT_EQ(a.next_number(0, ","), 2);
}

TEST(CommaList, WholeElementsOnly)
{
    struct Case {
        const char* list;
        const char* item;
        bool expected;
    };
    // Blanks around an element are ignored and case counts. In "bab,b" the partial hit inside the
    // first element must not end the search.
    const Case cases[] = {
        {"a, bb ,c", "bb", true}, {"a,bb", "b", false},  {"abc", "abc", true}, {"", "a", false},
        {"b,ab", "b", true},      {"ab,b", "b", true},   {"a b", "b", false},  {"x, y", "y", true},
        {"bab,b", "b", true},     {"BB", "bb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.item);
        EXPECT_EQ(in_comma_list(c.list, c.item), c.expected);
    }
}

TEST(CommaList, MatchListFilter)
{
    // A leading "NOT " in either case inverts the whole list, so 3 passes because it is neither 1
    // nor 2.
    EXPECT_TRUE(match_list_filter("3", "NOT 1,2"));
    EXPECT_FALSE(match_list_filter("2", "NOT 1,2"));
    EXPECT_FALSE(match_list_filter("3", "not 3"));
    EXPECT_TRUE(match_list_filter("not 3", "not 3"));
    EXPECT_TRUE(match_list_filter("2", "1,2"));
    EXPECT_TRUE(match_list_filter("NOT", "NOT")) << "NOT without its blank is a plain item";
}

TEST(SplitAtChar, Fields)
{
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // Empty fields at the start or in the middle are kept, but one after a final separator is
    // dropped, so "a," gives one field and an empty text none.
    const Case cases[] = {
        {"1,2", {"1", "2"}}, {"x", {"x"}}, {"a,,b", {"a", "", "b"}}, {"a,", {"a"}}, {"", {}}, {",a", {"", "a"}},
    };
    // Begins with an old entry, because split_at_char has to replace the contents and not append
    // to them.
    std::vector<std::string> out{"stale"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        split_at_char(out, c.text, ',');
        EXPECT_EQ(out, c.expected);
    }
}

TEST(StripTrailingCrlf, CountsOnlyWholePairs)
{
    EXPECT_EQ(strip_trailing_crlf("ab\r\n\r\n"), 2);
    EXPECT_EQ(strip_trailing_crlf("ab\n"), 3);
    EXPECT_EQ(strip_trailing_crlf("ab\r"), 3);
    EXPECT_EQ(strip_trailing_crlf("\r\n"), 0);
    EXPECT_EQ(strip_trailing_crlf(""), 0);
    // One pair is removed from the four characters; the newline left at the end has no carriage
    // return before it and stays.
    EXPECT_EQ(strip_trailing_crlf("a\n\r\n"), 2);
}

}  // namespace
}  // namespace zk46
