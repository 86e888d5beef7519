// The panel document and the session first: they use names ("signals",
// "slots", "emit") that Qt's headers make macros of.
#include "table/db_types.h"
#include "zk46db/checkable_document.h"
#include "zk46db/zk46db.h"
#include "sim/script_run_session.h"

#include "sim/script_run_window.h"

#include "app/main_form.h"
#include "app/qt/document_windows.h"
#include "support/temp_folder.h"
#include "views/std_child_window.h"
#include "zk46db/config_archive.h"

#include "print/print_job.h"
#include "support/print_fakes.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"

#include <QCheckBox>
#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk46 {

namespace {

// Two open panel documents, SID 1 and 2, each passing its check, with the
// program's run windows.
struct two_panels {
    // The documents are made and opened as SID 2, then SID 1, so docs[0] is SID 2 and docs[1] is
    // SID 1. An order by SID seen in a test therefore cannot come from the order of opening.
    two_panels()
    {
        for (int sid : {2, 1}) {
            Tzk46db& doc = *docs.emplace_back(std::make_unique<Tzk46db>());
            test::make_checkable(doc);
            doc.sys.set_cell_text("Panel " + std::to_string(sid), Tzk46sys_table::system_name, 0);
            doc.net.set_cell_value(sid, Tzk46net_table::sid, 0);
            // Rows count from 0, so row 1 is zone 2. With it the alarm list has the two rows that
            // the click and Clear tests count.
            doc.zones.set_cell_text("Zone 2", Tzk46zone_table::zone_name, 1);
            doc.update_all_links();
            add_open_document(doc);
        }
    }
    // The list of open documents refers to these by address, and docs frees them only after this
    // body has run. Each must leave the list first, or the list would keep dangling pointers.
    ~two_panels()
    {
        for (const auto& doc : docs)
            forget_open_document(doc.get());
    }
    // Any number but 1 gives the document of SID 2. Once a test has reset docs[0], only panel(1)
    // may be called, as the other would dereference an empty pointer.
    Tzk46db& panel(int sid) { return *docs[sid == 1 ? 1 : 0]; }
    static Tscript_run_session& session(Tzk46db& doc) { return *Tscript_run_session::session_of(doc); }
    // The cast holds because the installed maker supplies TFZK46Script windows. A view of another
    // type would give a null pointer, which is dereferenced here.
    static TFZK46Script& window(Tzk46db& doc) { return *dynamic_cast<TFZK46Script*>(session(doc).view()); }
    static QStringList results(Tzk46db& doc)
    {
        // An empty memo splits into one empty string, so first() and last() are valid even before
        // a line is printed.
        return window(doc).Results->toPlainText().split(QLatin1Char('\n'));
    }

