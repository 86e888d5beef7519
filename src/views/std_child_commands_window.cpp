// The document window's commands: the shared edit box, the Edit, View and
// Check menus, the buttons, and the grid's events that the window answers.
#include "views/std_child_window.h"

#include "util/scoped_flag.h"
#include "platform/cell_editor_box.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
#include "views/document_window_rules.h"
#include "views/logic_block_service.h"
#include "views/qt/menu_accelerators.h"
#include "views/record_form_layout.h"
#include "views/record_form_widget.h"
#include "views/table_grid_widget.h"
#include "views/text_view_widget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

namespace zk46 {

namespace {

// Where the last mouse button went down in any table grid, in viewport pixels.
QPoint grid_mouse_down;

// Builds the modifier and button set that the table's mouse calls take. Ctrl plus a left click,
// for example, gives shift_ctrl | shift_left.
Tshift_state shift_of(const QMouseEvent& event)
{
    Tshift_state shift = shift_none;
    const Qt::KeyboardModifiers keys = event.modifiers();
    if (keys & Qt::ShiftModifier)
        shift |= shift_shift;
    if (keys & Qt::AltModifier)
        shift |= shift_alt;
    if (keys & Qt::ControlModifier)
        shift |= shift_ctrl;
    // On a release, Qt's buttons() no longer holds the button that was let go, so button() is
    // added. Without it a plain left mouse-up would reach the table with no button flag at all.
    const Qt::MouseButtons buttons = event.buttons() | event.button();
    if (buttons & Qt::LeftButton)
        shift |= shift_left;
    if (buttons & Qt::RightButton)
        shift |= shift_right;
    if (buttons & Qt::MiddleButton)
        shift |= shift_middle;
    return shift;
}

}  // namespace

// The main window's shared edit box.

char TStdChildf::filter_edit_box_key(char key)
{
    // Row 0 is the heading, so a key is only filtered when the grid stands on a row from 1 to
    // display_row_count; otherwise it comes back unchanged.
    Tbase_table* table = grid_table();
    if (!table || grid->row() <= 0 || grid->row() > table->display_row_count)
        return key;
    // The form view works on the table's current column, the grid on its own.
    const int display_col = grid->isVisible() ? grid->col() : table->current_col;
    // The form's current_col is not bound by the grid, so the range is checked before
    // logical_column turns the display position into a model column.
    if (display_col < 0 || display_col >= table->column_order.count())
        return key;
    table->filter_key(key, table->logical_column(display_col), table->model_row_at(grid->row()));
    return key;
}

// Typing in the shared edit box takes one of two ways: with the grid showing, the table commits
// its cell editor; with a form showing, the text goes to the edit the form mirrors. The
// editor_updating test keeps text that the program wrote into the box from being stored again as
// user input.
void TStdChildf::edit_box_changed()
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    TRecordForm* form = shown_form();
    if (!form) {
        table->commit_cell_editor();
        return;
    }
    // The program writing the edit box itself is no typing.
    if (!editor_updating)
        if (QLineEdit* box = host.edit_box())
            form->take_edit_box_text(from_qstring(box->text()));
}

// Edit menu.

void TStdChildf::Undo1Click()
{
    // The view in front decides what undo means: a text view undoes its own step and the table is
    // left alone, a form is refreshed after the table's undo, and the grid takes the longer way
    // below.
    if (TTextView* view = current_text_view()) {
        view->undo_step();
        return;
    }
    Tbase_table* table = grid_table();
    if (!table)
        return;
    if (TRecordForm* form = shown_form()) {
        table->undo();
        form->refresh();
        return;
    }
    grid->close_editor();
    // The description has to be read before undo(), which uses up the step it describes. For a
    // "Fill" step the table's filling flag is held for the length of the undo and released at the
    // end of the block.
    if (db->get_undo_description() == "Fill") {
        Tscoped_flag filling(table->filling);
        table->undo();
    } else {
        table->undo();
    }
    repaint_grid();
    table->sync_cell_editor();
}

// Returns whether a step was undone. An empty description means there is nothing to undo, which
// leaves both the table and the caption untouched.
bool TStdChildf::undo_text_table_step(Tbase_table& table)
{
    bool done = false;
    guarded([&] {
        if (db->get_undo_description().empty())
            return;
        table.undo();
        done = true;
        db->file_name_changed();
    });
    return done;
}

// Here the database itself reports whether there was a group to redo, and the caption is only
// brought up to date when there was.
bool TStdChildf::redo_text_table_step()
{
    bool done = false;
    guarded([&] {
        done = db->redo_newest_group();
        if (done)
            db->file_name_changed();
    });
    return done;
}

void TStdChildf::clipboard_command(int command)
{
    run_clipboard_command(command);
    // Cut, Paste and Delete may have changed the document: the caption shows it.
    if (command != op_copy)
        db->file_name_changed();
}

