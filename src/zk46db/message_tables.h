#pragma once

#include "zk46db/zk46_table.h"

namespace zk46 {

// A name is written into scripts and files between double quotes: a typed
// quote is dropped.
void drop_name_quote(char& key);

// Action cells show a caption of their own and run the table's action when
// clicked.
inline constexpr std::uint32_t action_cell_flags = cf_read_only | cf_none;

// Up to 200 named recorded messages; a complete one carries the name of its
// recording in the document's audio store.
class Tzk46_messages_table : public Tzk46_cell_table {
public:
    enum : int { name, duration, import_action, delete_action, play_action, filename, column_total };
    static constexpr int row_total = 200;

    Tzk46_messages_table();

    std::string get_cell_text(int col, int row) override;
    // Files keep the duration in milliseconds, not as shown.
    std::string get_cell_save_text(int col, int row) override;
    bool set_cell_text(std::string_view text, int col, int row) override;
    // The duration moves through undo as its milliseconds, whether or not the
    // row's recording is there at that moment.
    std::string get_carried_text(int col, int row) override;
    bool set_carried_text(std::string_view text, int col, int row) override;
    void filter_key(char& key, int col, int row) override;
    int get_cell_lock(int col, int row) override;
    bool row_has_data(int row) override { return has_audio(row); }
    bool is_cell_saved(int col, int row) override;
    int get_key_column() override { return name; }
    bool can_insert_rows() override { return false; }
    bool is_column_printable(int col) override { return col == name || col == duration; }
    bool is_tab_enabled(int col) override { return col != filename; }
    // A name and a recording go together: either alone is a fault of the name.
    bool is_cell_valid(int col, int row) override;
    std::string validate_cell(int col, int row) override;
    // The duration and the actions show texts of their own, which the
    // rules of their columns do not read; the name depends on the recording.
    bool is_column_checked_as_stored(int col) override { return col != name; }

    bool has_audio(int row) { return !cell(filename, row).text.empty(); }

    // The Duration cell carries the row's recording on the clipboard
    // (message_clipboard.cpp); clearing it takes the recording from the row.
    void clear_cell(int col, int row) override;
    Tclipboard_cell copy_cell(int col, int row) override;
    bool accepts_clipboard_format(int col, Eclipboard_type type) override;
    bool paste_cell(int col, int row, Eclipboard_type type, std::span<const std::uint8_t> bytes) override;
    int get_paste_column(Eclipboard_type type, int col) override;

    // The action cells: Import, Delete and Play (message_actions.cpp).
    void goto_related_table(int col, int row) override;
    // Converts a chosen audio file into the row's recording.
    void import_message_audio(int row);
    // Plays the row's recording in the "Playing Audio" dialog.
    void play_audio_file(int row);
    // Takes the recording from the row; the store keeps it.
    void delete_message_audio(int row);

private:
    Tzk46db& document();
    // Empties the row's Filename and Duration; the document has changed.
    void take_audio(int row);
    // Records the row's Filename and Duration in the open undo step.
    void record_audio_undo(int row);
};

}  // namespace zk46
