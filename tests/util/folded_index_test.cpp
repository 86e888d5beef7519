#include "util/folded_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// Past the room it was made with, so that the slots are rebuilt with names
// kept by the index and names it only views; names that differ only in the
// bit that tells a letter's cases apart, in bytes that are not letters, share
// a hash and must still be told apart.
TEST(FoldedIndex, FindsEachNameIgnoringCaseAndKeepsTheFirstNumber)
{
    std::vector<std::string> viewed;
    for (int i = 0; i < 300; ++i)
        viewed.push_back("Zone@" + std::to_string(i));
    Tfolded_index index(4);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(index.add(viewed[static_cast<std::size_t>(i)], i), -1);
        std::string kept = "Zone`" + std::to_string(i) + " with a name past the short ones";
        EXPECT_EQ(index.add_kept(kept, 1000 + i), -1);
        EXPECT_TRUE(kept.empty()) << "a kept name is taken";
    }
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(index.find("zONE@" + n), i);
        EXPECT_EQ(index.find("ZONE`" + n + " WITH A NAME PAST THE SHORT ONES"), 1000 + i);
    }
    struct Case {
        const char* name;
        int found;
    };
    const Case absent[] = {{"", -1}, {"Zone@300", -1}, {"Zone 1", -1}, {"Zone@1 ", -1}, {"Zone`1", -1}};
    for (const Case& c : absent)
        EXPECT_EQ(index.find(c.name), c.found) << c.name;

    // An equal name is not added again: the one there answers with its number.
    std::string again = "zone@7";
    EXPECT_EQ(index.add_kept(again, 5), 7);
    EXPECT_EQ(again, "zone@7");
    EXPECT_EQ(index.add("ZONE@7", 5), 7);
    EXPECT_EQ(index.add("", 5), -1);
    EXPECT_EQ(index.find(""), -1);
}

TEST(FoldedIndex, TextsEqualButForCaseShareAHash)
{
    EXPECT_EQ(folded_hash("Phasing Signal 12"), folded_hash("pHASING sIGNAL 12"));
    EXPECT_EQ(folded_hash("a"), folded_hash("A"));
    EXPECT_NE(folded_hash("Zone 1"), folded_hash("Zone 2"));
    EXPECT_NE(folded_hash("ab"), folded_hash("abc"));
}

// The index takes a slot from a hash's low bits: names that differ only in
// their last characters ("Signal 17", "Signal 18") must spread over them, or
// every search walks a run of slots.
TEST(FoldedIndex, NamesThatDifferAtTheirEndSpreadOverTheLowBits)
{
    for (const char* stem : {"S ", "Signal ", "Phasing signal number "}) {
        std::vector<bool> used(512);
        int distinct = 0;
        for (int i = 0; i < 256; ++i) {
            const std::size_t low = folded_hash(stem + std::to_string(i)) & 511;
            distinct += used[low] ? 0 : 1;
            used[low] = true;
        }
        // 256 names at random over 512 slots fill about 202 of them.
        EXPECT_GT(distinct, 180) << stem;
    }
}

}  // namespace
}  // namespace zk46
