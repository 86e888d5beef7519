// The panel document first: its members are named as Qt's keywords are.
#include "zk46db/zk46db.h"

#include "platform/qt/qt_canvas.h"
#include "table/heading_font.h"
#include "views/table_grid_widget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include "support/qt/qt_test_main.h"

namespace zk46 {

namespace {

// The heading's lines as Qt's word wrap lays them out at the width: the
// layout the grid's header cells draw with, taken here on its own.
QStringList wrapped_lines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

class HeadingLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Every grid table of a panel document, laid out in the grid: each
    // heading is whole within the header row, below the band of group
    // headings, at a readable size.
    void everyHeadingShowsWholeAtAReadableSize()
    {
        Tzk46db doc;
        TTableGrid grid(nullptr, doc);
        grid.resize(1200, 600);
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        qt_canvas canvas(painter, grid.pixels_per_inch(), QApplication::palette());
        const Tfont_spec cell_font = canvas.font();
        const int cell_size = cell_font.point_size != 0 ? cell_font.point_size : cell_font.height;
        QStringList faults;
        for (int t = 0; t < doc.table_count; ++t) {
            Tbase_table& table = *doc.tables[static_cast<std::size_t>(t)];
            if (table.text_control || table.get_column_count() == 0)
                continue;
            doc.current_table = &table;
            table.set_grid(&grid);
            table.show_in_grid(true);
            const int band = table.has_groups ? table.group_band_height : 0;
            for (int k = 0; k < grid.col_count(); ++k) {
                const std::string name = table.get_column_name(table.logical_column(k));
                // As the header cell draws it: from 2 pixels in.
                const int width = grid.col_width(k) - 2;
                const Tfont_spec fitted = heading_font(canvas, name, width);
                canvas.set_font(fitted);
                const int height = canvas.draw_text(Trect{0, 0, width, 0}, name,
                                                    dt_word_break | dt_no_prefix | dt_calc_rect, clr_black);
                canvas.set_font(cell_font);
                const int size = fitted.point_size != 0 ? fitted.point_size : fitted.height;
                const QString where = QStringLiteral("%1 > \"%2\"").arg(QString::fromStdString(table.get_title()),
                                                                         QString::fromStdString(name));
                if (size * 100 < cell_size * heading_least_percent)
                    faults << where + QStringLiteral(": drawn at %1 of %2").arg(size).arg(cell_size);
                if (band + height > grid.row_height(0))
                    faults << where + QStringLiteral(": needs %1 px below the band, the header has %2")
                                          .arg(height)
                                          .arg(grid.row_height(0) - band);
            }
            table.set_grid(nullptr);
        }
        doc.current_table = nullptr;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Every width a header cell can have around the Passwords headings' long
    // words, the narrowest where even the smallest font cannot hold them
    // aside: each line of a heading is whole words.
    void passwordsHeadingsBreakBetweenWordsOnly()
    {
        Tzk46db doc;
        Tzk46_passwords_table& passwords = doc.passwords;
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        qt_canvas canvas(painter, 96, QApplication::palette());
        for (const int pixels : {11, 12, 13, 15}) {
            Tfont_spec cell_font;
            cell_font.height = pixels;
            canvas.set_font(cell_font);
            for (int col = 0; col < passwords.get_column_count(); ++col) {
                const std::string heading = passwords.get_column_name(col);
                const QString text = QString::fromStdString(heading);
                for (int width = 20; width <= 140; ++width) {
                    const Tfont_spec fitted = heading_font(canvas, heading, width);
                    // As the painter resolves them for its device, as the grid's does.
                    const auto painted = [&](const Tfont_spec& asked) {
                        canvas.set_font(asked);
                        const QFont font = painter.font();
                        canvas.set_font(cell_font);
                        return font;
                    };
                    const QFont font = painted(fitted);
                    // Where even the least readable size breaks a word, the
                    // heading keeps its size and breaks.
                    Tfont_spec least = cell_font;
                    least.height = std::max(1, (pixels * heading_least_percent + 99) / 100);
                    if (fitted.height <= least.height ||
                        wrapped_lines(text, painted(least), width).join(' ') != text.simplified())
                        continue;
                    const QStringList lines = wrapped_lines(text, font, width);
                    const QString joined = lines.join(' ');
                    if (joined != text.simplified())
                        QFAIL(qPrintable(QStringLiteral("\"%1\" at %2 px in a %3 px font breaks as \"%4\"")
                                             .arg(text)
                                             .arg(width)
                                             .arg(fitted.height)
                                             .arg(lines.join('|'))));
                    if (fitted.height < pixels) {
                        // Shrunk no more than it had to: one size larger would break a word.
                        Tfont_spec larger = fitted;
                        ++larger.height;
                        const QStringList at_larger = wrapped_lines(text, painted(larger), width);
                        QVERIFY2(at_larger.join(' ') != text.simplified(),
                                 qPrintable(QStringLiteral("\"%1\" at %2 px shrinks to a %3 px font from %4")
                                                .arg(text)
                                                .arg(width)
                                                .arg(fitted.height)
                                                .arg(pixels)));
                    }
                }
            }
        }
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::HeadingLayoutTest)
#include "heading_layout_test.moc"
