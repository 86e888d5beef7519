#pragma once

#include "util/app_flags.h"
#include "app/document_opener.h"
#include "app/first_idle.h"
#include "app/recent_files.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QSocketNotifier;
class QTabBar;
class QUrl;
class QToolButton;

namespace zk46 {

class Tgendb;
class Tport_removal_monitor;

// The program's main window: the MDI frame in which every document opens,
// with the menus, the tool bar and its shared edit box, the status bar and
// the tab bar of open document windows.
class TMainForm final : public QMainWindow, public Topen_host, public Tfirst_idle_host {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    [[nodiscard]] QMdiArea* mdi_area() const { return mdi; }

    void build_recent_menu();
    [[nodiscard]] const Trecent_files& recent() const { return recent_files; }

    // The tab bar follows the document windows; it shows with two or more.
    void add_tab(QWidget* window, const std::string& file_name);
    void remove_tab(QWidget* window);
    void select_tab(QWidget* window);
    void rename_tab(QWidget* window, const std::string& file_name);
    [[nodiscard]] QTabBar* tab_bar() const { return TabControl1; }

    // The active document window's own menus, shown before the Window menu;
    // an empty list takes the last ones away.
    void set_document_menus(const QList<QMenu*>& menus);

    // Work repeated whenever the event loop is about to wait.
    void idle();
    // Enables and shows the menu and tool-bar commands from the active
    // document: on every idle, and when a menu opens.
    void update_commands();
    // The start-up work that needs a running program; once, just after the
    // window is first shown.
    void first_idle();

    // Opens a document (a template as a new unnamed one) in a new window;
    // null when nothing opened.
    Tgendb* open_database_file(const std::string& path, bool is_template);
    // The document of the current document window; null without one.
    [[nodiscard]] Tgendb* active_document() const;

    // Topen_host
    void window_opened(Twindow_view& window, Tgendb& document) override;
    void add_recent_file(const std::string& path) override;
    // Tfirst_idle_host
    Tgendb* open_file(const std::string& path) override;
    void build_type_menus(const std::string& filter) override;
    void close_main_window() override;
    void transfer_current() override;

    // Command handlers.
    void FileOpen1Execute();
    void NewMenuClick(QAction* item);
    void RecentFileClick(QAction* item);
    void File1Click();
    void Window1Click();
    void Tools1Click();
    void CompressFilesClick(bool checked);
    void FileSave1Execute(bool force_save_as);
    void ExportClick();
    void PDFAll1Click();
    void Compare1Click();
    void MergeClick();
    void TransferSelectedClick(int type_index);
    void HelpAbout1Execute();
    // A non-empty text goes to the status bar (and, while hint_at_cursor is
    // set, to the hint window); an empty one hides the hint window, clears
    // hint_at_cursor and gives the status bar back to the active document window.
    void show_status_hint(const std::string& text);
    void show_hint_window(const std::string& text);
    // While set, status hints also float at the mouse cursor (a list of choices is open).
    bool hint_at_cursor = false;
    [[nodiscard]] QLabel* hint_window() const { return hint_label; }

    // Files dropped on the window open as documents; other addresses are ignored.
    void open_dropped_files(const QList<QUrl>& urls);

    // Menu items, named as the rest of the program knows them.
    QMenu* File1;
    QMenu* FileNewItem;
    QAction* FileOpen1;
    QAction* Merge;
    QAction* FileClose1;
    QAction* CompressFiles;
    QAction* FileSave1;
    QAction* FileSaveAs1;
    QAction* Export;
    QAction* SelectDefaultDataFileLocation1;
    QAction* PrintTable1;
    QAction* PrintAll1;
    QAction* PDFAll1;
    QAction* PrintLabels1;
    QAction* Compare1;
    QMenu* TerminalWindow1;
    QAction* TransferCurrent;
    QMenu* TransferPanel;
    std::vector<QAction*> recent_items;
    QAction* FileExit1;
    QMenu* Window1;
    QAction* Results1;
    QAction* TerminalSelect;
    QMenu* Tools1;
    QMenu* ProgramFirmware;
    QAction* CheckCODetectors;
    QMenu* ZK46LostPassword;
    QAction* GetRequest;
    QAction* InstallResponse;
    QMenu* Help1;
    QAction* Help2;
    QAction* ContextHelp;
    QAction* Manual1;
    QAction* WhatsNew1;
    QAction* HelpLicence;
    QAction* HelpAbout1;
    QToolButton* TermButton;
    QAction* TransferButton;
    QLineEdit* EditBox;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_menus();
    void build_tool_bar();
    void connect_commands();
    void fill_new_menu(QMenu* menu, int type_index);
    void TabControl1Change(int index);
    void watch_port_removal();

    QMdiArea* mdi;
    QTabBar* TabControl1;
    Trecent_files recent_files;
    std::vector<QWidget*> tabs;
    bool selecting_tab = false;
    std::vector<QPointer<QAction>> document_menu_actions;
    std::unique_ptr<Tport_removal_monitor> port_monitor;
    // File > New's sub-menus, one per type, when there are two or more types.
    std::vector<QMenu*> new_type_menus;
    bool first_idle_done = false;
    // Made on first use.
    QLabel* hint_label = nullptr;
    QSocketNotifier* port_notifier = nullptr;
    // Shown instead of sub-menus that have no items yet.
    std::vector<std::pair<QMenu*, QAction*>> submenu_stand_ins;
    // The Window menu's list of document windows, rebuilt as it opens.
    QAction* window_list_separator = nullptr;
    std::vector<QAction*> window_list_items;
};

extern TMainForm* MainForm;
// The shared edit box, for the document windows.
extern QLineEdit* main_edit_box;
extern bool caret_to_end_pending;
// The folder the Open dialog offers: the data folder, then the folder of the last file opened.
extern std::string last_open_dir;
// The Open dialog's filter, built from the document types at first idle.
extern std::string open_filter;

}  // namespace zk46
