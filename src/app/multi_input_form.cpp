/*
 * Asks for several texts in one dialog and keeps it open until each field matches its pattern. The
 * constructor creates a caption, an edit and a hidden note per label, and lay_out() places them
 * and sizes the page. OKClick() checks the texts with first_refused_field(); on a refusal it shows
 * that field's note and calls lay_out() again, otherwise it accepts. captions, fields, notes and
 * patterns run in parallel, one entry per label.
 */
#include "app/multi_input_form.h"

#include "app/multi_input.h"
#include "util/program.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/guarded.h"
#include "platform/qt/scrolling_page.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace zk46 {

namespace {

constexpr int client_width = 560;
constexpr int row_step = 35;
constexpr int note_height = 18;
constexpr int label_width = 250;
constexpr int field_height = 25;
// The space between rows, 10 pixels, so that a row of plain height takes exactly row_step.
constexpr int row_gap = row_step - field_height;

}  // namespace

Tmulti_input_form::Tmulti_input_form(const std::string& title, const std::vector<std::string>& labels,
                                     const std::vector<std::string>& texts, std::vector<std::string> patterns,
                                     QWidget* parent)
    : QDialog(parent), patterns(std::move(patterns)), page(new QWidget), scroller(new QScrollArea(this))
{
    set_form_border(*this, border_style::sizeable, system_menu);
    setObjectName(QStringLiteral("MultiInputForm"));
    setWindowTitle(QString::fromUtf8(program_name) + QStringLiteral(" Input"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    auto* heading = new QLabel(page);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(to_qstring(title));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    heading->setWordWrap(true);
    const int heading_height = std::max(heading->heightForWidth(client_width - 20), 30);
    heading->setGeometry(10, 10, client_width - 20, heading_height);

    // Kept as a member because lay_out() runs again after the heading has been placed: a heading
    // of 30 gives 50.
    first_row = 10 + heading_height + 10;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* label = new QLabel(to_qstring(labels[i]), page);
        label->setTextFormat(Qt::PlainText);
        // A long label wraps and its row grows: no part of it is cut.
        label->setWordWrap(true);
        captions.push_back(label);
        // The loop runs over labels, so texts must be at least as long.
        fields.push_back(new QLineEdit(to_qstring(texts[i]), page));
        auto* note = new QLabel(page);
        // The note quotes the pattern, whose characters must not be read as markup.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #c00000"));
        note->hide();
        notes.push_back(note);
    }
    ok = new QPushButton(tr("OK"), page);
    ok->setDefault(true);
    cancel = new QPushButton(tr("Cancel"), page);
    // OKClick() can raise on a bad pattern, so it runs inside guarded.
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { OKClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const int page_height = lay_out();

    show_page_scrolling(*this, *scroller, page);

    // A long form is cut to the screen's work area and scrolls.
    const int available = work_area_height(parent, 40, page_height);
    const int height = std::min(page_height, available);
    // When the page is cut, the vertical bar takes some width; adding it keeps the whole 560
    // pixels of the page in view.
    const int scroll_width = height < page_height ? scroller->verticalScrollBar()->sizeHint().width() : 0;
    resize(client_width + scroll_width, height);
    if (!fields.empty())
        fields.front()->setFocus();
}

int Tmulti_input_form::lay_out()
{
    int row = first_row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Rows are at least as tall as their field, and a caption that wraps makes its row taller.
        const int label_height = std::max(captions[i]->heightForWidth(label_width), field_height);
        captions[i]->setGeometry(30, row, label_width, label_height);
        fields[i]->setGeometry(290, row, 250, field_height);
        int field_column_height = field_height;
        // isHidden() asks about the note itself. isVisible() would also be false while the dialog
        // is not on screen.
        if (!notes[i]->isHidden()) {
            const int height = std::max(note_height, notes[i]->heightForWidth(250));
            notes[i]->setGeometry(290, row + field_height + 1, 250, height);
            // A one-line note makes the column 25 + 18 = 43 and the whole row 53 with the gap. The
            // pixel between field and note comes out of that gap.
            field_column_height += height;
        }
        row += std::max(label_height, field_column_height) + row_gap;
    }
    ok->setGeometry(200, row, 75, 25);
    cancel->setGeometry(400, row, 75, 25);
    // The page ends 25 pixels below the buttons. One plain field under a heading of 30 puts them
    // at 85 and makes the page 135 high.
    page->setFixedSize(client_width, row + 50);
    return row + 50;
}

std::vector<std::string> Tmulti_input_form::texts() const
{
    std::vector<std::string> result;
    result.reserve(fields.size());
    for (const QLineEdit* edit : fields)
        result.push_back(from_qstring(edit->text()));
    return result;
}

void Tmulti_input_form::OKClick()
{
    vec<std::string> checked(patterns.begin(), patterns.end());
    // Checked before the notes are touched, so a pattern that raises leaves the form as it was.
    const int refused = first_refused_field(texts(), checked);
    // Clears the note of an earlier refusal, as at most one field is reported at a time.
    for (QLabel* note : notes)
        note->hide();
    if (refused >= 0) {
        const auto k = static_cast<std::size_t>(refused);
        // Refused without a word, the user would not know why OK does nothing.
        notes[k]->setText(tr("This answer does not have the expected form (%1)").arg(to_qstring(patterns[k])));
        notes[k]->show();
        // Runs after show(), because lay_out() leaves room only for notes that are not hidden, and
        // before the scrolling, which needs the new positions.
        lay_out();
        fields[k]->setFocus();
        scroller->ensureWidgetVisible(fields[k]);
        // Asked for last, so the note ends up in view even when it lies below the field.
        scroller->ensureWidgetVisible(notes[k]);
        return;
    }
    accept();
}

bool run_multi_input(const std::string& title, const std::vector<std::string>& labels,
                     std::vector<std::string>& texts, const std::vector<std::string>& patterns)
{
    Tmulti_input_form form(title, labels, texts, patterns, QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    // Reached only after OKClick() has accepted, so these texts match their patterns; on Cancel
    // the caller's texts are unchanged.
    texts = form.texts();
    return true;
}

}  // namespace zk46
