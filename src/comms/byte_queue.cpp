/*
 * Keeps a first-in, first-out run of bytes in one vector. Reading only advances head, so taking
 * bytes shifts nothing; push_back reclaims the part already read, and emptying the queue resets
 * both.
 */
#include "comms/byte_queue.h"

#include <algorithm>
#include <cstring>

namespace zk46 {

void byte_queue::push_back(const std::uint8_t* data, std::size_t count)
{
    if (count == 0)
        return;
    // Reuse the room of bytes already sent rather than growing.
    if (head > 0 && head >= bytes.size() / 2) {
        // With 10 bytes held and head at 5, the 5 waiting bytes slide to the start; at 4, nothing
        // moves.
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    bytes.insert(bytes.end(), data, data + count);
}

std::size_t byte_queue::take(std::uint8_t* out, std::size_t max_count)
{
    const std::size_t count = std::min(max_count, size());
    if (count > 0)
        std::memcpy(out, front(), count);
    pop_front(count);
    return count;
}

void byte_queue::pop_front(std::size_t count)
{
    head += std::min(count, size());
    if (empty())
        clear();
}

void byte_queue::clear()
{
    bytes.clear();
    head = 0;
}

}  // namespace zk46
