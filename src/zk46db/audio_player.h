#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "zk46db/audio_store.h"

namespace zk46 {

class Taudio_player;

// The "Playing Audio" dialog as the player sees it.
class playing_audio_view {
public:
    virtual ~playing_audio_view() = default;
    // Shows the dialog modally with "Playing '" + title + "'"; returns when
    // the user presses Stop or close() is called.
    virtual void run_modal(const std::string& title, Taudio_player& player) = 0;
    // Ends run_modal: the last piece has played.
    virtual void end_modal() = 0;
};

// Plays panel-format WAVE streams one after another, each cut or padded to a
// length, with silence between them. A provider feeds it piece by piece, so
// a signal that repeats forever plays until Stop without being expanded.
class Taudio_player final : private audio_pcm_source {
public:
    // Called to queue the next pieces; true once it has queued the last.
    using provider_fn = std::function<bool(Taudio_player&)>;
    // Pieces asked for before playing starts.
    static constexpr int pieces_ahead = 10;

    Taudio_player(audio_output& output, playing_audio_view& view);
    ~Taudio_player() override;
    Taudio_player(const Taudio_player&) = delete;
    Taudio_player& operator=(const Taudio_player&) = delete;

    // Opens the sound output and asks the provider for up to pieces_ahead
    // pieces. False when there is no sound device: nothing is queued.
    bool start(provider_fn provider);
    // Queues the samples of a WAVE stream in the panel's format, length_ms
    // long (0: whole): a longer recording is cut, a shorter one is followed
    // by the missing whole milliseconds of silence. The bytes are played in
    // place; owner (when given) keeps them alive until they have played. A
    // stream in another format queues nothing.
    void queue_wave(std::string_view wave, std::int32_t length_ms, std::shared_ptr<const void> owner = {});
    void queue_silence(std::int32_t length_ms);
    // Plays what is queued while the dialog shows; then stops and closes the
    // output. With nothing queued it shows no dialog.
    void play_modal(const std::string& title);

    [[nodiscard]] std::size_t queued_pieces() const { return pieces.size(); }
    [[nodiscard]] bool is_finished() const { return finished; }

private:
    // Sample bytes played in place, or silence.
    struct piece {
        const char* data = nullptr;
        std::uint64_t size = 0;
        std::uint64_t silence_bytes = 0;
        std::shared_ptr<const void> owner;
    };

    std::size_t read_pcm(char* buffer, std::size_t size) override;
    void played_out() override;
    void drop_front();

    audio_output& output;
    playing_audio_view& view;
    provider_fn provider;
    std::deque<piece> pieces;
    std::uint64_t front_done = 0;
    bool finished = false;
    bool opened = false;
};

// The program's sound output and "Playing Audio" dialog, installed by the
// user interface; null where there is none.
struct audio_services {
    audio_output* output = nullptr;
    playing_audio_view* view = nullptr;
};
audio_services& installed_audio();

// Plays what the provider queues while the dialog shows "Playing '" + title
// + "'"; shows an error box, and no dialog, when there is no sound device.
void play_pieces(audio_output& output, playing_audio_view& view, const std::string& title,
                 Taudio_player::provider_fn provider);
// play_pieces on the installed output and dialog; the same error box when
// none is installed.
void play_installed(const std::string& title, Taudio_player::provider_fn provider);

// Plays one recording whole; shows an error box when there is no sound
// device and does nothing without a recording.
void play_wave(audio_output& output, playing_audio_view& view, const std::string& title,
               audio_bytes wave);
// play_wave on the installed output and dialog.
void play_installed_wave(const std::string& title, audio_bytes wave);

}  // namespace zk46
