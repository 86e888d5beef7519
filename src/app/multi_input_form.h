#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace zk46 {

// The multi-field input dialog: one labelled edit per field, OK accepted only
// when every field matches its pattern.
class Tmulti_input_form final : public QDialog {
    Q_OBJECT

public:
    Tmulti_input_form(const std::string& title, const std::vector<std::string>& labels,
                      const std::vector<std::string>& texts, std::vector<std::string> patterns, QWidget* parent);

    [[nodiscard]] std::vector<std::string> texts() const;
    [[nodiscard]] const std::vector<QLineEdit*>& edits() const { return fields; }
    // Under each field, the note that says its answer was refused; hidden
    // until OK refuses that field.
    [[nodiscard]] const std::vector<QLabel*>& refusal_notes() const { return notes; }
    [[nodiscard]] QPushButton* ok_button() const { return ok; }
    [[nodiscard]] QPushButton* cancel_button() const { return cancel; }
    [[nodiscard]] QScrollArea* scroll_area() const { return scroller; }

private:
    void OKClick();
    // Rows one under the other, a shown note taking room under its field;
    // answers the page's height.
    int lay_out();

    std::vector<std::string> patterns;
    int first_row = 0;
    QWidget* page;
    std::vector<QLabel*> captions;
    std::vector<QLineEdit*> fields;
    std::vector<QLabel*> notes;
    QPushButton* ok;
    QPushButton* cancel;
    QScrollArea* scroller;
};

// Shows the dialog modally; on an accepted OK, texts receive what was typed.
bool run_multi_input(const std::string& title, const std::vector<std::string>& labels,
                     std::vector<std::string>& texts, const std::vector<std::string>& patterns);

}  // namespace zk46
