/*
 * Checks the two buffers for outgoing bytes: a ring with a fixed number of positions, and a queue
 * that grows as needed. The ring's put and take move as many bytes as fit or are held and return
 * that count, so a caller has to keep the rest itself. Numbered bytes make a lost, doubled or
 * swapped one visible.
 */
#include "comms/byte_queue.h"
#include "comms/serial_tx_ring.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace zk46 {
namespace {

std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(SerialTxRing, HoldsOneByteLessThanItsPositions)
{
    // The ring has 4000 positions and keeps one free, because head equal to tail already means
    // empty. A full ring therefore holds 3999 bytes.
    serial_tx_ring ring;
    const std::vector<std::uint8_t> bytes = counting(5000);
    EXPECT_EQ(ring.put(bytes.data(), 5000), 3999);
    EXPECT_EQ(ring.held(), 3999);
    EXPECT_EQ(ring.room(), 0);
    EXPECT_EQ(ring.put(bytes.data(), 1), 0);

    std::vector<std::uint8_t> out(5000);
    EXPECT_EQ(ring.take(out.data(), 5000), 3999);
    out.resize(3999);
    EXPECT_EQ(out, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3999));
    EXPECT_EQ(ring.held(), 0);
}

TEST(SerialTxRing, StopsOnePositionShortOfTheTail)
{
    struct Case {
        const char* name;
        int head;
        int tail;
        int fits;
        int head_after;
    };
    // The room is (tail - head - 1) modulo 4000: for head 3995 and tail 2 that is 6, positions
    // 3995 to 3999 and then 0, leaving head at 1.
    const Case cases[] = {
        {"tail at 0, head at 3998", 3998, 0, 1, 3999},
        // Wraps to position 0 but may not write there.
        {"tail at 1", 3990, 1, 10, 0},
        {"tail at 2 wraps once", 3995, 2, 6, 1},
        {"head behind tail", 100, 200, 99, 199},
    };
    const std::vector<std::uint8_t> bytes = counting(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serial_tx_ring ring;
        ring.head = c.head;
        ring.tail = c.tail;
        EXPECT_EQ(ring.put(bytes.data(), 100), c.fits);
        EXPECT_EQ(ring.head, c.head_after);
        EXPECT_EQ(ring.room(), 0);
    }
}

TEST(SerialTxRing, TakesAcrossTheEndInOrder)
{
    serial_tx_ring ring;
    // Ten bytes fill positions 3990 to 3999 and twenty go to 0 to 19, so head ends at 20. The
    // first take stops at 3997, and the second has to cross the end.
    ring.head = ring.tail = 3990;
    const std::vector<std::uint8_t> bytes = counting(30, 1);
    ASSERT_EQ(ring.put(bytes.data(), 30), 30);
    EXPECT_EQ(ring.head, 20);

    std::vector<std::uint8_t> out(30);
    EXPECT_EQ(ring.take(out.data(), 7), 7);
    EXPECT_EQ(ring.take(out.data() + 7, 100), 23);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(ring.tail, 20);
    EXPECT_EQ(ring.take(out.data(), 100), 0);
}

TEST(ByteQueue, KeepsOrderAcrossPartialTakesAndReuse)
{
    byte_queue queue;
    std::vector<std::uint8_t> expected;
    std::vector<std::uint8_t> got;
    std::uint8_t next = 0;
    std::vector<std::uint8_t> out(700);
    for (int round = 0; round < 50; ++round) {
        const std::vector<std::uint8_t> block = counting(static_cast<std::size_t>(300 + round * 13), next);
        next = static_cast<std::uint8_t>(next + block.size());
        queue.push_back(block.data(), block.size());
        expected.insert(expected.end(), block.begin(), block.end());
        // Blocks grow by 13 while takes shrink by 1. From round 29 on, 677 bytes against at most
        // 671, a backlog builds up and takes span blocks.
        const std::size_t n = queue.take(out.data(), out.size() - static_cast<std::size_t>(round));
        got.insert(got.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    while (!queue.empty()) {
        // The last piece may be shorter than 5, so the copy is cut to the size, while pop_front is
        // still asked for 5 and must stop at empty.
        got.insert(got.end(), queue.front(), queue.front() + std::min<std::size_t>(queue.size(), 5));
        queue.pop_front(5);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
}  // namespace zk46
