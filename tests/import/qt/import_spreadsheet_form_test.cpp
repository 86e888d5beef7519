// The Edit menu's Import Spreadsheet of a panel document: choosing the
// workbook and sheet in the dialog, what it detects, and what OK, Cancel and
// a refused field do to the document.
#include "zk46db/zk46db.h"

#include "app/main_form.h"
#include "app/qt/document_windows.h"
#include "import/import_spreadsheet_form.h"
#include "support/scripted_ui.h"
#include "table/db_types.h"
#include "views/std_child_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "support/qt/qt_test_main.h"

namespace zk46 {

namespace {

// The Phasing sheet of the workbooks in the test data: zone headings in row
// 3 from column C (Zone 1 ... 6/7), names in row 2, and zone 2's block:
// Stage 1 alerts zone 1 and evacuates zone 2, Stage 2 evacuates zone 3.
const std::string workbook = ZK46_TEST_DATA_DIR "/xlsx/openpyxl.xlsx";
constexpr int phasing_sheet = 1;

// The scripted user interface that also lets a test look at the windows
// each time the busy cursor comes or goes.
struct busy_watching_ui : test::scripted_ui {
    void set_busy_cursor(bool busy) override
    {
        test::scripted_ui::set_busy_cursor(busy);
        if (on_busy_cursor)
            on_busy_cursor(busy);
    }
    std::function<void(bool)> on_busy_cursor;
};

// The main window with the program's document windows and one new panel
// document open in one.
struct panel_stage {
    panel_stage()
    {
        clear_db_types();
        register_db_type();
        main = std::make_unique<TMainForm>();
        install_document_windows(*main);
        main->show();
        (void)QTest::qWaitForWindowExposed(main.get());
        auto doc = create_zk46db();
        doc->file_name = "/data/Panel.zk46";
        doc->type_name = "ZK46";
        db = static_cast<Tzk46db*>(doc.get());
        Twindow_view* view = db_types.entries[0].window_factory(std::move(doc));
        add_open_document(*db);
        main->window_opened(*view, *db);
        window = dynamic_cast<TStdChildf*>(view);
    }

    ~panel_stage()
    {
        for (QMdiSubWindow* frame : main->mdi_area()->subWindowList())
            delete frame;
        uninstall_document_windows();
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
        main.reset();
        clear_db_types();
    }

    QAction* import_item() const
    {
        const QList<QAction*> items = window->Edit1->actions();
        return items.isEmpty() ? nullptr : items.back();
    }

    // Clicks Import Spreadsheet and, with the dialog on screen, does what
    // the user does there; true when the dialog came up.
    bool run_dialog(const std::function<void(TImportSpreadsheetForm&)>& user)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TImportSpreadsheetForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            user(*form);
            // Whatever the user left open is cancelled, so the test goes on.
            if (form->isVisible())
                form->reject();
        });
        import_item()->trigger();
        return shown;
    }

    void choose_workbook(TImportSpreadsheetForm& form, int sheet)
    {
        ui.answer_file_dialog(file_dialog_answer{workbook, 1});
        QTest::mouseClick(form.ButtonFileOpen, Qt::LeftButton);
        form.ComboBoxWorksheet->setCurrentIndex(sheet);
        emit form.ComboBoxWorksheet->activated(sheet);
    }

    std::string zone_name(int zone) const { return db->zones.cell(Tzk46zone_table::zone_name, zone - 1).text; }
    Tphasing_cell matrix_cell(int alarm_zone, int zone) const
    {
        return db->phasing_matrix.zone_cells(alarm_zone - 1)[static_cast<std::size_t>(zone - 1)];
    }

    busy_watching_ui ui;
    std::unique_ptr<TMainForm> main;
    Tzk46db* db = nullptr;
    TStdChildf* window = nullptr;
};

}  // namespace

class ImportSpreadsheetFormTest : public QObject {
    Q_OBJECT

private slots:
    void theItemEndsTheEditMenu()
    {
        panel_stage s;
        QVERIFY(s.import_item());
        QCOMPARE(s.import_item()->text(), QString("Import Spreadsheet"));
    }

