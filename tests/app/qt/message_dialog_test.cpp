/*
 * Exercises the message box, the multi-field input form and the saving and restoring of window
 * placement. Some tests build a dialog and read its layout directly. The others make a blocking
 * call, so they first queue their user actions with when_modal, and those actions find the open
 * dialog through active_dialog. Functions that take no ui or settings argument reach them through
 * globals, which the tests replace with scoped installs held in a local variable.
 */
#include "app/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include "app/multi_input.h"
#include "app/multi_input_form.h"
#include "app/qt/qt_ui.h"
#include "platform/memory_settings.h"
#include "platform/qt/form_placement.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"

namespace zk46 {

template <class F>
void when_modal(F f)
{
    // The callable is copied into the timer, but callers capture their locals by reference. That
    // holds because the blocking call which runs it is made in the same scope, before those locals
    // go away.
    QTimer::singleShot(0, [f] { f(); });
}

template <class Dialog>
Dialog* active_dialog()
{
    // Gives null when no modal widget is open or when it is of another class, which is why callers
    // check it before going on.
    return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

class MessageDialogTest : public QObject {
    Q_OBJECT

private slots:
    void captionsFollowTheButtonCount()
    {
        Tmessage_dialog one("Saved", "OK", "", 0, 0, icon_error, nullptr);
        QCOMPARE(one.windowTitle(), QStringLiteral("ZK46Config Error"));
        Tmessage_dialog note("Saved", "OK", "", 0, 0, icon_information, nullptr);
        QCOMPARE(note.windowTitle(), QStringLiteral("ZK46Config Information"));
        // With two buttons the caption is Question even though icon_error is passed; the
        // one-button boxes above take their caption from the icon.
        Tmessage_dialog two("Really?", "Yes|No", "", 0, 0, icon_error, nullptr);
        QCOMPARE(two.windowTitle(), QStringLiteral("ZK46Config Question"));
        Tmessage_dialog amp("Zones & more", "OK", "", 0, 0, icon_information, nullptr);
        // The ampersand has to come back single and undoubled, since message text is not a button
        // caption where it would mark a shortcut.
        QCOMPARE(amp.findChild<QLabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Zones & more"));
    }

    void buttonsStandInARowAndDisable()
    {
        Tmessage_dialog two("Really?", "Yes|No", "", 0, 0, icon_question, nullptr);
        const QPushButton* yes = two.buttons()[0];
        const QPushButton* no = two.buttons()[1];
        QCOMPARE(no->y(), yes->y());
        QVERIFY(no->x() > yes->geometry().right());
        // QRect::right() is x + width - 1, so the extra - 1 gives the true gap on the right. The
        // two gaps may differ by one pixel when the leftover width is odd.
        QVERIFY2(qAbs(yes->x() - (two.width() - no->geometry().right() - 1)) <= 1, "the row is centred");
        const QLabel* message = two.findChild<QLabel*>(QStringLiteral("Message"));
        QVERIFY(yes->y() > message->geometry().bottom());
        const QLabel* icon = two.findChild<QLabel*>(QStringLiteral("Icon"));
        QVERIFY2(icon->geometry().right() < message->x(), "the icon stands left of the text");

        std::string captions;
        // Builds "Choice 0|Choice 1|...|Choice 24". That is 25 captions, of which only 20 become
        // buttons.
        for (int i = 0; i < 25; ++i)
            captions += (i ? "|Choice " : "Choice ") + std::to_string(i);
        Tmessage_dialog many("Pick", captions, "", 0, -1, icon_question, nullptr);
        QCOMPARE(many.buttons().size(), std::size_t(20));
        QVERIFY(many.width() <= 600);
        for (const QPushButton* b : many.buttons())
            QVERIFY(b->geometry().right() < many.width() && b->x() >= 0);
        QVERIFY2(many.buttons().back()->y() > many.buttons().front()->y(), "a long row wraps");

        // The leading "!" disables a button and is dropped from its caption. The default index 1
        // points at the disabled B, so the default moves on to C at index 2.
        Tmessage_dialog d("Pick", "A|!B|C", "", 1, 0, icon_question, nullptr);
        QVERIFY(!d.buttons()[1]->isEnabled());
        QCOMPARE(d.buttons()[1]->text(), QStringLiteral("&B"));
        QVERIFY(d.buttons()[2]->isDefault());
    }

    void escapeAndCloseAnswerTheCancelButton()
    {
        struct Case {
            const char* name;
            int cancel_index;
            bool by_close;
            int expected;  // -2: still open, then closed by pressing button 0
        };
        // A cancel index of -1 stands for the last button, here 2. An index past the end, such as
        // 5 with three buttons, means there is no cancel button, so Escape and closing are both
        // ignored.
        const Case cases[] = {
            {"escape, last", -1, false, 2},
            {"escape, second", 1, false, 1},
            {"escape, none", 5, false, -2},
            {"close, last", -1, true, 2},
            {"close, none", 5, true, -2},
        };
        qt_ui ui;
        for (const Case& c : cases) {
            bool stayed_open = false;
            when_modal([&] {
                auto* d = active_dialog<Tmessage_dialog>();
                QVERIFY(d);
                if (c.by_close)
                    d->close();
                else
                    QTest::keyClick(d, Qt::Key_Escape);
                stayed_open = d->isVisible();
                // A dialog that ignored the key or the close is still running its loop; without
                // this click the blocking call below would not return.
                if (stayed_open)
                    d->buttons()[0]->click();
            });
            const int result = ui.message_dialog("Go on?", "A|B|C", "", 0, c.cancel_index, icon_question);
            // The -2 rows end by the click on button 0, so their result is 0 and stayed_open tells
            // them apart from a real answer.
            QVERIFY2(result == (c.expected == -2 ? 0 : c.expected), c.name);
            QCOMPARE(stayed_open, c.expected == -2);
        }
    }

    void confirmSureEscapesToNo()
    {
        qt_ui ui;
        // confirm_sure takes no ui argument and goes through the global one. The guard has a name
        // so that it lasts through both calls instead of ending with this statement.
        const auto installed = zk46::ui.scoped(ui);
        when_modal([] { QTest::keyClick(active_dialog<Tmessage_dialog>(), Qt::Key_Escape); });
        // Escape has to count as No, so that leaving the question does not confirm a deletion;
        // button 0 is the Yes.
        QVERIFY(!confirm_sure("Delete all?"));
        when_modal([] { active_dialog<Tmessage_dialog>()->buttons()[0]->click(); });
        QVERIFY(confirm_sure("Delete all?"));
    }

    void inputRefusesAndAsksAgain()
    {
        qt_ui ui;
        const auto installed = zk46::ui.scoped(ui);
        vec<std::string> labels{"Name", "Count", "Code"};
        vec<std::string> values{"a", "1", "x"};
        // An empty pattern accepts any text, as "Panel 1" in the first field shows below.
        vec<std::string> patterns{"", "[0-9]+", "a|b"};
        int refusals = 0;
        when_modal([&] {
            auto* form = active_dialog<Tmulti_input_form>();
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("ZK46Config Input"));
            form->edits()[0]->setText(QStringLiteral("Panel 1"));
            // "12a" starts with digits but must still be refused: the pattern has to match the
            // whole answer, not just a part of it.
            form->edits()[1]->setText(QStringLiteral("12a"));
            form->ok_button()->click();
            // A refusal keeps the form open and moves the focus to the offending field. A miss
            // here only leaves the count short, which the comparison with 2 after the call then
            // catches.
            if (form->isVisible() && form->focusWidget() == form->edits()[1])
                ++refusals;
            // The refused field says why, under it and above the next row.
            const QLabel* note = form->refusal_notes()[1];
            QVERIFY(note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("This answer does not have the expected form ([0-9]+)"));
            QVERIFY(note->geometry().top() >= form->edits()[1]->geometry().bottom());
            QVERIFY(note->geometry().bottom() < form->edits()[2]->geometry().top());
            QVERIFY(!form->refusal_notes()[0]->isVisible());
            form->edits()[1]->setText(QStringLiteral("12"));
            // Anchors placed around an ungrouped a|b would mean "starts with a, or ends with b",
            // and "ax" would pass.
            form->edits()[2]->setText(QStringLiteral("ax"));  // the pattern is grouped: only a or b
            form->ok_button()->click();
            if (form->isVisible() && form->focusWidget() == form->edits()[2])
                ++refusals;
            // The second field is now valid, so its note from the previous attempt must be gone
            // while the third field shows its own.
            QVERIFY(!form->refusal_notes()[1]->isVisible());
            QVERIFY(form->refusal_notes()[2]->isVisible());
            form->cancel_button()->click();
        });
        QVERIFY(!multi_input_query("Block values", labels, values, patterns));
        QCOMPARE(refusals, 2);
        QCOMPARE(values[0], std::string("a"));  // nothing written back after a refusal and Cancel
        QCOMPARE(values[1], std::string("1"));

        // The cancelled run left values untouched, so this form starts from "a", "1" and "x"
        // again; the first field is not edited and its empty pattern lets it through.
        when_modal([&] {
            auto* form = active_dialog<Tmulti_input_form>();
            form->edits()[1]->setText(QStringLiteral("42"));
            form->edits()[2]->setText(QStringLiteral("b"));
            form->ok_button()->click();
        });
        QVERIFY(multi_input_query("Block values", labels, values, patterns));
        QCOMPARE(values[1], std::string("42"));
        QCOMPARE(values[2], std::string("b"));
    }

    void longInputFormScrolls()
    {
        std::vector<std::string> labels(50, "Field");
        std::vector<std::string> texts(50, "");
        Tmulti_input_form form("Many", labels, texts, std::vector<std::string>(50), nullptr);
        const int content = form.scroll_area()->widget()->height();
        // Each field takes more than 35 pixels, so 50 of them pass 1750; the window itself must
        // stay shorter than that content.
        QVERIFY(content > 50 * 35);
        QVERIFY(form.height() < content);
    }

    void aLongLabelWrapsWhole()
    {
        const QString long_label = QStringLiteral("Device path of the serial port (/dev/ttyUSB0, /dev/pts/3, ...)");
        Tmulti_input_form form("Other Port", {long_label.toStdString(), "Speed"}, {"", ""},
                               std::vector<std::string>(2), nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLabel* label = nullptr;
        QLabel* next = nullptr;
        for (QLabel* each : form.scroll_area()->widget()->findChildren<QLabel*>()) {
            if (each->text() == long_label)
                label = each;
            if (each->text() == QStringLiteral("Speed"))
                next = each;
        }
        QVERIFY(label && next);
        // Measures the text wrapped at the label's actual width, with 1000 pixels of height to
        // spare, to learn how much room it needs. Done after showing, when the layout has given
        // the label its final size.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                               Qt::TextWordWrap, long_label);
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(QStringLiteral("needs %1 x %2, has %3 x %4")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(label->width())
                                .arg(label->height())));
        QVERIFY(next->y() >= label->geometry().bottom());
    }

    void placementRoundTripsWithoutDrift()
    {
        // Placement is saved to and read from the global settings, so an in-memory store stands in
        // for them during this test.
        memory_settings store;
        const auto installed = settings.scoped(store);
        QWidget first;
        first.move(40, 30);
        first.resize(500, 300);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        save_form_placement(first, "Test");
        // Each round restores and then saves again, so an error the size of the window frame would
        // add up from one start to the next. Comparing with the first window rather than the
        // previous one exposes even a slow drift.
        for (int start = 0; start < 3; ++start) {
            QWidget next;
            restore_form_placement(next, "Test", true);
            next.show();
            QVERIFY(QTest::qWaitForWindowExposed(&next));
            QCOMPARE(next.frameGeometry().topLeft(), first.frameGeometry().topLeft());
            QCOMPARE(next.size(), first.size());
            save_form_placement(next, "Test");
        }
        // Neither the stored width of 100 nor the window's own position of 50, 50 is used: the
        // window lands at 0, 0 and keeps its 320 by 200.
        store.write_int("TestWidth", 100);
        QWidget small;
        small.resize(320, 200);
        small.move(50, 50);
        restore_form_placement(small, "Test", false);
        QCOMPARE(small.pos(), QPoint(0, 0));
        QCOMPARE(small.size(), QSize(320, 200));

        // Sized to its layout before it is shown: a resize on showing would
        // place the window by its client area and push the frame off screen.
        QWidget cramped;
        auto* row = new QHBoxLayout(&cramped);
        auto* wide = new QWidget;
        // The layout needs at least 900 by 100 while the window is set to 300 by 50, so restoring
        // has to enlarge it.
        wide->setMinimumSize(900, 100);
        row->addWidget(wide);
        cramped.resize(300, 50);
        restore_form_placement(cramped, "Test", false);
        const QSize restored = cramped.size();
        QVERIFY(restored.width() >= 900 && restored.height() >= 100);
        cramped.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cramped));
        QCOMPARE(cramped.size(), restored);
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::MessageDialogTest)
#include "message_dialog_test.moc"
