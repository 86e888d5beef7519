/*
 * Replaces the display side of the program with plain state, so that table and editing code can
 * run without a screen. Calls set or count into public members; a test presets those members to
 * steer the answers and reads them afterwards. Nothing is drawn and no call leads back into the
 * tables, so a test must itself bring about what a real display would, such as moving the
 * selection along with the cursor. The edit box also installs itself as the program's shared one.
 */
#pragma once

#include "platform/cell_editor_box.h"
#include "platform/grid_view.h"
#include "platform/text_buffer.h"
#include "platform/window_view.h"

#include <map>
#include <string>
#include <vector>

namespace zk46::test {

// A grid that holds its state in members and records what it was asked to
// repaint. Columns are 64 pixels wide and rows 27 high until set; the screen
// has 96 pixels per inch and every line of text is 13 pixels high.
class memory_grid final : public Tgrid_view {
public:
    int row_count() const override { return rows; }
    void set_row_count(int count) override;
    int col_count() const override { return cols; }
    void set_col_count(int count) override;
    int fixed_rows() const override { return fixed_row_count; }
    void set_fixed_rows(int count) override { fixed_row_count = count; }
    int fixed_cols() const override { return fixed_col_count; }
    void set_fixed_cols(int count) override { fixed_col_count = count; }

    int col() const override { return current_col; }
    int row() const override { return current_row; }
    // Moving the current cell leaves the selection and the scroll position alone; a caller that
    // wants them to agree sets each.
    void set_col(int col) override { current_col = col; }
    void set_row(int row) override { current_row = row; }
    Tgrid_block selection() const override { return selected; }
    void set_selection(const Tgrid_block& block) override { selected = block; }
    int top_row() const override { return top; }
    void set_top_row(int row) override { top = row; }
    int left_col() const override { return left; }
    // The grid acts as if wide enough for all its columns, so the last one counts as visible;
    // without columns this is -1.
    int last_visible_col() const override { return cols - 1; }
    // Only records the request, as a block of one cell: top and left stay as they were.
    void scroll_into_view(int col, int row) override { scrolled_to.push_back({col, row, col, row}); }

    int col_width(int col) const override;
    void set_col_width(int col, int width) override;
    int row_height(int row) const override;
    void set_row_height(int row, int height) override;
    void set_default_row_height(int height) override;
    int pixels_per_inch() const override { return ppi; }
    // The text is ignored, so wrapping or line breaks in it add no height.
    int text_height(std::string_view) const override { return line_height; }
    Tpoint cell_screen_corner(int col, int row) const override;

    bool is_visible() const override { return visible; }
    void set_visible(bool shown) override { visible = shown; }
    void set_focus() override { ++focus_count; }

    // True just for the one cell that editor_col and editor_row name, and only while editing is
    // set.
    bool is_editing(int col, int row) const override { return editing && col == editor_col && row == editor_row; }
    std::string editor_text() const override { return editor; }
    // Counts only calls that end an edit, so a second call in a row adds nothing. The text stays
    // in editor and goes to no table.
    void commit_editor() override
    {
        if (editing)
            ++editor_commits;
        editing = false;
    }

    // Kept in call order without merging, so repeated and overlapping blocks each show up.
    void invalidate_block(const Tgrid_block& block) override { invalidated.push_back(block); }
    void invalidate_all() override { ++invalidate_all_count; }

    int rows = 0;
    int cols = 0;
    int fixed_row_count = 0;
    int fixed_col_count = 0;
    int current_col = 0;
    int current_row = 0;
    Tgrid_block selected;
    // Row 0 is the header in the usual layout, so the scrolled rows start at 1.
    int top = 1;
    int left = 0;
    // One entry per column here and per row in heights. The count setters resize them, so a test
    // that changes cols or rows directly leaves these lists behind.
    std::vector<int> widths;
    std::vector<int> heights;
    int default_height = 27;
    int ppi = 96;
    int line_height = 13;
    bool visible = true;
    int focus_count = 0;
    bool editing = false;
    int editor_col = 0;
    int editor_row = 0;
    std::string editor;
    int editor_commits = 0;
    std::vector<Tgrid_block> invalidated;
    std::vector<Tgrid_block> scrolled_to;
    int invalidate_all_count = 0;
};

// A document window that records what it was told.
class memory_window final : public Twindow_view {
public:
    // One request to show a place in a table; select_table_row puts -1 in the fields it has no
    // value for. The table is not owned and must still exist when a test follows the pointer.
    struct position {
        Tbase_table* table;
        int col;
        int row;
        int selection_start;
        int selection_length;
    };

