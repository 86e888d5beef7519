/*
 * Copies bytes in and out of the ring in contiguous stretches; put moves head and take moves tail,
 * and equal positions mean an empty ring.
 */
#include "comms/serial_tx_ring.h"

#include <algorithm>
#include <cstring>

namespace zk46 {

int serial_tx_ring::put(const std::uint8_t* data, int count)
{
    int written = 0;
    while (written < count) {
        // Up to the end of the storage, or to the position before tail.
        const int limit = tail > head ? tail - 1 : (tail == 0 ? positions - 1 : positions);
        // With head 3990 and tail 10, a put of 30 copies 10 bytes to the end, wraps to 0, copies 9
        // more and stops with head at 9, returning 19.
        const int stretch = std::min(count - written, limit - head);
        if (stretch <= 0)
            break;
        std::memcpy(bytes.data() + head, data + written, static_cast<std::size_t>(stretch));
        written += stretch;
        head = (head + stretch) % positions;
    }
    return written;
}

int serial_tx_ring::take(std::uint8_t* out, int max_count)
{
    int taken = 0;
    while (taken < max_count && tail != head) {
        const int end = head > tail ? head : positions;
        const int stretch = std::min(max_count - taken, end - tail);
        std::memcpy(out + taken, bytes.data() + tail, static_cast<std::size_t>(stretch));
        taken += stretch;
        tail = (tail + stretch) % positions;
    }
    return taken;
}

}  // namespace zk46