    void aWorkbookImportsThroughTheDialogAsOneUndoStep()
    {
        panel_stage s;
        s.db->zones.cell(Tzk46zone_table::zone_name, 0).text = "Old name";
        const bool shown = s.run_dialog([&](TImportSpreadsheetForm& form) {
            // Before a file, only the file button and Cancel act.
            QVERIFY(form.ButtonFileOpen->isEnabled() && form.ButtonCancel->isEnabled());
            QVERIFY(!form.ComboBoxWorksheet->isEnabled());
            QVERIFY(!form.ButtonOK->isEnabled());
            QVERIFY(!form.EditStageCol->isEnabled());

            s.ui.answer_file_dialog(file_dialog_answer{workbook, 1});
            QTest::mouseClick(form.ButtonFileOpen, Qt::LeftButton);
            QCOMPARE(s.ui.file_dialogs.back().filters.size(), std::size_t{1});
            QCOMPARE(s.ui.file_dialogs.back().filters[0].patterns, std::vector<std::string>{"*.xlsx"});
            QCOMPARE(form.EditFileName->text(), QString("openpyxl.xlsx"));
            QCOMPARE(form.ComboBoxWorksheet->count(), 3);
            QCOMPARE(form.ComboBoxWorksheet->itemText(phasing_sheet), QString("Phasing"));
            QCOMPARE(form.ComboBoxWorksheet->currentIndex(), -1);
            QVERIFY(form.ComboBoxWorksheet->isEnabled());
            QVERIFY(!form.ButtonOK->isEnabled());

            form.ComboBoxWorksheet->setCurrentIndex(phasing_sheet);
            emit form.ComboBoxWorksheet->activated(phasing_sheet);
            QCOMPARE(form.EditZoneNumRow->text(), QString("3"));
            QCOMPARE(form.EditStartAtRow->text(), QString("5"));
            QCOMPARE(form.EditStageCol->text(), QString("A"));
            QCOMPARE(form.EditPhasingZoneCol->text(), QString("A"));
            QCOMPARE(form.EditZoneNameRow->text(), QString());
            QVERIFY(form.ButtonOK->isEnabled());
            QVERIFY(!form.EditFirstSheetZone->isEnabled());
            QTest::mouseClick(form.OneZonePerSheet, Qt::LeftButton);
            QVERIFY(form.EditFirstSheetZone->isEnabled());
            QTest::mouseClick(form.AllZonesOnOneSheet, Qt::LeftButton);
            QVERIFY(!form.EditFirstSheetZone->isEnabled());

            QTest::keyClicks(form.EditZoneNameRow, "2");
            QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
        });
        QVERIFY(shown);
        QCOMPARE(s.zone_name(1), std::string("North"));
        QCOMPARE(s.zone_name(2), std::string("South & East"));
        QCOMPARE(s.matrix_cell(2, 1).alert, std::uint16_t{1});
        QCOMPARE(s.matrix_cell(2, 2).evac, std::uint16_t{1});
        QCOMPARE(s.matrix_cell(2, 3).evac, std::uint16_t{2});
        QVERIFY(s.db->modified);
        // The views were refreshed: the highest used zone counts the new names.
        QVERIFY(s.db->zones.get_max_zone() >= 3);

        // One undo takes the whole import back.
        s.window->Undo1->trigger();
        QCOMPARE(s.zone_name(1), std::string("Old name"));
        QCOMPARE(s.zone_name(2), std::string());
        QCOMPARE(s.matrix_cell(2, 1), Tphasing_cell{});
        QCOMPARE(s.matrix_cell(2, 3), Tphasing_cell{});
    }

