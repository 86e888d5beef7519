#include "platform/audio.h"

namespace zk46 {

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
