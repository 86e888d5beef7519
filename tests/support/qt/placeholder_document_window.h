/*
 * Shows an opened document as plain read-only text and ties the document's lifetime to the
 * window's. The constructor links the document back to the window and fills the text;
 * update_caption() rebuilds title and text from the document. Destruction withdraws both from the
 * program's lists.
 */
#pragma once

#include "table/db_types.h"
#include "app/main_form.h"
#include "platform/qt/convert.h"
#include "platform/window_view.h"
#include "support/opener_fakes.h"
#include "support/test_document.h"
#include "table/gendb.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace zk46::test {

// Stands in for the document window: owns its document and lists the
// document's file name and every cell it holds, so a person (or a
// screenshot) can see what was opened.
class placeholder_document_window final : public QWidget, public quiet_window_view {
public:
    explicit placeholder_document_window(std::unique_ptr<Tgendb> owned) : document(std::move(owned))
    {
        setObjectName(QStringLiteral("DocumentWindow"));
        // Set before update_caption() runs, so the document already knows its window when its
        // texts are read.
        document->window = this;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        text->setReadOnly(true);
        update_caption();
    }

    ~placeholder_document_window() override
    {
        // Runs in the destructor body because the document member is still alive here; it is
        // destroyed only afterwards.
        forget_document(document.get());
        if (MainForm)
            MainForm->remove_tab(this);
    }

    bool is_visible() const override { return isVisible(); }
    void update_caption() override
    {
        setWindowTitle(to_qstring(document->file_name));
        QString lines = to_qstring(document->file_name) + QLatin1Char('\n');
        for (const std::string& line : document_texts(*document))
            lines += to_qstring(line) + QLatin1Char('\n');
        // The whole text is replaced, so cells changed later appear only after another call.
        text->setPlainText(lines);
    }

    [[nodiscard]] QString shown_text() const { return text->toPlainText(); }

    std::unique_ptr<Tgendb> document;

private:
    QPlainTextEdit* text = new QPlainTextEdit(this);
};

inline Twindow_view* make_placeholder_document_window(std::unique_ptr<Tgendb> document)
{
    // The window starts without a parent, so the receiver must give it one or delete it.
    return new placeholder_document_window(std::move(document));
}

}  // namespace zk46::test
