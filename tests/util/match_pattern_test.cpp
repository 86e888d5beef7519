/*
 * Checks that anchored_match accepts a text only if the pattern covers all of it, with an empty
 * pattern accepting everything. Malformed patterns and patterns that run too long end in the same
 * Exception, whose message names the pattern.
 */
#include "platform/exception.h"
#include "util/match_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

TEST(AnchoredMatch, MatchesTheWholeTextOnly)
{
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        bool match;
    };
    // The UTF-8 case needs two dots because its second letter takes two bytes. The line break case
    // matters because a plain $ in Perl-style patterns also matches before a final newline.
    const Case cases[] = {
        {"empty pattern accepts anything", "12a", "", true},
        {"empty pattern accepts empty text", "", "", true},
        {"digits", "123", "[0-9]+", true},
        {"digits with a letter after", "12a", "[0-9]+", false},
        {"digits with a letter before", "a12", "[0-9]+", false},
        {"empty text against one or more", "", "[0-9]+", false},
        {"empty text against any number", "", "[0-9]*", true},
        {"alternatives: first", "a", "a|b", true},
        {"alternatives: second", "b", "a|b", true},
        {"alternatives do not leave the anchors: ax", "ax", "a|b", false},
        {"alternatives do not leave the anchors: xb", "xb", "a|b", false},
        {"case matters", "ABC", "abc", false},
        {"a line break is not the end", "abc\n", "abc", false},
        {"UTF-8 text byte by byte", "Z\xc3\xa4hler", "Z..hler", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(anchored_match(c.text, c.pattern), c.match);
    }
}

TEST(AnchoredMatch, BadPatternRaisesWithThePattern)
{
    // "a)|(x" would escape anchors written around it as ^(?:a)|(x)$.
    const char* const cases[] = {"[0-9", "a)|(x", "(?<", "*a", "a{2,1}"};
    for (const char* pattern : cases) {
        SCOPED_TRACE(pattern);
        try {
            (void)anchored_match("anything", pattern);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Error in match pattern ") + pattern);
        }
    }
}

// The 40 letters can be divided among the repetitions of (a+)+ in 2^39 ways, and the final
// exclamation mark makes each of them fail.
TEST(AnchoredMatch, RunawayPatternStopsAtTheLimitInsteadOfHanging)
{
    // Nested repetition backtracks exponentially on a near miss.
    const std::string text = std::string(40, 'a') + "!";
    try {
        (void)anchored_match(text, "(a+)+");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error in match pattern (a+)+");
    }
}

}  // namespace
}  // namespace zk46
