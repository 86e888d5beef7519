#pragma once

#include "platform/qt/guarded.h"
#include "platform/window_view.h"
#include "views/document_window_rules.h"

#include <QList>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

namespace zk46 {

class Tbase_table;
class TFindDialog;
class Tgendb;
class TRecordForm;
class TTableGrid;
class TTextView;

// What a document window needs of the main window that holds it.
class Tdocument_host {
public:
    virtual ~Tdocument_host() = default;
    virtual void set_status_text(const std::string& text) = 0;
    virtual void select_tab(QWidget* window) = 0;
    virtual void remove_tab(QWidget* window) = 0;
    // The main window's shared edit box; null when there is none.
    [[nodiscard]] virtual QLineEdit* edit_box() const = 0;
    // The document window the user works in now; null for none.
    [[nodiscard]] virtual QWidget* active_document_window() const = 0;
    // A hint in the status bar; while hints follow the cursor (a list of the
    // record form is open), also beside the mouse. An empty text clears it.
    virtual void show_status_hint(const std::string& text) {}
    virtual void set_hint_at_cursor(bool on) {}
};

// The window of one open document: the table selector on the left, the
// current table on the right (in the grid, or in a text view for a text
// table), and the document's Edit, Select, Profile, View and Check menus,
// which the main window shows while this window is active. The window owns
// its document.
class TStdChildf final : public QWidget, public Twindow_view {
    Q_OBJECT

public:
    TStdChildf(Tdocument_host& host, std::unique_ptr<Tgendb> document, QWidget* parent = nullptr);
    ~TStdChildf() override;

    [[nodiscard]] Tgendb& document() const { return *db; }
    [[nodiscard]] TTableGrid* table_grid() const { return grid; }
    // The text view of a text table; null for a grid table.
    [[nodiscard]] TTextView* text_view(const Tbase_table& table) const;
    // The record form of a table; null until the table was first shown as a form.
    [[nodiscard]] TRecordForm* record_form(const Tbase_table& table) const;
    // The menus the main window shows while this window is active.
    [[nodiscard]] QList<QMenu*> document_menus() const;
    [[nodiscard]] const std::vector<Tbase_table*>& back_tables() const { return back_history; }
    [[nodiscard]] const std::vector<QLabel*>& selector_labels() const { return labels; }

    void select_table(const std::string& title, QObject* sender);
    // Enables, checks and names the window's commands from the document's
    // state: once built, and after every action.
    void update_commands();
    void apply_command_state(const Twindow_command_state& state);
    // The window became the active document window.
    void FormActivate();

    // Find: a new search in the current table, through the Find dialog.
    void FindClick();
    // Find Next: the Find dialog's text from the current place on.
    void FindNextClick(QObject* sender);
    [[nodiscard]] TFindDialog* find_dialog() const { return FindDialog1; }
    // Reports in the Results window the changes from the other window's
    // document (the older) to this one's (the newer).
    void compare_with(TStdChildf& other);

    // The main window's shared edit box hands its typing to the active window.
    [[nodiscard]] char filter_edit_box_key(char key);
    void edit_box_changed();

    // Twindow_view
    [[nodiscard]] bool is_visible() const override { return isVisible(); }
    void update_caption() override;
    void update_table_selector() override;
    void select_table_row(Tbase_table& table, int row) override;
    void show_table_position(Tbase_table& table, int col, int row, int selection_start,
                             int selection_length) override;
    [[nodiscard]] bool tabs_shown() const override;
    void hide_tabs() override;
    [[nodiscard]] std::vector<std::string> tab_captions() const override;
    void set_tabs(const std::vector<std::string>& captions) override;
    void select_tab(int tab) override;
    void set_tab_width(int width) override;
    void enable_command(Twindow_command command, bool enabled) override;
    [[nodiscard]] bool is_form_view_shown() const override;
    void refresh_form_view() override;
    void focus_form_field(int col) override;
    void open_find_dialog() override;
    void clear_back_history() override;

    // Designed controls, named as the rest of the program knows them.
    QLabel* Label1;
    QLabel* TableLabel;
    QLabel* Label2;
    QScrollArea* TableSelScroll;
    QFrame* TableSel;
    QRadioButton* TableView;
    QRadioButton* FormView;
    QCheckBox* Lock;
    QPushButton* Previous;
    QPushButton* Next;
    QPushButton* Find;
    QPushButton* FindNext;
    QPushButton* GotoRelated;
    QPushButton* Back;
    QTabBar* TabControl1;
    TFindDialog* FindDialog1;

