/*
 * Drives the Find commands and the document comparison through a real main window that holds two
 * open documents. A stage object registers a document type, opens both documents with slightly
 * different sirens and scripts, and takes everything down again, so each test starts from the same
 * rows. The tests trigger menu actions and buttons, then read the grid's row, the text cursor or
 * the results lines. Message boxes are answered by a scripted UI, which has to be given its answer
 * before the step that asks.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/main_form.h"
#include "app/qt/document_windows.h"
#include "table/db_types.h"
#include "util/results.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/column_def.h"
#include "views/find_dialog.h"
#include "views/find_rules.h"
#include "views/multi_edit_widget.h"
#include "views/record_form_widget.h"
#include "views/std_child_window.h"
#include "views/table_grid_widget.h"
#include "views/text_view_widget.h"

#include <memory>
#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr column_def siren_columns[] = {
    {.name = "Siren", .type = ft_string, .flags = 24},
    {.name = "Site", .type = ft_string, .flags = 24},
};

std::unique_ptr<Tgendb> make_document()
{
    return std::make_unique<test::test_document>();
}

// The main window with two documents of one kind open: the older first,
// the newer on top.
struct find_stage {
    // The type list is emptied first so that the Test type becomes entry 0, the one open() takes
    // its window factory from.
    find_stage()
    {
        clear_db_types();
        add_db_type({.name = "Test", .extension = "tst", .factory = make_document});
        main = std::make_unique<TMainForm>();
        MainForm = main.get();
        install_document_windows(*main);
        main->show();
        (void)QTest::qWaitForWindowExposed(main.get());
        // The two documents differ in row 2 (Horn, then Horn two), in a fourth siren only the
        // newer has, and in the script's second line. The one opened last ends up as the active
        // window.
        older = open("/data/Site A old.tst", {"Bell", "Horn", "Strobe"}, "main\nold line");
        newer = open("/data/Site A.tst", {"Bell", "Horn two", "Strobe", "horn three"}, "main\nnew line");
    }

    ~find_stage()
    {
        // subWindowList() returns a list of its own, so deleting a frame does not disturb the
        // loop.
        for (QMdiSubWindow* frame : main->mdi_area()->subWindowList())
            delete frame;
        uninstall_document_windows();
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
        // The global pointer is cleared before the form it points to is destroyed.
        MainForm = nullptr;
        main.reset();
        clear_db_types();
    }

    TStdChildf* open(const char* path, const std::vector<const char*>& sirens, const char* script)
    {
        auto doc = std::make_unique<test::test_document>();
        doc->file_name = path;
        doc->type_name = "Test";
        // Both documents get four rows, so the older one's three sirens leave its last row
        // unfilled.
        auto& table = doc->add<test::test_table>("Sirens", siren_columns, 4);
        for (std::size_t r = 0; r < sirens.size(); ++r)
            table.set_cell_text(sirens[r], 0, static_cast<int>(r));
        doc->add_text_table("Main Script").text_control->set_text(script);
        // Taken before the move below: doc is empty afterwards, while the document is still needed
        // for the open list and the main window.
        Tgendb& db = *doc;
        Twindow_view* view = db_types.entries[0].window_factory(std::move(doc));
        add_open_document(db);
        main->window_opened(*view, db);
        auto* child = dynamic_cast<TStdChildf*>(view);
        (void)QTest::qWaitForWindowExposed(child);
        return child;
    }

    // Types the text into the Find dialog and presses its Find Next.
    void find_in_dialog(const char* text) const
    {
        // Typed keys are added to what the field holds, so the text of an earlier search is
        // cleared first. The dialog is the newer window's, whichever window is active.
        TFindDialog& dialog = *newer->find_dialog();
        dialog.text_edit()->clear();
        QTest::keyClicks(dialog.text_edit(), QString::fromUtf8(text));
        QTest::mouseClick(dialog.find_next_button(), Qt::LeftButton);
    }

    test::scripted_ui ui;
    std::unique_ptr<TMainForm> main;
    TStdChildf* older = nullptr;
    TStdChildf* newer = nullptr;
};

}  // namespace

class FindCompareTest : public QObject {
    Q_OBJECT

private slots:
    // Grid rows 1 to 4 read Bell, Horn two, Strobe, horn three. With case ignored HORN is found in
    // row 2, then in row 4; the third search has nothing left below and asks.
    void findAndFindNextWalkTheGrid()
    {
        find_stage stage;
        TStdChildf& window = *stage.newer;
        TTableGrid& grid = *window.table_grid();
        TFindDialog& dialog = *window.find_dialog();
        QCOMPARE(grid.row(), 1);
        QVERIFY(window.Find1->isEnabled());
        QVERIFY(window.FindNext->isEnabled());

        window.Find1->trigger();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        QVERIFY2(!dialog.whole_word_box()->isEnabled(), "whole words are for text tables");
        QVERIFY(!dialog.find_next_button()->isEnabled());
        stage.find_in_dialog("HORN");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(grid.row(), 2);

        // F3 and the window's own button go on from there.
        window.FindNext1->trigger();
        QCOMPARE(grid.row(), 4);
        // Answer 1 goes on from the top, so the search comes round from row 4 to row 2.
        stage.ui.answer(1);
        QTest::mouseClick(window.FindNext, Qt::LeftButton);
        QCOMPARE(grid.row(), 2);
        QCOMPARE(stage.ui.message_texts(), std::vector<std::string>{"'HORN' Not found in this column"});

        // Match case finds none of the lower-case sirens; Cancel stays put.
        QTest::mouseClick(window.Find, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        dialog.match_case_box()->setChecked(true);
        stage.ui.answer(2);
        stage.find_in_dialog("HORN");
        QCOMPARE(grid.row(), 2);
        QCOMPARE(stage.ui.messages.size(), 2u);
        QVERIFY(!find_across_columns);
    }

    void findInTheFormViewShowsTheRowFound()
    {
        find_stage stage;
        TStdChildf& window = *stage.newer;
        QTest::mouseClick(window.FormView, Qt::LeftButton);
        TRecordForm* form = window.record_form(*window.document().current_table);
        QVERIFY(form && form->isVisible());
        window.Find1->trigger();
        stage.find_in_dialog("strobe");
        // The form covers the grid, yet the search still moves the hidden grid's row, and the form
        // shows that row: Strobe is row 3.
        QCOMPARE(window.table_grid()->row(), 3);
        QVERIFY(!window.table_grid()->isVisible());
        auto* siren = qobject_cast<TMultiEdit*>(form->field(0));
        QCOMPARE(siren->text(), std::string("Strobe"));
        QVERIFY(siren->hasFocus());
    }

    void theGridsPopUpMenuOpensTheDialog()
    {
        find_stage stage;
        // Hidden first, so that the dialog can only be visible because of the call that follows.
        stage.newer->find_dialog()->hide();
        stage.newer->open_find_dialog();
        QVERIFY(stage.newer->find_dialog()->isVisible());
    }

    void findSelectsTextInTheTextView()
    {
        find_stage stage;
        TStdChildf& window = *stage.newer;
        window.select_table("Main Script", nullptr);
        TTextView* view = window.text_view(*window.document().tables[1]);
        QVERIFY(view && view->isVisible());
        QVERIFY(window.Find->isEnabled());

        window.Find1->trigger();
        TFindDialog& dialog = *window.find_dialog();
        QVERIFY(dialog.whole_word_box()->isEnabled());
        dialog.whole_word_box()->setChecked(true);
        stage.find_in_dialog("line");
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("line"));
        // Position 9 is the 4 letters of main, the line break and the 4 characters of "new ".
        QCOMPARE(view->textCursor().selectionStart(), 9);

        // The word occurs once in this script, so the next search asks, and after answer 0 the
        // selection stays where it was.
        stage.ui.answer(0);
        window.FindNext1->trigger();
        QCOMPARE(stage.ui.message_texts(), std::vector<std::string>{"'line' Not found"});
        QCOMPARE(view->textCursor().selectionStart(), 9);
    }

    void compareReportsTheOlderDocumentsChangesToTheNewer()
    {
        find_stage stage;
        QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(stage.newer));
        stage.main->Compare1->trigger();
        const std::vector<std::string>& lines = results_lines();
        // A failed QVERIFY leaves the test, which keeps the indexes below within the list.
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines[0], std::string("Changes from /data/Site A old.tst to /data/Site A.tst"));
        QCOMPARE(lines[2], std::string("---------------Sirens Table---------------"));
        // Row 1 is Bell in both documents and gives no line, so the first line under the table's
        // heading is about row 2.
        QCOMPARE(lines[3], std::string("Siren was \"Horn\" now \"Horn two\""));
        QCOMPARE(lines.back(), std::string("******* Compare completed *******"));
        QCOMPARE(stage.ui.results_log.back(), std::string("show: Results"));
        QVERIFY(stage.ui.messages.empty());
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::FindCompareTest)
#include "find_compare_test.moc"
