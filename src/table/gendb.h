#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_view.h"

namespace zk46 {

class Tbase_table;
class Tmodification_record;
class Twindow_view;
class byte_stream;
class file_replacement;
struct Txml_element;
struct merge_table_choice;

// One entry of a document's undo stack: the text a cell carried before a
// change, the whole text of a text table (row whole_text_row), or, with
// column and row -1, the marker that closes a group of changes and
// describes it.
struct Tundo_record {
    static constexpr int whole_text_row = -1;

    int column = -1;
    int row = -1;
    std::string text;
    // The table the cell belongs to; null in a marker.
    Tbase_table* table = nullptr;

    [[nodiscard]] bool is_marker() const { return column < 0; }
};

// Version of the program that wrote the file last read; 0.0.0 when the file
// names none.
struct Tfile_version {
    int major = 0;
    int minor = 0;
    int revision = 0;

    // The first three numbers of "a.b.c.d"; what is missing or no number is 0.
    [[nodiscard]] static Tfile_version of_text(std::string_view text);
    [[nodiscard]] bool known() const { return major != 0 || minor != 0 || revision != 0; }
    [[nodiscard]] std::string text() const;
    bool operator==(const Tfile_version&) const = default;
};

// The change-log entry of a save: asked for before anything else, written
// into the change log once the file name is settled.
struct Tchange_entry {
    // Null: the document has no change log or nothing to record.
    Tmodification_record* log = nullptr;
    std::string person;
    std::string description;
};

// A command a kind of document adds to its window's menus.
struct Tdocument_command {
    std::string caption;
    std::function<void()> run;
    // Enabled while the table shown enables this command; none: always.
    std::optional<Twindow_command> enabled_with;
};

// The generic document: a named file made of tables. Every document type
// derives from it and replaces the virtual operations where it differs; a
// document that replaces nothing checks its tables and answers every
// panel-specific command with a polite refusal.
class Tgendb {
public:
    // The table list ends with a null entry, so a document holds one table fewer.
    static constexpr int max_tables = 100;
    // Configuration JSON longer than this is refused before it is read.
    static constexpr std::int64_t max_config_json_bytes = std::int64_t{64} << 20;

    Tgendb();
    virtual ~Tgendb();

    Tgendb(const Tgendb&) = delete;
    Tgendb& operator=(const Tgendb&) = delete;

    // The virtual operations, in their fixed order.

    // Writing steps of the save flow (see do_save). The base document writes
    // its text form into save_output; a document that writes its own file
    // replaces these and leaves save_output empty.

    // Makes ready to replace the file: its sibling (see file_replacement)
    // is created and becomes save_output; the file itself is untouched.
    // False when the sibling cannot be made (a read-only folder or file),
    // with the system's reason in save_file_failure.
    virtual bool open_save_file(const std::string& path);
    // For a compressed save: the text is gathered in memory (save_text) to
    // be compressed into save_output, so that no copy of the whole document
    // is ever left on disk. False when that cannot be done.
    virtual bool reopen_temp_file();
    // Compresses the gathered text into save_output. When the compressor
    // fails the text goes in uncompressed (after a message). File errors
    // raise file_error; the old file stays as it was.
    virtual bool finish_compressed_save();
    // Checks every table: first each table's cells, then each table's own
    // check. The checks report their findings themselves.
    virtual bool check_database();
    virtual bool check_op_logic();
    virtual std::string get_system_name();
    virtual void file_name_changed();
    virtual int get_id(int id);
    // Brings a place of the document in front of the user; a negative
    // selection start or length selects no text.
    virtual void show_table_position(Tbase_table& table, int col, int row, int selection_start,
                                     int selection_length);
    virtual void set_modified(bool value);
    // A load leaves out an entry or value of the file it cannot place.
    void note_left_out();
    virtual void print_labels();
    // Which tables the PDF command prints; -1 cancels.
    virtual int choose_pdf_content();
    // Writes the document into the file made ready by open_save_file (or
    // reopen_temp_file); false after telling the user why it could not.
    virtual bool save_to_file();
    // The Save command; do_save unless a document type finishes work first.
    virtual bool save();
    // True keeps the File > Merge command hidden.
    virtual bool hook_14();
    // Every document type reads its own files; true when the document was
    // loaded. Reports its own errors.
    virtual bool load_from_file(const std::string& path, bool import);
    // Where an export goes: chosen in a file dialog, or (in a batch run)
    // beside the document under its name, asking nothing.
    enum : int { export_ask = 0, export_beside_document = 1 };
    virtual bool export_json(int destination);
    virtual void reserved_18();
    virtual void transfer_to_from_panel();
    virtual void simulate();
    // The Check menu shows Simulate: the document has a simulation.
    [[nodiscard]] virtual bool has_simulation() const { return false; }
    // The first text table in document order; null when there is none.
    virtual Tbase_table* get_default_text_table();
    virtual std::vector<std::string> get_list_21();
    // The terminal window offers Send Database only when true.
    virtual bool hook_22();
    // The terminal window offers Auto Navigate only when true.
    virtual bool hook_23();
    virtual int hook_24();
    // The terminal's Capture Database command: mode 0 starts, 1 polls, 2 stops.
    virtual void hook_25(int mode, int unused);
    // The terminal's Send Database command, with the same modes.
    virtual void hook_26(int mode, int unused);
    // Every block of bytes the terminal window receives.
    virtual void hook_27(int count, const char* bytes);
    // 0: the terminal's own setting; -1: the panel's USB serial port.
    virtual int terminal_baud_rate();
    // The content checksum of the Show CRC command and its width in bits.
    virtual std::pair<std::uint32_t, int> dump_tables();
    // Whether the text-form reader reports an element that names no table.
    virtual bool report_unknown_table(const std::string& element_name);
    // Non-zero: a start without a file runs the panel transfer at once.
    virtual int hook_31();
    virtual void show_table_help();
    virtual void show_terminal_help();
    // Called by Show CRC just before dump_tables.
    virtual void hook_34();
    // The Tools menu shows "Check CO Detectors" only when true.
    virtual bool hook_35();
    virtual void hook_36();
    // The items a kind of document adds at the end of its window's Check menu, in order.
    virtual std::vector<Tdocument_command> check_menu_commands();
    // The items it adds at the end of the Edit menu, in order.
    virtual std::vector<Tdocument_command> edit_menu_commands();

