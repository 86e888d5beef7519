#pragma once

#include "platform/grid_view.h"
#include "views/grid_cursor.h"

#include <QAbstractScrollArea>
#include <QClipboard>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPainter;
class QPlainTextEdit;

namespace zk46 {

class Tbase_table;
class Tcanvas;
class Tgendb;
struct grid_axis;
class TTableInplaceEdit;
class multiline_inplace_edit;

// What the window's Cut, Copy, Paste and Delete ask of an open cell editor.
enum class editor_command { cut, copy, paste, clear };

// The grid of a document window. It keeps only the layout (sizes, cursor,
// scroll position): every cell is painted, edited and stored through the
// document's current table.
class TTableGrid final : public QAbstractScrollArea, public Tgrid_view {
public:
    TTableGrid(QWidget* parent, Tgendb& document);
    ~TTableGrid() override;

    // Tgrid_view
    [[nodiscard]] int row_count() const override { return rows; }
    void set_row_count(int count) override;
    [[nodiscard]] int col_count() const override { return static_cast<int>(widths.size()); }
    void set_col_count(int count) override;
    [[nodiscard]] int fixed_rows() const override { return fixed_row_count; }
    void set_fixed_rows(int count) override;
    [[nodiscard]] int fixed_cols() const override { return fixed_col_count; }
    void set_fixed_cols(int count) override;
    [[nodiscard]] int col() const override { return cursor.col; }
    [[nodiscard]] int row() const override { return cursor.row; }
    void set_col(int col) override;
    void set_row(int row) override;
    [[nodiscard]] Tgrid_block selection() const override { return cursor.selected; }
    void set_selection(const Tgrid_block& block) override;
    [[nodiscard]] int top_row() const override { return cursor.top; }
    void set_top_row(int row) override;
    [[nodiscard]] int left_col() const override { return left; }
    [[nodiscard]] int last_visible_col() const override;
    void scroll_into_view(int col, int row) override;
    [[nodiscard]] int col_width(int col) const override;
    void set_col_width(int col, int width) override;
    [[nodiscard]] int row_height(int row) const override;
    void set_row_height(int row, int height) override;
    void set_default_row_height(int height) override;
    [[nodiscard]] int pixels_per_inch() const override;
    [[nodiscard]] int text_height(std::string_view text) const override;
    [[nodiscard]] int heading_height(std::string_view heading, int width) const override;
    [[nodiscard]] Tpoint cell_screen_corner(int col, int row) const override;
    [[nodiscard]] bool is_visible() const override { return isVisible(); }
    void set_visible(bool visible) override { setVisible(visible); }
    void set_focus() override { setFocus(); }
    [[nodiscard]] bool is_editing(int col, int row) const override;
    [[nodiscard]] std::string editor_text() const override;
    void commit_editor() override { close_editor(); }
    void invalidate_block(const Tgrid_block& block) override;
    void invalidate_all() override;

    // Opens the in-place editor on the current cell with a selection. Start
    // and length are UTF-8 byte offsets into the cell's stored text (line
    // breaks as CR LF); a start past the end puts the caret at the end.
    void edit_cell_text(int selection_start, int selection_length, bool show_selection);
    // Stores what the in-place editor holds and closes it.
    void close_editor();
    // The single-line editor while it is open; null while closed or while
    // a multi-line cell is being edited (see editor_widget).
    [[nodiscard]] QLineEdit* open_editor() const;
    // The multi-line editor while it is open, else null.
    [[nodiscard]] QPlainTextEdit* open_text_editor() const;
    // Whichever editor is open, else null.
    [[nodiscard]] QWidget* editor_widget() const;
    // Runs a clipboard command on the open editor; false when none is open,
    // so that the command goes to the table instead.
    bool perform_on_editor(editor_command command);
    void refresh_current_cell();

    // The cell under a point of the viewport; false outside the cells.
    bool cell_at(int x, int y, int& col, int& row) const;
    // A cell's rectangle in viewport pixels; empty when it does not show.
    [[nodiscard]] QRect cell_rect(int col, int row) const;
    // The rectangle the table paints a cell in, as Tbase_table::draw_cell gets it.
    [[nodiscard]] Trect drawn_cell(int col, int row) const;

    // Moves the cursor as the user does: the editor closes, the block
    // shrinks to the cell, the cell scrolls into view and on_select_cell
    // hears of it. Nothing happens when the cell is current already.
    void move_to(int col, int row);

    // Paints the cells the dirty rectangle of the viewport reaches through
    // canvas, after fitting the rows they show; the grid's own lines go to
    // lines when given (a benchmark paints the cells alone).
    void paint_cells(Tcanvas& canvas, const QRect& dirty, QPainter* lines);

