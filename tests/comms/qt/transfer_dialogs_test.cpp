// Before any Qt header: Qt's "slots" keyword would eat the panel's slots.
#include "support/panel_emulator.h"

namespace {

// Code below the Qt headers reaches the member through this function, because there the word slots
// is a macro for nothing and panel.slots would be read as "panel." with no member. The deduced
// return type avoids naming the member's type.
auto& panel_slots(zk46::test::panel_emulator& panel)
{
    return panel.slots;
}

}  // namespace

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/main_form.h"
#include "app/progress_cancel_form.h"
#include "app/qt/startup.h"
#include "app/qt/transfer_windows.h"
#include "comms/panel_combo_widget.h"
#include "comms/password_form.h"
#include "comms/select_panel_form.h"
#include "comms/tq3_data_file_form.h"
#include "comms/tq3_prog_form.h"
#include "comms/transfer_thread.h"
#include "comms/usb_device.h"
#include "platform/qt/qt_ui_thread.h"
#include "platform/zip_file.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/usb_emulator.h"

#include <algorithm>
#include <filesystem>

namespace zk46 {

using strings = std::vector<std::string>;
using fault = test::panel_emulator::fault;

// Runs f once the next modal loop has started.
template <class F>
void when_modal(F f)
{
    // A zero timer fires when an event loop next runs, so this has to be called before the call
    // that opens the dialog and blocks. The function is copied, but locals it captures by
    // reference must live until it has run. It must also bring the dialog to an end, or the
    // blocking call does not return.
    QTimer::singleShot(0, [f] { f(); });
}

// The transfer dialogs in the program's own windows, over the emulated panel
// on the program's one link. The commands the dialogs start are wired as the
// panel document wires them.
class TransferDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the cases. The forms, the host, the command handlers and the emulated bus
    // are then shared by them, so what a case leaves on the bus is seen by the later ones.
    void initTestCase()
    {
        // The transport that was installed before is kept so that cleanupTestCase() can put it
        // back.
        previous_transport = installed_usb_transport.install(&bus);
        zk46::ui.install(&ui);
        forms = std::make_unique<startup_forms>();
        host = std::make_unique<main_transfer_host>();
        MainForm->show();
        programming_commands& commands = programming_db_commands;
        // The handlers capture this and sit in a global object, so they have to be cleared before
        // the test object goes.
        commands.refresh_config_info = [this] { start(Ttransfer_thread::read_config_info); };
        commands.read_from_panel = [this](int slot) {
            // The slot is captured by value and set on the run before it starts, so the run does
            // not depend on the dialog's state afterwards.
            start(Ttransfer_thread::read_database, [slot](Ttransfer_thread& run) { run.read_slot = slot; });
        };
        commands.write_to_panel = [this](bool) {
            // The flag passed by the dialog is ignored; a write sends the archive that site_file()
            // makes.
            start(Ttransfer_thread::write_database, [this](Ttransfer_thread& run) { run.file_name = site_file(); });
        };
        commands.set_active_slot = [this](int slot) {
            start(Ttransfer_thread::set_active_config, [slot](Ttransfer_thread& run) { run.new_active = slot; });
        };
        commands.delete_all_configuration = [this] { start(Ttransfer_thread::delete_all); };
        // Closing the dialog both starts a log-off run and enables the main window again, so
        // whoever closes it must wait for the runner afterwards.
        commands.close_programming = [this] {
            start(Ttransfer_thread::logoff);
            installed_transfer_host().set_main_form_enabled(true);
        };
        commands.has_document_window = true;
    }

    void cleanupTestCase()
    {
        // The runner is stopped first, so that no run is still using the link, the host or the
        // forms while they are taken down. The link is closed while the emulated bus is still
        // installed, and the previous interfaces come back last.
        transfer_runner().shutdown();
        programming_db_commands = {};
        usb_device().usb_close();
        host.reset();
        forms.reset();
        zk46::ui.install(nullptr);
        installed_usb_transport.install(previous_transport);
    }