    // Saving.

    // The save flow: the change-log question, the file name (Save As when the
    // document has none, has another extension or must be saved under a new
    // name), then the writing steps above. True when the file was written.
    // False when the user cancelled, or when writing failed: then the user
    // has been told, the old file is as it was, the document keeps its name
    // and stays modified, and no change-log entry is left behind.
    bool do_save();
    // The change-log question of a modified document with a change log; false
    // on Cancel. The answer is kept in entry for write_change.
    bool record_change(Tchange_entry& entry);
    // Adds the entry to the change log; false when it held nothing to write.
    bool write_change(const Tchange_entry& entry);
    // Appends bytes to save_output (to save_text while a compressed save
    // gathers it); raises file_error.
    void write_to_save_file(std::string_view bytes);

    // Merging.

    // File > Merge: asks which tables keep their rows and which take the
    // file's, then merges the file in its text form (read_merge_file).
    void merge_from_file(const std::string& path);
    // Reads the file first: a file that cannot be read or is broken is shown
    // as an error and leaves every table as it was. Then resets the tables not
    // kept, reads the file's rows into the tables to merge and marks the
    // document modified when anything changed. False when the file was not read.
    bool read_merge_file(const std::string& path, const std::vector<merge_table_choice>& choices);
    // The same on the bytes of a file in memory (scan_xml_text bounds them).
    bool read_merge_text(std::string_view bytes, const std::vector<merge_table_choice>& choices);

    // Tables.

    // Enters a table after the others and makes this its document. The
    // document that registers a table also owns it. Raises zk46::Exception
    // when the list is full.
    void register_table(Tbase_table& table);

    // Undo. A command records its change through one Tundo_step
    // (undo_step.h); the table library pushes the records.

    // Closes the records pushed since the last marker into one group. A
    // marker already on top is replaced, so a group without records of its
    // own takes over those of the group before it. Inside an undo step it
    // does nothing: the step closes the group.
    void begin_undo_group(std::string_view description);
    // What the Undo command names: empty with nothing to undo, the newest
    // group's description, "?" while records wait for their marker.
    [[nodiscard]] std::string get_undo_description() const;
    // Records the text a cell of table carried before a change (row
    // Tundo_record::whole_text_row: the text table's whole text). Whatever
    // was undone can then no longer be redone.
    void push_undo(Tbase_table& table, std::string old_text, int col, int row);
    [[nodiscard]] std::size_t undo_size() const { return undo_stack.size(); }
    // The records, oldest first, for checks that look at what a command recorded.
    [[nodiscard]] const std::vector<Tundo_record>& undo_history() const { return undo_stack; }
    // Drops the whole history, to undo and to redo.
    void clear_undo();
    // Changes whenever a group closes, is undone or redone, or the history
    // is dropped: a table that records a cell once per step tells a new step by it.
    [[nodiscard]] std::uint64_t undo_group_serial() const { return group_serial; }
    // Whether a typed edit of the cell continues the newest "Typing" group,
    // whose record already holds the text from before the first keystroke.
    [[nodiscard]] bool continues_typing(const Tbase_table& table, int col, int row) const;
    // Restores the newest group; what it replaced becomes the newest redo
    // group. Returns whether a cell was restored.
    bool undo_newest_group();
    // Restores the newest undone group and makes it undoable again; the
    // document counts as modified. Returns whether a cell was restored.
    bool redo_newest_group();
    // The newest undone group's description; empty with nothing to redo.
    [[nodiscard]] std::string get_redo_description() const;

    // Loading: every reading of tables lies between these two.

    // Starts a load: the clock starts and the Results window is emptied, so
    // that it ends up holding this load's remarks only.
    void begin_load();
    // Ends a successful load: refreshes the window, and when the readers left
    // remarks tells the user the file came from another version.
    void end_load();