    // The window's handlers of the grid's events. The grid runs each one in
    // the middle of its own handling, as the window expects. What a click
    // means is the window's alone; while on_select_cell is unset, the grid
    // tells the table of a move itself (Tbase_table::select_cell).
    std::function<void(QMouseEvent&)> on_mouse_down;
    std::function<void(QMouseEvent&)> on_mouse_up;
    std::function<void()> on_double_click;
    std::function<void(int col, int row)> on_select_cell;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab move between cells; they never take the focus elsewhere.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Measures headings with the canvas the header cells paint with; made
    // on first use and kept, as a table's layout measures every heading.
    struct heading_measure;
    mutable std::unique_ptr<heading_measure> measure;

    [[nodiscard]] Tbase_table* table() const;
    // One notch of a mouse wheel.
    static constexpr int wheel_notch = 120;
    // The keys that move the cursor, as the grid's cursor knows them.
    [[nodiscard]] static std::optional<grid_key> moving_key(int key);
    [[nodiscard]] grid_bounds bounds() const;
    [[nodiscard]] grid_page page() const;
    // Moves the cursor as a key does.
    void press(grid_key key, bool shift, bool ctrl);
    // Closes the editor, repaints what the step changes and takes it.
    void take_step(const grid_step& step);
    // Sets the current cell for the table, without calling back.
    void set_current(int col, int row);
    // Whether the current cell takes typed text in place.
    [[nodiscard]] bool can_edit_show() const;
    void show_editor(const QString* typed);
    void on_editor_edited();
    bool handle_char(QChar ch);
    bool editor_key(QKeyEvent* event);
    bool editor_wheel(QWheelEvent* event);
    // Pastes into the open editor; a single-line cell refuses text with line breaks.
    void handle_paste(QClipboard::Mode mode);
    // Types a character into the open editor once the table has let it through.
    void type_into_editor(QChar ch);
    // The character the table makes of a typed one; null when it refuses it.
    [[nodiscard]] QChar filtered(QChar ch) const;
    void insert_typed(QChar ch);
    // Keeps the multi-line text within the cell's limit.
    void trim_to_limit();
    [[nodiscard]] bool multi_line_open() const;
    [[nodiscard]] QString editor_qtext() const;
    void editor_insert(const QString& text);
    void editor_select(int start, int length);
    void place_editor();
    // Moves the far corner of the selection; the current cell stays.
    void move_anchor(int col, int row);
    // Column whose right edge is under a point of the fixed rows, else -1.
    [[nodiscard]] int sizing_edge_at(const QPoint& at) const;
    void update_hint(int col, int row);
    // A drag outside the cells: the block grows by one cell towards the pointer.
    void drag_past_edge(const QPoint& at, int col, int row);
    void wheel_step(bool down, bool sideways);
    [[nodiscard]] int full_visible_rows() const;
    [[nodiscard]] int full_visible_cols() const;
    // The last top row worth scrolling to.
    [[nodiscard]] int max_top_row() const;
    void update_scroll_bars();
    // The first column shown and its shift, from the horizontal bar's position.
    void follow_scroll_bar();
    [[nodiscard]] grid_axis col_axis() const;
    [[nodiscard]] grid_axis row_axis() const;
    [[nodiscard]] int col_x(int col) const;
    [[nodiscard]] int row_y(int row) const;
    [[nodiscard]] int last_visible_row() const;
    // Where each column (row) up to the last shown one starts; -1 for those scrolled out.
    [[nodiscard]] std::vector<int> shown_col_starts() const;
    [[nodiscard]] std::vector<int> shown_row_starts() const;
    void invalidate_grown(const QRect& rect);
    [[nodiscard]] QRect row_band(int row) const;

    Tgendb& db;
    int rows = 0;
    int fixed_row_count = 0;
    int fixed_col_count = 0;
    grid_cursor cursor;
    int left = 0;
    // Pixels of the left column scrolled in under the fixed ones (see grid_axis).
    int shift = 0;
    int default_height = 27;
    std::vector<int> widths;
    std::vector<int> heights;
    int down_col = -1;
    int down_row = -1;
    bool down_on_current = false;
    int hint_col = -1;
    int hint_row = -1;
    bool drag_selecting = false;
    int sizing_col = -1;
    int sizing_from_x = 0;
    int sizing_from_width = 0;
    int wheel_rest = 0;
    int editor_wheel_rest = 0;
    int editor_limit = 0;
    // Held while the program fills the editor: that is no typing.
    bool editor_loading = false;
    TTableInplaceEdit* line_editor = nullptr;
    multiline_inplace_edit* text_editor = nullptr;
    // The one of the two last opened; it shows while editing is set.
    QWidget* editor = nullptr;
    bool editing = false;
    bool editor_modified = false;
    // The model cell the open editor was filled from.
    Tbase_table* edited_table = nullptr;
    int edited_col = -1;
    int edited_row = -1;
};

}  // namespace zk46