    QMenu* Edit1;
    QAction* Undo1;
    QAction* Copy1;
    QAction* CopyWithFixedCols;
    QAction* Paste1;
    QAction* Cut1;
    QAction* Delete1;
    QAction* FillDown1;
    QAction* FillSeries1;
    // Document items of the Edit menu that follow one of the table's commands.
    std::vector<std::pair<QAction*, Twindow_command>> document_edit_items;
    QAction* EditWithinCell1;
    QAction* SelectAll;
    QAction* InsertRow1;
    QAction* DeleteRow1;
    QMenu* AddLogicBlock;
    QMenu* EditLogicBlock;
    QMenu* DeleteLogicBlock;
    QMenu* SelectMenu;
    std::vector<QAction*> select_items;
    QMenu* ProfileMenu;
    std::vector<QAction*> profile_items;
    QMenu* View1;
    QAction* AsTable1;
    QAction* AsForm1;
    QAction* ShowAllRows2;
    QAction* ShowUsedRows1;
    QAction* CollapseAll1;
    QAction* GoToRelatedTable1;
    QAction* Back1;
    QAction* SortAscending1;
    QAction* SortDescending1;
    QAction* Filter1;
    QAction* MoveColumnLeft1;
    QAction* MoveColumnRight1;
    QAction* Find1;
    QAction* FindNext1;
    QMenu* Check1;
    QAction* CheckOPLogic2;
    QAction* CheckTables1;
    QAction* Simulate;
    QAction* ShowCRC1;

    // Menu items of a document hold at most this many tables of each kind.
    static constexpr int menu_table_items = 35;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum clipboard_op : int { op_copy, op_cut, op_paste, op_delete };

    void build_left_panel(QWidget* panel);
    void build_menus();
    void add_table(int index);
    void style_label(QLabel* label);
    // What select_table knows of the table asked for and of the sender.
    [[nodiscard]] Ttable_switch_request table_switch_request(const std::string& title, QObject* sender) const;
    // Stores the typing and checks the current table; false keeps it current.
    bool leave_current_table();
    void show_text_table(Tbase_table& table);
    void show_grid_table(Tbase_table& table, const Ttable_switch& plan, QObject* sender);
    void SelectMenuClick(QObject* sender, int tag);
    void Back1Click(QObject* sender);
    // Runs a command the user gave, then brings the commands up to date.
    template <class Body>
    void run_command(Body body)
    {
        guarded(body);
        guarded([this] { update_commands(); });
    }
    void Undo1Click();
    // A text view's Undo and Redo once its own history is spent: the newest
    // step the document recorded (a logic block replaced the text and wrote rows).
    bool undo_text_table_step(Tbase_table& table);
    bool redo_text_table_step();
    void clipboard_command(int command);
    void run_clipboard_command(int command);
    void CopyWithFixedColsClick();
    void fill_command(bool series);
    void EditWithinCell1Click();
    void SelectAllClick();
    void TableViewClick();
    void FormViewClick(QObject* sender);
    // Shows the table as its record form, building the form the first time.
    void build_form_view(Tbase_table& table, QObject* sender);
    // The record form of the current table while it is shown; else null.
    [[nodiscard]] TRecordForm* shown_form() const;
    void hide_form(int table_index);
    void step_row(int delta);
    void row_command(void (Tbase_table::*command)());
    void MoveColumnClick(int delta);
    void GoToRelatedTable1Click();
    void CheckTables1Click();
    // The Edit menu's logic-block submenus, rebuilt each time the menu opens.
    void build_logic_block_menus();
    void AddLogicBlockClick(const QAction* item);
    void EditLogicBlockClick(const QAction* item);
    void DeleteLogicBlockClick(const QAction* item);
    // After a command changed the document's data: the current table's view shows it.
    void refresh_current_view();
    void ShowCRC1Click();
    void LockClick(bool checked);
    void TabControl1Change(int index);
    void DrawGrid1MouseDown(const QMouseEvent& event);
    void DrawGrid1MouseUp(const QMouseEvent& event);
    void DrawGrid1DblClick();
    void DrawGrid1SelectCell(int col, int row);
    [[nodiscard]] Tbase_table* grid_table() const;
    [[nodiscard]] TTextView* current_text_view() const;
    void repaint_grid();

    Tdocument_host& host;
    bool lock_guard = false;
    TTableGrid* grid = nullptr;
    std::unique_ptr<Tgendb> db;
    std::vector<Tbase_table*> back_history;
    // What the table last said of its row and fill commands.
    Twindow_commands table_commands = default_window_commands;
    // Per table index: its text view, or null for a grid table.
    std::vector<TTextView*> text_views;
    // Per table index: its record form once built, else null.
    std::vector<TRecordForm*> forms;
    QVBoxLayout* views_layout = nullptr;
    std::vector<QLabel*> labels;
    QLabel* hovered_label = nullptr;
};

// The last document window activated; null at start and after it closed.
extern QWidget* last_activated_window;

}  // namespace zk46
