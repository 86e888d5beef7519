// The document first: Qt's keyword macros would take its table named "signals".
#include "zk46db/zk46db.h"

namespace zk46 {
namespace {
// Compiled before any Qt header, while the member's name is still an ordinary word. Tests further
// down have to come through here, because Qt has made it a macro by then.
Tzk46_signals_table& signals_of(Tzk46db& doc)
{
    return doc.signals;
}
}  // namespace
}  // namespace zk46

#include "zk46db/signal_builder_form.h"

#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "zk46db/signal_test_items.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace zk46 {

namespace {

using M = Tzk46_messages_table;
using S = Tzk46_signals_table;

QStringList entries(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Expected rows go through the items' own ToString, so the tests need not repeat its wording. In
// the shorthand, "R3 Alert/900/5,10 E" is a repeat of 3 times, a segment with its message, period
// and constraints, and a repeat end; "-" stands for no message.
QStringList entries_of(std::string_view items)
{
    QStringList texts;
    for (const auto& item : test::signal_items(items))
        texts << QString::fromStdString(item->ToString());
    return texts;
}

}  // namespace

// One document, builder and scripted_ui serve all tests of the class, so what a test leaves in
// them is still there for the next. Tests that use open() detach the builder before their local
// form is destroyed.
class SignalBuilderFormTest : public QObject {
    Q_OBJECT

private:
    // A builder on the items, shown without its modal run.
    void open(TZK46SignalBuilderForm& form, std::string_view items, int selection = -1)
    {
        // Each setup has to start unmodified, whatever the last test did to the shared builder:
        // later checks of modified() rely on it.
        builder.setup("Whoop", test::signal_items(items), &doc);
        form.set_builder(&builder);
        form.show();
        if (selection >= 0)
            form.ListBox->setCurrentRow(selection);
    }

    test::scripted_ui ui;
    Tzk46db doc;
    signal_builder_model builder;

private slots:
    void initTestCase()
    {
        // The only message given a name, so "Alert" is valid in the tests' items while "Gone" is
        // not.
        doc.messages.cell(M::name, 0).text = "Alert";
        doc.messages.cell(M::duration, 0).value = 4200;
    }

    void laidOutAsTheDialog()
    {
        TZK46SignalBuilderForm form;
        QCOMPARE(form.size(), QSize(770, 449));
        QCOMPARE(form.ListBox->geometry(), QRect(8, 16, 457, 369));
        // Both editors occupy the same place, so no more than one may show at a time.
        QCOMPARE(form.PanelEntryRepeat->geometry(), form.PanelSignalSegment->geometry());
        QCOMPARE(form.BtnRepeatAdd->text(), QStringLiteral("Add Repeat Begin"));
        QCOMPARE(form.BtnSegmentInsert->geometry(), QRect(631, 348, 131, 25));
        QCOMPARE(form.BtnCancel->geometry(), QRect(628, 408, 75, 25));
        // The form is not shown yet, so isVisible() would be false for any child; isVisibleTo()
        // tells whether the panel would appear with it.
        QVERIFY(!form.PanelEntryRepeat->isVisibleTo(&form));
        QVERIFY(!form.PanelSignalSegment->isVisibleTo(&form));
        QCOMPARE(installed_signal_builder(), static_cast<signal_builder_view*>(&form));

        open(form, "");
        QCOMPARE(form.windowTitle(), QStringLiteral("Signal Builder - Whoop"));
        QCOMPARE(form.ComboBoxSegmentMessage->count(), 2);
        QCOMPARE(form.ComboBoxSegmentMessage->itemText(1), QStringLiteral("Alert"));
        form.set_builder(nullptr);
    }

    // Add buttons append, while Insert buttons put the new item before the selected row: with row
    // 1 of "A/1 B/1" selected, the repeat begin lands between the two. Deleting a repeat begin
    // takes its end along, so "R2 A/1 E" leaves only "A/1".
    void buttonsEditTheList_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Add Repeat Begin") << "" << -1 << "BtnRepeatAdd" << "R";
        QTest::newRow("Add Segment") << "R" << -1 << "BtnSegmentAdd" << "R -/0";
        QTest::newRow("Add Repeat End") << "R -/0" << -1 << "BtnRepeatFinish" << "R -/0 E";
        QTest::newRow("Insert Repeat Begin") << "A/1 B/1" << 1 << "BtnRepeatBeginInsert" << "A/1 R B/1";
        QTest::newRow("Insert Repeat End") << "R A/1 B/1 E" << 2 << "BtnRepeatEndInsert" << "R A/1 E B/1";
        QTest::newRow("Insert Segment") << "A/1" << 0 << "BtnSegmentInsert" << "-/0 A/1";
        QTest::newRow("Delete") << "R2 A/1 E" << 0 << "BtnDelete" << "A/1";
        QTest::newRow("Delete All") << "R2 A/1 E" << 1 << "BtnDeleteAll" << "";
    }

