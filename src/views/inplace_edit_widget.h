#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace zk46 {

// Stored multi-line texts end their lines with CR LF; the editor keeps one
// line feed per line break.
[[nodiscard]] QString editor_form(QString text);

// The single-line cell editor. A paste is handed to the grid from every way
// in (keys, context menu, middle button), so that the grid can refuse text
// with line breaks as a whole.
class TTableInplaceEdit final : public QLineEdit {
public:
    TTableInplaceEdit(QWidget* parent, std::function<void(QClipboard::Mode)> paste);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void(QClipboard::Mode)> paste_into;
};

// The cell editor of multi-line columns: Enter starts a new line and the
// text does not wrap, as the cell shows it.
class multiline_inplace_edit final : public QPlainTextEdit {
public:
    explicit multiline_inplace_edit(QWidget* parent);

protected:
    // Desktop clipboards often end lines with CR LF; each becomes one line break.
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace zk46
