/*
 * Checks what a binding that supplies only the two counts answers through its base class: the
 * empty signal name resolves to 0, and an unknown name ends in a script error.
 */
#include "script/config_binding.h"

#include <gtest/gtest.h>

#include "support/script_error_message.h"

namespace zk46::script {
namespace {

class NoSignals final : public ConfigBinding {
public:
    std::int16_t GetZoneCount() const override { return 12; }
    std::int16_t GetVifModuleCount() const override { return 1; }
};

TEST(ConfigBinding, BaseKnowsOnlyTheEmptySignalName)
{
    const NoSignals binding;
    // Calling through the base reference also shows that both counts are reached by virtual
    // dispatch.
    const ConfigBinding& base = binding;
    EXPECT_EQ(base.LookupSignal(""), 0);
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(base.LookupSignal("Alert tone")); }),
              "Signal not found");
    EXPECT_EQ(base.GetZoneCount(), 12);
    EXPECT_EQ(base.GetVifModuleCount(), 1);
}

}  // namespace
}  // namespace zk46::script
