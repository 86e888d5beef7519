#include <QLineEdit>
#include <QTest>

#include "support/memory_views.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/column_def.h"
#include "views/table_grid_widget.h"

#include <memory>
#include <set>
#include <utility>

namespace zk46 {
namespace {

enum : int { c_name, c_enabled, c_level, c_password, c_mode };

const char* const modes[] = {"Alarm", "Bell", "Buzzer", nullptr};

constexpr column_def zone_columns[] = {
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Level", .type = ft_int, .flags = 99},
    {.name = "Password", .type = ft_string, .flags = cf_password | 16},
    {.name = "Mode", .type = ft_choice, .choices = modes},
};

// A table that counts the cells it is asked to paint.
class counting_table : public test::test_table {
public:
    explicit counting_table(int rows) : test_table("Zones", zone_columns, rows) {}
    void draw_cell(int display_col, int display_row, const Trect& rect, Tdraw_state state, Tcanvas& canvas) override
    {
        painted.insert({display_col, display_row});
        ++draw_calls;
        test_table::draw_cell(display_col, display_row, rect, state, canvas);
    }
    std::set<std::pair<int, int>> painted;
    int draw_calls = 0;
};

// A document in its window with the real grid attached to one table.
struct grid_stage {
    explicit grid_stage(int rows)
    {
        document.window = &window;
        grid = std::make_unique<TTableGrid>(nullptr, document);
        grid->resize(640, 400);
        table = &document.add<counting_table>(rows);
        document.current_table = table;
        table->set_grid(grid.get());
        table->show_in_grid(false);
        grid->show();
        (void)QTest::qWaitForWindowExposed(grid.get());
    }
    ~grid_stage() { table->set_grid(nullptr); }

    QPoint centre(int col, int row) const { return grid->cell_rect(col, row).center(); }

    test::scripted_ui ui;
    test::memory_cell_editor_box box;
    test::memory_window window;
    test::test_document document;
    std::unique_ptr<TTableGrid> grid;
    counting_table* table = nullptr;
};

}  // namespace

class TableGridTest : public QObject {
    Q_OBJECT

private slots:
    void paintsOnlyTheVisibleCells()
    {
        grid_stage stage(600);
        QCOMPARE(stage.grid->row_count(), 601);
        stage.table->painted.clear();
        stage.table->draw_calls = 0;
        stage.grid->viewport()->repaint();
        const int last_col = stage.grid->last_visible_col();
        int rows_shown = 0;
        for (int r = 0; r < stage.grid->row_count() && !stage.grid->cell_rect(0, r).isEmpty(); ++r)
            ++rows_shown;
        QVERIFY(rows_shown > 5);
        QVERIFY(rows_shown < 30);
        QCOMPARE(stage.table->draw_calls, rows_shown * (last_col + 1));
        // Each visible cell once; nothing below the window.
        QCOMPARE(static_cast<int>(stage.table->painted.size()), stage.table->draw_calls);
        QVERIFY(!stage.table->painted.contains({0, 100}));

        // Scrolled far down, the cells drawn are the ones now in view.
        stage.grid->set_top_row(500);
        stage.table->painted.clear();
        stage.grid->viewport()->repaint();
        QVERIFY(stage.table->painted.contains({0, 500}));
        QVERIFY(stage.table->painted.contains({0, 0}));
        QVERIFY(!stage.table->painted.contains({0, 499}));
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
        };
        const Case cases[] = {
            {Qt::Key_Down, 0, 2},
            {Qt::Key_Right, 1, 2},
            {Qt::Key_Up, 1, 1},
            {Qt::Key_Up, 1, 1},  // the header row is never current
            {Qt::Key_Left, 0, 1},
            {Qt::Key_Left, 0, 1},
            {Qt::Key_Return, 0, 2},
        };
        for (const Case& c : cases) {
            QTest::keyClick(stage.grid.get(), c.key);
            QCOMPARE(stage.grid->col(), c.col);
            QCOMPARE(stage.grid->row(), c.row);
            // The table hears of every move, so the shared edit box follows.
            QCOMPARE(stage.table->cursor_col, c.col);
            QCOMPARE(stage.table->cursor_row, c.row);
        }
        stage.grid->set_top_row(1);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(stage.grid.get(), Qt::Key_Down);
        QCOMPARE(stage.grid->row(), 20);
        QVERIFY(!stage.grid->cell_rect(0, 20).isEmpty());
    }

    void clickTogglesABoolCell()
    {
        grid_stage stage(5);
        const int before = stage.table->get_cell_value(c_enabled, 1);
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_enabled, 2));
        QCOMPARE(stage.grid->row(), 2);
        QCOMPARE(stage.grid->col(), c_enabled);
        QCOMPARE(stage.table->get_cell_value(c_enabled, 1), 1 - before);
        QCOMPARE(stage.document.get_undo_description(), std::string("Toggle"));
        QTest::keyClick(stage.grid.get(), ' ');
        QCOMPARE(stage.table->get_cell_value(c_enabled, 1), before);
        // Neither opens an editor.
        QVERIFY(!stage.grid->open_editor());
    }

    void typingStoresTheText()
    {
        grid_stage stage(5);
        QTest::mouseClick(stage.grid->viewport(), Qt::LeftButton, {}, stage.centre(c_name, 3));
        QVERIFY(!stage.grid->open_editor());
        QTest::keyClicks(stage.grid.get(), "N");
        QLineEdit* editor = stage.grid->open_editor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "orth");
        QCOMPARE(stage.grid->editor_text(), std::string("North"));
        QCOMPARE(stage.box.text(), std::string("North"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!stage.grid->open_editor());
        QCOMPARE(stage.table->get_cell_text(c_name, 2), std::string("North"));
        QCOMPARE(stage.document.get_undo_description(), std::string("Typing"));
        QCOMPARE(stage.grid->row(), 4);
    }

    void secondClickOpensTheEditorAtTheEnd()
    {
        grid_stage stage(5);
        stage.table->set_cell_text("East", c_name, 1);
        const QPoint at = stage.centre(c_name, 2);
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
        const Case cases[] = {{'b', "Buzzer"}, {'b', "Bell"}, {'x', "Bell"}, {'A', "Alarm"}};
        for (const Case& c : cases) {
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
        QCOMPARE(editor->text(), QStringLiteral("9"));
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::TableGridTest)
#include "table_grid_test.moc"