// Looks for the target in a fixed order and stops at the first that applies: the shared edit box,
// a text view, another focused control of this window, the grid's open cell editor, and last the
// table's selection. Any command other than copy, cut and paste counts as delete.
void TStdChildf::run_clipboard_command(int command)
{
    auto on_line_edit = [command](QLineEdit* edit) {
        switch (command) {
        case op_copy: edit->copy(); break;
        case op_cut: edit->cut(); break;
        case op_paste: edit->paste(); break;
        default: edit->del(); break;
        }
    };
    // The shared edit box belongs to the main window, so this window's own focusWidget() would not
    // find it; the application-wide focus is asked, and before anything else.
    if (QLineEdit* box = host.edit_box(); box && QApplication::focusWidget() == box) {
        on_line_edit(box);
        return;
    }
    // A current text view ends the search even while hidden, so the command never falls through to
    // a table behind it.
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
    // The control of this window the user worked in last, whichever window is active now.
    QWidget* active = focusWidget();
    // An editor inside the grid counts as the grid and is dealt with further down. A focused
    // control that is no text edit, such as a check box, drops the command instead of letting it
    // act on the grid's selection.
    if (active && active != grid && !grid->isAncestorOf(active)) {
        if (auto* edit = qobject_cast<QLineEdit*>(active)) {
            on_line_edit(edit);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(active)) {
            switch (command) {
            case op_copy: text->copy(); break;
            case op_cut: text->cut(); break;
            case op_paste: text->paste(); break;
            // QPlainTextEdit has no delete slot. deleteChar removes the selection if there is one,
            // else the character after the cursor.
            default: text->textCursor().deleteChar(); break;
            }
        }
        return;
    }
    // The command is used as the index, so the op_ values must run from 0 to 3 in the order copy,
    // cut, paste, delete.
    static constexpr editor_command on_editor[] = {editor_command::copy, editor_command::cut, editor_command::paste,
                                                   editor_command::clear};
    if (grid->perform_on_editor(on_editor[command]))
        return;
    switch (command) {
    case op_copy: table->copy_selection(false); break;
    case op_cut:
        // The copy has to come first, as the deletion empties the cells it reads.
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
    // The editor is closed before the fill works on the cells, so none stays open over a cell that
    // the fill changes.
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
    // The table's cursor is set in display positions, while the calls below take model positions,
    // hence the two conversions. A negative model row means that no record stands behind the grid
    // line.
    table->cursor_col = grid->col();
    table->cursor_row = grid->row();
    const int col = table->logical_column(grid->col());
    const int row = table->model_row_at(grid->row());
    if (row < 0 || table->get_cell_lock(col, row) != lock_editable)
        return;
    const int type = table->get_column_type(col);
    const std::uint32_t flags = table->get_column_flags(col);
    // This test must stay ahead of the last branch, which also accepts ft_int: a number column
    // with cf_dropdown opens its menu, one without it is edited as text.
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
    // A row count of 1 is the heading alone, with nothing to select.
    if (!table || !grid->isVisible() || grid->row_count() <= 1)
        return;
    const int first = grid->fixed_cols();
    grid->move_to(first, 1);
    // The corners are left, top, right, bottom, leaving out the fixed columns and the heading.
    // With 1 fixed column, 5 columns and 10 rows this gives {1, 1, 4, 9}. The cursor moves first,
    // so that the move cannot replace the finished selection.
    grid->set_selection({first, 1, grid->col_count() - 1, grid->row_count() - 1});
}

// Shared path for the table commands that take no arguments: the cell editor is closed before the
// command runs, and the grid is repainted after it.
void TStdChildf::row_command(void (Tbase_table::*command)())
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    grid->close_editor();
    (table->*command)();
    repaint_grid();
}

// View menu and buttons.

void TStdChildf::TableViewClick()
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    hide_form(db->current_table_index);
    if (Tcell_editor_box* box = cell_editor_box())
        box->release_focus();
    // The grid comes back where the form was; the layout keeps that cell.
    hand_grid_back_at_form_column(*table);
    // Read only after the grid has been handed back, since that call decides which column it
    // stands on.
    table->cursor_col = grid->col();
    table->show_in_grid(false);
    AsTable1->setChecked(true);
    grid->setFocus();
}

void TStdChildf::FormViewClick(QObject* sender)
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    // Column widths and cursor are taken from the grid before the form is built, so the form
    // starts on the cell the user was in.
    table->save_column_widths();
    table->current_row = grid->row();
    table->current_col = grid->col();
    if (Tcell_editor_box* box = cell_editor_box())
        box->release_focus();
    // The table may already have a form from an earlier visit; its link to the edit it mirrored is
    // dropped before the view is built again.
    if (TRecordForm* form = record_form(*table))
        form->forget_mirrored();
    build_form_view(*table, sender);
    AsForm1->setChecked(true);
}

