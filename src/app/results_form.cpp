/*
 * Builds one dialog that serves both as a log of result lines and as a two-way question. Lines
 * gather in Memo1 through add_line; show_results then presents them without blocking, while ask
 * opens the same window with Panel1 underneath and waits for the answer. Both set Panel1 and
 * Close2 on entry, because closeEvent leaves the panel hidden and the Close action disabled.
 */
#include "app/results_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "print/print_job.h"
#include "util/results.h"
#include "views/print_document.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk46 {

// Starts null, and the constructor does not set it.
TResultsForm* ResultsForm = nullptr;

TResultsForm::TResultsForm(QWidget* parent)
    : QDialog(parent), Memo1(new QPlainTextEdit(this)), Panel1(new QWidget(this)), Label1(new QLabel(Panel1)),
      Button1(new QPushButton(Panel1)), Button2(new QPushButton(Panel1))
{
    setObjectName(QStringLiteral("ResultsForm"));
    setWindowTitle(QStringLiteral("Results Form"));
    resize(688, 454);

    auto* menu = new QMenuBar(this);
    Close2 = menu->addAction(tr("&Close"), this, &QWidget::close);
    // Printing takes its text from results_lines(), whereas Copy reads what Memo1 holds.
    menu->addAction(tr("&Print"), this, [] { guarded([] { print_text_lines(print_job, results_lines()); }); });
    menu->addAction(tr("C&opy"), this, &TResultsForm::Copy2Click);

    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QFont arial(QStringLiteral("Arial"));
    Panel1->setFont(arial);
    Panel1->setFixedHeight(58);
    Button1->setFixedSize(140, 25);
    Button2->setFixedSize(140, 25);
    auto* panel_layout = new QHBoxLayout(Panel1);
    panel_layout->addWidget(Label1, 1);
    panel_layout->addWidget(Button1);
    panel_layout->addWidget(Button2);
    // The codes given to done() become the result of exec(), which ask passes on.
    connect(Button1, &QPushButton::clicked, this, [this] { done(6); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(7); });
    Panel1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menu);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Panel1);
}

void TResultsForm::add_line(const std::string& line)
{
    Memo1->appendPlainText(to_qstring(line));
}

void TResultsForm::clear_lines()
{
    // Closing comes first, so clearing the lines also takes an open window off the screen.
    close();
    Memo1->clear();
}

void TResultsForm::show_results(const std::string& caption)
{
    Panel1->hide();
    Close2->setEnabled(true);
    // Only these two bits are cleared: a minimized or maximized window returns to its normal size
    // and other state flags stay.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    setWindowTitle(to_qstring(caption));
    setModal(false);
    show();
    raise();
}

int TResultsForm::ask(const std::string& message, const std::string& first, const std::string& second,
                      const std::string& caption)
{
    // This bars only the menu action; Escape still ends exec() as Rejected.
    Close2->setEnabled(false);
    Label1->setText(to_qstring(message));
    Button1->setText(to_qstring(first));
    Button2->setText(to_qstring(second));
    // An empty second leaves a one-button notice, which cannot return 7.
    Button2->setVisible(!second.empty());
    Panel1->show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // Scrolls to the last lines, so the newest ones are in view above the question.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
    setWindowTitle(to_qstring(caption));
    const int result = exec();
    Close2->setEnabled(true);
    Panel1->hide();
    // Rejected is 0, so 0 becomes 2, while 6 and 7 pass through unchanged.
    return result == QDialog::Rejected ? 2 : result;
}

void TResultsForm::closeEvent(QCloseEvent* event)
{
    Panel1->hide();
    Close2->setEnabled(false);
    QDialog::closeEvent(event);
}

void TResultsForm::Copy2Click()
{
    QApplication::clipboard()->setText(Memo1->toPlainText());
}

}  // namespace zk46
