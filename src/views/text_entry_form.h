#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zk46 {

// The row filter dialog: the text rows must match, and whether matching rows
// stay visible ("Show Only") or are hidden ("Hide").
class TTextEntry final : public QDialog {
    Q_OBJECT

public:
    explicit TTextEntry(QWidget* parent = nullptr);

    // Shows the dialog modally; on OK, text and hide hold what was chosen.
    bool ask(const std::string& caption, const std::string& label, std::string& text, bool& hide);

    [[nodiscard]] QLineEdit* edit() const { return Edit1; }
    [[nodiscard]] QRadioButton* hide_rows() const { return HideRows; }
    [[nodiscard]] QPushButton* ok_button() const { return OK; }
    [[nodiscard]] QPushButton* cancel_button() const { return Cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* Label;
    QLineEdit* Edit1;
    QPushButton* OK;
    QPushButton* Cancel;
    QRadioButton* ShowRows;
    QRadioButton* HideRows;
};

extern TTextEntry* TextEntry;

}  // namespace zk46