    // The configuration JSON document.

    // Writes every table and the " Info" member from the stream's position
    // on. A list cell that cannot be written raises zk46::Exception naming
    // its table, row and column; the stream's own errors pass on.
    void write_config_json(byte_stream& stream, const std::string& save_name);
    // Reads the next length bytes of the stream; true when it was read. A
    // failure is shown to the user; text that is no JSON (or not an object)
    // leaves the tables untouched, values of the wrong kind are reported in
    // the Results window and the rest is read.
    bool read_config_json(byte_stream& stream, std::int64_t length);

    // The text form.

    // Text-form files longer than this are refused before they are read.
    static constexpr std::size_t max_xml_bytes = std::size_t{64} << 20;
    // A single element longer than this makes the whole file refused.
    static constexpr std::size_t max_xml_element_bytes = std::size_t{1} << 20;
    // The whole document in its text form, lines ending in CR LF.
    [[nodiscard]] std::string write_xml_text();
    // Replaces the file with the text form; a failure is shown to the user
    // and the old file stays as it was.
    bool write_xml_file(const std::string& path);
    // Reads the elements up to the root end tag; with only_table not empty,
    // only that table's elements. The input is checked whole before any
    // table is touched: a cut-off or oversized input is shown as an error and
    // leaves the document as it was.
    bool read_xml_text(std::string_view bytes, std::string_view root_name, std::string_view only_table);
    // The first half of read_xml_text: checks the whole input and lists its
    // elements (views into bytes) without touching a table. False after
    // showing what is wrong.
    bool scan_xml_text(std::string_view bytes, std::string_view root_name, std::string_view only_table,
                       std::vector<Txml_element>& elements);
    // The second half: stores the elements' rows in the tables (those with
    // merge_skip set ignore theirs) and takes the file's version. Returns how
    // many rows went to tables.
    int read_xml_elements(const std::vector<Txml_element>& elements);
    bool read_xml_file(const std::string& path, std::string_view root_name, std::string_view only_table);

    // Appends to the Results window the lines added to mine and deleted from
    // other, as the changes that lead from other to mine.
    void compare_report(const std::vector<std::string>& mine, const std::vector<std::string>& other);

    // Where dump_tables put its trace when a Shift key was held; empty otherwise.
    std::string checksum_trace_path;

    // Members.

    // Tick count in milliseconds when the last load began.
    std::uint32_t load_start_ms = 0;
    // The last load left out something the file held: saving would lose it,
    // so the document counts as changed.
    bool load_left_out = false;
    // While a save runs: the document file being written, what writes it,
    // and the text a compressed save gathers. Empty otherwise; whatever was
    // not committed is removed when the save ends.
    std::string writing_file_name;
    std::unique_ptr<file_replacement> save_output;
    std::optional<std::string> save_text;
    // Why open_save_file last refused, in the system's words; empty when it
    // gave no reason.
    std::string save_file_failure;
    bool modified = false;
    // The tables in document order, followed by a null entry.
    std::array<Tbase_table*, max_tables> tables{};
    Tbase_table* current_table = nullptr;
    int current_table_index = 0;
    int table_count = 0;
    // The document window; null while the document has none. Not owned: the
    // window owns the document.
    Twindow_view* window = nullptr;
    std::string file_name;
    std::string extension;
    std::string template_extension;
    std::string type_name;
    std::string panel_marker;
    // The next save asks for a file name.
    bool force_save_as = false;
    Tfile_version file_version;
    // While set, cell edits push no undo records.
    bool undo_recording_off = false;
    // While an undo puts cells back. Restoring a cell is no edit: it changes
    // no other table as editing the cell would; what the edit itself changed
    // there comes back from the edit's own records.
    bool undoing = false;

private:
    friend class Tundo_step;

    void begin_undo_step();
    // Closes the outermost step: its records become one group, or, when the
    // step failed, go back into their cells and are dropped.
    void end_undo_step(std::string_view description, bool failed);

    std::vector<Tundo_record> undo_stack;
    std::vector<Tundo_record> redo_stack;
    // Where the outermost open step's records begin, and how many steps are open.
    std::size_t step_start = 0;
    int open_steps = 0;
    std::uint64_t group_serial = 0;
};

// The document's undo_recording_off, or spare for a table outside a document:
// what a block command that records its cells itself holds set while it runs.
[[nodiscard]] inline bool& undo_recording_off_flag(Tgendb* document, bool& spare)
{
    return document ? document->undo_recording_off : spare;
}

struct local_date_time;

// The short date of saved files and the change log: d/mm/yyyy, as in 5/03/2024.
[[nodiscard]] std::string short_date_text(const local_date_time& when);
// The " Info" member's "SaveDateTime": "d/mm/yyyy h:nnam/pm", as in 5/03/2024 2:07pm.
[[nodiscard]] std::string save_date_time_text(const local_date_time& when);

// The compression method of the members of a configuration archive: 8
// (deflate) while files are compressed when saving, else 0 (stored).
[[nodiscard]] int get_zip_compression();

}  // namespace zk46
