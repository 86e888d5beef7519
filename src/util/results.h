#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The Results window's lines: checks, compares, loads and exports report
// here, then show the window or ask a question under the findings.

inline constexpr std::size_t max_result_line_bytes = 499;

// Formats one line printf-style (cut to 499 bytes, never inside a UTF-8
// character). A null format clears the window instead. Texts from files or
// cells go in the arguments, never in the format.
void results_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void results_add_line(std::string_view text);
void results_clear();
// An empty caption titles the window "Results".
void results_show(const std::string& caption = {});
// 6 for the first button, 7 for the second, 2 when the window is closed.
int results_ask(const std::string& message, const std::string& first, const std::string& second,
                const std::string& caption = {});
[[nodiscard]] int results_line_count();
[[nodiscard]] const std::vector<std::string>& results_lines();
void results_refresh();

// The longest prefix of text of at most max_bytes that ends on a character boundary.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace zk46
