/*
 * Runs the main window against a fake document type and placeholder windows, covering opening,
 * refusing, closing, tabs, the recent list, menus and status hints. Before each test, init
 * registers the type, its window factory and a scripted ui that records messages; cleanup takes
 * them away again. Tests that open files by command line set the program arguments first, build
 * the form, then call first_idle by hand, which opens the named files. Results are read from the
 * form, from current_db and open_documents, and from the recorded messages.
 */
#include "app/main_form.h"

#include <QAction>
#include <QUrl>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include "table/db_types.h"
#include "app/document_opener.h"
#include "util/command_line.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "support/opener_fakes.h"
#include "support/qt/placeholder_document_window.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "table/gendb.h"

namespace zk46 {

namespace {

std::unique_ptr<Tgendb> make_document()
{
    return std::make_unique<test::xml_document>();
}

QStringList captions(const QMenu* menu)
{
    QStringList texts;
    // Separators become "-", so one list comparison covers both the items and where the menu is
    // divided.
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

}  // namespace

class OpenDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The type list is global, so it is emptied first. The type added next then has index 0,
        // the number the window factory is registered under.
        clear_db_types();
        add_db_type(test::generic_db_type(make_document));
        set_window_factory(0, test::make_placeholder_document_window);
        ui = std::make_unique<test::scripted_ui>();
        // New documents are numbered across the whole process; restarting makes the first one in
        // every test NONAME1.
        restart_new_document_names();
    }
    void cleanup()
    {
        // Qt Test calls this even after a failed check. By then the form, a local of the test, has
        // been destroyed, so nothing still uses the types being cleared.
        ui.reset();
        clear_db_types();
    }

    void namedFileOpensInItsWindowAtFirstIdle()
    {
        const std::string path = folder.file("site.gen");
        test::put_file(path, test::sites_text("GENDOC", "Quay"));
        // The "/./" spells the same file differently. The recent list must still hold the plain
        // path, and opening that path later must be recognised as the same document.
        set_program_arguments({"zk46config", folder.path() + "/./site.gen"});
        TMainForm form;
        form.show();
        form.first_idle();

        QCOMPARE(form.mdi_area()->subWindowList().size(), 1);
        auto* window = dynamic_cast<test::placeholder_document_window*>(form.mdi_area()->subWindowList()[0]->widget());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->shown_text().contains(QStringLiteral("Sites 0,1 Quay")));
        // The form, the window and the global current_db must all point at one document object,
        // not at equal copies.
        QCOMPARE(form.active_document(), window->document.get());
        QCOMPARE(current_db, window->document.get());
        QCOMPARE(form.tab_bar()->tabText(0), QStringLiteral("site.gen"));
        QCOMPARE(form.recent()[0], path);
        QVERIFY(form.recent_items[0]->isVisible());
        QCOMPARE(open_filter, std::string("GEN Files (*.gen)|*.gen|All Files (*.*)|*.*"));
        QCOMPARE(captions(form.Help1),
                 (QStringList{QStringLiteral("&General and panel specific help"), QStringLiteral("&Context-Sensitive Help"),
                              QStringLiteral("ZK46Config Manual"), QStringLiteral("What's New"),
                              QStringLiteral("GEN specific"), QStringLiteral("Licence"), QStringLiteral("&About...")}));

        // The same file again, from the recent list, is refused.
        form.RecentFileClick(form.recent_items[0]);
        // The refusal adds no second window; the user is told through the recorded message
        // instead.
        QCOMPARE(form.mdi_area()->subWindowList().size(), 1);
        QCOMPARE(ui->messages.back().text, std::string("That file is already open"));

