#pragma once

#include "util/vec.h"
#include "platform/colour.h"
#include "platform/geometry.h"
#include "platform/grid_view.h"
#include "platform/text_buffer.h"
#include "table/cell_item.h"
#include "table/clipboard_item.h"
#include "table/column_def.h"
#include "table/json_fwd.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tcanvas;
class Tgendb;
class Twindow_view;
class Tjson_pretty_output;
struct Tjson_read_context;
struct Tjson_placement;

// True when the program was started with /!lk: rows of locked profiles stay
// editable. Set once at start-up.
extern bool ignore_profile_locks;

// One '*' per character of the text: what reports and traces show of a password.
[[nodiscard]] std::string password_stars(std::string_view text);

// Where typed text comes from: each stores it in its own order of steps.
enum class Tedit_source {
    grid,      // the grid's in-place editor, on closing
    form,      // a record form field, per keystroke and on leaving
    edit_box,  // the shared edit box above the grid, per keystroke
};

// A cell by model column and row.
struct Tmodel_cell {
    int col;
    int row;
};

// The table model every table of a document derives from: a rectangle of
// cells whose columns are described by static column definitions. A derived
// table owns its rows and answers where a row's cells are, how many rows and
// columns there are and what the table is called; everything else is done
// here through virtual operations that a table replaces where it differs.
//
// Operations take the column first, then the row; model rows and columns
// count from 0. Operations that take display coordinates say so: display row
// r (from 1) shows model row display_order[r - 1], display column k shows
// model column logical_column(k).
class Tbase_table {
public:
    Tbase_table() = default;
    virtual ~Tbase_table();

    Tbase_table(const Tbase_table&) = delete;
    Tbase_table& operator=(const Tbase_table&) = delete;

    // The virtual operations, in their fixed order.

