#pragma once

#include "table/json_fwd.h"
#include "util/folded_index.h"
#include "util/vec.h"
#include "zk46db/message_tables.h"
#include "zk46db/signal_items.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Taudio_player;

// 127 signals: a named sequence of message segments and repeats that the
// panel sounds in a zone.
class Tzk46_signals_table : public Tzk46_cell_table {
public:
    enum : int { number, name, volume, synch, edit_action, play_action, column_total };
    static constexpr int row_total = 127;

    Tzk46_signals_table();

    std::string get_cell_text(int col, int row) override;
    bool set_cell_text(std::string_view text, int col, int row) override;
    void filter_key(char& key, int col, int row) override;
    int get_default_value(int col, int row) override;
    bool is_cell_saved(int col, int row) override;
    // A row whose only content is its sequence keeps it in the file.
    bool is_row_saved(int row) override;
    // Rows from a file are matched by number; everything else finds a signal by name.
    int get_key_column() override { return loading ? number : name; }
    bool is_column_printable(int col) override { return col <= synch; }
    // Its actions show their captions, but any text suits them.
    bool is_column_checked_as_stored(int col) override { return true; }
    // A signal needs both a name and a sequence, or neither.
    bool is_cell_valid(int col, int row) override;
    std::string validate_cell(int col, int row) override;
    bool check() override;

    // The row's sequence; a row outside the table raises the range error.
    Tsignal_items& items(int row) { return sequences[static_cast<std::size_t>(row)]; }

    // The sequence travels in the row's JSON as "Sequence" and
    // "PeriodConstraints" (signal_json.cpp).
    // Loading matches the file's rows by Number throughout.
    void read_json(const json_value& value) override;
    void read_json_row(const json_value& object, int row) override;
    void write_json_row(json_value& object, json_allocator& allocator, int row) override;
    // Appends the items of a sequence array, or of a repeat object and its
    // body, at the level the counter gives (0 at the top).
    static void parse_sequence(Tsignal_items& list, int& level, const json_value& value);
    // Constraints by the item's position in the flat list; positions that
    // name no segment are passed over.
    static void parse_period_constraints(Tsignal_items& list, const json_value& object);
    // The array of the items from position to the repeat end that closes
    // them, or to the list's end; position is left on that repeat end.
    static json_value write_sequence(const Tsignal_items& list, std::size_t& position, json_allocator& allocator,
                                     bool top_level = true);
    static json_value write_period_constraints(const Tsignal_items& list, json_allocator& allocator);
    // Null for a row without items.
    json_value sequence_to_json(int row, json_allocator& allocator);

    // The Edit cell carries the sequence on the clipboard as JSON text;
    // clearing it empties the sequence.
    void clear_cell(int col, int row) override;
    bool is_cell_clearable(int col, int row) override;
    // The Edit cell's carried text is the whole sequence (items_to_text), so
    // that undoing a paste or a clear brings the sequence back exactly.
    std::string get_carried_text(int col, int row) override;
    bool set_carried_text(std::string_view text, int col, int row) override;
    // Signals whose sequences differ differ in their Edit cells, shown as
    // the items' texts.
    bool cells_differ(int col, int row, int other_row, Tbase_table& other, std::string& own_text,
                      std::string& other_text) override;
    Tclipboard_cell copy_cell(int col, int row) override;
    bool accepts_clipboard_format(int col, Eclipboard_type type) override;
    bool paste_cell(int col, int row, Eclipboard_type type, std::span<const std::uint8_t> bytes) override;
    int get_paste_column(Eclipboard_type type, int col) override;

    // The configuration check of one sequence: a failure is the check error
    // at the row's Edit cell; unreachable items after an endless repeat are
    // Results lines.
    void check_signal_sequence(int row);
    // The messages' names, as a segment's message finds its row: without
    // regard to case. Read once for every segment of a check.
    class Tmessage_names {
    public:
        explicit Tmessage_names(Tzk46_messages_table& messages);
        [[nodiscard]] bool contains(std::string_view name) const { return names.find(name) >= 0; }

    private:
        // Views of the names in the messages' cells.
        Tfolded_index names;
    };
    void check_signal_sequence(int row, const Tmessage_names& names);

    // Edit opens the signal builder on the row; Play plays the signal.
    void goto_related_table(int col, int row) override;
    void edit_signal(int row);
    // Plays the row's sequence in the "Playing Audio" dialog
    // (signal_playback.cpp); nothing for a row without items.
    void play_signal(int row);
    // Queues at most one segment; true once the sequence has ended.
    bool next_signal_audio(Taudio_player& player);

private:
    Tzk46db& document();
    // How messages name the signal: its Name, or its number when it has none.
    std::string signal_label(int row);

    vec<Tsignal_items> sequences;

    // What is playing: the list, the next item, and the repeats it is in,
    // innermost last, each with its begin's position and the count left (0:
    // without end). Their positions ascend, so the stack never holds more
    // entries than the list has repeat begins.
    struct open_repeat {
        std::size_t begin;
        std::uint32_t count;
    };
    const Tsignal_items* playing = nullptr;
    std::size_t play_position = 0;
    std::vector<open_repeat> open_repeats;
    // Repeat ends the provider has looped back at in its current call.
    std::vector<std::size_t> looped_ends;
};

}  // namespace zk46
