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

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool multi_line;
};

}  // namespace zk46
