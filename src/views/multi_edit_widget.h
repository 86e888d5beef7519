#pragma once

#include <QPlainTextEdit>

#include <string>

namespace zk46 {

// The edit control of the record form view: one line or several. The mouse
// wheel scrolls a multi-line edit by the desktop's wheel lines and is taken
// (not passed on to the form) by a single-line one.
class TMultiEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    TMultiEdit(QWidget* parent, bool multi_line);

    [[nodiscard]] bool is_multi_line() const { return multi_line; }
    [[nodiscard]] std::string text() const;
    void set_text(const std::string& text);
    // Longest text the user may type or paste, in characters; 0 = no limit.
    void set_max_length(int length) { max_length = length; }
    [[nodiscard]] int max_length_of() const { return max_length; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Characters the user may still add in place of the selection; -1 = any number.
    [[nodiscard]] int room() const;

    bool multi_line;
    int max_length = 0;
};

}  // namespace zk46
