/*
 * Hosts a page of controls in a dialog's scroll area and tells how tall such a dialog may be.
 */
#include "platform/qt/scrolling_page.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace zk46 {

void show_page_scrolling(QWidget& dialog, QScrollArea& scroller, QWidget* page)
{
    // The scroll area takes ownership of the page and, with widget resizing left off, keeps the
    // page at its own size.
    scroller.setWidget(page);
    scroller.setFrameShape(QFrame::NoFrame);
    scroller.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&scroller);
}

int work_area_height(const QWidget* window, int margin, int fallback)
{
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() - margin : fallback;
}

}  // namespace zk46
