/*
 * Builds the main window and connects its menus, tool bar, tabs and MDI area to the document
 * commands. The constructor creates the widgets first, then the connections, then loads the
 * settings; from then on the event dispatcher's aboutToBlock signal drives idle(), which refreshes
 * what is enabled through update_commands. Opened documents arrive in window_opened, which sees
 * that each has a frame and a tab; tabs holds the windows in the same order as the tab bar, and an
 * index into one is used for the other. Menu handlers look up active_document() at the moment of
 * the click. The Open filter and the per-type menus appear only once first_idle has led to
 * build_type_menus.
 */
#include "app/main_form.h"

#include "table/db_types.h"
#include "util/help.h"
#include "app/main_commands.h"
#include "util/program.h"
#include "app/results_form.h"
#include "util/command_line.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "util/scoped_flag.h"
#include "util/version_info.h"
#include "util/window_placement.h"
#include "comms/port_monitor.h"
#include "comms/terminal_form.h"
#include "comms/terminal_session.h"
#include "comms/transfer_thread.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"
#include "platform/settings.h"
#include "platform/window_view.h"
#include "table/gendb.h"
#include "views/print_document.h"
#include "print/print_job.h"
#include "views/std_child_window.h"
#include "views/qt/menu_accelerators.h"
#include "zk46db/panel_transfer_commands.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QSocketNotifier>
#include <QStatusTipEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace zk46 {

TMainForm* MainForm = nullptr;
QLineEdit* main_edit_box = nullptr;
// Set to ask for the edit box's caret to be moved to the end; idle() does it at the next pause and
// clears the flag.
bool caret_to_end_pending = false;
// Folder handed to the Open and Merge dialogs; the constructor sets it to the data folder and
// choose_data_folder replaces it.
std::string last_open_dir;
// Empty until build_type_menus stores the filter built at the first idle event.
std::string open_filter;

namespace {

// Settings of the main window.
constexpr std::string_view compress_files_key = "CompressFiles";
constexpr std::string_view old_comms_port_key = "CommsPort";
constexpr std::string_view placement_prefix = "Form";

QString caption_of(const std::string& path)
{
    return to_qstring(file_name_caption(path));
}

// A disabled item of the sub-menu's caption, shown in its place while the
// sub-menu has no items: an arrow leads only to a menu with something in it.
std::pair<QMenu*, QAction*> stand_in_for(QMenu* parent, QMenu* submenu)
{
    auto* item = new QAction(submenu->title(), parent);
    item->setEnabled(false);
    parent->insertAction(submenu->menuAction(), item);
    return {submenu, item};
}

// Qt gives a document window's Close the platform's keys, which on Linux
// include Ctrl+W: the View menu's Show All Rows has it. Ctrl+F4 is left.
void keep_close_off_document_keys(QMdiSubWindow& frame)
{
    QMenu* menu = frame.systemMenu();
    if (!menu)
        return;
    const QKeySequence taken(Qt::CTRL | Qt::Key_W);
    for (QAction* action : menu->actions()) {
        // Only Ctrl+W is taken out, and the list is written back only when it held that key, so
        // the action keeps its other shortcuts.
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(taken) > 0)
            action->setShortcuts(keys);
    }
}

// Tile Horizontally lays the windows one above the other, each as wide as the
// area; Tile Vertically side by side, each as tall as it. Icons stay where they are.
void tile_sub_windows(QMdiArea* mdi, Qt::Orientation strips)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            windows.push_back(sub);
    const qsizetype count = windows.size();
    const QRect area = mdi->viewport()->rect();
    const int extent = strips == Qt::Horizontal ? area.height() : area.width();
    for (qsizetype i = 0; i < count; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized())
            sub->showNormal();
        // Strip edges come from the whole extent and not from a rounded width, so no pixels are
        // left over: 100 pixels for 3 windows give edges 0, 33, 66 and 100. With no windows the
        // loop body is not entered and nothing is divided by zero.
        const int from = static_cast<int>(extent * i / count);
        const int to = static_cast<int>(extent * (i + 1) / count);
        sub->setGeometry(strips == Qt::Horizontal ? QRect(0, from, area.width(), to - from)
                                                  : QRect(from, 0, to - from, area.height()));
    }
}

// Arrange All: the minimised windows along the bottom of the area, row by row.
void arrange_icons(QMdiArea* mdi)
{
    QList<QMdiSubWindow*> icons;
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (sub->isVisible() && sub->isMinimized())
            icons.push_back(sub);
    if (icons.isEmpty())
        return;
    const QSize icon = icons.front()->size();
    const QRect area = mdi->viewport()->rect();
    const std::vector<window_corner> corners =
        icon_corners(static_cast<int>(icons.size()), icon.width(), icon.height(), area.width(), area.height());
    for (qsizetype i = 0; i < icons.size(); ++i)
        icons[i]->move(corners[static_cast<std::size_t>(i)].left, corners[static_cast<std::size_t>(i)].top);
}

}  // namespace

