#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>

#include "table/db_types.h"
#include "app/main_form.h"
#include "app/document_opener.h"
#include "app/qt/document_windows.h"
#include "platform/files.h"
#include "platform/qt/text_positions.h"
#include "platform/settings.h"
#include "support/memory_clipboard.h"
#include "support/opener_fakes.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/column_def.h"
#include "table/modification_record.h"
#include "views/document_compare.h"
#include "views/multi_edit_widget.h"
#include "views/record_form_widget.h"
#include "views/std_child_window.h"
#include "views/table_grid_widget.h"
#include "views/text_entry_form.h"
#include "views/text_view_widget.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zk46 {
namespace {

enum : int { c_zone, c_name, c_enabled, c_level, c_mode, c_fitted, c_remarks };

const char* const modes[] = {"Alarm", "Bell", "Buzzer", nullptr};

constexpr column_def zone_columns[] = {
    {.name = "Zone", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Level", .type = ft_int, .flags = 99},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Fitted", .type = ft_string, .flags = cf_read_only | 24},
    {.name = "Remarks", .type = ft_string, .flags = cf_multiline | 40},
};

constexpr column_def profile_columns[] = {
    {.name = "Profile Name", .type = ft_string, .flags = 24},
};

// The zone table; counts what the grid's moves tell it.
class zone_table final : public test::test_table {
public:
    zone_table() : test_table("Zones", zone_columns, 6) {}
    void select_cell(int display_col, int display_row) override
    {
        ++selects;
        test_table::select_cell(display_col, display_row);
    }
    int selects = 0;
};

// A table that shows only in advanced mode, so it sits in the Profile menu.
class profile_table final : public test::test_table {
public:
    profile_table() : test_table("Profiles", profile_columns, 3) {}
    bool is_shown_in_basic_mode() override { return false; }
};

// A table the panel does not use: shown in the selector, never selectable.
class unused_table final : public test::test_table {
public:
    unused_table() : test_table("Relays", profile_columns, 2) {}
    int get_table_state() override { return table_not_applicable; }
};

// A document whose save answers what the test wants.
class stage_document final : public test::test_document {
public:
    bool save() override
    {
        ++saves;
        return saves_for_real ? test::test_document::save() : save_result;
    }
    std::pair<std::uint32_t, int> dump_tables() override
    {
        return crc.second != 0 ? crc : test::test_document::dump_tables();
    }
    int saves = 0;
    bool save_result = true;
    // The save writes the file as every document does.
    bool saves_for_real = false;
    // What Show CRC is answered; the document's own checksum while the width is 0.
    std::pair<std::uint32_t, int> crc{0, 0};
};

std::unique_ptr<Tgendb> make_stage_document()
{
    return std::make_unique<stage_document>();
}

// The row filter goes through the real dialog; every other question is scripted.
class dialog_filter_ui final : public test::scripted_ui {
public:
    bool row_filter(const std::string& caption, const std::string& label, std::string& text, bool& hide) override
    {
        return TextEntry->ask(caption, label, text, hide);
    }
};

// A document of sites read from a file; counts the live ones.
class sites_document final : public test::xml_document {
public:
    sites_document() { ++live; }
    ~sites_document() override { --live; }
    static inline int live = 0;
};

std::unique_ptr<Tgendb> make_sites_document()
{
    return std::make_unique<sites_document>();
}

// Counts, program-wide, the windows, tab bars and menus that appear.
class shown_widgets final : public QObject {
public:
    shown_widgets() { qApp->installEventFilter(this); }
    ~shown_widgets() override { qApp->removeEventFilter(this); }
    shown_widgets(const shown_widgets&) = delete;
    shown_widgets& operator=(const shown_widgets&) = delete;

    // Windows and frames shown (Qt hides and shows a frame again as it
    // maximises it).
    QSet<QObject*> windows;
    QSet<QObject*> frames;
    int tab_bars = 0;
    int menus = 0;
    // A window that was open before, and its frame: not counted.
    QWidget* already_there = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == already_there || (already_there && watched == already_there->parentWidget()))
            return false;
        if (event->type() != QEvent::Show)
            return false;
        if (qobject_cast<TStdChildf*>(watched))
            windows.insert(watched);
        else if (qobject_cast<QMdiSubWindow*>(watched))
            frames.insert(watched);
        else if (qobject_cast<QTabBar*>(watched))
            ++tab_bars;
        else if (qobject_cast<QMenu*>(watched))
            ++menus;
        return false;
    }
};

// Every action reachable from the menu bar, through its sub-menus.
void collect_menu_actions(const QList<QAction*>& actions, QList<QAction*>& into)
{
    for (QAction* action : actions) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        into << action;
        if (action->menu())
            collect_menu_actions(action->menu()->actions(), into);
    }
}

// The shortcuts that act in the main window now, each with how many live
// commands carry it: the menu bar with the active document's menus, the tool
// bar, the active document window's frame and the window shortcuts.
std::map<QString, int> live_shortcuts(const TMainForm& main)
{
    QList<QAction*> actions;
    collect_menu_actions(main.menuBar()->actions(), actions);
    for (const QToolBar* bar : main.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!actions.contains(action))
                actions << action;
    if (QMdiSubWindow* frame = main.mdi_area()->activeSubWindow(); frame && frame->systemMenu())
        collect_menu_actions(frame->systemMenu()->actions(), actions);
    std::map<QString, int> count;
    for (const QAction* action : actions)
        for (const QKeySequence& key : action->shortcuts())
            ++count[key.toString()];
    QWidget* active_window = main.mdi_area()->activeSubWindow() ? main.mdi_area()->activeSubWindow()->widget() : nullptr;
    for (const QShortcut* shortcut : main.findChildren<QShortcut*>()) {
        const bool lives = shortcut->parent() == &main || shortcut->parent() == active_window;
        if (lives && shortcut->isEnabled())
            ++count[shortcut->key().toString()];
    }
    return count;
}

// How many pixels of the grid show the current row's frame.
int row_frame_pixels(TTableGrid& grid)
{
    const QImage image = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                ++pixels;
    return pixels;
}

constexpr const char* names[] = {"Delta", "Alpha", "Charlie", "Bravo", "Echo", "Foxtrot"};

// The main window with the document windows installed and one document open:
// the change log, a zone table, notes and a profile table.
struct window_stage {
    window_stage()
    {
        clear_db_types();
        add_db_type({.name = "Test", .extension = "tst", .factory = make_stage_document});
        add_db_type({.name = "GEN",
                     .extension = "gen",
                     .import_extension = "",
                     .panel_marker = "GENDOC",
                     .template_file = "blank.gent",
                     .header_line = "#generic",
                     .factory = make_sites_document});
        main = std::make_unique<TMainForm>();
        MainForm = main.get();
        filter_dialog = std::make_unique<TTextEntry>();
        TextEntry = filter_dialog.get();
        install_document_windows(*main);
        main->show();
        (void)QTest::qWaitForWindowExposed(main.get());
        window = open();
        document = static_cast<stage_document*>(&window->document());
    }

    ~window_stage()
    {
        for (QMdiSubWindow* frame : main->mdi_area()->subWindowList())
            delete frame;
        uninstall_document_windows();
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
        test::xml_document::load_result = true;
        test::xml_document::load_throws = false;
        TextEntry = nullptr;
        MainForm = nullptr;
        main.reset();
        clear_db_types();
    }

