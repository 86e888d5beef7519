/*
 * Formats a result line of whatever length, indents it and hands it to add_result_line.
 */
#include "sim/sim_report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace zk46 {

void Tsim_report::result_printf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(4, ' ');
    if (length > 0) {
        // One more for the null that vsnprintf writes, cut off afterwards: "abc" takes 8, then 7.
        line.resize(4 + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data() + 4, static_cast<std::size_t>(length) + 1, format, again);
        line.resize(4 + static_cast<std::size_t>(length));
    }
    va_end(again);
    add_result_line(line);
}

}  // namespace zk46
