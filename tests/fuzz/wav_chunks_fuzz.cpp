// Any bytes as a stored recording: the chunk walk must find samples inside
// the bytes or none, and playing them must stay inside them too.

#include "platform/audio.h"
#include "zk46db/audio_player.h"
#include "zk46db/wave_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class quiet_view final : public zk46::playing_audio_view {
public:
    explicit quiet_view(zk46::null_audio_output& output) : output(output) {}
    void run_modal(const std::string&, zk46::Taudio_player&) override { output.pull(4096, 1 << 20); }
    void end_modal() override {}

    zk46::null_audio_output& output;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto found = zk46::find_wave_data(bytes))
        if (found->offset > size || found->size > size - found->offset)
            std::abort();
    zk46::null_audio_output output;
    quiet_view view(output);
    zk46::Taudio_player player(output, view);
    (void)player.start([bytes](zk46::Taudio_player& p) {
        p.queue_wave(bytes, 700);
        return true;
    });
    player.play_modal("fuzz");
    return 0;
}
