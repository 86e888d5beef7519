#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk46 {

// Bytes waiting for a port, oldest first, without a limit. The waiting bytes
// are one contiguous block, so they can go to the device in one call.
class byte_queue {
public:
    [[nodiscard]] bool empty() const { return head == bytes.size(); }
    [[nodiscard]] std::size_t size() const { return bytes.size() - head; }
    [[nodiscard]] const std::uint8_t* front() const { return bytes.data() + head; }

    void push_back(const std::uint8_t* data, std::size_t count);
    // Moves up to max_count bytes from the front into out; the count moved.
    std::size_t take(std::uint8_t* out, std::size_t max_count);
    // Removes count bytes (at most size()) from the front.
    void pop_front(std::size_t count);
    void clear();

private:
    std::vector<std::uint8_t> bytes;
    // Bytes before head have gone; they are dropped once they are the larger part.
    std::size_t head = 0;
};

}  // namespace zk46
