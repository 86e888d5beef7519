/*
 * Keeps what put stores in plain members, so a test can preset or inspect the clipboard without
 * touching the system's.
 */
#pragma once

#include "platform/clipboard.h"

namespace zk46::test {

// A clipboard in memory; installs itself for its lifetime.
class memory_clipboard final : public clipboard_services {
public:
    memory_clipboard() = default;
    memory_clipboard(const memory_clipboard&) = delete;
    memory_clipboard& operator=(const memory_clipboard&) = delete;

    void put(const std::vector<char>& new_block, const std::string& new_text) override
    {
        stored_block = new_block;
        stored_text = new_text;
        has_text = true;
    }
    [[nodiscard]] std::optional<std::vector<char>> block(std::size_t max_bytes) const override
    {
        // An empty block counts as none, and one over max_bytes is withheld whole, not cut: 10
        // bytes pass a limit of 10 but not one of 9.
        if (stored_block.empty() || stored_block.size() > max_bytes)
            return std::nullopt;
        return stored_block;
    }
    [[nodiscard]] std::optional<std::string> text() const override
    {
        // The flag decides, not the length, so an empty text that was put is still returned as a
        // text.
        return has_text ? std::optional<std::string>(stored_text) : std::nullopt;
    }

    std::vector<char> stored_block;
    std::string stored_text;
    bool has_text = false;

private:
    decltype(zk46::clipboard)::scope installation{zk46::clipboard, *this};
};

}  // namespace zk46::test
