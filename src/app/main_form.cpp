#include "app/main_form.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include "app/program.h"

namespace zk46 {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(program_name));
    setCentralWidget(mdi);
    QMenu* file_menu = menuBar()->addMenu(tr("&File"));
    file_menu->addAction(tr("E&xit"), this, &QWidget::close);
    statusBar();
    resize(900, 640);
}

}  // namespace zk46
