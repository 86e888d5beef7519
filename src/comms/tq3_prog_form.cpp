/*
 * Lays out the programming dialog and joins its widgets to the rules object that decides what they
 * do. A click goes to the rules, which answer through the view methods: apply copies a whole state
 * into the widgets, and choose_slot asks for a slot in a second dialog. The widgets keep no state
 * the rules depend on, except the radio selection, which is read when Reboot is clicked. Closing
 * ends in done, which tells the rules last.
 */
#include "comms/tq3_prog_form.h"

#include "comms/tq3_data_file_form.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/guarded.h"
#include "util/help.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace zk46 {

TFTQ3Prog* FTQ3Prog = nullptr;

namespace {

QColor to_qcolor(Tcolour colour, const QPalette& palette)
{
    // Any system colour maps to the palette's normal edit background, so the plain memo colour
    // follows the desktop theme.
    if (is_system_colour(colour))
        return palette.color(QPalette::Base);
    return QColor(red_of(colour), green_of(colour), blue_of(colour));
}

void set_background(QWidget& widget, QPalette::ColorRole role, Tcolour colour)
{
    QPalette palette = widget.palette();
    // Looks the colour up in the application's palette, not the widget's own: a memo that was red
    // has red as its own Base and could not get back to plain.
    palette.setColor(role, to_qcolor(colour, QApplication::palette()));
    widget.setPalette(palette);
}

QLabel* active_label(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(QString::fromLatin1(active_label_text), parent);
    label->move(left, top);
    label->setAutoFillBackground(true);
    set_background(*label, QPalette::Window, active_lime);
    label->adjustSize();
    label->hide();
    return label;
}

QPlainTextEdit* slot_memo(QWidget* parent, const QRect& place)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setGeometry(place);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab and clicks pass the memo by, so focus stays with the buttons.
    memo->setFocusPolicy(Qt::NoFocus);
    return memo;
}

QPushButton* image_button(QWidget* parent, const QString& text, QStyle::StandardPixmap image, const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(place);
    button->setIcon(parent->style()->standardIcon(image));
    button->setIconSize(QSize(32, 32));
    return button;
}

// A slot's information comes from the panel with CR LF line ends.
QString memo_text(const std::string& text)
{
    // The memo gives its text back with bare LF. With CR LF left in, the comparison in apply would
    // find a difference each time.
    QString shown = to_qstring(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

// The rules only store the reference to this half-built dialog; they must not call the view until
// the constructor has made the widgets.
TFTQ3Prog::TFTQ3Prog(QWidget* parent)
    : QDialog(parent), rules(*this)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("FTQ3Prog"));
    setFixedSize(702, 464);

    RadioGroup2 = new QGroupBox(QStringLiteral("Select Data File and Reboot Panel to Run it"), this);
    RadioGroup2->setGeometry(184, 8, 449, 57);
    auto* radio_layout = new QHBoxLayout(RadioGroup2);
    // The right margin keeps the radio buttons clear of Reboot, which lies over the group: the
    // group ends at 184 + 449 = 633, its contents at 543, and Reboot starts at 552.
    radio_layout->setContentsMargins(8, 2, 90, 2);
    RadioItems = {new QRadioButton(QStringLiteral("Data File 1"), RadioGroup2),
                  new QRadioButton(QStringLiteral("Data File 2"), RadioGroup2)};
    for (QRadioButton* item : RadioItems)
        radio_layout->addWidget(item);
    RadioItems[0]->setChecked(true);
    RadioGroup2->hide();

    // A child of the dialog, not of the group, so it is shown and enabled separately. Made after
    // the group, it is stacked above it.
    Reboot = new QPushButton(QStringLiteral("Re&boot"), this);
    Reboot->setGeometry(552, 24, 73, 33);
    Reboot->hide();

    Label3 = new QLabel(QStringLiteral("Site Specific Data File 1"), this);
    Label3->move(32, 70);
    Active1 = active_label(this, 208, 70);
    Label4 = new QLabel(QStringLiteral("Site Specific Data File 2"), this);
    Label4->move(368, 70);
    Active2 = active_label(this, 536, 70);
    Memo1 = slot_memo(this, QRect(2, 96, 337, 193));
    Memo2 = slot_memo(this, QRect(344, 96, 337, 193));

    DeleteAllButton = new QPushButton(QStringLiteral("Delete All"), this);
    DeleteAllButton->setGeometry(608, 304, 73, 33);
    InfoButton = image_button(this, QStringLiteral("&Refresh\nData File\nInfo"), QStyle::SP_ArrowDown,
                              QRect(10, 378, 161, 73));
    WriteButton = image_button(this, QStringLiteral("&Write\nData File\nto Panel"), QStyle::SP_ArrowUp,
                               QRect(208, 376, 161, 73));
    // Stays hidden until the first fill has slot information to act on.
    WriteButton->hide();
    ReadButton = image_button(this, QStringLiteral("R&ead\nData File\nfrom Panel"), QStyle::SP_ArrowDown,
                              QRect(408, 376, 161, 73));
    ReadButton->hide();
    ReadButton->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Close"), this);
    CancelBtn->setGeometry(608, 416, 73, 33);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of them, such as Reboot or Delete All.
    for (QPushButton* button : {Reboot, DeleteAllButton, InfoButton, WriteButton, ReadButton, CancelBtn})
        button->setAutoDefault(false);

    // Each call places its second widget after its first, so the pairs must run in this order to
    // form one chain.
    setTabOrder(RadioItems[0], RadioItems[1]);
    setTabOrder(RadioItems[1], Reboot);
    setTabOrder(Reboot, InfoButton);
    setTabOrder(InfoButton, CancelBtn);
    setTabOrder(CancelBtn, WriteButton);
    setTabOrder(WriteButton, ReadButton);
    setTabOrder(ReadButton, DeleteAllButton);

    // run_command throws a failed command's exception on, so each click handler runs inside
    // guarded, which the exception reaches before Qt's signal code.
    connect(InfoButton, &QPushButton::clicked, this, [this] { guarded([this] { rules.InfoButtonClick(); }); });
    connect(ReadButton, &QPushButton::clicked, this, [this] { guarded([this] { rules.ReadButtonClick(); }); });
    connect(WriteButton, &QPushButton::clicked, this, [this] { guarded([this] { rules.WriteButtonClick(); }); });
    connect(Reboot, &QPushButton::clicked, this,
            [this] { guarded([this] { rules.RebootClick(selected_item()); }); });
    connect(DeleteAllButton, &QPushButton::clicked, this,
            [this] { guarded([this] { rules.DeleteAllButtonClick(); }); });
    // Close takes the same way out as Esc: reject calls done, which runs FormClose.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // A shortcut sees F1 before the focused control does, whatever the shift state.
    auto* help = new QAction(this);
    help->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::SHIFT | Qt::Key_F1)});
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connect(help, &QAction::triggered, this,
            [] { guarded([] { show_help(programming_help); }); });
}

