/*
 * Shows the progress of a long job and passes on the user's wish to cancel. The form registers
 * itself with progress while it lives, and the job drives it through the progress_view calls:
 * started() resets it, then set_status() and set_position() update it. The Cancel button, Escape
 * and closing the window all end in cancel_pressed().
 */
#include "app/progress_cancel_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk46 {

// The constructor registers the form with progress and leaves this pointer alone.
TProgressCancelForm* ProgressCancelForm = nullptr;

TProgressCancelForm::TProgressCancelForm(QWidget* parent)
    : QDialog(parent), ProgressBar(new QProgressBar(this)), ButtonCancel(new QPushButton(tr("Cancel"), this)),
      LabelStatus(new QLabel(tr("Status..."), this))
{
    set_form_border(*this, border_style::dialog, no_border_icons);
    setObjectName(QStringLiteral("ProgressCancelForm"));
    setWindowTitle(QStringLiteral("Progress"));
    resize(340, 100);
    ButtonCancel->setFocusPolicy(Qt::NoFocus);
    connect(ButtonCancel, &QPushButton::clicked, this, &TProgressCancelForm::ButtonCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelStatus);
    layout->addWidget(ProgressBar);
    layout->addWidget(ButtonCancel, 0, Qt::AlignHCenter);
    // Comes last, so the form is complete before anyone can reach it through progress.
    progress.install(this);
}

TProgressCancelForm::~TProgressCancelForm()
{
    progress.uninstall(this);
}

void TProgressCancelForm::started(const std::string& caption, int maximum, const std::string& status)
{
    set_caption(caption);
    // The range is set before the value, so 0 is valid whatever the last job used. A maximum of 0
    // makes Qt show a busy bar without a percentage.
    ProgressBar->setRange(0, maximum);
    ProgressBar->setValue(0);
    set_status(status);
}

void TProgressCancelForm::set_caption(const std::string& caption)
{
    setWindowTitle(to_qstring(caption));
}

void TProgressCancelForm::set_status(const std::string& text)
{
    LabelStatus->setText(to_qstring(text));
}

void TProgressCancelForm::set_position(int position)
{
    // QProgressBar ignores a value outside the range that started() set.
    ProgressBar->setValue(position);
}

void TProgressCancelForm::ButtonCancelClick()
{
    cancel_pressed();
}

void TProgressCancelForm::reject()
{
    // Escape and closing the window (QDialog routes a close here) are Cancel:
    // the worker must hear of it, not only the flag.
    ButtonCancelClick();
    // Hides the dialog as well, which a click on the Cancel button does not do by itself.
    QDialog::reject();
}

}  // namespace zk46
