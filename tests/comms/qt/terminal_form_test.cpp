/*
 * Drives the terminal window through a test port object and checks what it draws, what it sends
 * and which of its controls are enabled. Before a case runs, a new session is built on the shared
 * ports member and a new window on that session. Output from the device is pushed in with
 * device_send() and taken up by poll(), after which the cases look at the session's screen or at
 * the widget's pixels. Keys and files travel the other way and are read back with
 * device_received().
 */
#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "comms/terminal_form.h"
#include "comms/terminal_options_form.h"
#include "comms/terminal_screen_widget.h"
#include "comms/terminal_session.h"
#include "platform/settings.h"
#include "support/memory_clipboard.h"
#include "support/print_fakes.h"
#include "support/pty_terminal_ports.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"

#include <memory>

namespace zk46 {

// Records the area of every paint of a widget.
class paint_recorder final : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a recorder on the stack may
    // end before the widget it watches.
    explicit paint_recorder(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type check is what makes the cast to QPaintEvent valid.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
    // The union of the regions seen so far; separate paints add up until the recorder goes.
    QRegion painted;
};

// Qt Test runs the private slots as cases, with init() before and cleanup() after each one. The
// plain private methods further down are helpers and are not run as cases.
class TerminalFormTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The settings are put in place before the session and window exist, so both start with
        // the test port's name and without stored terminal colours.
        settings().write_string(comms_port_key, ports.device_name);
        settings().remove("TermBackgroundColour");
        settings().remove("TermTextColour");
        session = std::make_unique<Tterminal_session>(ports);
        window = std::make_unique<TTerminalf>(*session, nullptr);
        window->resize(760, 500);
        window->open_terminal(9600);
        // Paint and focus checks need a window that is really on screen. Draining the port
        // afterwards lets a case compare device_received() with just the bytes it caused itself.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        (void)ports.device_received();  // the XON sent on opening
    }

    void cleanup()
    {
        // The reverse of the order in init(): the window holds on to the session it was built
        // with, so it has to go first.
        window.reset();
        session.reset();
    }

    void opensThePortAndShowsItsState()
    {
        // The 9600 passed to open_terminal() in init() must turn up both at the port and in the
        // status field.
        QCOMPARE(ports.opened_baud, 9600);
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("PortLabel"))->text(),
                 QString::fromStdString(ports.device_name));
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("AutoStatus"))->text(), QStringLiteral("9600 baud"));
        QCOMPARE(window->windowTitle(), QStringLiteral("ZK46Config Terminal"));
    }

    void receivedTextIsDrawnInItsColours()
    {
        // "plain " fills columns 0 to 5, so RED stands in columns 6 to 8 and column 7 is its
        // middle letter.
        ports.device_send("plain \x1b[41mRED\x1b[0m\r\n");
        poll_until_screen_shows("plain RED");
        TTerminalScreenWidget* screen = window->screen_widget();
        const QImage image = screen->grab().toImage();
        // Background 1 is red 192; the default background is the yellow option.
        const QRect red_cell = screen->cell_rect(7, screen_line(0));
        // A pixel near the cell's corner is sampled, because the centre could fall on a stroke of
        // the letter instead of its background.
        QCOMPARE(image.pixelColor(red_cell.right() - 1, red_cell.bottom() - 1), QColor(192, 0, 0));
        // Nothing was written at column 40 of row 5, so even its centre shows plain background.
        const QRect blank_cell = screen->cell_rect(40, screen_line(5));
        QCOMPARE(image.pixelColor(blank_cell.center()), QColor(255, 255, 0));
    }

    void repaintsOnlyTheChangedCells()
    {
        TTerminalScreenWidget* screen = window->screen_widget();
        // Cursor positions in this sequence count from 1, so 5;10 is row 4, column 9 counted from
        // 0. The move is painted before the recorder is attached, which keeps the caret's old
        // place out of the recorded region.
        ports.device_send("\x1b[5;10H");
        poll();
        QApplication::processEvents();
        paint_recorder recorder(*screen);
        ports.device_send("xyz");
        poll();
        // Widget updates are painted later from the event loop, so the check has to keep running
        // it until a paint arrives.
        QTRY_VERIFY(!recorder.painted.isEmpty());
        const QRect painted = recorder.painted.boundingRect();
        // Row 4 only: the three cells and the caret beside them.
        QCOMPARE(painted.top(), screen->cell_rect(0, screen_line(4)).top());
        QCOMPARE(painted.height(), screen->char_height());
        // The text takes columns 9 to 11 and the caret moves to 12, which makes four cells; the
        // limit of five leaves one to spare.
        QVERIFY(painted.width() <= 5 * screen->char_width());
    }

    void keysGoToThePort()
    {
        TTerminalScreenWidget* screen = window->screen_widget();
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_A);
        QTest::keyClick(screen, Qt::Key_Return);
        QTest::keyClick(screen, Qt::Key_Up);
        QTest::keyClick(screen, Qt::Key_Tab);
        QTest::keyClick(screen, Qt::Key_C, Qt::ControlModifier);
        // Return sends a bare carriage return and Up sends ESC [ A. Ctrl+C sends byte 3 here
        // because nothing is selected; with a selection it copies instead.
        QCOMPARE(QByteArray::fromStdString(ports.device_received()), QByteArray("a\r\x1b[A\t\x03"));
        QVERIFY(screen->hasFocus());  // Tab never moves the focus
    }

    void mouseSelectionCopiesWithCtrlC()
    {
        test::memory_clipboard clipboard;
        // Clearing the screen and homing the cursor puts the text at column 0 of row 0, which the
        // cell numbers below rely on.
        ports.device_send("\x1b[2J\x1b[Hselect me please");
        poll_until_screen_shows("select me please");
        TTerminalScreenWidget* screen = window->screen_widget();
        // "select " takes columns 0 to 6, so "me" is in columns 7 and 8. The drag ends in column
        // 9, which is not part of the copied text.
        const QPoint from = screen->cell_rect(7, screen_line(0)).center();
        const QPoint to = screen->cell_rect(9, screen_line(0)).center();
        QTest::mousePress(screen, Qt::LeftButton, {}, from);
        // The move is built by hand so that it reports the left button as held, as a real drag
        // does; a move event itself names no button.
        QMouseEvent move(QEvent::MouseMove, to, screen->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(screen, &move);
        QTest::mouseRelease(screen, Qt::LeftButton, {}, to);
        QVERIFY(session->screen().selection().selecting);
        QTest::keyClick(screen, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard.stored_text, std::string("me"));
        // With a selection present, Ctrl+C must not reach the port as byte 3 as well.
        QCOMPARE(QByteArray::fromStdString(ports.device_received()), QByteArray());
    }

    void popupMenuStates()
    {
        QMenu* menu = window->popup_menu();
        // Printing works without a port.
        for (const char* name : {"PrintScreen1", "PrintVisibleArea1"}) {
            QAction* print = menu->findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY(print);
            QVERIFY(print->isEnabled());
        }
        QAction* capture = menu->findChild<QAction*>(QStringLiteral("CaptureFile1"));
        QVERIFY(capture->isEnabled());
        // The action is fetched once and stays the same object; choosing no port switches it off
        // in place.
        window->CommPortSelect(QStringLiteral("No Port"));
        QVERIFY(!capture->isEnabled());
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("AutoStatus"))->text(), QStringLiteral("No port"));
    }

    void printItemsSendThePageToThePrinter()
    {
        test::fake_printers printers;
        test::scripted_print_dialog dialog;
        ports.device_send("printed line");
        poll_until_screen_shows("printed line");
        QMenu* menu = window->popup_menu();
        // The answer is queued before the action is triggered, because the dialog takes it during
        // trigger().
        dialog.answer(std::nullopt);  // Cancel
        menu->findChild<QAction*>(QStringLiteral("PrintScreen1"))->trigger();
        QVERIFY(printers.submitted.empty());
        Tprint_settings settings;
        settings.printer = "Office";
        dialog.answer(settings);
        menu->findChild<QAction*>(QStringLiteral("PrintVisibleArea1"))->trigger();
        QCOMPARE(printers.submitted.size(), std::size_t{1});
        QCOMPARE(printers.submitted[0].title, std::string("ZK46Config Terminal"));
        // The dialog was offered for the cancelled print too, so there are two offers but one
        // submitted job.
        QCOMPARE(dialog.offered.size(), std::size_t{2});
    }

    void closingIsRefusedWhileAFileIsSent()
    {
        test::scripted_ui ui;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("send.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("AT\r\n");
        // Closing flushes the text to disk before the window opens the file to send it.
        file.close();
        // Queued before the menu action, which asks for the file while it is being triggered.
        ui.answer_file_dialog(file_dialog_answer{path.toStdString(), 0});
        window->popup_menu()->findChild<QAction*>(QStringLiteral("SendFile1"))->trigger();
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("Close1"))->isEnabled());
        // The close request is turned down while the send is under way, so the window stays
        // visible; the same call succeeds once the file is done.
        window->close();
        QVERIFY(window->isVisible());
        poll();  // the file goes out and, with nothing pending, closes
        poll();
        QCOMPARE(QByteArray::fromStdString(ports.device_received()), QByteArray("AT\r\n"));
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("Close1"))->isEnabled());
        window->close();
        QVERIFY(!window->isVisible());
    }

    void pageUpScrollsIntoTheScrollBack()
    {
        TTerminalScreenWidget* screen = window->screen_widget();
        auto* bar = window->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
        const int bottom = bar->value();
        QCOMPARE(bottom, session->screen().view_top());
        QTest::keyClick(screen, Qt::Key_PageUp);
        // One page is 24 lines, and smaller bar values show older lines. Ctrl+PageDown then goes
        // straight back to the end.
        QCOMPARE(bar->value(), bottom - 24);
        QTest::keyClick(screen, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void optionsInsertMarksAtTheCaretAndCancelRestores()
    {
        TOptionsForm* options = window->options_form();
        options->show();
        // With no key edit to receive it, the mark must be dropped and not land in some default
        // field.
        options->InsSpecialClick(true);  // no F-key edit has had the focus yet
        for (int i = 0; i < 12; ++i)
            QCOMPARE(options->key_edit(i)->text(), QString());

        QLineEdit* f2 = options->key_edit(1);
        f2->setFocus();
        // Lets the focus change be delivered, since the insert goes to the key edit that had the
        // focus.
        QApplication::processEvents();
        QTest::keyClicks(f2, QStringLiteral("AT"));
        options->InsSpecialClick(true);
        // True inserts the pilcrow at the caret: "AT" with the caret at 2 becomes three characters
        // with the caret at 3.
        QCOMPARE(f2->text(), QStringLiteral("AT\u00b6"));
        QCOMPARE(f2->cursorPosition(), 3);
        f2->setCursorPosition(1);
        // False inserts the section sign. With the caret at 1 it goes between A and T, not at the
        // end.
        options->InsSpecialClick(false);
        QCOMPARE(f2->text(), QStringLiteral("A\u00a7T\u00b6"));
        // In force at once, before OK.
        QCOMPARE(session->options().key_strings[1], std::string("A\u00a7T\u00b6"));

        // Edits reach the session as they are made, so Cancel has to undo them in both the session
        // and the field.
        options->CancelButtonClick();
        QCOMPARE(session->options().key_strings[1], std::string());
        QCOMPARE(f2->text(), QString());
    }

    // Under a display, ZK46_TERMINAL_SHOT names a PNG to write of a session
    // with colours and a selection, for a person to look at.
    void screenshotWithColoursAndSelection()
    {
        const QByteArray shot = qgetenv("ZK46_TERMINAL_SHOT");
        if (shot.isEmpty())
            QSKIP("ZK46_TERMINAL_SHOT not set");
        ports.device_send("\x1b[2J\x1b[H\x1b[1;32mZK46 panel console\x1b[0m\r\n\r\n"
                          "Zone   1 \x1b[41m\x1b[1;37m EVAC \x1b[0m  Zone   2 \x1b[43m\x1b[30m ALERT \x1b[0m\r\n"
                          "\x1b[36mAmplifier 3 line fault cleared\x1b[0m\r\n"
                          "\x1b[7m inverse status bar \x1b[27m normal again\r\n> ");
        poll_until_screen_shows("ZK46 panel console");
        // Selection lines count from the start of the scroll-back, so the selection runs from
        // column 2 of screen row 4, the inverse bar, to row 5, the prompt.
        session->screen().anchor_selection(term_scrollback_rows + 4, 2);
        session->screen().extend_selection(term_scrollback_rows + 5, 20, false);
        // The selection was set directly on the screen object and not with the mouse, so the
        // repaint has to be requested and shown by hand.
        session->screen().request_repaint();
        window->screen_widget()->show_changes();
        QApplication::processEvents();
        QVERIFY(window->grab().save(QString::fromLocal8Bit(shot)));
        // Keeps the window up for three seconds so that it can be looked at.
        QTest::qWait(3000);
    }

private:
    void poll() { window->poll_port(); }

    void poll_until_screen_shows(const std::string& text)
    {
        // The text may arrive in pieces, so this polls up to 100 times with 5 ms between, about
        // half a second at least. Text that is already there needs no poll.
        for (int i = 0; i < 100 && session->screen().copy_screen().find(text) == std::string::npos; ++i) {
            poll();
            QTest::qWait(5);
        }
        QVERIFY(session->screen().copy_screen().find(text) != std::string::npos);
        QApplication::processEvents();
    }

    int screen_line(int screen_row) const
    {
        // Row 0 of the live screen is line term_scrollback_rows of the whole buffer, and row 4 is
        // four lines further. visible_line_of() turns that into a line of the current view, as
        // cell_rect() expects.
        return session->screen().visible_line_of(screen_row + term_scrollback_rows);
    }

    // Members are destroyed in reverse order, so the ports declared first outlive the session and
    // the window built on them.
    test::pty_terminal_ports ports;
    std::unique_ptr<Tterminal_session> session;
    std::unique_ptr<TTerminalf> window;
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::TerminalFormTest)

#include "terminal_form_test.moc"
