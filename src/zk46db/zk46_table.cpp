/*
 * Gives the panel tables their shared behaviour: the print rule, check errors that carry the
 * failing cell, and a block of cells with edits that can be undone. Failed checks travel as a
 * thrown Tzk46_check_error. Cell access goes through get_row, which checks the row but not the
 * column. The loading, pasting and undoing states decide whether a change shows rows or is
 * recorded for undo.
 */
#include "zk46db/zk46_table.h"

#include "table/gendb.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zk46 {

namespace {

bool printed_with_tables(int choice)
{
    return choice != print_phasing_only;
}

}  // namespace

std::string_view trimmed(std::string_view text)
{
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and being
    // trimmed where char is signed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool Tzk46_table::include_in_print(int choice)
{
    return printed_with_tables(choice);
}

void Tzk46_table::throw_check_error(int col, int row, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    // Formatting uses up a va_list, so the length is measured on a copy and args stays fresh for
    // the second pass.
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length means that formatting failed; the buffer then has room for the terminator
    // alone.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    throw Tzk46_check_error(text.data(), col, row, this);
}

void Tzk46_table::throw_check_error_text(int col, int row, const std::string& text)
{
    throw Tzk46_check_error(text, col, row, this);
}

namespace {

template <class Item>
void check_table_item(Tzk46_table& table, int col, int row, const Item& item)
{
    std::string error;
    if (table.is_subpoint_valid(col, item, &error)) [[likely]]
        return;
    std::string text = "Invalid item ";
    text += item.text;
    text += " in " + table.get_column_name(col) + ": " + error;
    table.throw_check_error_text(col, row, text);
}

}  // namespace

void Tzk46_table::check_item(int col, int row, const Tcell_item& item)
{
    check_table_item(*this, col, row, item);
}

void Tzk46_table::check_item(int col, int row, const Tcell_item_view& item)
{
    check_table_item(*this, col, row, item);
}

Tzk46_cell_table::Tzk46_cell_table(const char* title, std::span<const column_def> definitions, int rows,
                                   Tstorage storage)
    : title(title),
      definitions(definitions),
      row_total(rows),
      column_total(static_cast<int>(definitions.size())),
      storage(storage),
      cells(static_cast<std::size_t>(rows) * definitions.size())
{
    // The block points into the storage of cells, so cells must keep its size from here on.
    set_cell_block({cells.data(), cells.size()}, column_total);
}

Tcell* Tzk46_cell_table::get_row(int row)
{
    if (row < 0 || row >= row_total) {
        if (storage == Tstorage::fixed_array)
            throw_row_range_error(row);
        throw_vec_range_error(row_total, static_cast<long long>(sizeof(Tcell)) * column_total, row);
    }
    // Rows lie end to end: with 5 columns, row 2 starts at cell 10.
    return cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(column_total);
}

void Tzk46_cell_table::number_rows(int col, int first)
{
    for (int r = 0; r < row_total; ++r)
        cell(col, r).value = first + r;
}

void Tzk46_cell_table::show_points(int card_row, bool fitted)
{
    if (loading)
        return;
    // A paste walks the display order it found, as a fill does: rows opening
    // under it would take the cells meant for the rows below. A card it fits
    // shows as collapsed, so one click opens it.
    if (pasting) {
        if (fitted && has_subrows(card_row))
            collapsed[card_row] = true;
        return;
    }
    if (fitted)
        expand_row(card_row);
    else
        collapse_rows(card_row, true);
}

// A table without a document counts as being edited unless it is loading, so callers that record
// undo test document as well.
bool Tzk46_cell_table::is_edit()
{
    return !loading && !(document && document->undoing);
}

void Tzk46_cell_table::set_linked_text(std::string_view text, int col, int row)
{
    if (is_edit() && document) {
        // The old text has to be read and pushed before the store below overwrites it. An
        // unchanged text leaves no undo entry.
        const std::string old = get_cell_text(col, row);
        if (old != text)
            push_undo(old, col, row);
    }
    set_cell_text(text, col, row);
}

void Tzk46_cell_table::reset_rows(int first_row, int last_row, int first_col)
{
    if (loading)
        return;
    // During an undo the cells are still reset below, but recording that would add new entries to
    // the step being undone.
    if (document && !document->undoing) {
        for (int r = first_row; r <= last_row; ++r) {
            for (int c = first_col; c < column_total; ++c) {
                if (column_info(c).flags & (cf_read_only | cf_key))
                    continue;
                const Tcell& stored = cell(c, r);
                // A string cell is at its default when empty; other types compare the stored
                // number. Cells already at their default add nothing to the undo step.
                const bool is_default = storage_type(c) == ft_string ? stored.text.empty()
                                                                     : stored.value == get_default_value(c, r);
                if (!is_default)
                    push_undo(get_cell_text(c, r), c, r);
            }
        }
    }
    reset_cells(first_row, last_row, first_col);
}

Tzk46_text_table::Tzk46_text_table(const char* title) : title(title)
{
    text_control = std::make_unique<Ttext_buffer>();
}

Tcell* Tzk46_text_table::get_row(int row)
{
    // With no rows, every index is out of range, so any call ends in the range error.
    throw_row_range_error(row);
}

bool Tzk46_modification_record::include_in_print(int choice)
{
    return printed_with_tables(choice);
}

}  // namespace zk46
