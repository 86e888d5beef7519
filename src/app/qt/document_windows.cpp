/*
 * Connects document windows to the main form: its tabs, status bar, menus and shared edit box.
 * install_document_windows() builds the helper objects, puts them into the program-wide slots and
 * remembers what was there; uninstall_document_windows() undoes this in an order that keeps
 * objects alive while others use them. In between, open_document_window() makes a window for a
 * document, and the connections send activation and edits to the current child. The state lives in
 * installed, which is null when nothing is installed.
 */
#include "app/qt/document_windows.h"

#include "table/db_types.h"
#include "app/main_form.h"
#include "import/import_spreadsheet_form.h"
#include "import/logic_block_menus.h"
#include "platform/exception.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "platform/qt/qt_cell_editor_box.h"
#include "table/base_table.h"
#include "table/gendb.h"
#include "util/folders.h"
#include "views/std_child_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace zk46 {

namespace {

// Gives document windows the parts of the main form they use. It holds a plain reference, so the
// form must outlive it.
class main_form_host final : public Tdocument_host {
public:
    explicit main_form_host(TMainForm& form) : main(form) {}

    void set_status_text(const std::string& text) override { main.statusBar()->showMessage(to_qstring(text)); }
    void select_tab(QWidget* window) override { main.select_tab(window); }
    void remove_tab(QWidget* window) override { main.remove_tab(window); }
    [[nodiscard]] QLineEdit* edit_box() const override { return main.EditBox; }
    [[nodiscard]] QWidget* active_document_window() const override
    {
        // currentSubWindow() still answers while another application has the focus, when
        // activeSubWindow() can be null.
        QMdiSubWindow* frame = main.mdi_area()->currentSubWindow();
        return frame ? frame->widget() : nullptr;
    }
    void show_status_hint(const std::string& text) override { main.show_status_hint(text); }
    void set_hint_at_cursor(bool on) override { main.hint_at_cursor = on; }

private:
    TMainForm& main;
};

// Null both without a frame and when the frame holds another kind of window, so callers need a
// single test.
TStdChildf* child_of(const QMdiSubWindow* frame)
{
    return frame ? qobject_cast<TStdChildf*>(frame->widget()) : nullptr;
}

TStdChildf* active_child(const TMainForm& main)
{
    return child_of(main.mdi_area()->currentSubWindow());
}

// Keys typed into the shared edit box pass the current column's key filter.
class edit_box_keys final : public QObject {
public:
    explicit edit_box_keys(TMainForm& form) : main(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        TStdChildf* child = active_child(main);
        // Only single printable ASCII characters are filtered. Arrows, control keys and accented
        // letters go to the edit box untouched, as false means here.
        if (!child || typed.size() != 1 || typed[0].unicode() < 0x20 || typed[0].unicode() >= 0x7F)
            return false;
        const char key = static_cast<char>(typed[0].unicode());
        // Starts as the typed key, so if the filter fails inside guarded the key passes unchanged.
        char filtered = key;
        guarded([&] { filtered = child->filter_edit_box_key(key); });
        if (filtered == key)
            return false;
        // A replaced key is inserted by hand and the original swallowed: if the filter turns 'a'
        // into 'A', only 'A' appears. A result of 0 drops the key.
        if (filtered != 0)
            main.EditBox->insert(QString(QChar(filtered)));
        return true;
    }

private:
    TMainForm& main;
};

// What one installation made and what it displaced. The previous_ pointers are not owned; they go
// back into their slots on uninstall.
struct installed_windows {
    TMainForm* main = nullptr;
    std::unique_ptr<main_form_host> host;
    std::unique_ptr<qt_cell_editor_box> box;
    Tcell_editor_box* previous_box = nullptr;
    // The logic-block definitions are installed data.
    Tlogic_block_generator logic_blocks{installed_data_dir()};
    Tlogic_block_service* previous_logic_blocks = nullptr;
    std::unique_ptr<Timport_spreadsheet_dialog> import_dialog;
    Tphasing_import_dialog* previous_import_dialog = nullptr;
    // The edit box is its QObject parent, but uninstalling deletes it earlier.
    edit_box_keys* keys = nullptr;
    QMetaObject::Connection activated;
    QMetaObject::Connection edited;
};

std::unique_ptr<installed_windows> installed;

}  // namespace

