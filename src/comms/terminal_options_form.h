#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace zk46 {

struct Tterminal_options;

// The terminal's "Options" dialog: function-key strings, arrow keys and the
// two colours. Changes are in force at once; OK stores them, Cancel goes
// back to what is stored.
class TOptionsForm final : public QDialog {
    Q_OBJECT

public:
    TOptionsForm(Tterminal_options& options, QWidget* parent);

    void load_options();
    void save_options();
    [[nodiscard]] QLineEdit* key_edit(int index) const { return edits[static_cast<std::size_t>(index)]; }

    // Told when a colour changed or Cancel restored them: the terminal repaints.
    std::function<void()> on_colours_changed;

    void OKButtonClick();
    void CancelButtonClick();
    void ColourSelClick();
    void SetTextColourClick();
    // Inserts ¶ (enter) or § (hex prefix) at the caret of the last F-key edit.
    void InsSpecialClick(bool enter_key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show_sample();
    void edits_to_options();

    Tterminal_options& options;
    std::array<QLineEdit*, 12> edits{};
    QLineEdit* current_key_edit = nullptr;
    QButtonGroup* ArrowKeys = nullptr;
    QLabel* Label1 = nullptr;
};

}  // namespace zk46
