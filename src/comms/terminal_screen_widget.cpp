/*
 * Shows the terminal's screen model in a Qt widget and passes keys, mouse and wheel on. An input
 * handler first lets the session or the model act, then calls show_changes(), which takes the
 * model's record of changes and asks Qt to repaint those cells. Qt later calls paintEvent(), which
 * reads the model again instead of keeping a copy. Scroll position and selection live in the
 * model; the widget holds the cell size, the caret rectangle last painted and the autoscroll
 * clock.
 */
#include "comms/terminal_screen_widget.h"

#include "comms/terminal_session.h"
#include "platform/qt/guarded.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace zk46 {
namespace {

// The cells start a little inside the window's edge.
constexpr int left_margin = 3;
// cell_rect() adds this offset and cell_at() takes it off again, so painting and mouse hits stay
// aligned.
constexpr int top_margin = 2;
constexpr int bottom_margin = 5;
constexpr int caret_pen_width = 3;
// Dragging below the window scrolls at most this often.
constexpr int autoscroll_interval_ms = 51;
constexpr int autoscroll_lines = 2;

QColor qcolor(Tcolour colour)
{
    return QColor(red_of(colour), green_of(colour), blue_of(colour));
}

Tterminal_key terminal_key(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return Tterminal_key::up;
    case Qt::Key_Down:
        return Tterminal_key::down;
    case Qt::Key_Right:
        return Tterminal_key::right;
    case Qt::Key_Left:
        return Tterminal_key::left;
    case Qt::Key_PageUp:
        return Tterminal_key::page_up;
    case Qt::Key_PageDown:
        return Tterminal_key::page_down;
    default:
        break;
    }
    // Relies on f1 to f12 being consecutive in Tterminal_key: F3 gives f1 + 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<Tterminal_key>(static_cast<int>(Tterminal_key::f1) + (key - Qt::Key_F1));
    return Tterminal_key::other;
}

}  // namespace

