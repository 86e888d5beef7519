#pragma once

#include <string_view>

namespace zk46 {

// Where a panel simulator tells what happened: the Results lines of the run
// window that owns it, and the Remote SIDs that no panel of its network has.
class Tsim_report {
public:
    static constexpr int sid_total = 256;

    Tsim_report() = default;
    Tsim_report(const Tsim_report&) = delete;
    Tsim_report& operator=(const Tsim_report&) = delete;
    virtual ~Tsim_report() = default;

    // One line as it is.
    virtual void add_result_line(std::string_view text) = 0;
    // One line formatted printf-style and indented by four blanks.
    void result_printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    virtual void mark_sid_missing(int sid) = 0;
    [[nodiscard]] virtual bool sid_missing(int sid) const = 0;
};

}  // namespace zk46
