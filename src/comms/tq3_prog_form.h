#pragma once

#include "comms/tq3_prog.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zk46 {

// The programming dialog: the panel's two configuration slots, the active
// one marked, and the operations on them. Its rules live in Ttq3_prog.
class TFTQ3Prog final : public QDialog, private tq3_prog_view {
    Q_OBJECT

public:
    explicit TFTQ3Prog(QWidget* parent = nullptr);

    [[nodiscard]] Ttq3_prog& core() { return rules; }

    QGroupBox* RadioGroup2;
    std::array<QRadioButton*, 2> RadioItems;
    QPushButton* Reboot;
    QLabel* Label3;
    QLabel* Active1;
    QLabel* Label4;
    QLabel* Active2;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QPushButton* DeleteAllButton;
    QPushButton* InfoButton;
    QPushButton* WriteButton;
    QPushButton* ReadButton;
    QPushButton* CancelBtn;

protected:
    void done(int result) override;

private:
    // tq3_prog_view
    void apply(const tq3_prog_state& state) override;
    [[nodiscard]] bool is_shown() const override { return isVisible(); }
    void show_modeless() override { show(); }
    [[nodiscard]] std::optional<int> choose_slot(const slot_choice_state& choice) override;

    [[nodiscard]] int selected_item() const;

    Ttq3_prog rules;
};

extern TFTQ3Prog* FTQ3Prog;

}  // namespace zk46
