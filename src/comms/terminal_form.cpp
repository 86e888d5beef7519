/*
 * Builds the terminal window and passes events between its widgets and a session it refers to but
 * does not own. Clicks, menu picks and the poll timer call the session, after which the screen is
 * redrawn or update_controls reads captions and enabled states back. In the other direction the
 * session drives the window through the small view object: it refreshes controls, starts or stops
 * polling and brings the window up. The view must be set after the widgets exist and cleared
 * before they go, because its calls use them directly.
 */
#include "comms/terminal_form.h"

#include "comms/terminal_options_form.h"
#include "comms/terminal_print.h"
#include "comms/terminal_screen_widget.h"
#include "comms/terminal_session.h"
#include "platform/clipboard.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"
#include "platform/settings.h"
#include "print/print_job.h"
#include "table/db_types.h"
#include "table/gendb.h"
#include "util/help.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zk46 {

TTerminalf* Terminalf = nullptr;

namespace {

// Handed to both the restore in the constructor and the save in the destructor; the two must agree
// or the window forgets its place.
constexpr std::string_view placement_prefix = "TermForm";
constexpr int panel_height = 47;

}  // namespace

class TTerminalf::view final : public Tterminal_view {
public:
    explicit view(TTerminalf& window) : form(window) {}
    void update_controls() override { form.update_controls(); }
    void set_polling(bool on) override
    {
        if (!on) {
            if (form.poll_timer)
                form.poll_timer->stop();
            return;
        }
        if (!form.poll_timer) {
            // Made on first use and kept for later starts. The form is its parent, so Qt deletes
            // it, and also the context of the connection, so no timeout reaches a destroyed form.
            form.poll_timer = new QTimer(&form);
            form.poll_timer->setInterval(poll_interval_ms);
            QObject::connect(form.poll_timer, &QTimer::timeout, &form, [this] { form.poll_port(); });
        }
        form.poll_timer->start();
    }
    void show_window() override
    {
        // On a window already visible show changes nothing, while raise and activateWindow still
        // bring it forward.
        form.show();
        form.raise();
        form.activateWindow();
        emit form.terminal_shown();
    }

private:
    TTerminalf& form;
};

TTerminalf::TTerminalf(QWidget* parent) : TTerminalf(terminal_session(), parent) {}

TTerminalf::TTerminalf(Tterminal_session& terminal, QWidget* parent)
    : QWidget(parent, Qt::Window), session(terminal), session_view(std::make_unique<view>(*this))
{
    setObjectName(QStringLiteral("Terminalf"));
    resize(688, 566);
    build();
    // The dialog's constructor loads the stored options into session.options(), so the session has
    // its key strings and colours even if the dialog is never opened.
    options = new TOptionsForm(session.options(), this);
    options->on_colours_changed = [this] { repaint_screen(); };
    // Must come after build: from here the session may call update_controls, which dereferences
    // the widgets and menu actions without null checks.
    session.set_view(session_view.get());
    session.screen().clear_buffer();
    update_controls();
    restore_form_placement(*this, placement_prefix, false);
}

TTerminalf::~TTerminalf()
{
    // The session was given a raw pointer to the view and can outlive this window, so the pointer
    // is cleared first, while the view and the widgets still exist.
    session.set_view(nullptr);
    guarded([this] { save_form_placement(*this, placement_prefix); });
}

