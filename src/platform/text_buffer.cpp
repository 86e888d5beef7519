/*
 * Keeps a text as a list of lines and rebuilds the joined form on request. Changes to the lines
 * end in replaced(), which resets the selection before it tells the view, so the view never sees a
 * selection that belongs to the old text. Lock and selection changes have notifications of their
 * own.
 */
#include "platform/text_buffer.h"

#include <algorithm>

namespace zk46 {

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is taken as one break, so "a\r\nb" gives two lines; "a\n\rb" gives three, the
        // middle one empty.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::size_t Ttext_buffer::text_size() const
{
    // Counts one line feed per line and takes the last one off again: "ab" and "c" give 3 + 2 - 1
    // = 4. No lines at all must not reach the subtraction, which would wrap.
    std::size_t size = 0;
    for (const std::string& line : text_lines)
        size += line.size() + 1;
    return size == 0 ? 0 : size - 1;
}

std::string Ttext_buffer::text() const
{
    std::string result;
    result.reserve(text_size());
    for (std::size_t i = 0; i < text_lines.size(); ++i) {
        if (i > 0)
            result += '\n';
        result += text_lines[i];
    }
    return result;
}

void Ttext_buffer::set_text(std::string_view text)
{
    text_lines = split_lines(text);
    replaced();
}

void Ttext_buffer::append_line(std::string line)
{
    text_lines.push_back(std::move(line));
    replaced();
}

void Ttext_buffer::insert_line(std::size_t index, std::string line)
{
    const auto at = text_lines.begin() + static_cast<std::ptrdiff_t>(std::min(index, text_lines.size()));
    text_lines.insert(at, std::move(line));
    replaced();
}

void Ttext_buffer::clear()
{
    text_lines.clear();
    replaced();
}

void Ttext_buffer::set_locked(bool locked)
{
    if (locked == is_locked)
        return;
    is_locked = locked;
    if (view)
        view->lock_changed();
}

void Ttext_buffer::select(int start, int length)
{
    const int size = static_cast<int>(text_size());
    sel_start = std::clamp(start, 0, size);
    // The length is limited by what is left after the clamped start: in 10 bytes, select(8, 5)
    // selects 2.
    sel_length = std::clamp(length, 0, size - sel_start);
    if (view)
        view->selection_changed();
}

void Ttext_buffer::replaced()
{
    sel_start = 0;
    sel_length = 0;
    if (view)
        view->text_replaced();
}

}  // namespace zk46
