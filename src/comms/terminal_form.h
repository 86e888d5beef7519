#pragma once

#include "comms/terminal_print.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;

namespace zk46 {

class TOptionsForm;
class TTerminalScreenWidget;
class Tterminal_session;

// The terminal window: the top panel of controls, the character screen with
// its scroll bar, and the popup menu. The session holds every rule; this
// window forwards events to it and shows its answers.
class TTerminalf final : public QWidget {
    Q_OBJECT

public:
    // The program's terminal over its one session.
    explicit TTerminalf(QWidget* parent = nullptr);
    TTerminalf(Tterminal_session& session, QWidget* parent);
    ~TTerminalf() override;

    // Connects to the remembered port at the rate and shows the window; a
    // negative rate is the panel's USB serial port.
    void open_terminal(int baud);
    // The open port's name, "" when none (compared with removed devices).
    [[nodiscard]] std::string current_port_name() const;
    void close_removed_port();

    [[nodiscard]] Tterminal_session& terminal() { return session; }
    [[nodiscard]] TTerminalScreenWidget* screen_widget() const { return screen; }
    [[nodiscard]] QMenu* popup_menu() const { return PopupMenu1; }
    [[nodiscard]] TOptionsForm* options_form() const { return options; }

    // The poll timer's step, also run by tests in place of the timer.
    void poll_port();
    // Captions, enabled items and the status line from the session.
    void update_controls();

    void CommPortSelect(const QString& item);
    void PortSelClick();
    void ChangeBaud(int baud);
    void CopySelectionClick();
    void CopyScreen();
    void CopyAllClick();
    void CopyVisibleArea1Click();
    void Paste1Click();
    // "P&rint Screen" and "Pr&int Visible Area".
    void PrintScreen1Click(terminal_print_rows rows);
    void ClearScreen();
    void HelpClick();
    void OptionsClick();
    void HexModeClick();

signals:
    // The main window enables its Terminal item while the terminal is open.
    void terminal_shown();
    void terminal_closed();
    // "&Return": the main window comes to the front.
    void return_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class view;
    void build();
    void build_popup_menu();
    void focus_keyboard_sink();
    void show_popup(QPoint global);
    void repaint_screen();

    Tterminal_session& session;
    std::unique_ptr<view> session_view;
    QPushButton* PortSel = nullptr;
    QLineEdit* PortLabel = nullptr;
    QCheckBox* AutoSend = nullptr;
    QCheckBox* XOff = nullptr;
    QLineEdit* AutoStatus = nullptr;
    QPushButton* Capture = nullptr;
    QPushButton* SendDB = nullptr;
    QPushButton* Close1 = nullptr;
    QPushButton* Return = nullptr;
    QPushButton* Menu = nullptr;
    QPushButton* Help = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    TTerminalScreenWidget* screen = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* CopySelection = nullptr;
    QAction* PrintScreen1 = nullptr;
    QAction* PrintVisibleArea1 = nullptr;
    QAction* SendFile1 = nullptr;
    QAction* CaptureFile1 = nullptr;
    QMenu* ChangeBaudRate = nullptr;
    QAction* HexMode = nullptr;
    TOptionsForm* options = nullptr;
    QTimer* poll_timer = nullptr;
};

extern TTerminalf* Terminalf;

}  // namespace zk46
