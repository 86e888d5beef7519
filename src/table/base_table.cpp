/*
 * Supplies the default behaviour of a table: its layout, cell access, and the answers the grid,
 * editing, saving and printing ask for. set_layout comes first; it sizes the per-row and
 * per-column state and fills the column cache with types, flags and storage kinds, which later
 * queries draw on. Locks, defaults and key columns then decide together which cells can be edited,
 * how they are coloured and what is saved. Many methods are neutral answers that ignore their
 * parameters, and several pass the question to a sibling, so a different answer in one place can
 * change others.
 */
#include "table/base_table.h"

#include "platform/exception.h"
#include "util/int_text.h"
#include "util/range_errors.h"
#include "table/keys.h"

#include <algorithm>

namespace zk46 {

bool ignore_profile_locks = false;

Tbase_table::~Tbase_table() = default;

// Layout and cell access.

void Tbase_table::set_layout(std::span<const column_def> definitions)
{
    const int rows = get_row_count();
    // A text table has no rows: it keeps no per-row state, keys or defaults.
    if (rows < 1)
        return;
    // An empty span means laying out again with the definitions already held, for instance after
    // the row count changed.
    const bool definitions_given = !definitions.empty();
    if (definitions_given)
        columns = definitions;

    // Display order goes back to the model's order on each layout, while rows that were already
    // there keep their collapsed state; false is given to added rows only.
    display_order.resize(static_cast<std::size_t>(rows));
    collapsed.resize(static_cast<std::size_t>(rows), false);
    for (int i = 0; i < rows; ++i)
        display_order[i] = i;

    // The cache is rebuilt before the defaults are set, so that questions about column types or
    // flags asked on the way get answers for the new layout.
    refresh_column_cache();
    set_default_values(!definitions_given);
    display_row_count = rows;
    active_row_count = rows;

    const int cols = get_column_count();
    const auto col_total = static_cast<std::size_t>(cols);
    column_order.resize(col_total);
    user_widths.resize(col_total);
    column_keys.resize(col_total);
    for (int c = 0; c < cols; ++c) {
        column_order[c] = c;
        std::string key = make_key(get_column_header(c));
        // A header that yields no key gets one from its index, counted from 0: the third column
        // becomes C2.
        if (key.empty()) {
            key = 'C';
            append_int(key, c);
        }
        column_keys[c] = std::move(key);
    }
}

void Tbase_table::refresh_column_cache()
{
    column_cache.clear();
    // Reset before any column is asked, so that no lock column of the previous layout is used
    // during the rebuild. A table that does not keep its cell rules per layout leaves with this
    // value.
    lock_column_cache = ask_each_store;
    const int cols = get_column_count();
    // A negative count would turn into a huge size in the cast, so it is raised to 0.
    column_cache.reserve(static_cast<std::size_t>(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c)
        column_cache.push_back(ask_column_info(c));
    // The cell block may have been made for a different number of columns than the table now has;
    // the smaller number keeps both the block and the cache within bounds.
    cell_block.laid_out_columns = std::min(cell_block.columns, column_cache.size());
    if (!keeps_cell_rules_per_layout())
        return;
    // Asked once the types and flags are in, which the limits may be answered from.
    for (int c = 0; c < cols; ++c)
        column_cache[static_cast<std::size_t>(c)].text_limit = get_max_value(c, -1);
    lock_column_cache = get_lock_column();
}

Tcell& Tbase_table::find_cell(int col, int row)
{
    // A negative column becomes a huge number in the cast and fails the first test, so valid
    // cached columns pass with one comparison. The column count is asked only when that test
    // fails, which lets through a column that exists but is not cached.
    if (static_cast<std::size_t>(col) >= column_cache.size() && (col < 0 || col >= get_column_count()))
        throw_column_range_error(col);
    Tcell* cells = get_row(row);
    if (!cells)
        throw_no_cells_error(row);
    return cells[col];
}

Tbase_table::Tcolumn_info Tbase_table::ask_column_info(int col)
{
    Tcolumn_info info;
    info.type = get_column_type(col);
    info.flags = get_column_flags(col);
    // The storage kind is worked out from both type and flags, so it has to follow them.
    info.storage = storage_type(info.type, info.flags);
    return info;
}

// The lead-in must bring its own trailing space, as the number is appended directly: "Row " and 12
// give "Row 12 of " followed by the title.
std::string Tbase_table::place_text(std::string_view what, int index)
{
    std::string text(what);
    append_int(text, index);
    text += " of ";
    text += get_title();
    return text;
}

void Tbase_table::throw_row_range_error(int row)
{
    throw TableRangeErrorException(place_text("Attempt to access row ", row));
}

// Callers go straight on to index with the column after this call, so it must not return.
void Tbase_table::throw_column_range_error(int col)
{
    throw TableRangeErrorException(place_text("Attempt to access column ", col));
}

// A plain Exception and not a range error: the row was looked up, but has no stored cells to
// return.
void Tbase_table::throw_no_cells_error(int row)
{
    throw Exception(place_text("Row ", row) + " keeps no cells");
}

const column_def& Tbase_table::column_definition(int col)
{
    // The sign is tested before the cast. A table without definitions fails here for every column,
    // so it has to answer type, flags, name and width itself.
    if (col < 0 || static_cast<std::size_t>(col) >= columns.size())
        throw_column_range_error(col);
    return columns[static_cast<std::size_t>(col)];
}

// Needs an attached grid. The grid's column is a display position, which logical_column turns into
// the model's column.
int Tbase_table::current_model_column()
{
    return logical_column(grid->col());
}

int Tbase_table::current_model_row()
{
    // Grid rows count from 1 here, display_order from 0: grid row 3 shows the model row in
    // display_order[2].
    return display_order[grid->row() - 1];
}

// Column definitions.

std::string Tbase_table::get_name()
{
    return get_title();
}

std::string Tbase_table::get_menu_caption()
{
    // The ampersand makes the first letter of the title the menu's access key.
    std::string caption = "&";
    caption += get_title();
    return caption;
}

int Tbase_table::get_column_type(int col)
{
    return column_definition(col).type;
}

std::uint32_t Tbase_table::get_column_flags(int col)
{
    return column_definition(col).flags;
}

int Tbase_table::get_max_value(int col, int row)
{
    // The limit is kept inside the column's flags and masked out of them, so it holds for the
    // whole column and the row plays no part.
    return static_cast<int>(column_info(col).flags & cf_limit_mask);
}

int Tbase_table::get_min_value(int col, int row)
{
    const Tcolumn_info info = column_info(col);
    // A string column with a list starts at 1; other columns start at 0.
    return (info.type == ft_string && (info.flags & cf_list)) ? 1 : 0;
}

std::string Tbase_table::get_column_name(int col)
{
    const char* name = column_definition(col).name;
    // A definition may leave its name null, and a std::string must not be built from a null
    // pointer.
    return name ? name : "";
}

std::string Tbase_table::get_column_header(int col)
{
    // set_layout makes the column keys from this text, so a changed header also changes the key.
    return get_column_name(col);
}

std::string Tbase_table::convert_loaded_value(int col, std::string text)
{
    return text;
}

const char* Tbase_table::get_group_heading(int col)
{
    return column_definition(col).group;
}

const char* Tbase_table::get_json_group(int col)
{
    // Follows the displayed heading, so a table that changes its heading changes the JSON group as
    // well unless it answers here too.
    return get_group_heading(col);
}

int Tbase_table::get_column_width(int col)
{
    const int width = column_definition(col).width;
    // Width 0 in a definition means none was given, and the type decides: 43 for an integer, 32
    // for a bool, 64 for the rest.
    if (width != 0)
        return width;
    switch (get_column_type(col)) {
    case ft_int:
        return 43;
    case ft_bool:
        return 32;
    default:
        return 64;
    }
}

int Tbase_table::get_form_width(int col)
{
    return column_definition(col).form_width;
}

bool Tbase_table::stretch_columns()
{
    return true;
}

// Tabs and sub-rows.

int Tbase_table::get_tab_count()
{
    return 0;
}

std::string Tbase_table::get_tab_caption(int tab)
{
    return {};
}

std::string Tbase_table::get_tab_hint(int tab)
{
    return {};
}

bool Tbase_table::is_in_tab(int tab, int index)
{
    return true;
}

Tbase_table::Trow_span Tbase_table::get_tab_rows(int tab)
{
    return {0, get_row_count()};
}

bool Tbase_table::has_subrows(int row)
{
    return false;
}

bool Tbase_table::is_collapsed(int row)
{
    // has_subrows comes first, so a plain row is neither collapsed nor expanded; is_expanded is
    // not simply the opposite of this.
    return has_subrows(row) && collapsed[row];
}

bool Tbase_table::is_expanded(int row)
{
    return has_subrows(row) && !collapsed[row];
}

bool Tbase_table::is_row_hidden(int row)
{
    return false;
}

bool Tbase_table::row_has_data(int row)
{
    const int key_col = get_key_column();
    // In a keyed table the key alone decides: a row with a key and nothing but default values has
    // data, though is_row_used may deny it.
    if (key_col >= 0)
        return !get_cell_text(key_col, row).empty();
    return is_row_used(row);
}

int Tbase_table::get_subrow_index(int row)
{
    return 0;
}

int Tbase_table::get_collapsed_subrow_count(int row)
{
    return 0;
}

// Grid, display order and editing.

void Tbase_table::set_grid(Tgrid_view* new_grid)
{
    // Null is allowed and detaches the grid; refresh_grid and store_typed_text then do nothing.
    grid = new_grid;
}

int Tbase_table::get_list_entry_limit(int col)
{
    return 0;
}

int Tbase_table::get_list_value_limit(int col)
{
    return -1;
}

std::string Tbase_table::get_cell_save_text(int col, int row)
{
    return get_cell_text(col, row);
}

void Tbase_table::on_cell_changed(int col, int row) {}

void Tbase_table::on_cell_edit_done(int col, int row) {}

void Tbase_table::refresh_grid()
{
    if (grid)
        grid->invalidate_all();
}

int Tbase_table::on_cell_double_click(int col, int row)
{
    return row;
}

const char* const* Tbase_table::add_popup_items(int display_col, int display_row)
{
    return nullptr;
}

void Tbase_table::on_custom_popup_command(int col, int row, const std::string& caption) {}

bool Tbase_table::is_row_in_view(int row)
{
    return true;
}

void Tbase_table::clear_cell(int col, int row)
{
    // The qualified call holds to the lock test below, even in a table that has its own
    // is_cell_clearable.
    if (!Tbase_table::is_cell_clearable(col, row))
        return;
    edit_cell_text("", col, row);
}

bool Tbase_table::is_cell_clearable(int col, int row)
{
    return get_cell_lock(col, row) == lock_editable;
}

// The bytes carry no closing zero; paste_cell takes the length from its span in the same way.
Tclipboard_cell Tbase_table::copy_cell(int col, int row)
{
    // A row kept as cells copies the model's own text, whatever the table shows.
    const std::string text = get_row(row) ? Tbase_table::get_cell_text(col, row) : get_cell_text(col, row);
    return {Eclipboard_type::text, std::vector<std::uint8_t>(text.begin(), text.end())};
}

bool Tbase_table::accepts_clipboard_format(int col, Eclipboard_type type)
{
    return type == Eclipboard_type::text;
}

bool Tbase_table::paste_cell(int col, int row, Eclipboard_type type, std::span<const std::uint8_t> bytes)
{
    // False says that the format is not handled, which differs from a locked cell, where the
    // answer is true although nothing is stored.
    if (type != Eclipboard_type::text)
        return false;
    // A locked cell keeps its value; the paste goes on with the next cell.
    if (get_cell_lock(col, row) != lock_editable)
        return true;
    edit_cell_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), col, row);
    return true;
}

