#include "app/message_dialog.h"

#include "util/help.h"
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
constexpr int row_step = 35;
constexpr int icon_left = 5;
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
    : QDialog(parent), plan(message_buttons(buttons, focus_index, cancel_index)), help_keyword(help)
{
    set_form_border(*this, border_style::dialog, no_border_icons);
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(to_qstring(plan.window_caption));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    int width = client_width;
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    label->setText(to_qstring(text));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    const int label_width = width - 20;
    const int label_height = std::max(label->heightForWidth(label_width), 30);
    label->setGeometry(10, 10, label_width, label_height);
    const int first_row = 10 + label_height + 10;

    const QFontMetrics metrics(font);
    int row = first_row;
    int icon_row = first_row;
    for (std::size_t i = 0; i < plan.captions.size(); ++i) {
        auto* button = new QPushButton(this);
        const QString caption = to_qstring(plan.captions[i]);
        button->setText(caption);
        button->setAutoDefault(false);
        const int button_width = metrics.horizontalAdvance(to_qstring(strip_accelerator(plan.captions[i]))) + 30;
        width = std::max(width, button_width + 2 * (icon_left + icon_size + 5));
        button->setGeometry((client_width - button_width) / 2, row, button_width, button_height);
        button->setEnabled(!plan.disabled[i]);
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] {
            pressed_index = index;
            done(index + 1);
        });
        pushed.push_back(button);
        row += row_step;
    }

    // Buttons wider than the dialog push it wider; centre everything again.
    if (width != client_width) {
        label->setGeometry(10, 10, width - 20, label_height);
        for (QPushButton* b : pushed)
            b->move((width - b->width()) / 2, b->y());
    }
    // The icon keeps clear of the buttons: it moves down while one is in its way.
    const QRect icon_rect(icon_left, 0, icon_size, icon_size);
    for (QPushButton* b : pushed) {
        if (b->y() == icon_row && b->x() < icon_rect.right() + 5)
            icon_row += row_step;
    }
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Icon"));
    image->setPixmap(style()->standardIcon(standard_icon(icon)).pixmap(icon_size, icon_size));
    image->setGeometry(icon_left, icon_row, icon_size, icon_size);

    const int bottom = std::max(row, icon_row + icon_size) + 10;
    setFixedSize(width, bottom);
    if (plan.focus >= 0) {
        pushed[static_cast<std::size_t>(plan.focus)]->setDefault(true);
        pushed[static_cast<std::size_t>(plan.focus)]->setFocus();
    } else {
        setFocus();
    }
}

void Tmessage_dialog::reject()
{
    // Escape presses the cancel button; without one it does nothing.
    if (plan.escape < 0)
        return;
    pressed_index = plan.escape;
    done(plan.escape + 1);
}

void Tmessage_dialog::closeEvent(QCloseEvent* event)
{
    if (plan.escape < 0) {
        event->ignore();
        return;
    }
    event->accept();
    reject();
}

void Tmessage_dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        event->accept();
        if (const auto reference = help_reference_of(help_keyword))
            guarded([&] { show_help(reference->topic, reference->help_file); });
        return;
    }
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
