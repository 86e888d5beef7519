#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

#include "comms/terminal_screen.h"

class QScrollBar;

namespace zk46 {

class Tterminal_session;

// The terminal's character area: paints the rows of the screen model in
// runs of equal cells, only where the model says something changed, with the
// caret as an inverting line; turns keys and the mouse into session calls.
class TTerminalScreenWidget final : public QWidget {
    Q_OBJECT

public:
    TTerminalScreenWidget(Tterminal_session& session, QScrollBar& scroll_bar, QWidget* parent);

    [[nodiscard]] int char_width() const { return cell_width; }
    [[nodiscard]] int char_height() const { return cell_height; }
    // Repaints what the model recorded as changed, and the caret.
    void show_changes();
    // The scroll bar's range and position from the model's view.
    void sync_scroll_bar();
    // The cell under a point: column, and relative row held to the ring.
    [[nodiscard]] std::pair<int, int> cell_at(QPoint point) const;
    [[nodiscard]] QRect cell_rect(int col, int visible_line, int width = 1) const;

    // Set by the window: help, the popup menu, Alt shortcuts of the top panel.
    std::function<void()> on_help;
    std::function<void(QPoint global)> on_popup;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void extend_selection(QMouseEvent* event);
    [[nodiscard]] QRect caret_rect() const;

    Tterminal_session& session;
    QScrollBar& bar;
    QFont screen_font;
    int cell_width = 8;
    int cell_height = 16;
    QRect drawn_caret;
    std::vector<Tcell_run> runs;
    QElapsedTimer autoscroll_clock;
    qint64 last_autoscroll_ms = -1000;
};

}  // namespace zk46
