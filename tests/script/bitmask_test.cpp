/*
 * Checks that a bitmask can be built and tested at compile time, and that a flag outside its mask
 * raises a ScriptError in the constructor as well as in the & operator.
 */
#include "script/util/bitmask.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "script/script_error.h"

namespace zk46::script {
namespace {

// Outside is 0x10, a bit the mask 0x07 lacks.
enum class Flag : std::uint8_t { One = 0x01, Two = 0x02, Four = 0x04, Outside = 0x10 };
using Flags = bitmask<Flag, 0x07>;

TEST(Bitmask, BuildsAndTestsSets)
{
    constexpr Flags both(Flag::One, Flag::Four);
    static_assert(both.value() == 0x05);
    EXPECT_TRUE((both & Flag::One).any());
    EXPECT_FALSE((both & Flag::Two).any());
    EXPECT_FALSE(Flags().any());
}

TEST(Bitmask, FlagOutsideTheMaskIsAScriptError)
{
    EXPECT_THROW(Flags(Flag::One, Flag::Outside), ScriptError);
    const Flags one(Flag::One);
    EXPECT_THROW(static_cast<void>(one & Flag::Outside), ScriptError);
}

}  // namespace
}  // namespace zk46::script