// The order is fixed by dependencies: menus come before the tool bar, which reuses FileOpen1 and
// FileSave1, and both come before connect_commands, which needs their actions to exist. The
// settings follow, because they are shown in those widgets. update_commands runs near the end so
// that the window starts with the right items enabled.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), mdi(new QMdiArea), TabControl1(new QTabBar)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(program_name));
    resize(900, 640);

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TabControl1);
    layout->addWidget(mdi, 1);
    setCentralWidget(centre);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setExpanding(false);
    TabControl1->addTab(QString());  // placeholder, filled by the first window
    TabControl1->hide();
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { guarded([&] { TabControl1Change(index); }); });

    build_menus();
    build_tool_bar();
    connect_commands();
    // After the menus' own handlers, which fill and rename items on opening.
    for (QMenu* menu : {File1, Window1, Tools1, Help1})
        keep_unique_accelerators(*menu);
    setAcceptDrops(true);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    load_version_texts();
    main_edit_box = EditBox;
    recent_files = load_recent_files(settings());
    build_recent_menu();
    // The data folder is set before data_dir() is read by the next two lines.
    set_data_dir(choose_data_dir(settings()));
    remove_abandoned_reads(data_dir());
    last_open_dir = data_dir();
    compress_files = settings().read_int(compress_files_key, 0) != 0;
    // When the box becomes checked this emits toggled, and CompressFilesClick writes back the
    // value just read.
    CompressFiles->setChecked(compress_files);
    advanced_mode = true;
    restore_form_placement(*this, placement_prefix, true);

    // Older versions kept the terminal's port as a number.
    if (settings().read_string(comms_port_key, "").empty()) {
        const int port = settings().read_int(old_comms_port_key, 0);
        if (port != 0)
            settings().write_string(comms_port_key, "COM" + std::to_string(port));
    }

    Manual1->setText(QString::fromUtf8(program_name) + QStringLiteral(" Manual"));
    ZK46LostPassword->menuAction()->setVisible(true);

    // aboutToBlock is emitted each time the event loop is about to wait, so idle() runs after
    // every burst of events and has to stay cheap.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { guarded([this] { idle(); }); });
    connect(mdi, &QMdiArea::subWindowActivated, this, [this] { guarded([this] { update_commands(); }); });
    update_commands();
    watch_port_removal();
}

TMainForm::~TMainForm()
{
    // Document windows tell the main window they are going (tabs, current
    // document): they go while it is still whole.
    for (QMdiSubWindow* sub : mdi->subWindowList())
        delete sub;
    // The pointer is cleared only if it still refers to this form's edit box, which is destroyed
    // with the form.
    if (main_edit_box == EditBox)
        main_edit_box = nullptr;
}

// subWindowList returns a copy, so windows may leave the area while the loop runs. Windows closed
// before a refusal stay closed.
void TMainForm::closeEvent(QCloseEvent* event)
{
    // Each document window asks about its own unsaved changes in turn; one
    // that stays open (Cancel, or a failed save) keeps the program open.
    for (QMdiSubWindow* frame : mdi->subWindowList()) {
        if (!frame->close()) {
            event->ignore();
            mdi->setActiveSubWindow(frame);
            return;
        }
    }
    // Reached only when every window agreed to close; a refused close leaves the saved list and
    // placement as they were.
    guarded([this] {
        save_recent_files(settings(), recent_files);
        save_form_placement(*this, placement_prefix);
    });
    QMainWindow::closeEvent(event);
}