    void cancelChangesNothing()
    {
        panel_stage s;
        const bool shown = s.run_dialog([&](TImportSpreadsheetForm& form) {
            s.choose_workbook(form, phasing_sheet);
            QTest::keyClicks(form.EditZoneNameRow, "2");
            QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Rejected));
        });
        QVERIFY(shown);
        QCOMPARE(s.zone_name(1), std::string());
        QCOMPARE(s.matrix_cell(2, 1), Tphasing_cell{});
        QVERIFY(!s.db->modified);
        QVERIFY(s.db->undo_size() == 0);
    }

    // A field the import cannot use refuses OK with its message; the dialog
    // stays open and the document is untouched.
    void aBadFieldRefusesOk()
    {
        struct Case {
            const char* what;
            std::function<void(TImportSpreadsheetForm&)> spoil;
            std::string message;
        };
        const Case cases[] = {
            {"emptied zone number row", [](auto& f) { f.EditZoneNumRow->clear(); },
             "Please enter the Zone Number Row"},
            {"emptied stage column", [](auto& f) { f.EditStageCol->clear(); },
             "Please enter the Stage Column (its letters)"},
        };
        for (const Case& c : cases) {
            panel_stage s;
            bool still_open = false;
            const bool shown = s.run_dialog([&](TImportSpreadsheetForm& form) {
                s.choose_workbook(form, phasing_sheet);
                c.spoil(form);
                QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
                still_open = form.isVisible();
            });
            QVERIFY2(shown, c.what);
            QVERIFY2(still_open, c.what);
            QVERIFY2(!s.ui.messages.empty(), c.what);
            QCOMPARE(s.ui.messages.back().text, c.message);
            QCOMPARE(s.matrix_cell(2, 1), Tphasing_cell{});
            QVERIFY2(s.db->undo_size() == 0, c.what);
        }
    }

    // Only the file button fills the file name: the box is drawn on the
    // dialog's face, takes no typing and is passed over by the keyboard.
    void theFileNameShowsItTakesNoTyping()
    {
        panel_stage s;
        TImportSpreadsheetForm form(s.main.get(), *s.db);
        QVERIFY(form.EditFileName->isReadOnly());
        QCOMPARE(form.EditFileName->palette().color(QPalette::Base), form.palette().color(QPalette::Window));
        QCOMPARE(form.EditFileName->focusPolicy(), Qt::NoFocus);
        QTest::keyClicks(form.EditFileName, "plan.xlsx");
        QCOMPARE(form.EditFileName->text(), QString());
    }

    // Opening the workbook and reading the chosen sheet run under the busy
    // cursor, with the status line saying what is read until it is done.
    void readingShowsTheBusyCursorAndWhatIsRead()
    {
        panel_stage s;
        QStringList seen;
        const bool shown = s.run_dialog([&](TImportSpreadsheetForm& form) {
            QVERIFY(form.LabelStatus->isVisible());
            QCOMPARE(form.LabelStatus->text(), QString());
            s.ui.on_busy_cursor = [&](bool busy) {
                seen << QString(busy ? "busy: " : "done: ") + form.LabelStatus->text();
            };
            s.choose_workbook(form, phasing_sheet);
            s.ui.on_busy_cursor = nullptr;
            QCOMPARE(form.LabelStatus->text(), QString());
            QCOMPARE(form.EditZoneNumRow->text(), QString("3"));
        });
        QVERIFY(shown);
        QCOMPARE(seen, QStringList({"busy: Opening openpyxl.xlsx...", "done: ", "busy: Reading sheet \"Phasing\"...",
                                    "done: "}));
        QCOMPARE(s.ui.busy_cursor_changes, std::vector<bool>({true, false, true, false}));
    }

    // Numbers take digits only; column edits keep letters, in upper case,
    // with the caret where it was among them.
    void editsKeepWhatTheirSettingTakes()
    {
        panel_stage s;
        TImportSpreadsheetForm form(s.main.get(), *s.db);
        form.EditFileName->setText("book.xlsx");
        form.ComboBoxWorksheet->addItem("Sheet1");
        form.ComboBoxWorksheet->setCurrentIndex(0);
        form.update_controls();
        QTest::keyClicks(form.EditStartAtRow, "1a-2 3");
        QCOMPARE(form.EditStartAtRow->text(), QString("123"));
        QTest::keyClicks(form.EditStageCol, "b");
        QTest::keyClicks(form.EditStageCol, "7");
        QTest::keyClicks(form.EditStageCol, "c");
        QCOMPARE(form.EditStageCol->text(), QString("BC"));
        form.EditPhasingZoneCol->setText("a1");
        QCOMPARE(form.EditPhasingZoneCol->text(), QString("A"));
        form.EditPhasingZoneCol->setText("ab");
        form.EditPhasingZoneCol->setCursorPosition(1);
        form.EditPhasingZoneCol->insert("?");
        QCOMPARE(form.EditPhasingZoneCol->text(), QString("AB"));
        QCOMPARE(form.EditPhasingZoneCol->cursorPosition(), 1);
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::ImportSpreadsheetFormTest)
#include "import_spreadsheet_form_test.moc"
