/*
 * Checks a slot that points to the service in use, with a policy for what a call gives while it is
 * empty: an exception, a default or null. Installing hands back the pointer that was there before,
 * a scope puts it back when it ends, and uninstalling has an effect only for the service still in
 * place.
 */
#include "platform/installed.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

struct service {
    int id = 0;
};

// The default of the quiet slots, recognised by its address or by its id of 99.
service stand_in{99};

TEST(Tinstalled, NoneInstalledGivesWhatThePolicySays)
{
    Tinstalled<service> throwing("No service is installed");
    try {
        (void)throwing();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "No service is installed");
    }

    Tinstalled<service, none_installed::quiet_default> quiet([]() -> service& { return stand_in; });
    EXPECT_EQ(&quiet(), &stand_in);

    Tinstalled<service, none_installed::null> optional;
    EXPECT_EQ(optional(), nullptr);
}

TEST(Tinstalled, InstallReturnsTheServiceItReplaces)
{
    service first{1}, second{2};
    Tinstalled<service, none_installed::quiet_default> slot([]() -> service& { return stand_in; });
    EXPECT_EQ(slot.install(&first), nullptr);
    EXPECT_EQ(slot().id, 1);
    EXPECT_EQ(slot.install(&second), &first);
    EXPECT_EQ(slot().id, 2);
    // Installing null empties the slot, so the next call falls back to the default.
    EXPECT_EQ(slot.install(nullptr), &second);
    EXPECT_EQ(slot().id, 99);
}

TEST(Tinstalled, ScopesNestAndPutBackWhatWasThere)
{
    service outer{1}, inner{2};
    Tinstalled<service> slot("none");
    {
        // The guard needs a name: a discarded one would end the scope at once.
        const auto first = slot.scoped(outer);
        {
            const auto second = slot.scoped(inner);
            EXPECT_EQ(slot().id, 2);
        }
        EXPECT_EQ(slot().id, 1);
    }
    EXPECT_EQ(slot.installed(), nullptr);
}

// A window that closes after its successor opened must not take it out.
TEST(Tinstalled, UninstallTakesOutOnlyTheServiceStillInstalled)
{
    service closing{1}, successor{2};
    Tinstalled<service, none_installed::null> slot;
    slot.install(&closing);
    slot.install(&successor);
    slot.uninstall(&closing);
    EXPECT_EQ(slot(), &successor);
    slot.uninstall(&successor);
    EXPECT_EQ(slot(), nullptr);
}

}  // namespace
}  // namespace zk46
