// The main window's terminal commands: the Terminal Window menu, the tool
// button and the Window > Terminal item.
#include "app/main_form.h"

#include "comms/terminal_form.h"
#include "platform/qt/guarded.h"
#include "table/db_types.h"
#include "table/gendb.h"

#include <QMenu>
#include <QToolButton>

#include <array>

namespace zk46 {
namespace {

struct terminal_rate_row {
    const char* caption;
    int baud;  // -1: the panel's USB serial port
};

// Menu order, top to bottom. The array size must match the rows: a missing row would be filled
// with a null caption and baud 0.
constexpr std::array<terminal_rate_row, 8> terminal_rate_rows = {{
    {"USB (ZK46)", -1},
    {"1200(RM88 with PXRU after startup)", 1200},
    {"2400(KModem)", 2400},
    {"9600(TQ5531,RM88,HN2700,KDL,RNOD,G8100)", 9600},
    {"19200(TQ3,TQP,TQ Loop Tester)", 19200},
    {"38400(ZUD,XVQ)", 38400},
    {"57600", 57600},
    {"115200 (Moxa Switch)", 115200},
}};

}  // namespace

void TMainForm::build_terminal_menu()
{
    TermCurrentDefault = TerminalWindow1->addAction(tr("Current / Default"));
    TermCurrentDefault->setObjectName(QStringLiteral("TermCurrentDefault"));
    connect(TermCurrentDefault, &QAction::triggered, this, [this] { guarded([this] { TermCurrentDefaultClick(); }); });
    for (const terminal_rate_row& row : terminal_rate_rows) {
        QAction* item = TerminalWindow1->addAction(QString::fromLatin1(row.caption));
        // Copied for the lambda, which runs long after this loop has ended.
        const int baud = row.baud;
        connect(item, &QAction::triggered, this, [this, baud] { guarded([this, baud] { open_terminal(baud); }); });
    }
}

void TMainForm::connect_terminal()
{
    // Runs before every opening, but the signals must be connected only once, or each would be
    // handled several times. Without a terminal form the flag stays false, so a later call tries
    // again.
    if (terminal_connected || !Terminalf)
        return;
    terminal_connected = true;
    connect(Terminalf, &TTerminalf::terminal_shown, this, [this] { TerminalSelect->setEnabled(true); });
    connect(Terminalf, &TTerminalf::terminal_closed, this, [this] { TerminalSelect->setEnabled(false); });
    connect(Terminalf, &TTerminalf::return_requested, this, [this] {
        show();
        raise();
        activateWindow();
    });
}

void TMainForm::open_terminal(int baud)
{
    // Connected first, so that the terminal_shown signal of this very opening already enables
    // TerminalSelect.
    connect_terminal();
    if (Terminalf)
        Terminalf->open_terminal(baud);
}

// Prefers a terminal already on screen, whatever its rate, then the current document's own rate,
// where 0 means it has none. False leaves the choice to the caller.
bool TMainForm::terminal_current_or_default()
{
    if (Terminalf && Terminalf->isVisible()) {
        Terminalf->show();
        Terminalf->raise();
        Terminalf->activateWindow();
        return true;
    }
    if (current_db && current_db->terminal_baud_rate() != 0) {
        open_terminal(current_db->terminal_baud_rate());
        return true;
    }
    return false;
}

void TMainForm::TermCurrentDefaultClick()
{
    // With a single document type there is nothing to choose, so index 0 is used. With several,
    // this menu item does nothing, while TermButtonClick offers the rates.
    if (!terminal_current_or_default() && db_types.count == 1)
        TransferSelectedClick(0);
}

void TMainForm::TermButtonClick()
{
    if (terminal_current_or_default())
        return;
    if (db_types.count == 1) {
        TransferSelectedClick(0);
        return;
    }
    // Built on first use and then kept, as popup() returns without waiting for a choice.
    if (!term_button_popup) {
        // Copies of the rate rows after "Current / Default".
        term_button_popup = new QMenu(this);
        const QList<QAction*> rows = TerminalWindow1->actions();
        for (qsizetype i = 1; i < rows.size(); ++i) {
            QAction* copy = term_button_popup->addAction(rows[i]->text());
            // A copy triggers its original, so the rate and the error handling stay in
            // build_terminal_menu.
            connect(copy, &QAction::triggered, rows[i], &QAction::trigger);
        }
    }
    term_button_popup->popup(mapToGlobal(TermButton->mapTo(this, QPoint(0, 0)) + QPoint(30, 0)));
}

}  // namespace zk46
