// The panel document first: its members are named as Qt's keywords are.
#include "zk46db/zk46db.h"

#include "platform/qt/qt_canvas.h"
#include "table/heading_font.h"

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
                    const int least = std::max(1, pixels * 2 / 3);
                    if (fitted.height <= least)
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
