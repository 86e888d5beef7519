/*
 * Asks which tables to keep and which to merge, with one row of two check boxes per table on a
 * page that scrolls when it is too tall for the screen. The constructor copies the caller's list
 * and adds each row's boxes in list order, so one index means the same table in tables, keeps and
 * merges. choices() lays the state of the boxes over a copy of that list. run_merge_dialog() runs
 * the exchange and writes to the caller's list only after OK.
 */
#include "app/merge_dialog.h"

#include "app/main_form.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/scrolling_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace zk46 {

namespace {

constexpr int form_width = 450;
constexpr int label_left = 30;
constexpr int label_width = 170;
constexpr int keep_left = 210;
constexpr int merge_left = 260;
constexpr int line_height = 15;
constexpr int box_size = 15;
constexpr int first_table_top = 25;
// Two pixels more than line_height, so neighbouring rows do not touch.
constexpr int table_step = 17;
constexpr int heading_top = 10;
constexpr int ok_left = 200;
constexpr int cancel_left = 100;
// Room under the buttons, and what the form leaves of the work area.
constexpr int below_buttons = 100;
constexpr int work_area_margin = 35;

QLabel* make_label(const QString& text, QWidget* page)
{
    auto* label = new QLabel(text, page);
    // Left to itself, a QLabel guesses the format, and a title with tags in it could be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QCheckBox* make_box(bool checked, int left, int top, QWidget* page)
{
    auto* box = new QCheckBox(page);
    box->setChecked(checked);
    box->setGeometry(left, top, box_size, box_size);
    return box;
}

}  // namespace

TMergeDialog::TMergeDialog(const std::string& caption, const std::vector<merge_table_choice>& tables,
                           QWidget* parent)
    : QDialog(parent), tables(tables), scroller(new QScrollArea(this))
{
    set_form_border(*this, border_style::dialog, no_border_icons);
    setObjectName(QStringLiteral("MergeDialog"));
    setWindowTitle(to_qstring(caption));

    auto* page = new QWidget;
    // The headings are as wide as their texts; they start over their boxes.
    QLabel* keep_heading = make_label(tr("Keep"), page);
    keep_heading->move(keep_left, heading_top);
    keep_heading->adjustSize();
    QLabel* merge_heading = make_label(tr("Merge from file"), page);
    merge_heading->move(merge_left, heading_top);
    merge_heading->adjustSize();

    int top = first_table_top;
    for (const merge_table_choice& table : tables) {
        QLabel* title = make_label(to_qstring(table.title), page);
        title->setGeometry(label_left, top, label_width, line_height);
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        keeps.push_back(make_box(table.keep, keep_left, top, page));
        merges.push_back(make_box(table.merge, merge_left, top, page));
        // After the last row, top is where the buttons go: three tables give 25 + 3 * 17 = 76, and
        // a content height of 176.
        top += table_step;
    }
    ok = new QPushButton(tr("OK"), page);
    ok->move(ok_left, top);
    ok->setDefault(true);
    cancel = new QPushButton(tr("Cancel"), page);
    cancel->move(cancel_left, top);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const int content_height = top + below_buttons;
    page->setFixedSize(form_width, content_height);

    show_page_scrolling(*this, *scroller, page);
    // A document of many tables is cut to the work area and scrolls.
    resize(form_width, std::min(content_height, work_area_height(parent, work_area_margin, content_height)));
    // Centring reads rect(), so it has to follow the resize above.
    if (parent)
        move(parent->geometry().center() - rect().center());
}

std::vector<merge_table_choice> TMergeDialog::choices() const
{
    // Starting from the stored copy carries the titles over; only the two flags are replaced.
    // keeps and merges have one box per entry, so i is in range for both.
    std::vector<merge_table_choice> result = tables;
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i].keep = keeps[i]->isChecked();
        result[i].merge = merges[i]->isChecked();
    }
    return result;
}

bool run_merge_dialog(const std::string& caption, std::vector<merge_table_choice>& tables)
{
    QWidget* parent = MainForm ? static_cast<QWidget*>(MainForm) : QApplication::activeWindow();
    TMergeDialog dialog(caption, tables, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The boxes outlive exec(), since the dialog is a local that dies on return. On Cancel this
    // line is not reached and tables stays as it was.
    tables = dialog.choices();
    return true;
}

}  // namespace zk46