void TStdChildf::step_row(int delta)
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    TRecordForm* form = shown_form();
    // What is being typed belongs to the row still current, so it is stored before the move. This
    // happens even when the step is then refused at the first or last row.
    if (form)
        form->commit_focused_edit();
    const int row = grid->row() + delta;
    // Valid rows run from 1 to row_count() - 1: with a row count of 5, stepping down from row 4
    // gives 5 and is refused.
    if (row < 1 || row >= grid->row_count())
        return;
    // The form stays on the field the user is in.
    const int form_col = table->current_col;
    grid->move_to(grid->col(), row);
    if (!form) {
        grid->setFocus();
        return;
    }
    // Moving the grid can run the cell selection, which may change the table's column. The saved
    // one is put back before the refresh and before form_focus_column looks at the table.
    table->current_col = form_col;
    form->refresh();
    form->focus_column(form_focus_column(*table));
}

void TStdChildf::MoveColumnClick(int delta)
{
    Tbase_table* table = grid_table();
    if (!table)
        return;
    const int col = table->current_col;
    // The sign of delta picks the limit to test. With 1 fixed column and 5 columns, column 1
    // cannot go left and column 4 cannot go right. The test looks at the present column only, so
    // it holds for steps of one.
    if (delta < 0 ? col > grid->fixed_cols() : col < grid->col_count() - 1)
        table->move_column(col, col + delta);
    repaint_grid();
}

void TStdChildf::GoToRelatedTable1Click()
{
    Tbase_table* table = grid_table();
    if (!table || grid->row() == 0 || table->current_row <= 0)
        return;
    // current_row is a display line; the related table is looked up by model row, and a negative
    // one means there is no record to start from.
    const int row = table->model_row_at(table->current_row);
    if (row >= 0)
        table->goto_related_table(table->logical_column(table->current_col), row);
}

// Check menu.

void TStdChildf::CheckTables1Click()
{
    // The message appears only when the check succeeds, but the view is refreshed either way.
    if (db->check_database())
        show_info("All OK");
    refresh_current_view();
}

// The Edit menu's logic blocks.

void TStdChildf::build_logic_block_menus()
{
    // Clearing deletes the actions that the menus own, and their connections go with them, so
    // rebuilding does not pile up handlers.
    for (QMenu* menu : {AddLogicBlock, EditLogicBlock, DeleteLogicBlock})
        menu->clear();
    Tlogic_block_service* service = logic_block_service();
    const Tlogic_block_menus menus = service ? service->build_logic_block_menus(*db) : Tlogic_block_menus{};
    if (!menus.visible) {
        for (QMenu* menu : {AddLogicBlock, EditLogicBlock, DeleteLogicBlock})
            menu->menuAction()->setVisible(false);
    }
    // Each action carries in its data what its handler needs later: the file name for adding, the
    // header line for editing and deleting. The handler gets the action itself and reads it from
    // there.
    const auto add = [this](QMenu* menu, const Tlogic_block_menu_item& item, const QVariant& data,
                            void (TStdChildf::*handler)(const QAction*)) {
        // Shown as it stands: no '&' of a name or an answer becomes an accelerator.
        QAction* action = menu->addAction(to_qstring(item.caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(data);
        connect(action, &QAction::triggered, this, [this, action, handler] { run_command([&] { (this->*handler)(action); }); });
    };
    for (const Tlogic_block_menu_item& item : menus.add)
        add(AddLogicBlock, item, to_qstring(item.file_name), &TStdChildf::AddLogicBlockClick);
    // Every existing block gets one entry in the edit menu and one in the delete menu, both with
    // the same header line.
    for (const Tlogic_block_menu_item& item : menus.blocks) {
        add(EditLogicBlock, item, item.header_line, &TStdChildf::EditLogicBlockClick);
        add(DeleteLogicBlock, item, item.header_line, &TStdChildf::DeleteLogicBlockClick);
    }
    AddLogicBlock->setEnabled(!menus.add.empty());
    EditLogicBlock->setEnabled(!menus.blocks.empty());
    DeleteLogicBlock->setEnabled(!menus.blocks.empty());
}

void TStdChildf::AddLogicBlockClick(const QAction* item)
{
    if (Tlogic_block_service* service = logic_block_service()) {
        service->add_logic_block(*db, from_qstring(item->data().toString()));
        refresh_current_view();
    }
}

void TStdChildf::EditLogicBlockClick(const QAction* item)
{
    if (Tlogic_block_service* service = logic_block_service()) {
        service->edit_logic_block(*db, item->data().toInt());
        refresh_current_view();
    }
}

void TStdChildf::DeleteLogicBlockClick(const QAction* item)
{
    Tlogic_block_service* service = logic_block_service();
    // The action's text has its '&' doubled for the menu, so it goes through plain_caption before
    // it is shown in the question. Nothing is deleted unless the user agrees.
    if (!service || !confirm_logic_block_delete(from_qstring(plain_caption(item->text()))))
        return;
    service->delete_logic_block(*db, item->data().toInt());
    refresh_current_view();
}

void TStdChildf::refresh_current_view()
{
    if (TRecordForm* form = shown_form())
        form->refresh();
    else
        repaint_grid();
}

void TStdChildf::ShowCRC1Click()
{
    db->hook_34();
    const auto [value, width] = db->dump_tables();
    char digits[16];
    // Four bits make one hex digit, so the width in bits divided by 4 is the digit count, padded
    // with zeros: the value 0x1A at width 16 prints as 001A.
    std::snprintf(digits, sizeof digits, "%0*X", width / 4, static_cast<unsigned>(value));
    show_info(std::string("CRC is ") + digits);
}

void TStdChildf::LockClick(bool checked)
{
    if (lock_guard || !db->current_table)
        return;
    // The table may refuse the change, so its answer and not the click decides what the box shows.
    // If checking yields false, the box is unchecked again, and lock_guard keeps that correction
    // from being taken for another click.
    const bool now = db->current_table->toggle_text_lock(checked);
    if (now != checked) {
        Tscoped_flag guard(lock_guard);
        Lock->setChecked(now);
    }
}

// Events of the selector labels.

bool TStdChildf::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // Only labels sitting directly in TableSel are handled here; everything else goes to the base
    // class.
    if (!label || label->parent() != TableSel)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: {
        // A Leave that never came (a dialog opened over the label) leaves no
        // other label bold.
        QLabel* before = hovered_label;
        // Set before any restyling, so that both the old and the new label are styled against the
        // new state.
        hovered_label = label;
        guarded([&] {
            if (before && before != label)
                style_label(before);
            style_label(label);
        });
        break;
    }
    case QEvent::Leave:
        // When the pointer has already entered another label, a late Leave from this one must not
        // clear that label's mark.
        if (hovered_label == label)
            hovered_label = nullptr;
        guarded([&] { style_label(label); });
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Letting go outside the label cancels the click. The release is consumed in either case,
        // whichever button it was.
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint()))
            guarded([&] { SelectMenuClick(label, label->property("tag").toInt()); });
        return true;
    }
    default: break;
    }
    return false;
}

