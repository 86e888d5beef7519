#pragma once

#include "app/message_buttons.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;

namespace zk46 {

// The message dialog built at run time: a centred message, a column of
// buttons, a standard icon. exec() answers the index of the button pressed.
class Tmessage_dialog final : public QDialog {
    Q_OBJECT

public:
    Tmessage_dialog(const std::string& text, const std::string& buttons, const std::string& help, int focus_index,
                    int cancel_index, int icon, QWidget* parent);

    [[nodiscard]] const std::vector<QPushButton*>& buttons() const { return pushed; }
    [[nodiscard]] int pressed() const { return pressed_index; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Tmessage_buttons plan;
    std::string help_keyword;
    std::vector<QPushButton*> pushed;
    int pressed_index = -1;
};

// The message dialog, modal; the index of the button pressed.
int run_message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon);

}  // namespace zk46
