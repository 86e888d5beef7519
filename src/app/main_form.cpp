#include "app/main_form.h"

#include "app/db_type.h"
#include "app/help.h"
#include "app/program.h"
#include "app/util/file_names.h"
#include "app/util/folders.h"
#include "app/util/scoped_flag.h"
#include "app/version_info.h"
#include "comms/port_monitor.h"
#include "comms/terminal_session.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"
#include "platform/settings.h"
#include "table/gendb.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zk46 {

TMainForm* MainForm = nullptr;
QLineEdit* main_edit_box = nullptr;
bool caret_to_end_pending = false;
std::string last_open_dir;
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

}  // namespace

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
    TabControl1->addTab(QString());  // placeholder, filled by the first window
    TabControl1->hide();
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { guarded([&] { TabControl1Change(index); }); });

    build_menus();
    build_tool_bar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    load_version_texts();
    main_edit_box = EditBox;
    recent_files = load_recent_files(settings());
    build_recent_menu();
    set_data_dir(choose_data_dir(settings()));
    last_open_dir = data_dir();
    compress_files = settings().read_int(compress_files_key, 0) != 0;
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

    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { guarded([this] { idle(); }); });
    watch_port_removal();
}

TMainForm::~TMainForm()
{
    if (main_edit_box == EditBox)
        main_edit_box = nullptr;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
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
    FileNewItem->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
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
    TransferCurrent = File1->addAction(tr("Trans&fer Current DB type to/from Panel"));
    TransferPanel = File1->addMenu(tr("Transfer Selected DB T&ype to/from Panel"));
    File1->addSeparator();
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
    Window1->addAction(tr("Tile &Horizontally"), mdi, &QMdiArea::tileSubWindows);
    Window1->addAction(tr("Tile &Vertically"), mdi, &QMdiArea::tileSubWindows);
    Window1->addAction(tr("&Minimize All"));
    Window1->addAction(tr("&Arrange All"));
    Results1 = Window1->addAction(tr("Results"));
    TerminalSelect = Window1->addAction(tr("Terminal"));
    TerminalSelect->setEnabled(false);

    Tools1 = menuBar()->addMenu(tr("&Tools"));
    ProgramFirmware = Tools1->addMenu(tr("Program Firmware"));
    CheckCODetectors = Tools1->addAction(tr("Check CO Detectors"));
    CheckCODetectors->setVisible(false);
    ZK46LostPassword = Tools1->addMenu(tr("ZK46 Lost Password"));
    GetRequest = ZK46LostPassword->addAction(tr("Get Request"));
    InstallResponse = ZK46LostPassword->addAction(tr("Install Response"));
    ZK46LostPassword->menuAction()->setVisible(false);

    Help1 = menuBar()->addMenu(tr("&Help"));
    Help2 = Help1->addAction(tr("&General and panel specific help"));
    ContextHelp = Help1->addAction(tr("&Context-Sensitive Help"));
    ContextHelp->setShortcut(QKeySequence(Qt::Key_F1));
    Manual1 = Help1->addAction(QString());
    WhatsNew1 = Help1->addAction(tr("What's New"), this, [] { guarded([] { show_help("", "ZK46Config_New.chm"); }); });
    HelpLicence = Help1->addAction(tr("Licence"));
    HelpAbout1 = Help1->addAction(tr("&About..."));
}

void TMainForm::build_tool_bar()
{
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setMovable(false);
    bar->addAction(FileOpen1);
    bar->addAction(FileSave1);
    bar->addSeparator();
    bar->addAction(tr("Cascade"), mdi, &QMdiArea::cascadeSubWindows);
    bar->addAction(tr("Tile Horizontally"), mdi, &QMdiArea::tileSubWindows);
    bar->addAction(tr("Tile Vertically"), mdi, &QMdiArea::tileSubWindows);
    bar->addSeparator();
    TermButton = new QToolButton(bar);
    TermButton->setText(tr("Terminal"));
    TermButton->setToolTip(tr("Terminal"));
    bar->addWidget(TermButton);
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
        item->setData(to_qstring(path));
        item->setVisible(!path.empty());
    }
}

void TMainForm::add_recent_file(const std::string& path)
{
    zk46::add_recent_file(recent_files, path);
    build_recent_menu();
}

void TMainForm::add_tab(QWidget* window, const std::string& file_name)
{
    const QString name = caption_of(file_name);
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
    for (std::size_t i = tabs.size(); i-- > 0;) {
        if (tabs[i] != window)
            continue;
        Tscoped_flag guard(selecting_tab);
        if (TabControl1->count() > 1)
            TabControl1->removeTab(static_cast<int>(i));
        else
            TabControl1->setTabText(0, QString());  // back to the placeholder
        tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    TabControl1->setVisible(tabs.size() > 1);
}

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

void TMainForm::TabControl1Change(int index)
{
    if (selecting_tab || index < 0 || static_cast<std::size_t>(index) >= tabs.size())
        return;
    QWidget* window = tabs[static_cast<std::size_t>(index)];
    window->show();
    window->raise();
    window->activateWindow();
}

void TMainForm::set_document_menus(const QList<QMenu*>& menus)
{
    for (const QPointer<QAction>& action : document_menu_actions)
        if (action)
            menuBar()->removeAction(action);
    document_menu_actions.clear();
    for (QMenu* menu : menus) {
        menuBar()->insertAction(Window1->menuAction(), menu->menuAction());
        document_menu_actions.emplace_back(menu->menuAction());
    }
}

void TMainForm::idle()
{
    TransferButton->setEnabled(current_db != nullptr && current_db->window != nullptr);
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

}  // namespace zk46