// Events of the grid, which it hands on in the middle of its own handling.

void TStdChildf::DrawGrid1MouseDown(const QMouseEvent& event)
{
    // Kept for two later uses: the mouse-up compares it with its own position, and the double
    // click, which is handed no position, finds its cell by it.
    grid_mouse_down = event.position().toPoint();
}

void TStdChildf::DrawGrid1MouseUp(const QMouseEvent& event)
{
    Tbase_table* table = grid_table();
    const QPoint at = event.position().toPoint();
    int col = -1;
    int row = -1;
    // A press and release too far apart for is_click are a drag, which must neither open a menu
    // nor start an edit.
    if (!table || !grid->cell_at(at.x(), at.y(), col, row) ||
        !is_click(grid_mouse_down.x(), grid_mouse_down.y(), at.x(), at.y()))
        return;
    const Tshift_state shift = shift_of(event);
    // The menu branch comes before the heading test below, so the popup also works on row 0, while
    // a left click there does nothing.
    if (event.button() != Qt::LeftButton) {
        table->build_popup_menu(col, row, shift);
        repaint_grid();
        update_commands();
        return;
    }
    if (row == 0)
        return;
    const int model_col = table->logical_column(col);
    const bool drop_down =
        table->get_column_type(model_col) == ft_choice || (table->get_column_flags(model_col) & cf_dropdown);
    const Trect box = cell_click_box(grid->drawn_cell(col, row), drop_down, grid->pixels_per_inch());
    // The table is told of every left click on a data row; the last argument only says whether it
    // fell inside the cell's click box, whose shape depends on drop_down.
    table->start_cell_edit(col, row, shift, is_in_click_box(box, at.x(), at.y()));
}

void TStdChildf::DrawGrid1DblClick()
{
    int col = -1;
    int row = -1;
    Tbase_table* table = grid_table();
    if (table && grid->cell_at(grid_mouse_down.x(), grid_mouse_down.y(), col, row))
        table->on_cell_double_click(col, row);
}

void TStdChildf::DrawGrid1SelectCell(int col, int row)
{
    Tbase_table* table = grid_table();
    // The table's own layout moves the cursor where the table already knows it is.
    if (!table || row == 0 || grid_positioning)
        return;
    table->select_cell(col, row);
    update_commands();
}

}  // namespace zk46
