/*
 * Exercises the dictionaries that give script variable names small consecutive ids. One method
 * does both jobs: with true it adds a missing name under the next free id, with false it only
 * looks and returns nullopt for a missing one. The base dictionary starts empty, whereas the local
 * one starts with four fixed names that survive a reset, so its user names begin at 4.
 */
#include "script/variable_dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/script_error_message.h"

namespace zk46::script {
namespace {

TEST(NamedVariableIdDictionary, IdsFollowTheOrderOfFirstUse)
{
    NamedVariableIdDictionary names;
    EXPECT_EQ(names.GetOrAdd("Delay", true), 0);
    EXPECT_EQ(names.GetOrAdd("Count", true), 1);
    EXPECT_EQ(names.GetOrAdd("Flag", true), 2);
    EXPECT_EQ(names.GetOrAdd("Delay", true), 0);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.GetOrAdd("Count", false), 1);
    // A failed lookup must not add the name, which the unchanged size below confirms.
    EXPECT_EQ(names.GetOrAdd("Other", false), std::nullopt);
    EXPECT_EQ(names.size(), 3u);
}

TEST(NamedVariableIdDictionary, NamesAreCaseSensitive)
{
    NamedVariableIdDictionary names;
    EXPECT_EQ(names.GetOrAdd("Delay", true), 0);
    EXPECT_EQ(names.GetOrAdd("delay", false), std::nullopt);
    // Gets 1, not 2, because the lookup of "delay" took no id.
    EXPECT_EQ(names.GetOrAdd("DELAY", true), 1);
}

TEST(NamedVariableIdDictionary, ResetStartsTheIdsAgain)
{
    NamedVariableIdDictionary names;
    names.GetOrAdd("a", true);
    names.GetOrAdd("b", true);
    names.Reset();
    EXPECT_EQ(names.GetOrAdd("a", false), std::nullopt);
    // The names come back in the opposite order and receive swapped ids, so nothing of the old
    // numbering is left.
    EXPECT_EQ(names.GetOrAdd("b", true), 0);
    EXPECT_EQ(names.GetOrAdd("a", true), 1);
}

// Names are kept one after another: a name that is the start or the end of
// another stays a name of its own, also in a copy and after a reset.
TEST(NamedVariableIdDictionary, NamesThatRunTogetherStayApart)
{
    NamedVariableIdDictionary names;
    for (const char* name : {"ab", "a", "b", "abb", ""})
        names.GetOrAdd(name, true);
    NamedVariableIdDictionary copy = names;
    for (NamedVariableIdDictionary* dictionary : {&names, &copy}) {
        EXPECT_EQ(dictionary->GetOrAdd("a", false), 1);
        EXPECT_EQ(dictionary->GetOrAdd("abb", false), 3);
        EXPECT_EQ(dictionary->GetOrAdd("", false), 4);
        // "ba" was not added, but it appears where "ab" and "a" meet if the names are joined, so a
        // plain text search would wrongly find it.
        EXPECT_EQ(dictionary->GetOrAdd("ba", false), std::nullopt);
    }
    names.Reset();
    // Many of these names begin with another one, as "b17" does with "b1", and each still needs
    // its own id.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(names.GetOrAdd("b" + std::to_string(i), true), i);
    EXPECT_EQ(names.GetOrAdd("b17", false), 17);
    EXPECT_EQ(names.GetOrAdd("ab", false), std::nullopt);
    // The copy was made before the reset and keeps its five names, so the two share no storage.
    EXPECT_EQ(copy.size(), 5u);
}

TEST(NamedVariableIdDictionary, RefusesANamePastTheLastSixteenBitId)
{
    NamedVariableIdDictionary names;
    // Fills ids 0 to 32767, the highest that a signed 16-bit number holds.
    for (std::size_t i = 0; i < NamedVariableIdDictionary::kMaxNames; ++i)
        names.GetOrAdd("v" + std::to_string(i), true);
    EXPECT_EQ(names.GetOrAdd("v32767", false), 32767);
    // A full dictionary still finds known names, even when adding is allowed; only a new name
    // raises the error.
    EXPECT_EQ(names.GetOrAdd("v0", true), 0);
    EXPECT_EQ(test::script_error_message([&] { names.GetOrAdd("one too many", true); }),
              "Too many variable names (limit is 32768)");
    EXPECT_EQ(names.GetOrAdd("one too many", false), std::nullopt);
}

TEST(LocalNamedVariableIdDictionary, HoldsTheFixedLocalsFromTheStart)
{
    LocalNamedVariableIdDictionary locals;
    EXPECT_EQ(locals.GetOrAdd("AlarmZone", false), 0);
    EXPECT_EQ(locals.GetOrAdd("PhasingZone", false), 1);
    EXPECT_EQ(locals.GetOrAdd("Stage", false), 2);
    EXPECT_EQ(locals.GetOrAdd("Zone", false), 3);
    EXPECT_EQ(locals.GetOrAdd("alarmzone", false), std::nullopt);
    // The next id after the fixed 0 to 3; the failed lookup of "alarmzone" used none.
    EXPECT_EQ(locals.GetOrAdd("Mine", true), 4);
}

TEST(LocalNamedVariableIdDictionary, ResetKeepsTheFixedLocals)
{
    LocalNamedVariableIdDictionary locals;
    locals.GetOrAdd("Mine", true);
    // Resets through the base type, as code that knows only the base would, and the fixed locals
    // must still come back.
    NamedVariableIdDictionary& asBase = locals;
    asBase.Reset();
    EXPECT_EQ(locals.GetOrAdd("Stage", false), 2);
    EXPECT_EQ(locals.GetOrAdd("Mine", false), std::nullopt);
    EXPECT_EQ(locals.GetOrAdd("Other", true), 4);
}

TEST(LocalNamedVariableIdDictionary, DestroyedThroughTheBase)
{
    // Deleting a derived object through a base pointer needs a virtual destructor.
    std::unique_ptr<NamedVariableIdDictionary> names = std::make_unique<LocalNamedVariableIdDictionary>();
    EXPECT_EQ(names->GetOrAdd("Zone", false), 3);
    // Destroys the dictionary; this is the pointer's own reset, not the dictionary's Reset.
    names.reset();
}

}  // namespace
}  // namespace zk46::script
