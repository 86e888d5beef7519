/*
 * Opens the real print dialog, works its controls from a timer callback and checks the settings
 * that come back. The choose call blocks until the dialog closes, so the run helper queues the
 * callback first; the callback finds the modal dialog, lets the test read or change widgets by
 * object name, then accepts or rejects it. One settings object carries the previous choice in and
 * the new one out.
 */
#include "platform/qt/qt_print_dialog.h"

#include "support/qt/qt_test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace zk46 {

class qt_print_dialog_test : public QObject {
    Q_OBJECT

private:
    // Runs the dialog; act gets it once it is shown, then it is accepted or closed.
    template <class Act>
    bool run(bool page_numbers, Tprint_settings& settings, bool accept, Act act,
             const std::vector<std::string>& printers = {"Office", "Lab"})
    {
        // This must be queued before choose, because it only fires once the dialog's event loop is
        // running. The captured references stay valid, since choose returns after the dialog has
        // closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // QVERIFY returns from the lambda here, so act never gets a null dialog.
            QVERIFY(dialog);
            act(*dialog);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        return qt_print_dialog().choose(printers, page_numbers, settings);
    }

private slots:
    void OpensOnTheLastChoiceAndReturnsTheNewOne()
    {
        Tprint_settings settings;
        settings.printer = "Lab";
        settings.duplex = 1;
        QString shown_printer;
        const bool chosen = run(true, settings, true, [&](QDialog& dialog) {
            shown_printer = dialog.findChild<QComboBox*>(QStringLiteral("Printer"))->currentText();
            dialog.findChild<QSpinBox*>(QStringLiteral("Copies"))->setValue(3);
            // Index 1 is the second radio button found, so this step depends on the order of the
            // buttons in the dialog.
            dialog.findChildren<QRadioButton*>().at(1)->setChecked(true);
            dialog.findChild<QSpinBox*>(QStringLiteral("FromPage"))->setValue(4);
            dialog.findChild<QSpinBox*>(QStringLiteral("ToPage"))->setValue(2);
            dialog.findChild<QComboBox*>(QStringLiteral("Orientation"))->setCurrentIndex(2);
        });
        QVERIFY(chosen);
        QCOMPARE(shown_printer, QStringLiteral("Lab"));
        QCOMPARE(settings.printer, std::string("Lab"));
        QCOMPARE(settings.copies, 3);
        // A range typed backwards is put the right way round.
        QCOMPARE(settings.from_page, 2);
        QCOMPARE(settings.to_page, 4);
        // Duplex was not touched in the dialog, so the value it opened with comes back.
        QCOMPARE(settings.duplex, 1);
        QCOMPARE(settings.orientation, 2);
    }

    void WithoutPageNumbersTheWholeDocumentPrints()
    {
        Tprint_settings settings;
        // Starts true, so the check fails unless the callback really saw a disabled box.
        bool range_enabled = true;
        QVERIFY(run(false, settings, true, [&](QDialog& dialog) {
            range_enabled = dialog.findChild<QSpinBox*>(QStringLiteral("FromPage"))->isEnabled();
        }));
        QVERIFY(!range_enabled);
        // The settings named no printer, so the first on the list is taken.
        QCOMPARE(settings.printer, std::string("Office"));
        QCOMPARE(settings.from_page, 1);
        QCOMPARE(settings.to_page, 65535);
    }

    void APdfFileIsOfferedBesideThePrintersAndWithoutAny()
    {
        Tprint_settings settings;
        settings.printer = "Lab";
        QStringList offered;
        bool copies_enabled = true;
        QVERIFY(run(true, settings, true, [&](QDialog& dialog) {
            auto* printer = dialog.findChild<QComboBox*>(QStringLiteral("Printer"));
            for (int i = 0; i < printer->count(); ++i)
                offered << printer->itemText(i);
            // Indexes 0 and 1 are the two printers, so 2 is the PDF file.
            printer->setCurrentIndex(2);
            copies_enabled = dialog.findChild<QSpinBox*>(QStringLiteral("Copies"))->isEnabled();
        }));
        QCOMPARE(offered, (QStringList{"Office", "Lab", "PDF file"}));
        QVERIFY(settings.to_pdf_file);
        QVERIFY(!copies_enabled);
        // Choosing the PDF file leaves the last printer's name in place.
        QCOMPARE(settings.printer, std::string("Lab"));

        // No printer installed: the PDF file is there and chosen.
        Tprint_settings none;
        QString shown;
        QVERIFY(run(true, none, true, [&](QDialog& dialog) {
            shown = dialog.findChild<QComboBox*>(QStringLiteral("Printer"))->currentText();
        }, {}));
        QCOMPARE(shown, QStringLiteral("PDF file"));
        QVERIFY(none.to_pdf_file);

        // Choosing a printer again leaves the PDF file.
        QVERIFY(run(true, settings, true, [&](QDialog& dialog) {
            // The settings still have to_pdf_file set from the first run, so picking Office has to
            // clear it.
            dialog.findChild<QComboBox*>(QStringLiteral("Printer"))->setCurrentIndex(0);
        }));
        QVERIFY(!settings.to_pdf_file);
        QCOMPARE(settings.printer, std::string("Office"));
    }

    void CancelLeavesTheSettingsAlone()
    {
        Tprint_settings settings;
        settings.copies = 2;
        QVERIFY(!run(true, settings, false, [](QDialog& dialog) {
            // The edit is made before the dialog is rejected, so a copy count still at 2 shows
            // that controls are not written straight through to the settings.
            dialog.findChild<QSpinBox*>(QStringLiteral("Copies"))->setValue(9);
        }));
        QCOMPARE(settings.copies, 2);
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::qt_print_dialog_test)
#include "qt_print_dialog_test.moc"
