/*
 * Draws through a qt_canvas onto small in-memory images and checks the pixels, text measurements
 * and palette colours that come back. Each test builds an image, a painter on it and a canvas on
 * the painter, in that order, so they are destroyed in reverse and the painter outlives the
 * canvas.
 */
#include "platform/qt/qt_canvas.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include "support/qt/qt_test_main.h"

namespace zk46 {

class QtCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void fillsAndClips()
    {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter, so the drawing is finished before the pixels are
            // read.
            QPainter painter(&image);
            qt_canvas canvas(painter, 96, QApplication::palette());
            canvas.push_clip({0, 0, 20, 40});
            // The fill covers the whole image, but the clip lets it through only for x below 20.
            canvas.fill_rect({0, 0, 40, 40}, make_colour(255, 0, 0));
            canvas.pop_clip();
            canvas.fill_rect({30, 30, 40, 40}, clr_blue);
        }
        QCOMPARE(image.pixelColor(5, 5), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(25, 5), QColor(Qt::white));  // outside the clip
        QCOMPARE(image.pixelColor(35, 35), QColor(0, 0, 255));  // 0x00BBGGRR: blue is the high byte
    }

    void measuresConsistently()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        qt_canvas canvas(painter, 96, QApplication::palette());
        canvas.set_font({"Tahoma", 11});
        const std::string text = "Zone 12 – Main hall";
        const Tsize size = canvas.text_extent(text);
        QVERIFY(size.width > 0 && size.height > 0);
        // The result counts characters, not bytes: the text has 19 characters, while the dash
        // alone takes three bytes in UTF-8.
        QCOMPARE(canvas.fit_characters(text, size.width + 1), 19);
        QVERIFY(canvas.fit_characters(text, size.width / 2) < 19);
        QCOMPARE(canvas.fit_characters(text, 0), 0);

        // The returned height of one line is the unit for the checks below.
        const int one = canvas.draw_text({0, 0, 1000, 1000}, "x", dt_calc_rect, clr_black);
        QCOMPARE(canvas.draw_text({0, 0, 1000, 1000}, "a\nb\nc", dt_calc_rect, clr_black), 3 * one);
        // Only whole lines fit an edit-control rectangle, but one always shows.
        QCOMPARE(canvas.draw_text({0, 0, 1000, 2 * one + 1}, "a\nb\nc", dt_calc_rect | dt_edit_control, clr_black),
                 2 * one);
        QCOMPARE(canvas.draw_text({0, 0, 1000, 2}, "a\nb", dt_calc_rect | dt_edit_control, clr_black), one);
        // Word break wraps a long text into several lines of a narrow rectangle.
        QVERIFY(canvas.draw_text({0, 0, 60, 1000}, "alpha beta gamma delta", dt_calc_rect | dt_word_break,
                                 clr_black) > one);
    }

    void systemColoursComeFromThePalette()
    {
        QImage image(1, 1, QImage::Format_RGB32);
        QPainter painter(&image);
        QPalette palette;
        // Three different channel values make a swap of red and blue show up.
        palette.setColor(QPalette::Highlight, QColor(1, 2, 3));
        qt_canvas canvas(painter, 96, palette);
        QCOMPARE(canvas.resolve(clr_highlight), make_colour(1, 2, 3));
        QCOMPARE(canvas.resolve(clr_light_yellow), Tcolour(0x80FFFF));
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::QtCanvasTest)
#include "qt_canvas_test.moc"