// Runs once, from the constructor. The widgets get Qt parents, directly or through the layouts, so
// the raw pointer members own nothing and must not be deleted by hand.
void TTerminalf::build()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(panel_height);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    // Makes one panel button. NoFocus keeps a click from taking the keyboard away from the
    // terminal screen. The connection copies handler, so it stays usable after build has returned.
    auto push = [this, panel, row](const char* name, const char* caption, const char* hint, auto handler) {
        auto* b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded([&] { handler(); }); });
        row->addWidget(b);
        return b;
    };
    PortSel = push("PortSel", "Select &Port", "Select Comms Port (or Telnet)", [this] { PortSelClick(); });
    PortLabel = new QLineEdit(panel);
    PortLabel->setObjectName(QStringLiteral("PortLabel"));
    PortLabel->setReadOnly(true);
    PortLabel->setFocusPolicy(Qt::NoFocus);
    PortLabel->setMinimumWidth(110);
    row->addWidget(PortLabel);
    AutoSend = new QCheckBox(QStringLiteral("A&uto Navigate"), panel);
    AutoSend->setObjectName(QStringLiteral("AutoSend"));
    AutoSend->setChecked(true);
    AutoSend->setFocusPolicy(Qt::NoFocus);
    row->addWidget(AutoSend);
    XOff = new QCheckBox(QStringLiteral("&XOff"), panel);
    XOff->setObjectName(QStringLiteral("XOff"));
    XOff->setChecked(true);
    XOff->setFocusPolicy(Qt::NoFocus);
    // clicked fires for the user's clicks, not for setChecked, so the initial tick above is not
    // sent to the session.
    connect(XOff, &QCheckBox::clicked, this, [this](bool ticked) {
        guarded([&] {
            focus_keyboard_sink();
            session.set_xoff(ticked);
        });
    });
    row->addWidget(XOff);
    AutoStatus = new QLineEdit(panel);
    AutoStatus->setObjectName(QStringLiteral("AutoStatus"));
    AutoStatus->setReadOnly(true);
    AutoStatus->setFrame(false);
    AutoStatus->setFocusPolicy(Qt::NoFocus);
    AutoStatus->setBackgroundRole(QPalette::Button);
    AutoStatus->setMinimumWidth(110);
    row->addWidget(AutoStatus, 1);
    Capture = push("Capture", "C&apture\nDatabase", "Capture the database from the connected panel", [this] {
        focus_keyboard_sink();
        session.capture_db_click();
    });
    SendDB = push("SendDB", "&Send\nDatabase", "Send configuration to the connected panel", [this] {
        focus_keyboard_sink();
        session.send_db_click();
    });
    Close1 = push("Close1", "&Close", "Close this window", [this] { close(); });
    Return = push("Return", "&Return", "Return to Corvantis, leaving this window open",
                  [this] { emit return_requested(); });
    Menu = push("Menu", "&Menu", "Clipboard, Print, Capture/Send, Baud rate, Options", [this] {
        focus_keyboard_sink();
        show_popup(Menu->mapToGlobal(Menu->rect().bottomLeft()));
    });
    Help = push("Help", "&Help", "", [this] { HelpClick(); });

    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    screen = new TTerminalScreenWidget(session, *ScrollBar1, this);
    screen->on_help = [this] { HelpClick(); };
    screen->on_popup = [this](QPoint global) { show_popup(global); };
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
        guarded([&] {
            // The view top has to move before show_changes, so that the widget draws for the new
            // position.
            session.screen().set_view_top(value);
            screen->show_changes();
            focus_keyboard_sink();
        });
    });
    screen->sync_scroll_bar();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(screen, 1);
    body->addWidget(ScrollBar1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addLayout(body, 1);

    build_popup_menu();
}

