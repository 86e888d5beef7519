#include "platform/audio.h"

#include <algorithm>

namespace zk46 {

namespace {

// How long past its buffer's length a dry output may still take to report
// its last sample played.
constexpr std::int64_t drain_grace_ms = 1000;

}  // namespace

bool output_drained(std::int64_t pulled_bytes, std::int64_t played_us, std::int64_t buffer_bytes, std::int64_t dry_ms,
                    int sample_rate)
{
    const auto duration_us = [&](std::int64_t bytes) { return bytes * 1000000 / (2 * std::max(sample_rate, 1)); };
    const std::int64_t pulled_us = duration_us(pulled_bytes);
    if (played_us >= pulled_us)
        return true;
    // No more than the buffer can be left to play once the source is dry.
    const std::int64_t left_us = std::min(pulled_us - played_us, duration_us(std::max<std::int64_t>(buffer_bytes, 0)));
    return dry_ms > left_us / 1000 + drain_grace_ms;
}

std::size_t null_audio_output::pull(std::size_t block_bytes, std::size_t max_bytes)
{
    std::size_t total = 0;
    while (source && total < max_bytes) {
        const std::size_t start = played.size();
        played.resize(start + block_bytes);
        const std::size_t got = source->read_pcm(played.data() + start, block_bytes);
        played.resize(start + got);
        total += got;
        if (got == 0) {
            if (source)
                source->played_out();
            break;
        }
    }
    return total;
}

}  // namespace zk46
