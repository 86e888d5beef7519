/*
 * Keeps the lines of the Results window in one list for the whole process and passes each change
 * on to the user interface. Formatted text goes through results_printf to results_add_line, which
 * cuts it, stores it and then announces the stored copy. Clearing and showing also let the
 * interface handle its pending events.
 */
#include "util/results.h"

#include "platform/ui.h"

#include <cstdarg>
#include <cstdio>

namespace zk46 {

namespace {

std::vector<std::string>& lines()
{
    static std::vector<std::string> stored;
    return stored;
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    // text is longer than max_bytes here, so text[end] exists. If a three-byte character starts at
    // byte 498 and the limit is 499, end steps back to 498 and the character is dropped whole.
    std::size_t end = max_bytes;
    // Step back over continuation bytes so a character is never split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void results_printf(const char* format, ...)
{
    if (!format) {
        results_clear();
        return;
    }
    char buffer[max_result_line_bytes * 4 + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        return;
    // vsnprintf returns the length the full text would have had, which can exceed what the buffer
    // holds.
    const std::size_t length = std::min(static_cast<std::size_t>(written), sizeof buffer - 1);
    results_add_line(std::string_view(buffer, length));
}

void results_add_line(std::string_view text)
{
    const std::string_view kept = utf8_prefix(text, max_result_line_bytes);
    lines().emplace_back(kept);
    ui().results_line_added(lines().back());
}

void results_clear()
{
    lines().clear();
    ui().results_cleared();
    results_refresh();
}

void results_show(const std::string& caption)
{
    ui().results_show(caption.empty() ? "Results" : caption);
    results_refresh();
}

int results_ask(const std::string& message, const std::string& first, const std::string& second,
                const std::string& caption)
{
    return ui().results_ask(message, first, second, caption.empty() ? "Results" : caption);
}

int results_line_count()
{
    return static_cast<int>(lines().size());
}

const std::vector<std::string>& results_lines()
{
    return lines();
}

void results_refresh()
{
    ui().process_pending_events();
}

}  // namespace zk46
