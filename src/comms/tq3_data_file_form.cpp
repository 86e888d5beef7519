/*
 * Builds the small modal question that asks which of the panel's two data files a read should
 * take. The caller fills it through apply, runs it, and uses selected_item only when it was
 * accepted. The active marks are for display and do not limit which radio button can be picked.
 */
#include "comms/tq3_data_file_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zk46 {

TTQ3DataFile* TQ3DataFile = nullptr;

namespace {

// Starts hidden, as apply decides which marks show. The text sets the label's size, so the caller
// gives only its corner.
QLabel* active_label(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(QString::fromLatin1(active_label_text), parent);
    label->move(left, top);
    // A plain label does not fill its own background; without this the yellow Window colour set
    // below may not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    label->setPalette(palette);
    label->adjustSize();
    label->hide();
    return label;
}

}  // namespace

TTQ3DataFile::TTQ3DataFile(QWidget* parent) : QDialog(parent)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("TQ3DataFile"));
    setWindowTitle(QStringLiteral("Select and Confirm"));
    setFixedSize(281, 169);

    Label1 = new QLabel(this);
    Label1->setGeometry(16, 8, 249, 33);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Active1 = active_label(this, 57, 54);
    Active2 = active_label(this, 158, 54);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setGeometry(32, 72, 209, 41);
    auto* layout = new QHBoxLayout(RadioGroup1);
    layout->setContentsMargins(8, 2, 8, 2);
    RadioItems = {new QRadioButton(QStringLiteral("Data File 1"), RadioGroup1),
                  new QRadioButton(QStringLiteral("Data File 2"), RadioGroup1)};
    for (QRadioButton* item : RadioItems)
        layout->addWidget(item);
    RadioItems[0]->setChecked(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(56, 128, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(144, 128, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TTQ3DataFile::apply(const slot_choice_state& choice)
{
    Label1->setText(to_qstring(choice.label));
    Active1->setVisible(choice.active_visible[0]);
    Active2->setVisible(choice.active_visible[1]);
    // The two buttons share a parent and exclude each other, so checking one clears the other. An
    // item other than 1 falls back to Data File 1.
    RadioItems[choice.item == 1 ? 1 : 0]->setChecked(true);
}

int TTQ3DataFile::selected_item() const
{
    return RadioItems[1]->isChecked() ? 1 : 0;
}

}  // namespace zk46