    // The order of these members matters. The maker is installed before the constructor's body
    // makes the documents, and as destruction runs backwards the documents go while the maker is
    // still installed and ui still exists.
    test::scripted_ui ui;
    Tscript_run_window_maker maker;
    Tinstalled<Tzk46_simulation_maker, none_installed::null>::scope installed{simulation_maker, maker};
    std::vector<std::unique_ptr<Tzk46db>> docs;
};

// The edit keeps its line after Return, so setText replaces what the previous call left there, and
// the key press then submits the new line.
void press_enter(QLineEdit* edit, const QString& line)
{
    edit->setText(line);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

// Qt Test runs each private slot as a test of its own. A failing QVERIFY or QCOMPARE ends its slot
// at once, so what must be undone in any case belongs in a destructor, as in two_panels.
class ScriptRunWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void simulateShowsEveryPanelsWindowTiledWithItsCaption()
    {
        two_panels site;
        TFZK46Script& first = site.window(site.panel(1));
        // The window exists, still hidden, before a simulation starts, and until then it has its
        // general title. The panel's name enters the caption at the start.
        QCOMPARE(first.windowTitle(), QStringLiteral("ZK46 Script Run"));
        const Tscript_run_screen screen = first.screen();
        site.panel(2).simulate();
        QVERIFY(site.ui.messages.empty());
        // The expected places come from the tiling function itself, fed with the measures of one
        // window. This test thus proves that the windows are put where the function says, not that
        // its arithmetic is right.
        const std::vector<Tsim_window_place> places =
            tile_script_windows(2, screen.width, screen.height, screen.monitor_left, screen.monitor_top,
                                screen.monitor_width, screen.monitor_height, screen.caption_height);
        // Window order is SID order, whichever document started it.
        for (int sid : {1, 2}) {
            TFZK46Script& shown = site.window(site.panel(sid));
            QVERIFY(shown.isVisible());
            QCOMPARE(shown.windowTitle(), QStringLiteral("ZK46 Script Test Panel %1").arg(sid));
            // Places count from 0 in SID order, so SID 1 takes places[0] and SID 2 takes
            // places[1], although the simulation was started from SID 2.
            const Tsim_window_place place = places[static_cast<std::size_t>(sid - 1)];
            QCOMPARE(shown.pos(), QPoint(place.left, place.top));
            QCOMPARE(site.results(site.panel(sid)).first(), QStringLiteral("DB : Panel %1. SID=%2").arg(sid).arg(sid));
        }
    }

    // The program's way in: two panel files opened in the main window, and
    // Check > Simulate of one document window.
    void checkSimulateOfAPanelWindowStartsTheNetwork()
    {
        test::scripted_ui ui;
        test::temp_folder folder;
        std::vector<std::string> paths;
        for (int sid : {1, 2}) {
            // The document lives for one turn of the loop only. What reaches the main window later
            // is what was written to the archive and read back from it.
            Tzk46db doc;
            test::make_checkable(doc);
            doc.sys.set_cell_text("Hall " + std::to_string(sid), Tzk46sys_table::system_name, 0);
            doc.net.set_cell_value(sid, Tzk46net_table::sid, 0);
            doc.update_all_links();
            paths.push_back(folder.file("hall" + std::to_string(sid) + ".zk46"));
            (void)write_config_archive(doc, paths.back(), {}, {}, 8);
        }
        // The register of document types is shared by the whole program, so it is emptied before
        // this test registers its type and again at the end.
        clear_db_types();
        (void)register_db_type();
        Tscript_run_window_maker maker;
        // The scope is declared before the main form, so the maker is in place when the files are
        // opened and is removed only after the form has been destroyed.
        const auto installed = simulation_maker.scoped(maker);
        TMainForm main;
        MainForm = &main;
        install_document_windows(main);
        main.show();
        std::vector<Tgendb*> opened;
        for (const std::string& path : paths)
            opened.push_back(main.open_database_file(path, false));
        QVERIFY(opened[0] && opened[1]);
        auto* window = dynamic_cast<TStdChildf*>(opened[0]->window);
        QVERIFY(window);
        QVERIFY(window->Simulate->isVisible());
        window->Simulate->trigger();
        // Only the first document's action was triggered, yet both windows must show, as one start
        // takes in the whole network.
        for (Tgendb* db : opened) {
            auto& shown = dynamic_cast<TFZK46Script&>(*Tscript_run_session::session_of(static_cast<Tzk46db&>(*db))->view());
            QVERIFY(shown.isVisible());
            QVERIFY(shown.windowTitle().startsWith(QStringLiteral("ZK46 Script Test Hall ")));
        }
        QVERIFY(ui.messages.empty());

        // subWindowList returns a list of its own, so deleting the frames does not disturb the
        // loop. The frames go while the document windows are still installed, and the documents
        // left open are forgotten after that.
        for (QMdiSubWindow* frame : main.mdi_area()->subWindowList())
            delete frame;
        uninstall_document_windows();
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
        // main is a local, so the global pointer has to be cleared before it goes out of scope.
        MainForm = nullptr;
        clear_db_types();
    }

    void aClickTogglesAnItemOnReleaseAndEveryWindowReports()
    {
        two_panels site;
        site.panel(1).simulate();
        TFZK46Script& shown = site.window(site.panel(1));
        QListView* list = shown.CheckBoxList;
        QCOMPARE(list->model()->rowCount(), 2);
        // The list's rows count from 0 but the state vectors from 1: row 0 is zone 1, held in
        // element 1.
        const QModelIndex zone1 = list->model()->index(0, 0);
        QCOMPARE(zone1.data().toString(), QStringLiteral("1"));
        // visualRect gives viewport coordinates, which is why the mouse events below go to the
        // viewport and not to the list itself.
        const QPoint at = list->visualRect(zone1).center();
        const auto before = site.session(site.panel(1)).result_lines().size();

        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!site.session(site.panel(1)).get_simulator().state_vector(Tstate_vector::zone_alarm)[1]);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(site.session(site.panel(1)).get_simulator().state_vector(Tstate_vector::zone_alarm)[1]);
        QCOMPARE(zone1.data(Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Checked));
        QVERIFY(site.session(site.panel(1)).result_lines().size() > before);
        // The memo holds exactly the session's lines, for both windows.
        for (int sid : {1, 2}) {
            QStringList expected;
            for (const std::string& line : site.session(site.panel(sid)).result_lines())
                expected.append(QString::fromStdString(line));
            QCOMPARE(site.results(site.panel(sid)), expected);
        }

        // Pressed on one item and released on another: nothing changes.
        const QPoint other = list->visualRect(list->model()->index(1, 0)).center();
        // Zone 1 is in alarm from the first click. A toggle of the pressed item would clear
        // element 1 and a toggle of the item released on would set element 2, so the two checks
        // rule out both.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, other);
        QVERIFY(site.session(site.panel(1)).get_simulator().state_vector(Tstate_vector::zone_alarm)[1]);
        QVERIFY(!site.session(site.panel(1)).get_simulator().state_vector(Tstate_vector::zone_alarm)[2]);
    }