    void init()
    {
        // The cases write to, switch and delete these slots, so both are filled afresh each time.
        // Just the first one has a fourth value.
        panel_slots(panel)[0] = {true, {"Site A", "Version 3"}, "{\"config\":1}", std::string("VOL")};
        panel_slots(panel)[1] = {true, {"Site B", "Version 4"}, "{\"config\":2}", std::nullopt};
        // The active slot counts from 1 while the array counts from 0, so 1 means the entry filled
        // as Site A.
        panel.active = 1;
        panel.logged_in = false;
        panel.commands.clear();
        ui.messages.clear();
    }

    void cleanup()
    {
        // A run may still be going when a case ends early. The dialog is closed after it has
        // finished, and closing starts a log-off run of its own, which the second wait covers
        // before the link is closed.
        transfer_runner().wait();
        if (FTQ3Prog->isVisible())
            FTQ3Prog->close();
        transfer_runner().wait();
        usb_device().usb_close();
    }

    void loginListsThePanelsAndHandsOverTheLogin()
    {
        // The entries are typed into the real dialog by log_in(), so the result shows what the
        // dialog hands over and not what was passed in.
        const std::optional<panel_login> login = log_in("engineer", "secret");
        QVERIFY(login);
        QCOMPARE(login->user_name, std::string("engineer"));
        QCOMPARE(login->password, std::string("secret"));
        QCOMPARE(login->device_path, device.setup().path);
        QCOMPARE(login->panel_name, std::string("ZK46"));
        QCOMPARE(FPassword->Port->count(), 1);
        QCOMPARE(FPassword->Port->itemText(0), QStringLiteral("ZK46"));
        QCOMPARE(FPassword->EPassword->echoMode(), QLineEdit::Password);
        // The dialog keeps neither once it has answered.
        QVERIFY(FPassword->EUsername->text().isEmpty());
        QVERIFY(FPassword->EPassword->text().isEmpty());
    }

    void loginRefusesIncompleteEntriesAndControlCharacters()
    {
        // Each flag starts at the opposite of what is expected, so the case also fails if the
        // function never runs in the dialog. They are checked after the dialog has closed, because
        // a failed check inside would leave the function before it ends the dialog.
        bool ok_with_name_only = true;
        bool ok_with_line_feed = true;
        bool ok_complete = false;
        QString problem;
        when_modal([&] {
            QTest::keyClicks(FPassword->EUsername, QStringLiteral("engineer"));
            ok_with_name_only = FPassword->OKButton->isEnabled();
            // The line feed would put the words after it on a line of their own, so the dialog has
            // to refuse the whole entry and not just cut it.
            FPassword->EPassword->setText(QStringLiteral("secret\nREMOVE ALL"));
            ok_with_line_feed = FPassword->OKButton->isEnabled();
            problem = FPassword->LProblem->text();
            FPassword->EPassword->setText(QStringLiteral("secret"));
            ok_complete = FPassword->OKButton->isEnabled();
            // Escape ends the modal loop even though OK is enabled by now, so ask_panel_login()
            // returns without a login.
            QTest::keyClick(FPassword, Qt::Key_Escape);
        });
        QVERIFY(!ask_panel_login());
        QVERIFY(!ok_with_name_only);
        QVERIFY(!ok_with_line_feed);
        QCOMPARE(problem, QStringLiteral("The password may not hold control characters"));
        QVERIFY(ok_complete);
        // A cancelled login leaves nothing behind.
        QVERIFY(FPassword->EUsername->text().isEmpty());
        QVERIFY(FPassword->EPassword->text().isEmpty());
        // Cancelling must happen before any login command goes out to the panel.
        QVERIFY(!std::any_of(panel.commands.begin(), panel.commands.end(),
                             [](const std::string& c) { return c.starts_with("USER"); }));
    }

