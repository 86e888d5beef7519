/*
 * Declares the clipboard access through which a table's binary block and its text are written
 * together and read back separately.
 */
#pragma once

#include "platform/clipboard.h"

namespace zk46 {

// The desktop clipboard through QClipboard.
class qt_clipboard final : public clipboard_services {
public:
    void put(const std::vector<char>& block, const std::string& text) override;
    [[nodiscard]] std::optional<std::vector<char>> block(std::size_t max_bytes) const override;
    [[nodiscard]] std::optional<std::string> text() const override;
};

}  // namespace zk46