void TMainForm::build_menus()
{
    File1 = menuBar()->addMenu(tr("&File"));
    FileNewItem = File1->addMenu(tr("&New"));
    // A sub-menu shows its arrow, not a shortcut: Ctrl+N opens it.
    auto* new_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(new_key, &QShortcut::activated, this, [this] {
        guarded([this] {
            // File1Click fills the New menu, so it runs before the menu is opened and its entry
            // selected.
            File1Click();
            menuBar()->setActiveAction(File1->menuAction());
            File1->setActiveAction(FileNewItem->menuAction());
        });
    });
    FileOpen1 = File1->addAction(tr("&Open"));
    FileOpen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Merge = File1->addAction(tr("Merge"));
    FileClose1 = File1->addAction(tr("&Close"), mdi, &QMdiArea::closeActiveSubWindow);
    CompressFiles = File1->addAction(tr("Comp&ress Files when Saving"));
    CompressFiles->setCheckable(true);
    FileSave1 = File1->addAction(tr("&Save"));
    FileSave1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs1 = File1->addAction(tr("Save &As..."));
    Export = File1->addAction(tr("&Export in panel format"));
    SelectDefaultDataFileLocation1 = File1->addAction(tr("Select Default Data File &Location"));
    File1->addSeparator();
    PrintTable1 = File1->addAction(tr("Print &Table"));
    PrintAll1 = File1->addAction(tr("&Print All"));
    PDFAll1 = File1->addAction(tr("P&DF"));
    PrintLabels1 = File1->addAction(tr("Pr&int Labels"));
    Compare1 = File1->addAction(tr("Co&mpare"));
    File1->addSeparator();
    TerminalWindow1 = File1->addMenu(tr("Terminal &Window"));
    build_terminal_menu();
    // The caption is a placeholder; update_commands replaces it with the one file_menu_state works
    // out.
    TransferCurrent = File1->addAction(tr("Trans&fer Current DB type to/from Panel"));
    TransferPanel = File1->addMenu(tr("Transfer Selected DB T&ype to/from Panel"));
    submenu_stand_ins.push_back(stand_in_for(File1, TransferPanel));
    File1->addSeparator();
    // The recent-file items are made once, hidden and without text; build_recent_menu fills them
    // in place and shows those that have a path.
    for (int i = 0; i < recent_file_count; ++i) {
        QAction* item = File1->addAction(QString());
        item->setObjectName(QStringLiteral("N%11").arg(i + 1));
        item->setVisible(false);
        recent_items.push_back(item);
    }
    File1->addSeparator();
    FileExit1 = File1->addAction(tr("E&xit"), this, &QWidget::close);

    Window1 = menuBar()->addMenu(tr("&Window"));
    Window1->addAction(tr("&Cascade"), mdi, &QMdiArea::cascadeSubWindows);
    Window1->addAction(tr("Tile &Horizontally"), this, [this] { tile_sub_windows(mdi, Qt::Horizontal); });
    Window1->addAction(tr("Tile &Vertically"), this, [this] { tile_sub_windows(mdi, Qt::Vertical); });
    Window1->addAction(tr("&Minimize All"), this, [this] {
        // Restored first: minimising the active maximised window would
        // maximise the one activated next.
        const QList<QMdiSubWindow*> windows = mdi->subWindowList();
        for (QMdiSubWindow* sub : windows)
            if (sub->isMaximized())
                sub->showNormal();
        for (QMdiSubWindow* sub : windows)
            sub->showMinimized();
    });
    Window1->addAction(tr("&Arrange All"), this, [this] { arrange_icons(mdi); });
    Results1 = Window1->addAction(tr("Results"));
    TerminalSelect = Window1->addAction(tr("Terminal"));
    TerminalSelect->setEnabled(false);
    // Window1Click adds the document windows after this separator and hides it while there are
    // none.
    window_list_separator = Window1->addSeparator();

    Tools1 = menuBar()->addMenu(tr("&Tools"));
    ProgramFirmware = Tools1->addMenu(tr("Program Firmware"));
    submenu_stand_ins.push_back(stand_in_for(Tools1, ProgramFirmware));
    CheckCODetectors = Tools1->addAction(tr("Check CO Detectors"));
    CheckCODetectors->setVisible(false);
    ZK46LostPassword = Tools1->addMenu(tr("ZK46 Lost Password"));
    GetRequest = ZK46LostPassword->addAction(tr("Get Request"));
    InstallResponse = ZK46LostPassword->addAction(tr("Install Response"));
    connect(GetRequest, &QAction::triggered, this, [] { guarded(lost_password_get_request); });
    connect(InstallResponse, &QAction::triggered, this, [] { guarded(lost_password_install_response); });
    ZK46LostPassword->menuAction()->setVisible(false);

    Help1 = menuBar()->addMenu(tr("&Help"));
    Help2 = Help1->addAction(tr("&General and panel specific help"));
    ContextHelp = Help1->addAction(tr("&Context-Sensitive Help"));
    ContextHelp->setShortcut(QKeySequence(Qt::Key_F1));
    Manual1 = Help1->addAction(QString());
    WhatsNew1 = Help1->addAction(tr("What's New"), this, [] { guarded([] { show_help(whats_new_help); }); });
    HelpLicence = Help1->addAction(tr("Licence"));
    HelpAbout1 = Help1->addAction(tr("&About..."));
}

