#pragma once

#include "platform/grid_view.h"

#include <QAbstractScrollArea>

#include <string>
#include <vector>

class QLineEdit;

namespace zk46 {

class Tbase_table;
class Tgendb;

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
    [[nodiscard]] int col() const override { return cur_col; }
    [[nodiscard]] int row() const override { return cur_row; }
    void set_col(int col) override;
    void set_row(int row) override;
    [[nodiscard]] Tgrid_block selection() const override { return selected; }
    void set_selection(const Tgrid_block& block) override;
    [[nodiscard]] int top_row() const override { return top; }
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
    [[nodiscard]] Tpoint cell_screen_corner(int col, int row) const override;
    [[nodiscard]] bool is_visible() const override { return isVisible(); }
    void set_visible(bool visible) override { setVisible(visible); }
    void set_focus() override { setFocus(); }
    [[nodiscard]] bool is_editing(int col, int row) const override;
    [[nodiscard]] std::string editor_text() const override;
    void invalidate_block(const Tgrid_block& block) override;
    void invalidate_all() override;

    // Opens the in-place editor on the current cell with a selection; a start
    // past the end puts the caret at the end.
    void edit_cell_text(int selection_start, int selection_length, bool show_selection);
    // Stores what the in-place editor holds and closes it.
    void close_editor();
    // The editor, for the window's Cut, Copy and Paste; null while closed.
    [[nodiscard]] QLineEdit* open_editor() const;
    void refresh_current_cell();

    // The cell under a point of the viewport; false outside the cells.
    bool cell_at(int x, int y, int& col, int& row) const;
    // A cell's rectangle in viewport pixels; empty when it does not show.
    [[nodiscard]] QRect cell_rect(int col, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] Tbase_table* table() const;
    // Moves the cursor for the user and tells the table.
    void move_to(int col, int row);
    void move_by(int dcol, int drow);
    // Whether the current cell takes typed text in place.
    [[nodiscard]] bool can_edit_show() const;
    void show_editor(const QString* typed);
    void on_editor_edited(const QString& text);
    bool handle_char(QChar ch);
    bool editor_key(QKeyEvent* event);
    void update_scroll_bars();
    [[nodiscard]] int col_x(int col) const;
    [[nodiscard]] int row_y(int row) const;
    [[nodiscard]] int last_visible_row() const;
    void invalidate_grown(const QRect& rect);
    [[nodiscard]] QRect row_band(int row) const;

    Tgendb& db;
    int rows = 0;
    int fixed_row_count = 0;
    int fixed_col_count = 0;
    int cur_col = 0;
    int cur_row = 0;
    int top = 0;
    int left = 0;
    int default_height = 27;
    Tgrid_block selected;
    std::vector<int> widths;
    std::vector<int> heights;
    int down_col = -1;
    int down_row = -1;
    bool down_on_current = false;
    QLineEdit* editor = nullptr;
    bool editing = false;
    bool editor_modified = false;
};

}  // namespace zk46