TTerminalScreenWidget::TTerminalScreenWidget(Tterminal_session& terminal, QScrollBar& scroll_bar, QWidget* parent)
    : QWidget(parent), session(terminal), bar(scroll_bar), screen_font(QStringLiteral("Courier New"))
{
    setObjectName(QStringLiteral("TerminalScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent() has to fill every exposed pixel itself,
    // margins included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    screen_font.setPointSize(10);
    screen_font.setStyleHint(QFont::Monospace);
    setFont(screen_font);
    const QFontMetrics metrics(screen_font);
    // The taller of the two measures becomes the line step. The floor of 1 matters because both
    // cell sizes are used as divisors.
    cell_height = std::max(1, metrics.boundingRect(QStringLiteral("Aspqy")).height());
    cell_height = std::max(cell_height, metrics.height());
    cell_width = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
    // Room for all 80 columns: with cells 8 pixels wide that is 80 * 8 + 6 = 646. The height may
    // shrink to 8 lines.
    setMinimumSize(term_columns * cell_width + 2 * left_margin, 8 * cell_height);
    // elapsed() needs a started clock. last_autoscroll_ms begins at -1000, so the first drag below
    // the window scrolls without a wait.
    autoscroll_clock.start();
}

QRect TTerminalScreenWidget::cell_rect(int col, int visible_line, int width) const
{
    return {col * cell_width + left_margin, visible_line * cell_height + top_margin, width * cell_width,
            cell_height};
}

// The inverse of cell_rect(): with cells 8 wide, x = 20 gives column (20 - 3) / 8 = 2. The row is
// clamped because a drag can leave the window and buffer_row() raises outside the ring; the column
// is passed on unclamped.
std::pair<int, int> TTerminalScreenWidget::cell_at(QPoint point) const
{
    const int col = (point.x() - left_margin) / cell_width;
    const int row = session.screen().view_top() + (point.y() - top_margin) / cell_height;
    return {col, std::clamp(row, 0, term_ring_rows - 1)};
}

QRect TTerminalScreenWidget::caret_rect() const
{
    const Tterminal_screen& screen = session.screen();
    const int line = screen.visible_line_of(screen.cursor_row() + term_scrollback_rows);
    if (line < 0 || line >= screen.visible_lines())
        return {};
    const int x = screen.cursor_col() * cell_width + left_margin + 1 - caret_pen_width / 2;
    return {x, line * cell_height + top_margin, caret_pen_width, cell_height};
}

void TTerminalScreenWidget::show_changes()
{
    Tterminal_screen& screen = session.screen();
    // Taking the changes also clears them, so whatever is not turned into an update() here is
    // lost.
    const Tscreen_changes changes = screen.take_changes();
    if (changes.whole) {
        sync_scroll_bar();
        update();
    } else {
        for (const Tcell_span& span : changes.spans) {
            // Spans count screen rows 0..23, while the view counts relative rows, hence the offset
            // of 1000.
            const int line = screen.visible_line_of(span.row + term_scrollback_rows);
            if (line >= 0 && line < screen.visible_lines())
                update(cell_rect(span.first, line, span.end - span.first));
        }
    }
    // When the caret moves, its old place must be repainted to remove it and its new place to show
    // it. drawn_caret changes only in paintEvent(), so it tells what is really on the window.
    const QRect caret = caret_rect();
    if (caret != drawn_caret) {
        update(drawn_caret);
        update(caret);
    }
}

void TTerminalScreenWidget::sync_scroll_bar()
{
    const Tterminal_screen& screen = session.screen();
    // Without the blocker the bar would report these settings as if the user had scrolled. The
    // range is set before the value because the bar clamps a value to its current range.
    const QSignalBlocker block(bar);
    bar.setRange(0, screen.max_view_top());
    bar.setPageStep(term_screen_rows);
    bar.setValue(screen.view_top());
}

void TTerminalScreenWidget::paintEvent(QPaintEvent* event)
{
    const Tterminal_screen& screen = session.screen();
    const Tterminal_colours& colours = session.options().colours;
    QPainter painter(this);
    painter.setFont(screen_font);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, qcolor(terminal_background_colour(15, colours)));

    // Only lines touching the exposed rectangle are drawn. With cells 16 high, y from 34 to 65
    // gives (34 - 2) / 16 = 2 to (65 - 2) / 16 = 3.
    const int first_line = std::max(0, (exposed.top() - top_margin) / cell_height);
    const int last_line = std::min(screen.visible_lines() - 1, (exposed.bottom() - top_margin) / cell_height);
    const int ascent = QFontMetrics(screen_font).ascent();
    for (int line = first_line; line <= last_line; ++line) {
        const int row = screen.view_top() + line;
        if (row >= term_ring_rows)
            break;
        const char* chars = screen.buffer_row(row);
        // The vector is a member so that its storage is reused from row to row.
        screen.cell_runs(row, runs);
        for (const Tcell_run& run : runs) {
            const QRect rect = cell_rect(run.first, line, run.end - run.first);
            // A caret update exposes a strip 3 pixels wide, so most runs of its line can be
            // skipped.
            if (!rect.intersects(exposed))
                continue;
            const int bg = attr_background(run.attr);
            QColor back = qcolor(row >= term_scrollback_rows ? terminal_background_colour(bg, colours)
                                                              : terminal_scrollback_background(bg, colours));
            QColor fore = qcolor(terminal_foreground_colour(attr_foreground(run.attr), colours));
            if (run.selected)
                std::swap(back, fore);
            painter.fillRect(rect, back);
            painter.setPen(fore);
            // drawText() takes the baseline, not the top, hence the ascent. Latin-1 gives one
            // character per byte, so the text length equals the number of cells.
            painter.drawText(rect.left(), rect.top() + ascent,
                             QString::fromLatin1(chars + run.first, run.end - run.first));
        }
    }

    drawn_caret = caret_rect();
    if (!drawn_caret.isNull()) {
        // An inverting line: drawn twice it would restore the pixels.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        // The colour has no effect in this mode. Qt clips painting to the region being repainted,
        // so the inverted pixels are ones filled afresh above.
        painter.fillRect(drawn_caret, Qt::black);
    }
}

void TTerminalScreenWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded([&] {
        // Whole lines only: a height of 391 with cells 16 high gives (391 - 2 - 5) / 16 = 24.
        const int lines = (height() - top_margin - bottom_margin) / cell_height;
        if (session.screen().set_visible_lines(lines))
            show_changes();
    });
}