void TMainForm::build_tool_bar()
{
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setMovable(false);
    // The actions themselves are shared with the File menu, so disabling Save in update_commands
    // also greys the button.
    bar->addAction(FileOpen1);
    bar->addAction(FileSave1);
    bar->addSeparator();
    bar->addAction(tr("Cascade"), mdi, &QMdiArea::cascadeSubWindows);
    bar->addAction(tr("Tile Horizontally"), this, [this] { tile_sub_windows(mdi, Qt::Horizontal); });
    bar->addAction(tr("Tile Vertically"), this, [this] { tile_sub_windows(mdi, Qt::Vertical); });
    bar->addSeparator();
    TermButton = new QToolButton(bar);
    TermButton->setText(tr("Terminal"));
    TermButton->setToolTip(tr("Terminal"));
    bar->addWidget(TermButton);
    connect(TermButton, &QToolButton::clicked, this, [this] { guarded([this] { TermButtonClick(); }); });
    // This is an action of its own, separate from TransferCurrent, since update_commands enables
    // the two by different rules.
    TransferButton = bar->addAction(tr("Transfer"));
    TransferButton->setToolTip(tr("Transfer database to / from panel"));
    TransferButton->setEnabled(false);
    bar->addSeparator();
    EditBox = new QLineEdit(bar);
    EditBox->setObjectName(QStringLiteral("EditBox"));
    EditBox->setEnabled(false);
    bar->addWidget(EditBox);
}

void TMainForm::build_recent_menu()
{
    for (int i = 0; i < recent_file_count; ++i) {
        const std::string& path = recent_files[static_cast<std::size_t>(i)];
        QAction* item = recent_items[static_cast<std::size_t>(i)];
        item->setText(caption_of(path));
        item->setStatusTip(to_qstring(path));
        // The caption need not be the whole path, so the path travels in data(), where
        // RecentFileClick reads it. An empty slot is hidden.
        item->setData(to_qstring(path));
        item->setVisible(!path.empty());
    }
}

void TMainForm::add_recent_file(const std::string& path)
{
    // The opener hands canonical paths, so one file has one entry.
    zk46::add_recent_file(recent_files, path);
    build_recent_menu();
}

// A window has at most one tab: adding it again renames and selects the existing one.
void TMainForm::add_tab(QWidget* window, const std::string& file_name)
{
    if (std::find(tabs.begin(), tabs.end(), window) != tabs.end()) {
        rename_tab(window, file_name);
        select_tab(window);
        return;
    }
    const QString name = caption_of(file_name);
    // The tab bar already holds an empty placeholder tab. The first window takes it over, so that
    // tab 0 belongs to tabs[0]; without this each index would be off by one.
    if (TabControl1->count() == 1 && tabs.empty())
        TabControl1->setTabText(0, name);
    else
        TabControl1->addTab(name);
    tabs.push_back(window);
    select_tab(window);
    TabControl1->setVisible(tabs.size() > 1);
}

void TMainForm::remove_tab(QWidget* window)
{
    // Runs from the end so that an erase does not shift the entries still to be visited.
    for (std::size_t i = tabs.size(); i-- > 0;) {
        if (tabs[i] != window)
            continue;
        // removeTab can emit currentChanged while tabs still has the old entry, when an index
        // could lead to the wrong window. The flag makes TabControl1Change ignore it.
        Tscoped_flag guard(selecting_tab);
        if (TabControl1->count() > 1)
            TabControl1->removeTab(static_cast<int>(i));
        else
            TabControl1->setTabText(0, QString());  // back to the placeholder
        tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    TabControl1->setVisible(tabs.size() > 1);
    update_commands();
}

// Moves the tab bar's selection without activating a window: selecting_tab is set, so the
// resulting currentChanged is ignored.
void TMainForm::select_tab(QWidget* window)
{
    Tscoped_flag guard(selecting_tab);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == window)
            TabControl1->setCurrentIndex(static_cast<int>(i));
    }
}

void TMainForm::rename_tab(QWidget* window, const std::string& file_name)
{
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == window)
            TabControl1->setTabText(static_cast<int>(i), caption_of(file_name));
    }
}

// Follows a change of tab by the user. index can be -1, or 0 for the placeholder while tabs is
// empty, and both are turned away by the range check.
void TMainForm::TabControl1Change(int index)
{
    if (selecting_tab || index < 0 || static_cast<std::size_t>(index) >= tabs.size())
        return;
    QWidget* window = tabs[static_cast<std::size_t>(index)];
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        mdi->setActiveSubWindow(sub);
    window->show();
    window->raise();
    window->activateWindow();
}

