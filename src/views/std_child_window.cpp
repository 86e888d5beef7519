/*
 * Runs the window of one document, which it owns: a selector panel, the menus, one grid shared by
 * the tables, and text views and record forms per table. User commands pass through run_command to
 * handlers, and a change of table goes through select_table, which gets a plan and then shows a
 * text view, the grid or a form. The current table and its index decide what commands act on, and
 * text_views and forms are indexed like db->tables, so these must stay in step. After a change,
 * update_commands works out afresh what is enabled. Views must be deleted before the document.
 */
#include "views/std_child_window.h"

#include "util/app_flags.h"
#include "table/db_types.h"
#include "util/scoped_flag.h"
#include "platform/cell_editor_box.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/gendb.h"
#include "views/document_window_rules.h"
#include "views/find_dialog.h"
#include "views/record_form_layout.h"
#include "views/record_form_widget.h"
#include "views/table_grid_widget.h"
#include "views/text_view_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QActionGroup>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zk46 {

// The window for which FormActivate last ran in full. The destructor clears it, so it does not
// point to a deleted window.
QWidget* last_activated_window = nullptr;

namespace {

constexpr int left_panel_width = 161;
// Distance between two names in the selector: add_table puts label n at n * 14 + 2, so the third
// one (n = 2) sits at y = 30.
constexpr int selector_line_pixels = 14;
constexpr int designed_width = 657;
constexpr int designed_height = 754;

// The menu owns the new action. Without a shortcut argument the key sequence is empty and none is
// set.
QAction* add_item(QMenu* menu, const char* caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QPushButton* add_button(QWidget* parent, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setFixedHeight(25);
    // The grid keeps the focus, so Edit commands keep acting on it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The shared edit box shows nothing of a document while no grid cell is current.
void blank_cell_editor_box()
{
    // The box belongs to no single document and may be absent, so the pointer is tested at each
    // use.
    if (Tcell_editor_box* box = cell_editor_box()) {
        box->set_text({});
        box->set_enabled(false);
    }
}

}  // namespace

// Takes over the document. The grid and the text views are built on references into it, so it has
// to outlive them; the destructor sees to that order.
TStdChildf::TStdChildf(Tdocument_host& window_host, std::unique_ptr<Tgendb> document, QWidget* parent)
    : QWidget(parent), host(window_host), db(std::move(document))
{
    setObjectName(QStringLiteral("StdChildf"));
    resize(designed_width, designed_height);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* Panel1 = new QWidget(this);
    Panel1->setFixedWidth(left_panel_width);
    layout->addWidget(Panel1);
    auto* Panel2 = new QWidget(this);
    layout->addWidget(Panel2, 1);
    auto* right = new QVBoxLayout(Panel2);
    // Kept in a member because record forms are made later, on first use, and build_form_view adds
    // them to this same column.
    views_layout = right;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    TabControl1 = new QTabBar(Panel2);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setFixedHeight(21);
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->hide();
    right->addWidget(TabControl1);
    grid = new TTableGrid(Panel2, *db);
    grid->setObjectName(QStringLiteral("DrawGrid1"));
    right->addWidget(grid, 1);
    // The grid reports its events through these callbacks, which capture this window; they are set
    // before any table is attached to the grid.
    grid->on_mouse_down = [this](QMouseEvent& event) { DrawGrid1MouseDown(event); };
    grid->on_mouse_up = [this](QMouseEvent& event) { DrawGrid1MouseUp(event); };
    grid->on_double_click = [this] { DrawGrid1DblClick(); };
    grid->on_select_cell = [this](int col, int row) { DrawGrid1SelectCell(col, row); };

    build_left_panel(Panel1);
    // Panel and menus must exist before the add_table loop, which puts labels into TableSel and
    // fills the hidden menu items made here.
    build_menus();

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { guarded([&] { TabControl1Change(index); }); });

    db->window = this;
    set_current_db(db.get());
    // Both lists get one slot per table before add_table writes to them. A null slot means that
    // the table has no such view, or that its form is not built yet.
    text_views.assign(static_cast<std::size_t>(db->table_count), nullptr);
    forms.assign(static_cast<std::size_t>(db->table_count), nullptr);
    // The loop ends at the first null slot, so the document has to fill its table list from the
    // front without gaps.
    for (int i = 0; i < db->table_count && db->tables[static_cast<std::size_t>(i)]; ++i)
        add_table(i);
    // The text views were hidden by add_table, and a hidden widget takes no room in the layout, so
    // the grid and all of them can share one column.
    for (TTextView* view : text_views)
        if (view)
            right->addWidget(view, 1);

    // Ctrl+Z undoes in the grid as well; the text view and the cell editor
    // take the key first for their own undo.
    auto* undo_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    // This context makes the key work only while the focus is inside this window, so several open
    // documents do not compete for Ctrl+Z.
    undo_key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo_key, &QShortcut::activated, this, [this] {
        guarded([this] {
            if (grid_table())
                Undo1Click();
            update_commands();
        });
    });
    update_commands();
}