int Tbase_table::get_paste_column(Eclipboard_type type, int col)
{
    return col;
}

void Tbase_table::set_display_row_count(int count)
{
    display_row_count = count;
}

int Tbase_table::get_display_row_count()
{
    return display_row_count;
}

int Tbase_table::hook_75(int x)
{
    return x;
}

void Tbase_table::on_selection_changed(int new_col, int new_row, int old_col, int old_row) {}

int Tbase_table::get_row_height(int which)
{
    return 27;
}

int Tbase_table::get_table_state()
{
    return table_normal;
}

int Tbase_table::is_value_unavailable(int col, int row, int value)
{
    return 0;
}

int Tbase_table::get_active_row_count()
{
    return active_row_count;
}

void Tbase_table::set_active_row_count(int count)
{
    // Repeating the current count leaves the view alone. A new count resets the displayed rows to
    // that count and shows them all again.
    if (count == active_row_count)
        return;
    active_row_count = count;
    set_display_row_count(count);
    show_all_rows();
}

bool Tbase_table::can_insert_rows()
{
    // The column count is tested first because asking the flags of column 0 fails in a table
    // without columns. A key in the first column prevents inserting but not deleting.
    const bool keyed_first_column = get_column_count() > 0 && (get_column_flags(0) & cf_key);
    return !keyed_first_column && get_row_count() > 1;
}