// QWidget::event() uses Tab for moving the focus before keyPressEvent() would see it, so it has to
// be caught here. Shift+Tab arrives as Backtab and sends the same byte.
bool TTerminalScreenWidget::event(QEvent* event)
{
    // Tab goes to the port and never moves the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & Qt::AltModifier)) {
            guarded([&] { session.tab_key(); });
            return true;
        }
    }
    return QWidget::event(event);
}

void TTerminalScreenWidget::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        if (event->key() == Qt::Key_Alt || (event->modifiers() & Qt::AltModifier)) {
            event->accept();  // Alt keys of the top panel never reach here; the rest are swallowed
            return;
        }
        const Tterminal_key key = terminal_key(event->key());
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
        // The session sees the key first: it may scroll the view, send a key string or ask for
        // help. Only an ignored key of kind other goes on to be sent as text.
        const Tkey_result result = session.key_down(key, shift, ctrl);
        if (result == Tkey_result::help) {
            if (on_help)
                on_help();
            return;
        }
        if (result == Tkey_result::consumed || key != Tterminal_key::other) {
            show_changes();
            return;
        }
        // Ctrl+A to Ctrl+Z send 1 to 26 whatever text the platform made of them.
        if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            session.key_press(static_cast<char32_t>(event->key() - Qt::Key_A + 1));
        else
            for (const char32_t c : event->text().toUcs4())
                session.key_press(c);
        show_changes();
    });
    // Stands outside the lambda so that its early returns also leave the event accepted.
    event->accept();
}

void TTerminalScreenWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hasFocus()) {
        setFocus();
        if (event->button() != Qt::LeftButton)
            return;
    }
    guarded([&] {
        if ((event->modifiers() & Qt::ShiftModifier) && session.screen().selection().selecting)
            return;  // the release extends the selection
        // cell_at() gives column then row, but the model's selection calls take row then column.
        const auto [col, row] = cell_at(event->position().toPoint());
        session.screen().anchor_selection(row, col);
        show_changes();
    });
}

// Shared by move and release; holding Alt makes the selection a block. It does not repaint, so
// callers follow it with show_changes().
void TTerminalScreenWidget::extend_selection(QMouseEvent* event)
{
    const auto [col, row] = cell_at(event->position().toPoint());
    session.screen().extend_selection(row, col, (event->modifiers() & Qt::AltModifier) != 0);
}

void TTerminalScreenWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no button of its own, so the held buttons are tested.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    guarded([&] {
        extend_selection(event);
        Tterminal_screen& screen = session.screen();
        const qint64 now = autoscroll_clock.elapsed();
        // With the view top at 900 and 24 lines, rows 900..923 are visible; an end row of 924
        // moves the top to 902. The clock limits the pace, since moves can arrive much faster.
        if (screen.selection().end_row >= screen.view_top() + screen.visible_lines() &&
            now - last_autoscroll_ms >= autoscroll_interval_ms) {
            screen.set_view_top(screen.view_top() + autoscroll_lines);
            last_autoscroll_ms = now;
        }
        show_changes();
    });
}

void TTerminalScreenWidget::mouseReleaseEvent(QMouseEvent* event)
{
    guarded([&] {
        if (event->button() == Qt::RightButton) {
            if (on_popup)
                on_popup(event->globalPosition().toPoint());
            return;
        }
        if (event->button() == Qt::LeftButton) {
            extend_selection(event);
            show_changes();
        }
    });
}

void TTerminalScreenWidget::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units, so 240 gives 2 steps. Turning up is positive and must lower the
    // bar's value, towards older rows. The bar's signals are not blocked here, unlike in
    // sync_scroll_bar().
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        bar.setValue(bar.value() - steps);
    event->accept();
}

}  // namespace zk46