// Swaps the menus of one document for those of another, placed just before the Window menu. The
// list holds QPointers because the old menus may have been destroyed in the meantime, and a null
// one is simply skipped.
void TMainForm::set_document_menus(const QList<QMenu*>& menus)
{
    for (const QPointer<QAction>& action : document_menu_actions)
        if (action)
            menuBar()->removeAction(action);
    document_menu_actions.clear();
    for (QMenu* menu : menus) {
        keep_unique_accelerators(*menu);
        menuBar()->insertAction(Window1->menuAction(), menu->menuAction());
        document_menu_actions.emplace_back(menu->menuAction());
    }
}

void TMainForm::idle()
{
    update_commands();
    if (caret_to_end_pending) {
        caret_to_end_pending = false;
        EditBox->setCursorPosition(static_cast<int>(EditBox->text().size()));
    }
}

void TMainForm::watch_port_removal()
{
    port_monitor = std::make_unique<Tport_removal_monitor>();
    if (port_monitor->fd() < 0)
        return;
    port_notifier = new QSocketNotifier(port_monitor->fd(), QSocketNotifier::Read, this);
    connect(port_notifier, &QSocketNotifier::activated, this, [this] {
        guarded([this] {
            for (const std::string& port : port_monitor->removed_ports())
                port_removed(port);
        });
    });
}

namespace {

// The document of an MDI window: the document window is the MDI frame itself or sits inside one.
Tgendb* document_of(QMdiSubWindow* sub)
{
    // currentSubWindow() is null when no document is open, so null is accepted here and gives no
    // document.
    if (!sub)
        return nullptr;
    if (auto* view = dynamic_cast<Twindow_view*>(sub))
        return document_of_window(view);
    return document_of_window(dynamic_cast<Twindow_view*>(sub->widget()));
}

}  // namespace

void TMainForm::connect_commands()
{
    // The body is captured by value because the slot runs long after on() has returned. With this
    // as context object, Qt drops the connection when the form is destroyed.
    const auto on = [this](QAction* action, auto body) {
        connect(action, &QAction::triggered, this, [body] { guarded(body); });
    };
    on(FileOpen1, [this] { FileOpen1Execute(); });
    // One connection serves the per-type sub-menus too, as a QMenu passes triggered on from its
    // sub-menus. NewMenuClick then reads the template's path from the item.
    connect(FileNewItem, &QMenu::triggered, this, [this](QAction* item) { guarded([&] { NewMenuClick(item); }); });
    for (QAction* item : recent_items)
        on(item, [this, item] { RecentFileClick(item); });
    connect(File1, &QMenu::aboutToShow, this, [this] { guarded([this] { File1Click(); }); });
    connect(Window1, &QMenu::aboutToShow, this, [this] { guarded([this] { Window1Click(); }); });
    connect(Tools1, &QMenu::aboutToShow, this, [this] { guarded([this] { Tools1Click(); }); });
    connect(CompressFiles, &QAction::toggled, this, [this](bool checked) { guarded([&] { CompressFilesClick(checked); }); });
    on(FileSave1, [this] { FileSave1Execute(false); });
    on(FileSaveAs1, [this] { FileSave1Execute(true); });
    on(Export, [this] { ExportClick(); });
    on(SelectDefaultDataFileLocation1, [] { choose_data_folder(settings(), last_open_dir); });
    on(PrintTable1, [this] {
        if (Tgendb* db = active_document())
            print_tables(print_job, *db, print_current_table, 0);
    });
    on(PrintAll1, [this] {
        if (Tgendb* db = active_document())
            print_tables(print_job, *db, print_all_tables, 0);
    });
    on(PDFAll1, [this] { PDFAll1Click(); });
    on(PrintLabels1, [this] {
        if (Tgendb* db = active_document())
            db->print_labels();
    });
    on(Compare1, [this] { Compare1Click(); });
    on(Merge, [this] { MergeClick(); });
    on(TransferCurrent, [this] { transfer_current(); });
    on(TransferButton, [this] { transfer_current(); });
    on(TerminalSelect, [] {
        if (Terminalf && Terminalf->isVisible()) {
            Terminalf->raise();
            Terminalf->activateWindow();
        }
    });
    on(Results1, [] {
        if (ResultsForm && ResultsForm->isVisible()) {
            ResultsForm->raise();
            ResultsForm->activateWindow();
        }
    });
    on(CheckCODetectors, [this] {
        if (Tgendb* db = active_document())
            db->hook_36();
    });
    on(Help2, [] { show_help(help_contents); });
    on(ContextHelp, [this] {
        if (Tgendb* db = active_document())
            db->show_table_help();
        else
            show_help(help_contents);
    });
    on(Manual1, [] { open_installed_document(manual_document, "Manual", installed_data_dir()); });
    on(HelpLicence, [] {
        const std::string licence = licence_document(part_number);
        // An empty name means the part number has no licence document, and the item then does
        // nothing.
        if (!licence.empty())
            open_installed_document(licence, "Licence terms", installed_data_dir());
    });
    on(HelpAbout1, [this] { HelpAbout1Execute(); });
}

