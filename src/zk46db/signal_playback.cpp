// Playing a signal on the PC: the sequence is walked piece by piece as the
// player asks, so a signal that repeats repeats_forever plays until Stop without
// being expanded.

#include "zk46db/signals_table.h"

#include "zk46db/audio_player.h"
#include "zk46db/zk46db.h"

#include <algorithm>

namespace zk46 {

void Tzk46_signals_table::play_signal(int row)
{
    const Tsignal_items& list = items(row);
    if (list.empty())
        return;
    playing = &list;
    play_position = 0;
    open_repeats.clear();
    struct play_state_reset {
        Tzk46_signals_table& table;
        ~play_state_reset()
        {
            table.playing = nullptr;
            table.open_repeats.clear();
        }
    } reset{*this};
    play_installed(cell(name, row).text, [this](Taudio_player& player) { return next_signal_audio(player); });
}

bool Tzk46_signals_table::next_signal_audio(Taudio_player& player)
{
    if (!playing)
        return true;
    const Tsignal_items& list = *playing;
    looped_ends.clear();
    while (play_position < list.size()) {
        const TBuilderListObject& item = *list[play_position];
        if (const TRepeatBeginObject* begin = as_repeat_begin(&item)) {
            open_repeats.push_back({play_position, begin->repeats_forever ? 0 : begin->count});
            ++play_position;
            continue;
        }
        if (item.is_repeat_end()) {
            if (open_repeats.empty()) {
                ++play_position;
                continue;
            }
            // Back at an end already looped at in this call: the body holds
            // no segment, and looping again would never end.
            const bool empty_body =
                std::find(looped_ends.begin(), looped_ends.end(), play_position) != looped_ends.end();
            open_repeat& innermost = open_repeats.back();
            if (innermost.count == 1 || empty_body) {
                open_repeats.pop_back();
                ++play_position;
                continue;
            }
            if (innermost.count != 0)
                --innermost.count;
            looped_ends.push_back(play_position);
            // The end closes the repeat whose count it just took, whatever
            // the levels say: looping to any other begin would open that
            // repeat again on top of the one still open, without bound.
            play_position = innermost.begin + 1;
            continue;
        }
        const TSignalSegmentObject& segment = *as_segment(&item);
        ++play_position;
        if (segment.is_silence()) {
            player.queue_silence(static_cast<std::int32_t>(segment.period));
            return false;
        }
        Tzk46db& doc = document();
        const int message_row = doc.messages.find_row_by_key_text(segment.message);
        if (message_row < 0)
            return false;
        const std::string file_name(trimmed(doc.messages.cell(Tzk46_messages_table::filename, message_row).text));
        if (const audio_bytes wave = find_audio(doc.audio, file_name))
            player.queue_wave(*wave, static_cast<std::int32_t>(segment.period), wave);
        return false;
    }
    return true;
}

}  // namespace zk46