        // Closing the window takes its document off the open list.
        delete form.mdi_area()->subWindowList()[0];
        QVERIFY(open_documents().empty());
        // With its last window gone the form has no active document, so the pointer must not keep
        // the deleted one.
        QCOMPARE(form.active_document(), nullptr);
    }

    void twoNamedFilesOpenInTwoTabs()
    {
        test::put_file(folder.file("one.gen"), test::sites_text("GENDOC", "One"));
        test::put_file(folder.file("two.gen"), test::sites_text("GENDOC", "Two"));
        // The switch between the two names must not be taken for a file: only two windows open.
        set_program_arguments({"zk46config", folder.file("one.gen"), "/lb", folder.file("two.gen")});
        TMainForm form;
        form.show();
        form.first_idle();
        QCOMPARE(form.mdi_area()->subWindowList().size(), 2);
        QCOMPARE(form.tab_bar()->count(), 2);
        QVERIFY(form.tab_bar()->isVisible());
        // The file opened last is the active one, and it also comes first in the recent list.
        QCOMPARE(form.tab_bar()->currentIndex(), 1);
        QCOMPARE(current_db->file_name, folder.file("two.gen"));
        QCOMPARE(form.active_document(), current_db);
        QCOMPARE(form.recent()[0], folder.file("two.gen"));
        QCOMPARE(form.recent()[1], folder.file("one.gen"));

        // Dropped files open the same way; one already open is refused.
        test::put_file(folder.file("three.gen"), test::sites_text("GENDOC", "Three"));
        form.open_dropped_files({QUrl::fromLocalFile(QString::fromStdString(folder.file("three.gen"))),
                                 QUrl(QStringLiteral("https://example.com/x.gen")),
                                 QUrl::fromLocalFile(QString::fromStdString(folder.file("one.gen")))});
        // Of the three drops only three.gen adds a tab, making 2 + 1: the web address is not a
        // local file and is skipped, and one.gen is refused because it is open.
        QCOMPARE(form.tab_bar()->count(), 3);
        QCOMPARE(current_db->file_name, folder.file("three.gen"));
        QCOMPARE(ui->messages.back().text, std::string("That file is already open"));

        // subWindowList returns its own list, so deleting the windows does not disturb the loop.
        for (QMdiSubWindow* sub : form.mdi_area()->subWindowList())
            delete sub;
    }

    void aFileThatFailsToLoadLeavesNoWindow()
    {
        const std::string path = folder.file("cut.gen");
        // The text breaks off inside a start tag, so reading fails after the load has begun.
        // Everything set up for the document by then has to be undone.
        test::put_file(path, "<GENDOC>\r\n<Sites SiteNo=\"1\"");
        TMainForm form;
        QCOMPARE(form.open_database_file(path, false), nullptr);
        QVERIFY(form.mdi_area()->subWindowList().isEmpty());
        // QTabBar gives an empty text for an index it does not have, so this shows that no tab was
        // left behind.
        QCOMPARE(form.tab_bar()->tabText(0), QString());
        QVERIFY(open_documents().empty());
        QVERIFY(form.recent()[0] != path);
    }

    void fileMenuOffersTemplatesAndFollowsTheActiveWindow()
    {
        // The ampersand in the template's name is there on purpose: a menu would take a single one
        // as a shortcut mark.
        test::put_file(with_trailing_slash(data_dir()) + "A&B.gent", test::sites_text("GENDOC", "From template"));
        set_program_arguments({"zk46config"});
        TMainForm form;
        form.first_idle();
        // With no file named on the command line, current_db falls back to the default document of
        // type 0.
        QCOMPARE(current_db, &default_db(0));

        // Called as if the File menu were being opened, because that is when the items are enabled
        // and disabled; it has to run again after a window opens.
        form.File1Click();
        QVERIFY(!form.FileSave1->isEnabled());
        QVERIFY(form.TransferCurrent->isEnabled());
        QCOMPARE(form.TransferCurrent->text(), QStringLiteral("Transfer GEN DB to/from Panel"));
        // With a single type the direct transfer item already names it, so the submenu for
        // choosing a type is disabled.
        QVERIFY(!form.TransferPanel->menuAction()->isEnabled());
        const QList<QAction*> items = form.FileNewItem->actions();
        // The shown text doubles the ampersand while the action's data keeps the real path, and
        // that path is what the click loads.
        QCOMPARE(captions(form.FileNewItem).last(), QStringLiteral("A&&B.gent"));
        QCOMPARE(items.last()->data().toString().toStdString(), with_trailing_slash(data_dir()) + "A&B.gent");

        form.NewMenuClick(items.last());
        QCOMPARE(form.mdi_area()->subWindowList().size(), 1);
        Tgendb* made = form.active_document();
        QVERIFY(made);
        // The document takes its contents from the template but not its name. It gets a fresh
        // NONAME1 in the data folder, and as it has never been saved it stays out of the recent
        // list.
        QCOMPARE(made->file_name, with_trailing_slash(data_dir()) + "NONAME1");
        QCOMPARE(dynamic_cast<test::xml_document*>(made)->sites.get_cell_text(1, 0), std::string("From template"));
        QVERIFY(form.recent()[0] != made->file_name);

        form.File1Click();
        QVERIFY(form.FileSave1->isEnabled());
        QVERIFY(form.Export->isEnabled());
    }

    void twoTypesGetNewAndTransferItemsEach()
    {
        add_db_type({.name = "ALT",
                     .extension = "alt",
                     .import_extension = "",
                     .panel_marker = "ALTDOC",
                     .template_file = "blank.altt",
                     .factory = make_document});
        set_window_factory(1, test::make_placeholder_document_window);
        TMainForm form;
        // first_idle is not run in this test, so the menus are built by a direct call after both
        // types are registered.
        form.build_type_menus("filter");
        form.File1Click();
        QCOMPARE(captions(form.FileNewItem), (QStringList{QStringLiteral("New GEN"), QStringLiteral("New ALT")}));
        QCOMPARE(captions(form.TransferPanel), (QStringList{QStringLiteral("Transfer GEN DB to/from Panel"),
                                                           QStringLiteral("Transfer ALT DB to/from Panel")}));
        QVERIFY(form.TransferPanel->menuAction()->isEnabled());
        // With two types and no open window there is nothing to tell which type is meant, so the
        // item loses the type name and is disabled, and the submenu is used instead.
        QCOMPARE(form.TransferCurrent->text(), QStringLiteral("Transfer DB to/from Panel"));
        QVERIFY(!form.TransferCurrent->isEnabled());
    }

    void statusHintsFloatOnlyWhileAskedFor()
    {
        TMainForm form;
        form.show();
        form.show_status_hint("Zone name");
        QCOMPARE(form.statusBar()->currentMessage(), QStringLiteral("Zone name"));
        // The floating window does not exist until a hint is asked for at the cursor.
        QVERIFY(!form.hint_window());

        form.hint_at_cursor = true;
        form.show_status_hint("Alert");
        QVERIFY(form.hint_window() && form.hint_window()->isVisible());
        QCOMPARE(form.hint_window()->text(), QStringLiteral("Alert"));

        form.show_status_hint("");
        QVERIFY(!form.hint_window()->isVisible());
        // The request lasts until the hint is cleared: an empty hint hides the window and resets
        // the flag, so later hints show in the status bar alone.
        QVERIFY(!form.hint_at_cursor);
        QCOMPARE(form.statusBar()->currentMessage(), QString());
    }

    void exportWithoutAWindowSaysSo()
    {
        TMainForm form;
        form.ExportClick();
        QCOMPARE(ui->messages.back().text, std::string("Nothing to export"));
    }

private:
    std::unique_ptr<test::scripted_ui> ui;
    // One folder serves the whole run, as Qt Test calls every test on the same object. Each test
    // therefore uses file names of its own.
    test::temp_folder folder;
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::OpenDocumentsTest)
#include "open_documents_test.moc"
