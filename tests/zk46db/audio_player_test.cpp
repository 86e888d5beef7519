/*
 * Plays waves and silence through Taudio_player into an output that records the bytes instead of
 * sounding them. start() asks a provider to queue pieces until it returns true or enough are
 * waiting; play_modal() then shows the view, whose run_modal() pulls the queue dry, and more
 * pieces are asked for as earlier ones finish. Lengths turn into bytes at 32 per millisecond,
 * which the expected sizes rely on.
 */
#include "zk46db/audio_player.h"

#include "platform/audio.h"
#include "support/scripted_ui.h"
#include "zk46db/wave_format.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

// The dialog: while shown, the output pulls (up to a cap, so a signal that
// never ends stops as if the user pressed Stop).
class draining_view final : public playing_audio_view {
public:
    explicit draining_view(null_audio_output& output) : output(output) {}
    void run_modal(const std::string& title, Taudio_player&) override
    {
        titles.push_back(title);
        output.pull(block_bytes, max_bytes);
    }
    // Counts the times the player itself ends the dialog, which tells a signal that ran out from
    // one that was stopped.
    void end_modal() override { ++closes; }

    null_audio_output& output;
    std::size_t block_bytes = 1000;
    // 1048576 bytes, about 32.8 seconds of sound, well above what the finite signals here need.
    std::size_t max_bytes = 1 << 20;
    std::vector<std::string> titles;
    int closes = 0;
};

std::string wave_of(std::size_t pcm_bytes, char sample = 'x')
{
    return wave_header(static_cast<std::uint32_t>(pcm_bytes)) + std::string(pcm_bytes, sample);
}

// The order of the members matters: view and player are built from references to output, and
// player from one to view, so each must exist before the next.
struct player_rig {
    null_audio_output output;
    draining_view view{output};
    Taudio_player player{output, view};
};

