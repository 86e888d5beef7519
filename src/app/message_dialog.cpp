/*
 * Shows a message with an icon and a set of buttons, and answers which button was pressed. The
 * constructor has message_buttons() interpret the button text, measures the captions, and gets the
 * positions from place_message_buttons(). The dialog width follows from the buttons, the text
 * height from that width, and the button rows and total height from the text, so the layout steps
 * must keep this order. A click, Escape and closing the window each record pressed_index and end
 * through done().
 */
#include "app/message_dialog.h"

#include "util/help.h"
#include "util/accelerators.h"
#include "util/helpers.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/guarded.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace zk46 {

namespace {

constexpr int client_width = 370;
constexpr int button_height = 25;
constexpr int max_client_width = 600;
constexpr int min_button_width = 75;
constexpr int icon_left = 10;
constexpr int icon_size = 32;

QStyle::StandardPixmap standard_icon(int icon)
{
    switch (icon) {
    case icon_error: return QStyle::SP_MessageBoxCritical;
    case icon_question: return QStyle::SP_MessageBoxQuestion;
    case icon_warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

}  // namespace

Tmessage_dialog::Tmessage_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                                 int focus_index, int cancel_index, int icon, QWidget* parent)
    : QDialog(parent), plan(message_buttons(buttons, focus_index, cancel_index, icon)), help_keyword(help)
{
    set_form_border(*this, border_style::dialog, no_border_icons);
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(to_qstring(plan.window_caption));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    // The buttons stand side by side below the text, as in every desktop
    // dialog; the icon stands left of the text.
    const QFontMetrics metrics(font);
    std::vector<int> button_widths;
    for (std::size_t i = 0; i < plan.captions.size(); ++i) {
        auto* button = new QPushButton(this);
        button->setText(to_qstring(plan.captions[i]));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one that the plan did not choose.
        button->setAutoDefault(false);
        button->setEnabled(!plan.disabled[i]);
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] {
            pressed_index = index;
            // The result is shifted by one so that the first button does not end with 0, which is
            // QDialog::Rejected. Callers read pressed(), which is not shifted.
            done(index + 1);
        });
        // pushed, button_widths and plan.captions share one index, which the placing below relies
        // on.
        pushed.push_back(button);
        button_widths.push_back(
            std::max(metrics.horizontalAdvance(to_qstring(strip_accelerator(plan.captions[i]))) + 30, min_button_width));
    }
    const Tmessage_button_places places =
        place_message_buttons(button_widths, button_height, client_width, max_client_width);
    const int width = places.width;

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Icon"));
    image->setPixmap(style()->standardIcon(standard_icon(icon)).pixmap(icon_size, icon_size));
    image->setGeometry(icon_left, 10, icon_size, icon_size);

    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    label->setText(to_qstring(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    const int label_left = icon_left + icon_size + 10;
    // At the least width of 370 the text starts at 52 and gets 308 pixels.
    const int label_width = width - label_left - 10;
    const int label_height = std::max(label->heightForWidth(label_width), icon_size);
    label->setGeometry(label_left, 10, label_width, label_height);

    // A text no taller than the icon puts the first row at 10 + 32 + 12 = 54, and one row of
    // buttons makes the dialog 54 + 25 + 10 = 89 high.
    const int first_row = 10 + label_height + 12;
    for (std::size_t i = 0; i < pushed.size(); ++i)
        pushed[i]->setGeometry(places.x[i], first_row + places.y[i], button_widths[i], button_height);
    setFixedSize(width, first_row + places.height + 10);
    if (plan.focus >= 0) {
        pushed[static_cast<std::size_t>(plan.focus)]->setDefault(true);
        pushed[static_cast<std::size_t>(plan.focus)]->setFocus();
    } else {
        // With no button to focus, the dialog itself takes the keys, so F1 and Escape still arrive
        // in keyPressEvent().
        setFocus();
    }
}

void Tmessage_dialog::reject()
{
    // Escape presses the cancel button; without one it does nothing.
    if (plan.escape < 0)
        return;
    // Recorded before done() ends the loop, just as a click does, so the caller cannot tell Escape
    // from the button.
    pressed_index = plan.escape;
    done(plan.escape + 1);
}

void Tmessage_dialog::closeEvent(QCloseEvent* event)
{
    if (plan.escape < 0) {
        // Without an Escape button the window refuses to close, and the user has to press one of
        // the buttons.
        event->ignore();
        return;
    }
    event->accept();
    reject();
}

void Tmessage_dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 is taken even when the keyword yields no help reference, so it does not travel on to
        // another widget.
        event->accept();
        if (const auto reference = help_reference_of(help_keyword))
            guarded([&] { show_help(reference->topic, reference->help_file); });
        return;
    }
    // QDialog turns Escape into reject() and Enter into a click on the default button.
    QDialog::keyPressEvent(event);
}

int run_message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon)
{
    Tmessage_dialog dialog(text, buttons, help, focus_index, cancel_index, icon, QApplication::activeWindow());
    dialog.exec();
    return dialog.pressed();
}

}  // namespace zk46