int TFTQ3Prog::selected_item() const
{
    return RadioItems[1]->isChecked() ? 1 : 0;
}

void TFTQ3Prog::apply(const tq3_prog_state& state)
{
    const std::array<QPlainTextEdit*, 2> memos{Memo1, Memo2};
    const std::array<QLabel*, 2> actives{Active1, Active2};
    for (std::size_t i = 0; i < 2; ++i) {
        // Setting the text again would reset the scroll position. The state is also applied when
        // only the enabled flag changes, so unchanged text is left alone.
        if (memos[i]->toPlainText() != memo_text(state.memo_text[i]))
            memos[i]->setPlainText(memo_text(state.memo_text[i]));
        set_background(*memos[i], QPalette::Base, state.memo_colour[i]);
        actives[i]->setVisible(state.active_visible[i]);
    }
    RadioGroup2->setVisible(state.radio_visible);
    RadioGroup2->setEnabled(state.radio_enabled);
    RadioItems[state.radio_item == 1 ? 1 : 0]->setChecked(true);
    Reboot->setVisible(state.reboot_visible);
    Reboot->setEnabled(state.reboot_enabled);
    InfoButton->setEnabled(state.info_enabled);
    WriteButton->setVisible(state.write_visible);
    WriteButton->setEnabled(state.write_enabled);
    ReadButton->setVisible(state.read_visible);
    ReadButton->setEnabled(state.read_enabled);
    DeleteAllButton->setVisible(state.delete_all_visible);
    // An empty caption keeps the title already shown.
    if (!state.caption.empty())
        setWindowTitle(to_qstring(state.caption));
    // Disabling the dialog blocks its children without losing their own flags: a Read button
    // disabled above stays disabled when the dialog is enabled again.
    setEnabled(state.enabled);
}

std::optional<int> TFTQ3Prog::choose_slot(const slot_choice_state& choice)
{
    // Its parent is this dialog's parent, as run_command has disabled this dialog by now. The call
    // waits in exec until the user answers.
    TTQ3DataFile dialog(parentWidget());
    dialog.apply(choice);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selected_item();
}

void TFTQ3Prog::done(int result)
{
    // The base call hides the dialog and sets its result first, so it is already gone from the
    // screen when FormClose logs off and enables the main window.
    QDialog::done(result);
    guarded([this] { rules.FormClose(); });
}

}  // namespace zk46