bool Tbase_table::can_delete_rows()
{
    return get_row_count() > 1;
}

bool Tbase_table::is_shown_in_basic_mode()
{
    return true;
}

Tbase_table* Tbase_table::get_related_table(int col, int row, int* kind)
{
    return nullptr;
}

Tbase_table* Tbase_table::get_related_row(int col, int row, int& related_row)
{
    // Passes null for the kind, so a get_related_table of another table must accept that. With no
    // related table the row is -1.
    Tbase_table* related = get_related_table(col, row, nullptr);
    related_row = related ? related->find_row_by_key_text(get_cell_text(col, row)) : -1;
    return related;
}

std::optional<Tcolour> Tbase_table::hook_140(int row)
{
    return std::nullopt;
}

bool Tbase_table::is_tab_shown_in_basic_mode(int col)
{
    return true;
}

bool Tbase_table::is_tab_enabled(int col)
{
    return true;
}

bool Tbase_table::uses_click_editing()
{
    return false;
}

Tbase_table* Tbase_table::hook_122()
{
    return this;
}

bool Tbase_table::is_read_only(int col, int row)
{
    return false;
}

std::string Tbase_table::get_row_header_text(int, int)
{
    return {};
}

std::string Tbase_table::get_extra_xml_attributes(int row)
{
    return {};
}

