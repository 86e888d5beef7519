#pragma once

// The main window with the document windows installed and one document open,
// for the tests of the document window: its tables, the counters of what was
// shown, and the shortcuts that act.
#include "app/document_opener.h"
#include "app/main_form.h"
#include "app/qt/document_windows.h"
#include "platform/files.h"
#include "platform/qt/text_positions.h"
#include "platform/settings.h"
#include "support/memory_clipboard.h"
#include "support/opener_fakes.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/column_def.h"
#include "table/db_types.h"
#include "table/modification_record.h"
#include "views/document_compare.h"
#include "views/multi_edit_widget.h"
#include "views/qt/menu_accelerators.h"
#include "views/record_form_widget.h"
#include "views/std_child_window.h"
#include "views/table_grid_widget.h"
#include "views/text_entry_form.h"
#include "views/text_view_widget.h"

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

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zk46::test {

enum : int { c_zone, c_name, c_enabled, c_level, c_mode, c_fitted, c_remarks };

inline const char* const modes[] = {"Alarm", "Bell", "Buzzer", nullptr};

inline constexpr column_def zone_columns[] = {
    {.name = "Zone", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Level", .type = ft_int, .flags = 99},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Fitted", .type = ft_string, .flags = cf_read_only | 24},
    {.name = "Remarks", .type = ft_string, .flags = cf_multiline | 40},
};

inline constexpr column_def profile_columns[] = {
    {.name = "Profile Name", .type = ft_string, .flags = 24},
};

// The zone table; counts what the grid's moves tell it.
class zone_table final : public test_table {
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
class profile_table final : public test_table {
public:
    profile_table() : test_table("Profiles", profile_columns, 3) {}
    bool is_shown_in_basic_mode() override { return false; }
};

// A table the panel does not use: shown in the selector, never selectable.
class unused_table final : public test_table {
public:
    unused_table() : test_table("Relays", profile_columns, 2) {}
    int get_table_state() override { return table_not_applicable; }
};

// A document whose save answers what the test wants.
class stage_document final : public test_document {
public:
    bool save() override
    {
        ++saves;
        return saves_for_real ? test_document::save() : save_result;
    }
    std::pair<std::uint32_t, int> dump_tables() override
    {
        return crc.second != 0 ? crc : test_document::dump_tables();
    }
    std::vector<Tdocument_command> check_menu_commands() override
    {
        return {{"Load Network Files", [this] { ++network_loads; }, {}}};
    }
    int saves = 0;
    int network_loads = 0;
    bool save_result = true;
    // The save writes the file as every document does.
    bool saves_for_real = false;
    // What Show CRC is answered; the document's own checksum while the width is 0.
    std::pair<std::uint32_t, int> crc{0, 0};
};

inline std::unique_ptr<Tgendb> make_stage_document()
{
    return std::make_unique<stage_document>();
}

// The row filter goes through the real dialog; every other question is scripted.
class dialog_filter_ui final : public scripted_ui {
public:
    bool row_filter(const std::string& caption, const std::string& label, std::string& text, bool& hide) override
    {
        return TextEntry->ask(caption, label, text, hide);
    }
};

// A document of sites read from a file; counts the live ones.
class sites_document final : public xml_document {
public:
    sites_document() { ++live; }
    ~sites_document() override { --live; }
    static inline int live = 0;
};

inline std::unique_ptr<Tgendb> make_sites_document()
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
inline void collect_menu_actions(const QList<QAction*>& actions, QList<QAction*>& into)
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
inline std::map<QString, int> live_shortcuts(const TMainForm& main)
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
inline int row_frame_pixels(TTableGrid& grid)
{
    const QImage image = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                ++pixels;
    return pixels;
}

inline constexpr const char* names[] = {"Delta", "Alpha", "Charlie", "Bravo", "Echo", "Foxtrot"};

// The main window with the document windows installed and one document open:
// the change log, a zone table, notes and a profile table.
struct window_stage {
    // more_tables adds tables after the stage's own to each document opened.
    explicit window_stage(std::function<void(stage_document&)> more_tables = {}) : more_tables(std::move(more_tables))
    {
        clear_db_types();
        add_db_type({.name = "Test", .extension = "tst", .factory = make_stage_document});
        add_db_type(generic_db_type(make_sites_document));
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
        xml_document::load_result = true;
        xml_document::load_throws = false;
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
        system = &doc->add<test_table>("System", profile_columns, 1);
        doc->add<unused_table>();
        if (more_tables)
            more_tables(*doc);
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
        return plain_caption(window->Undo1->text()).toStdString();
    }

    dialog_filter_ui ui;
    memory_clipboard clipboard;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TTextEntry> filter_dialog;
    TStdChildf* window = nullptr;
    stage_document* document = nullptr;
    zone_table* zones = nullptr;
    test_table* notes = nullptr;
    test_table* system = nullptr;
    std::function<void(stage_document&)> more_tables;
};

}  // namespace zk46::test
