#pragma once

#include "platform/installed.h"

#include <cstdint>

namespace zk46 {

// A moment in the user's local time.
struct local_date_time {
    int year = 0;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
};

// Where the program reads the time: the system clock, or a fixed one in tests
// so that saved files and timings are reproducible.
class clock_source {
public:
    virtual ~clock_source() = default;
    // Milliseconds since some start; wraps after about 49 days.
    virtual std::uint32_t tick_count_ms() = 0;
    virtual local_date_time local_now() = 0;
};

// The installed clock, or the system clock when none is installed.
extern constinit Tinstalled<clock_source, none_installed::quiet_default> program_clock;

}  // namespace zk46