    void typedLinesShowTheirResultInItsColour()
    {
        two_panels site;
        site.panel(1).simulate();
        TFZK46Script& shown = site.window(site.panel(1));
        struct Case {
            const char* line;
            QString label;
            QColor colour;
        };
        // The cases share one session and run in order. The alert set by the second line is still
        // on after the third has failed, and the checks after the loop rely on that.
        const Case cases[] = {
            {"?1+2", "-> 3", QColor(0, 0xE7, 0)},
            {"A1 = 1", "Done", QColor(0, 0xE7, 0)},
            {"IF", "Error: Unexpected end of line", QColor(Qt::red)},
        };
        for (const Case& c : cases) {
            press_enter(shown.EditScriptLine, QString::fromLatin1(c.line));
            QCOMPARE(shown.LabelScriptLineResult->text(), c.label);
            QCOMPARE(shown.LabelScriptLineResult->palette().color(QPalette::WindowText), c.colour);
            // The edit keeps the line.
            QCOMPARE(shown.EditScriptLine->text(), QString::fromLatin1(c.line));
        }
        QVERIFY(site.session(site.panel(1)).get_simulator().state_vector(Tstate_vector::zone_alert)[1]);
        QVERIFY(site.results(site.panel(1)).contains(QStringLiteral("Alert Zone 1 ON")));
        // The key is added to the "IF" kept from the last case and, without Shift, types a small
        // x. The edit alone turns the red result black, before any Return.
        QTest::keyClick(shown.EditScriptLine, Qt::Key_X);
        QCOMPARE(shown.LabelScriptLineResult->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(shown.EditScriptLine->text(), QStringLiteral("IFx"));
    }

    void nextCascadeTimeStepsAndClearReachTheResults()
    {
        two_panels site;
        site.panel(1).simulate();
        TFZK46Script& shown = site.window(site.panel(1));
        shown.ComboBox1->setCurrentIndex(6);
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the test emits it by hand.
        emit shown.ComboBox1->activated(6);
        QCOMPARE(shown.CheckBoxList->model()->rowCount(), Tscript_run_session::max_list_items);
        QTest::mouseClick(shown.NextCascade, Qt::LeftButton);
        QVERIFY(site.results(site.panel(1)).contains(QStringLiteral("    ********** Advance one stage ************")));
        QTest::mouseClick(shown.OneSec, Qt::LeftButton);
        QTest::mouseClick(shown.TenSecs, Qt::LeftButton);
        const QStringList stepped = site.results(site.panel(1));
        QVERIFY(stepped.contains(QStringLiteral("    GP timers + 1 sec")));
        QVERIFY(stepped.contains(QStringLiteral("    GP timers + 10 secs")));
        // Only panel 1's buttons were pressed. Equal clocks show that a time step moves the whole
        // network and not just the window's own panel.
        QCOMPARE(site.session(site.panel(2)).get_simulator().elapsed_seconds,
                 site.session(site.panel(1)).get_simulator().elapsed_seconds);

        shown.Auto->click();
        QVERIFY(!site.session(site.panel(1)).get_simulator().auto_mode);

        // Clear does more than empty the memo: the heading line is printed again, and the list
        // goes back from category 6 to the first one with its two zones.
        QTest::mouseClick(shown.Clear, Qt::LeftButton);
        QCOMPARE(site.results(site.panel(1)).first(), QStringLiteral("DB : Panel 1. SID=1"));
        QVERIFY(!site.results(site.panel(1)).contains(QStringLiteral("    GP timers + 1 sec")));
        QCOMPARE(shown.ComboBox1->currentText(), QStringLiteral("Alarm Zone"));
        QCOMPARE(shown.CheckBoxList->model()->rowCount(), 2);
    }

    // An activation or a button builds the network once: the windows'
    // refresh that follows shows the network it built.
    void activationAndEachStepBuildTheNetworkOnce()
    {
        two_panels site;
        site.panel(1).simulate();
        TFZK46Script& shown = site.window(site.panel(1));
        const Tscript_run_session& session = site.session(site.panel(1));
        struct Case {
            const char* name;
            std::function<void()> act;
            std::uint64_t builds;
        };
        const Case cases[] = {
            {"activation",
             [&] {
                 // The event is sent straight to the window, because real activation depends on
                 // the window system. sendEvent returns after it has been handled, so the build
                 // count can be read at once.
                 QEvent activated(QEvent::WindowActivate);
                 QApplication::sendEvent(&shown, &activated);
             },
             1},
            {"+1 Sec", [&] { QTest::mouseClick(shown.OneSec, Qt::LeftButton); }, 1},
            {"Clear", [&] { QTest::mouseClick(shown.Clear, Qt::LeftButton); }, 1},
            {"category box", [&] { emit shown.ComboBox1->activated(3); }, 0},
        };
        for (const Case& c : cases) {
            // The counter only grows, so each case compares the difference. "+1 Sec" must add
            // exactly 1, while a change of category must add 0 because it only changes what the
            // list shows.
            const std::uint64_t before = session.networks_built();
            c.act();
            QVERIFY2(session.networks_built() - before == c.builds, c.name);
        }
        // The other window of the network was refreshed all the same.
        QStringList other;
        for (const std::string& line : site.session(site.panel(2)).result_lines())
            other.append(QString::fromStdString(line));
        QCOMPARE(site.results(site.panel(2)), other);
    }

    void closeHidesOneWindowAndAChangeClosesTheNetwork()
    {
        two_panels site;
        site.panel(1).simulate();
        // Done ends the showing of its own window only. Panel 2 stays open and can still react to
        // the change made below.
        QTest::mouseClick(site.window(site.panel(1)).Done, Qt::LeftButton);
        QVERIFY(!site.window(site.panel(1)).isVisible());
        QVERIFY(!site.session(site.panel(1)).shown());
        QVERIFY(site.window(site.panel(2)).isVisible());

        site.panel(2).set_modified(true);
        // The whole list of messages is compared, so this also proves that Done gave no message
        // and that the change gave just one.
        QCOMPARE(site.ui.message_texts(),
                 std::vector<std::string>{"The simulator must close for modifications made after it is opened."});
        QVERIFY(!site.window(site.panel(2)).isVisible());
    }

    void aPanelClosedWhileShownLeavesTheOtherWindowWorking()
    {
        two_panels site;
        site.panel(1).simulate();
        Tzk46db& kept = site.panel(1);
        // The document leaves the open list before it is freed. The slot in docs stays, now empty,
        // so panel(1) still finds docs[1].
        forget_open_document(&site.panel(2));
        site.docs[0].reset();
        TFZK46Script& shown = site.window(kept);
        emit shown.ComboBox1->activated(6);
        QCOMPARE(shown.CheckBoxList->model()->rowCount(), Tscript_run_session::max_list_items);
        // The network list holds plain document pointers, so an entry for the freed panel would
        // dangle at the next step.
        QCOMPARE(site.session(kept).network_list(), std::vector<Tzk46db*>{&kept});
        QTest::mouseClick(shown.OneSec, Qt::LeftButton);
        QCOMPARE(site.results(kept).last(), QStringLiteral("    GP timers + 1 sec"));
    }

    void aPanelFailingItsCheckShowsNoWindow()
    {
        two_panels site;
        // An IF without its condition does not compile. The fault is in panel 2 while panel 1 is
        // started, so one bad panel keeps both windows hidden.
        site.panel(2).main_script.text_control->set_text("IF");
        site.panel(1).simulate();
        QVERIFY(!site.window(site.panel(1)).isVisible());
        QVERIFY(!site.window(site.panel(2)).isVisible());
    }

    void printSendsTheResultsAndCopyTakesThemAll()
    {
        two_panels site;
        site.panel(1).simulate();
        TFZK46Script& shown = site.window(site.panel(1));
        press_enter(shown.EditScriptLine, QStringLiteral("A1 = 1"));

        QTest::mouseClick(shown.Copy, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), shown.Results->toPlainText());
        // Copying must not leave the memo's text selected.
        QVERIFY(!shown.Results->textCursor().hasSelection());

        test::fake_printers printers;
        test::scripted_print_dialog dialog;
        Tprint_settings settings;
        settings.printer = "Office";
        // One answer is given, and the first Print uses it up. The second click below finds none,
        // which counts as a cancelled dialog.
        dialog.answer(settings);
        QTest::mouseClick(shown.Print, Qt::LeftButton);
        QCOMPARE(printers.submitted.size(), std::size_t{1});
        QCOMPARE(printers.submitted[0].title, std::string("ZkCfg Script Run"));
        QVERIFY(printers.submitted[0].pdf_bytes > 0);

        // Cancelled: nothing goes out.
        QTest::mouseClick(shown.Print, Qt::LeftButton);
        QCOMPARE(printers.submitted.size(), std::size_t{1});
    }
};

}  // namespace zk46

// The macro stands outside the namespace and so needs the full class name. The .moc include after
// it is required because a class with Q_OBJECT is declared in a .cpp file.
ZK46_QT_TEST_MAIN(zk46::ScriptRunWindowTest)
#include "script_run_window_test.moc"
