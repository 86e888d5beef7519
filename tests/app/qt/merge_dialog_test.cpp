/*
 * Checks the table-picking dialog in two ways. Built directly, it is read for its title, starting
 * checks, labels and pixel positions. Run through qt_ui, it blocks the caller while a queued
 * callback plays the user, and the test then reads the caller's vector to see what came back.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include "app/merge_dialog.h"
#include "app/qt/qt_ui.h"
#include "support/qt/qt_test_main.h"

namespace zk46 {

class MergeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void tablesAreListedWithTheirBoxes()
    {
        // The two flags are keep, then merge: Zones starts with only Keep checked, Profiles with
        // only Merge checked.
        const std::vector<merge_table_choice> tables = {{"Zones", true, false}, {"Profiles", false, true}};
        TMergeDialog dialog("ZK46Config Select Tables", tables, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ZK46Config Select Tables"));
        QCOMPARE(dialog.width(), 450);
        QCOMPARE(dialog.keep_boxes().size(), std::size_t{2});
        QVERIFY(dialog.keep_boxes()[0]->isChecked());
        QVERIFY(!dialog.merge_boxes()[0]->isChecked());
        QVERIFY(!dialog.keep_boxes()[1]->isChecked());
        QVERIFY(dialog.merge_boxes()[1]->isChecked());
        // One line per table, 17 pixels apart, the buttons under the last.
        QCOMPARE(dialog.keep_boxes()[0]->geometry(), QRect(210, 25, 15, 15));
        QCOMPARE(dialog.merge_boxes()[1]->geometry(), QRect(260, 42, 15, 15));
        // The second line starts at 25 + 17 = 42, and the buttons one more step down at 42 + 17 =
        // 59.
        QCOMPARE(dialog.ok_button()->pos(), QPoint(200, 59));
        QCOMPARE(dialog.cancel_button()->pos(), QPoint(100, 59));
        QStringList titles;
        for (const QLabel* label : dialog.scroll_area()->widget()->findChildren<QLabel*>())
            titles << label->text();
        QCOMPARE(titles, (QStringList{"Keep", "Merge from file", "Zones", "Profiles"}));
    }

    void okGivesTheBoxesAsChecked_data()
    {
        QTest::addColumn<bool>("press_ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void okGivesTheBoxesAsChecked()
    {
        QFETCH(bool, press_ok);
        std::vector<merge_table_choice> tables = {{"Zones", true, false}, {"Profiles", false, true}};
        // Queued before the blocking call below, because select_merge_tables returns only when the
        // dialog closes; the zero timer fires once the dialog's own event loop is running.
        QTimer::singleShot(0, [press_ok] {
            auto* dialog = qobject_cast<TMergeDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->merge_boxes()[0]->setChecked(true);
            dialog->keep_boxes()[1]->setChecked(true);
            QTest::mouseClick(press_ok ? dialog->ok_button() : dialog->cancel_button(), Qt::LeftButton);
        });
        qt_ui ui;
        const bool ok = ui.select_merge_tables("ZK46Config Select Tables", tables);
        QCOMPARE(ok, press_ok);
        // The callback ticks both of these boxes in either case, so they may read true only after
        // OK; after Cancel they keep the false they started with.
        QCOMPARE(tables[0].merge, press_ok);
        QCOMPARE(tables[1].keep, press_ok);
        QVERIFY(tables[0].keep);
        QVERIFY(tables[1].merge);
        QCOMPARE(tables[1].title, std::string("Profiles"));
    }

    void manyTablesScroll()
    {
        // At 17 pixels a line, 200 tables need about 3400 pixels, so the content has to be taller
        // than the dialog around it.
        std::vector<merge_table_choice> tables(200, merge_table_choice{"Table", true, false});
        TMergeDialog dialog("ZK46Config Select Tables", tables, nullptr);
        QVERIFY(dialog.height() < dialog.scroll_area()->widget()->height());
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::MergeDialogTest)
#include "merge_dialog_test.moc"