    void programmingSession()
    {
        // The steps below build on each other: slot 1 is active at first, the switch makes it slot
        // 2, the write brings it back to slot 1, and the delete empties both.
        open_programming_dialog();
        QVERIFY(FTQ3Prog->isVisible());
        QVERIFY(!MainForm->isEnabled());
        QCOMPARE(FTQ3Prog->windowTitle(), QStringLiteral("ZK46 Programming"));
        QCOMPARE(FTQ3Prog->Memo1->toPlainText(), QStringLiteral("Site A\nVersion 3\n\n"));
        QCOMPARE(FTQ3Prog->Memo2->toPlainText(), QStringLiteral("Site B\nVersion 4\n\n"));
        QVERIFY(FTQ3Prog->Active1->isVisible());
        QVERIFY(!FTQ3Prog->Active2->isVisible());
        // Green marks the running slot and yellow the other one.
        QCOMPARE(FTQ3Prog->Memo1->palette().color(QPalette::Base), QColor(Qt::green));
        QCOMPARE(FTQ3Prog->Memo2->palette().color(QPalette::Base), QColor(Qt::yellow));
        // The slot that is not running is offered for the switch.
        QVERIFY(FTQ3Prog->RadioItems[1]->isChecked());
        QVERIFY(FTQ3Prog->Reboot->isEnabled());
        QVERIFY(FTQ3Prog->ReadButton->isEnabled());
        QVERIFY(FTQ3Prog->WriteButton->isEnabled());
        QVERIFY(FTQ3Prog->core().site_volumes());
        save_screenshot(*FTQ3Prog, "programming_dialog");

        // Make slot 2 active.
        panel.commands.clear();
        // The commands were cleared just before, so the front one below is the first that this run
        // sent. The button offers slot 2, which becomes CONFIG=2 on the link.
        FTQ3Prog->Reboot->click();
        transfer_runner().wait();
        QCOMPARE(ui.message_texts(), strings{"Set active database OK"});
        QCOMPARE(panel.commands.front(), std::string("VAR CONFIG=2"));
        QVERIFY(FTQ3Prog->Active2->isVisible());
        QVERIFY(!FTQ3Prog->Active1->isVisible());
        // The offer has turned round: slot 2 now runs, so slot 1 is the one to switch to.
        QVERIFY(FTQ3Prog->RadioItems[0]->isChecked());
        QVERIFY(FTQ3Prog->isEnabled());

        // Write the configuration.
        ui.messages.clear();
        // Slot 2 is running at this point. The new configuration lands in slot 1 and becomes the
        // active one, while slot 2 is left as the fallback until the delete below.
        FTQ3Prog->WriteButton->click();
        transfer_runner().wait();
        QCOMPARE(ui.message_texts(), strings{"Wrote database OK"});
        QVERIFY(panel.commands.end() != std::find(panel.commands.begin(), panel.commands.end(), "PUT CONFIG"));
        // The panel runs what was written, and the dialog shows it.
        QCOMPARE(FTQ3Prog->Memo1->toPlainText(), QStringLiteral("Written by the PC\n\n"));
        QVERIFY(FTQ3Prog->Active1->isVisible());
        QVERIFY(FTQ3Prog->isVisible());
        QVERIFY(!MainForm->isEnabled());

        // Delete all configuration.
        ui.messages.clear();
        FTQ3Prog->DeleteAllButton->click();
        transfer_runner().wait();
        QCOMPARE(ui.message_texts(), strings{"Removed all config data OK"});
        QCOMPARE(FTQ3Prog->Memo1->toPlainText(), QStringLiteral("Invalid"));
        QCOMPARE(FTQ3Prog->Memo2->toPlainText(), QStringLiteral("Invalid"));
        // With both slots invalid there is nothing to read and nothing to switch to.
        QVERIFY(!FTQ3Prog->ReadButton->isEnabled());
        QVERIFY(!FTQ3Prog->Reboot->isEnabled());
    }