    bool is_visible() const override { return visible; }
    void update_caption() override { ++caption_updates; }
    void update_table_selector() override { ++selector_updates; }
    void select_table_row(Tbase_table& table, int row) override { shown.push_back({&table, -1, row, -1, -1}); }
    void show_table_position(Tbase_table& table, int col, int row, int selection_start,
                             int selection_length) override
    {
        shown.push_back({&table, col, row, selection_start, selection_length});
    }

    bool tabs_shown() const override { return tabs_visible; }
    // Hiding keeps the captions, so tab_captions still returns them; set_tabs replaces them and
    // shows the tabs again.
    void hide_tabs() override { tabs_visible = false; }
    std::vector<std::string> tab_captions() const override { return tabs; }
    void set_tabs(const std::vector<std::string>& captions) override;
    void select_tab(int tab) override { selected_tab = tab; }
    void set_tab_width(int width) override { tab_width = width; }

    // The last call for a command wins. A command absent from the map has not been set at all,
    // which differs from one that was disabled.
    void enable_command(Twindow_command command, bool enabled) override { commands[command] = enabled; }

    bool is_form_view_shown() const override { return form_view_shown; }
    void refresh_form_view() override { ++form_view_refreshes; }
    void focus_form_field(int col) override { focused_form_field = col; }

    void open_find_dialog() override { ++find_dialog_opened; }

    bool visible = true;
    int caption_updates = 0;
    int selector_updates = 0;
    std::vector<position> shown;
    bool tabs_visible = false;
    std::vector<std::string> tabs;
    // Stays -1 until select_tab is called; set_tabs does not change it.
    int selected_tab = -1;
    int tab_width = 0;
    std::map<Twindow_command, bool> commands;
    bool form_view_shown = false;
    int form_view_refreshes = 0;
    int focused_form_field = -1;
    int find_dialog_opened = 0;
};

// The shared edit box as plain state; installs itself for its lifetime.
class memory_cell_editor_box final : public Tcell_editor_box {
public:
    memory_cell_editor_box() = default;
    memory_cell_editor_box(const memory_cell_editor_box&) = delete;
    memory_cell_editor_box& operator=(const memory_cell_editor_box&) = delete;

    std::string text() const override { return content; }
    void set_text(std::string_view text) override { content.assign(text); }
    void set_masked(bool on) override { masked = on; }
    void set_colour(Tcolour new_colour) override { colour = new_colour; }
    void set_enabled(bool on) override { enabled = on; }
    void set_read_only(bool on) override { read_only = on; }
    void set_max_length(int length) override { max_length = length; }
    void release_focus() override { ++focus_releases; }

    std::string content;
    bool masked = false;
    Tcolour colour = clr_window;
    bool enabled = true;
    bool read_only = false;
    int max_length = 0;
    int focus_releases = 0;

private:
    // Declared last, so it is destroyed first and the box is uninstalled while its other members
    // still exist.
    decltype(zk46::cell_editor_box)::scope installation{zk46::cell_editor_box, *this};
};

// An editor that counts what its text buffer told it.
class recording_text_view final : public Ttext_buffer_view {
public:
    // Each kind of notice has its own count, so a test can tell a replaced text from a mere change
    // of lock or selection.
    void text_replaced() override { ++replaced; }
    void lock_changed() override { ++lock_changes; }
    void selection_changed() override { ++selection_changes; }

    int replaced = 0;
    int lock_changes = 0;
    int selection_changes = 0;
};

}  // namespace zk46::test
