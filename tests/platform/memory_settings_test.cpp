/*
 * Runs the shared settings contract against the in-memory store and passes when no failure is
 * reported.
 */
#include "platform/memory_settings.h"
#include "support/settings_contract.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

TEST(MemorySettings, KeepsTheSettingsContract)
{
    memory_settings store;
    EXPECT_EQ(test::check_settings_contract(store), std::vector<std::string>{});
}

}  // namespace
}  // namespace zk46
