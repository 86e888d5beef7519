#pragma once

#include "platform/clock.h"

namespace zk46::test {

// A clock that says what the test sets; installs itself for its lifetime.
class fixed_clock final : public clock_source {
public:
    fixed_clock() = default;
    fixed_clock(const fixed_clock&) = delete;
    fixed_clock& operator=(const fixed_clock&) = delete;

    std::uint32_t tick_count_ms() override { return ticks; }
    local_date_time local_now() override { return now; }

    std::uint32_t ticks = 0;
    local_date_time now{2024, 3, 5, 14, 7, 0};

private:
    decltype(zk46::program_clock)::scope installation{zk46::program_clock, *this};
};

}  // namespace zk46::test
