/*
 * Lets the user edit the function-key strings, the arrow-key form and the two colours of the
 * terminal. The dialog works directly on the caller's options, so typing, radio clicks and colour
 * choices take effect there at once. OK writes the options to the settings store, while the Cancel
 * button loads them back from it over the changes. Colour changes are also reported through
 * on_colours_changed, if set, so the terminal can be redrawn while the dialog is open.
 */
#include "comms/terminal_options_form.h"

#include "comms/terminal_options.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/guarded.h"
#include "platform/settings.h"
#include "util/help.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zk46 {
namespace {

QColor qcolor(Tcolour colour)
{
    return QColor(red_of(colour), green_of(colour), blue_of(colour));
}

Tcolour tcolour(const QColor& colour)
{
    return make_colour(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                       static_cast<std::uint8_t>(colour.blue()));
}

}  // namespace

TOptionsForm::TOptionsForm(Tterminal_options& terminal_options, QWidget* parent)
    : QDialog(parent), options(terminal_options)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    auto* keys = new QHBoxLayout;
    for (int column = 0; column < 2; ++column) {
        auto* form = new QFormLayout;
        // Two columns of six: indexes 0 to 5 are F1 to F6, and 6 to 11 are F7 to F12.
        for (int i = column * 6; i < column * 6 + 6; ++i) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("F%1").arg(i + 1));
            edit->setFixedWidth(155);
            edit->installEventFilter(this);
            // textEdited reports typing but not setText, so filling the fields in load_options
            // does not write half-loaded strings back.
            connect(edit, &QLineEdit::textEdited, this, [this] { edits_to_options(); });
            edits[static_cast<std::size_t>(i)] = edit;
            form->addRow(QStringLiteral("F%1").arg(i + 1), edit);
        }
        keys->addLayout(form);
    }

    auto* arrows = new QGroupBox(QStringLiteral("Arrow Keys"), this);
    auto* arrow_layout = new QVBoxLayout(arrows);
    ArrowKeys = new QButtonGroup(this);
    const char* arrow_items[] = {"ANSI / VT100", "ADDS Viewpoint"};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(arrow_items[i]), arrows);
        // The button id is stored as arrow_keys, so the item order must match the Tarrow_keys
        // values.
        ArrowKeys->addButton(item, i);
        arrow_layout->addWidget(item);
    }
    connect(ArrowKeys, &QButtonGroup::idClicked, this, [this](int id) { options.arrow_keys = id; });

    auto button = [this](const char* name, const char* caption, auto handler) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, Enter could press a focused button other than OK, the one default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [handler] { guarded(handler); });
        return b;
    };
    Label1 = new QLabel(QStringLiteral("Sample Colour"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont sample_font(QStringLiteral("Courier New"));
    sample_font.setPixelSize(15);
    Label1->setFont(sample_font);
    // A label does not fill its background by default; the sample's background colour would not
    // show without this.
    Label1->setAutoFillBackground(true);

    auto* side = new QVBoxLayout;
    side->addWidget(arrows);
    side->addWidget(button("InsEnterButton", "Insert Enter Key", [this] { InsSpecialClick(true); }));
    side->addWidget(button("InsertEscapeKey", "Insert Hex code Prefix", [this] { InsSpecialClick(false); }));
    side->addWidget(button("ColourSel", "Select Background Colour", [this] { ColourSelClick(); }));
    side->addWidget(button("SetTextColour", "Select Text Colour", [this] { SetTextColourClick(); }));
    side->addWidget(Label1);

    auto* ok = button("OKButton", "OK", [this] { OKButtonClick(); });
    ok->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(button("CancelButton", "Cancel", [this] { CancelButtonClick(); }));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addLayout(keys);
    top->addLayout(side);
    layout->addLayout(top);
    layout->addLayout(bottom);
    // Comes after the widgets because it fills the edits, checks a radio button and colours the
    // sample. The custom colour below then gets the loaded background.
    load_options();
    QColorDialog::setCustomColor(0, qcolor(options.colours.background));
}

void TOptionsForm::load_options()
{
    // The member function hides the free one of the same name, hence zk46::. The whole struct is
    // replaced, so unsaved edits are lost.
    options = zk46::load_options(settings());
    for (int i = 0; i < term_function_keys; ++i)
        edits[static_cast<std::size_t>(i)]->setText(to_qstring(options.key_strings[static_cast<std::size_t>(i)]));
    ArrowKeys->button(options.arrow_keys)->setChecked(true);
    show_sample();
}

void TOptionsForm::save_options()
{
    edits_to_options();
    zk46::save_options(settings(), options);
}

void TOptionsForm::edits_to_options()
{
    for (int i = 0; i < term_function_keys; ++i)
        options.key_strings[static_cast<std::size_t>(i)] = from_qstring(edits[static_cast<std::size_t>(i)]->text());
}

void TOptionsForm::show_sample()
{
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, qcolor(options.colours.text));
    palette.setColor(QPalette::Window, qcolor(options.colours.background));
    Label1->setPalette(palette);
}

void TOptionsForm::OKButtonClick()
{
    save_options();
    accept();
}

void TOptionsForm::CancelButtonClick()
{
    // Undoes the live edits from the store; the callback comes afterwards so that a previewed
    // colour goes away on the terminal too.
    load_options();
    reject();
    if (on_colours_changed)
        on_colours_changed();
}

void TOptionsForm::ColourSelClick()
{
    const QColor chosen = QColorDialog::getColor(qcolor(options.colours.background), this);
    // An invalid colour means the picker was cancelled; the old background then stays.
    if (chosen.isValid()) {
        options.colours.background = tcolour(chosen);
        if (on_colours_changed)
            on_colours_changed();
    }
    show_sample();
}

void TOptionsForm::SetTextColourClick()
{
    const QColor chosen = QColorDialog::getColor(qcolor(options.colours.text), this);
    if (chosen.isValid()) {
        options.colours.text = tcolour(chosen);
        if (on_colours_changed)
            on_colours_changed();
    }
    show_sample();
}

// Clicking the button can take the focus off the key field, so the target is the field remembered
// by eventFilter; until one has had focus nothing happens. The mark goes in at the cursor, or in
// front of a selection, which is not replaced. With AB and the cursor at 1 the text becomes A¶B
// and the cursor moves to 2.
void TOptionsForm::InsSpecialClick(bool enter_key)
{
    if (!current_key_edit)
        return;
    const int at = current_key_edit->hasSelectedText() ? current_key_edit->selectionStart()
                                                       : current_key_edit->cursorPosition();
    QString text = current_key_edit->text();
    text.insert(at, enter_key ? QChar(0x00B6) : QChar(0x00A7));
    current_key_edit->setText(text);
    current_key_edit->setFocus();
    current_key_edit->setCursorPosition(at + 1);
    // setText does not raise textEdited, so the options are updated by hand.
    edits_to_options();
}

// Just notes which key field had focus last; the event is passed on either way.
bool TOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* edit : edits)
            if (edit == watched)
                current_key_edit = edit;
    return QDialog::eventFilter(watched, event);
}

void TOptionsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        guarded([] { show_help(terminal_options_help); });
        return;
    }
    if (event->key() == Qt::Key_Alt || (event->modifiers() & Qt::AltModifier))
        return;  // swallowed
    // QDialog's own handling of keys such as Enter and Esc is reached only for what was not taken
    // above.
    QDialog::keyPressEvent(event);
}

}  // namespace zk46
