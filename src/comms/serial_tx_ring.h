#pragma once

#include <array>
#include <cstdint>

namespace zk46 {

// A serial port's transmit ring: 4000 positions, one always empty, so it
// holds at most 3999 bytes. Bytes leave the ring when they are taken for the
// device, not when the device has sent them.
class serial_tx_ring {
public:
    static constexpr int positions = 4000;
    static constexpr int capacity = positions - 1;

    // Puts as many of the bytes as fit; the count put.
    int put(const std::uint8_t* data, int count);
    // Takes up to max_count of the oldest bytes; the count taken.
    int take(std::uint8_t* out, int max_count);
    [[nodiscard]] int held() const { return (head - tail + positions) % positions; }
    [[nodiscard]] int room() const { return capacity - held(); }

    // Where the next byte goes and where the oldest one is (0 to 3999).
    int head = 0;
    int tail = 0;

private:
    std::array<std::uint8_t, positions> bytes{};
};

}  // namespace zk46
