// The document window's commands: the shared edit box, the Edit, View and
// Check menus, the buttons, and the grid's events that the window answers.
#include "views/std_child_window.h"

#include "app/util/scoped_flag.h"
#include "platform/cell_editor_box.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "views/document_window_rules.h"
#include "views/table_grid_widget.h"
#include "views/text_view_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>

namespace zk46 {

namespace {

// Where the last mouse button went down in any table grid, in viewport pixels.
QPoint grid_mouse_down;

}  // namespace

// The main window's shared edit box.

char TStdChildf::filter_edit_box_key(char key)
{
    Tbase_table* table = grid_table();
    if (!table || grid->row() <= 0 || grid->row() > table->display_row_count)
        return key;
    table->filter_key(key, table->logical_column(grid->col()), table->model_row_at(grid->row()));
    return key;
}

void TStdChildf::edit_box_changed()
{
    if (Tbase_table* table = grid_table())
        table->commit_cell_editor();
}

// Edit menu.

void TStdChildf::Edit1Click()
{
    const std::string caption = undo_caption(*db, current_text_view() != nullptr);
    Undo1->setText(to_qstring(caption));
    Undo1->setEnabled(undo_caption_enabled(caption));
}

void TStdChildf::Undo1Click()
{
    if (TTextView* view = current_text_view()) {
        view->undo();
        return;
    }
    Tbase_table* table = grid_table();
    if (!table)
        return;
    grid->close_editor();
    if (db->get_undo_description() == "Fill") {
        Tscoped_flag filling(table->filling);
        table->undo();
    } else {
        table->undo();
    }
    repaint_grid();
    table->sync_cell_editor();
}

void TStdChildf::clipboard_command(int command)
{
    run_clipboard_command(command);
    // Cut, Paste and Delete may have changed the document: the caption shows it.
    if (command != op_copy)
        db->file_name_changed();
}

void TStdChildf::run_clipboard_command(int command)
{
    QWidget* focused = QApplication::focusWidget();
    auto on_line_edit = [command](QLineEdit* edit) {
        switch (command) {
        case op_copy: edit->copy(); break;
        case op_cut: edit->cut(); break;
        case op_paste: edit->paste(); break;
        default: edit->del(); break;
        }
    };
    if (QLineEdit* box = host.edit_box(); box && focused == box) {
        on_line_edit(box);
        return;
    }
    if (TTextView* view = current_text_view()) {
        if (!view->isVisible())
            return;
        switch (command) {
        case op_copy: view->copy(); break;
        case op_cut: view->cut(); break;
        case op_paste: view->paste_expanded(); break;
        default: view->delete_forward(); break;
        }
        return;
    }
    Tbase_table* table = grid_table();
    if (!table)
        return;
    if (QLineEdit* editor = grid->open_editor()) {
        on_line_edit(editor);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(focused); edit && isAncestorOf(edit)) {
        on_line_edit(edit);
        return;
    }
    switch (command) {
    case op_copy: table->copy_selection(false); break;
    case op_cut:
        table->copy_selection(false);
        table->delete_selection();
        break;
    case op_paste: table->paste(); break;
    default: table->delete_selection(); break;
    }
    repaint_grid();
}

void TStdChildf::CopyWithFixedColsClick()
{
    if (Tbase_table* table = grid_table())
        table->copy_selection(true);
}

void TStdChildf::fill_command(bool series)
{
    Tbase_table* table = grid_table();
    if (!table || !TableView->isChecked() || grid->row() <= 0)
        return;
    grid->close_editor();
    if (series)
        table->fill_series();
    else
        table->fill_down();
    repaint_grid();
}

void TStdChildf::EditWithinCell1Click()
{
    Tbase_table* table = grid_table();
    if (!table || !TableView->isChecked() || grid->row() <= 0)
        return;
    table->cursor_col = grid->col();
    table->cursor_row = grid->row();
    const int col = table->logical_column(grid->col());
    const int row = table->model_row_at(grid->row());
    if (row < 0 || table->get_cell_lock(col, row) != lock_editable)
        return;
    const int type = table->get_column_type(col);
    const std::uint32_t flags = table->get_column_flags(col);
    if (type == ft_int && (flags & cf_dropdown))
        table->show_number_menu(col, row);
    else if (type == ft_choice)
        table->show_choice_menu(col, row);
    else if (type == ft_bool)
        table->toggle_cell(col, row);
    else if (type == ft_int || type == ft_string)
        grid->edit_cell_text(0x7FFFFFFF, 0, false);
    repaint_grid();
}

void TStdChildf::SelectAllClick()
{
    if (TTextView* view = current_text_view()) {
        if (view->isVisible())
            view->selectAll();
        return;
    }
    Tbase_table* table = grid_table();
    if (!table || !grid->isVisible() || grid->row_count() <= 1)
        return;
    const int first = grid->fixed_cols();
    table->cursor_col = first;
    table->cursor_row = 1;
    table->top_row = 1;
    table->restore_cursor();
    table->select_cell(first, 1);
    grid->set_selection({first, 1, grid->col_count() - 1, grid->row_count() - 1});
    repaint_grid();
}

void TStdChildf::row_command(void (Tbase_table::*command)())
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    grid->close_editor();
    (table->*command)();
    repaint_grid();
    update_prev_next(-1);
}

// View menu and buttons.

