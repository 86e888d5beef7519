/*
 * Checks what starting and stopping the program does. Constructing startup_forms creates the
 * twelve forms, sets globals such as MainForm and Terminalf and clears leftovers of interrupted
 * panel reads from the data folder; destroying it resets those globals, so each test keeps it in a
 * scope. The remaining tests cover dialog placement, number formatting under a foreign locale,
 * text conversion to and from Qt, and exceptions thrown in event handlers.
 */
#include "app/qt/startup.h"

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "util/real_text.h"
#include "platform/settings.h"
#include "comms/terminal_form.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/usb_emulator.h"
#include "platform/usb_transport.h"

namespace zk46 {

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void createsTheTwelveFormsInOrder()
    {
        startup_forms forms;
        QStringList names;
        for (const auto& entry : forms.forms())
            names << entry.form->objectName();
        QCOMPARE(names, (QStringList{"MainForm", "TextEntry", "Terminalf", "ResultsForm", "ChangeEntry", "FPassword",
                                     "ProgressCancelForm", "FTQ3Prog", "TQ3DataFile", "ZK46SignalBuilderForm",
                                     "FSelectPanel", "PlayingAudioForm"}));
        // The list owns the forms, and MainForm is a plain pointer to its first entry, valid only
        // while the list lives.
        QCOMPARE(forms.forms().front().form.get(), static_cast<QWidget*>(MainForm));
        QVERIFY(Terminalf != nullptr);
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("ZK46Config"));
        QVERIFY(MainForm->mdi_area()->subWindowList().isEmpty());
        // Construction must not show anything; showing a form is a separate step.
        for (const auto& entry : forms.forms())
            QVERIFY2(!entry.form->isVisible(), qPrintable(entry.form->objectName()));
    }

    void formsAreGoneAfterShutdown()
    {
        { startup_forms forms; }
        // The globals have to be null again, or they would point at destroyed forms.
        QVERIFY(MainForm == nullptr);
        QVERIFY(Terminalf == nullptr);
    }

    void dialogsOpenCentredOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("name");
        // Ten of the twelve forms: the main window itself and Terminalf are left out.
        for (const char* name : {"TextEntry", "ResultsForm", "ChangeEntry", "FPassword", "ProgressCancelForm",
                                 "FTQ3Prog", "TQ3DataFile", "ZK46SignalBuilderForm", "FSelectPanel",
                                 "PlayingAudioForm"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void dialogsOpenCentredOnTheMainWindow()
    {
        QFETCH(QString, name);
        // No panels: the panel lists that fill as a dialog shows stay empty.
        test::usb_emulator bus;
        // install returns the previous transport, which the destructor puts back. Being declared
        // after the bus and before the forms, it acts once the forms are gone and while the bus
        // still exists.
        const struct transport_restore {
            usb_transport* previous;
            ~transport_restore() { installed_usb_transport.install(previous); }
        } restore{installed_usb_transport.install(&bus)};
        test::scripted_ui ui;
        startup_forms forms;
        QWidget* dialog = nullptr;
        for (const auto& entry : forms.forms()) {
            if (entry.form->objectName() == name)
                dialog = entry.form.get();
        }
        QVERIFY(dialog != nullptr);
        const QRect work_area = MainForm->screen()->availableGeometry();
        // Compares outer frames, title bars included, and reads both positions afresh at each call
        // because the windows move in between.
        const auto centres_differ_by = [dialog] {
            return dialog->frameGeometry().center() - MainForm->frameGeometry().center();
        };

        // Low on the screen, so that a dialog centred on the screen is well above it.
        MainForm->setGeometry(work_area.left() + 10, work_area.bottom() - 500, 780, 490);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QPoint off = centres_differ_by();
        // Halving odd sizes can shift a centre by one pixel, so that much is allowed.
        QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
                 qPrintable(QStringLiteral("off by %1, %2").arg(off.x()).arg(off.y())));
        dialog->hide();

        // Shown again after the main window has moved: centred again, and kept
        // inside the screen where the main window hangs off its edge.
        MainForm->move(work_area.right() - 100, work_area.top() + 40);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The main window's left edge is 100 pixels from the screen's right and it is 780 wide, so
        // its centre lies off the screen. The dialog is therefore held at the right edge and only
        // the vertical centring can still be compared.
        QCOMPARE(dialog->frameGeometry().right(), work_area.right());
        off = centres_differ_by();
        QVERIFY2(std::abs(off.y()) <= 1, qPrintable(QStringLiteral("off by %1 down").arg(off.y())));
        dialog->hide();
    }

    void disablingTheMainWindowLeavesTheDialogsEnabled()
    {
        // During a transfer the main window is disabled while the Progress
        // dialog's Cancel must still work.
        startup_forms forms;
        MainForm->setEnabled(false);
        for (const auto& entry : forms.forms()) {
            // Qt disables a widget's children along with it, so dialogs that hang below the main
            // window would lose their buttons too.
            if (entry.form.get() != MainForm)
                QVERIFY2(entry.form->isEnabled(), qPrintable(entry.form->objectName()));
        }
    }

    void numbersUseAPointAfterStartUp()
    {
        // QApplication has already taken the user's locale; start-up must undo
        // that for numbers even when the locale uses a decimal comma.
        const char* comma = nullptr;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            // setlocale returns null for a locale that is not installed; the first one that works
            // stays in force, so start-up really has a comma to undo.
            if (std::setlocale(LC_ALL, name)) {
                comma = name;
                break;
            }
        }
        if (!comma)
            QSKIP("no locale with a decimal comma is installed");
        init_application(*qApp);
        QCOMPARE(real_to_text(1.5), std::string("1.5"));
        // Reading is checked as well as writing: under a decimal comma "1.5" could stop at the
        // point.
        double value = 0;
        QVERIFY(text_to_real("1.5", value));
        QCOMPARE(value, 1.5);
        QCOMPARE(QString::asprintf("%.1f", 1.5), QStringLiteral("1.5"));
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_ALL, "C");
    }

    void textCrossesTheEdgeUnchanged()
    {
        const std::string name = "Zone Ä ö – 東京 🔔.zk46";
        QCOMPARE(from_qstring(to_qstring(name)), name);
        // The name has 20 characters, but QString counts UTF-16 units, which makes 21.
        QCOMPARE(to_qstring(name).size(), 21);  // the bell is a surrogate pair
    }

    void startingRemovesWhatKilledPanelReadsLeftAndNothingElse()
    {
        // The data folder of this run, as the settings name it.
        const std::string folder = settings().read_string("DefaultDir", "");
        QVERIFY(!folder.empty());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before start-up looks at the folder.
        const auto put = [&](const std::string& name) {
            std::ofstream(folder + "/" + name) << "bytes";
        };
        // What a killed read leaves: its incoming file and the archive
        // being written beside it.
        put(".NONAME-Ab12Cd");
        put(".NONAME-Ab12Cd.saving.Ab3dE9xZ");
        // Near misses that must survive: ".NONAME-Ab12C" has five characters after the dash where
        // a leftover has six, and ".NONAME-notes.txt" only shares the prefix.
        const std::vector<std::string> users = {".NONAME-notes.txt", ".NONAME-Ab12C", "NONAME1", "site.zk46"};
        for (const std::string& name : users)
            put(name);
        {
            // Constructing the forms is what triggers the clearing.
            startup_forms forms;
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected = users;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(left, expected);
        // Later tests use the same data folder, so the files are removed again.
        for (const std::string& name : users)
            std::filesystem::remove(folder + "/" + name);
    }

    void exceptionInAnEventBecomesAnErrorBox()
    {
        test::scripted_ui ui;
        QPushButton button;
        // The exception has to be caught before it travels through Qt's event code, which is not
        // built to pass exceptions on; its text then reaches the user as an error message.
        QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("Disk full"); });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // mouseClick delivers the event before it returns, so the message is already recorded
        // here.
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].text, std::string("Disk full"));
        QCOMPARE(ui.messages[0].icon, int(icon_error));
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::StartupTest)
#include "startup_test.moc"
