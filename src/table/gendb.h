#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk46 {

class Tbase_table;
class Twindow_view;
class byte_stream;

// One entry of a document's undo stack: the text a cell showed before a
// change, or, with column and row -1, the marker that closes a group of
// changes and describes it.
struct Tundo_record {
    int column = -1;
    int row = -1;
    std::string text;

    [[nodiscard]] bool is_marker() const { return column < 0; }
};

// Version of the program that wrote the text-form file last read; 0.0.0 otherwise.
struct Tfile_version {
    int major = 0;
    int minor = 0;
    int revision = 0;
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

    Tgendb() = default;
    virtual ~Tgendb();

    Tgendb(const Tgendb&) = delete;
    Tgendb& operator=(const Tgendb&) = delete;

    // The virtual operations, in their fixed order.

    // Writing steps of the save flow.
    virtual bool open_save_file(const std::string& path);
    virtual bool reopen_temp_file();
    virtual void finish_compressed_save();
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
    virtual void print_labels();
    // Which tables the PDF command prints; -1 cancels.
    virtual int choose_pdf_content();
    virtual bool save_to_file();
    virtual bool save();
    // True keeps the File > Merge command hidden.
    virtual bool hook_14();
    // Every document type reads its own files; true when the document was
    // loaded. Reports its own errors.
    virtual bool load_from_file(const std::string& path, bool import);
    virtual bool export_json(int unused);
    virtual void reserved_18();
    virtual void transfer_to_from_panel();
    virtual void simulate();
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

    // Tables.

    // Enters a table after the others and makes this its document. The
    // document that registers a table also owns it. Raises zk46::Exception
    // when the list is full.
    void register_table(Tbase_table& table);

    // Undo.

    // Closes the records pushed since the last marker into one group. A
    // marker already on top is replaced, so a group without records of its
    // own takes over those of the group before it.
    void begin_undo_group(std::string_view description);
    // What the Undo command names: empty with nothing to undo, the newest
    // group's description, "?" while records wait for their marker.
    [[nodiscard]] std::string get_undo_description() const;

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
    bool read_xml_file(const std::string& path, std::string_view root_name, std::string_view only_table);

    // Appends to the Results window the lines added to mine and deleted from
    // other, as the changes that lead from other to mine.
    void compare_report(const std::vector<std::string>& mine, const std::vector<std::string>& other);

    // Where dump_tables put its trace when a Shift key was held; empty otherwise.
    std::string checksum_trace_path;

    // Members.

    // Tick count in milliseconds when the last load began.
    std::uint32_t load_start_ms = 0;
    std::vector<Tundo_record> undo_stack;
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
};

struct local_date_time;

// The " Info" member's "SaveDateTime": "d/mm/yyyy h:nnam/pm", as in 5/03/2024 2:07pm.
[[nodiscard]] std::string save_date_time_text(const local_date_time& when);

// The compression method of the members of a configuration archive: 8
// (deflate) while files are compressed when saving, else 0 (stored).
[[nodiscard]] int get_zip_compression();

}  // namespace zk46
