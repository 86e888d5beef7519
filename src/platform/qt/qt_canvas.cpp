/*
 * Carries out the program's drawing calls on a QPainter, turning its rectangles, points, colours,
 * fonts and text into Qt's own. Colours go through resolve(), which swaps system colours for
 * palette entries, so callers may pass either kind. The font and pen last set stay on the painter
 * for later calls, while the brush, text colour and clip that one call needs are undone by save()
 * and restore(). push_clip() and pop_clip() use that same painter stack, so they must be paired
 * and properly nested.
 */
#include "platform/qt/qt_canvas.h"

#include "platform/qt/convert.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

namespace zk46 {

namespace {

// Passes origin and size rather than corners, because QRect's own right() and bottom() lie one
// less than left + width and top + height.
QRect qrect(const Trect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

QPolygon qpolygon(std::span<const Tpoint> points)
{
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const Tpoint& p : points)
        polygon << QPoint(p.x, p.y);
    return polygon;
}

// Centring wins if both flags are set; with neither, the text goes left.
Qt::Alignment horizontal_alignment(unsigned flags)
{
    if (flags & dt_center)
        return Qt::AlignHCenter;
    if (flags & dt_right)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// The lines a text breaks into within width: at line feeds always, and at
// word boundaries too when wrapping.
std::vector<QString> layout_lines(const QString& text, const QFont& font, int width, bool wrap)
{
    std::vector<QString> lines;
    const QStringList paragraphs = text.split('\n');
    for (QString paragraph : paragraphs) {
        if (paragraph.endsWith('\r'))
            paragraph.chop(1);
        // An empty paragraph still yields a line, so blank lines keep their height and the result
        // holds at least one line even for empty text.
        if (!wrap || paragraph.isEmpty()) {
            lines.push_back(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Trimming drops the space at which a line was broken, which would otherwise shift
            // centred or right-aligned text.
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace

// A positive point size takes precedence over the pixel height. The height is raised to at least 1
// because QFont rejects a pixel size of zero or less.
QFont qfont_of(const Tfont_spec& spec)
{
    QFont font(to_qstring(spec.name));
    if (spec.point_size > 0)
        font.setPointSize(spec.point_size);
    else
        font.setPixelSize(std::max(1, spec.height));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    return font;
}

qt_canvas::qt_canvas(QPainter& painter, int pixels_per_inch, const QPalette& palette)
    : painter(painter), ppi(pixels_per_inch), palette(palette)
{
    // Puts the default spec on the painter at once, as set_font() skips a font equal to spec and
    // so relies on the two agreeing.
    painter.setFont(qfont_of(spec));
}

void qt_canvas::set_font(const Tfont_spec& font)
{
    if (font == spec)
        return;
    spec = font;
    painter.setFont(qfont_of(spec));
}

QColor qt_canvas::qcolor(Tcolour colour) const
{
    const Tcolour plain = resolve(colour);
    return QColor(red_of(plain), green_of(plain), blue_of(plain));
}

// Gives a plain colour for either kind: a plain one loses the bits above its low 24, a system one
// is looked up in the palette, and an index not listed here gets the window text colour.
Tcolour qt_canvas::resolve(Tcolour colour) const
{
    if (!is_system_colour(colour))
        return colour & 0x00FFFFFFu;
    QColor c;
    switch (system_colour_index(colour)) {
    case sys_window: c = palette.color(QPalette::Base); break;
    case sys_window_text: c = palette.color(QPalette::Text); break;
    case sys_highlight: c = palette.color(QPalette::Highlight); break;
    case sys_highlight_text: c = palette.color(QPalette::HighlightedText); break;
    case sys_button_face: c = palette.color(QPalette::Button); break;
    case sys_button_shadow: c = palette.color(QPalette::Dark); break;
    case sys_button_text: c = palette.color(QPalette::ButtonText); break;
    default: c = palette.color(QPalette::WindowText); break;
    }
    return make_colour(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                       static_cast<std::uint8_t>(c.blue()));
}

void qt_canvas::fill_rect(const Trect& rect, Tcolour colour)
{
    painter.fillRect(qrect(rect), qcolor(colour));
}

void qt_canvas::set_pen(Tcolour colour, int width)
{
    QPen pen(qcolor(colour));
    pen.setWidth(width);
    painter.setPen(pen);
}

void qt_canvas::polyline(std::span<const Tpoint> points)
{
    painter.drawPolyline(qpolygon(points));
}

// The outline uses the pen from set_pen(); only the fill is set here, and the painter's earlier
// brush comes back afterwards.
void qt_canvas::polygon(std::span<const Tpoint> points, Tcolour fill)
{
    painter.save();
    painter.setBrush(qcolor(fill));
    painter.drawPolygon(qpolygon(points));
    painter.restore();
}

void qt_canvas::frame_rect(const Trect& rect)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // drawRect() strokes one pixel beyond the given size, hence the - 1: with a one-pixel pen,
    // left 10 and width 5 cover columns 10 to 14, not 15.
    painter.drawRect(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1));
    painter.restore();
}

// Breaks the text into lines, limits how many show, then draws them one below the other. Returns
// the height of the lines shown, which is not cut to the rectangle's.
int qt_canvas::draw_text(const Trect& rect, std::string_view text, unsigned flags, Tcolour colour)
{
    const QFont& font = painter.font();
    const QFontMetrics metrics(font);
    const int line_height = metrics.height();
    const bool single_line = flags & dt_single_line;
    std::vector<QString> lines;
    if (single_line)
        lines.push_back(to_qstring(text).replace('\n', ' ').remove('\r'));
    else
        lines = layout_lines(to_qstring(text), font, rect.width(), flags & dt_word_break);

    // Like an edit control, only whole lines show (at least one always does).
    std::size_t shown = lines.size();
    if ((flags & dt_edit_control) && rect.height() > 0)
        shown = std::min<std::size_t>(lines.size(), std::max(1, rect.height() / line_height));
    // Marks that lines were left out; if the mark makes the line too wide, elidedText() shortens
    // it below.
    if (shown < lines.size() && (flags & dt_end_ellipsis))
        lines[shown - 1] += QStringLiteral("…");
    const int used = static_cast<int>(shown) * line_height;
    // Measuring ends here, before the painter is touched.
    if (flags & dt_calc_rect)
        return used;

    int y = rect.top;
    // Text taller than the rectangle starts above it: height 20 with 32 used gives an offset of
    // -6, so both ends are cut equally unless clipping is off.
    if (flags & dt_vcenter)
        y += (rect.height() - used) / 2;
    else if (flags & dt_bottom)
        y = rect.bottom - used;
    painter.save();
    if (!(flags & dt_no_clip))
        painter.setClipRect(qrect(rect), Qt::IntersectClip);
    painter.setPen(qcolor(colour));
    const Qt::Alignment align = horizontal_alignment(flags) | Qt::AlignTop;
    for (std::size_t i = 0; i < shown; ++i, y += line_height) {
        QString line = lines[i];
        if (flags & dt_end_ellipsis)
            line = metrics.elidedText(line, Qt::ElideRight, rect.width());
        painter.drawText(QRect(rect.left, y, rect.width(), line_height), static_cast<int>(align), line);
    }
    painter.restore();
    return used;
}

void qt_canvas::text_out(int x, int y, std::string_view text, Tcolour colour)
{
    painter.save();
    painter.setPen(qcolor(colour));
    // Callers give the top of the text but QPainter wants the baseline: y 100 with an ascent of 12
    // draws at 112.
    painter.drawText(QPoint(x, y + QFontMetrics(painter.font()).ascent()), to_qstring(text));
    painter.restore();
}

Tsize qt_canvas::text_extent(std::string_view text)
{
    const QFontMetrics metrics(painter.font());
    return {metrics.horizontalAdvance(to_qstring(text)), metrics.height()};
}

// Counts whole characters, not bytes or UTF-16 units, whose separately measured widths add up to
// at most max_width. With characters 10 wide, a max_width of 25 gives 2.
int qt_canvas::fit_characters(std::string_view text, int max_width)
{
    const QFontMetrics metrics(painter.font());
    const QString q = to_qstring(text);
    int width = 0;
    int fitted = 0;
    for (qsizetype i = 0; i < q.size(); ++i) {
        // A surrogate pair is one character.
        const qsizetype length = q.at(i).isHighSurrogate() && i + 1 < q.size() ? 2 : 1;
        width += metrics.horizontalAdvance(q.mid(i, length));
        if (width > max_width)
            break;
        ++fitted;
        i += length - 1;
    }
    return fitted;
}

void qt_canvas::push_clip(const Trect& rect)
{
    painter.save();
    // Intersecting means a nested clip can narrow the outer one but not widen it.
    painter.setClipRect(qrect(rect), Qt::IntersectClip);
    ++clip_depth;
}

void qt_canvas::pop_clip()
{
    // An unmatched pop is ignored, so it cannot restore a state that push_clip() did not save.
    if (clip_depth == 0)
        return;
    --clip_depth;
    painter.restore();
}

void qt_canvas::tree_glyph(const Trect& rect, bool opened)
{
    QStyleOption option;
    option.rect = qrect(rect);
    option.palette = palette;
    // State_Children asks the style for the expander mark, and State_Open selects its opened form.
    option.state = QStyle::State_Children | QStyle::State_Enabled | (opened ? QStyle::State_Open : QStyle::State_None);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter);
}

}  // namespace zk46