void TStdChildf::TableViewClick()
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    if (Tcell_editor_box* box = cell_editor_box())
        box->release_focus();
    table->show_in_grid(false);
    AsTable1->setChecked(true);
    grid->setFocus();
}

void TStdChildf::step_row(int delta)
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    const int row = grid->row() + delta;
    if (row < 1 || row >= grid->row_count())
        return;
    grid->close_editor();
    table->cursor_col = grid->col();
    table->cursor_row = row;
    table->top_row = grid->top_row();
    table->restore_cursor();
    table->select_cell(grid->col(), grid->row());
    update_prev_next(-1);
    grid->setFocus();
}

void TStdChildf::MoveColumnClick(int delta)
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    const int col = table->current_col;
    if (delta < 0 ? col > grid->fixed_cols() : col < grid->col_count() - 1)
        table->move_column(col, col + delta);
    repaint_grid();
}

void TStdChildf::GoToRelatedTable1Click()
{
    Tbase_table* table = grid_table();
    if (!table || grid->row() == 0 || table->current_row <= 0)
        return;
    const int row = table->model_row_at(table->current_row);
    if (row >= 0)
        table->goto_related_table(table->logical_column(table->current_col), row);
}

// Check menu.

void TStdChildf::CheckTables1Click()
{
    if (db->check_database())
        show_info("All OK");
    repaint_grid();
}

void TStdChildf::ShowCRC1Click()
{
    db->hook_34();
    const auto [value, width] = db->dump_tables();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*X", width / 4, static_cast<unsigned>(value));
    show_info(std::string("CRC is ") + digits);
}

void TStdChildf::LockClick(bool checked)
{
    if (lock_guard || !db->current_table)
        return;
    const bool now = db->current_table->toggle_text_lock(checked);
    if (now != checked) {
        Tscoped_flag guard(lock_guard);
        Lock->setChecked(now);
    }
}

// Events of the selector labels and the grid.

bool TStdChildf::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->parent() == TableSel) {
        switch (event->type()) {
        case QEvent::Enter:
            hovered_label = label;
            guarded([&] { style_label(label); });
            break;
        case QEvent::Leave:
            if (hovered_label == label)
                hovered_label = nullptr;
            guarded([&] { style_label(label); });
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                guarded([&] { SelectMenuClick(label, label->property("tag").toInt()); });
            return true;
        default: break;
        }
        return false;
    }
    // Previous and Next follow the grid's cursor once the grid has handled
    // the key or click that moved it.
    // The cell editor is made on first use, inside the viewport.
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool in_grid = grid && widget && (widget == grid || grid->isAncestorOf(widget));
    if (in_grid && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease))
        QTimer::singleShot(0, this, [this] { guarded([this] { update_prev_next(-1); }); });
    if (in_grid && watched == grid->viewport() && event->type() == QEvent::ChildAdded)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    if (grid && watched == grid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            grid_mouse_down = static_cast<QMouseEvent*>(event)->position().toPoint();
            break;
        case QEvent::MouseButtonRelease:
            guarded([&] { grid_mouse_released(watched, event); });
            break;
        case QEvent::Wheel:
            guarded([&] { grid_wheel(static_cast<QWheelEvent*>(event)); });
            return true;
        case QEvent::MouseButtonDblClick:
            guarded([&] {
                int col = -1;
                int row = -1;
                Tbase_table* table = grid_table();
                if (table && grid->cell_at(grid_mouse_down.x(), grid_mouse_down.y(), col, row))
                    table->on_cell_double_click(col, row);
            });
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TStdChildf::grid_wheel(QWheelEvent* event)
{
    // One row, or with Shift one column, per turn of the wheel.
    const QPoint turn = event->angleDelta();
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    if (delta == 0 || !grid_table())
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        QScrollBar* bar = grid->horizontalScrollBar();
        const int visible_cols = grid->last_visible_col() - grid->left_col() + 1;
        if (delta < 0 && grid->left_col() < grid->col_count() - visible_cols)
            bar->setValue(bar->value() + 1);
        else if (delta > 0 && grid->left_col() > grid->fixed_cols())
            bar->setValue(bar->value() - 1);
        return;
    }
    const int visible_rows = grid->verticalScrollBar()->pageStep();
    if (delta < 0 && grid->top_row() < grid->row_count() - visible_rows)
        grid->set_top_row(grid->top_row() + 1);
    else if (delta > 0 && grid->top_row() > 1)
        grid->set_top_row(grid->top_row() - 1);
}

void TStdChildf::grid_mouse_released(QObject* watched, QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Left clicks are the grid's own gesture (select, then edit on a second click).
    if (mouse->button() == Qt::LeftButton)
        return;
    Tbase_table* table = grid_table();
    const QPoint at = mouse->position().toPoint();
    int col = -1;
    int row = -1;
    if (!table || !grid->cell_at(at.x(), at.y(), col, row) ||
        !is_click(grid_mouse_down.x(), grid_mouse_down.y(), at.x(), at.y()))
        return;
    Tshift_state shift = mouse->button() == Qt::RightButton ? shift_right : shift_middle;
    if (mouse->modifiers() & Qt::ShiftModifier)
        shift |= shift_shift;
    if (mouse->modifiers() & Qt::ControlModifier)
        shift |= shift_ctrl;
    if (mouse->modifiers() & Qt::AltModifier)
        shift |= shift_alt;
    table->build_popup_menu(col, row, shift);
    repaint_grid();
    update_prev_next(-1);
}

}  // namespace zk46