    void buttonsEditTheList()
    {
        QFETCH(QString, items);
        QFETCH(int, selection);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        TZK46SignalBuilderForm form;
        open(form, items.toStdString(), selection);
        // Looked up by object name, so the button column has to match the widget's name exactly; a
        // mismatch gives a null pointer here.
        form.findChild<QPushButton*>(button)->click();
        QCOMPARE(entries(*form.ListBox), entries_of(expected.toStdString()));
        QVERIFY(builder.modified());
        form.set_builder(nullptr);
    }

    void selectingShowsTheEditorOfTheItem()
    {
        TZK46SignalBuilderForm form;
        open(form, "R3 Alert/900/5,10 Gone/1 E");
        form.ListBox->setCurrentRow(0);
        QVERIFY(form.PanelEntryRepeat->isVisible());
        QVERIFY(!form.PanelSignalSegment->isVisible());
        QCOMPARE(form.EditRepeatTimes->text(), QStringLiteral("3"));
        QVERIFY(!form.CheckBoxForever->isChecked());

        form.ListBox->setCurrentRow(1);
        QVERIFY(form.PanelSignalSegment->isVisible());
        QVERIFY(!form.PanelEntryRepeat->isVisible());
        QCOMPARE(form.ComboBoxSegmentMessage->currentText(), QStringLiteral("Alert"));
        QCOMPARE(form.EditSegmentPeriod->text(), QStringLiteral("900"));
        QCOMPARE(form.EditSegmentPeriodConstraints->text(), QStringLiteral("5,10"));
        QCOMPARE(form.LabelError->text(), QString());
        QCOMPARE(form.ListBox->item(2)->background().color(), QColor(255, 0, 0));
        QCOMPARE(form.ListBox->item(1)->background().style(), Qt::NoBrush);

        // "Gone" matches no entry of the combo box, hence index -1 and the error text.
        form.ListBox->setCurrentRow(2);
        QCOMPARE(form.ComboBoxSegmentMessage->currentIndex(), -1);
        QCOMPARE(form.LabelError->text(), QStringLiteral("ERROR - Selected message is invalid"));
        // Filling the fields on selection must not be taken for the user's typing and written back
        // to the items.
        QVERIFY2(!builder.modified(), "filling the editors changes nothing");

        // A repeat end has nothing to edit, so both panels go, and the error of the row before
        // with them.
        form.ListBox->setCurrentRow(3);
        QVERIFY(!form.PanelEntryRepeat->isVisible());
        QVERIFY(!form.PanelSignalSegment->isVisible());
        QCOMPARE(form.LabelError->text(), QString());
        form.set_builder(nullptr);
    }

