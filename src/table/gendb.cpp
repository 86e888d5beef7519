/*
 * Gives a document with no behaviour of its own its defaults: checks that walk the table list,
 * notices for commands it lacks, and empty answers elsewhere. Tables entered by register_table
 * form a null-terminated list that the checks, the text table lookup and the checksum walk in
 * order of entry. A load runs between begin_load, which clears the remarks and the file's version,
 * and end_load, which refreshes the window and turns remarks collected in between into one
 * message. The checksum and the compare report only read the document's text; they store nothing
 * in its cells themselves.
 */
#include "table/gendb.h"

#include "util/app_flags.h"
#include "table/db_types.h"
#include "util/help.h"
#include "util/program.h"
#include "util/results.h"
#include "util/version_info.h"
#include "util/checksum.h"
#include "util/command_line.h"
#include "platform/exception.h"
#include "util/int_text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/base_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <memory>

namespace zk46 {

namespace {

constexpr const char* checksum_trace_name = "/test.dat";
// What a command of another kind of document says here.
constexpr const char* not_available_text = "Sorry, Not available for this panel type";

// unique_ptr calls its deleter only for a non-null pointer, so fclose is never handed null.
struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_owner = std::unique_ptr<std::FILE, file_closer>;

// The trace of the content checksum, asked for by holding Shift: a file of a
// fixed name in the user's private temporary folder. No trace when it cannot
// be made.
file_owner open_checksum_trace(std::string& path)
{
    try {
        path = private_temp_dir() + checksum_trace_name;
    } catch (const Exception&) {
        // The path is emptied on each failure, so a non-empty path means a trace file was really
        // opened.
        path.clear();
        return nullptr;
    }
    // O_NOFOLLOW makes the open fail when the fixed name is a symbolic link, and O_TRUNC drops the
    // trace of an earlier run. Mode 0600 lets only the user read a newly created file, which holds
    // document text.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    file_owner file(fd >= 0 ? ::fdopen(fd, "w") : nullptr);
    if (!file) {
        // A failed fdopen leaves the descriptor open, so it is closed by hand here. After a
        // successful one the stream owns it and fclose closes both.
        if (fd >= 0)
            ::close(fd);
        path.clear();
    }
    return file;
}

// The number written is the running checksum after this text, so the first line that differs
// between two traces shows where two documents part.
void trace_line(std::FILE* trace, std::string_view text, std::uint16_t crc)
{
    if (!trace)
        return;
    std::fwrite(text.data(), 1, text.size(), trace);
    std::fprintf(trace, " %04x\n", static_cast<unsigned>(crc));
}

}  // namespace

// Out of line: the owners of a save's files are complete types only here.
Tgendb::Tgendb() = default;

Tgendb::~Tgendb()
{
    // Drops the global references only. The tables are not deleted here, since the list merely
    // points at them.
    forget_document(this);
}

// Default operations.

bool Tgendb::check_database()
{
    // Edits still open in the current table are committed first; if that is refused, no table is
    // checked.
    if (current_table && !current_table->commit_edits())
        return false;
    // The cell pass covers all tables before any table's own check starts, so check() runs only
    // once the cells of the whole document have passed. Either pass stops at the first table that
    // fails.
    for (int i = 0; i < table_count; ++i)
        if (!tables[static_cast<std::size_t>(i)]->check_cells())
            return false;
    for (int i = 0; i < table_count; ++i)
        if (!tables[static_cast<std::size_t>(i)]->check())
            return false;
    return true;
}

bool Tgendb::check_op_logic()
{
    // A kind of document without operating logic has nothing to check; the
    // command says so rather than doing nothing.
    show_error(not_available_text);
    return true;
}

std::string Tgendb::get_system_name()
{
    return {};
}

void Tgendb::file_name_changed()
{
    if (window)
        window->update_caption();
}

int Tgendb::get_id(int id)
{
    return id;
}

void Tgendb::show_table_position(Tbase_table& table, int col, int row, int selection_start, int selection_length)
{
    if (window)
        window->show_table_position(table, col, row, selection_start, selection_length);
}

void Tgendb::set_modified(bool value)
{
    // The flag is set before the caption is refreshed, so a caption that shows the modified state
    // sees the new value.
    modified = value;
    file_name_changed();
}

void Tgendb::print_labels()
{
    show_error(not_available_text);
}

int Tgendb::choose_pdf_content()
{
    return 0;
}

bool Tgendb::hook_14()
{
    return false;
}

bool Tgendb::load_from_file(const std::string& path, bool import)
{
    show_error("This kind of document cannot read " + path);
    return false;
}

bool Tgendb::export_json(int /*destination*/)
{
    return true;
}

void Tgendb::reserved_18() {}

std::vector<Tdocument_command> Tgendb::check_menu_commands()
{
    return {};
}

std::vector<Tdocument_command> Tgendb::edit_menu_commands()
{
    return {};
}

void Tgendb::transfer_to_from_panel()
{
    show_error(not_available_text);
}

void Tgendb::simulate()
{
    ui().message_box("Sorry, this panel type does not have simulation (yet)", program_name, 0);
}

Tbase_table* Tgendb::get_default_text_table()
{
    for (int i = 0; i < table_count; ++i)
        if (tables[static_cast<std::size_t>(i)]->text_control)
            return tables[static_cast<std::size_t>(i)];
    return nullptr;
}

std::vector<std::string> Tgendb::get_list_21()
{
    return {};
}

bool Tgendb::hook_22()
{
    return false;
}

bool Tgendb::hook_23()
{
    return false;
}

int Tgendb::hook_24()
{
    return 0;
}

void Tgendb::hook_25(int mode, int unused) {}

void Tgendb::hook_26(int mode, int unused) {}

void Tgendb::hook_27(int count, const char* bytes) {}

int Tgendb::terminal_baud_rate()
{
    return 0;
}

std::pair<std::uint32_t, int> Tgendb::dump_tables()
{
    file_owner trace;
    // Cleared even without Shift, so the path of an earlier trace does not outlast this run.
    checksum_trace_path.clear();
    if (ui().shift_key_down())
        trace = open_checksum_trace(checksum_trace_path);
    if (current_table)
        current_table->update_links();

    // One running value passes through all tables, so their order matters. Table titles go to the
    // trace only and do not affect the sum.
    std::uint16_t crc = 0;
    for (int i = 0; i < table_count; ++i) {
        Tbase_table& table = *tables[static_cast<std::size_t>(i)];
        if (trace)
            std::fprintf(trace.get(), "***Table %s\n", table.get_title().c_str());
        if (table.text_control) {
            for (const std::string& line : table.text_control->lines()) {
                // Empty lines, like empty cells below, are left out of both sum and trace, so
                // adding blank lines leaves the checksum unchanged.
                if (line.empty())
                    continue;
                crc = crc16_update(line.data(), line.size(), crc);
                trace_line(trace.get(), line, crc);
            }
            continue;
        }
        const int rows = table.get_row_count();
        const int cols = table.get_column_count();
        for (int r = 0; r < rows; ++r) {
            // Rows the table reports as out of view do not count, so the checksum depends on the
            // view as well as on the stored rows.
            if (!table.is_row_in_view(r))
                continue;
            for (int c = 0; c < cols; ++c) {
                const std::string text = table.get_editable_cell_text(c, r);
                if (text.empty())
                    continue;
                crc = crc16_update(text.data(), text.size(), crc);
                // The sum has already taken the real text; stars replace it only in the trace, so
                // a password column still affects the checksum.
                if (trace)
                    trace_line(trace.get(), (table.get_column_flags(c) & cf_password) ? password_stars(text) : text, crc);
            }
        }
    }
    return {crc, 16};
}

bool Tgendb::report_unknown_table(const std::string& element_name)
{
    return true;
}

int Tgendb::hook_31()
{
    return 0;
}

void Tgendb::show_table_help()
{
    show_help(current_table ? current_table->get_identifier() : std::string(), type_name);
}

void Tgendb::show_terminal_help()
{
    show_help(terminal_window_help);
}

void Tgendb::hook_34() {}

bool Tgendb::hook_35()
{
    return false;
}

void Tgendb::hook_36() {}

// Tables.

void Tgendb::register_table(Tbase_table& table)
{
    // One slot is reserved for the closing null: with max_tables at 100, the 99th table goes to
    // index 98 and the null to index 99. The check comes before any change, so a refused table
    // leaves the list as it was.
    if (table_count >= max_tables - 1) {
        std::string message = "A document holds at most ";
        append_int(message, max_tables - 1);
        message += " tables";
        throw Exception(message);
    }
    tables[static_cast<std::size_t>(table_count)] = &table;
    ++table_count;
    tables[static_cast<std::size_t>(table_count)] = nullptr;
    table.document = this;
}

// The load frame.

Tfile_version Tfile_version::of_text(std::string_view text)
{
    int numbers[3] = {};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int& number : numbers) {
        const auto [stop, error] = std::from_chars(at, end, number);
        // from_chars accepts a minus sign, so negatives are turned away here: "1.-2.3" becomes
        // 1.0.0. A number too large for int also ends the reading with 0.
        if (error != std::errc() || number < 0) {
            number = 0;
            break;
        }
        // The end is tested before the character is read, because a string_view need not be
        // followed by a terminator.
        if (stop == end || *stop != '.')
            break;
        at = stop + 1;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

std::string Tfile_version::text() const
{
    std::string text;
    append_int(text, major);
    text += '.';
    append_int(text, minor);
    text += '.';
    append_int(text, revision);
    return text;
}

void Tgendb::note_left_out()
{
    // Stays set until the next begin_load, so end_load can add its warning about saving.
    load_left_out = true;
    modified = true;
}

void Tgendb::begin_load()
{
    load_start_ms = program_clock().tick_count_ms();
    load_left_out = false;
    // Back to 0.0.0, so that a file naming no version is not judged by the version of the file
    // read before it.
    file_version = {};
    results_clear();
}

void Tgendb::end_load()
{
    if (window)
        window->update_table_selector();
    if (current_table)
        current_table->refresh_grid();
    if (has_switch("/diags")) {
        // Unsigned subtraction stays right when the tick count wraps once between start and end.
        const std::uint32_t elapsed = program_clock().tick_count_ms() - load_start_ms;
        ui().message_box("Load Time " + int_to_text(elapsed), program_name, 0);
    }
    // Without remarks there is nothing to tell. With the /pdf: switch the remarks stay in the list
    // and neither the message nor the Results window is brought up.
    if (results_line_count() < 1 || switch_value("/pdf:"))
        return;
    // The message names the file; the lines that name each table, row and
    // value follow on the next screen, as it says.
    std::string message = file_name.empty() ? std::string() : file_name + "\n";
    // Only a file that names another version is said to come from one.
    const Tfile_version mine = Tfile_version::of_text(program_version);
    // A file that names no version, or the same first three numbers as this program, gets the
    // plain message below.
    if (file_version.known() && file_version != mine) {
        message += "This file contains unexpected data, it is from a different version of ";
        message += program_name;
        message += " (Version " + file_version.text() + "; this is Version " + mine.text() + ")";
        message += "\nThe file contains features not supported by your version of ";
        message += program_name;
        message +=
            ".\nMore details will follow on the next screen if an upgrade is being done.\n"
            "Otherwise try the latest version to implement all the features included in the file.";
    } else {
        message += "This file contains data that ";
        message += program_name;
        message += " could not read.\nThe details follow on the next screen.";
    }
    if (load_left_out)
        message +=
            "\nWhat could not be read is left out: the document is marked as changed, and saving it "
            "saves it without that.";
    show_error(message);
    results_show();
}

// The compare report of two text tables.

void Tgendb::compare_report(const std::vector<std::string>& mine, const std::vector<std::string>& other)
{
    const auto report = [](const char* heading, const std::vector<std::string>& lines, std::size_t from,
                           std::size_t to) {
        // An empty range writes nothing, not even its heading.
        if (from >= to)
            return;
        results_add_line(heading);
        std::string line;
        for (std::size_t i = from; i < to; ++i) {
            line.assign("   ");
            line += lines[i];
            results_add_line(line);
        }
    };
    const std::size_t size_a = mine.size();
    const std::size_t size_b = other.size();
    std::size_t a = 0;
    std::size_t b = 0;
    while (true) {
        // Equal lines are passed over in step; what follows starts at the first difference or at
        // the end of one text.
        while (a < size_a && b < size_b && mine[a] == other[b]) {
            ++a;
            ++b;
        }
        if (a >= size_a && b >= size_b)
            return;
        // The nearest point where the texts agree again: the fewest lines
        // skipped in both, then the fewest added. One-character lines (blank
        // lines, lone braces) are too common to resynchronise on.
        const std::size_t left = (size_a - a) + (size_b - b);
        // d is the number of lines skipped in both texts together, j of them in mine and d - j in
        // other. With mine "aa", "xx", "bb" and other "aa", "bb", the search starts at a = 1, b =
        // 1 and matches at d = 1, j = 1: "xx" is reported as added and nothing as deleted.
        std::size_t d = 1;
        std::size_t j = 0;
        bool found = false;
        for (; d <= left; ++d) {
            for (j = 0; j <= d && !found; ++j)
                found = a + j < size_a && b + d - j < size_b && mine[a + j].size() > 1 &&
                        mine[a + j] == other[b + d - j];
            if (found) {
                // The inner loop's ++j ran once more after the match, so it is taken back.
                --j;
                break;
            }
        }
        // The texts never agree again, so all that remains of both is reported and the comparison
        // ends.
        if (!found) {
            report("Added...", mine, a, size_a);
            report("Deleted...", other, b, size_b);
            return;
        }
        report("Added...", mine, a, a + j);
        report("Deleted...", other, b, b + d - j);
        // The extra 1 steps past the matching line itself, so each round moves forward in both
        // texts and the loop must end.
        a += j + 1;
        b += d - j + 1;
    }
}

int get_zip_compression()
{
    return compress_files ? 8 : 0;
}

}  // namespace zk46
