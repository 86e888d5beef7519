/*
 * Supplies the default time source: a monotonic tick count for intervals, and the wall clock in
 * local time for dates.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace zk46 {

namespace {

class system_clock_source final : public clock_source {
public:
    std::uint32_t tick_count_ms() override
    {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        // The cast keeps the low 32 bits, so 4294967296 ms reads as 0.
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    local_date_time local_now() override
    {
        const std::time_t now = std::time(nullptr);
        std::tm parts {};
        localtime_r(&now, &parts);
        // tm counts years from 1900 and months from 0: 124 and 0 give 2024 and 1.
        return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
    }
};

system_clock_source system_clock;

}  // namespace

constinit Tinstalled<clock_source, none_installed::quiet_default> program_clock(
    []() -> clock_source& { return system_clock; });

}  // namespace zk46