// zk46:: is needed, as the plain name would find this member and not the free function.
Tgendb* TMainForm::open_database_file(const std::string& path, bool is_template)
{
    return zk46::open_database_file(path, is_template, *this);
}

Tgendb* TMainForm::active_document() const
{
    // currentSubWindow still names the window last used when the application loses the focus,
    // where activeSubWindow would be null.
    return document_of(mdi->currentSubWindow());
}

// Gives a document window its frame, tab and focus. A widget that already sits in a QMdiSubWindow
// keeps that frame and its state; otherwise a new frame is made around it.
void TMainForm::window_opened(Twindow_view& window, Tgendb& document)
{
    auto* widget = dynamic_cast<QWidget*>(&window);
    if (!widget)
        return;
    // The first document fills the main window, and so does one that
    // follows a maximised window. The state is given once the frame is in
    // the area: a frame maximised before it joins comes out normal.
    const QMdiSubWindow* previous = mdi->currentSubWindow();
    // Worked out before the new frame joins the area, since afterwards the list is no longer empty
    // and the current window may be the new one.
    const bool maximised = mdi->subWindowList().isEmpty() || (previous && previous->isMaximized());
    auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    const bool framed_here = !sub;
    if (framed_here) {
        sub = new QMdiSubWindow;
        sub->setWidget(widget);
        // Closing the frame destroys it together with the document window inside.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!sub->mdiArea())
        mdi->addSubWindow(sub);
    if (framed_here && maximised)
        sub->setWindowState(Qt::WindowMaximized);
    keep_close_off_document_keys(*sub);
    add_tab(widget, document.file_name);
    sub->show();
    mdi->setActiveSubWindow(sub);
    update_commands();
}

Tgendb* TMainForm::open_file(const std::string& path)
{
    return open_database_file(path, false);
}

void TMainForm::first_idle()
{
    if (first_idle_done)
        return;
    // Set before the work begins, so that a nested call made while files are still being opened
    // returns at once.
    first_idle_done = true;
    guarded([this] {
        const std::vector<std::string>& all = program_arguments();
        // Leaves out the program's own name. An empty list uses end() twice, as begin() + 1 would
        // step past its end.
        const std::vector<std::string> arguments(all.empty() ? all.end() : all.begin() + 1, all.end());
        run_first_idle(arguments, *this, std::cerr);
    });
}

// Meant to run once, since it appends without removing earlier items. With two or more types each
// gets its own sub-menu; a single type has its templates directly in the New menu, filled by
// File1Click.
void TMainForm::build_type_menus(const std::string& filter)
{
    open_filter = filter;
    const int count = db_types.count;
    for (int i = 0; i < count; ++i) {
        const Tdb_type& type = db_types.entries[static_cast<std::size_t>(i)];
        const QString name = QString::fromUtf8(type.name);
        // new_type_menus keeps the order of db_types, so File1Click can use a position in it as
        // type index.
        if (count >= 2)
            new_type_menus.push_back(FileNewItem->addMenu(QStringLiteral("New ") + name));

        const QList<QAction*> help_items = Help1->actions();
        auto* help = new QAction(name + QStringLiteral(" specific"), Help1);
        // The last two Help items are Licence and About, so inserting before the second from the
        // end keeps the types above both and in their own order: with six items that is index 4,
        // with seven index 5.
        Help1->insertAction(help_items[help_items.size() - 2], help);
        const std::string book = std::string(type.name) + ".chm";
        connect(help, &QAction::triggered, this, [book] { guarded([&] { show_help("", book); }); });
    }
    if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(db_types.entries[static_cast<std::size_t>(i)].name);
            QAction* item = TransferPanel->addAction(QStringLiteral("Transfer ") + name + QStringLiteral(" DB to/from Panel"));
            connect(item, &QAction::triggered, this, [this, i] { guarded([&] { TransferSelectedClick(i); }); });
        }
    }
    for (int i = 0; i < count; ++i) {
        const Tdb_type& type = db_types.entries[static_cast<std::size_t>(i)];
        if (!type.firmware_command)
            continue;
        QAction* item = ProgramFirmware->addAction(QString::fromUtf8(type.name));
        const db_firmware_command command = type.firmware_command;
        connect(item, &QAction::triggered, this, [command] { guarded(command); });
    }
}

