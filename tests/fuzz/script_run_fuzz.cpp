// Compiling and running a panel's scripts on the 12-zone recording panel:
// the input holds the init, main, alarm and phasing scripts, separated by
// form feeds. The scheduler resets, then runs passes while zones go into and
// out of alarm. Each machine has a budget of instructions, so that a script
// looping for ever ends as a script error. A zone the engine hands the panel
// without checking it fails the recording panel, and so the run.

#include "script/script_error.h"
#include "support/script_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// 20,000 instructions per machine: far more than any real script needs
// between waits, and still quick.
constexpr int batch_limit = 200;

struct alarm_step {
    std::int32_t zone;
    bool alarm;
};
constexpr std::array<alarm_step, 4> alarm_steps{{{1, true}, {3, true}, {1, false}, {3, false}}};

void fail_on_panel_fault()
{
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::array<std::string_view, 4> scripts{};
    for (std::string_view& script : scripts) {
        const std::size_t end = rest.find('\f');
        script = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }

    test::scheduler_rig rig;
    rig.panel.batch_limit = batch_limit;
    try {
        rig.load(scripts[0], scripts[1], scripts[2], scripts[3]);
        for (const alarm_step& step : alarm_steps) {
            rig.panel.set_alarm(step.zone, step.alarm);
            rig.scheduler.RunPass();
            rig.scheduler.RunUntilIdle();
            rig.panel.clear_log();
            fail_on_panel_fault();
        }
    } catch (const script::ScriptError&) {
    }
    fail_on_panel_fault();
    return 0;
}