// Fills the one popup that both the Menu button and the screen widget open. Items whose state
// changes later are kept in members for update_controls and show_popup.
void TTerminalf::build_popup_menu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [handler] { guarded([&] { handler(); }); });
        return action;
    };
    item(PopupMenu1, "Clear1", "C&lear", [this] { ClearScreen(); });
    CopySelection = item(PopupMenu1, "CopySelection", "&Copy Selection", [this] { CopySelectionClick(); });
    CopySelection->setStatusTip(QStringLiteral("Copies the selection and puts it on the Clipboard"));
    item(PopupMenu1, "CopyScr", "C&opy Screen", [this] { CopyScreen(); });
    item(PopupMenu1, "CopyAll", "Co&py Screen + ScrollBack", [this] { CopyAllClick(); });
    item(PopupMenu1, "CopyVisibleArea1", "Cop&y Visible Area", [this] { CopyVisibleArea1Click(); });
    item(PopupMenu1, "Paste1", "Paste", [this] { Paste1Click(); });
    PrintScreen1 = item(PopupMenu1, "PrintScreen1", "P&rint Screen",
                        [this] { PrintScreen1Click(terminal_print_rows::screen); });
    PrintVisibleArea1 = item(PopupMenu1, "PrintVisibleArea1", "Pr&int Visible Area",
                             [this] { PrintScreen1Click(terminal_print_rows::visible_area); });
    SendFile1 = item(PopupMenu1, "SendFile1", "&Send File", [this] {
        focus_keyboard_sink();
        session.send_file_click();
    });
    CaptureFile1 = item(PopupMenu1, "CaptureFile1", "C&apture to File", [this] {
        focus_keyboard_sink();
        session.capture_file_click();
    });
    ChangeBaudRate = PopupMenu1->addMenu(QStringLiteral("&Baud Rate"));
    ChangeBaudRate->setObjectName(QStringLiteral("ChangeBaudRate"));
    auto* rates = new QActionGroup(this);
    for (const int rate : terminal_baud_rates) {
        QAction* action = item(ChangeBaudRate, "", std::to_string(rate).c_str(), [this, rate] { ChangeBaud(rate); });
        // The trailing 1 is joined on separately, since arg would read %11 as place marker eleven.
        // A rate of 9600 gives N96001, which replaces the empty name passed to item.
        action->setObjectName(QStringLiteral("N%1").arg(rate) + QStringLiteral("1"));
        action->setCheckable(true);
        action->setData(rate);
        rates->addAction(action);
    }
    item(PopupMenu1, "Options", "Options", [this] { OptionsClick(); });
    HexMode = item(PopupMenu1, "HexMode", "Display Rxd chars in Hexadecimal", [this] { HexModeClick(); });
    HexMode->setCheckable(true);
}

// Brings the state that update_controls leaves alone up to date just before opening. popup returns
// at once, so a chosen item runs its handler later, from the event loop.
void TTerminalf::show_popup(QPoint global)
{
    // PopupMenu1Popup: the rate in use is ticked, Copy Selection needs a selection.
    const Tterminal_controls c = session.controls();
    for (QAction* action : ChangeBaudRate->actions())
        action->setChecked(action->data().toInt() == c.checked_baud);
    CopySelection->setEnabled(session.screen().selection().selecting);
    PopupMenu1->popup(global);
}

void TTerminalf::focus_keyboard_sink()
{
    screen->setFocus();
}

void TTerminalf::repaint_screen()
{
    session.screen().request_repaint();
    screen->show_changes();
}

// Reads one snapshot of the session's state and sets the controls from it, so it can be repeated
// at will. Handlers here call it after session actions, and the session calls it through the view.
// The XOff and HexMode ticks are not refreshed here.
void TTerminalf::update_controls()
{
    const Tterminal_controls c = session.controls();
    setWindowTitle(to_qstring(c.caption));
    PortLabel->setText(to_qstring(session.port_label()));
    AutoSend->setEnabled(c.auto_send_enabled);
    SendDB->setEnabled(c.send_db_enabled);
    SendDB->setToolTip(to_qstring(c.send_db_hint));
    Capture->setEnabled(c.capture_db_enabled);
    Close1->setEnabled(c.close_enabled);
    Return->setEnabled(c.return_enabled);
    SendFile1->setEnabled(c.send_file_enabled);
    SendFile1->setText(to_qstring(c.send_file_caption));
    CaptureFile1->setEnabled(c.capture_file_enabled);
    CaptureFile1->setText(to_qstring(c.capture_file_caption));
    ChangeBaudRate->setEnabled(c.baud_enabled);
    AutoStatus->setText(to_qstring(session.status_text()));
}

void TTerminalf::open_terminal(int baud)
{
    session.open_terminal(baud);
    screen->show_changes();
    update_controls();
}

std::string TTerminalf::current_port_name() const
{
    return session.current_port_name();
}

