#pragma once

#include "comms/panel_login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zk46 {

class panel_combo_widget;

// "Password": the panel to program and the login configured in it. It holds
// the name and password only while it is open, and never shows the password.
class TFPassword final : public QDialog, public login_view {
    Q_OBJECT

public:
    explicit TFPassword(QWidget* parent = nullptr);
    ~TFPassword() override;

    // login_view
    [[nodiscard]] std::optional<panel_login> ask_login() override;

    void refill_panel_list();
    void EUsernameChange();

    panel_combo_widget* Port;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* LUsername;
    QLineEdit* EUsername;
    QLabel* LPassword;
    QLineEdit* EPassword;
    // Why OK is refused, when the entries are the reason.
    QLabel* LProblem;
    // What to check when no panel is listed.
    QLabel* LNoPanel;
    QPushButton* Button1;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void clear_entries();
};

extern TFPassword* FPassword;

}  // namespace zk46