    void readingASlotOpensItAndLogsOff()
    {
        // Set before the dialog opens, because it shows the slot information read at that moment.
        panel.active = 2;
        open_programming_dialog();
        QVERIFY(FTQ3Prog->Active2->isVisible());
        bool active2_shown = false;
        bool second_preselected = false;
        // The slot choice opens inside the click on ReadButton below, so the function has to be
        // scheduled before that click. It finds the dialog as the active modal widget and casts it
        // to check that it is the expected one.
        when_modal([&] {
            auto* choice = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<TTQ3DataFile*>(choice);
            QVERIFY(dialog);
            active2_shown = dialog->Active2->isVisible() && !dialog->Active1->isVisible();
            second_preselected = dialog->RadioItems[1]->isChecked();
            // Slot 2 is active and preselected, so the case picks the other one. GET CONFIG:1
            // below then shows that the choice was followed and not the default.
            dialog->RadioItems[0]->setChecked(true);
            dialog->Button1->click();
        });
        // Drops the commands of the login and the first read, so that what follows belongs to this
        // read and its log-off.
        panel.commands.clear();
        FTQ3Prog->ReadButton->click();
        transfer_runner().wait();
        QVERIFY(active2_shown);
        QVERIFY(second_preselected);
        QCOMPARE(ui.message_texts().front(), std::string("Read DB OK"));
        QVERIFY(panel.commands.end() != std::find(panel.commands.begin(), panel.commands.end(), "GET CONFIG:1"));
        // The read ends the session: the dialog closes and logs off.
        QVERIFY(!FTQ3Prog->isVisible());
        // The log-off has to be the last command, after the slot has been fetched.
        QCOMPARE(panel.commands.back(), std::string("DEAUTH"));
        QVERIFY(MainForm->isEnabled());
    }

