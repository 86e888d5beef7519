/*
 * Asks who changed a document and what changed, and tells the caller whether the save may go on.
 * ask() fills the fields, runs the dialog modally and copies the texts back only for result_ok.
 * The buttons and the close handler end that modal run through done(), while the key handler keeps
 * Escape from ending it.
 */
#include "app/change_entry_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zk46 {

TChangeEntry* ChangeEntry = nullptr;

TChangeEntry::TChangeEntry(QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this)), OK(new QPushButton(tr("OK"), this)),
      Cancel(new QPushButton(tr("Cancel saving the file"), this))
{
    set_form_border(*this, border_style::dialog, no_border_icons);
    setObjectName(QStringLiteral("ChangeEntry"));
    setWindowTitle(QStringLiteral("Change Entry"));
    resize(553, 207);
    Edit1->setFixedWidth(139);
    Edit2->setMinimumWidth(359);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { done(result_ok); });
    connect(Cancel, &QPushButton::clicked, this, [this] { done(result_cancel); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("Changed By"), this), 0, 0);
    fields->addWidget(Edit1, 0, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(tr("Changes"), this), 1, 0);
    fields->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    setTabOrder(Edit1, Edit2);
}

bool TChangeEntry::ask(std::string& changed_by, std::string& changes)
{
    Edit1->setText(to_qstring(changed_by));
    Edit2->clear();
    // Only result_ok counts as consent: result_cancel, or the 0 that QDialog::reject() gives,
    // returns false and leaves both of the caller's strings as they were.
    if (exec() != result_ok)
        return false;
    changed_by = from_qstring(Edit1->text());
    changes = from_qstring(Edit2->text());
    return true;
}

void TChangeEntry::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set on every show, because one dialog object can be asked repeatedly and would otherwise
    // keep the focus where it was last.
    Edit1->setFocus();
}

void TChangeEntry::closeEvent(QCloseEvent* event)
{
    // A window manager can close any dialog: that abandons the save.
    event->accept();
    done(result_cancel);
}

void TChangeEntry::keyPressEvent(QKeyEvent* event)
{
    // QDialog turns Escape into reject(), so the key must be stopped before it reaches the base
    // class; other keys, such as Enter for the default button, pass on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // Escape must not abandon a save
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zk46
