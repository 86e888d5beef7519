#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// Scanner over a small hand-written text: number lists such as 1-5,7,
// version strings, comma lists, clipboard rows, definition lines. Tests are on
// single bytes (UTF-8 passes through untouched). The text reads as if it were
// NUL-terminated: at the end, and at an embedded NUL, the scanner sees 0.
class Ttext_cursor {
public:
    static constexpr int no_range = -1000000;

    Ttext_cursor() = default;
    explicit Ttext_cursor(std::string text) : text(std::move(text)) {}

    void set_text(std::string new_text);

    [[nodiscard]] char peek() const
    {
        return static_cast<std::size_t>(pos) < text.size() ? text[static_cast<std::size_t>(pos)] : '\0';
    }
    [[nodiscard]] char peek_upper() const;
    char advance();
    char skip_blanks();
    // True while a number range is pending; otherwise skips blanks and tells
    // whether anything but the end remains.
    bool more();
    bool expect(char c);
    bool expect_upper(char c);

    // The text up to the first delimiter, which is consumed; found is that
    // delimiter, or 0 at the end of the text.
    std::string read_until(std::string_view delimiters, char& found);
    std::string next_token(std::string_view delimiters, char& found);
    std::string quoted_string();

    // The next number of a list of numbers and ranges a-b separated by any of
    // the separators, one value of a range per call; default_value at the end.
    // Digit runs beyond the int range saturate at its maximum.
    int next_number(int default_value, std::string_view separators);

    std::string text;
    int pos = 0;
    int range_end = 0;
    int range_cur = 0;
};

// Every value of a number list such as "1-5, 7". Ranges are expanded here, so
// the caller names the most values it will take: a longer list raises
// zk46::Exception rather than growing without bound.
std::vector<int> expand_number_list(std::string_view text, int max_values);

bool in_comma_list(std::string_view list, std::string_view item);
// "NOT a,b" is true for every item outside a,b; any other filter is a plain comma list.
bool match_list_filter(std::string_view item, std::string_view filter);
void split_at_char(std::vector<std::string>& out, std::string_view text, char separator);
// Length of the text without the CR LF pairs at its end.
int strip_trailing_crlf(std::string_view text);

}  // namespace zk46
