#pragma once

#include <QDialog>

#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zk46 {

// The Results window: the lines of the last check, compare, load or export,
// shown on their own or with a two-way question underneath.
class TResultsForm final : public QDialog {
    Q_OBJECT

public:
    explicit TResultsForm(QWidget* parent = nullptr);

    void add_line(const std::string& line);
    void clear_lines();
    void show_results(const std::string& caption);
    // 6 for the first button, 7 for the second, 2 when closed another way.
    int ask(const std::string& message, const std::string& first, const std::string& second,
            const std::string& caption);

    [[nodiscard]] QPlainTextEdit* memo() const { return Memo1; }
    [[nodiscard]] QPushButton* first_button() const { return Button1; }
    [[nodiscard]] QPushButton* second_button() const { return Button2; }
    [[nodiscard]] QWidget* question_panel() const { return Panel1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Copy2Click();

    QPlainTextEdit* Memo1;
    QWidget* Panel1;
    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QAction* Close2;
};

extern TResultsForm* ResultsForm;

}  // namespace zk46
