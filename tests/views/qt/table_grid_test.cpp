// Ahead of Qt, whose keywords the panel document's names would meet.
#include "zk46db/zk46db.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "support/config_json_text.h"
#include "support/fixed_clock.h"
#include "support/memory_views.h"
#include "support/qt/qt_test_main.h"
#include "support/recording_canvas.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "platform/colour.h"
#include "table/column_def.h"
#include "views/table_grid_widget.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zk46 {
namespace {

// The values are column indexes into zone_columns and must stay in its order. Since no column is
// hidden or moved in these tests, they serve both as table columns and as grid columns.
enum : int { c_name, c_enabled, c_level, c_password, c_mode, c_notes, c_remark };

// The list ends at the null pointer, since the column definition takes no count. Its order matters
// to letterPicksTheNextChoice: Bell and Buzzer share a first letter, so repeated keys have two
// entries to go between.
const char* const modes[] = {"Alarm", "Bell", "Buzzer", nullptr};

// For the text columns that typedTextKeepsTheColumnsLimit types into, the number in flags is the
// length limit: 24 for names, 12 for notes, none for Remark. Changing a number or the order here
// changes the results expected below.
constexpr column_def zone_columns[] = {
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Level", .type = ft_int, .flags = 99},
    {.name = "Password", .type = ft_string, .flags = cf_password | 16},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Notes", .type = ft_string, .flags = cf_multiline | 12},
    {.name = "Remark", .type = ft_string},
};

// A table that counts the cells it is asked to paint.
class counting_table : public test::test_table {
public:
    explicit counting_table(int rows) : test_table("Zones", zone_columns, rows) {}
    // Both records are needed. The set drops repeats while the counter does not, so equal sizes
    // prove that no cell was painted twice. The coordinates are the grid's, where row 0 is the
    // header and table row 0 is painted as row 1.
    void draw_cell(int display_col, int display_row, const Trect& rect, Tdraw_state state, Tcanvas& canvas) override
    {
        painted.insert({display_col, display_row});
        ++draw_calls;
        test_table::draw_cell(display_col, display_row, rect, state, canvas);
    }
    // Counts the requests so that hintFollowsThePointer can tell whether the grid asks again
    // within one cell. Only the header row gives a text; a data row gives an empty one, which must
    // clear the tool tip left by the header.
    std::string get_row_header_text(int display_col, int display_row) override
    {
        ++hint_calls;
        return display_row == 0 ? "Zone over column " + std::to_string(display_col) : std::string();
    }
    // Here row is the table's own, counted from 0 without the header, so invalid_row = 1 marks the
    // name shown in grid row 2. The default of -1 matches no row and leaves all names valid.
    bool is_cell_valid(int col, int row) override { return !(col == c_name && row == invalid_row); }
    // Names are kept in capitals and take no '#'.
    void filter_key(char& key, int col, int row) override
    {
        // With the switch off, or in another column, the key passes unchanged, so the other tests
        // type in mixed case.
        if (!shout_names || col != c_name)
            return;
        // A key of '\0' tells the caller to drop the character. The cast to unsigned char is
        // required because std::toupper is undefined for negative values, which a signed char
        // holds for bytes above 127.
        key = key == '#' ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    }
    std::set<std::pair<int, int>> painted;
    int draw_calls = 0;
    int hint_calls = 0;
    int invalid_row = -1;
    bool shout_names = false;
};

// A document in its window with the real grid attached to one table.
struct grid_stage {
    // Builds a shown grid on a table of the given number of data rows. The grid has one row more,
    // for the header, so grid row r shows table row r - 1 throughout these tests.
    explicit grid_stage(int rows)
    {
        document.window = &window;
        // Created without a parent widget, so the unique_ptr is its one owner.
        grid = std::make_unique<TTableGrid>(nullptr, document);
        grid->resize(640, 400);
        table = &document.add<counting_table>(rows);
        document.current_table = table;
        // The table has to be attached before show_in_grid, which lays its columns and rows out in
        // that grid. Showing the window and waiting for its exposure come last, so that the tests
        // start with a grid that has a real size on screen.
        table->set_grid(grid.get());
        table->show_in_grid(false);
        grid->show();
        (void)QTest::qWaitForWindowExposed(grid.get());
    }
    // The body of a destructor runs before the members go, and the grid goes before the document
    // that holds the table. Without this call the table would be left pointing at a destroyed
    // grid.
    ~grid_stage() { table->set_grid(nullptr); }

    // Takes grid coordinates and gives a point in the viewport. A cell out of view has an empty
    // rectangle and so no point worth clicking; scroll to it first, as open_at does.
    QPoint centre(int col, int row) const { return grid->cell_rect(col, row).center(); }

    // Makes the cell current with a click and opens its editor with the caret at the end.
    QWidget* open_at(int col, int row)
    {
        // The order is fixed: the cell must be in view to have a place to click, and the click
        // must make it current before edit_cell_text opens an editor on the current cell. The huge
        // start is cut back to the end of the text, and a length of 0 selects nothing. The result
        // is null if no editor opened.
        grid->scroll_into_view(col, row);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(col, row));
        grid->edit_cell_text(0x7FFFFFFF, 0, false);
        return grid->editor_widget();
    }