void TTerminalf::close_removed_port()
{
    session.close_removed_port();
    update_controls();
}

// The session goes first so that what it puts on the screen is drawn in the same step. If it
// throws, drawing waits for a later step.
void TTerminalf::poll_port()
{
    guarded([this] {
        session.poll_port();
        screen->show_changes();
    });
}

void TTerminalf::PortSelClick()
{
    QMenu port_popup(this);
    port_popup.setObjectName(QStringLiteral("port_popup"));
    for (const std::string& name : session.port_menu_items()) {
        QAction* action = port_popup.addAction(to_qstring(name));
        action->setCheckable(true);
        action->setChecked(name == session.port_label());
    }
    // exec blocks until the menu closes and gives null when it is dismissed, which leaves the port
    // as it is. The menu is a local, so the chosen text must be read before this method returns.
    if (QAction* chosen = port_popup.exec(PortSel->mapToGlobal(PortSel->rect().bottomLeft())))
        CommPortSelect(chosen->text());
}

void TTerminalf::CommPortSelect(const QString& item)
{
    focus_keyboard_sink();
    session.select_port(from_qstring(item));
    update_controls();
}

// A click ticks the menu item at once; show_popup sets the ticks again from the session's own
// rate, so a rate not taken up does not stay marked.
void TTerminalf::ChangeBaud(int baud)
{
    session.change_baud(baud);
    update_controls();
}

void TTerminalf::CopySelectionClick()
{
    clipboard().put({}, session.screen().copy_selection());
}

void TTerminalf::CopyScreen()
{
    clipboard().put({}, session.screen().copy_screen());
}

void TTerminalf::CopyAllClick()
{
    clipboard().put({}, session.screen().copy_all());
}

void TTerminalf::CopyVisibleArea1Click()
{
    clipboard().put({}, session.screen().copy_visible_area());
}

void TTerminalf::Paste1Click()
{
    session.paste();
}

void TTerminalf::PrintScreen1Click(terminal_print_rows rows)
{
    print_terminal(print_job, session.screen(), rows);
}

void TTerminalf::ClearScreen()
{
    session.screen().clear_buffer();
    screen->show_changes();
}

// The database picks the help when terminal_db is set; otherwise the general page for this window
// is shown. The Help button and the screen widget's on_help both end here.
void TTerminalf::HelpClick()
{
    focus_keyboard_sink();
    if (terminal_db)
        terminal_db->show_terminal_help();
    else
        show_help(terminal_window_help);
}

void TTerminalf::OptionsClick()
{
    // Blocks until the dialog closes. The dialog edits the session's options while it is open, so
    // the repaint follows whichever button ended it.
    options->exec();
    repaint_screen();
}

void TTerminalf::HexModeClick()
{
    // The item is checkable, so Qt has already flipped its tick by the time triggered arrives, and
    // isChecked is the new mode.
    session.screen().set_hex_mode(HexMode->isChecked());
}

// Order matters: the session may refuse, then it is closed, then the controls and the listeners of
// terminal_closed are told. After an accepted close Qt hides the window, so hideEvent calls
// session.hidden after session.close.
void TTerminalf::closeEvent(QCloseEvent* event)
{
    if (!session.can_close()) {
        event->ignore();  // refused without a message while a send or capture runs
        return;
    }
    guarded([this] { session.close(); });
    update_controls();
    emit terminal_closed();
    QWidget::closeEvent(event);
}

void TTerminalf::hideEvent(QHideEvent* event)
{
    // Minimising hides the window too; only a real hide lets the document go.
    if (!event->spontaneous())
        guarded([this] { session.hidden(); });
    QWidget::hideEvent(event);
}

void TTerminalf::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focus_keyboard_sink();
}

void TTerminalf::changeEvent(QEvent* event)
{
    // ActivationChange comes for both gaining and losing the foreground; only gaining it moves the
    // focus and refreshes the controls.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] {
            focus_keyboard_sink();
            update_controls();
        });
    QWidget::changeEvent(event);
}

}  // namespace zk46
