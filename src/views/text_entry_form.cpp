/*
 * Asks for one line of text and a choice between two radio buttons in a fixed-size modal dialog.
 * The constructor lays out the widgets and ties the buttons to accept and reject; ask() then fills
 * the widgets, runs the dialog and copies the answers out after acceptance, so one instance can
 * serve many calls. The event filter and key handler change how focus and Escape behave meanwhile.
 */
#include "views/text_entry_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zk46 {

TTextEntry* TextEntry = nullptr;

TTextEntry::TTextEntry(QWidget* parent)
    : QDialog(parent), Label(new QLabel(tr("Label"), this)), Edit1(new QLineEdit(this)),
      OK(new QPushButton(tr("OK"), this)), Cancel(new QPushButton(tr("Cancel"), this)),
      ShowRows(new QRadioButton(tr("Show Only"), this)), HideRows(new QRadioButton(tr("Hide"), this))
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("TextEntry"));
    setWindowTitle(QStringLiteral("Text Entry"));
    setFixedSize(628, 132);
    ShowRows->setGeometry(40, 2, 200, 18);
    HideRows->setGeometry(40, 20, 200, 18);
    Label->setGeometry(126, 16, 480, 40);
    Label->setTextFormat(Qt::PlainText);
    Edit1->setGeometry(42, 60, 555, 23);
    OK->setGeometry(154, 102, 55, 25);
    Cancel->setGeometry(214, 102, 55, 25);
    OK->setDefault(true);
    ShowRows->setChecked(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(Edit1, OK);
    // FocusIn goes to the line edit, not to the dialog, so the dialog has to filter it there.
    Edit1->installEventFilter(this);
}

bool TTextEntry::ask(const std::string& caption, const std::string& label, std::string& text, bool& hide)
{
    setWindowTitle(to_qstring(caption));
    Label->setText(to_qstring(label));
    ShowRows->show();
    HideRows->show();
    // Clears a "Hide" left from an earlier call; the incoming value of hide is not read.
    ShowRows->setChecked(true);
    Edit1->setText(to_qstring(text));
    Edit1->deselect();
    Edit1->setFocus();
    // Unless the dialog is accepted, text and hide keep the caller's values.
    if (exec() != QDialog::Accepted)
        return false;
    text = from_qstring(Edit1->text());
    hide = HideRows->isChecked();
    return true;
}

bool TTextEntry::eventFilter(QObject* watched, QEvent* event)
{
    // A line edit selects its text when focused from the keyboard (as a dialog
    // does when it opens); the preset stays unselected so typing adds to it.
    if (watched == Edit1 && event->type() == QEvent::FocusIn) {
        // The edit handles the event first, because that is what selects the text. Returning true
        // below stops a second delivery.
        Edit1->event(event);
        Edit1->deselect();
        Edit1->end(false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTextEntry::keyPressEvent(QKeyEvent* event)
{
    // No button has the cancel role: Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zk46
