/*
 * Refills a combo box through update_combo_items to see when the choice survives, and presses
 * Return in a multi_edit_widget built each way to see whether the text gains a line break.
 */
#include <QComboBox>
#include <QTest>

#include "views/multi_edit_widget.h"
#include "platform/qt/combo.h"
#include "support/qt/qt_test_main.h"

namespace zk46 {

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void comboKeepsTheChoice()
    {
        QComboBox combo;
        update_combo_items(combo, {"COM1", "COM2", "COM3"});
        combo.setCurrentIndex(1);
        QObject::connect(&combo, &QComboBox::currentIndexChanged, this, [this] { ++changes; });
        // Refilling with an identical list has to stay silent: changes must still be 0, or
        // listeners would take a refill for a new choice.
        update_combo_items(combo, {"COM1", "COM2", "COM3"});
        QCOMPARE(changes, 0);
        QCOMPARE(combo.currentIndex(), 1);
        update_combo_items(combo, {"COM0", "COM2"});
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), QStringLiteral("COM2"));
        // The chosen text is gone from this list, so the box ends at -1 and does not fall to COM7
        // at index 0.
        update_combo_items(combo, {"COM7"});
        QCOMPARE(combo.currentIndex(), -1);
    }

    void singleLineEditStaysOneLine()
    {
        TMultiEdit single(nullptr, false);
        single.set_text("Zone");
        single.moveCursor(QTextCursor::End);
        QTest::keyClick(&single, Qt::Key_Return);
        QCOMPARE(single.text(), std::string("Zone"));
        TMultiEdit multi(nullptr, true);
        multi.set_text("a");
        multi.moveCursor(QTextCursor::End);
        QTest::keyClick(&multi, Qt::Key_Return);
        QCOMPARE(multi.text(), std::string("a\n"));
        QVERIFY(multi.is_multi_line());
    }

private:
    int changes = 0;
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::WidgetsTest)
#include "widgets_test.moc"
