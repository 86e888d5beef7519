/*
 * Plays a queue of PCM pieces that a provider callback refills during playback. start() opens the
 * output and queues some pieces ahead; play_modal() then starts the output and runs the view while
 * read_pcm() hands out the bytes. Each piece used up asks the provider for more until it returns
 * true, and played_out() closes the view once nothing is left. The free functions wrap this for
 * one recording or for the installed output and view.
 */
#include "zk46db/audio_player.h"

#include "platform/ui.h"
#include "zk46db/wave_format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>

namespace zk46 {

namespace {

// One millisecond of silence; longer silence repeats it.
constexpr std::array<char, panel_bytes_per_ms> silence_block{};

}  // namespace

Taudio_player::Taudio_player(audio_output& output, playing_audio_view& view) : output(output), view(view) {}

Taudio_player::~Taudio_player()
{
    // Covers a player that was started but not played; play_modal() clears opened after its own
    // stop.
    if (opened)
        output.stop();
}

bool Taudio_player::start(provider_fn feed)
{
    pieces.clear();
    front_done = 0;
    finished = false;
    provider = std::move(feed);
    opened = output.open(panel_sample_rate);
    if (!opened)
        return false;
    // The provider returns true once it has nothing more to add, and is not called again after
    // that.
    for (int i = 0; i < pieces_ahead && !finished; ++i)
        finished = provider(*this);
    return true;
}

// A length of 0 or less means the whole recording. For a recording of 1000 ms, a length of 400
// cuts it and 1500 adds 500 ms of silence. Data without a readable wave queues nothing. The piece
// keeps owner because it points into the wave's bytes without copying them.
void Taudio_player::queue_wave(std::string_view wave, std::int32_t length_ms, std::shared_ptr<const void> owner)
{
    const std::optional<wave_data> data = find_wave_data(wave);
    if (!data)
        return;
    const std::uint64_t available_ms = data->size / panel_bytes_per_ms;
    const auto wanted_ms = static_cast<std::uint64_t>(std::max<std::int32_t>(length_ms, 0));
    // A stray last byte is half a sample and would shift every later piece.
    std::uint64_t size = data->size & ~std::uint64_t{1};
    if (wanted_ms != 0 && available_ms >= wanted_ms)
        size = wanted_ms * panel_bytes_per_ms;
    pieces.push_back({wave.data() + data->offset, size, 0, std::move(owner)});
    // A short recording plays whole, its last part-millisecond included, and
    // the missing whole milliseconds follow as silence.
    if (available_ms < wanted_ms)
        queue_silence(static_cast<std::int32_t>(wanted_ms - available_ms));
}

void Taudio_player::queue_silence(std::int32_t length_ms)
{
    if (length_ms <= 0)
        return;
    // A null data pointer marks silence, which needs only a byte count however long it is.
    pieces.push_back({nullptr, 0, static_cast<std::uint64_t>(length_ms) * panel_bytes_per_ms, {}});
}

void Taudio_player::play_modal(const std::string& title)
{
    if (!pieces.empty() && opened) {
        output.start(*this);
        view.run_modal(title, *this);
    }
    // read_pcm() takes its bytes from the pieces, so the output is stopped before they are
    // cleared.
    if (opened)
        output.stop();
    opened = false;
    pieces.clear();
    front_done = 0;
}

// One provider call for each piece dropped keeps the queue filled ahead.
void Taudio_player::drop_front()
{
    pieces.pop_front();
    front_done = 0;
    if (!finished)
        finished = provider(*this);
}

std::size_t Taudio_player::read_pcm(char* buffer, std::size_t size)
{
    // Whole samples only: the output counts in 16-bit frames.
    size &= ~std::size_t{1};
    std::size_t done = 0;
    // Runs on across pieces, so one buffer can hold the end of one and the start of the next
    // without a gap. A result below size means the queue ran dry.
    while (done < size && !pieces.empty()) {
        const piece& front = pieces.front();
        const std::uint64_t total = front.data ? front.size : front.silence_bytes;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, total - front_done));
        if (front.data) {
            std::memcpy(buffer + done, front.data + front_done, count);
        } else {
            for (std::size_t at = 0; at < count;) {
                // Carries on inside the block where the last copy stopped: with a 32-byte block
                // and 40 bytes done, phase is 8 and at most 24 bytes follow.
                const std::size_t phase = static_cast<std::size_t>((front_done + at) % silence_block.size());
                const std::size_t step = std::min(count - at, silence_block.size() - phase);
                std::memcpy(buffer + done + at, silence_block.data() + phase, step);
                at += step;
            }
        }
        done += count;
        front_done += count;
        // An empty piece gets here with a count of 0 and is dropped too, so the loop moves on.
        if (front_done >= total)
            drop_front();
    }
    return done;
}

void Taudio_player::played_out()
{
    // An empty queue alone is not the end, as the provider may still have pieces to add.
    if (finished && pieces.empty())
        view.end_modal();
}

audio_services& installed_audio()
{
    // Created at the first call; callers get a reference to this one shared object.
    static audio_services services;
    return services;
}

namespace {

void report_no_sound(const std::string& title)
{
    show_error("No sound output is available to play '" + title + "'");
}

Taudio_player::provider_fn whole_recording(audio_bytes wave)
{
    return [wave = std::move(wave)](Taudio_player& p) {
        // The recording is passed both as bytes and as owner, so the queued piece keeps it alive.
        p.queue_wave(*wave, 0, wave);
        return true;
    };
}

}  // namespace

void play_pieces(audio_output& output, playing_audio_view& view, const std::string& title,
                 Taudio_player::provider_fn provider)
{
    Taudio_player player(output, view);
    if (!player.start(std::move(provider))) {
        report_no_sound(title);
        return;
    }
    player.play_modal(title);
}

void play_installed(const std::string& title, Taudio_player::provider_fn provider)
{
    const audio_services& audio = installed_audio();
    if (!audio.output || !audio.view) {
        report_no_sound(title);
        return;
    }
    play_pieces(*audio.output, *audio.view, title, std::move(provider));
}

void play_wave(audio_output& output, playing_audio_view& view, const std::string& title,
               audio_bytes wave)
{
    // A missing recording is passed over without a message, unlike a missing output.
    if (!wave)
        return;
    play_pieces(output, view, title, whole_recording(std::move(wave)));
}

void play_installed_wave(const std::string& title, audio_bytes wave)
{
    if (wave)
        play_installed(title, whole_recording(std::move(wave)));
}

}  // namespace zk46