    virtual void read_json_row(const json_value& object, int row);
    virtual void write_json_row(json_value& object, json_allocator& allocator, int row);
    virtual void set_default_values(bool also_clear_texts);
    // The cells of a model row, one per column in column order; null for a
    // table that keeps no cells for it (it then answers the cell operations
    // itself). A row out of range raises the table range error.
    virtual Tcell* get_row(int row) = 0;
    virtual int get_row_count() = 0;
    virtual int get_column_count() = 0;
    virtual std::string get_title() = 0;
    virtual std::string get_name();
    virtual std::string get_menu_caption();
    virtual int get_column_type(int col);
    virtual std::uint32_t get_column_flags(int col);
    // Row -1 asks about the column as a whole.
    virtual int get_max_value(int col, int row);
    virtual int get_min_value(int col, int row);
    virtual std::string get_column_name(int col);
    virtual std::string get_column_header(int col);
    virtual std::string convert_loaded_value(int col, std::string text);
    // Null when the column starts no group.
    virtual const char* get_group_heading(int col);
    virtual const char* get_json_group(int col);
    virtual void get_choices(int col, int row, vec<std::string>& choices);
    virtual std::string get_choice_list(int col, int row);
    virtual void get_column_choices(int col, int row, vec<std::string>& choices);
    // Captions and notes may be null; the base model never fills captions.
    virtual void get_cell_choices(int col, int row, vec<std::string>& choices, vec<std::string>* captions,
                                  vec<std::string>* notes);
    virtual int get_column_width(int col);
    virtual int get_form_width(int col);
    virtual bool stretch_columns();
    virtual int get_tab_count();
    virtual std::string get_tab_caption(int tab);
    virtual std::string get_tab_hint(int tab);
    virtual bool is_in_tab(int tab, int index);
    // The model rows [first, end) that hold every row of the tab, so that
    // a table with many rows per tab is not asked about all of them.
    struct Trow_span {
        int first = 0;
        int end = 0;
    };
    virtual Trow_span get_tab_rows(int tab);
    virtual void select_tab(int tab, bool show);
    virtual void set_tab(int tab, bool show);
    virtual bool has_subrows(int row);
    virtual bool is_collapsed(int row);
    virtual bool is_expanded(int row);
    virtual bool is_row_hidden(int row);
    virtual bool row_has_data(int row);
    virtual void expand_row(int row);
    // Row -1 collapses every main row.
    virtual void collapse_rows(int row, bool keep_position);
    virtual int get_subrow_index(int row);
    virtual bool is_special_value(int value, int col, int row);
    virtual void set_grid(Tgrid_view* new_grid);
    virtual void show_in_grid(bool default_widths);
    // The header row as high as the designed height or the tallest heading
    // at its column's width, whichever is more.
    void fit_header_height();
    virtual int get_cell_value(int col, int row);
    virtual std::string get_cell_text(int col, int row);
    virtual int get_list_entry_limit(int col);
    // Compared unsigned: the default -1 sets no limit.
    virtual int get_list_value_limit(int col);
    virtual std::string get_cell_save_text(int col, int row);
    virtual void write_json_cell(json_value& out, int col, int row, json_allocator& allocator);
    virtual bool set_cell_value(int value, int col, int row);
    virtual bool set_cell_text(std::string_view text, int col, int row);
    virtual bool set_cell_text_value(std::string text, int col, int row);
    virtual void read_json_cell(const json_value& value, int col, int row);
    virtual bool edit_bool_cell(int value, int col, int row);
    virtual bool edit_cell_text(std::string_view text, int col, int row);
    virtual void push_undo(std::string_view old_text, int col, int row);
    virtual void on_cell_changed(int col, int row);
    virtual void on_cell_edit_done(int col, int row);
    virtual void start_cell_edit(int display_col, int display_row, Tshift_state shift, bool clicked);
    virtual void build_popup_menu(int display_col, int display_row, Tshift_state shift);
    virtual void refresh_grid();
    virtual void on_popup_command(int index);
    virtual int on_cell_double_click(int col, int row);
    // Null-terminated captions of the table's own popup items, or null.
    virtual const char* const* add_popup_items(int display_col, int display_row);
    virtual void on_custom_popup_command(int col, int row, const std::string& caption);
    virtual bool is_row_in_view(int row);
    virtual void clear_cell(int col, int row);
    // Whether clear_cell may change the cell, so that Delete's undo step
    // records it: the editable cells, and any a table clears in its own way.
    virtual bool is_cell_clearable(int col, int row);
    virtual Tclipboard_cell copy_cell(int col, int row);
    virtual bool accepts_clipboard_format(int col, Eclipboard_type type);
    virtual bool paste_cell(int col, int row, Eclipboard_type type, std::span<const std::uint8_t> bytes);
    virtual int get_paste_column(Eclipboard_type type, int col);
    virtual void set_display_row_count(int count);
    virtual int get_display_row_count();
    virtual void filter_rows(std::string_view text, bool invert, int col);
    virtual void show_all_rows();
    virtual void show_used_rows();
    virtual int hook_75(int x);
    virtual void select_cell(int display_col, int display_row);
    // Column -1 keeps the cursor column.
    virtual void goto_cell(int col, int row, bool show_all);
    virtual void on_selection_changed(int new_col, int new_row, int old_col, int old_row);
    // Height at 96 pixels per inch of data rows (0) and the header unit (1).
    virtual int get_row_height(int which);
    virtual void draw_cell(int display_col, int display_row, const Trect& rect, Tdraw_state state, Tcanvas& canvas);
    virtual int get_cell_lock(int col, int row);
    virtual int get_table_state();
    // 0 offered, 1 shown disabled, 2 not shown.
    virtual int is_value_unavailable(int col, int row, int value);
    virtual void refresh();
    // Stores the cell text still being typed in the table's grid, then
    // checks the cells.
    virtual bool commit_edits();
    // Stores the cell text still being typed in the table's grid: anything
    // that reads the document's contents does this first.
    void store_typed_text();
    virtual void update_links();
    virtual bool check();
    virtual bool check_cells();
    virtual bool is_cell_valid(int col, int row);
    virtual std::string validate_cell(int col, int row);
    virtual Tcolour get_cell_colour(int col, int row, int lock);
    virtual Tcolour get_cell_background(int col, int row);
    virtual Tcolour adjust_cell_colour(Tcolour colour, int col, int row, int lock);
    // Text colour of a cell; 0 = the grid's text colour.
    virtual Tcolour hook_94(int col, int row);
    // Hint over a grid cell, in display coordinates: the phasing matrix names
    // the zone over each header cell.
    virtual std::string get_row_header_text(int display_col, int display_row);
    virtual bool is_cell_saved(int col, int row);
    virtual bool is_row_saved(int row);
    virtual bool is_saved();
    // Adds the table's member; its row objects name their cells by the
    // table's column keys in place, so the document is written before the
    // table's columns change or the table goes.
    virtual void write_json(json_document& document);
    // Writes the table's member straight to the output of the configuration
    // JSON, for a table whose document would be many times its text; false:
    // the table is written through write_json.
    virtual bool write_json_to(Tjson_pretty_output& output);
    virtual int find_row_by_key(std::string_view key, std::string_view second);
    virtual void read_xml_attribute(int row, std::string_view name, std::string_view value);
    virtual void read_json(const json_value& value);
    virtual int get_default_value(int col, int row);
    virtual void goto_related_table(int col, int row);
    virtual void compare_with(Tbase_table& other);
    // Other row -1: the row has no counterpart.
    virtual bool cells_differ(int col, int row, int other_row, Tbase_table& other, std::string& own_text,
                              std::string& other_text);
    virtual int get_active_row_count();
    virtual void set_active_row_count(int count);
    virtual std::string get_identifier();
    // -1: rows are numbered, not named.
    virtual int get_key_column();
    virtual int get_notes_column();
    virtual int get_applies_to_column();
    virtual int get_extra_column();
    virtual int find_row_by_key_text(std::string_view text);
    virtual int get_row_by_key(int n);
    // The "Default for" column of a profile table.
    virtual int hook_116();
    virtual int get_lock_column();
    virtual bool print_scale_to_fit();
    virtual bool print_in_column_groups();
    virtual bool include_in_print(int choice);
    virtual bool is_read_only(int col, int row);
    virtual Tbase_table* hook_122();
    virtual int compare_rows(int row_a, int row_b, int col);
    virtual bool can_insert_rows();
    virtual bool can_delete_rows();
    virtual bool is_cell_used(int col, int row);
    virtual bool is_row_used(int row);
    // Tab -1 prints the whole table.
    virtual void print(const std::string& title, int tab);
    virtual int print_column_width(int col);
    virtual bool skip_print_column(int col);
    virtual Tcolour print_cell_colour(int col, int row);
    // Sets the typed character to 0 when the column does not take it.
    virtual void filter_key(char& key, int col, int row);
    virtual std::string get_key();
    virtual Tcolour get_shaded_colour(int col, int row);
    virtual bool is_shown_in_basic_mode();
    virtual std::string get_editable_cell_text(int col, int row);
    virtual bool prefers_form_print();
    // Relation kinds: 0 the cell must name a row of the related table, 1 an
    // empty text is allowed too, 2 "None" is allowed too. Kind may be null.
    virtual Tbase_table* get_related_table(int col, int row, int* kind);
    virtual Tbase_table* get_related_row(int col, int row, int& related_row);
    // Colour of a line along the top of every cell of the row; none by default.
    virtual std::optional<Tcolour> hook_140(int row);
    virtual bool is_tab_shown_in_basic_mode(int col);
    virtual bool is_tab_enabled(int col);
    virtual bool is_column_printable(int col);
    virtual int get_collapsed_subrow_count(int row);
    // Valid until the table is laid out again.
    virtual std::string_view get_column_key(int col);
    virtual bool needs_cell_check();
    virtual std::string get_extra_xml_attributes(int row);
    virtual bool print_tabs_separately();
    virtual bool uses_click_editing();
    // Either character separates the parts of a sub-point; the first is written.
    virtual std::string get_subpoint_separators(int col);
    virtual Tpart_range get_subpoint_part_range(int col, std::string_view prefix);
    // Upper limits aligned to the last parts: with K limits and P parts, part
    // i is bounded by limit i + K - P. The limits are the table's own, kept
    // while it lives: asked for every item, they cost no allocation.
    virtual std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts);
    // True: the column writes an item's letters after its numbers.
    virtual bool get_subpoint_base(int col);
    virtual bool is_subpoint_prefix_valid(int col, std::string_view prefix);
    // True when the cell check may judge the column's cells by what is
    // stored: for every row, the table finds a cell of the column valid
    // exactly when the table model's rules find the stored cell valid, with
    // the limits, list limits, choices and related table the column answers
    // for row -1 (only is_value_unavailable may answer per row). A cell the
    // rules accept then costs the check no operation of the table; any other
    // is checked through them, so the check reports what it would anyway.
    virtual bool is_column_checked_as_stored(int col);
    // False for a column whose cells are neither shown nor saved: the check
    // passes over them.
    virtual bool is_column_in_use(int col) { return true; }
    // True while the table's own cell check has found every stored cell of
    // the column valid by the column's rules (in a walk its other checks
    // share): the generic cell check then passes over the column.
    virtual bool is_column_judged_by_table(int col) { return false; }
    // The text that moves a cell within its table (undo records, Fill Down,
    // Insert Row Above and Delete Row): stored back through set_carried_text
    // it gives the cell again exactly as it was. The display text, unless the
    // table shows the cell masked (a password shown as stars).
    virtual std::string get_carried_text(int col, int row);
    virtual bool set_carried_text(std::string_view text, int col, int row);
    // True when the lock column, and each column's text limit (what
    // get_max_value answers for row -1, the same for every row), change only
    // with a new layout or a call of refresh_column_cache: storing a cell then
    // takes them from the column cache. False: every store asks them.
    virtual bool keeps_cell_rules_per_layout() { return false; }

    // Display: layout, painting, order, tabs

    // Whether a column is shown: enabled, and in basic mode only when it shows there.
    bool is_tab_visible(int col);
    // The document window, or null while the table has none.
    Twindow_view* window_view();
    // Model row shown on a display row (from 1); -1 when no row is shown there.
    int model_row_at(int display_row);
    // Display row (from 1) that shows a model row; 0 when it is not shown.
    int display_row_of(int row);
    // Puts the grid cursor back on (cursor_col, cursor_row).
    void restore_cursor();
    // Repaints the grid row of a model row when it is shown.
    void show_row(int row);
    // The shared edit box follows the grid's current cell.
    void sync_cell_editor();
    void show_cell_in_editor(int col, int row);
    bool is_form_view_shown();
    // Grows or shrinks one grid row to the lines of its multi-line cells; true
    // when its height changed.
    bool fit_row_heights(int grid_row);
    // The grid calls this for the rows it is about to paint, so that painting
    // never changes a row's height; true when a height changed.
    bool fit_rows_before_paint(int first_grid_row, int last_grid_row);

    void sort_rows(bool descending);
    // Asks for a filter on the cursor column and applies it.
    void filter_dialog();
    void rebuild_display_order(bool reset_collapsed);
    // The window caption shows "(Sorted or Filtered)" while the flag is set.
    void set_sorted_or_filtered(bool value);
    void save_column_widths();
    void reset_column_widths();
    // Moves a display column to another place; key columns stay where they are.
    void move_column(int from, int to);

    // Takes rows hidden under collapsed main rows out of the display order.
    void drop_hidden_rows();
    // Keeps, in their order, the displayed rows for which keep (row) is true.
    template <class Keep>
    void keep_displayed_rows(Keep keep)
    {
        int kept = 0;
        for (int i = 0; i < display_row_count; ++i) {
            const int row = display_order[i];
            if (keep(row))
                display_order[kept++] = row;
        }
        set_display_row_count(kept);
    }

    // Texts painted in place of a cell's own (password circles); reused for every cell.
    std::string paint_buffer;
    // While sort_rows runs: the model column it sorts by and the sort key of
    // each displayed row (indexed by model row), read once per row.
    int sort_column = -1;
    vec<std::string> sort_texts;
    vec<int> sort_values;

    // Layout and cell access.

    // Prepares the per-row and per-column state from the column definitions;
    // empty definitions keep those already set. Called by every table
    // constructor and again when a table's row or column count changed.
    void set_layout(std::span<const column_def> definitions);
    // The cell of a model column and row; raises the table range error for a
    // column or row out of range. Inline: every cell read and write passes here.
    Tcell& get_cell(int col, int row)
    {
        if (Tcell* cell = block_cell(col, row))
            return *cell;
        return find_cell(col, row);
    }
    // The row's cells as get_row answers them; a row of the declared block
    // without asking it (the checks read every row of every table).
    Tcell* row_cells(int row)
    {
        if (static_cast<std::size_t>(row) < cell_block.rows)
            return cell_block.cells + static_cast<std::size_t>(row) * cell_block.columns;
        return get_row(row);
    }
    // For a table that keeps its cells as one block, row after row, which it
    // never moves or resizes while it lives, and whose get_row answers each
    // row of it with the row's place in the block: cells of the block are
    // then found without asking get_row. Rows and columns outside it still
    // go through get_row.
    void set_cell_block(std::span<Tcell> cells, int columns)
    {
        cell_block.cells = cells.data();
        cell_block.columns = columns > 0 ? static_cast<std::size_t>(columns) : 0;
        cell_block.rows = cell_block.columns ? cells.size() / cell_block.columns : 0;
        cell_block.laid_out_columns = std::min(cell_block.columns, column_cache.size());
    }
    [[noreturn]] void throw_row_range_error(int row);
    [[nodiscard]] int logical_column(int display_col) const { return column_order[display_col]; }
    // The grid's current cell in model coordinates; need a grid whose current row is at least 1.
    int current_model_column();
    int current_model_row();
    // What every cell operation asks of its column, asked of the table's own
    // column operations once per layout. A table whose column count or
    // answers for a column change without a new layout calls
    // refresh_column_cache when they do.
    // Sixteen bytes, so that finding one in the cache (on every cell access)
    // costs a shift rather than a division by its size.
    struct alignas(16) Tcolumn_info {
        int type = ft_int;
        std::uint32_t flags = 0;
        // The type as stored: a choice kept as its text counts as a text column.
        int storage = ft_int;
        // The text limit of every row, or ask_each_store when a store asks get_max_value.
        int text_limit = ask_each_store;
    };
    static constexpr int ask_each_store = INT_MIN;
    Tcolumn_info column_info(int col)
    {
        if (static_cast<std::size_t>(col) < column_cache.size())
            return column_cache[static_cast<std::size_t>(col)];
        return ask_column_info(col);
    }
    void refresh_column_cache();
    // The column's type as stored: a choice kept as its text counts as a text column.
    int storage_type(int col) { return column_info(col).storage; }
    static constexpr int storage_type(int type, std::uint32_t flags)
    {
        return (type == ft_choice && (flags & cf_choice_text)) ? ft_string : type;
    }

    // Values and texts.

    // Stores a list column's text in its normal form ("1,3 - 5 7" becomes "1, 3-5, 7").
    bool store_list_text(std::string_view text, int col, int row);
    // Cells from first_row to last_row, columns from first_col on, back to
    // their defaults; read-only and key columns are kept.
    void reset_cells(int first_row, int last_row, int first_col);

    // Keys, rows and list items.

    // A row in which a merged row can be placed; -1 when none.
    int find_free_row(int col);
    Tcell_item parse_list_item(int col, std::string_view text);
    // The same reading in place, with the column's separators asked once by
    // the caller: nothing is allocated.
    static Tcell_item_view read_list_item(std::string_view text, std::string_view separators);
    std::string format_list_item(int col, const Tcell_item& item);
    // How a column writes its items, asked once for a whole cell.
    struct Tlist_item_form {
        std::string separators;
        char separator = '.';
        bool suffix = false;

        [[nodiscard]] bool separates(char c) const { return zk46::separates(separators, c); }
    };
    Tlist_item_form list_item_form(int col);
    // Appends what format_list_item(col, parse_list_item(col, text)) gives,
    // without building the item.
    static void append_normal_list_item(std::string& out, std::string_view text, const Tlist_item_form& form);
    // A list column's text in normal form; the item form is null for a list
    // of plain numbers.
    static std::string normal_list_text(std::string_view text, const Tlist_item_form* form);
    // True when the text is its own normal form, as every list written from
    // JSON is; false may also be said of a few texts that are (a number of
    // ten digits).
    static bool is_normal_list_text(std::string_view text, const Tlist_item_form* form);
    // The error text, when asked for, is set only on failure.
    bool is_subpoint_valid(int col, const Tcell_item& item, std::string* error);
    bool is_subpoint_valid(int col, const Tcell_item_view& item, std::string* error);
    bool is_subpoint_valid(int col, std::string_view prefix, std::span<const int> numbers, std::string* error);
    // The choices a related table offers: the texts of its named rows, with
    // "None" first (kind 2) or an empty text last (kind 1); notes from its
    // notes column when asked for.
    void get_related_choices(Tbase_table& related, int kind, vec<std::string>& choices, vec<std::string>* notes);

    // List cells and sub-points.

    std::vector<Tcell_item> get_cell_list(int col, int row);
    Tcell_item get_cell_item_numbers(int col, int row);
    // The numbers of a plain list cell, up to its first empty entry; an entry
    // that is not an integer raises zk46::Exception naming it.
    std::vector<int> get_cell_items(int col, int row);
    // Sub-points numbered 1, 2, ... through a column: 0 for an item without
    // numbers; nothing when the column's limits cannot number it in 64 bits.
    std::optional<long long> subpoint_to_number(int col, const Tcell_item& item);
    std::optional<long long> subpoint_to_number(int col, std::string_view prefix, std::span<const int> numbers);
    // The inverse, with exactly the given number of parts; nothing when the
    // number cannot be written with them.
    std::optional<Tcell_item> number_to_subpoint(int col, std::string_view prefix, int parts, long long number);
    // The name of the profile whose "Default for" list names the text, else
    // of the catch-all profile, else of the first profile.
    std::string match_profile_rows(std::string_view text);
    // Locks or unlocks a text table after the user agrees; returns the lock now in force.
    bool toggle_text_lock(bool lock);

    // Printing (the grid layout on paper is the print unit's).

    // The column prints the columns skipped after it, as name=value lines.
    bool absorbs_next_column(int col);
    // The text a printed cell shows.
    std::string print_cell_text(int col, int row);

    // The configuration JSON form.

    // An item as an array of its numbers, then its letters when it has any:
    // B12.3 is [12, 3, "B"].
    void write_json_item(json_value& out, const Tcell_item& item, json_allocator& allocator);
    // The inverse; raises JsonAssertException for a value of the wrong kind.
    Tcell_item read_json_item(const json_value& value);
    // The first column from first on whose key is the name without regard to
    // case, once the characters before its first letter or digit are dropped
    // ("_4Wire" names the column "4Wire"); -1 when none.
    int find_column_by_key(std::string_view name, int first);
    // The number a key member stands for: "All" is 255, another text 0.
    int json_int_value(const json_value& value);

    // The text form.

    // Appends the table's elements; nothing when the table is not saved.
    void write_xml(std::string& out);
    // Stores one element of this table: the text after the element's name.
    void read_xml_row(std::string_view attributes);
    // The key a saved cell's column is written under; empty, after telling
    // the user, for a column without one (its cells are left out).
    std::string_view saved_column_key(int col);

    // Validation.

    // Whether the document window may show this table.
    bool is_selectable();

    // Editing: cells, popups, undo, fill, rows

    // Flips a bool cell as one "Toggle" step.
    void toggle_cell(int col, int row);
    // The choice a letter typed on a choice cell picks: the next one after
    // the cell's value, round the list, that begins with the letter in
    // either case and is available; none when no other one does.
    [[nodiscard]] std::optional<std::string> next_choice_by_letter(int col, int row, char32_t letter);
    // The choice a key typed on a choice cell picks, as list widgets search:
    // keys typed less than type_ahead_gap_ms apart on the same cell extend
    // the letters typed; one letter, or the same letter again and again,
    // steps as next_choice_by_letter does, more letters pick the first
    // available choice that begins with all of them. None when no choice
    // does: the cell stays as it was.
    [[nodiscard]] std::optional<std::string> choice_for_typed_key(int col, int row, char32_t key);
    static constexpr std::uint32_t type_ahead_gap_ms = 1000;
    // The value popups of a cell; the item chosen goes to on_popup_command.
    void show_choice_menu(int col, int row);
    // Offers at most max_number_menu_items numbers, from the column's minimum
    // or, when the cell's value lies beyond them, around that value.
    void show_number_menu(int col, int row);
    // Opens the popup at the cursor cell. Captions, when given, are shown in
    // place of the values; notes become the items' hints. Column -1 offers
    // every item, none checked.
    void show_value_menu(const vec<std::string>& values, int col, int row, const vec<std::string>* captions,
                         const vec<std::string>* notes);
    // Restores the newest undo group into this table, and into other tables
    // the cells whose records name them.
    void undo();
    // Records the old text of a cell of this table that an edit of another
    // table (the one shown) changes as well, so that undoing that edit
    // restores it here.
    void push_linked_undo(std::string_view old_text, int col, int row);
    // Records old_text as the whole text of this text table before a command replaced it.
    void push_text_undo(std::string_view old_text);
    // Records every clearable cell of the grid selection, then closes the
    // records into one group with the description.
    void record_selection_undo(std::string_view description);
    // The block edits of the grid selection and the grid's current row.
    void fill_down();
    void fill_series();
    void delete_selection();
    void insert_row();
    void delete_row();
    // Stores a carried text as an edit of the cell, as edit_cell_text stores a typed one.
    bool edit_carried_text(std::string_view text, int col, int row);
    // Closes the document's undo group; nothing for a table outside a document.
    void close_undo_group(std::string_view description);
    // Stores the shared edit box's text, typed by the user, into the grid's
    // current cell as one "Typing" step.
    void commit_cell_editor();
    // Stores text the user typed into a cell as one "Typing" step, with the
    // cell's hooks in the order its source takes them: the grid runs them on
    // every store, a form field only when finished (leaving the field), the
    // edit box never. False when the cell refused the text.
    bool store_typed_text(Tedit_source source, std::string_view text, int col, int row, bool finished = true);
    // The model cell a grid cell shows; nothing on a heading row (before
    // fixed_rows) or where no model row stands.
    [[nodiscard]] std::optional<Tmodel_cell> model_cell_at(int grid_col, int grid_row, int fixed_rows);
    // Whether typed text opens the in-place editor on the cell: texts and
    // numbers without a value list, in an editable cell.
    [[nodiscard]] bool takes_inplace_editor(int col, int row);
    // Marks the owning document modified.
    void mark_modified();

    // Clipboard

    // Puts the grid selection on the clipboard as text and, unless a password
    // column is selected, as the table block; with headers the text starts
    // with the column names and repeats the fixed columns on every row.
    void copy_selection(bool headers);
    // Pastes the clipboard at the current cell, or fills a multi-row selection.
    void paste();
    // TAB-separated cells, every row ending in CR LF; empty when a selected
    // column holds passwords.
    std::string selection_text(int left, int top, int right, int bottom, bool headers);
    // The table block; empty when a selected column holds passwords.
    std::vector<std::uint8_t> selection_block(int left, int top, int right, int bottom);
    // Store one copy of the data from the grid row and column on, no further
    // than the last grid row; the grid row comes back as the row after the data.
    void paste_text(int first_col, int& grid_row, std::string_view text, int last_row);
    // The block must have passed check_clipboard_block.
    void paste_block(int first_col, int& grid_row, std::span<const std::uint8_t> block, int last_row);
    // Why a block received from outside cannot be pasted; empty when its
    // header, lengths and items all fit the bytes received.
    static std::string check_clipboard_block(std::span<const std::uint8_t> block);

    static constexpr int max_number_menu_items = 256;
    // Held by the paths that store typed text (in-cell editor, shared edit
    // box, form view) around edit_cell_text: only typed edits of one cell
    // merge into one "Typing" step, so a block command right after typing
    // records the typed text and can be undone whole.
    bool typing = false;
    // The current and previous cells as the last click edit found them. A
    // click-editing table opens its choice popup only when no selection has
    // moved since: the clicked cell was already current before the click.
    struct Tclick_mark {
        int col = -1;
        int row = -1;
        int previous_col = -1;
        int previous_row = -1;
        bool operator==(const Tclick_mark&) const = default;
    };
    Tclick_mark last_click;
    // The keys typed on a choice cell so far (choice_for_typed_key).
    struct Ttype_ahead {
        std::u32string keys;
        std::uint32_t last_key_ms = 0;
        int col = -1;
        int row = -1;
    };
    Ttype_ahead type_ahead;

    // The owning document; set by the document when it registers the table.
    Tgendb* document = nullptr;
    // Captions of the popup menu now shown.
    vec<std::string> popup_items;
    bool popup_is_custom = false;
    bool popup_is_values = false;
    // Grid cell (display coordinates) the table works on.
    int cursor_col = 0;
    int cursor_row = 0;
    // Cell last reported by select_cell, and the one before it.
    int current_col = 0;
    int current_row = 0;
    int previous_col = 0;
    int previous_row = 0;
    bool sorted_or_filtered = false;
    // Display row r (from 1) shows model row display_order[r - 1].
    vec<int> display_order;
    // Per model row: its sub-rows are collapsed.
    vec<bool> collapsed;
    // Grid top row to restore when the table is shown again.
    int top_row = 0;
    // The lines of a text table (scripts, notes); null for a grid table.
    std::unique_ptr<Ttext_buffer> text_control;
    bool text_locked = false;
    // Re-entry guards, each held for the length of one operation.
    bool filling = false;
    bool selecting = false;
    // Next row to try when rows are located by key during a load.
    int next_row_hint = 0;
    // While an element of the text form is read: the column after the last one stored.
    int xml_next_column = 0;
    bool merge_skip = false;
    int current_tab = 0;
    bool tabs_dirty = false;
    // The grid that shows the table; null while it is not shown. Not owned.
    Tgrid_view* grid = nullptr;
    int display_row_count = 0;
    // Display column to model column.
    vec<int> column_order;
    bool form_busy = false;
    // Empty for a table that describes its columns by replacing the column operations.
    std::span<const column_def> columns;
    // Per model column: the width the user gave it in screen pixels; 0 = default.
    vec<int> user_widths;
    bool loading = false;
    bool writing = false;
    bool pasting = false;
    // Per model column: its key in the document files.
    vec<std::string> column_keys;
    std::string table_key;
    int active_row_count = 0;
    bool show_used_only = false;
    bool has_groups = false;
    int group_band_height = 0;

