// The terminal's screen model fed 50 MB of text with escape sequences, in
// the 1000-byte blocks the poll timer hands it, beside the anchor: the same
// bytes copied into a ring of the same size (1024 rows of 80 characters).
// Goal: the screen within 5x of the copy.

#include "comms/terminal_screen.h"
#include "xorshift.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t stream_bytes = 50 * 1000 * 1000;
constexpr std::size_t block_bytes = 1000;

// What a panel's console sends: status lines, some in colour, cursor moves,
// line and screen erasures, now and then a sequence the screen ignores.
const std::string& device_output()
{
    static const std::string bytes = [] {
        std::string out;
        out.reserve(stream_bytes + 256);
        xorshift32 next;
        while (out.size() < stream_bytes) {
            switch (next() % 8) {
            case 0:
                out += "\x1b[1;3" + std::to_string(next() % 8) + "mZone " + std::to_string(next() % 600) +
                       " EVAC\x1b[0m";
                break;
            case 1:
                out += "\x1b[" + std::to_string(next() % 24 + 1) + ";" + std::to_string(next() % 80 + 1) + "H";
                break;
            case 2:
                out += "\x1b[K";
                break;
            case 3:
                out += "\x1b[?25h";
                break;
            default:
                break;
            }
            out += "12:34:56 Amplifier " + std::to_string(next() % 64) + " line fault cleared, volume " +
                   std::to_string(next() % 100) + "%\r\n";
        }
        out.resize(stream_bytes);
        return out;
    }();
    return bytes;
}

void ScreenReceive(benchmark::State& state)
{
    const std::string& bytes = device_output();
    auto screen = std::make_unique<zk46::Tterminal_screen>();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size(); at += block_bytes) {
            screen->receive({data + at, std::min(block_bytes, bytes.size() - at)});
            benchmark::DoNotOptimize(screen->take_changes());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ScreenReceive)->Unit(benchmark::kMillisecond);

// Anchor: the bytes copied into a ring of 1024 x 80, block by block.
void RingCopy(benchmark::State& state)
{
    const std::string& bytes = device_output();
    std::vector<char> ring(zk46::term_ring_rows * zk46::term_columns);
    for (auto _ : state) {
        std::size_t head = 0;
        for (std::size_t at = 0; at < bytes.size(); at += block_bytes) {
            std::size_t left = std::min(block_bytes, bytes.size() - at);
            const char* from = bytes.data() + at;
            while (left > 0) {
                const std::size_t n = std::min(left, ring.size() - head);
                std::memcpy(ring.data() + head, from, n);
                head = (head + n) % ring.size();
                from += n;
                left -= n;
            }
            benchmark::DoNotOptimize(ring.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(RingCopy)->Unit(benchmark::kMillisecond);

}  // namespace