    // A new document in a window made by the type's window factory; in the
    // frame given, or in one the main window makes.
    TStdChildf* open(QMdiSubWindow* frame = nullptr)
    {
        auto doc = std::make_unique<stage_document>();
        doc->file_name = "/data/Site A.tst";
        doc->type_name = "Test";
        doc->add<Tmodification_record>();
        zones = &doc->add<zone_table>();
        for (int r = 0; r < 6; ++r) {
            zones->set_cell_value(r + 1, c_zone, r);
            zones->set_cell_text(names[r], c_name, r);
            zones->set_cell_text("Panel " + std::to_string(r + 1), c_fitted, r);
        }
        zones->set_cell_value(1, c_enabled, 2);
        notes = &doc->add_text_table("Notes");
        doc->add<profile_table>();
        system = &doc->add<test::test_table>("System", profile_columns, 1);
        doc->add<unused_table>();
        // As the opener does: built, on the open list, then shown.
        Tgendb& db = *doc;
        Twindow_view* view = db_types.entries[0].window_factory(std::move(doc));
        add_open_document(db);
        if (frame)
            frame->setWidget(dynamic_cast<QWidget*>(view));
        main->window_opened(*view, db);
        auto* child = dynamic_cast<TStdChildf*>(view);
        (void)QTest::qWaitForWindowExposed(child);
        return child;
    }

    QLabel* label(const char* title) const
    {
        for (QLabel* l : window->selector_labels())
            if (l->text() == QString::fromUtf8(title))
                return l;
        return nullptr;
    }

    void choose(const char* title) const { QTest::mouseClick(label(title), Qt::LeftButton); }

    QPoint centre(int col, int row) const { return window->table_grid()->cell_rect(col, row).center(); }
    void click(int col, int row) const
    {
        QTest::mouseClick(window->table_grid()->viewport(), Qt::LeftButton, {}, centre(col, row));
    }
    // A point of a cell, measured from its right edge and its top.
    QPoint from_right(int col, int row, int left_of_right, int below_top) const
    {
        const QRect cell = window->table_grid()->cell_rect(col, row);
        return {cell.right() - left_of_right, cell.top() + below_top};
    }
    // A click in the middle of a bool cell's check box (at 96 pixels per inch).
    void tick(int col, int row) const
    {
        QTest::mouseClick(window->table_grid()->viewport(), Qt::LeftButton, {}, from_right(col, row, 15, 15));
    }
    std::string caption() const { return window->windowTitle().toStdString(); }
    std::string status() const { return main->statusBar()->currentMessage().toStdString(); }
    std::string undo_caption() const
    {
        QMetaObject::invokeMethod(window->Edit1, "aboutToShow");
        return window->Undo1->text().toStdString();
    }

    dialog_filter_ui ui;
    test::memory_clipboard clipboard;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TTextEntry> filter_dialog;
    TStdChildf* window = nullptr;
    stage_document* document = nullptr;
    zone_table* zones = nullptr;
    test::test_table* notes = nullptr;
    test::test_table* system = nullptr;
};

}  // namespace

class StdChildWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheFirstTableAndItsMenus()
    {
        window_stage stage;
        QCOMPARE(stage.window->Label1->text(), QStringLiteral("Test"));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Change Log"));
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Change Log"));
        QCOMPARE(stage.window->TableLabel->text(), QStringLiteral("Change Log"));
        QCOMPARE(current_db, static_cast<Tgendb*>(stage.document));
        QCOMPARE(stage.document->window, static_cast<Twindow_view*>(stage.window));

        // Basic-mode tables get a selector label and a Select item; the other a Profile item.
        QCOMPARE(static_cast<int>(stage.window->selector_labels().size()), 5);
        QVERIFY(!stage.label("Profiles"));
        QVERIFY(stage.window->select_items[4]->isVisible());
        QVERIFY(!stage.window->select_items[5]->isVisible());
        QVERIFY(stage.window->profile_items[0]->isVisible());
        QVERIFY(!stage.window->profile_items[1]->isVisible());
        QVERIFY(stage.window->select_items[0]->isChecked());

        // The window's menus sit in the main menu bar, before Window.
        QStringList bar;
        for (QAction* action : stage.main->menuBar()->actions())
            bar << action->text();
        const int edit = bar.indexOf(QStringLiteral("&Edit"));
        QVERIFY(edit > 0);
        QCOMPARE(bar.mid(edit, 6), (QStringList{QStringLiteral("&Edit"), QStringLiteral("&Select"),
                                                QStringLiteral("&Profile"), QStringLiteral("&View"),
                                                QStringLiteral("&Check"), QStringLiteral("&Window")}));
        // Search is offered with a table shown.
        QVERIFY(stage.window->Find->isEnabled());
        QVERIFY(stage.window->Find1->isEnabled());
    }

    void aNewWindowBecomesTheActiveOne()
    {
        window_stage stage;
        stage.window->select_items[1]->trigger();
        TStdChildf* second = stage.open();
        QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(second));
        // The window that follows a maximised one fills the area too, with its
        // document's name in the main window's caption.
        QVERIFY(stage.main->mdi_area()->activeSubWindow()->isMaximized());
        QVERIFY(stage.main->windowTitle().contains(second->windowTitle()));
        QCOMPARE(current_db, &second->document());
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Change Log"));
        QCOMPARE(stage.main->tab_bar()->count(), 2);
        QCOMPARE(stage.main->tab_bar()->currentIndex(), 1);

        // Back in the first window: its document, caption, status and menus.
        stage.main->mdi_area()->setActiveSubWindow(stage.main->mdi_area()->subWindowList().at(0));
        QCOMPARE(current_db, static_cast<Tgendb*>(stage.document));
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Zones"));
        QCOMPARE(stage.main->tab_bar()->currentIndex(), 0);
        QVERIFY(stage.main->menuBar()->actions().contains(stage.window->Edit1->menuAction()));
        QVERIFY(!stage.main->menuBar()->actions().contains(second->Edit1->menuAction()));

        // Activating the window activated last leaves caption and edit box alone.
        stage.main->statusBar()->showMessage(QStringLiteral("kept"));
        stage.main->EditBox->setText(QStringLiteral("kept"));
        stage.window->FormActivate();
        QCOMPARE(stage.status(), std::string("kept"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("kept"));
    }

    void choosingTablesKeepsTheBackHistory()
    {
        window_stage stage;
        Tbase_table* change_log = stage.document->tables[0];
        stage.choose("Zones");
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));
        QVERIFY(stage.window->TableView->isVisible());
        QVERIFY(stage.window->table_grid()->isVisible());

        stage.window->select_items[2]->trigger();
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.notes));
        // A text table: its view instead of the grid, no view switch, no row buttons, no edit box.
        QVERIFY(stage.window->text_view(*stage.notes)->isVisible());
        QVERIFY(!stage.window->table_grid()->isVisible());
        QVERIFY(!stage.window->TableView->isVisible());
        QVERIFY(!stage.window->FormView->isVisible());
        QVERIFY(!stage.window->Previous->isEnabled());
        QVERIFY(!stage.window->Next->isEnabled());
        QVERIFY(!stage.main->EditBox->isEnabled());
        QCOMPARE(stage.window->back_tables(),
                 (std::vector<Tbase_table*>{change_log, stage.zones}));

        stage.window->Back1->trigger();
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QVERIFY(stage.main->EditBox->isEnabled());
        QTest::mouseClick(stage.window->Back, Qt::LeftButton);
        QCOMPARE(stage.document->current_table, change_log);
        // Going back never adds to the history; at its end Back is off.
        QVERIFY(stage.window->back_tables().empty());
        QVERIFY(!stage.window->Back->isEnabled());
        QVERIFY(!stage.window->Back1->isEnabled());

        // Choosing the table shown again still enters it in the history.
        stage.window->select_items[0]->trigger();
        QCOMPARE(stage.window->back_tables(), (std::vector<Tbase_table*>{change_log}));
        QVERIFY(stage.window->Back->isEnabled());
    }

    void undoHistoryStaysWhenTheTableStays()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.tick(c_enabled, 1);
        QCOMPARE(stage.document->get_undo_description(), std::string("Toggle"));
        stage.choose("Zones");
        QCOMPARE(stage.document->get_undo_description(), std::string("Toggle"));
        stage.choose("Change Log");
        QCOMPARE(stage.document->get_undo_description(), std::string());
    }

    void leavingATableWithAnInvalidCell_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Highlight error so it can be fixed") << 0 << false;
        QTest::newRow("Ignore errors in this table for now") << 1 << true;
    }

    void leavingATableWithAnInvalidCell()
    {
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        window_stage stage;
        stage.choose("Zones");
        stage.tick(c_enabled, 1);
        stage.zones->set_cell_value(150, c_level, 2);
        stage.ui.answer(answer);
        stage.choose("Change Log");
        QCOMPARE(static_cast<int>(stage.ui.messages.size()), 1);
        if (leaves) {
            QCOMPARE(stage.document->current_table, stage.document->tables[0]);
            QCOMPARE(stage.document->get_undo_description(), std::string());
            return;
        }
        // A refused switch keeps the table, its undo history and shows the cell.
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QCOMPARE(stage.document->get_undo_description(), std::string("Toggle"));
        QCOMPARE(stage.window->table_grid()->col(), int(c_level));
        QCOMPARE(stage.window->table_grid()->row(), 3);
        QCOMPARE(stage.window->back_tables().size(), std::size_t{1});
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));
    }

    // Ignoring a table's errors showed its faulty cell on the way out; back
    // in the table, a grid that fits the window shows every column.
    void returningAfterIgnoringErrorsShowsEveryColumn()
    {
        window_stage stage;
        stage.main->resize(1400, 800);
        stage.choose("Zones");
        stage.zones->set_cell_value(150, c_level, 2);
        stage.ui.answer(1);
        // A one-row table shows as a form, with the grid hidden.
        stage.choose("System");
        stage.choose("Zones");
        QCoreApplication::processEvents();
        TTableGrid* grid = stage.window->table_grid();
        QCOMPARE(grid->left_col(), grid->fixed_cols());
        QCOMPARE(grid->last_visible_col(), grid->col_count() - 1);
        QVERIFY(!grid->cell_rect(c_name, 1).isEmpty());
    }

    void editsCellsByTypingPopupAndToggleAndUndoes()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        QCOMPARE(stage.undo_caption(), std::string("Undo "));
        QVERIFY(!stage.window->Undo1->isEnabled());

        stage.click(c_name, 3);
        QTest::keyClicks(grid, "N");
        QTest::keyClicks(grid->open_editor(), "orth");
        QTest::keyClick(grid->open_editor(), Qt::Key_Return);
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("North"));
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    (Modified)    Zones"));

        const std::string enabled_before = stage.zones->get_cell_text(c_enabled, 0);
        stage.tick(c_enabled, 1);
        QVERIFY(stage.zones->get_cell_text(c_enabled, 0) != enabled_before);

        // Edit Cell on a choice offers its values; the popup's answer is stored.
        stage.click(c_mode, 2);
        stage.ui.answer_popup(2);
        stage.window->EditWithinCell1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_mode, 1), std::string("Buzzer"));

        struct Case {
            const char* caption;
            int col;
            int row;
            std::string before;
        };
        const Case cases[] = {
            {"Undo Multichoice", c_mode, 1, "Alarm"},
            {"Undo Toggle", c_enabled, 0, enabled_before},
            {"Undo Typing", c_name, 2, "Charlie"},
        };
        for (const Case& c : cases) {
            QCOMPARE(stage.undo_caption(), std::string(c.caption));
            QVERIFY(stage.window->Undo1->isEnabled());
            stage.window->Undo1->trigger();
            QCOMPARE(stage.zones->get_cell_text(c.col, c.row), c.before);
        }
        QCOMPARE(stage.undo_caption(), std::string("Undo "));
    }

    // Text still being typed in a cell belongs to the document before
    // anything reads it: the file, the check, a print or a compare.
    void typedTextIsStoredBeforeTheDocumentIsRead_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Save from the tool bar") << "save";
        QTest::newRow("Check Tables") << "check";
        QTest::newRow("print and compare") << "commit";
    }

    void typedTextIsStoredBeforeTheDocumentIsRead()
    {
        QFETCH(QString, command);
        window_stage stage;
        test::temp_folder folder;
        stage.choose("Zones");
        stage.document->modified = false;
        TTableGrid* grid = stage.window->table_grid();
        stage.click(c_name, 3);
        QTest::keyClicks(grid, "N");
        QTest::keyClicks(grid->open_editor(), "orth");
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("Charlie"));

        if (command == "save") {
            stage.document->saves_for_real = true;
            stage.document->file_name = folder.file("site.tst");
            stage.document->extension = ".tst";
            stage.ui.answer_change_entry(true, "Kim", "Names");
            stage.main->FileSave1->trigger();
            QVERIFY2(is_regular_file(stage.document->file_name),
                     stage.ui.messages.empty() ? "" : stage.ui.messages.back().text.c_str());
            std::vector<char> bytes;
            read_whole_file(stage.document->file_name, bytes, 1 << 20);
            QVERIFY(std::string_view(bytes.data(), bytes.size()).find("North") != std::string_view::npos);
            QCOMPARE(stage.caption(), std::string("site.tst    Zones"));
        } else if (command == "check") {
            stage.window->CheckTables1->trigger();
            QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));
        } else {
            QVERIFY(commit_document_tables(*stage.document));
        }
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("North"));
        QVERIFY(!grid->open_editor());
    }

    void editCellLeavesLockedCellsAlone()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_fitted, 1);
        stage.window->EditWithinCell1->trigger();
        QVERIFY(!stage.window->table_grid()->open_editor());
        stage.click(c_name, 1);
        stage.window->EditWithinCell1->trigger();
        QLineEdit* editor = stage.window->table_grid()->open_editor();
        QVERIFY(editor);
        QCOMPARE(editor->cursorPosition(), 5);
    }

    void cutCopyAndPasteGoThroughTheTableClipboard()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_name, 2);
        stage.window->Copy1->trigger();
        QCOMPARE(stage.clipboard.stored_text, std::string("Alpha\r\n"));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));

        stage.window->CopyWithFixedCols->trigger();
        QCOMPARE(stage.clipboard.stored_text, std::string("Zone\tZone Name\r\n2\tAlpha\r\n"));

        stage.window->Cut1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string());
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));

        stage.click(c_name, 4);
        stage.window->Paste1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, 3), std::string("Alpha"));
        QCOMPARE(stage.undo_caption(), std::string("Undo Paste"));

        // With the cell editor open, the commands act on its text instead.
        stage.click(c_name, 4);
        QVERIFY(stage.window->table_grid()->open_editor());
        stage.clipboard.stored_text.clear();
        stage.window->Copy1->trigger();
        QVERIFY(stage.clipboard.stored_text.empty());
    }

    void sortAndFilterThroughTheDialog_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Escape stays, Enter is OK") << false << QStringList{QStringLiteral("Bravo")};
        QTest::newRow("Cancel keeps the rows")
            << true
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                           QStringLiteral("Delta"), QStringLiteral("Echo"), QStringLiteral("Foxtrot")};
    }

    void sortAndFilterThroughTheDialog()
    {
        QFETCH(bool, cancel);
        QFETCH(QStringList, shown);
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_name, 1);
        stage.window->SortAscending1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, stage.zones->model_row_at(1)), std::string("Alpha"));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones(Sorted or Filtered)"));

        stage.click(c_name, 4);
        bool escape_kept_it_open = false;
        QString preset;
        QTimer::singleShot(0, [&] {
            QLineEdit* edit = TextEntry->edit();
            preset = edit->text();
            QTest::keyClick(edit, Qt::Key_Escape);
            escape_kept_it_open = TextEntry->isVisible();
            if (cancel) {
                QTest::mouseClick(TextEntry->cancel_button(), Qt::LeftButton);
                return;
            }
            edit->setText(QStringLiteral("Bravo"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        stage.window->Filter1->trigger();
        QVERIFY(escape_kept_it_open);
        QCOMPARE(preset, QStringLiteral("Delta"));
        QStringList rows;
        for (int r = 1; r <= stage.zones->display_row_count; ++r)
            rows << QString::fromStdString(stage.zones->get_cell_text(c_name, stage.zones->model_row_at(r)));
        QCOMPARE(rows, shown);
        QVERIFY(stage.status().ends_with("Zones(Sorted or Filtered)"));

        stage.window->ShowAllRows2->trigger();
        QCOMPARE(stage.zones->display_row_count, 6);
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));
    }

    void closeQuestionHasThreeAnswers_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("save_works");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("saves");
        QTest::newRow("unmodified: no question") << false << -1 << true << true << 0;
        QTest::newRow("Yes save file") << true << 0 << true << true << 1;
        QTest::newRow("Yes save file, save fails") << true << 0 << false << false << 1;
        QTest::newRow("No don't save file") << true << 1 << true << true << 0;
        QTest::newRow("Cancel closing file") << true << 2 << true << false << 0;
    }

    void closeQuestionHasThreeAnswers()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, save_works);
        QFETCH(bool, closes);
        QFETCH(int, saves);
        window_stage stage;
        stage.document->save_result = save_works;
        if (modified)
            stage.document->set_modified(true);
        if (answer >= 0)
            stage.ui.answer(answer);
        QPointer<QMdiSubWindow> frame = stage.main->mdi_area()->subWindowList().at(0);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(frame.isNull(), closes);
        if (answer >= 0) {
            QCOMPARE(static_cast<int>(stage.ui.messages.size()), 1);
            QCOMPARE(stage.ui.messages[0].text,
                     std::string("/data/Site A.tst\nhas been changed, Do you want to save it ?"));
            QCOMPARE(stage.ui.messages[0].buttons, std::string("Yes save file|No don't save file|Cancel closing file"));
        } else {
            QVERIFY(stage.ui.messages.empty());
        }
        if (closes) {
            QCOMPARE(current_db, static_cast<Tgendb*>(nullptr));
            return;
        }
        QCOMPARE(stage.document->saves, saves);
        QVERIFY(stage.document->modified);
        QCOMPARE(stage.document->window, static_cast<Twindow_view*>(stage.window));
    }

    void closingAWindowLeavesTheMainWindowToTheNextOne()
    {
        window_stage stage;
        stage.choose("Zones");
        TStdChildf* second = stage.open();
        second->select_table_row(*second->document().tables[1], -1);
        second->table_grid()->move_to(1, 3);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Charlie"));

        // The first window comes back with its own cell and name.
        QMdiArea* area = stage.main->mdi_area();
        area->subWindowList().at(1)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area->subWindowList().size(), 1);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Delta"));
        QVERIFY(stage.main->EditBox->isEnabled());
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Zones"));

        // With the last window gone, the edit box and status line show nothing.
        area->subWindowList().at(0)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area->subWindowList().isEmpty());
        QCOMPARE(stage.main->EditBox->text(), QString());
        QVERIFY(!stage.main->EditBox->isEnabled());
        QCOMPARE(stage.status(), std::string());
    }

    void textTableMirrorsItsBuffer()
    {
        window_stage stage;
        stage.choose("Notes");
        TTextView* view = stage.window->text_view(*stage.notes);
        QTest::keyClicks(view, "Siren ");
        view->insertPlainText(QStringLiteral("\u00e9"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, "two");
        QCOMPARE(stage.notes->text_control->lines(), (std::vector<std::string>{"Siren \xC3\xA9", "two"}));
        QVERIFY(stage.document->modified);
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Notes"));

        stage.notes->text_control->set_text("Zone \xC3\xA9 ok\nend");
        QCOMPARE(view->toPlainText(), QStringLiteral("Zone \u00e9 ok\nend"));
        // Positions from a check or a search count UTF-8 bytes.
        stage.window->show_table_position(*stage.notes, -1, -1, 5, 5);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("\u00e9 ok"));
        QVERIFY(!stage.window->table_grid()->isVisible());
    }

    void pasteIntoATextViewExpandsTabsAndUndoesWhole()
    {
        window_stage stage;
        stage.choose("Notes");
        TTextView* view = stage.window->text_view(*stage.notes);
        stage.notes->text_control->set_text("IF x");
        view->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("\n\tSET y\n\t\tEND"));
        stage.window->Paste1->trigger();
        QCOMPARE(stage.notes->text_control->lines(),
                 (std::vector<std::string>{"IF x", "    SET y", "        END"}));
        QCOMPARE(stage.undo_caption(), std::string("Undo"));
        stage.window->Undo1->trigger();
        QCOMPARE(stage.notes->text_control->lines(), (std::vector<std::string>{"IF x"}));

        // A locked view takes no paste.
        stage.notes->text_control->set_locked(true);
        stage.window->Paste1->trigger();
        QCOMPARE(stage.notes->text_control->lines(), (std::vector<std::string>{"IF x"}));
    }

    void showCrcGivesTheChecksumInUpperCaseHexadecimalOfItsWidth()
    {
        window_stage stage;
        for (const auto& [crc, text] : {std::pair{std::pair<std::uint32_t, int>{0x1fad3f45, 32}, "CRC is 1FAD3F45"},
                                        std::pair{std::pair<std::uint32_t, int>{0xab, 16}, "CRC is 00AB"}}) {
            stage.ui.messages.clear();
            stage.document->crc = crc;
            stage.window->ShowCRC1->trigger();
            QCOMPARE(static_cast<int>(stage.ui.messages.size()), 1);
            QCOMPARE(stage.ui.messages[0].text, std::string(text));
        }
    }

    void selectorLabelsTurnBoldUnderThePointer()
    {
        window_stage stage;
        QLabel* zones = stage.label("Zones");
        QVERIFY(!zones->font().bold());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(zones, &enter);
        QVERIFY(zones->font().bold());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(zones, &leave);
        QVERIFY(!zones->font().bold());
        // A label whose Leave was lost loses its bold when another is entered.
        QCoreApplication::sendEvent(zones, &enter);
        QLabel* other = stage.label("Notes");
        QCoreApplication::sendEvent(other, &enter);
        QVERIFY(!zones->font().bold());
        QVERIFY(other->font().bold());
        QCoreApplication::sendEvent(other, &leave);
        // The current table's label stays bold.
        QLabel* current = stage.label("Change Log");
        QCoreApplication::sendEvent(current, &enter);
        QCoreApplication::sendEvent(current, &leave);
        QVERIFY(current->font().bold());
    }

    void textViewStopsAtItsLengthLimit()
    {
        window_stage stage;
        stage.choose("Notes");
        TTextView* view = stage.window->text_view(*stage.notes);
        const int limit = TTextView::max_text_chars;
        // Lines of 63 letters and a line break, the last one short.
        std::string text;
        text.reserve(static_cast<std::size_t>(limit));
        while (static_cast<int>(text.size()) + 64 <= limit - 4)
            text.append(63, 'a').push_back('\n');
        text.append(static_cast<std::size_t>(limit - 4) - text.size(), 'a');
        stage.notes->text_control->set_text(text);
        view->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("0123456789"));
        stage.window->Paste1->trigger();
        QCOMPARE(view->document()->characterCount() - 1, limit);
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("a0123")));
        QTest::keyClick(view, 'z');
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->document()->characterCount() - 1, limit);
        // Typing over a selection replaces it, so it still fits.
        view->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
        QTest::keyClick(view, 'z');
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("a012z")));
    }

    void sharedEditBoxTypesIntoTheCurrentCell()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_name, 2);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Alpha"));
        stage.main->EditBox->setFocus();
        stage.main->EditBox->selectAll();
        QTest::keyClicks(stage.main->EditBox, "Hall");
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Hall"));
        QCOMPARE(stage.document->get_undo_description(), std::string("Typing"));
        // With the box focused, Copy takes its text, not the grid's cell.
        stage.main->EditBox->selectAll();
        stage.clipboard.stored_text.clear();
        stage.window->Copy1->trigger();
        QVERIFY(stage.clipboard.stored_text.empty());
    }

    void tablesNotInUseCannotBeChosen()
    {
        window_stage stage;
        QVERIFY(!stage.label("Relays")->isEnabled());
        QVERIFY(stage.label("Zones")->isEnabled());
        QVERIFY(stage.label("Zones")->font().underline());
        QVERIFY(stage.label("Change Log")->font().bold());
        QMetaObject::invokeMethod(stage.window->SelectMenu, "aboutToShow");
        QVERIFY(!stage.window->select_items[4]->isEnabled());
        QVERIFY(stage.window->select_items[1]->isEnabled());

        // A jump to it from another table is ignored without a word.
        stage.window->select_table_row(*stage.document->tables[5], 1);
        QCOMPARE(stage.document->current_table, stage.document->tables[0]);
        QVERIFY(stage.ui.messages.empty());
        QVERIFY(stage.window->back_tables().empty());
    }

    void oneRowTableShowsOnlyAsAForm()
    {
        window_stage stage;
        stage.system->set_cell_text("Plant", 0, 0);
        stage.choose("System");
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.system));
        TRecordForm* form = stage.window->record_form(*stage.system);
        QVERIFY(form && form->isVisible());
        QVERIFY(!stage.window->table_grid()->isVisible());
        QVERIFY(!stage.window->TableView->isVisible());
        QVERIFY(!stage.window->FormView->isVisible());
        QVERIFY(!stage.window->AsTable1->isEnabled());
        QVERIFY(!stage.window->Previous->isEnabled());
        QVERIFY(!stage.window->Next->isEnabled());
        auto* name = qobject_cast<TMultiEdit*>(form->field(0));
        QVERIFY(name && name->hasFocus());
        QCOMPARE(name->text(), std::string("Plant"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Plant"));

        // Back in a grid table the grid returns; the form is kept, not built again.
        stage.choose("Zones");
        QVERIFY(!form->isVisible());
        QVERIFY(stage.window->table_grid()->isVisible());
        QVERIFY(stage.window->TableView->isChecked());
        QVERIFY(stage.window->FormView->isVisible());
        stage.choose("System");
        QCOMPARE(stage.window->record_form(*stage.system), form);
        QCOMPARE(form->field(0), static_cast<QWidget*>(name));
        QVERIFY(form->isVisible());
    }

    void formViewEditsTheGridsRowAndUndoes()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_level, 2);
        QTest::mouseClick(stage.window->FormView, Qt::LeftButton);
        TRecordForm* form = stage.window->record_form(*stage.zones);
        QVERIFY(form && form->isVisible());
        QVERIFY(!stage.window->table_grid()->isVisible());
        QVERIFY(stage.window->AsForm1->isChecked());
        QVERIFY(!stage.window->FillDown1->isEnabled());
        QVERIFY(!stage.window->FillSeries1->isEnabled());
        // The field of the grid's column has the focus and the shared edit box.
        auto* level = qobject_cast<QLineEdit*>(form->field(c_level));
        QVERIFY(level && level->hasFocus());
        QCOMPARE(form->mirrored(), static_cast<QWidget*>(level));

        auto* name = qobject_cast<TMultiEdit*>(form->field(c_name));
        QCOMPARE(name->text(), std::string("Alpha"));
        name->setFocus();
        name->moveCursor(QTextCursor::End);
        QTest::keyClicks(name, " Hall");
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Alpha Hall"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Alpha Hall"));
        // Typing in the shared edit box goes through the field.
        stage.main->EditBox->setFocus();
        QTest::keyClicks(stage.main->EditBox, "s");
        QCOMPARE(name->text(), std::string("Alpha Halls"));
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Alpha Halls"));
        QCOMPARE(stage.undo_caption(), std::string("Undo Typing"));
        stage.window->Undo1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Alpha"));
        QCOMPARE(name->text(), std::string("Alpha"));

        // Next shows the next row and keeps the field.
        name->setFocus();
        QTest::mouseClick(stage.window->Next, Qt::LeftButton);
        QCOMPARE(stage.window->table_grid()->row(), 3);
        QCOMPARE(name->text(), std::string("Charlie"));
        QVERIFY(name->hasFocus());

        // Back to the grid at the form's column.
        stage.window->AsTable1->trigger();
        QVERIFY(!form->isVisible());
        QVERIFY(stage.window->table_grid()->isVisible());
        QVERIFY(stage.window->TableView->isChecked());
        QCOMPARE(stage.window->table_grid()->col(), c_name);
        QCOMPARE(stage.window->table_grid()->row(), 3);
        QVERIFY(stage.window->FillDown1->isEnabled());
    }

    void lockableTextTableLocksOnlyWhenTheUserAgrees_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("locked");
        QTest::newRow("Yes I'm sure") << 0 << true;
        QTest::newRow("No") << 1 << false;
    }

    void lockableTextTableLocksOnlyWhenTheUserAgrees()
    {
        QFETCH(int, answer);
        QFETCH(bool, locked);
        window_stage stage;
        stage.notes->lock_column = 0;
        stage.choose("Notes");
        QVERIFY(stage.window->Lock->isVisible());
        QVERIFY(!stage.window->Lock->isChecked());
        stage.ui.answer(answer);
        stage.window->Lock->click();
        QCOMPARE(stage.notes->text_locked, locked);
        // A refusal shows on the check box too.
        QCOMPARE(stage.window->Lock->isChecked(), locked);
        QCOMPARE(stage.window->text_view(*stage.notes)->isReadOnly(), locked);

        // Another text table has no lock.
        stage.choose("Zones");
        QVERIFY(!stage.window->Lock->isVisible());
    }

    void ctrlZUndoesInTheGrid()
    {
        window_stage stage;
        stage.choose("Zones");
        const std::string before = stage.zones->get_cell_text(c_enabled, 1);
        stage.tick(c_enabled, 2);
        QVERIFY(stage.zones->get_cell_text(c_enabled, 1) != before);
        QTest::keyClick(stage.window->table_grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stage.zones->get_cell_text(c_enabled, 1), before);
    }

    void previousAndNextFollowTheGridRow()
    {
        window_stage stage;
        stage.choose("Zones");
        struct Case {
            QPushButton* button;
            int row;
            bool previous;
            bool next;
        };
        const Case cases[] = {
            {nullptr, 1, false, true},
            {stage.window->Next, 2, true, true},
            {stage.window->Previous, 1, false, true},
        };
        for (const Case& c : cases) {
            if (c.button)
                QTest::mouseClick(c.button, Qt::LeftButton);
            QCOMPARE(stage.window->table_grid()->row(), c.row);
            QCOMPARE(stage.zones->current_row, c.row);
            QCOMPARE(stage.window->Previous->isEnabled(), c.previous);
            QCOMPARE(stage.window->Next->isEnabled(), c.next);
        }
        stage.click(c_name, 6);
        QCoreApplication::processEvents();
        QVERIFY(!stage.window->Next->isEnabled());
        QVERIFY(stage.window->Previous->isEnabled());
        // Enter in the cell editor moves on to the last row: the buttons follow that too.
        stage.click(c_name, 5);
        QTest::keyClicks(stage.window->table_grid(), "E");
        QTest::keyClick(stage.window->table_grid()->open_editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(stage.window->table_grid()->row(), 6);
        QVERIFY(!stage.window->Next->isEnabled());
    }

    void rightClickOpensThePopupOnlyWhenReleasedNearThePress_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("popups");
        QTest::newRow("released on the spot") << 0 << 1;
        QTest::newRow("released 3 pixels away") << 3 << 1;
        QTest::newRow("released 4 pixels away") << 4 << 0;
    }

    void rightClickOpensThePopupOnlyWhenReleasedNearThePress()
    {
        QFETCH(int, moved);
        QFETCH(int, popups);
        window_stage stage;
        stage.choose("Zones");
        QWidget* viewport = stage.window->table_grid()->viewport();
        const QPoint at = stage.centre(c_name, 2);
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at + QPoint(moved, 0));
        QCOMPARE(static_cast<int>(stage.ui.popups.size()), popups);
    }

    void wheelScrollsOneRowAtATime()
    {
        window_stage stage;
        stage.choose("Zones");
        QCoreApplication::processEvents();
        TTableGrid* grid = stage.window->table_grid();
        // Rows as tall as the window leaves under the header: one shows at a time.
        const int room = grid->viewport()->height() - grid->row_height(0);
        for (int r = 1; r < grid->row_count(); ++r)
            grid->set_row_height(r, room - 1);
        const auto turn = [&](int delta) {
            QWheelEvent wheel(QPointF(20, 40), grid->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(grid->viewport(), &wheel);
        };
        struct Case {
            int delta;
            int top;
        };
        // Up at the first row stays; down stops once the last row shows whole.
        const Case cases[] = {{120, 1}, {-120, 2}, {-120, 3}, {-240, 5}, {-120, 6}, {-120, 6}, {120, 5}};
        for (const Case& c : cases) {
            turn(c.delta);
            QCOMPARE(grid->top_row(), c.top);
        }
        // The current cell stays where it was.
        QCOMPARE(grid->row(), 1);
    }

    void editBoxKeysPassTheColumnsFilter()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_level, 2);
        stage.main->EditBox->setFocus();
        stage.main->EditBox->selectAll();
        QTest::keyClicks(stage.main->EditBox, "4x2");
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("42"));
        QCOMPARE(stage.zones->get_cell_value(c_level, 1), 42);
    }

    void showTablePositionOpensTheCellEditorWithTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selected");
        QTest::newRow("plain letters") << QStringLiteral("Bravo") << 1 << 2 << QStringLiteral("ra");
        // A check counts the bytes of the stored text: the accented letter takes two.
        QTest::newRow("after an accented letter") << QStringLiteral("Zon\u00e9 North") << 6 << 5
                                                   << QStringLiteral("North");
    }

    void showTablePositionOpensTheCellEditorWithTheSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, selected);
        window_stage stage;
        stage.zones->set_cell_text(text.toStdString(), c_name, 3);
        stage.choose("Notes");
        stage.window->show_table_position(*stage.zones, c_name, 3, start, length);
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QLineEdit* editor = stage.window->table_grid()->open_editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), text);
        QCOMPARE(editor->selectedText(), selected);
        QVERIFY(stage.window->Previous->isEnabled());
        QVERIFY(stage.window->Next->isEnabled());
    }

    void jumpsToARowMoveThePreviousAndNextButtonsAlong()
    {
        window_stage stage;
        struct Case {
            const char* name;
            int row;
            bool previous;
            bool next;
        };
        const Case cases[] = {
            {"the last row", 5, true, false},
            {"the first row", 0, false, true},
            {"a middle row", 2, true, true},
        };
        for (const Case& c : cases) {
            stage.choose("Change Log");
            stage.window->select_table_row(*stage.zones, c.row);
            QVERIFY2(stage.window->table_grid()->row() == c.row + 1, c.name);
            QVERIFY2(stage.window->Previous->isEnabled() == c.previous, c.name);
            QVERIFY2(stage.window->Next->isEnabled() == c.next, c.name);
            // A check pointing at a cell of the table shown.
            stage.window->show_table_position(*stage.zones, c_name, 5 - c.row, -1, -1);
            QVERIFY2(stage.window->Previous->isEnabled() == (c.row != 5), c.name);
            QVERIFY2(stage.window->Next->isEnabled() == (c.row != 0), c.name);
        }
    }

    void leftClickWorksTheControlOnlyInsideItsBox_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QPoint>("pressed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<bool>("works");
        // Points are measured leftwards from the cell's right edge and down from its top.
        QTest::newRow("check box, top left corner") << int(c_enabled) << QPoint(21, 9) << 0 << true;
        QTest::newRow("check box, bottom right corner") << int(c_enabled) << QPoint(10, 20) << 0 << true;
        QTest::newRow("left of the check box") << int(c_enabled) << QPoint(22, 15) << 0 << false;
        QTest::newRow("below the check box") << int(c_enabled) << QPoint(15, 21) << 0 << false;
        QTest::newRow("far left in a bool cell") << int(c_enabled) << QPoint(40, 15) << 0 << false;
        QTest::newRow("released 3 pixels from the press") << int(c_enabled) << QPoint(18, 15) << 3 << true;
        QTest::newRow("released 4 pixels from the press") << int(c_enabled) << QPoint(19, 15) << 4 << false;
        QTest::newRow("drop-down arrow") << int(c_mode) << QPoint(10, 7) << 0 << true;
        QTest::newRow("left of the arrow") << int(c_mode) << QPoint(16, 7) << 0 << false;
        QTest::newRow("below the arrow") << int(c_mode) << QPoint(10, 12) << 0 << false;
    }

    void leftClickWorksTheControlOnlyInsideItsBox()
    {
        QFETCH(int, col);
        QFETCH(QPoint, pressed);
        QFETCH(int, moved);
        QFETCH(bool, works);
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        QCOMPARE(grid->pixels_per_inch(), 96);
        grid->scroll_into_view(col, 2);
        const std::string before = stage.zones->get_cell_text(col, 1);
        stage.ui.answer_popup(2);
        const QPoint at = stage.from_right(col, 2, pressed.x(), pressed.y());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at + QPoint(moved, 0));
        // The press always makes the cell current; only a click on its control works it.
        QCOMPARE(grid->col(), col);
        QCOMPARE(grid->row(), 2);
        QCOMPARE(stage.zones->get_cell_text(col, 1) != before, works);
        QCOMPARE(static_cast<int>(stage.ui.popups.size()), col == c_mode && works ? 1 : 0);
        QCOMPARE(stage.document->modified, works);
    }

    void everyMoveTellsTheTableOnceAndTheEditBoxFollows()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        QWidget* viewport = grid->viewport();
        const auto key = [grid](Qt::Key k) { return [grid, k] { QTest::keyClick(grid, k); }; };
        const auto click = [&stage](int col, int row) { return [&stage, col, row] { stage.click(col, row); }; };
        const auto press = [](QPushButton* button) { return [button] { QTest::mouseClick(button, Qt::LeftButton); }; };
        struct Case {
            const char* name;
            std::function<void()> act;
            int col;
            int row;
            int selects;
            bool previous;
            bool next;
        };
        const Case cases[] = {
            {"Down", key(Qt::Key_Down), c_name, 2, 1, true, true},
            {"click on another cell", click(c_level, 4), c_level, 4, 1, true, true},
            {"click on the current cell", click(c_level, 4), c_level, 4, 0, true, true},
            {"Next", press(stage.window->Next), c_level, 5, 1, true, true},
            {"Previous", press(stage.window->Previous), c_level, 4, 1, true, true},
            {"Enter in the cell editor",
             [grid] {
                 QTest::keyClicks(grid, "7");
                 QTest::keyClick(grid->open_editor(), Qt::Key_Return);
             },
             c_level, 5, 1, true, true},
            {"Ctrl+End", [grid] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); }, c_remarks, 6, 1, true,
             false},
            {"Next on the last row", press(stage.window->Next), c_remarks, 6, 0, true, false},
            {"Select All", [&stage] { stage.window->SelectAll->trigger(); }, c_name, 1, 1, false, true},
            {"Tab", key(Qt::Key_Tab), c_enabled, 1, 1, false, true},
            {"a drag to another row", [&stage, viewport] {
                 QTest::mousePress(viewport, Qt::LeftButton, {}, stage.centre(c_name, 3));
                 QTest::mouseRelease(viewport, Qt::LeftButton, {}, stage.centre(c_name, 5));
             },
             c_name, 3, 1, true, true},
        };
        for (const Case& c : cases) {
            const int selects_before = stage.zones->selects;
            c.act();
            QVERIFY2(grid->col() == c.col && grid->row() == c.row, c.name);
            QVERIFY2(stage.zones->selects - selects_before == c.selects, c.name);
            QVERIFY2(stage.zones->current_row == c.row, c.name);
            QVERIFY2(stage.window->Previous->isEnabled() == c.previous, c.name);
            QVERIFY2(stage.window->Next->isEnabled() == c.next, c.name);
            const std::string shown = stage.zones->get_cell_text(c.col, stage.zones->model_row_at(c.row));
            QVERIFY2(stage.main->EditBox->text().toStdString() == shown, c.name);
        }
        QCOMPARE(stage.zones->get_cell_value(c_level, 3), 7);
    }

    void clipboardCommandsWorkInTheMultiLineEditor()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.zones->set_cell_text("Siren\r\nHorn", c_remarks, 1);
        TTableGrid* grid = stage.window->table_grid();
        grid->scroll_into_view(c_remarks, 2);
        stage.click(c_remarks, 2);
        stage.window->EditWithinCell1->trigger();
        QPlainTextEdit* editor = grid->open_text_editor();
        QVERIFY(editor);
        editor->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Horn"));
        QApplication::clipboard()->clear();

        struct Case {
            const char* name;
            QAction* command;
            QString text;
            QString clipboard;
        };
        const Case cases[] = {
            {"Cut", stage.window->Cut1, QStringLiteral("Siren\n"), QStringLiteral("Horn")},
            {"Paste", stage.window->Paste1, QStringLiteral("Siren\nHorn"), QStringLiteral("Horn")},
        };
        for (const Case& c : cases) {
            c.command->trigger();
            QVERIFY2(editor->toPlainText() == c.text, c.name);
            QVERIFY2(QApplication::clipboard()->text() == c.clipboard, c.name);
            QVERIFY2(grid->editor_widget() == editor, c.name);
        }
        editor->moveCursor(QTextCursor::Start);
        stage.window->Delete1->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("iren\nHorn"));
        editor->selectAll();
        stage.window->Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("iren\nHorn"));
        // The table's own clipboard and the cell stay as they were until the editor closes.
        QVERIFY(stage.clipboard.stored_text.empty());
        QCOMPARE(stage.zones->get_cell_text(c_remarks, 1), std::string("Siren\r\nHorn"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(stage.zones->get_cell_text(c_remarks, 1), std::string("iren\r\nHorn"));
    }

    void openedFileShowsWhatItHolds_data()
    {
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("throws");
        QTest::newRow("loads") << true << false;
        QTest::newRow("load fails") << false << false;
        QTest::newRow("load throws") << false << true;
    }

    void openedFileShowsWhatItHolds()
    {
        QFETCH(bool, loads);
        QFETCH(bool, throws);
        window_stage stage;
        stage.choose("Zones");
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Delta"));
        test::temp_folder folder;
        const std::string path = folder.file("site.gen");
        test::put_file(path, "<GENDOC>\r\n<Sites SiteNo=\"1\" SiteName=\"Quay\" />\r\n"
                             "<Sites SiteNo=\"2\" SiteName=\"Harbour\" />\r\n</GENDOC>\r\n");
        test::xml_document::load_result = loads;
        test::xml_document::load_throws = throws;
        const int menu_bar_items = static_cast<int>(stage.main->menuBar()->actions().size());
        shown_widgets shown;
        shown.already_there = stage.window;
        Tgendb* opened = nullptr;
        bool threw = false;
        try {
            opened = stage.main->open_database_file(path, false);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(threw, throws);
        if (!loads) {
            // Nothing appeared, not even for a moment.
            QCOMPARE(shown.windows.size(), 0);
            QCOMPARE(shown.frames.size(), 0);
            QCOMPARE(shown.tab_bars, 0);
            QCOMPARE(shown.menus, 0);
            QCOMPARE(stage.main->menuBar()->actions().size(), menu_bar_items);
            // The window made for the document has gone, and the document with it.
            QVERIFY(!opened);
            QCOMPARE(sites_document::live, 0);
            QCOMPARE(stage.main->findChildren<TStdChildf*>().size(), 1);
            QCOMPARE(stage.main->mdi_area()->subWindowList().size(), 1);
            QCOMPARE(stage.main->tab_bar()->count(), 1);
            for (QAction* action : stage.main->menuBar()->actions())
                if (action->text() == QStringLiteral("&Edit"))
                    QCOMPARE(action, stage.window->Edit1->menuAction());
            // The window left shows its own cell and name again.
            QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(stage.window));
            QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Delta"));
            QCOMPARE(stage.status(), std::string("/data/Site A.tst    Zones"));
            return;
        }
        QCOMPARE(sites_document::live, 1);
        auto* child = qobject_cast<TStdChildf*>(stage.main->mdi_area()->activeSubWindow()->widget());
        QVERIFY(child);
        QCOMPARE(&child->document(), opened);
        // Shown in one frame, maximised as the window before it, with one tab
        // more (Qt hides a frame's contents while it maximises it).
        QVERIFY(child->isVisible());
        QVERIFY(child->parentWidget()->isMaximized());
        QCOMPARE(shown.windows.size(), 1);
        QCOMPARE(shown.frames.size(), 1);
        QCOMPARE(stage.main->tab_bar()->count(), 2);
        // The first table, laid out once the document had loaded, shows what the file holds.
        TTableGrid* grid = child->table_grid();
        QCOMPARE(grid->row_count(), 4);
        QCOMPARE(grid->col(), 1);
        QCOMPARE(grid->row(), 1);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Quay"));
        QVERIFY(stage.main->EditBox->isEnabled());
        QCOMPARE(child->windowTitle(), QStringLiteral("site.gen    Sites"));
        QVERIFY(child->Next->isEnabled());
        QVERIFY(!child->Previous->isEnabled());
        QVERIFY(!child->Back->isEnabled());
        QVERIFY(!child->Back1->isEnabled());
        QCOMPARE(stage.main->tab_bar()->count(), 2);
        // Each move shows its cell in the edit box.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Harbour"));
    }


    // Quitting asks about every modified document in turn.
    void quitAsksAboutEachModifiedDocument_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("first_saves");
        QTest::addColumn<int>("second_saves");
        QTest::addColumn<int>("windows_left");
        QTest::newRow("Cancel keeps everything open") << QList<int>{2} << false << 0 << 0 << 2;
        QTest::newRow("Yes saves, No discards") << QList<int>{0, 1} << true << 1 << 0 << 0;
        QTest::newRow("Yes, then Cancel on the second") << QList<int>{0, 2} << false << 1 << 0 << 1;
    }

    void quitAsksAboutEachModifiedDocument()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, quits);
        QFETCH(int, first_saves);
        QFETCH(int, second_saves);
        QFETCH(int, windows_left);
        window_stage stage;
        stage_document* first = stage.document;
        auto* second = static_cast<stage_document*>(&stage.open()->document());
        first->set_modified(true);
        second->set_modified(true);
        for (const int answer : answers)
            stage.ui.answer(answer);
        settings().remove("FormWidth");

        QCOMPARE(stage.main->close(), quits);
        QCOMPARE(static_cast<int>(stage.ui.messages.size()), static_cast<int>(answers.size()));
        for (const auto& message : stage.ui.messages)
            QCOMPARE(message.buttons, std::string("Yes save file|No don't save file|Cancel closing file"));
        QCOMPARE(first->saves, first_saves);
        QCOMPARE(second->saves, second_saves);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(static_cast<int>(stage.main->mdi_area()->subWindowList().size()), windows_left);
        QCOMPARE(stage.main->isVisible(), !quits);
        // Only a program that closes keeps its placement.
        QCOMPARE(settings().read_int("FormWidth", -1) != -1, quits);
    }

    void noTwoLiveCommandsShareAShortcut()
    {
        window_stage stage;
        // A frame's Close has the platform's keys: under X11 Ctrl+F4 and Ctrl+W.
        auto* frame = new QMdiSubWindow;
        frame->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : frame->systemMenu()->actions())
            if (action->text().contains(QStringLiteral("Close")))
                action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
        stage.window = stage.open(frame);
        stage.choose("Zones");
        for (const auto& [key, commands] : live_shortcuts(*stage.main)) {
            if (commands > 1)
                QFAIL(qPrintable(key + QStringLiteral(" is carried by %1 live commands").arg(commands)));
        }
    }

    void ctrlWShowsAllRowsAgain()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        window_stage stage;
        stage.open();
        // The second window, active, with its own zone table.
        stage.window = qobject_cast<TStdChildf*>(stage.main->mdi_area()->activeSubWindow()->widget());
        stage.choose("Zones");
        QApplication::setActiveWindow(stage.main.get());
        QVERIFY(QTest::qWaitForWindowActive(stage.main.get()));
        stage.click(c_name, 1);
        stage.window->SortAscending1->trigger();
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones(Sorted or Filtered)"));
        QTest::keyClick(stage.window->table_grid(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));
    }

    void toolBarSaveFollowsTheActiveDocument()
    {
        window_stage stage;
        QToolBar* bar = stage.main->findChild<QToolBar*>();
        QWidget* save_button = bar->widgetForAction(stage.main->FileSave1);
        QVERIFY(save_button);
        // Opened, and the File menu never opened.
        QVERIFY(save_button->isEnabled());
        QVERIFY(stage.main->FileSave1->isEnabled());
        for (QMdiSubWindow* frame : stage.main->mdi_area()->subWindowList())
            frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!save_button->isEnabled());
        QVERIFY(!stage.main->FileSave1->isEnabled());
    }

    void escapeGivesTheEditBoxTheCellBack()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        stage.click(c_name, 3);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Charlie"));
        QTest::keyClicks(grid, "N");
        QTest::keyClicks(grid->open_editor(), "orth");
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("North"));
        QTest::keyClick(grid->open_editor(), Qt::Key_Escape);
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("Charlie"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Charlie"));
    }

    void aFilterThatMatchesNothingShowsOnlyTheHeader()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        stage.click(c_name, 2);
        QVERIFY(row_frame_pixels(*grid) > 0);
        QTimer::singleShot(0, [&] {
            QLineEdit* edit = TextEntry->edit();
            edit->setText(QStringLiteral("*o*"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        stage.window->Filter1->trigger();
        QCOMPARE(stage.zones->display_row_count, 0);
        QCOMPARE(grid->row_count(), 1);
        QCOMPARE(row_frame_pixels(*grid), 0);
    }

    void aNarrowWindowScrollsSideways()
    {
        window_stage stage;
        stage.choose("Zones");
        QMdiSubWindow* frame = stage.main->mdi_area()->activeSubWindow();
        frame->showNormal();
        frame->resize(420, 320);
        QCoreApplication::processEvents();
        TTableGrid* grid = stage.window->table_grid();
        QVERIFY(grid->isVisible());
        // The grid fits its window, and what it cannot show it scrolls to.
        QVERIFY(grid->mapTo(frame, QPoint(grid->width(), 0)).x() <= frame->width());
        QVERIFY(grid->last_visible_col() < grid->col_count() - 1);
        QVERIFY(grid->horizontalScrollBar()->isVisible());
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QCOMPARE(grid->last_visible_col(), grid->col_count() - 1);
    }

    void aShortWindowScrollsTheTableSelectorToTheCurrentTable()
    {
        window_stage stage;
        QMdiSubWindow* frame = stage.main->mdi_area()->activeSubWindow();
        frame->showNormal();
        frame->resize(420, 300);
        QCoreApplication::processEvents();
        const auto select = [&](const char* title) {
            for (QAction* item : stage.window->SelectMenu->actions())
                if (item->isVisible() && item->text().remove('&') == QString::fromUtf8(title))
                    item->trigger();
            QCoreApplication::processEvents();
        };
        const auto shown_whole = [&](const char* title) {
            QLabel* label = stage.label(title);
            return label->visibleRegion() == QRegion(label->rect());
        };
        // Every label stays reachable: choosing a table brings its label into view.
        select("System");
        QVERIFY(shown_whole("System"));
        QVERIFY(!shown_whole("Change Log"));
        select("Change Log");
        QVERIFY(shown_whole("Change Log"));
        QVERIFY(!shown_whole("System"));
    }

    void windowMenuListsTheDocuments()
    {
        window_stage stage;
        TStdChildf* second = stage.open();
        QMetaObject::invokeMethod(stage.main->Window1, "aboutToShow");
        QList<QAction*> items = stage.main->Window1->actions();
        QCOMPARE(items[items.size() - 2]->text(), QStringLiteral("&1 ") + stage.window->windowTitle());
        QCOMPARE(items.back()->text(), QStringLiteral("&2 ") + second->windowTitle());
        QVERIFY(!items[items.size() - 2]->isChecked());
        QVERIFY(items.back()->isChecked());
        items[items.size() - 2]->trigger();
        QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(stage.window));

        // Opened again, it lists the windows once; closing one keeps Merge.
        stage.main->mdi_area()->activeSubWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMetaObject::invokeMethod(stage.main->Window1, "aboutToShow");
        items = stage.main->Window1->actions();
        QCOMPARE(items.back()->text(), QStringLiteral("&1 ") + second->windowTitle());
        QVERIFY(!items[items.size() - 2]->text().startsWith(QStringLiteral("&")));
        QMetaObject::invokeMethod(stage.main->File1, "aboutToShow");
        QVERIFY(stage.main->Merge->isVisible());
    }

    void commandsThatAreNotThereSaySoOrAreDisabled()
    {
        window_stage stage;
        TMainForm& main = *stage.main;
        QMetaObject::invokeMethod(main.File1, "aboutToShow");
        // An empty sub-menu stands as a disabled item, without an arrow; one
        // with items shows them.
        QVERIFY(!main.ProgramFirmware->menuAction()->isVisible());
        bool stand_in = false;
        for (QAction* item : main.Tools1->actions())
            if (item->text() == main.ProgramFirmware->title() && item->isVisible() && !item->isEnabled() &&
                !item->menu())
                stand_in = true;
        QVERIFY(stand_in);
        QVERIFY(main.TerminalWindow1->menuAction()->isVisible());
        QVERIFY(!main.TerminalWindow1->actions().isEmpty());
        QVERIFY(main.FileNewItem->menuAction()->shortcut().isEmpty());
        QVERIFY(!main.TerminalSelect->isEnabled());
        // The document's own commands say they are not there.
        stage.window->CheckOPLogic2->trigger();
        main.TransferCurrent->trigger();
        QCOMPARE(stage.ui.message_texts(), (std::vector<std::string>{"Sorry, Not available for this panel type",
                                                                      "Sorry, Not available for this panel type"}));
    }

    void utf8AndUtf16PositionsMeet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("units");
        const QString mixed = QStringLiteral("a\u00e9\u20ac\U0001F514b");  // 1, 2, 3, 4 and 1 bytes
        QTest::newRow("start") << mixed << 0 << 0;
        QTest::newRow("after one byte") << mixed << 1 << 1;
        QTest::newRow("after two bytes") << mixed << 3 << 2;
        QTest::newRow("after three bytes") << mixed << 6 << 3;
        QTest::newRow("after a pair") << mixed << 10 << 5;
        QTest::newRow("end") << mixed << 11 << 6;
    }

    void utf8AndUtf16PositionsMeet()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, units);
        const QByteArray utf8 = text.toUtf8();
        const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        QCOMPARE(utf16_position(view, bytes), units);
        QCOMPARE(utf8_offset(text, units), bytes);
    }

    void positionsInsideACharacterMoveToItsStart()
    {
        const QString text = QStringLiteral("a\u20ac\U0001F514");
        const QByteArray utf8 = text.toUtf8();
        const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        QCOMPARE(utf16_position(view, 2), 1);   // inside the euro sign
        QCOMPARE(utf16_position(view, 6), 2);   // inside the bell
        QCOMPARE(utf16_position(view, 99), 4);  // past the end
        QCOMPARE(utf8_offset(text, 3), 4);      // between the halves of the pair
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::StdChildWindowTest)
#include "std_child_window_test.moc"