private:
    const column_def& column_definition(int col);
    [[noreturn]] void throw_column_range_error(int col);
    [[noreturn]] void throw_no_cells_error(int row);
    // "<what><index> of <title>"
    std::string place_text(std::string_view what, int index);
    bool store_int_text(std::string_view text, std::uint32_t flags, int col, int row);
    bool store_string_text(std::string_view text, const Tcolumn_info& info, int col, int row);
    std::string choice_text(int col, int row, int index);
    int choice_index(std::string_view text, int col, int row);
    // Reading a list of rows: the row located by its key members, and the
    // Results line for what could not be read.
    int find_json_target_row(const json_value& object, int row, Tjson_placement& placement);
    // A row object read by position in place of a row with another key, or
    // one that stored another key than it was placed by, would not read back
    // where it is now: both are reported.
    void report_json_placement(const Tjson_placement& placement, int entry, int row,
                               const std::string& key_before);
    // The row's key cells as the user sees them.
    std::string key_text(int row, const Tjson_placement& placement);
    // True when a key cell of the list being read was stored.
    bool read_json_members(const json_value& object, int row, Tjson_placement& placement);
    // Whether a key member's value is the key the row's cell holds.
    bool names_key_of_row(const json_value& value, int col, int row);
    void read_json_cell_reporting(const json_value& value, int col, int row, std::string_view name);
    // The cells of a text column written as lists, items or lines; out of
    // line, so that reading a cell of another kind sets up none of it.
    [[gnu::noinline]] void read_json_text_cell(const json_value& value, std::uint32_t flags, int col, int row);
    void read_json_row_reporting(const json_value& object, int row);
    void write_json_rows(json_value& rows, json_allocator& allocator);
    void write_number_list(json_value& out, int col, int row, json_allocator& allocator);
    // Why the cell's value is invalid under the rules of the table model; empty when it is valid under them.
    std::string base_cell_error(int col, int row);
    // While a list of rows is read: how rows are found by key.
    Tjson_read_context* json_reading = nullptr;
    // While a list of rows is written: the JSON group of each column.
    const std::vector<std::string>* json_writing_groups = nullptr;
    Tcolumn_info ask_column_info(int col);
    // Per model column as laid out; a column past it is asked each time.
    std::vector<Tcolumn_info> column_cache;
    // The lock column as laid out, or ask_each_store.
    int lock_column_cache = ask_each_store;
    bool is_lock_column(int col)
    {
        return col == (lock_column_cache != ask_each_store ? lock_column_cache : get_lock_column());
    }
    // A cell outside the declared block, found through get_row.
    Tcell& find_cell(int col, int row);
    // The cell when it lies in the declared block and its column in the
    // column cache (column_cache[col] is then the column's entry); null otherwise.
    Tcell* block_cell(int col, int row)
    {
        if (static_cast<std::size_t>(row) >= cell_block.rows ||
            static_cast<std::size_t>(col) >= cell_block.laid_out_columns)
            return nullptr;
        return cell_block.cells + (static_cast<std::size_t>(row) * cell_block.columns + static_cast<std::size_t>(col));
    }
    // The general forms of the cell operations, out of line: the operations
    // themselves store and read the commonest cells (a number, a plain text
    // of a laid-out column in the block) without saving a register, and
    // leave the rest to these.
    [[gnu::noinline]] std::string cell_text(int col, int row);
    [[gnu::noinline]] bool store_cell_text(std::string_view text, int col, int row);
    [[gnu::noinline]] bool store_cell_value(int value, int col, int row);
    struct Tcell_block {
        Tcell* cells = nullptr;
        std::size_t rows = 0;
        std::size_t columns = 0;
        // The columns both in the block and in the column cache: one test finds both.
        std::size_t laid_out_columns = 0;
    };
    Tcell_block cell_block;
    // Choice lists are rebuilt for every cell shown or typed; this one is reused.
    vec<std::string> choice_buffer;
    bool choice_buffer_busy = false;
};

}  // namespace zk46
