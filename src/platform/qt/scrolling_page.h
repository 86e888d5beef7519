#pragma once

class QScrollArea;
class QWidget;

namespace zk46 {

// Dialogs built at run time place their controls by position on one page;
// a page taller than the screen scrolls up and down inside the dialog.

// Fills the dialog with the scroll area (no frame, no horizontal bar) showing the page.
void show_page_scrolling(QWidget& dialog, QScrollArea& scroller, QWidget* page);

// The height of the work area of the screen the window is on (the primary
// screen without a window), less margin; fallback when there is no screen.
[[nodiscard]] int work_area_height(const QWidget* window, int margin, int fallback);

}  // namespace zk46