TEST(AudioPlayer, CutAndPadFollowTheAskedLength)
{
    // A length of 0 plays the whole wave. Otherwise 500 ms keeps 500 * 32 = 16000 bytes, and 2000
    // ms needs 64000, so 32000 bytes of silence follow the samples. In the last case 32010 bytes
    // are 1000 whole milliseconds and 10 bytes over; those 10 stay, and 1003 - 1000 = 3
    // milliseconds of silence are added.
    struct Case {
        std::string_view name;
        std::size_t pcm;
        std::int32_t length_ms;
        std::size_t samples;
        std::size_t silence;
    } cases[] = {
        {"cut to 500 ms", 32000, 500, 16000, 0},
        {"padded to 2000 ms", 32000, 2000, 32000, 32000},
        {"whole", 32000, 0, 32000, 0},
        {"part millisecond kept, whole ones padded", 32010, 1003, 32010, 3 * 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player_rig rig;
        const std::string wave = wave_of(c.pcm);
        ASSERT_TRUE(rig.player.start([&](Taudio_player& p) {
            p.queue_wave(wave, c.length_ms);
            return true;
        }));
        rig.player.play_modal("Fire");
        // EXPECT_TRUE on the comparison, so a failure prints a size and not tens of thousands of
        // bytes.
        EXPECT_TRUE(rig.output.played == std::string(c.samples, 'x') + std::string(c.silence, '\0'))
            << rig.output.played.size() << " bytes played";
        EXPECT_EQ(rig.view.titles, std::vector<std::string>{"Fire"});
        EXPECT_EQ(rig.view.closes, 1);
        EXPECT_FALSE(rig.output.opened);
    }
}

TEST(AudioPlayer, SilenceOfZeroQueuesNothingAndLongSilenceIsOnePiece)
{
    player_rig rig;
    ASSERT_TRUE(rig.player.start([](Taudio_player& p) {
        p.queue_silence(0);
        EXPECT_EQ(p.queued_pieces(), 0U);
        p.queue_silence(2500);
        EXPECT_EQ(p.queued_pieces(), 1U);
        return true;
    }));
    rig.view.block_bytes = 333;  // not a whole millisecond: the silence block wraps mid-way
    rig.player.play_modal("Gap");
    EXPECT_TRUE(rig.output.played == std::string(2500 * 32, '\0')) << rig.output.played.size();
}

TEST(AudioPlayer, OtherFormatsQueueNothingAndNothingQueuedShowsNoDialog)
{
    player_rig rig;
    std::string stereo = wave_of(64);
    // Byte 22 of a wave header is the low byte of the channel count, so this turns the mono header
    // into a stereo one.
    stereo[22] = 2;
    ASSERT_TRUE(rig.player.start([&](Taudio_player& p) {
        p.queue_wave(stereo, 0);
        p.queue_wave("not a wave", 0);
        return true;
    }));
    EXPECT_EQ(rig.player.queued_pieces(), 0U);
    rig.player.play_modal("Nothing");
    EXPECT_TRUE(rig.view.titles.empty());
    EXPECT_FALSE(rig.output.opened);
}

TEST(AudioPlayer, ProviderIsAskedTenTimesAheadThenOncePerPiecePlayed)
{
    player_rig rig;
    int calls = 0;
    const std::string wave = wave_of(64);
    ASSERT_TRUE(rig.player.start([&](Taudio_player& p) {
        ++calls;
        p.queue_wave(wave, 0);
        return calls == 15;
    }));
    // start() stops asking once this many pieces wait, although the provider has not yet returned
    // true.
    EXPECT_EQ(calls, Taudio_player::pieces_ahead);
    rig.view.block_bytes = 64;
    rig.player.play_modal("Repeat");
    // With one 64-byte piece per pull, each finished piece brings one more call until the 15th
    // returns true. The piece queued in that last call still plays.
    EXPECT_EQ(calls, 15);
    EXPECT_EQ(rig.output.played.size(), 15U * 64);
    EXPECT_EQ(rig.view.closes, 1);
}

TEST(AudioPlayer, ProviderThatEndsAtOnceIsCalledOnce)
{
    player_rig rig;
    int calls = 0;
    ASSERT_TRUE(rig.player.start([&](Taudio_player&) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 1);
}

TEST(AudioPlayer, EndlessSignalPlaysUntilStopped)
{
    player_rig rig;
    const std::string wave = wave_of(320);
    ASSERT_TRUE(rig.player.start([&](Taudio_player& p) {
        p.queue_wave(wave, 0);
        return false;
    }));
    rig.view.max_bytes = 100000;
    rig.player.play_modal("Alert");
    // 100000 is no multiple of 320, so the stop falls inside the 313th piece.
    EXPECT_EQ(rig.output.played.size(), 100000U);
    // Stopped by the user, not closed by the player; the queue is dropped.
    EXPECT_EQ(rig.view.closes, 0);
    EXPECT_EQ(rig.player.queued_pieces(), 0U);
    EXPECT_FALSE(rig.output.opened);
}

TEST(AudioPlayer, NoSoundDeviceShowsAnErrorAndNoDialog)
{
    test::scripted_ui ui;
    // Built with false, the output stands for a machine without a sound device.
    null_audio_output output(false);
    draining_view view(output);
    play_wave(output, view, "Evacuate", std::make_shared<const audio_data>(wave_of(64)));
    EXPECT_TRUE(view.titles.empty());
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "No sound output is available to play 'Evacuate'");
}

TEST(AudioPlayer, PlayWaveKeepsTheRecordingAliveWhilePlaying)
{
    null_audio_output output;
    draining_view view(output);
    auto wave = std::make_shared<const audio_data>(wave_of(96, 'y'));
    // The move gives away the test's own reference, so the bytes live on only if playing holds
    // one.
    play_wave(output, view, "One", std::move(wave));
    EXPECT_EQ(output.played, std::string(96, 'y'));
    play_wave(output, view, "None", nullptr);
    EXPECT_EQ(view.titles, std::vector<std::string>{"One"});
}

}  // namespace
}  // namespace zk46