// Checking.

void Tbase_table::store_typed_text()
{
    if (grid)
        grid->commit_editor();
}

bool Tbase_table::commit_edits()
{
    // Text still in the editor has to reach the cell first, or the check would judge the old
    // value. A failed check returns before the links are updated.
    store_typed_text();
    // A table being left may skip its cell check when it asks for none.
    if (!(selecting && !needs_cell_check()) && !check_cells())
        return false;
    update_links();
    return true;
}

void Tbase_table::update_links() {}

bool Tbase_table::check()
{
    return true;
}

std::string Tbase_table::validate_cell(int col, int row)
{
    return {};
}

bool Tbase_table::is_column_checked_as_stored(int col)
{
    return false;
}

std::string Tbase_table::get_carried_text(int col, int row)
{
    return get_cell_text(col, row);
}

bool Tbase_table::set_carried_text(std::string_view text, int col, int row)
{
    return set_cell_text(text, col, row);
}

bool Tbase_table::needs_cell_check()
{
    return true;
}

// Colours.

Tcolour Tbase_table::get_cell_colour(int col, int row, int lock)
{
    Tcolour colour;
    // The order ranks the reasons. Key, not-applicable and read-only locks are tested before
    // validity, so a bad value does not turn such a cell red, while a profile-locked cell does
    // turn red. adjust_cell_colour has the last word in each case.
    if (lock == lock_key)
        colour = clr_button_face;
    else if (lock == lock_not_applicable)
        colour = get_shaded_colour(col, row);
    else if (lock == lock_read_only)
        colour = clr_light_yellow;
    else if (!is_cell_valid(col, row))
        colour = clr_red;
    else if (lock == lock_profile)
        colour = clr_light_yellow;
    else
        colour = get_cell_background(col, row);
    return adjust_cell_colour(colour, col, row, lock);
}

Tcolour Tbase_table::get_cell_background(int col, int row)
{
    return clr_window;
}