    void cancellingTheSlotChoiceStartsNothing()
    {
        open_programming_dialog();
        when_modal([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        panel.commands.clear();
        FTQ3Prog->ReadButton->click();
        // There is no wait before this check, because a run started by mistake should show up as
        // busy.
        QVERIFY(!transfer_runner().busy());
        QVERIFY(panel.commands.empty());
        QVERIFY(FTQ3Prog->isEnabled());
        QVERIFY(FTQ3Prog->isVisible());
    }

    void cancelFromTheProgressDialogEndsTheRunQuietly()
    {
        open_programming_dialog();
        ui.messages.clear();
        // Reads are held and the reply to the next config query is stalled, so the run stays stuck
        // for as long as the case needs to look at the progress dialog and press Cancel.
        device.hold_reads(true);
        panel.fail_next("VAR CONFIG=?", fault::stall);
        FTQ3Prog->InfoButton->click();
        // Waits until the run is really inside a blocked read; pressing Cancel earlier would not
        // test breaking one off.
        bus.wait_until_read_blocked();
        QVERIFY(ProgressCancelForm->isVisible());
        QCOMPARE(ProgressCancelForm->windowTitle(), QStringLiteral("Reading config info"));
        // No second start while the run goes.
        QVERIFY(!FTQ3Prog->isEnabled());
        QTest::mouseClick(ProgressCancelForm->cancel_button(), Qt::LeftButton);
        transfer_runner().wait();
        // Released before the second run below, which would otherwise block in its first read.
        device.hold_reads(false);
        QVERIFY(ui.messages.empty());
        QVERIFY(!ProgressCancelForm->isVisible());
        QVERIFY(FTQ3Prog->isVisible());
        QVERIFY(FTQ3Prog->isEnabled());
        // A cancelled read leaves the slot texts of the previous one in place.
        QCOMPARE(FTQ3Prog->Memo1->toPlainText(), QStringLiteral("Site A\nVersion 3\n\n"));
        QVERIFY(!MainForm->isEnabled());
        // The link serves the next run.
        FTQ3Prog->InfoButton->click();
        transfer_runner().wait();
        QVERIFY(ui.messages.empty());
        QVERIFY(FTQ3Prog->isVisible());
    }

    // Since the second device stays, a case that expects a single panel, such as the login case,
    // has to come before this one.
    void selectPanelOffersOnlyPanelsThatCanBeOpened()
    {
        // The locked panel stays on the bus for the cases after this one.
        bus.add_device({.path = "1-3:1.0@9", .can_open = false});
        bool ok_on_locked = true;
        bool ok_on_panel = false;
        int listed = 0;
        when_modal([&] {
            // The working panel is entry 0 and the locked one entry 1. Both are listed, but the
            // locked one may not be confirmed.
            listed = FSelectPanel->PanelComboBox->count();
            FSelectPanel->PanelComboBox->setCurrentIndex(1);
            ok_on_locked = FSelectPanel->OKButton->isEnabled();
            FSelectPanel->PanelComboBox->setCurrentIndex(0);
            ok_on_panel = FSelectPanel->OKButton->isEnabled();
            FSelectPanel->OKButton->click();
            // A click on a disabled OK button does nothing, so this ends the dialog anyway and the
            // case fails on its checks instead of hanging.
            if (FSelectPanel->isVisible())
                FSelectPanel->reject();
        });
        const std::optional<std::string> chosen = choose_panel(usb_device());
        QCOMPARE(listed, 2);
        QVERIFY(!ok_on_locked);
        QVERIFY(ok_on_panel);
        QCOMPARE(chosen, std::optional<std::string>(device.setup().path));
    }

    // With no panel on the bus both dialogs say what to check; with one they say nothing.
    void anEmptyPanelListSaysWhatToCheck()
    {
        test::usb_emulator empty;
        // Swaps in a bus without devices for the two dialogs below.
        installed_usb_transport.install(&empty);
        QString login_note;
        bool login_note_shown = false;
        when_modal([&] {
            login_note = FPassword->LNoPanel->text();
            login_note_shown = FPassword->LNoPanel->isVisible();
            FPassword->reject();
        });
        QVERIFY(!ask_panel_login());
        QString select_note;
        bool select_ok = true;
        when_modal([&] {
            select_note = FSelectPanel->LNoPanel->text();
            select_ok = FSelectPanel->OKButton->isEnabled();
            FSelectPanel->reject();
        });
        QVERIFY(!choose_panel(usb_device()));
        // The empty bus is a local, so the shared one has to be installed again before this case
        // ends.
        installed_usb_transport.install(&bus);

        QVERIFY(login_note_shown);
        QVERIFY(login_note.startsWith(QStringLiteral("No ZK46 panel was found on USB.")));
        QVERIFY(login_note.contains(QStringLiteral("70-zk46config-panel.rules")));
        // Both dialogs must give the same advice word for word.
        QCOMPARE(select_note, login_note);
        QVERIFY(!select_ok);

        // Starts true, so the case fails if the login dialog never opens. The shared bus still has
        // its panel, which must hide the note.
        bool shown_with_panel = true;
        when_modal([&] {
            shown_with_panel = FPassword->LNoPanel->isVisible();
            FPassword->reject();
        });
        QVERIFY(!ask_panel_login());
        QVERIFY(!shown_with_panel);
    }

    // Last: the panel leaves the bus for good.
    void aPanelGoneEndsWithItsMessageAndFreesTheMainWindow()
    {
        open_programming_dialog();
        panel.commands.clear();
        // The fault waits for the fetch of slot 2, so the dialog opens normally and the panel
        // vanishes in the middle of the read. The function below must therefore choose the second
        // slot.
        panel.fail_next("GET CONFIG:2", fault::disconnect);
        when_modal([] {
            auto* dialog = qobject_cast<TTQ3DataFile*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->RadioItems[1]->setChecked(true);
            dialog->Button1->click();
        });
        FTQ3Prog->ReadButton->click();
        transfer_runner().wait();
        // The loss gives a single message; the log-off that follows from closing the dialog must
        // not add another.
        QCOMPARE(ui.message_texts(), strings{"USB disconnected"});
        QVERIFY(!FTQ3Prog->isVisible());
        QVERIFY(MainForm->isEnabled());
        QVERIFY(!usb_device().usb_is_open());
        // Nobody is left to log off.
        QVERIFY(std::find(panel.commands.begin(), panel.commands.end(), "DEAUTH") == panel.commands.end());
    }

private:
    // Runs setup on the new run before handing it over, so that its fields are complete when it
    // starts. Operations without extra values leave setup empty.
    void start(int operation, const std::function<void(Ttransfer_thread&)>& setup = {})
    {
        auto run = std::make_unique<Ttransfer_thread>(operation);
        if (setup)
            setup(*run);
        // Ownership goes to the runner; nothing here may touch the run afterwards.
        transfer_runner().start(std::move(run));
    }

    std::optional<panel_login> log_in(const QString& user, const QString& password)
    {
        // The texts are captured by value, since the function runs later, inside the modal loop of
        // ask_panel_login().
        when_modal([user, password] {
            QTest::keyClicks(FPassword->EUsername, user);
            QTest::keyClicks(FPassword->EPassword, password);
            save_screenshot(*FPassword, "login_dialog");
            QTest::mouseClick(FPassword->OKButton, Qt::LeftButton);
        });
        return ask_panel_login();
    }

    // What the Transfer command does: the login, then the slot information.
    void open_programming_dialog()
    {
        std::optional<panel_login> login = log_in(QStringLiteral("engineer"), QStringLiteral("secret"));
        QVERIFY(login);
        // Capturing the login by reference works because start() calls setup before it returns.
        // This is the run that carries the login; the ones the dialog's commands start carry none.
        start(Ttransfer_thread::read_config_info, [&login](Ttransfer_thread& run) {
            run.user_name = login->user_name;
            run.password = login->password;
            run.device_path = login->device_path;
        });
        // The dialog is expected to be up once the run has finished, so the callers can use it
        // straight away.
        transfer_runner().wait();
        QVERIFY(FTQ3Prog->isVisible());
    }

    std::string site_file()
    {
        // Each call writes the archive again at the same path, and commit() comes before the path
        // is returned so that the transfer finds a finished file.
        const std::string path = folder.filePath(QStringLiteral("site.zk46")).toStdString();
        zip_writer archive(path);
        archive.add("config,1.json", "{\"new\":1}", zip_deflated);
        archive.set_comment("ZK46");
        archive.commit();
        return path;
    }

    // Under a real display (ZK46_SCREENSHOTS names a folder) the dialogs are
    // saved as they look, for a person to check.
    static void save_screenshot(QWidget& dialog, const char* name)
    {
        // Without the variable this returns at once, so ordinary runs neither wait nor write
        // files.
        const QByteArray folder = qgetenv("ZK46_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // Gives the dialog time to be laid out and painted. It also runs events, which matters
        // because log_in() calls this from inside the modal loop.
        QTest::qWait(200);
        dialog.grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }

    test::scripted_ui ui;
    qt_ui_thread ui_thread;
    // The bus has to be declared before the device, which refers into it, and the device before
    // the panel that is attached to it.
    test::usb_emulator bus;
    test::usb_emulated_device& device = bus.add_device();
    test::panel_emulator panel{device};
    usb_transport* previous_transport = nullptr;
    // The site archive is written here, and the folder is removed together with the test object.
    QTemporaryDir folder;
    std::unique_ptr<startup_forms> forms;
    std::unique_ptr<main_transfer_host> host;
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::TransferDialogsTest)
#include "transfer_dialogs_test.moc"
