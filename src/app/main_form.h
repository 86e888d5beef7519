#pragma once

#include "app/app_flags.h"
#include "app/recent_files.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLineEdit;
class QMdiArea;
class QMenu;
class QSocketNotifier;
class QTabBar;
class QToolButton;

namespace zk46 {

class Tport_removal_monitor;

// The program's main window: the MDI frame in which every document opens,
// with the menus, the tool bar and its shared edit box, the status bar and
// the tab bar of open document windows.
class TMainForm final : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    [[nodiscard]] QMdiArea* mdi_area() const { return mdi; }

    void build_recent_menu();
    void add_recent_file(const std::string& path);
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
    void closeEvent(QCloseEvent* event) override;

private:
    void build_menus();
    void build_tool_bar();
    void TabControl1Change(int index);
    void watch_port_removal();

    QMdiArea* mdi;
    QTabBar* TabControl1;
    Trecent_files recent_files;
    std::vector<QWidget*> tabs;
    bool selecting_tab = false;
    std::vector<QPointer<QAction>> document_menu_actions;
    std::unique_ptr<Tport_removal_monitor> port_monitor;
    QSocketNotifier* port_notifier = nullptr;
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