Twindow_view* open_document_window(std::unique_ptr<Tgendb> document)
{
    // Uninstalling leaves the window factories registered, so this can be called with nothing
    // installed.
    if (!installed)
        throw Exception("There is no main window to open the document in");
    // Taken before the move, which empties the pointer but leaves the document where it is.
    Tgendb& db = *document;
    // Laid out once with what the document holds, and hidden: the main
    // window puts it in its frame and shows it.
    auto* child = new TStdChildf(*installed->host, std::move(document));
    child->Label1->setText(to_qstring(db.type_name));
    // tables[0] exists only in a document that has tables.
    if (db.table_count > 0)
        child->select_table_row(*db.tables[0], -1);
    return child;
}

void install_document_windows(TMainForm& main_form)
{
    // A second install first undoes the earlier one; otherwise the previous_ pointers would name
    // our own objects, which are about to be freed.
    uninstall_document_windows();
    auto state = std::make_unique<installed_windows>();
    state->main = &main_form;
    state->host = std::make_unique<main_form_host>(main_form);
    state->box = std::make_unique<qt_cell_editor_box>(*main_form.EditBox);
    state->previous_box = cell_editor_box.install(state->box.get());
    state->previous_logic_blocks = logic_block_service.install(&state->logic_blocks);
    state->import_dialog = std::make_unique<Timport_spreadsheet_dialog>(main_form);
    state->previous_import_dialog = phasing_import_dialog.install(state->import_dialog.get());
    state->keys = new edit_box_keys(main_form);
    state->keys->setParent(main_form.EditBox);
    main_form.EditBox->installEventFilter(state->keys);
    state->activated = QObject::connect(main_form.mdi_area(), &QMdiArea::subWindowActivated, &main_form,
                                        [&main_form](QMdiSubWindow* frame) {
        // Qt also sends a null frame when no window is active. The menus are then emptied, as they
        // are for a window that is not a TStdChildf.
        TStdChildf* child = child_of(frame);
        main_form.set_document_menus(child ? child->document_menus() : QList<QMenu*>());
        if (child)
            guarded([child] { child->FormActivate(); });
    });
    // textEdited fires for the user's edits and not for setText(), so filling the box from code
    // does not count as a change to the document.
    state->edited = QObject::connect(main_form.EditBox, &QLineEdit::textEdited, &main_form, [&main_form] {
        if (TStdChildf* child = active_child(main_form))
            guarded([child] { child->edit_box_changed(); });
    });
    // Only the pointer moves, so the addresses already handed to the slots stay valid. It is set
    // before the factories below, as open_document_window() needs it.
    installed = std::move(state);
    // A type that brings its own window keeps it.
    for (int i = 0; i < db_types.count; ++i)
        if (!db_types.entries[static_cast<std::size_t>(i)].window_factory)
            set_window_factory(i, open_document_window);
}

void uninstall_document_windows()
{
    if (!installed)
        return;
    // The windows hold on to the host: they go first.
    for (QMdiSubWindow* frame : installed->main->mdi_area()->subWindowList())
        delete frame;
    // The receiver of both connections is the main form, which lives on, so they would not end by
    // themselves.
    QObject::disconnect(installed->activated);
    QObject::disconnect(installed->edited);
    // Qt drops a deleted object from the event filters of the edit box.
    delete installed->keys;
    // The three slots get their former contents back before reset() frees the objects they point
    // to.
    cell_editor_box.install(installed->previous_box);
    logic_block_service.install(installed->previous_logic_blocks);
    phasing_import_dialog.install(installed->previous_import_dialog);
    installed.reset();
}

}  // namespace zk46
