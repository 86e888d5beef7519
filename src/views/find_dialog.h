#pragma once

#include "views/find_rules.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zk46 {

// The document window's Find dialog: the text to find, Match case and Whole
// word, Find Next and Cancel. Modeless: it stays open beside the window
// until Find Next or Cancel, and keeps its text for the next Find.
class TFindDialog final : public QDialog {
    Q_OBJECT

public:
    // find_next runs when the user presses Find Next.
    TFindDialog(QWidget* parent, std::function<void()> find_next);

    // Shows the dialog in front, its text selected for typing over. Whole word
    // is offered for text tables only.
    void open_for(bool whole_word_offered);
    [[nodiscard]] Tfind_request request() const;

    [[nodiscard]] QLineEdit* text_edit() const { return FindText; }
    [[nodiscard]] QCheckBox* match_case_box() const { return MatchCase; }
    [[nodiscard]] QCheckBox* whole_word_box() const { return WholeWord; }
    [[nodiscard]] QPushButton* find_next_button() const { return FindNextButton; }
    [[nodiscard]] QPushButton* cancel_button() const { return CancelButton; }

private:
    QLineEdit* FindText;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QPushButton* FindNextButton;
    QPushButton* CancelButton;
    std::function<void()> on_find_next;
};

}  // namespace zk46