void TMainForm::close_main_window()
{
    // close() returns false when a document window refused to close, and the program then keeps
    // running.
    if (close())
        QCoreApplication::quit();
}

void TMainForm::transfer_current()
{
    zk46::transfer_current(active_document());
}

void TMainForm::FileOpen1Execute()
{
    const std::string path = ask_open_path(open_filter, last_open_dir);
    if (!path.empty())
        open_database_file(path, false);
}

void TMainForm::NewMenuClick(QAction* item)
{
    // The template's path travels with the item: a caption loses its '&'s.
    const QString path = item->data().toString();
    if (!path.isEmpty())
        open_database_file(from_qstring(path), true);
}

void TMainForm::RecentFileClick(QAction* item)
{
    const QString path = item->data().toString();
    if (!path.isEmpty())
        open_database_file(from_qstring(path), false);
}

// Brings the File menu up to date each time it opens. The New menus are rebuilt from
// new_menu_items on every opening rather than kept.
void TMainForm::File1Click()
{
    update_commands();
    if (new_type_menus.empty()) {
        if (db_types.count == 1)
            fill_new_menu(FileNewItem, 0);
    } else {
        for (std::size_t i = 0; i < new_type_menus.size(); ++i)
            fill_new_menu(new_type_menus[i], static_cast<int>(i));
    }
}

// Called from idle(), when the File and Window menus open, and when windows come or go. It changes
// only item states and captions, so it can be repeated freely once the constructor has built the
// menus and the tool bar.
void TMainForm::update_commands()
{
    const Tfile_menu_state state = file_menu_state(active_document(), Terminalf && Terminalf->isVisible());
    TermCurrentDefault->setEnabled(state.terminal_current_enabled);
    TransferPanel->menuAction()->setEnabled(state.transfer_selected_enabled);
    for (QAction* item : {FileSave1, FileSaveAs1, Export, PrintTable1, PrintAll1, PDFAll1, Compare1, PrintLabels1})
        item->setEnabled(state.document_items_enabled);
    TransferCurrent->setEnabled(state.transfer_current_enabled);
    TransferCurrent->setText(to_qstring(state.transfer_current_caption));
    // Stricter than the menu item: the button needs a current document that has a window, while
    // TransferCurrent can also fall back on the default document of a single type.
    TransferButton->setEnabled(current_db != nullptr && current_db->window != nullptr);
    Merge->setVisible(state.merge_visible);
    Results1->setEnabled(ResultsForm && ResultsForm->isVisible());
    // Exactly one of each pair is made visible.
    for (auto [submenu, stand_in] : submenu_stand_ins) {
        const bool has_items = !submenu->actions().isEmpty();
        submenu->menuAction()->setVisible(has_items);
        stand_in->setVisible(!has_items);
    }
}

void TMainForm::fill_new_menu(QMenu* menu, int type_index)
{
    // clear() deletes the items of the last opening, as the menu owns them.
    menu->clear();
    const Tnew_menu items = new_menu_items(type_index, installed_data_dir(), data_dir());
    const auto add = [menu](const Ttemplate_item& t) {
        QAction* item = menu->addAction(caption_of(t.caption));
        item->setData(to_qstring(t.path));
        if (t.is_default) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    };
    // This item carries no path, so NewMenuClick does nothing when it is chosen.
    if (items.installed.empty())
        menu->addAction(to_qstring(no_templates_caption()));
    for (const Ttemplate_item& t : items.installed)
        add(t);
    if (!items.in_data_folder.empty())
        menu->addSeparator();
    for (const Ttemplate_item& t : items.in_data_folder)
        add(t);
}

// Rebuilds the list of windows every time the menu opens, so it needs no upkeep when windows open,
// close or change title.
void TMainForm::Window1Click()
{
    update_commands();
    // The list of document windows, in the order of their tabs.
    for (QAction* item : window_list_items)
        delete item;
    window_list_items.clear();
    QMdiSubWindow* active = mdi->currentSubWindow();
    int number = 0;
    for (QWidget* window : tabs) {
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (!frame)
            continue;
        // Counted only for windows with a frame, so the numbers run on without gaps.
        ++number;
        const QString caption = QStringLiteral("&%1 %2").arg(number).arg(window->windowTitle());
        QAction* item = Window1->addAction(caption);
        item->setCheckable(true);
        item->setChecked(frame == active);
        // QPointer becomes null when the frame is destroyed, so an item left from an earlier
        // opening does nothing.
        connect(item, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame)
                mdi->setActiveSubWindow(frame);
        });
        window_list_items.push_back(item);
    }
    window_list_separator->setVisible(!window_list_items.empty());
}

