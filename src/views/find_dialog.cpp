/*
 * Shows a modeless find dialog that does no searching of its own. Find Next runs the callback
 * given at construction, and request returns the text and options as they stand at that moment.
 * The widgets hold those values, so they last from one open_for to the next while the dialog
 * object lives.
 */
#include "views/find_dialog.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk46 {

TFindDialog::TFindDialog(QWidget* parent, std::function<void()> find_next)
    : QDialog(parent), FindText(new QLineEdit(this)), MatchCase(new QCheckBox(tr("Match &case"), this)),
      WholeWord(new QCheckBox(tr("Match &whole word only"), this)),
      FindNextButton(new QPushButton(tr("&Find Next"), this)), CancelButton(new QPushButton(tr("Cancel"), this)),
      on_find_next(std::move(find_next))
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(tr("Find"));
    setModal(false);
    auto* what = new QLabel(tr("Fi&nd what:"), this);
    what->setBuddy(FindText);
    FindText->setMinimumWidth(220);

    auto* layout = new QGridLayout(this);
    // Ties the dialog to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(what, 0, 0);
    layout->addWidget(FindText, 0, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(WholeWord);
    options->addWidget(MatchCase);
    layout->addLayout(options, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 2, 1);

    FindNextButton->setDefault(true);
    // The field starts empty and textChanged fires only on a change, so the button's first state
    // has to be set here.
    FindNextButton->setEnabled(false);
    connect(FindText, &QLineEdit::textChanged, this,
            [this](const QString& text) { FindNextButton->setEnabled(!text.isEmpty()); });
    // The dialog stays open after a search, so the user can press the button again. An empty
    // callback is skipped because calling an empty std::function throws.
    connect(FindNextButton, &QPushButton::clicked, this, [this] {
        if (on_find_next)
            on_find_next();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFindDialog::open_for(bool whole_word_offered)
{
    // Disabling leaves the check mark as it was, so the choice returns when the option is offered
    // again.
    WholeWord->setEnabled(whole_word_offered);
    show();
    // show does nothing for a dialog already visible, so it is also raised and activated.
    raise();
    activateWindow();
    FindText->setFocus();
    // With the old text selected, typing replaces it.
    FindText->selectAll();
}

Tfind_request TFindDialog::request() const
{
    Tfind_request request;
    request.text = from_qstring(FindText->text());
    request.match_case = MatchCase->isChecked();
    // A mark left in the disabled box must not count.
    request.whole_word = WholeWord->isEnabled() && WholeWord->isChecked();
    return request;
}

}  // namespace zk46
