#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace zk46 {

// Who made a change and what it was, asked before a modified document is
// saved. Only "OK" lets the save go on.
class TChangeEntry final : public QDialog {
    Q_OBJECT

public:
    enum : int { result_ok = 1, result_cancel = 2 };

    explicit TChangeEntry(QWidget* parent = nullptr);

    // Shows the dialog modally with changed_by as "Changed By" and an empty
    // "Changes"; on OK writes both back and returns true.
    bool ask(std::string& changed_by, std::string& changes);

    [[nodiscard]] QLineEdit* changed_by_edit() const { return Edit1; }
    [[nodiscard]] QLineEdit* changes_edit() const { return Edit2; }
    [[nodiscard]] QPushButton* ok_button() const { return OK; }
    [[nodiscard]] QPushButton* cancel_button() const { return Cancel; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* OK;
    QPushButton* Cancel;
};

extern TChangeEntry* ChangeEntry;

}  // namespace zk46
