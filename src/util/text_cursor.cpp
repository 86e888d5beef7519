/*
 * Reads a text from left to right through a cursor and offers helpers for comma lists, filters and
 * splitting. The cursor's methods share pos, and a NUL from peek() counts as the end, where
 * advance() stays put. Number ranges add a second state: while range_cur is below range_end,
 * next_number counts up without reading text. expand_number_list drives this by calling more()
 * before each number.
 */
#include "util/text_cursor.h"

#include "platform/exception.h"
#include "util/int_text.h"
#include "util/text_case.h"

#include <climits>
#include <string>

namespace zk46 {

namespace {

bool is_one_of(char c, std::string_view set)
{
    // Refusing NUL keeps the loops that skip separators from running past the end of the text.
    return c != '\0' && set.find(c) != std::string_view::npos;
}

}  // namespace

void Ttext_cursor::set_text(std::string new_text)
{
    text = std::move(new_text);
    pos = 0;
    // Equal bounds mean no range is pending, so the new text does not go on with numbers of the
    // old one.
    range_end = 0;
    range_cur = 0;
}

char Ttext_cursor::peek_upper() const
{
    return ascii_upper(peek());
}

char Ttext_cursor::advance()
{
    const char c = peek();
    if (c != '\0')
        ++pos;
    return c;
}

char Ttext_cursor::skip_blanks()
{
    while (peek() == ' ')
        ++pos;
    return peek();
}

bool Ttext_cursor::more()
{
    // A pending range still has numbers to give even when the text is used up.
    if (range_cur < range_end)
        return true;
    return skip_blanks() != '\0';
}

bool Ttext_cursor::expect(char c)
{
    if (peek() != c)
        return false;
    advance();
    return true;
}

// c must be given in upper case, since a lower-case letter never equals peek_upper().
bool Ttext_cursor::expect_upper(char c)
{
    if (peek_upper() != c)
        return false;
    advance();
    return true;
}

std::string Ttext_cursor::read_until(std::string_view delimiters, char& found)
{
    const int start = pos;
    while (peek() != '\0' && !is_one_of(peek(), delimiters))
        ++pos;
    std::string result = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(pos - start));
    // Steps over the delimiter too, and found is NUL when the text ended first.
    found = advance();
    return result;
}

std::string Ttext_cursor::next_token(std::string_view delimiters, char& found)
{
    // Called to skip leading blanks; its answer is not needed.
    more();
    return read_until(delimiters, found);
}

std::string Ttext_cursor::quoted_string()
{
    if (skip_blanks() != '"')
        return {};
    advance();
    char found = 0;
    // Without a closing quote the rest of the text is returned.
    return read_until("\"", found);
}

int Ttext_cursor::next_number(int default_value, std::string_view separators)
{
    if (range_cur < range_end)
        return ++range_cur;

    range_end = no_range;
    while (is_one_of(peek(), separators))
        ++pos;

    bool range_mark = false;
    if (peek() == '-') {
        ++pos;
        range_mark = true;
        while (peek() == ' ' || peek() == ',')
            ++pos;
    }

    int value = default_value;
    if (peek() >= '0' && peek() <= '9') {
        auto at = static_cast<std::size_t>(pos);
        value = read_digit_run(text, at);
        pos = static_cast<int>(at);
    }

    // The number after '-' is the end of a range that goes on from range_cur. With range_cur at 3,
    // "-6" returns 4 and the next two calls return 5 and 6; "-2" returns just 2.
    if (range_mark) {
        range_end = value;
        if (range_cur < range_end)
            return ++range_cur;
        return value;
    }
    range_cur = value;
    return value;
}

std::vector<int> expand_number_list(std::string_view text, int max_values)
{
    std::vector<int> values;
    Ttext_cursor cursor{std::string(text)};
    while (cursor.more()) {
        // INT_MIN marks that no number was found, which ends the list: "1,2,x,4" gives 1 and 2,
        // and a trailing comma adds nothing.
        const int value = cursor.next_number(INT_MIN, " ,");
        if (value == INT_MIN)
            break;
        // Checked before each value is added, so a huge range stops at the limit.
        if (static_cast<int>(values.size()) >= max_values)
            throw Exception("Number list \"" + std::string(text) + "\" has more than " +
                            std::to_string(max_values) + " values");
        values.push_back(value);
    }
    return values;
}

bool in_comma_list(std::string_view list, std::string_view item)
{
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t q = list.find(item, from);
        if (q == std::string_view::npos)
            return false;
        std::size_t left = q;
        while (left > 0 && list[left - 1] == ' ')
            --left;
        std::size_t right = q + item.size();
        while (right < list.size() && list[right] == ' ')
            ++right;
        // A hit counts only as a whole entry, blanks around it aside. For "A" in "AB, A" the hit
        // at 0 fails because B follows; the one at 4 has the comma before its blank and the end
        // after it.
        const bool starts = left == 0 || list[left - 1] == ',';
        const bool ends = right == list.size() || list[right] == ',';
        if (starts && ends && !list.empty())
            return true;
        from = q + 1;
    }
    return false;
}

bool match_list_filter(std::string_view item, std::string_view filter)
{
    // An empty list holds no item, so an empty filter matches nothing and "NOT " alone matches
    // everything.
    if (filter.substr(0, 4) == "NOT ")
        return !in_comma_list(filter.substr(4, 999), item);
    return in_comma_list(filter, item);
}

void split_at_char(std::vector<std::string>& out, std::string_view text, char separator)
{
    // text must not point into out, whose strings end here.
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(separator, i);
        if (j == std::string_view::npos)
            j = text.size();
        out.emplace_back(text.substr(i, j - i));
        // Inner empty pieces are kept, but a separator at the end adds none: "a,,b," gives "a", ""
        // and "b".
        i = j + 1;
    }
}

int strip_trailing_crlf(std::string_view text)
{
    std::size_t n = text.size();
    // Removes whole pairs only: "a\r\n\r\n" gives 1, while the lone line feed in "a\n" stays and
    // gives 2.
    while (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n')
        n -= 2;
    return static_cast<int>(n);
}

}  // namespace zk46