    // Add ignores the selection and appends, so with row 0 selected the new segment is row 2;
    // Insert takes the place of the selected row 2 and pushes the end down. The 250 is typed by
    // the test, which proves that the editor writes to the new item.
    void aNewSegmentIsSelectedWithItsEditorShown_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Add Segment") << "R A/1" << 0 << "BtnSegmentAdd" << 2 << "R A/1 -/250";
        QTest::newRow("Insert Segment") << "R A/1 E" << 2 << "BtnSegmentInsert" << 2 << "R A/1 -/250 E";
    }

    void aNewSegmentIsSelectedWithItsEditorShown()
    {
        QFETCH(QString, items);
        QFETCH(int, selection);
        QFETCH(QString, button);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        TZK46SignalBuilderForm form;
        open(form, items.toStdString(), selection);
        form.findChild<QPushButton*>(button)->click();
        QCOMPARE(form.ListBox->currentRow(), selected);
        // Qt keeps the current row and the selection apart, so both are checked.
        QVERIFY(form.ListBox->item(selected)->isSelected());
        QVERIFY(form.PanelSignalSegment->isVisible());
        QVERIFY(!form.PanelEntryRepeat->isVisible());
        QCOMPARE(form.EditSegmentPeriod->text(), QStringLiteral("0"));
        form.EditSegmentPeriod->clear();
        QTest::keyClicks(form.EditSegmentPeriod, "250");
        QCOMPARE(entries(*form.ListBox), entries_of(expected.toStdString()));
        form.set_builder(nullptr);
    }

    void editorsChangeTheSelectedItem()
    {
        TZK46SignalBuilderForm form;
        open(form, "R3 -/100 E", 0);
        form.EditRepeatTimes->clear();
        QTest::keyClicks(form.EditRepeatTimes, "70000");
        // The first four digits give 7000, which fits; the fifth makes 70000, which is held to
        // 65535 in the field and the item alike.
        QCOMPARE(form.EditRepeatTimes->text(), QStringLiteral("65535"));
        QCOMPARE(form.ListBox->item(0)->text(), QStringLiteral("REPEAT 65535 TIMES"));
        // Clicks near the left edge, where the box is, because QCheckBox ignores clicks beyond its
        // box and text, where the middle of a wide one may lie.
        QTest::mouseClick(form.CheckBoxForever, Qt::LeftButton, {}, QPoint(4, 8));
        QCOMPARE(form.ListBox->item(0)->text(), QStringLiteral("REPEAT FOREVER"));
        QVERIFY(!form.EditRepeatTimes->isEnabled());

        form.ListBox->setCurrentRow(1);
        QTest::keyClicks(form.EditSegmentPeriodConstraints, "5a,1x0");
        QCOMPARE(form.EditSegmentPeriodConstraints->text(), QStringLiteral("5,10"));
        form.ComboBoxSegmentMessage->setCurrentIndex(1);
        // Choosing the message replaces the period of 100 with 5000, the next whole thousand above
        // the message's duration of 4200.
        QCOMPARE(form.EditSegmentPeriod->text(), QStringLiteral("5000"));
        QCOMPARE(form.ListBox->item(1)->text(), QStringLiteral("        MSG: Alert, PERIOD: 5000 ms"));
        form.set_builder(nullptr);
    }

    // The answer is an index into Yes|No|Cancel, and -1 scripts none. Yes closes and leaves the
    // builder modified, No closes and clears the flag, and Cancel keeps the dialog open with the
    // edit in place. OK never asks.
    void closingAsksToKeepChanges_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("questions");
        QTest::newRow("Cancel without changes") << false << "BtnCancel" << -1 << true << false << 0;
        QTest::newRow("OK after an edit") << true << "BtnOK" << -1 << true << true << 0;
        QTest::newRow("Cancel, Yes") << true << "BtnCancel" << 0 << true << true << 1;
        QTest::newRow("Cancel, No") << true << "BtnCancel" << 1 << true << false << 1;
        QTest::newRow("Cancel, Cancel") << true << "BtnCancel" << 2 << false << true << 1;
    }

    void closingAsksToKeepChanges()
    {
        QFETCH(bool, edit);
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, modified);
        QFETCH(int, questions);
        // The record is shared by all rows, and the count below is for this row alone.
        ui.messages.clear();
        TZK46SignalBuilderForm form;
        open(form, "A/1");
        if (edit)
            form.BtnSegmentAdd->click();
        // Queued before the click, since the box opens and is answered while click() runs.
        if (answer >= 0)
            ui.answer(answer);
        form.findChild<QPushButton*>(button)->click();
        QCOMPARE(!form.isVisible(), closed);
        QCOMPARE(builder.modified(), modified);
        QCOMPARE(static_cast<int>(ui.messages.size()), questions);
        if (questions > 0) {
            QCOMPARE(ui.messages[0].text, std::string("Keep Changes?"));
            QCOMPARE(ui.messages[0].buttons, std::string("Yes|No|Cancel"));
        }
        form.set_builder(nullptr);
    }

    void editActionStoresWhatTheDialogBuilt()
    {
        // Has to exist before goto_related_table(), which is given no form and reaches the dialog
        // as the installed view.
        TZK46SignalBuilderForm form;
        signals_of(doc).items(2) = test::signal_items("R2 Alert/1 E");
        signals_of(doc).cell(S::name, 2).text = "Whoop";
        // Cleared after the preparation, so that the flag checked at the end can come only from
        // the dialog's run.
        doc.modified = false;
        bool shown = false;
        QTimer::singleShot(0, &form, [&] {
            shown = form.isVisible();
            form.ListBox->setCurrentRow(1);
            form.BtnSegmentInsert->click();
            form.BtnOK->click();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // The qualified call skips any override in the form, so closing this way cannot stop at
        // the question about keeping changes.
        QObject::connect(&watchdog, &QTimer::timeout, &form, [&form] { form.QDialog::done(0); });
        watchdog.start(5000);
        signals_of(doc).goto_related_table(S::edit_action, 2);
        QVERIFY(shown);
        QVERIFY(doc.modified);
        // Row 1 was the Alert segment, so the inserted one stands between it and the repeat begin.
        QCOMPARE(test::listing(signals_of(doc).items(2)), test::listing("R2 -/0 Alert/1 E"));
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::SignalBuilderFormTest)
#include "signal_builder_form_test.moc"