void TMainForm::Tools1Click()
{
    CheckCODetectors->setVisible(co_detector_check_visible(active_document()));
}

void TMainForm::CompressFilesClick(bool checked)
{
    compress_files = checked;
    settings().write_int(compress_files_key, checked ? 1 : 0);
}

void TMainForm::FileSave1Execute(bool force_save_as)
{
    Tgendb* db = active_document();
    if (!db)
        return;
    // Set on every save, so a Save As does not carry over into the next plain Save.
    db->force_save_as = force_save_as;
    db->save();
}

void TMainForm::ExportClick()
{
    export_document(active_document());
}

void TMainForm::PDFAll1Click()
{
    Tgendb* db = active_document();
    if (!db)
        return;
    // A negative content is the user's Cancel.
    if (const int content = db->choose_pdf_content(); content >= 0)
        print_tables(print_job, *db, print_pdf, content);
}

void TMainForm::Compare1Click()
{
    const QList<QMdiSubWindow*> windows = mdi->subWindowList();
    Tgendb* current = active_document();
    QMdiSubWindow* other_frame = nullptr;
    // Any other count leaves other_frame null, and compare_refusal then gives the reason.
    if (windows.size() == 2)
        other_frame = windows[0] == mdi->currentSubWindow() ? windows[1] : windows[0];
    const std::string refusal =
        compare_refusal(static_cast<int>(windows.size()), current, document_of(other_frame));
    if (!refusal.empty()) {
        show_error(refusal);
        return;
    }
    // With no refusal there are two frames and both have documents, so the frame pointers used
    // here are not null. The active window is taken as the newer version.
    auto* newer = dynamic_cast<TStdChildf*>(mdi->currentSubWindow()->widget());
    auto* older = dynamic_cast<TStdChildf*>(other_frame->widget());
    if (newer && older)
        newer->compare_with(*older);
}

void TMainForm::MergeClick()
{
    merge_into_current(open_filter, last_open_dir);
}

void TMainForm::TransferSelectedClick(int type_index)
{
    transfer_selected(type_index, active_document());
}

void TMainForm::HelpAbout1Execute()
{
    show_info(about_text(current_about_facts()));
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        const std::string tip = from_qstring(static_cast<QStatusTipEvent*>(event)->tip());
        guarded([&] { show_status_hint(long_hint(tip)); });
        // The event ends here; passed on, QMainWindow would show the whole tip in the status bar,
        // short part included.
        return true;
    }
    return QMainWindow::event(event);
}

// A non-empty text goes to the status bar and, while hint_at_cursor is set, to the hint window
// too. An empty text ends the hint: both are cleared, hint_at_cursor is switched off, and the
// active document's window is asked to update its caption.
void TMainForm::show_status_hint(const std::string& text)
{
    if (!text.empty()) {
        statusBar()->showMessage(to_qstring(text));
        if (hint_at_cursor)
            show_hint_window(text);
        return;
    }
    show_hint_window("");
    hint_at_cursor = false;
    statusBar()->clearMessage();
    if (Tgendb* db = active_document(); db && db->window)
        db->window->update_caption();
}

void TMainForm::show_hint_window(const std::string& text)
{
    if (hides_hint(text)) {
        if (hint_label)
            hint_label->hide();
        return;
    }
    // Made on first use and kept; as a child of the form it is destroyed with it.
    if (!hint_label) {
        hint_label = new QLabel(this, Qt::ToolTip);
        hint_label->setObjectName(QStringLiteral("HintWindow"));
        hint_label->setWordWrap(true);
        hint_label->setMaximumWidth(hint_window_max_width);
        hint_label->setMargin(2);
    }
    hint_label->setText(to_qstring(text));
    // Needed after each new text, because a label outside any layout does not resize itself to
    // fit.
    hint_label->adjustSize();
    const QCursor pointer = cursor();
    // A cursor shape without a pixmap of its own is the usual 32 by 32 pixels.
    const QSize size = pointer.pixmap().isNull() ? QSize(32, 32) : pointer.pixmap().size();
    const QPoint mouse = QCursor::pos();
    const Tpoint at = hint_window_origin({mouse.x(), mouse.y()}, {size.width(), size.height()},
                                         {pointer.hotSpot().x(), pointer.hotSpot().y()});
    hint_label->move(at.x, at.y);
    hint_label->show();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    open_dropped_files(event->mimeData()->urls());
    event->acceptProposedAction();
}

// Each local file has a guarded call of its own and is opened as a document, not as a template;
// other URLs are skipped.
void TMainForm::open_dropped_files(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            guarded([&] { open_database_file(from_qstring(url.toLocalFile()), false); });
    }
}

}  // namespace zk46
