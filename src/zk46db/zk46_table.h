#pragma once

#include "platform/exception.h"
#include "table/base_table.h"
#include "table/modification_record.h"
#include "util/vec.h"

#include <span>
#include <string>
#include <string_view>

namespace zk46 {

class Tzk46db;

// Without the blanks and control characters around it: how names, file names
// and "is this cell in use" are judged.
[[nodiscard]] std::string_view trimmed(std::string_view text);

// A table check that failed on one cell: the check pass shows the message and
// moves the document window to the cell.
class Tzk46_check_error : public Exception {
public:
    Tzk46_check_error(const std::string& message, int column, int row, Tbase_table* table)
        : Exception(message), column(column), row(row), table(table)
    {
    }

    [[nodiscard]] std::string message() const { return what(); }

    int column = 0;
    // 0 for one-row tables.
    int row = 0;
    Tbase_table* table = nullptr;
};

// The print choices of the PDF question, in the order it offers them.
enum : int {
    print_all = 0,
    print_all_without_phasing = 1,
    print_phasing_only = 2,
};

// Base of the panel configuration tables: the owning document, the print rule
// and the check errors they share.
class Tzk46_table : public Tbase_table {
public:
    bool include_in_print(int choice) override;
    // Every panel table answers its lock column and text limits per column.
    bool keeps_cell_rules_per_layout() override { return true; }

    // Formats the message with printf conventions and throws the check error.
    [[noreturn]] void throw_check_error(int col, int row, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    [[noreturn]] void throw_check_error_text(int col, int row, const std::string& text);
    // Fails the check on the cell, naming the item, when the column refuses
    // it: a check meets such an item only when the cell check was waved past.
    void check_item(int col, int row, const Tcell_item& item);
    void check_item(int col, int row, const Tcell_item_view& item);

    // The system's "Number of inputs on Paging Consoles": whether console
    // (from 1) has at least input inputs, and the inputs of all consoles.
    bool paging_console_has_input(int console, int input);
    // The same answer from the inputs of each console, read once by a caller that asks many times.
    static bool console_has_input(const std::vector<int>& inputs, int console, int input);
    std::vector<int> paging_console_inputs();
    int total_paging_console_inputs();

    // The document; set when the document lists its tables.
    Tzk46db* db = nullptr;
};

// A table that keeps its rows as one block of cells, row after row, sized
// once by the constructor. Its row count, column count and title are those of
// the catalogue. A derived constructor numbers its rows, then calls lay_out
// (the defaults then come from its own overrides), then sets its initial values.
class Tzk46_cell_table : public Tzk46_table {
public:
    // How a row index outside the table is reported: as the checked vector
    // does, or as the table range error that names the table.
    enum class Tstorage { vector, fixed_array };

    Tcell* get_row(int row) override;
    int get_row_count() override { return row_total; }
    int get_column_count() override { return column_total; }
    std::string get_title() override { return title; }

    // The cell, with the row's range checked as get_row does.
    Tcell& cell(int col, int row) { return row_cells(row)[col]; }
    int value(int col, int row) { return cell(col, row).value; }

protected:
    Tzk46_cell_table(const char* title, std::span<const column_def> definitions, int rows, Tstorage storage);
    // Builds the display state, column keys and defaults from the definitions.
    void lay_out() { set_layout(definitions); }
    // Writes first + row into the column of every row.
    void number_rows(int col, int first);
    // A card or module fitted or taken out by the user (not while loading or
    // pasting): its points show or go at once.
    void show_points(int card_row, bool fitted);
    // True while a store is an edit (typed, chosen, pasted, filled), not a
    // load or an undo, which bring their own values for every cell.
    bool is_edit();
    // A cell that follows an edit of another (a card's default profile):
    // stored, and its old text kept in the same undo step.
    void set_linked_text(std::string_view text, int col, int row);
    // Cells of the rows from first_col on back to their defaults, as
    // reset_cells does, each change kept in the same undo step as the edit
    // that asked for it. Nothing while loading.
    void reset_rows(int first_row, int last_row, int first_col);

private:
    const char* title;
    std::span<const column_def> definitions;
    int row_total;
    int column_total;
    Tstorage storage;
    vec<Tcell> cells;
};

// A table of text lines (a script or the notes): no rows or columns of its own.
class Tzk46_text_table : public Tzk46_table {
public:
    explicit Tzk46_text_table(const char* title);

    Tcell* get_row(int row) override;
    int get_row_count() override { return 0; }
    int get_column_count() override { return 0; }
    std::string get_title() override { return title; }

private:
    const char* title;
};

// The document's change log, with the panel tables' print rule.
class Tzk46_modification_record : public Tmodification_record {
public:
    bool include_in_print(int choice) override;
};

}  // namespace zk46
