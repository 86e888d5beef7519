#pragma once

#include "platform/installed.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {

// The desktop clipboard as the tables use it: the program's own table block
// (MIME type application/x-zk46-table-block) beside plain UTF-8 text.
class clipboard_services {
public:
    virtual ~clipboard_services() = default;

    // Replaces the clipboard's contents with the block (none when empty) and the text.
    virtual void put(const std::vector<char>& block, const std::string& text) = 0;
    // The table block, when there is one of at most max_bytes; a larger one is not read.
    [[nodiscard]] virtual std::optional<std::vector<char>> block(std::size_t max_bytes) const = 0;
    // The plain text, when there is any.
    [[nodiscard]] virtual std::optional<std::string> text() const = 0;
};

inline constexpr const char* table_block_mime_type = "application/x-zk46-table-block";

// The installed clipboard; raises zk46::Exception when none is installed.
extern constinit Tinstalled<clipboard_services> clipboard;

}  // namespace zk46