Tcolour Tbase_table::adjust_cell_colour(Tcolour colour, int col, int row, int lock)
{
    return colour;
}

Tcolour Tbase_table::hook_94(int col, int row)
{
    return 0;
}

Tcolour Tbase_table::get_shaded_colour(int col, int row)
{
    return clr_button_shadow;
}

// What is saved and printed.

bool Tbase_table::is_cell_saved(int col, int row)
{
    if (column_info(col).flags & cf_key)
        return true;
    // A table of a single row saves its cells even when they are locked, zero or empty.
    if (get_row_count() == 1)
        return true;
    const int lock = get_cell_lock(col, row);
    if (lock == lock_read_only || lock == lock_not_applicable)
        return false;
    switch (storage_type(col)) {
    case ft_int:
    case ft_choice:
    case ft_bool:
        // A 0 is left out only if the default is 0 too. With a default of 5 it has to be saved, or
        // the cleared value would be lost among the defaults; a value equal to a default of 5 is
        // saved as well.
        return get_cell_value(col, row) != 0 || get_default_value(col, row) != 0;
    case ft_string:
        // The model's own text, read in place: asked for every cell of a save.
        return !get_cell(col, row).text.empty();
    default:
        return false;
    }
}

bool Tbase_table::is_row_saved(int row)
{
    const int cols = get_column_count();
    for (int c = 0; c < cols; ++c) {
        // A key does not make a row worth saving by itself.
        if ((column_info(c).flags & cf_key) || !is_cell_saved(c, row))
            continue;
        // Numbers must differ from their default here: 5 with a default of 5 passes is_cell_saved
        // but does not save the row. A string that passed is enough, and in a single-row table
        // that includes an empty one.
        if (storage_type(c) == ft_string || get_cell_value(c, row) != get_default_value(c, row))
            return true;
    }
    return false;
}

bool Tbase_table::is_saved()
{
    return true;
}

bool Tbase_table::is_cell_used(int col, int row)
{
    switch (storage_type(col)) {
    case ft_int:
    case ft_choice:
        return get_cell_value(col, row) != get_default_value(col, row);
    case ft_bool:
        // The default is not considered for a bool: one that is on counts as used even if on is
        // its default, and one switched off does not.
        return get_cell_value(col, row) != 0;
    case ft_string:
        return !get_cell_text(col, row).empty();
    default:
        return false;
    }
}

bool Tbase_table::is_row_used(int row)
{
    const int key_col = get_key_column();
    // An empty key makes the row unused, whatever its other cells hold.
    if (key_col >= 0 && get_cell_text(key_col, row).empty())
        return false;
    const int cols = get_column_count();
    for (int c = 0; c < cols; ++c) {
        if (get_column_flags(c) & cf_key)
            continue;
        // Values left in cells that do not apply are ignored. Read-only cells still count here,
        // although is_cell_saved leaves them out in tables of several rows.
        if (get_cell_lock(c, row) != lock_not_applicable && is_cell_used(c, row))
            return true;
    }
    return false;
}

bool Tbase_table::print_scale_to_fit()
{
    return true;
}

bool Tbase_table::print_in_column_groups()
{
    return false;
}

bool Tbase_table::include_in_print(int choice)
{
    return true;
}

// A column 64 wide prints at 768, or at 1536 when it carries folded columns.
int Tbase_table::print_column_width(int col)
{
    // A column that carries the folded columns after it prints twice as wide.
    return get_column_width(col) * (absorbs_next_column(col) ? 24 : 12);
}

bool Tbase_table::skip_print_column(int col)
{
    return false;
}

Tcolour Tbase_table::print_cell_colour(int col, int row)
{
    return clr_white;
}

bool Tbase_table::prefers_form_print()
{
    return false;
}

bool Tbase_table::print_tabs_separately()
{
    return false;
}

// Both tests are needed: the same flag on a column that is not a string does not keep it off the
// page.
bool Tbase_table::is_column_printable(int col)
{
    // Link columns only lead to another table; they say nothing on paper.
    return !(get_column_type(col) == ft_string && (get_column_flags(col) & cf_none));
}

}  // namespace zk46