// The views are deleted by hand because QWidget would delete its children only after this class's
// members, and with them the document, are gone.
TStdChildf::~TStdChildf()
{
    // The views hold on to the tables; they go before the document does.
    if (db && db->current_table)
        db->current_table->set_grid(nullptr);
    delete grid;
    grid = nullptr;
    for (TTextView*& view : text_views) {
        delete view;
        view = nullptr;
    }
    for (TRecordForm*& form : forms) {
        delete form;
        form = nullptr;
    }
    // Only the window activated last has its cell and name on display, so closing another one
    // leaves the edit box and the status text alone.
    if (last_activated_window == this) {
        last_activated_window = nullptr;
        // The main window no longer shows this document's cell or name; the
        // next window activated shows its own.
        blank_cell_editor_box();
        host.set_status_text({});
    }
    if (db) {
        // The link back to the window is cut before the document is destroyed, so nothing run by
        // its destructor can reach this window through it.
        db->window = nullptr;
        forget_document(db.get());
        db.reset();
    }
}

void TStdChildf::build_left_panel(QWidget* panel)
{
    // The selector takes the height left over, so the buttons below it stay
    // on screen in a window smaller than designed.
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(4);
    // Puts two widgets side by side in one row; addLayout hands the row over to the column, which
    // owns it from then on.
    const auto pair = [column](QWidget* left, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(left);
        row->addWidget(right);
        column->addLayout(row);
    };

    Label1 = new QLabel(panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title_font(QStringLiteral("Arial"));
    title_font.setPixelSize(20);
    Label1->setFont(title_font);
    column->addWidget(Label1);

    TableLabel = new QLabel(panel);
    TableLabel->setObjectName(QStringLiteral("TableLabel"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    TableLabel->setFont(bold);
    TableLabel->setWordWrap(true);
    TableLabel->setFixedHeight(34);
    TableLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(TableLabel);

    Label2 = new QLabel(tr("Select Table..."), panel);
    column->addWidget(Label2);

    // The selector scrolls, so every table stays reachable in a short window.
    TableSelScroll = new QScrollArea(panel);
    TableSelScroll->setFrameShape(QFrame::Box);
    TableSelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame follows the width of the scroll area, while add_table raises its minimum height,
    // so the vertical bar appears once the names no longer fit.
    TableSelScroll->setWidgetResizable(true);
    // Room for three names, 3 * 14 = 42 pixels, however short the window gets.
    TableSelScroll->setMinimumHeight(3 * selector_line_pixels);
    // Made without a parent, since setWidget below gives it to the scroll area.
    TableSel = new QFrame;
    TableSel->setObjectName(QStringLiteral("TableSel"));
    TableSel->setAutoFillBackground(true);
    QPalette white = TableSel->palette();
    white.setColor(QPalette::Window, Qt::white);
    TableSel->setPalette(white);
    TableSelScroll->setWidget(TableSel);
    column->addWidget(TableSelScroll, 1);

    TableView = new QRadioButton(tr("TableView"), panel);
    FormView = new QRadioButton(tr("FormView"), panel);
    pair(TableView, FormView);
    Lock = new QCheckBox(tr("Lock"), panel);
    // Hidden until show_text_table finds a table with a lock column; show_grid_table hides it
    // again.
    Lock->hide();
    column->addWidget(Lock);
    Previous = add_button(panel, "Previous");
    Next = add_button(panel, "Next");
    pair(Previous, Next);
    Find = add_button(panel, "Find");
    FindNext = add_button(panel, "Find Next");
    pair(Find, FindNext);
    GotoRelated = add_button(panel, "Goto Related");
    column->addWidget(GotoRelated);
    Back = add_button(panel, "Back");
    column->addWidget(Back);

    // The body is captured by copy because the connection outlives this function. Qt emits clicked
    // for the user's clicks but not for setChecked, so show_grid_table can set the radio buttons
    // without starting these handlers.
    const auto on = [this](QAbstractButton* button, auto body) {
        connect(button, &QAbstractButton::clicked, this, [this, body] { run_command(body); });
    };
    on(TableView, [this] { TableViewClick(); });
    on(FormView, [this] { FormViewClick(FormView); });
    // Unlike clicked, toggled is also emitted when code calls setChecked, as show_text_table does
    // while it holds lock_guard.
    connect(Lock, &QCheckBox::toggled, this, [this](bool checked) { run_command([&] { LockClick(checked); }); });
    on(Previous, [this] { step_row(-1); });
    on(Next, [this] { step_row(1); });
    on(Find, [this] { FindClick(); });
    on(FindNext, [this] { FindNextClick(FindNext); });
    on(GotoRelated, [this] { GoToRelatedTable1Click(); });
    on(Back, [this] { Back1Click(Back); });
}

// Makes the actions and connects them. It has to run before the first update_commands, because
// apply_command_state uses these pointers without testing them.
void TStdChildf::build_menus()
{
    Edit1 = new QMenu(tr("&Edit"), this);
    Undo1 = add_item(Edit1, "Undo", QKeySequence(Qt::ALT | Qt::Key_Backspace));
    Copy1 = add_item(Edit1, "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    // Qt shows a doubled ampersand as one; a single one would mark a mnemonic key instead.
    CopyWithFixedCols = add_item(Edit1, "Copy with header row && fixed cols");
    Paste1 = add_item(Edit1, "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    Cut1 = add_item(Edit1, "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
    Delete1 = add_item(Edit1, "Delete", QKeySequence(Qt::Key_Delete));
    FillDown1 = add_item(Edit1, "Fill Down", QKeySequence(Qt::CTRL | Qt::Key_D));
    FillSeries1 = add_item(Edit1, "Fill Series");
    EditWithinCell1 = add_item(Edit1, "Edit Cell", QKeySequence(Qt::Key_F2));
    SelectAll = add_item(Edit1, "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
    InsertRow1 = add_item(Edit1, "Insert Row Above");
    DeleteRow1 = add_item(Edit1, "Delete Row");
    Edit1->addSeparator();
    AddLogicBlock = Edit1->addMenu(tr("Add Logic Block"));
    EditLogicBlock = Edit1->addMenu(tr("Edit Logic Block"));
    DeleteLogicBlock = Edit1->addMenu(tr("Delete Logic Block"));

    SelectMenu = new QMenu(tr("&Select"), this);
    ProfileMenu = new QMenu(tr("&Profile"), this);
    // Both menus get a fixed stock of hidden, checkable items. add_table later gives each table
    // the next free one, with its caption and its index as data.
    for (int i = 0; i < menu_table_items; ++i) {
        for (auto [menu, items] : {std::pair{SelectMenu, &select_items}, std::pair{ProfileMenu, &profile_items}}) {
            QAction* item = menu->addAction(QString());
            item->setCheckable(true);
            item->setVisible(false);
            items->push_back(item);
            // The table index is read when the item is triggered, because add_table stores it only
            // later.
            connect(item, &QAction::triggered, this,
                    [this, item] { run_command([&] { SelectMenuClick(item, item->data().toInt()); }); });
        }
    }

    View1 = new QMenu(tr("&View"), this);
    AsTable1 = add_item(View1, "As Table", QKeySequence(Qt::CTRL | Qt::Key_T));
    AsForm1 = add_item(View1, "As Form", QKeySequence(Qt::CTRL | Qt::Key_M));
    AsTable1->setCheckable(true);
    AsTable1->setChecked(true);
    AsForm1->setCheckable(true);
    // The group is exclusive, so ticking AsTable1 in show_grid_table also takes the tick off
    // AsForm1.
    auto* views = new QActionGroup(this);
    views->addAction(AsTable1);
    views->addAction(AsForm1);
    ShowAllRows2 = add_item(View1, "Show All Rows / Unsort", QKeySequence(Qt::CTRL | Qt::Key_W));
    ShowUsedRows1 = add_item(View1, "Show Used Rows", QKeySequence(Qt::CTRL | Qt::Key_U));
    CollapseAll1 = add_item(View1, "Collapse All");
    GoToRelatedTable1 = add_item(View1, "Go To Related Table", QKeySequence(Qt::CTRL | Qt::Key_G));
    Back1 = add_item(View1, "Back To Previous Table", QKeySequence(Qt::CTRL | Qt::Key_B));
    SortAscending1 = add_item(View1, "Sort Ascending");
    SortDescending1 = add_item(View1, "Sort Descending");
    Filter1 = add_item(View1, "Filter...");
    MoveColumnLeft1 = add_item(View1, "Move Column Left", QKeySequence(Qt::CTRL | Qt::Key_L));
    MoveColumnRight1 = add_item(View1, "Move Column Right", QKeySequence(Qt::CTRL | Qt::Key_R));
    Find1 = add_item(View1, "Find", QKeySequence(Qt::CTRL | Qt::Key_F));
    FindNext1 = add_item(View1, "Find Next", QKeySequence(Qt::Key_F3));
    // The dialog runs the same FindNextClick as the menu and the button, and that method takes its
    // search text from the dialog in each case.
    FindDialog1 = new TFindDialog(this, [this] { run_command([this] { FindNextClick(FindDialog1); }); });

    Check1 = new QMenu(tr("&Check"), this);
    CheckOPLogic2 = add_item(Check1, "Check &OP Logic");
    CheckTables1 = add_item(Check1, "Check &Tables");
    Simulate = add_item(Check1, "Simulate");
    Simulate->setVisible(db->has_simulation());
    ShowCRC1 = add_item(Check1, "Show CRC");

    const auto on = [this](QAction* action, auto body) {
        connect(action, &QAction::triggered, this, [this, body] { run_command(body); });
    };
    // The state is worked out again whenever one of these menus opens, so it does not depend on an
    // earlier change having been reported.
    for (QMenu* menu : {Edit1, SelectMenu})
        connect(menu, &QMenu::aboutToShow, this, [this] { guarded([this] { update_commands(); }); });
    connect(Edit1, &QMenu::aboutToShow, this, [this] { guarded([this] { build_logic_block_menus(); }); });
    on(Undo1, [this] { Undo1Click(); });
    on(Copy1, [this] { clipboard_command(op_copy); });
    on(Cut1, [this] { clipboard_command(op_cut); });
    on(Paste1, [this] { clipboard_command(op_paste); });
    on(Delete1, [this] { clipboard_command(op_delete); });
    on(CopyWithFixedCols, [this] { CopyWithFixedColsClick(); });
    on(FillDown1, [this] { fill_command(false); });
    on(FillSeries1, [this] { fill_command(true); });
    on(EditWithinCell1, [this] { EditWithinCell1Click(); });
    on(SelectAll, [this] { SelectAllClick(); });
    on(InsertRow1, [this] { row_command(&Tbase_table::insert_row); });
    on(DeleteRow1, [this] { row_command(&Tbase_table::delete_row); });
    on(AsTable1, [this] {
        // setChecked emits no clicked signal, so the handler has to be called explicitly after it.
        TableView->setChecked(true);
        TableViewClick();
    });
    on(AsForm1, [this] {
        FormView->setChecked(true);
        FormViewClick(AsForm1);
    });
    on(ShowAllRows2, [this] { row_command(&Tbase_table::show_all_rows); });
    on(ShowUsedRows1, [this] { row_command(&Tbase_table::show_used_rows); });
    on(CollapseAll1, [this] {
        // With a text table grid_table() is null, and the command does nothing.
        if (Tbase_table* table = grid_table())
            table->collapse_rows(-1, false);
    });
    on(GoToRelatedTable1, [this] { GoToRelatedTable1Click(); });
    on(Back1, [this] { Back1Click(Back1); });
    for (auto [action, descending] : {std::pair{SortAscending1, false}, std::pair{SortDescending1, true}}) {
        // The flag is captured by copy, so each of the two actions keeps its own value after the
        // loop has moved on.
        on(action, [this, descending] {
            if (Tbase_table* table = grid_table())
                table->sort_rows(descending);
        });
    }
    on(Filter1, [this] { row_command(&Tbase_table::filter_dialog); });
    on(MoveColumnLeft1, [this] { MoveColumnClick(-1); });
    on(MoveColumnRight1, [this] { MoveColumnClick(1); });
    on(Find1, [this] { FindClick(); });
    on(FindNext1, [this] { FindNextClick(FindNext1); });
    on(CheckOPLogic2, [this] { db->check_op_logic(); });
    on(CheckTables1, [this] { CheckTables1Click(); });
    on(Simulate, [this] { db->simulate(); });
    on(ShowCRC1, [this] { ShowCRC1Click(); });
    // The caption is turned into a QString and the function is moved into the connection, so no
    // handler refers to the list of commands once the loop is over.
    for (Tdocument_command& command : db->check_menu_commands())
        on(add_item(Check1, command.caption.c_str()), std::move(command.run));
    std::vector<Tdocument_command> edit_commands = db->edit_menu_commands();
    // The separator is added only when commands follow, so the menu does not end in a bare line.
    if (!edit_commands.empty())
        Edit1->addSeparator();
    for (Tdocument_command& command : edit_commands) {
        QAction* item = add_item(Edit1, command.caption.c_str());
        // A command that names a window command is listed here and follows its state in
        // apply_command_state; one without is not touched there.
        if (command.enabled_with)
            document_edit_items.emplace_back(item, *command.enabled_with);
        on(item, std::move(command.run));
    }
}

QList<QMenu*> TStdChildf::document_menus() const
{
    return {Edit1, SelectMenu, ProfileMenu, View1, Check1};
}

TTextView* TStdChildf::text_view(const Tbase_table& table) const
{
    // The table is found by its address, so a table of another document gives null, just as a
    // table without a text view does.
    for (int i = 0; i < db->table_count; ++i)
        if (db->tables[static_cast<std::size_t>(i)] == &table)
            return text_views[static_cast<std::size_t>(i)];
    return nullptr;
}

// Enters one table in the window. A table shown in basic mode gets a selector label and an item of
// the Select menu, any other an item of the Profile menu; a text table also gets its view here.
void TStdChildf::add_table(int index)
{
    Tbase_table& table = *db->tables[static_cast<std::size_t>(index)];
    const QString title = to_qstring(table.get_title());
    const QString caption = to_qstring(table.get_menu_caption());
    QAction* item = nullptr;
    if (table.is_shown_in_basic_mode()) {
        // Taken before the label is added, so it is the new label's own position, which also picks
        // its Select item.
        const auto basic = labels.size();
        auto* label = new QLabel(title, TableSel);
        label->setObjectName(title);
        label->move(2, static_cast<int>(basic) * selector_line_pixels + 2);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        label->setFont(font);
        label->adjustSize();
        label->setToolTip(QStringLiteral("Click to select ") + title);
        label->setCursor(Qt::PointingHandCursor);
        // The tag is the table's index, not its place in the selector. If tables 0 and 2 are basic
        // and 1 is not, the second label carries tag 2.
        label->setProperty("tag", index);
        label->installEventFilter(this);
        labels.push_back(label);
        // The new label is counted already: three names need 3 * 14 + 4 = 46 pixels.
        TableSel->setMinimumHeight(static_cast<int>(labels.size()) * selector_line_pixels + 4);
        // When the stock of menu items is used up, the table can still be chosen by its label.
        if (basic < select_items.size())
            item = select_items[basic];
    } else {
        // Items are handed out from the front and made visible on use, so the number of visible
        // ones is the index of the next free one: with two in use, the new table gets item 2.
        const auto profile = static_cast<std::size_t>(
            std::count_if(profile_items.begin(), profile_items.end(), [](QAction* a) { return a->isVisible(); }));
        if (profile < profile_items.size())
            item = profile_items[profile];
    }
    if (item) {
        item->setText(caption);
        item->setData(index);
        item->setVisible(true);
    }
    // Other tables keep a null slot in text_views, and table_switch_request reads that slot to
    // tell text tables from the rest.
    if (table.get_row_count() == 0 && table.text_control) {
        auto* view = new TTextView(this, *table.text_control, [this] { guarded([this] { db->set_modified(true); }); });
        // The table is captured by reference. That holds because the destructor deletes the views
        // before the document.
        view->set_document_history([this, &table] { return undo_text_table_step(table); },
                                   [this] { return redo_text_table_step(); });
        view->setObjectName(title);
        view->hide();
        text_views[static_cast<std::size_t>(index)] = view;
    }
}

// The common test for grid commands: it gives null both when no table is current and when the
// current one is a text table.
Tbase_table* TStdChildf::grid_table() const
{
    Tbase_table* table = db ? db->current_table : nullptr;
    return table && !table->text_control ? table : nullptr;
}

TTextView* TStdChildf::current_text_view() const
{
    // The index counts only while a table is current, so this test has to come before the list is
    // read.
    if (!db || !db->current_table)
        return nullptr;
    return text_views[static_cast<std::size_t>(db->current_table_index)];
}

void TStdChildf::repaint_grid()
{
    // A scroll area draws its contents on the viewport, so that is the widget to update. The call
    // only schedules a repaint, and repeated calls merge into one.
    grid->viewport()->update();
}

// Choosing tables.

void TStdChildf::select_table(const std::string& title, QObject* sender)
{
    // The title is first turned into a table index, then the plan decides whether and how to
    // switch. Leaving the old table is passed in as a function, so that its result, false when the
    // edits are not committed, can count in the plan.
    const Ttable_switch_request request = table_switch_request(title, sender);
    const Ttable_switch plan = plan_table_switch(request, [this] { return leave_current_table(); });
    if (!plan.shows) {
        update_commands();
        return;
    }
    if (plan.clear_undo)
        db->clear_undo();
    // The old table is put away while current_table_index still names it: its text view, its
    // record form and its hold on the shared grid.
    if (Tbase_table* old = db->current_table) {
        if (TTextView* view = text_views[static_cast<std::size_t>(db->current_table_index)])
            view->hide();
        hide_form(db->current_table_index);
        if (plan.enter_back_history)
            back_history.push_back(old);
        old->set_grid(nullptr);
    }

    Tbase_table& table = *db->tables[static_cast<std::size_t>(request.table)];
    // Pointer and index change together, because the other methods use the index to find the view
    // or form of current_table.
    db->current_table = &table;
    db->current_table_index = request.table;
    if (plan.view == Ttable_view::text)
        show_text_table(table);
    else
        show_grid_table(table, plan, sender);
}

Ttable_switch_request TStdChildf::table_switch_request(const std::string& title, QObject* sender) const
{
    Ttable_switch_request request;
    // The first table with this title wins. Without a match the index keeps its default, which the
    // test below takes as not found.
    for (int i = 0; i < db->table_count; ++i) {
        if (db->tables[static_cast<std::size_t>(i)]->get_title() == title) {
            request.table = i;
            break;
        }
    }
    if (request.table >= 0) {
        Tbase_table& table = *db->tables[static_cast<std::size_t>(request.table)];
        request.available = is_table_available(table);
        request.text = text_views[static_cast<std::size_t>(request.table)] != nullptr;
        request.one_row = table.get_row_count() == 1;
    }
    if (db->current_table)
        request.current = db->current_table_index;
    // A null sender means that code asks for the switch, as show_table_position does. Both the
    // Back button and the Back menu item count as going back; any other sender leaves the default.
    if (!sender)
        request.sender = Ttable_switch_sender::none;
    else if (sender == Back1 || sender == Back)
        request.sender = Ttable_switch_sender::back;
    return request;
}

bool TStdChildf::leave_current_table()
{
    // There must be a current table, as the pointer is not tested here.
    Tbase_table& old = *db->current_table;
    // The editor is closed before commit_edits, so the commit does not run with a cell still being
    // edited.
    if (!old.text_control)
        grid->close_editor();
    old.save_column_widths();
    // The flag covers the commit below and is released when the function returns.
    Tscoped_flag selecting(old.selecting);
    return old.commit_edits();
}

void TStdChildf::show_text_table(Tbase_table& table)
{
    // select_table has already moved the index, so this is the new table's view. It is used
    // without a null test, so the plan may choose text only for a table that has one.
    TTextView* view = text_views[static_cast<std::size_t>(db->current_table_index)];
    grid->hide();
    hide_tabs();
    view->show();
    view->update();
    // A window not yet on screen does not take the focus.
    if (isVisible())
        view->setFocus();
    blank_cell_editor_box();
    // Undo does not reach back past a table switch: steps from an earlier visit are dropped.
    view->document()->clearUndoRedoStacks();
    update_table_selector();
    update_caption();
    table.refresh();
    // A negative lock column means that the table cannot be locked. The check box is then hidden
    // and the text is unlocked, whatever text_locked says.
    const bool lockable = table.get_lock_column() >= 0;
    if (lockable) {
        // setChecked emits toggled, which runs LockClick; the guard marks this change as the
        // window's own and not the user's.
        Tscoped_flag guard(lock_guard);
        Lock->setChecked(table.text_locked);
    }
    table.text_control->set_locked(lockable && table.text_locked);
    // The text control gets its lock state first, and then the view is told to follow it.
    view->lock_changed();
    Lock->setVisible(lockable);
    TableView->hide();
    FormView->hide();
    update_commands();
}

void TStdChildf::show_grid_table(Tbase_table& table, const Ttable_switch& plan, QObject* sender)
{
    if (plan.show_all_rows)
        table.show_all_rows();
    // One grid serves all grid tables; select_table has already taken it from the old table.
    table.set_grid(grid);
    table.refresh();
    if (Tcell_editor_box* box = cell_editor_box())
        box->set_enabled(true);
    // A one-row table is edited only in its record form, without the view switch.
    const bool form = plan.view == Ttable_view::form;
    if (form) {
        table.show_in_grid(false);
        // The form edits the single row, so the cursor of the grid, hidden right after, is put on
        // row 1 with its column unchanged.
        grid->move_to(grid->col(), 1);
        grid->hide();
        // Checked before the handler runs, because shown_form() reports a form only while this
        // button is checked.
        FormView->setChecked(true);
        FormViewClick(sender);
    } else {
        TableView->setChecked(true);
        AsTable1->setChecked(true);
        table.show_in_grid(false);
        grid->show();
        grid->setFocus();
    }
    TableView->setVisible(!form);
    FormView->setVisible(!form);
    update_table_selector();
    update_caption();
    Lock->hide();
}

void TStdChildf::select_table_row(Tbase_table& table, int row)
{
    if (!table.is_selectable())
        return;
    // Passing the window as sender makes this an ordinary choice, neither a switch by code (null)
    // nor a step back.
    select_table(table.get_title(), this);
    // The switch may have been refused, so the row is set only if the table really became current.
    // A negative row means that only the table was asked for.
    if (row >= 0 && db->current_table == &table && !table.text_control) {
        table.goto_cell(-1, row, true);
        // The table moved the cursor itself, which the grid passes on to no one.
        update_commands();
    }
}

void TStdChildf::show_table_position(Tbase_table& table, int col, int row, int selection_start, int selection_length)
{
    show();
    // In an MDI area the parent is a frame, which has to be shown, raised and made active as well;
    // without one, show() above is all there is to do.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->show();
        frame->raise();
        if (frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
    }
    if (&table != db->current_table)
        select_table(table.get_title(), nullptr);
    // Read again after the switch, since select_table may have changed it; it can still be null.
    Tbase_table* current = db->current_table;
    if (!current)
        return;
    // A table without rows, such as a text table, has no cell to go to.
    if (current->get_row_count() > 0) {
        current->goto_cell(col, row, true);
        update_commands();
    }
    // A negative start or length means that there is no text to mark, so showing the position was
    // the whole job.
    if (selection_start < 0 || selection_length < 0)
        return;
    // The marked text lies in the text control for a text table, and otherwise in the cell editor
    // opened at the cell reached above.
    if (TTextView* view = current_text_view()) {
        current->text_control->select(selection_start, selection_length);
        view->setFocus();
        return;
    }
    grid->edit_cell_text(selection_start, selection_length, true);
}

void TStdChildf::SelectMenuClick(QObject* sender, int tag)
{
    // Only menu items and selector labels can choose a table here.
    if (!qobject_cast<QAction*>(sender) && !qobject_cast<QLabel*>(sender))
        return;
    // The field that has the focus gets its focus-out event now, while the old table is still
    // current.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (tag < 0 || tag >= db->table_count)
        return;
    // A row of -1 selects the table without asking for a row.
    select_table_row(*db->tables[static_cast<std::size_t>(tag)], -1);
}

void TStdChildf::Back1Click(QObject* sender)
{
    if (back_history.empty())
        return;
    // The entry is taken off before the switch. With A and B in the list, B is removed and shown,
    // and A is left for the next step back.
    Tbase_table* table = back_history.back();
    back_history.pop_back();
    select_table(table->get_title(), sender);
}

// Caption, selector, menus.

void TStdChildf::update_caption()
{
    if (!db)
        return;
    const Tcaption_texts texts = document_caption(*db);
    if (db->current_table)
        TableLabel->setText(to_qstring(db->current_table->get_title()));
    setWindowTitle(to_qstring(texts.caption));
    host.set_status_text(texts.status);
    // The document tells of every change here: the commands follow it.
    update_commands();
}

void TStdChildf::style_label(QLabel* label)
{
    const int tag = label->property("tag").toInt();
    Tbase_table& table = *db->tables[static_cast<std::size_t>(tag)];
    // The current name is recognised by its title, while the tag leads to the table itself.
    const bool current = db->current_table && label->text() == to_qstring(db->current_table->get_title());
    const bool hovered = label == hovered_label;
    QFont font = label->font();
    font.setBold(current || hovered);
    // The current name is white on blue, without underline or hint; the others are blue, and
    // underlined only if they can be selected.
    if (current) {
        label->setEnabled(true);
        font.setUnderline(false);
        label->setStyleSheet(QStringLiteral("QLabel { color: white; background: blue; }"));
        label->setToolTip(QString());
    } else {
        const bool selectable = table.is_selectable();
        label->setEnabled(selectable);
        font.setUnderline(selectable);
        label->setStyleSheet(QStringLiteral("QLabel { color: blue; background: transparent; }"));
        label->setToolTip(selectable ? QStringLiteral("Click to select ") + label->text() : QString());
    }
    label->setFont(font);
    // Bold text is wider, so the label is sized again after each change of font.
    label->adjustSize();
}

void TStdChildf::update_table_selector()
{
    if (!db || !db->current_table)
        return;
    for (QLabel* label : labels) {
        style_label(label);
        // With margins of 0 the selector scrolls only as far as it takes to show the current name.
        if (label->property("tag").toInt() == db->current_table_index)
            TableSelScroll->ensureWidgetVisible(label, 0, 0);
    }
    for (QAction* item : profile_items) {
        // A hidden item has no index yet, and its empty data would read as 0, that is, as the
        // first table.
        if (!item->isVisible())
            continue;
        Tbase_table& table = *db->tables[static_cast<std::size_t>(item->data().toInt())];
        item->setEnabled(is_table_available(table));
    }
}

// The flag is kept in table_commands, so later updates pass it on too, not only the one made here.
void TStdChildf::enable_command(Twindow_command command, bool enabled)
{
    table_commands[static_cast<std::size_t>(command)] = enabled;
    update_commands();
}

void TStdChildf::update_commands()
{
    if (!db)
        return;
    // Gathers what the window shows and leaves the decision to window_command_state; the menus and
    // buttons are changed only in apply_command_state.
    Twindow_shown now;
    // Without a grid table the row is -1, since the grid's own cursor then says nothing about the
    // current table.
    now.grid_row = grid_table() ? grid->row() : -1;
    now.grid_rows = grid->row_count();
    now.text_view = current_text_view() != nullptr;
    now.form = shown_form() != nullptr;
    now.can_go_back = !back_history.empty();
    now.table_commands = table_commands;
    apply_command_state(window_command_state(*db, now));
}

void TStdChildf::apply_command_state(const Twindow_command_state& state)
{
    for (const auto* items : {&select_items, &profile_items})
        for (QAction* item : *items)
            item->setChecked(item->isVisible() && item->data().toInt() == state.checked_table);
    for (QAction* item : select_items)
        if (item->isVisible())
            item->setEnabled(state.selectable[static_cast<std::size_t>(item->data().toInt())]);
    ProfileMenu->setEnabled(state.profiles);
    Back1->setEnabled(state.back);
    Back->setEnabled(state.back);
    Next->setEnabled(state.next);
    Previous->setEnabled(state.previous);
    Undo1->setText(to_qstring(state.undo_caption));
    Undo1->setEnabled(state.undo);
    const auto command = [&state](Twindow_command c) { return state.table_commands[static_cast<std::size_t>(c)]; };
    InsertRow1->setEnabled(command(Twindow_command::insert_row));
    DeleteRow1->setEnabled(command(Twindow_command::delete_row));
    FillDown1->setEnabled(command(Twindow_command::fill_down));
    FillSeries1->setEnabled(command(Twindow_command::fill_series));
    for (const auto& [item, enabled_with] : document_edit_items)
        item->setEnabled(command(enabled_with));
    AsTable1->setEnabled(state.switch_view);
    AsForm1->setEnabled(state.switch_view);
    for (QAction* item : {Find1, FindNext1})
        item->setEnabled(state.find);
    for (QPushButton* button : {Find, FindNext})
        button->setEnabled(state.find);
}

// Activation and closing.

void TStdChildf::FormActivate()
{
    // Set before the test below, so the current document follows the active window even when the
    // rest is skipped.
    set_current_db(db.get());
    // If the active window has been dealt with already, the focus and the edit box stay as they
    // are.
    if (host.active_document_window() == last_activated_window)
        return;
    last_activated_window = this;
    update_caption();
    // Each view treats the shared edit box differently: a text view blanks it, a form mirrors its
    // focused field in it, and the grid runs its cell handler again for the cell under the cursor.
    if (TTextView* view = current_text_view()) {
        view->setFocus();
        blank_cell_editor_box();
    } else if (TRecordForm* form = shown_form()) {
        if (Tcell_editor_box* box = cell_editor_box())
            box->set_enabled(true);
        form->mirror_focused_field();
    } else if (grid_table()) {
        if (Tcell_editor_box* box = cell_editor_box())
            box->set_enabled(true);
        DrawGrid1SelectCell(grid->col(), grid->row());
    }
    host.select_tab(this);
}

void TStdChildf::clear_back_history()
{
    back_history.clear();
    update_commands();
}

void TStdChildf::closeEvent(QCloseEvent* event)
{
    // Stays false unless the block below runs to its last line, so a failure on the way keeps the
    // window open.
    bool may_close = false;
    guarded([&] {
        if (grid_table())
            grid->close_editor();
        may_close = may_close_document(*db);
    });
    if (!may_close) {
        event->ignore();
        return;
    }
    host.remove_tab(this);
    // Only a window that really closes gets here; a refused close leaves its tab and the current
    // document alone.
    set_current_db(nullptr);
    event->accept();
}

// Sub-table tabs.

bool TStdChildf::tabs_shown() const
{
    // isHidden() tells whether the bar itself was hidden, so the answer holds even while the whole
    // window is off screen, when isVisible() would be false.
    return !TabControl1->isHidden();
}

void TStdChildf::hide_tabs()
{
    TabControl1->hide();
}

std::vector<std::string> TStdChildf::tab_captions() const
{
    std::vector<std::string> captions;
    for (int i = 0; i < TabControl1->count(); ++i)
        captions.push_back(from_qstring(TabControl1->tabText(i)));
    return captions;
}

void TStdChildf::set_tabs(const std::vector<std::string>& captions)
{
    // Removing and adding tabs emits currentChanged, which would lead through TabControl1Change to
    // the table's set_tab; the signals stay blocked until this returns.
    const QSignalBlocker quiet(TabControl1);
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    Tbase_table* table = db->current_table;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const int tab = TabControl1->addTab(to_qstring(captions[i]));
        if (table)
            TabControl1->setTabToolTip(tab, to_qstring(table->get_tab_hint(tab)));
    }
    TabControl1->show();
}

void TStdChildf::select_tab(int tab)
{
    // Blocked so that a tab chosen by code only moves the bar and does not call set_tab on the
    // table.
    const QSignalBlocker quiet(TabControl1);
    TabControl1->setCurrentIndex(tab);
}

void TStdChildf::set_tab_width(int width)
{
    // Each call replaces the bar's earlier style sheet; a width of 80 gives "min-width: 80px".
    TabControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(width));
}

void TStdChildf::TabControl1Change(int index)
{
    // Qt reports index -1 when the bar has no current tab, and there is then nothing to pass on.
    if (Tbase_table* table = grid_table(); table && index >= 0)
        table->set_tab(index, true);
}

// The record form view.

TRecordForm* TStdChildf::record_form(const Tbase_table& table) const
{
    // Null means either that the table is not in this document or that its form has not been
    // built, which happens when it is first shown.
    for (int i = 0; i < db->table_count; ++i)
        if (db->tables[static_cast<std::size_t>(i)] == &table)
            return forms[static_cast<std::size_t>(i)];
    return nullptr;
}

TRecordForm* TStdChildf::shown_form() const
{
    // The grid table is tested as well because show_text_table hides FormView without unchecking
    // it.
    if (!db || !grid_table() || !FormView->isChecked())
        return nullptr;
    return forms[static_cast<std::size_t>(db->current_table_index)];
}

void TStdChildf::hide_form(int table_index)
{
    if (table_index < 0 || table_index >= static_cast<int>(forms.size()))
        return;
    if (TRecordForm* form = forms[static_cast<std::size_t>(table_index)]) {
        form->forget_mirrored();
        form->hide();
    }
}

void TStdChildf::build_form_view(Tbase_table& table, QObject* sender)
{
    // A reference into the list, so a form made below is kept and used again on later visits. The
    // table passed in has to be the current one, whose index is used here.
    TRecordForm*& form = forms[static_cast<std::size_t>(db->current_table_index)];
    grid->hide();
    if (!form) {
        // The form gets the grid's parent and column, and so fills the place of the grid hidden
        // above.
        form = new TRecordForm(grid->parentWidget(), *this, table, host);
        views_layout->addWidget(form, 1);
        form->on_changed = [this] { update_commands(); };
    }
    form->show();
    // The cast gives null when the sender is no widget, as with the AsForm1 action, so refresh has
    // to take null as well.
    form->refresh(qobject_cast<QWidget*>(sender));
    form->focus_column(form_focus_column(table));
}

bool TStdChildf::is_form_view_shown() const
{
    // Tells only how the switch is set; shown_form() also asks for a grid table and a form already
    // built.
    return FormView->isChecked();
}

void TStdChildf::refresh_form_view()
{
    TRecordForm* form = shown_form();
    if (!form)
        return;
    // Laying the table out shows its grid; the form stays in front.
    grid->hide();
    form->show();
    form->refresh();
}

void TStdChildf::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window built hidden could not focus its form's field then.
    guarded([this] {
        if (TRecordForm* form = shown_form()) {
            form->refresh();
            form->focus_column(form_focus_column(form->table()));
        }
    });
}

void TStdChildf::focus_form_field(int col)
{
    if (TRecordForm* form = shown_form())
        form->focus_column(col);
}

// The grid's pop-up menu starts a search as Find does.
void TStdChildf::open_find_dialog()
{
    FindClick();
}

}  // namespace zk46