    // Sends one event straight to the viewport, with the changed button and the held buttons given
    // apart. A drag is a press, then moves with no changed button but the left one held, then a
    // release with none held. A move without a held button is plain hovering, as in
    // hintFollowsThePointer.
    void send_mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(grid->viewport(), &event);
    }

    // One notch is 120 units of Qt's wheel angle. A negative count turns the wheel towards the
    // user and scrolls down. Sideways scrolling is asked for with Shift and the same vertical
    // angle.
    void wheel(QWidget* target, int notches, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = target->rect().center();
        QWheelEvent event(at, target->mapToGlobal(at), {}, QPoint(0, notches * 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // The order of declaration is the order of life: the grid is destroyed first, then the
    // document, then the window the document points to. Moving the document above the window would
    // leave it with a dangling pointer while it is torn down.
    test::scripted_ui ui;
    test::memory_cell_editor_box box;
    test::memory_window window;
    test::test_document document;
    std::unique_ptr<TTableGrid> grid;
    counting_table* table = nullptr;
};

}  // namespace

// Qt Test runs each private slot as a test of its own. Every check macro returns from the slot on
// failure, so cleanup has to sit in destructors such as that of grid_stage. In table-driven tests
// the case's name is passed as the message, which tells which entry failed.
class TableGridTest : public QObject {
    Q_OBJECT

private slots:
    void paintsOnlyTheVisibleCells()
    {
        grid_stage stage(600);
        QCOMPARE(stage.grid->row_count(), 601);
        // Showing the window has already painted cells, so both records are emptied before the
        // paint that is measured. repaint() paints before it returns, which makes the counts
        // complete on the next line.
        stage.table->painted.clear();
        stage.table->draw_calls = 0;
        stage.grid->viewport()->repaint();
        const int last_col = stage.grid->last_visible_col();
        int rows_shown = 0;
        // Counts the header and the data rows with any part in view, relying on cell_rect being
        // empty for a row below the window.
        for (int r = 0; r < stage.grid->row_count() && !stage.grid->cell_rect(0, r).isEmpty(); ++r)
            ++rows_shown;
        // Guards the measurement itself: a cell_rect that was empty for all rows, or for none of
        // the 601, would otherwise let the comparison below pass with a meaningless count.
        QVERIFY(rows_shown > 5);
        QVERIFY(rows_shown < 30);
        // last_visible_col is an index, so the number of columns is one more. With 12 rows shown
        // and a last column of 6, for example, 12 * 7 = 84 calls are expected.
        QCOMPARE(stage.table->draw_calls, rows_shown * (last_col + 1));
        // Each visible cell once; nothing below the window.
        QCOMPARE(static_cast<int>(stage.table->painted.size()), stage.table->draw_calls);
        QVERIFY(!stage.table->painted.contains({0, 100}));

        // Scrolled far down, the cells drawn are the ones now in view.
        stage.grid->set_top_row(500);
        stage.table->painted.clear();
        stage.grid->viewport()->repaint();
        // Row 500 is now the first below the header, row 0 stays painted because the header does
        // not scroll, and row 499 is the nearest row that must be gone.
        QVERIFY(stage.table->painted.contains({0, 500}));
        QVERIFY(stage.table->painted.contains({0, 0}));
        QVERIFY(!stage.table->painted.contains({0, 499}));
    }

    // The cells' paint through a canvas from outside (the paint benchmark's)
    // draws the same cells as the widget's own paint, and nothing of the
    // grid's lines goes to that canvas.
    void paintsTheShownCellsThroughAnOutsideCanvas()
    {
        grid_stage stage(600);
        stage.grid->set_top_row(300);
        stage.table->painted.clear();
        stage.grid->viewport()->repaint();
        // Copied, not referenced, because the table's set is emptied before the second paint.
        const std::set<std::pair<int, int>> on_screen = stage.table->painted;
        QVERIFY(on_screen.contains({0, 300}));

        stage.table->painted.clear();
        stage.table->draw_calls = 0;
        test::recording_canvas canvas;
        stage.grid->paint_cells(canvas, stage.grid->viewport()->rect(), nullptr);
        QVERIFY(stage.table->painted == on_screen);
        QCOMPARE(stage.table->draw_calls, static_cast<int>(on_screen.size()));
        // A cell of the test table records one fill when it is drawn. A fill count above the
        // number of draw calls would therefore mean that the grid had put something of its own on
        // this canvas.
        const auto fills = std::count_if(canvas.calls.begin(), canvas.calls.end(),
                                         [](const std::string& call) { return call.starts_with("fill "); });
        QCOMPARE(static_cast<int>(fills), stage.table->draw_calls);
    }

    void invalidatingABlockRepaintsItsShownCells()
    {
        grid_stage stage(600);
        // Delivers the paints still pending from showing the window, so that they are not counted
        // for the first case.
        QApplication::processEvents();
        const int last_col = stage.grid->last_visible_col();
        int last_row = 1;
        // Finds the last row with any part in view while row 1 is on top. The first case set that
        // starts with that top row relies on it for the cells expected from a whole-table block.
        while (!stage.grid->cell_rect(0, last_row + 1).isEmpty())
            ++last_row;
        struct Case {
            const char* name;
            int top_row;
            // The block's numbers are left, top, right and bottom, all inclusive: {1, 2, 2, 3} is
            // columns 1 to 2 of rows 2 to 3, four cells.
            Tgrid_block block;
            std::set<std::pair<int, int>> painted;
        };
        std::set<std::pair<int, int>> all_data;
        for (int r = 1; r <= last_row; ++r)
            for (int c = 0; c <= last_col; ++c)
                all_data.insert({c, r});
        // The second block reaches to column 50, far beyond the seven there are, and must be cut
        // to what exists. In the fourth, rows 1 to 400 lie above top row 500, yet the header is
        // still in view, so exactly its columns 0 and 1 are repainted.
        const Case cases[] = {
            {"two by two", 1, {1, 2, 2, 3}, {{1, 2}, {2, 2}, {1, 3}, {2, 3}}},
            {"the whole table", 1, {0, 1, 50, 600}, all_data},
            {"scrolled out", 1, {0, 300, 1, 310}, {}},
            {"header and rows scrolled out above", 500, {0, 0, 1, 400}, {{0, 0}, {1, 0}}},
            {"from above the window into it", 500, {1, 450, 1, 502}, {{1, 500}, {1, 501}, {1, 502}}},
        };
        for (const Case& c : cases) {
            // Scrolling causes paints of its own. They are delivered and forgotten before the
            // block is invalidated, and the sets are then compared as equals, so a cell painted in
            // excess fails as surely as one left out.
            stage.grid->set_top_row(c.top_row);
            QApplication::processEvents();
            stage.table->painted.clear();
            stage.grid->invalidate_block(c.block);
            QApplication::processEvents();
            QVERIFY2(stage.table->painted == c.painted, c.name);
        }
    }

    void cursorKeysMoveTheCurrentCell()
    {
        grid_stage stage(20);
        stage.grid->setFocus();
        QCOMPARE(stage.grid->row(), 1);
        QCOMPARE(stage.grid->col(), 0);
        struct Case {
            Qt::Key key;
            int col;
            int row;
            Qt::KeyboardModifiers modifiers = {};
        };
        const int last_col = stage.grid->col_count() - 1;
        // The cases build on each other, each starting where the one before ended. Moves at an
        // edge stay put instead of wrapping: Up from row 1, Left from column 0 and Enter on row 20
        // all leave the cell unchanged.
        const Case cases[] = {
            {Qt::Key_Down, 0, 2},
            {Qt::Key_Right, 1, 2},
            {Qt::Key_Up, 1, 1},
            {Qt::Key_Up, 1, 1},  // the header row is never current
            {Qt::Key_Left, 0, 1},
            {Qt::Key_Left, 0, 1},
            {Qt::Key_Return, 0, 2},
            {Qt::Key_End, last_col, 20, Qt::ControlModifier},
            {Qt::Key_Return, last_col, 20},  // Enter on the last row stays there
            {Qt::Key_Home, 0, 20},
            {Qt::Key_Home, 0, 1, Qt::ControlModifier},
            // Tab goes from cell to cell, never to another control.
            {Qt::Key_Tab, 1, 1},
            {Qt::Key_Tab, 0, 1, Qt::ShiftModifier},
            {Qt::Key_Tab, 1, 1},
            {Qt::Key_Backtab, 0, 1},
        };
        for (const Case& c : cases) {
            QTest::keyClick(stage.grid.get(), c.key, c.modifiers);
            QCOMPARE(stage.grid->col(), c.col);
            QCOMPARE(stage.grid->row(), c.row);
            // The table hears of every move, so the shared edit box follows.
            QCOMPARE(stage.table->cursor_col, c.col);
            QCOMPARE(stage.table->cursor_row, c.row);
            // A Tab that Qt took for its focus chain would move the focus away, and the keys that
            // follow would no longer reach the grid.
            QVERIFY(stage.grid->hasFocus());
        }
        // The cases end on row 1, so 19 presses reach row 20 and the other 11 must do nothing. The
        // view has to follow the cursor down, which the non-empty rectangle of row 20 shows.
        stage.grid->set_top_row(1);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(stage.grid.get(), Qt::Key_Down);
        QCOMPARE(stage.grid->row(), 20);
        QVERIFY(!stage.grid->cell_rect(0, 20).isEmpty());
    }

    void spaceTogglesABoolCell()
    {
        grid_stage stage(5);
        // Grid row 2 is table row 1, which is why the click below and the values read here differ
        // by one.
        const int before = stage.table->get_cell_value(c_enabled, 1);
        // A click makes the cell current; what it does to the cell is the window's to decide.
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_enabled, 2));
        QCOMPARE(stage.grid->row(), 2);
        QCOMPARE(stage.grid->col(), c_enabled);
        QCOMPARE(stage.table->get_cell_value(c_enabled, 1), before);
        QTest::keyClick(stage.grid.get(), ' ');
        // Written as 1 - before so that the test holds whichever value the table starts with.
        QCOMPARE(stage.table->get_cell_value(c_enabled, 1), 1 - before);
        QCOMPARE(stage.document.get_undo_description(), std::string("Toggle"));
        // Neither opens an editor.
        QVERIFY(!stage.grid->open_editor());
    }

    void typingStoresTheText()
    {
        grid_stage stage(5);
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_name, 3));
        QVERIFY(!stage.grid->open_editor());
        // The first letter goes to the grid, which opens the editor with it. The rest must go to
        // the editor, because by then it is the widget that takes the keys.
        QTest::keyClicks(stage.grid.get(), "N");
        QLineEdit* editor = stage.grid->open_editor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "orth");
        QCOMPARE(stage.grid->editor_text(), std::string("North"));
        // The shared edit box has to follow while the text is still being typed, before anything
        // is stored in the table.
        QCOMPARE(stage.box.text(), std::string("North"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!stage.grid->open_editor());
        QCOMPARE(stage.table->get_cell_text(c_name, 2), std::string("North"));
        QCOMPARE(stage.document.get_undo_description(), std::string("Typing"));
        // Enter stores the text in table row 2, which is grid row 3, and then moves the cursor one
        // row down.
        QCOMPARE(stage.grid->row(), 4);
    }

    void secondClickOpensTheEditorAtTheEnd()
    {
        grid_stage stage(5);
        stage.table->set_cell_text("East", c_name, 1);
        const QPoint at = stage.centre(c_name, 2);
        // The cursor starts in row 1, so this click only moves it to row 2. The next click finds
        // its cell already current, and that is what opens the editor.
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!stage.grid->open_editor());
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = stage.grid->open_editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("East"));
        QCOMPARE(editor->cursorPosition(), 4);
    }

    void letterPicksTheNextChoice()
    {
        grid_stage stage(5);
        stage.table->set_cell_text("Bell", c_mode, 0);
        stage.grid->scroll_into_view(c_mode, 1);
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_mode, 1));
        struct Case {
            char key;
            const char* value;
        };
        // Starting from Bell, 'b' gives Buzzer, and the next 'b' goes round to Bell again. No
        // choice begins with 'x', so the value stays, and 'A' shows that a capital letter is
        // matched as well.
        const Case cases[] = {{'b', "Buzzer"}, {'b', "Bell"}, {'x', "Bell"}, {'A', "Alarm"}};
        // Each key a pause after the last: one letter each, not a prefix.
        test::fixed_clock clock;
        for (const Case& c : cases) {
            // The clock moves only when the test moves it. Without the step, quick repeats of 'b'
            // could be taken together as the prefix "bb", which matches no choice.
            clock.ticks += 2000;
            QTest::keyClick(stage.grid.get(), c.key);
            QCOMPARE(stage.table->get_cell_text(c_mode, 0), std::string(c.value));
        }
        QCOMPARE(stage.document.get_undo_description(), std::string("Multichoice"));
        QVERIFY(!stage.grid->open_editor());
    }

    void passwordCellOpensEmptyAndMasked()
    {
        grid_stage stage(5);
        stage.table->set_cell_text("1234", c_password, 0);
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_password, 1));
        QTest::keyClicks(stage.grid.get(), "9");
        QLineEdit* editor = stage.grid->open_editor();
        QVERIFY(editor);
        QCOMPARE(editor->echoMode(), QLineEdit::Password);
        // The text is "9" and not "12349": the stored password is neither shown nor extended, and
        // what is typed starts from nothing.
        QCOMPARE(editor->text(), QStringLiteral("9"));
    }

    void multiLineEditorKeys()
    {
        struct Case {
            const char* name;
            int col;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool stays_open;
            int col_after;
            int row_after;
        };
        // A multi-line cell keeps the plain arrows and Enter for its text and needs Ctrl or Alt to
        // leave. A single-line cell gives up Up, Down and Enter, but keeps Left for the caret. The
        // last two numbers are the cell that is current afterwards, starting from grid row 3.
        const Case cases[] = {
            {"Enter starts a new line", c_notes, Qt::Key_Return, {}, true, c_notes, 3},
            {"Ctrl+Alt+Enter starts a new line", c_notes, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, true, c_notes, 3},
            {"Ctrl+Enter moves down", c_notes, Qt::Key_Return, Qt::ControlModifier, false, c_notes, 4},
            {"Up moves the caret", c_notes, Qt::Key_Up, {}, true, c_notes, 3},
            {"Down moves the caret", c_notes, Qt::Key_Down, {}, true, c_notes, 3},
            {"Left moves the caret", c_notes, Qt::Key_Left, {}, true, c_notes, 3},
            {"Shift+Up selects", c_notes, Qt::Key_Up, Qt::ShiftModifier, true, c_notes, 3},
            {"Ctrl+Up moves up", c_notes, Qt::Key_Up, Qt::ControlModifier, false, c_notes, 2},
            {"Ctrl+Left moves left", c_notes, Qt::Key_Left, Qt::ControlModifier, false, c_mode, 3},
            {"Alt+Down leaves the cell", c_notes, Qt::Key_Down, Qt::AltModifier, false, c_notes, 4},
            {"single line: Enter moves down", c_name, Qt::Key_Return, {}, false, c_name, 4},
            {"single line: Up moves up", c_name, Qt::Key_Up, {}, false, c_name, 2},
            {"single line: Left stays in the text", c_name, Qt::Key_Left, {}, true, c_name, 3},
            {"single line: Ctrl+Right moves right", c_name, Qt::Key_Right, Qt::ControlModifier, false, c_enabled, 3},
        };
        for (const Case& c : cases) {
            // A new stage for each case, since a key that leaves the cell changes the cursor and
            // closes the editor that the next case would need.
            grid_stage stage(5);
            stage.table->set_cell_text("ab", c.col, 2);
            QWidget* editor = stage.open_at(c.col, 3);
            QVERIFY2(editor, c.name);
            QCOMPARE(stage.grid->open_text_editor() != nullptr, c.col == c_notes);
            QTest::keyClick(editor, c.key, c.modifiers);
            QVERIFY2((stage.grid->editor_widget() != nullptr) == c.stays_open, c.name);
            QVERIFY2(stage.grid->col() == c.col_after && stage.grid->row() == c.row_after, c.name);
            // Only a new line changes the text.
            const bool new_line = c.stays_open && c.key == Qt::Key_Return;
            // An editor that stayed open is asked for its text. One that closed must have left
            // "ab" in the table, so a key that moves away may not also enter a line break.
            if (c.stays_open)
                QVERIFY2(stage.grid->editor_text() == (new_line ? "ab\r\n" : "ab"), c.name);
            else
                QVERIFY2(stage.table->get_cell_text(c.col, 2) == "ab", c.name);
        }
    }

    void multiLineTextIsStoredWithItsLines()
    {
        grid_stage stage(5);
        QWidget* editor = stage.open_at(c_notes, 2);
        QVERIFY(stage.grid->open_text_editor());
        const int one_line = stage.grid->row_height(2);
        QTest::keyClicks(editor, "One");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "Two");
        // The row grows while typing, and the shared box shows the first line.
        QVERIFY(stage.grid->row_height(2) > one_line);
        // The editor grows together with its row and stays one pixel lower than it.
        QCOMPARE(stage.grid->editor_widget()->height(), stage.grid->row_height(2) - 1);
        // The text is "One\r\nTwo" by now, but the box holds just the first line together with its
        // line break.
        QCOMPARE(stage.box.text(), std::string("One\r\n"));
        // Shift+Up selects back into the first line and leaves the cell alone.
        QTest::keyClick(editor, Qt::Key_Up, Qt::ShiftModifier);
        // The caret goes from the end of "Two" to the end of "One", so the selection is the line
        // break and three letters. Qt counts the break as one character here, although the table
        // stores it as two.
        QCOMPARE(stage.grid->open_text_editor()->textCursor().selectedText().size(), 4);
        // End drops the selection, leaving the caret after "One". Ctrl+Enter then stores the text
        // without putting in a break at that place, so the result is still two lines.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!stage.grid->editor_widget());
        QCOMPARE(stage.table->get_cell_text(c_notes, 1), std::string("One\r\nTwo"));
        QCOMPARE(stage.document.get_undo_description(), std::string("Typing"));
        QCOMPARE(stage.grid->row(), 3);

        // Opened again, the stored lines come back as lines.
        QWidget* again = stage.open_at(c_notes, 2);
        // Qt's document separates lines with "\n" alone while the table and editor_text use
        // "\r\n". The two comparisons together show that the editor converts in both directions.
        QCOMPARE(static_cast<QPlainTextEdit*>(again)->toPlainText(), QStringLiteral("One\nTwo"));
        QCOMPARE(stage.grid->editor_text(), std::string("One\r\nTwo"));
    }

    void typedTextKeepsTheColumnsLimit()
    {
        struct Case {
            const char* name;
            int col;
            const char* first;
            const char* second;
            std::string text;
        };
        // In notes, 5 digits, 2 for the break and 5 more make 12, so the last digit of "678901" is
        // dropped. In names, the 16 characters of "North wing stair" leave room for 8, which are
        // "well 3 e".
        const Case cases[] = {
            // Each line break counts two.
            {"notes take 12", c_notes, "12345", "678901", "12345\r\n67890"},
            {"names take 24", c_name, "North wing stair", "well 3 east", "North wing stairwell 3 e"},
            {"no limit set", c_remark, "Checked by the fire officer", " on Monday", "Checked by the fire officer on Monday"},
        };
        for (const Case& c : cases) {
            grid_stage stage(5);
            QWidget* editor = stage.open_at(c.col, 2);
            QTest::keyClicks(editor, c.first);
            // Enter would close the single-line editor, and the second text would then be typed
            // into a closed one, so the break is entered in notes alone.
            if (c.col == c_notes)
                QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, c.second);
            QVERIFY2(stage.grid->editor_text() == c.text, c.name);
        }
    }

    void pasteOfLineBreaksIntoOneLineIsRefused()
    {
        struct Case {
            const char* name;
            int col;
            QString clipboard;
            bool by_key;
            std::string text;
        };
        // A text with any line break, even a lone trailing carriage return, is refused as a whole
        // in a single-line cell, so "ab" stays without "North" added. Notes accept it, and either
        // kind of break comes out as "\r\n".
        const Case cases[] = {
            {"one line", c_name, QStringLiteral("North"), true, "abNorth"},
            {"two lines", c_name, QStringLiteral("North\nSouth"), true, "ab"},
            {"carriage return only", c_name, QStringLiteral("North\r"), false, "ab"},
            {"two lines by the window's Paste", c_name, QStringLiteral("North\r\nSouth"), false, "ab"},
            {"two lines into notes", c_notes, QStringLiteral("N\r\nS"), true, "abN\r\nS"},
            {"two lines into notes by the window's Paste", c_notes, QStringLiteral("N\nS"), false, "abN\r\nS"},
        };
        for (const Case& c : cases) {
            grid_stage stage(5);
            stage.table->set_cell_text("ab", c.col, 1);
            QWidget* editor = stage.open_at(c.col, 2);
            QApplication::clipboard()->setText(c.clipboard);
            // The two ways in must behave alike: the key goes through the editor's own handling,
            // the command through the grid. The command returns true when an editor took it, which
            // a refused paste counts as too.
            if (c.by_key)
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            else
                QVERIFY2(stage.grid->perform_on_editor(editor_command::paste), c.name);
            QVERIFY2(stage.grid->editor_text() == c.text, c.name);
            // Ctrl+Enter is used because it leaves both kinds of editor, where plain Enter would
            // add a line to the notes.
            QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY2(stage.table->get_cell_text(c.col, 1) == c.text, c.name);
        }
        // The editor's own context menu pastes through the same refusal.
        {
            grid_stage stage(5);
            stage.table->set_cell_text("ab", c_name, 1);
            QWidget* editor = stage.open_at(c_name, 2);
            QApplication::clipboard()->setText(QStringLiteral("North\nSouth"));
            bool pasted_from_menu = false;
            // The context menu runs its own event loop and keeps sendEvent below from returning.
            // The timer has to be set first so that it fires inside that loop, where it can use
            // the menu and close it.
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                // Paste is the menu's action whose shortcut is the Paste key.
                for (QAction* action : menu->actions()) {
                    // Qt's standard menu shows the shortcut as part of the action's text. Looking
                    // for the key instead of the word finds the action in any interface language.
                    if (action->text().contains(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText))) {
                        action->trigger();
                        pasted_from_menu = true;
                    }
                }
                // Ends the menu's loop; without it the test would hang in sendEvent. If no menu
                // came up, the flag stays false and the check after the event fails.
                menu->close();
            });
            QContextMenuEvent menu_event(QContextMenuEvent::Mouse, editor->rect().center(),
                                         editor->mapToGlobal(editor->rect().center()));
            QApplication::sendEvent(editor, &menu_event);
            QVERIFY(pasted_from_menu);
            QCOMPARE(stage.grid->editor_text(), std::string("ab"));
            // The menu takes the focus while it is open, but that may not close the editor the way
            // a move to another control does.
            QVERIFY(stage.grid->editor_widget());
        }
        // Without an editor the window's command goes to the table.
        grid_stage stage(5);
        // False tells the window that no editor took the command, so that it can carry it out
        // itself.
        QVERIFY(!stage.grid->perform_on_editor(editor_command::paste));
    }

    void focusOnAnotherControlStoresTheText()
    {
        grid_stage stage(5);
        // A child of the grid but declared after the stage, so it is destroyed first and takes
        // itself off its parent. Declared before, it would be deleted by the grid and then once
        // more at the end of the scope.
        QLineEdit other(stage.grid.get());
        other.show();
        QWidget* editor = stage.open_at(c_name, 2);
        QTest::keyClicks(editor, "Foyer");
        other.setFocus(Qt::MouseFocusReason);
        // The editor is gone as soon as setFocus returns, with its text already stored; no events
        // have to be processed in between.
        QVERIFY(!stage.grid->editor_widget());
        QCOMPARE(stage.table->get_cell_text(c_name, 1), std::string("Foyer"));
        QCOMPARE(stage.document.get_undo_description(), std::string("Typing"));
    }

    void firstTypedCharacterPassesTheTable()
    {
        grid_stage stage(5);
        stage.table->shout_names = true;
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_name, 2));
        // The first character takes another way than the rest: it reaches the grid, which opens
        // the editor with it. Both ways must go through filter_key, so "n" becomes "N", and of
        // "o#rth" the '#' is dropped and the rest put in capitals.
        QTest::keyClicks(stage.grid.get(), "n");
        QVERIFY(stage.grid->open_editor());
        QTest::keyClicks(stage.grid->open_editor(), "o#rth");
        QCOMPARE(stage.grid->editor_text(), std::string("NORTH"));
    }

    void editorTakesTheCellColour()
    {
        grid_stage stage(5);
        stage.table->invalid_row = 1;
        QWidget* editor = stage.open_at(c_name, 2);
        QCOMPARE(editor->palette().color(QPalette::Base), QColor(255, 0, 0));
        // Down closes the single-line editor, so the next call opens a new one on a valid name.
        // That one may not keep the red of the cell before.
        QTest::keyClick(editor, Qt::Key_Down);
        editor = stage.open_at(c_name, 3);
        QVERIFY(editor->palette().color(QPalette::Base) != QColor(255, 0, 0));
    }

    void hintFollowsThePointer()
    {
        grid_stage stage(5);
        struct Case {
            const char* name;
            int col;
            int row;
            int dx;
            QString hint;
            int calls;
        };
        // The calls are a running total over all cases. The second case moves five pixels within
        // the same cell and leaves it at 1, as the grid asks again only when the pointer enters
        // another cell. The data cell raises it to 3 and clears the tip.
        const Case cases[] = {
            {"header of column 2", 2, 0, 0, QStringLiteral("Zone over column 2"), 1},
            {"elsewhere in the same cell", 2, 0, 5, QStringLiteral("Zone over column 2"), 1},
            {"header of column 1", 1, 0, 0, QStringLiteral("Zone over column 1"), 2},
            {"a data cell", 1, 2, 0, QString(), 3},
        };
        for (const Case& c : cases) {
            stage.send_mouse(QEvent::MouseMove, stage.centre(c.col, c.row) + QPoint(c.dx, 0), Qt::NoButton, Qt::NoButton);
            QVERIFY2(stage.grid->toolTip() == c.hint, c.name);
            QVERIFY2(stage.table->hint_calls == c.calls, c.name);
        }
    }

    void dragAndShiftSelectABlock()
    {
        grid_stage stage(8);
        auto& s = stage;
        s.send_mouse(QEvent::MouseButtonPress, s.centre(1, 2), Qt::LeftButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseMove, s.centre(2, 3), Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseMove, s.centre(3, 4), Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonRelease, s.centre(3, 4), Qt::LeftButton, Qt::NoButton);
        // The current cell stays where the drag began; a drag opens no editor.
        QCOMPARE(s.grid->selection(), (Tgrid_block{1, 2, 3, 4}));
        QCOMPARE(s.grid->col(), 1);
        QCOMPARE(s.grid->row(), 2);
        QVERIFY(!s.grid->editor_widget());

        struct Case {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            Tgrid_block block;
        };
        // The keys with Shift move the far corner, not the current cell. From the corner at column
        // 3, row 4 it goes to (3, 3), (2, 3) and (0, 3), while (1, 2) stays fixed; the last
        // therefore lies left of it and gives columns 0 to 1. The plain Down then starts from the
        // current cell and lands on (1, 3).
        const Case cases[] = {
            {"Shift+Up shrinks from the far corner", Qt::Key_Up, Qt::ShiftModifier, {1, 2, 3, 3}},
            {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, {1, 2, 2, 3}},
            {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, {0, 2, 1, 3}},
            {"a plain move drops the block", Qt::Key_Down, {}, {1, 3, 1, 3}},
        };
        for (const Case& c : cases) {
            QTest::keyClick(s.grid.get(), c.key, c.modifiers);
            QVERIFY2(s.grid->selection() == c.block, c.name);
        }
        // With Shift held, a click extends the block from the current cell (1, 3) to (2, 5)
        // instead of moving the cursor.
        s.send_mouse(QEvent::MouseButtonPress, s.centre(2, 5), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        s.send_mouse(QEvent::MouseButtonRelease, s.centre(2, 5), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        QCOMPARE(s.grid->selection(), (Tgrid_block{1, 3, 2, 5}));
        QCOMPARE(s.grid->row(), 3);
        // The table moving the current cell starts a new selection there.
        s.grid->set_row(6);
        QCOMPARE(s.grid->selection(), (Tgrid_block{1, 6, 1, 6}));
        QTest::keyClick(s.grid.get(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(s.grid->selection(), (Tgrid_block{1, 6, 1, 7}));
    }

    void dragPastTheWindowScrollsAlong()
    {
        grid_stage stage(600);
        auto& s = stage;
        s.send_mouse(QEvent::MouseButtonPress, s.centre(1, 2), Qt::LeftButton, Qt::LeftButton);
        // The last row with any part in view before the drag, worked out at once because the
        // scrolling below changes it.
        const int last_before = [&] {
            int r = 1;
            while (!s.grid->cell_rect(0, r + 1).isEmpty())
                ++r;
            return r;
        }();
        // Each move past the bottom takes in one more row and scrolls it into view.
        const QPoint below(s.centre(2, 2).x(), s.grid->viewport()->height() + 20);
        for (int i = 0; i < 10; ++i)
            s.send_mouse(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        const Tgrid_block block = s.grid->selection();
        QCOMPARE(block.top, 2);
        QCOMPARE(block.left, 1);
        // Ten moves are sent but nine rows asked for, so the check also holds if the first move
        // takes in no more than the row at the window's lower edge.
        QVERIFY(block.bottom >= last_before + 9);
        QVERIFY(s.grid->top_row() > 1);
        QVERIFY(!s.grid->cell_rect(1, block.bottom).isEmpty());
        // Back above the rows, the block shrinks again towards the current cell.
        const QPoint above(s.centre(2, 0).x(), s.centre(2, 0).y());
        for (int i = 0; i < 3; ++i)
            s.send_mouse(QEvent::MouseMove, above, Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonRelease, above, Qt::LeftButton, Qt::NoButton);
        // Three moves undo just part of the ten. The block now ends at the topmost row in view,
        // still below the current cell, which has stayed in row 2 throughout.
        QCOMPARE(s.grid->selection().bottom, s.grid->top_row());
        QCOMPARE(s.grid->row(), 2);
    }

    void headerEdgeDragSizesAColumn()
    {
        grid_stage stage(5);
        auto& s = stage;
        const int before = s.grid->col_width(1);
        const QRect header = s.grid->cell_rect(1, 0);
        // right() is the last pixel inside the rectangle, so the edge is gripped from within
        // column 1.
        const QPoint edge(header.right(), header.center().y());
        s.send_mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseMove, edge + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonRelease, edge + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(s.grid->col_width(1), before + 30);
        // Dragged far to the left it keeps a width that can be grabbed again.
        const QPoint moved(s.grid->cell_rect(1, 0).right(), edge.y());
        s.send_mouse(QEvent::MouseButtonPress, moved, Qt::LeftButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseMove, moved - QPoint(500, 0), Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonRelease, moved - QPoint(500, 0), Qt::LeftButton, Qt::NoButton);
        // A drag of 500 pixels would give a negative width. The grid stops it at a few pixels,
        // since a column of width 0 would leave no edge to take hold of.
        QVERIFY(s.grid->col_width(1) > 0);
        QVERIFY(s.grid->col_width(1) < 10);
        // And it can be grabbed again and widened.
        const int narrow = s.grid->col_width(1);
        const QPoint grip(s.grid->cell_rect(1, 0).right(), edge.y());
        s.send_mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseMove, grip + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonRelease, grip + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
        const int sized = s.grid->col_width(1);
        QCOMPARE(sized, narrow + 40);

        // The same edge in a data row sizes nothing.
        const QRect cell = s.grid->cell_rect(1, 2);
        s.send_mouse(QEvent::MouseButtonPress, QPoint(cell.right(), cell.center().y()), Qt::LeftButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseMove, QPoint(cell.right() + 30, cell.center().y()), Qt::NoButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonRelease, QPoint(cell.right() + 30, cell.center().y()), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(s.grid->col_width(1), sized);

        // The table keeps the user's width when it lays the grid out again.
        s.table->save_column_widths();
        // This width stands for a grid laid out otherwise in the meantime. It must differ from the
        // saved one, and does: a narrow width of 1 to 9 plus 40 gives 41 to 49, not 64.
        // show_in_grid then has to bring the saved width back.
        s.grid->set_col_width(1, 64);
        s.table->show_in_grid(false);
        QCOMPARE(s.grid->col_width(1), sized);
    }

    void wheelScrollsByRowsAndColumns()
    {
        grid_stage stage(600);
        // Made narrow so that the columns do not all fit and Shift with the wheel has somewhere to
        // scroll to.
        stage.grid->resize(200, 300);
        QWidget* port = stage.grid->viewport();
        struct Case {
            const char* name;
            int notches;
            Qt::KeyboardModifiers modifiers;
            int top;
            int left;
        };
        // Each case goes on from the one before: the top row goes from 1 to 2, to 5, back to 4,
        // and nine notches up stop at 1. One notch is one row, or one column with Shift.
        const Case cases[] = {
            {"down one notch", -1, {}, 2, 0},
            {"down three notches", -3, {}, 5, 0},
            {"up one notch", 1, {}, 4, 0},
            {"up past the first row", 9, {}, 1, 0},
            {"Shift: one column right", -1, Qt::ShiftModifier, 1, 1},
            {"Shift: back left", 1, Qt::ShiftModifier, 1, 0},
            {"Shift: not before the first column", 1, Qt::ShiftModifier, 1, 0},
        };
        for (const Case& c : cases) {
            stage.wheel(port, c.notches, c.modifiers);
            QVERIFY2(stage.grid->top_row() == c.top && stage.grid->left_col() == c.left, c.name);
        }
        // The last rows fill the window: the wheel goes no further.
        stage.grid->set_top_row(599);
        stage.grid->set_top_row(590);
        // Twenty notches are more than the rows left below row 590, so the wheel has to stop by
        // itself. Row 600 must then be whole in view, with its lower edge above the window's.
        for (int i = 0; i < 20; ++i)
            stage.wheel(port, -1);
        const int bottom_top = stage.grid->top_row();
        QVERIFY(!stage.grid->cell_rect(0, 600).isEmpty());
        QVERIFY(bottom_top < 600);
        QVERIFY(stage.grid->cell_rect(0, 600).bottom() < port->height());
    }

    void scrollBarsStopWhereTheLastCellsShow()
    {
        struct Case {
            const char* name;
            int rows;
            QSize size;
            bool scrolls_down;
            bool scrolls_across;
        };
        const Case cases[] = {
            {"everything fits", 5, QSize(1200, 400), false, false},
            {"many rows", 600, QSize(1200, 400), true, false},
            {"a narrow window", 5, QSize(200, 400), false, true},
        };
        for (const Case& c : cases) {
            grid_stage stage(c.rows);
            stage.grid->resize(c.size);
            // The scroll bars take their ranges from the new size, so the resize has to be settled
            // before they are read.
            QCoreApplication::processEvents();
            QScrollBar* down = stage.grid->verticalScrollBar();
            QScrollBar* across = stage.grid->horizontalScrollBar();
            QVERIFY2((down->maximum() > 0) == c.scrolls_down, c.name);
            QVERIFY2((across->maximum() > 0) == c.scrolls_across, c.name);
            // Scrolled all the way, the last row and column show whole.
            down->setValue(down->maximum());
            across->setValue(across->maximum());
            const QRect viewport = stage.grid->viewport()->rect();
            const QRect last = stage.grid->cell_rect(stage.grid->col_count() - 1, stage.grid->row_count() - 1);
            QVERIFY2(viewport.contains(last), c.name);
            // The row before the top one would not fit as well.
            const int top = stage.grid->top_row();
            // Checks that the view does not stop too late. If the height of the row above the top
            // one still fitted under the last row, an empty strip would be left there. With row 1
            // on top there is no such row to test.
            if (top > 1)
                QVERIFY2(last.bottom() + stage.grid->row_height(top - 1) >= viewport.height(), c.name);
            // The table cannot push the rows further either.
            stage.grid->set_top_row(c.rows);
            // Asking for the last row as the top one must end at the same place as the scroll bar,
            // so both ways share one limit.
            QVERIFY2(stage.grid->top_row() == top, c.name);
        }
    }

    // The grid was scrolled to a far column while its window was narrow (a
    // table shown again after a question): wide again, it shows every column.
    void aColumnScrolledToWhileNarrowComesBackWhenTheWindowIsWide()
    {
        grid_stage stage(5);
        stage.grid->resize(1200, 400);
        QCoreApplication::processEvents();
        const int last = stage.grid->col_count() - 1;
        // Hidden, the grid is narrowed, scrolled and widened again before it is shown. It may not
        // keep the scroll position that was needed in the narrow window.
        stage.grid->hide();
        stage.grid->resize(200, 400);
        stage.grid->scroll_into_view(last, 1);
        stage.grid->resize(1200, 400);
        stage.grid->show();
        QCoreApplication::processEvents();
        // The first scrolling column is the one right after the fixed ones, so this equality means
        // that nothing is scrolled away.
        QCOMPARE(stage.grid->left_col(), stage.grid->fixed_cols());
        QCOMPARE(stage.grid->last_visible_col(), last);

        // Where the window is narrow, the far column is shown with the least scrolling.
        stage.grid->resize(300, 400);
        QCoreApplication::processEvents();
        stage.grid->scroll_into_view(last, 1);
        QCOMPARE(stage.grid->last_visible_col(), last);
        // The last column shows whole, yet some columns had to be scrolled away for it, so the
        // window really was too narrow.
        QVERIFY(stage.grid->left_col() > stage.grid->fixed_cols());
        const QRect shown = stage.grid->cell_rect(last, 1);
        QVERIFY(stage.grid->viewport()->rect().contains(shown));
    }

    // A table shown after one with more key columns, its cursor in the
    // first column past the old key columns: nothing of the first table's
    // scrolling stays, and a table that fits shows every column.
    void aTableShownAfterOneWithMoreKeyColumnsShowsEveryColumn()
    {
        // The two columns with cf_key become the grid's fixed columns, which is what the check for
        // 2 below relies on.
        static constexpr column_def card_columns[] = {
            {.name = "Card", .type = ft_int, .flags = cf_key | 56},
            {.name = "Terminal", .type = ft_string, .flags = cf_key},
            {.name = "Remark", .type = ft_string},
        };
        grid_stage stage(5);
        stage.grid->resize(1200, 400);
        QCoreApplication::processEvents();
        test::test_table& cards = stage.document.add<test::test_table>("Cards", card_columns, 3);
        // The cursor two columns in, where the cards' first column that scrolls would be.
        stage.table->goto_cell(c_level, 1, true);
        // One grid is shared, so the table that has it lets go before the other is attached. The
        // cards let go again as well: the stage's destructor detaches the zone table and knows
        // nothing of this one.
        stage.table->set_grid(nullptr);
        cards.set_grid(stage.grid.get());
        cards.show_in_grid(false);
        QCOMPARE(stage.grid->fixed_cols(), 2);
        cards.set_grid(nullptr);
        stage.table->set_grid(stage.grid.get());
        stage.table->show_in_grid(false);
        QCoreApplication::processEvents();
        QCOMPARE(stage.grid->col(), int(c_level));
        QCOMPARE(stage.grid->left_col(), stage.grid->fixed_cols());
        QCOMPARE(stage.grid->last_visible_col(), stage.grid->col_count() - 1);
        // This column lay among the fixed ones while the cards were shown and is the one a stale
        // scroll position would hide.
        QVERIFY(stage.grid->cell_rect(c_enabled, 1).isValid());
    }

    void aWideLastColumnScrollsToItsEnd()
    {
        // A tiled window: a fixed column and a last one too wide to show beside it.
        grid_stage stage(5);
        stage.grid->set_fixed_cols(1);
        // The window of 280 less 129 for the fixed column leaves at most 151 pixels, too few for a
        // last column of 192. It can therefore be shown from its start or to its end, but not
        // whole.
        stage.grid->set_col_width(0, 129);
        const int last = stage.grid->col_count() - 1;
        stage.grid->set_col_width(last, 192);
        stage.grid->resize(280, 300);
        QCoreApplication::processEvents();
        QScrollBar* across = stage.grid->horizontalScrollBar();
        QVERIFY(across->isVisible());
        across->setValue(across->maximum());
        QCOMPARE(stage.grid->left_col(), last);
        const QRect port = stage.grid->viewport()->rect();
        QRect cell = stage.grid->cell_rect(last, 2);
        // At the end of the scroll range the column is aligned to the window's right edge. As the
        // viewport is at most 280 wide, the cell begins at 88 or less, which lies beneath the
        // fixed column.
        QCOMPARE(cell.right(), port.right());

        // Its right-hand end takes clicks, and the fixed column still holds its own pixels.
        stage.table->painted.clear();
        stage.grid->viewport()->repaint();
        QVERIFY(stage.table->painted.contains({0, 2}));
        QVERIFY(stage.table->painted.contains({last, 2}));
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QCOMPARE(stage.grid->col(), last);
        int col = -1;
        int row = -1;
        // Four pixels into the cell is still left of 129, where the fixed column is drawn over it,
        // so the hit must go to column 0.
        QVERIFY(stage.grid->cell_at(cell.left() + 4, cell.center().y(), col, row));
        QCOMPARE(col, 0);
        // Moving in the column keeps it scrolled to its end.
        QTest::keyClick(stage.grid.get(), Qt::Key_Down);
        QCOMPARE(stage.grid->row(), 3);
        QCOMPARE(stage.grid->cell_rect(last, 3).right(), port.right());

        // The wheel goes back to its start, then to the column before it.
        stage.wheel(stage.grid->viewport(), 1, Qt::ShiftModifier);
        QCOMPARE(stage.grid->left_col(), last);
        cell = stage.grid->cell_rect(last, 3);
        QCOMPARE(cell.left(), 129);
        stage.wheel(stage.grid->viewport(), 1, Qt::ShiftModifier);
        QCOMPARE(stage.grid->left_col(), last - 1);
        // The same two steps forwards: first to the start of the last column, then to its end.
        stage.wheel(stage.grid->viewport(), -1, Qt::ShiftModifier);
        stage.wheel(stage.grid->viewport(), -1, Qt::ShiftModifier);
        QCOMPARE(stage.grid->cell_rect(last, 3).right(), port.right());

        // Wide enough for it, the step past its start goes.
        stage.grid->resize(400, 300);
        QCoreApplication::processEvents();
        across->setValue(across->maximum());
        cell = stage.grid->cell_rect(last, 3);
        QVERIFY(stage.grid->viewport()->rect().contains(cell));
        QVERIFY(cell.left() >= 129);
    }

    void wheelOverTheEditor()
    {
        grid_stage stage(600);
        // A single-line editor hands the wheel to the grid, which scrolls;
        // the editor stays open and goes along with its cell.
        QWidget* line = stage.open_at(c_name, 2);
        QTest::keyClicks(line, "Hall");
        stage.wheel(line, -1);
        QCOMPARE(stage.grid->top_row(), 2);
        QCOMPARE(stage.grid->editor_widget(), line);
        // The editor's position is compared with a rectangle in viewport coordinates, so it must
        // be placed in the viewport and moved each time the grid scrolls.
        QCOMPARE(line->geometry().topLeft(), stage.grid->cell_rect(c_name, 2).topLeft());
        // Out of view it stays open, and comes back with its cell.
        stage.wheel(line, -1);
        QCOMPARE(stage.grid->top_row(), 3);
        QVERIFY(!stage.grid->viewport()->rect().intersects(line->geometry()));
        // An editor out of view still takes keys, and typing does not scroll the grid back to it.
        // The later text "Hallway" shows that none were lost.
        QTest::keyClicks(line, "way");
        stage.wheel(line, 1);
        QCOMPARE(line->geometry().topLeft(), stage.grid->cell_rect(c_name, 2).topLeft());
        QCOMPARE(stage.grid->editor_text(), std::string("Hallway"));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(stage.table->get_cell_text(c_name, 1), std::string("Hallway"));

        // A multi-line editor scrolls its own text and keeps the grid still.
        stage.grid->set_top_row(1);
        stage.table->set_cell_text("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", c_notes, 1);
        auto* notes = static_cast<QPlainTextEdit*>(stage.open_at(c_notes, 2));
        QVERIFY(stage.grid->open_text_editor());
        // Squeezed to a few lines, the editor has text below its bottom.
        stage.grid->set_row_height(2, 30);
        // open_at leaves the caret at the end, which scrolls the text to its bottom. It has to go
        // back to the start, or the wheel would have no room to move down.
        notes->moveCursor(QTextCursor::Start);
        QScrollBar* bar = notes->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        stage.wheel(notes->viewport(), -1);
        // The bar of a plain text editor counts lines, so one notch moves it by the system's
        // number of wheel lines, or by less if fewer are left.
        QCOMPARE(bar->value(), std::min(QApplication::wheelScrollLines(), bar->maximum()));
        QCOMPARE(stage.grid->top_row(), 1);
        QVERIFY(stage.grid->editor_widget());
    }

    void windowHandlersTakeOverTheTablesPart()
    {
        grid_stage stage(5);
        auto& s = stage;
        // All handlers write to one list, which makes the order between different events testable
        // and not just their number.
        std::vector<std::string> heard;
        s.grid->on_mouse_down = [&](QMouseEvent& event) {
            heard.push_back("down " + std::to_string(event.button() == Qt::LeftButton));
        };
        s.grid->on_mouse_up = [&](QMouseEvent&) {
            // Notes whether the editor was open when the release was reported. The expected list
            // has plain "up" throughout, so the second click must report first and open
            // afterwards.
            heard.push_back(s.grid->editor_widget() ? "up, editor open" : "up");
        };
        s.grid->on_double_click = [&] { heard.push_back("double"); };
        s.grid->on_select_cell = [&](int col, int row) {
            heard.push_back("select " + std::to_string(col) + "," + std::to_string(row));
        };
        const int toggled_before = s.table->get_cell_value(c_enabled, 1);
        // With on_select_cell set, the window is told of a move in place of the table, so the
        // table's own cursor has to be unchanged at the end.
        const int cursor_before = s.table->cursor_row;

        // A click on a bool cell: the window decides, the grid toggles nothing itself.
        QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.centre(c_enabled, 2));
        QCOMPARE(s.table->get_cell_value(c_enabled, 1), toggled_before);
        // A second click on a text cell: the window hears the release before the editor opens.
        QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.centre(c_name, 3));
        QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.centre(c_name, 3));
        QVERIFY(s.grid->open_editor());
        // Closes the editor that the second click opened, so that the double click and the right
        // click meet a plain cell again.
        QTest::keyClick(s.grid->open_editor(), Qt::Key_Escape);
        s.send_mouse(QEvent::MouseButtonDblClick, s.centre(c_name, 3), Qt::LeftButton, Qt::LeftButton);
        s.send_mouse(QEvent::MouseButtonPress, s.centre(c_name, 3), Qt::RightButton, Qt::RightButton);
        // A click that moves the cursor reports the selection before the press. The second click
        // on the same cell moves nothing and has no "select". A double click is reported both as
        // itself and as a press, and the right button gives "down 0".
        const std::vector<std::string> expected = {
            "select 1,2", "down 1", "up",
            "select 0,3", "down 1", "up",
            "down 1", "up",
            "double", "down 1",
            "down 0",
        };
        QCOMPARE(heard, expected);
        // The table heard of no move from the grid itself.
        QCOMPARE(s.table->cursor_row, cursor_before);
    }

    void editorSelectsWhatTheWindowAsks()
    {
        struct Case {
            const char* name;
            int col;
            const char* text;
            int start;
            int length;
            QString selected;
            int caret;
        };
        // Offsets count the stored text's bytes: two for the accented letter, two for a line break.
        const Case cases[] = {
            {"a word after an accent", c_name, "Zon\xc3\xa9 North", 6, 5, QStringLiteral("North"), 10},
            {"the second line", c_notes, "Zon\xc3\xa9\r\nline", 7, 4, QStringLiteral("line"), 9},
            {"caret at the end", c_notes, "ab\r\ncd", 0x7FFFFFFF, 0, QString(), 5},
            {"length past the end", c_name, "North", 2, 0x7FFFFFFF, QStringLiteral("rth"), 5},
        };
        for (const Case& c : cases) {
            grid_stage stage(5);
            stage.table->set_cell_text(c.text, c.col, 1);
            stage.grid->scroll_into_view(c.col, 2);
            QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c.col, 2));
            stage.grid->edit_cell_text(c.start, c.length, true);
            QString selected;
            int caret = -1;
            // Just one of the two editors is open, according to the column. The caret is expected
            // at the end of the selection in both.
            if (QPlainTextEdit* lines = stage.grid->open_text_editor()) {
                selected = lines->textCursor().selectedText();
                caret = lines->textCursor().position();
            } else {
                QVERIFY2(stage.grid->open_editor(), c.name);
                selected = stage.grid->open_editor()->selectedText();
                caret = stage.grid->open_editor()->cursorPosition();
            }
            QVERIFY2(selected == c.selected, c.name);
            QVERIFY2(caret == c.caret, c.name);
        }
    }

    void typedTextStaysWithItsRowWhenTheRowsMove()
    {
        grid_stage stage(3);
        const char* names[] = {"Cellar", "Attic", "Boiler"};
        for (int r = 0; r < 3; ++r)
            stage.table->set_cell_text(names[r], c_name, r);
        QWidget* editor = stage.open_at(c_name, 1);
        QTest::keyClicks(editor, " 2");
        // The rows are sorted under the open editor.
        stage.table->sort_rows(false);
        // Closing stores the text and does not drop it. The names of all three rows are compared,
        // so text written over a neighbour's name would show.
        stage.grid->close_editor();
        QCOMPARE(stage.table->get_cell_text(c_name, 0), std::string("Cellar 2"));
        QCOMPARE(stage.table->get_cell_text(c_name, 1), std::string("Attic"));
        QCOMPARE(stage.table->get_cell_text(c_name, 2), std::string("Boiler"));
    }

    void multiLineRowsFitBeforePaint()
    {
        grid_stage stage(5);
        const int plain = stage.grid->row_height(3);
        // Three lines in table row 2 have to make grid row 3 taller by the time of the next paint,
        // with no editor opened, while the row above keeps its height.
        stage.table->set_cell_text("a\r\nb\r\nc", c_notes, 2);
        stage.grid->viewport()->repaint();
        QVERIFY(stage.grid->row_height(3) > plain);
        QCOMPARE(stage.grid->row_height(2), plain);
    }

    // A name typed in a panel document's zone table, with what its hooks
    // change: one Undo gives back the configuration of before, Redo that of after.
    void typingInAPanelDocumentIsOneUndoStep()
    {
        using Z = Tzk46zone_table;
        // These three are declared before the document so that they outlive it, in the same order
        // as in grid_stage.
        test::scripted_ui ui;
        test::memory_cell_editor_box box;
        test::memory_window window;
        Tzk46db document;
        document.window = &window;
        document.zones.set_cell_text("North", Z::zone_name, 0);
        // Drops the undo step left by setting the name. The typing is then the one step there is,
        // and the empty description after undo proves that nothing else was recorded.
        document.clear_undo();
        TTableGrid grid(nullptr, document);
        grid.resize(640, 400);
        document.current_table = &document.zones;
        document.zones.set_grid(&grid);
        // The table lets go of the grid before the grid goes, on every way out.
        const std::unique_ptr<Tbase_table, void (*)(Tbase_table*)> attached(
            &document.zones, [](Tbase_table* table) { table->set_grid(nullptr); });
        document.zones.show_in_grid(false);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // A panel table's columns need not be shown in their logical order, so the display column
        // is searched for. The name column has to be among those shown, or the loop would not end.
        int col = 0;
        while (document.zones.logical_column(col) != Z::zone_name)
            ++col;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cell_rect(col, 1).center());
        grid.edit_cell_text(0x7FFFFFFF, 0, false);
        QVERIFY(grid.editor_widget());
        // Taken with the editor already open, so the comparison covers what typing and storing
        // change and not what opening does.
        const std::string before = test::config_json_text(document);

        QTest::keyClicks(grid.editor_widget(), " Hall");
        QTest::keyClick(grid.editor_widget(), Qt::Key_Return);
        QCOMPARE(document.zones.get_cell_text(Z::zone_name, 0), std::string("North Hall"));
        const std::string after = test::config_json_text(document);
        QVERIFY(after != before);
        QCOMPARE(document.get_undo_description(), std::string("Typing"));
        // One call must take back the name together with whatever storing it changed elsewhere in
        // the configuration. That is why whole configurations are compared and not just the cell.
        document.zones.undo();
        QCOMPARE(test::config_json_text(document), before);
        QCOMPARE(document.get_undo_description(), std::string());
        QVERIFY(document.redo_newest_group());
        QCOMPARE(test::config_json_text(document), after);
    }
};

}  // namespace zk46

// Stands outside the namespace, hence the qualified name. The generated file included after it
// holds the meta-object code that Q_OBJECT needs for a class defined in a source file.
ZK46_QT_TEST_MAIN(zk46::TableGridTest)
#include "table_grid_test.moc"
