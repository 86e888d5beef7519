/*
 * Checks comparisons that fold only ASCII letters and treat other bytes as they are. Equality,
 * prefix and order are covered, including the order of bytes above 0x7F.
 */
#include "util/text_case.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

TEST(TextCase, EqualityFoldsAsciiLettersOnly)
{
    EXPECT_TRUE(equal_ignoring_case("Zone 1", "zONE 1"));
    EXPECT_FALSE(equal_ignoring_case("Zone", "Zone "));
    EXPECT_FALSE(equal_ignoring_case("Caf\xC3\xA9", "CAF\xC3\x89")) << "other letters keep their case";
    EXPECT_TRUE(equal_ignoring_case("", ""));
}

TEST(TextCase, PrefixFoldsAsciiLettersOnly)
{
    EXPECT_TRUE(begins_ignoring_case(";CREATED by zkcfg 2", ";Created by ZkCfg"));
    EXPECT_FALSE(begins_ignoring_case(";Created", ";Created by"));
    EXPECT_TRUE(begins_ignoring_case("anything", ""));
}

TEST(TextCase, OrderComparesUpperCasedBytes)
{
    EXPECT_EQ(compare_ignoring_case("abc", "ABC"), 0);
    EXPECT_LT(compare_ignoring_case("abc", "ABD"), 0);
    EXPECT_GT(compare_ignoring_case("b", "A"), 0);
    EXPECT_LT(compare_ignoring_case("ab", "abc"), 0);
    // The z folds to 0x5A, below 0x7F. On the next line a signed comparison would make 0xC3
    // negative and reverse the order.
    EXPECT_LT(compare_ignoring_case("z", "\x7F"), 0) << "bytes compare unsigned";
    EXPECT_LT(compare_ignoring_case("\x7F", "\xC3\xA9"), 0);
    // The underscore is 0x5F, between 'A' at 0x41 and 'a' at 0x61, so folding to lower case would
    // give the opposite sign.
    EXPECT_GT(compare_ignoring_case("_", "a"), 0) << "letters are upper-cased first, and 'A' comes before '_'";
}

}  // namespace
}  // namespace zk46
