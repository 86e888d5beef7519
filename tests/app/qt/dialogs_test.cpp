/*
 * Drives the real Qt dialogs for results, progress, change entries and row filters, and checks
 * what each hands back to its caller. The modal ones block, so a test first schedules a function
 * that acts inside the dialog, then makes the blocking call and compares the returned values. The
 * startup forms and one qt_ui are created once and shared by all tests, so a test has to reset or
 * restart the form it uses.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/change_entry_form.h"
#include "app/progress_cancel_form.h"
#include "app/qt/qt_ui.h"
#include "app/qt/startup.h"
#include "util/results.h"
#include "app/results_form.h"
#include "views/text_entry_form.h"
#include "platform/qt/guarded.h"
#include "support/qt/qt_test_main.h"

namespace zk46 {

// Runs f once the next modal loop has started.
template <class F>
void when_modal(F f)
{
    // A zero timer fires when an event loop next runs, which is the one inside the modal call that
    // follows. It must therefore be set before that call. Since the call returns only after the
    // dialog ends, f may hold references to the caller's locals.
    QTimer::singleShot(0, [f] { f(); });
}

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        forms = std::make_unique<startup_forms>();
        // The member ui hides the global of the same name, so the global needs its namespace here.
        zk46::ui.install(&ui);
    }
    void cleanupTestCase()
    {
        // The global pointer is withdrawn first, so nothing can reach the UI through it while the
        // forms are being destroyed.
        zk46::ui.install(nullptr);
        forms.reset();
    }

    void resultsLinesReachTheWindow()
    {
        results_clear();
        results_printf("Zone %d: %s", 4, "no amplifier");
        results_add_line("second");
        QCOMPARE(ResultsForm->memo()->toPlainText(), QStringLiteral("Zone 4: no amplifier\nsecond"));
        results_show();
        QVERIFY(ResultsForm->isVisible());
        QCOMPARE(ResultsForm->windowTitle(), QStringLiteral("Results"));
        // isVisibleTo asks whether the panel itself is hidden, apart from the state of its window.
        // A plain results list must not show the question buttons.
        QVERIFY(!ResultsForm->question_panel()->isVisibleTo(ResultsForm));
        // Clearing does more than empty the text: it also hides the window and sets the line count
        // back to zero.
        results_clear();
        QVERIFY(!ResultsForm->isVisible());
        QCOMPARE(ResultsForm->memo()->toPlainText(), QString());
        QCOMPARE(results_line_count(), 0);
    }

    void resultsQuestionAnswers()
    {
        struct Case {
            const char* name;
            std::string second;
            int press;  // 1 or 2: that button; 0: close the window
            int expected;
        };
        // The first button returns 6, the second 7, and closing the window 2. An empty second
        // caption leaves a single button.
        const Case cases[] = {
            {"first button", "Stop", 1, 6},
            {"second button", "Stop", 2, 7},
            {"closed", "Stop", 0, 2},
            {"only one button", "", 1, 6},
        };
        for (const Case& c : cases) {
            // Starts as true so that the one-button case passes only if the function really ran in
            // the dialog and found the button hidden.
            bool second_visible = true;
            when_modal([&] {
                second_visible = ResultsForm->second_button()->isVisible();
                QVERIFY(ResultsForm->question_panel()->isVisible());
                if (c.press == 1)
                    ResultsForm->first_button()->click();
                else if (c.press == 2)
                    ResultsForm->second_button()->click();
                else
                    ResultsForm->close();
            });
            const int result = results_ask("Continue writing?", "Continue", c.second, "Check");
            QVERIFY2(result == c.expected, c.name);
            QCOMPARE(second_visible, !c.second.empty());
            QCOMPARE(ResultsForm->windowTitle(), QStringLiteral("Check"));
            // The results window is reused for plain lists, so the question panel has to disappear
            // again after each answer.
            QVERIFY(!ResultsForm->question_panel()->isVisibleTo(ResultsForm));
        }
    }

    void progressCancelByButtonCallsBack()
    {
        TProgressCancelForm& p = *ProgressCancelForm;
        p.start("Progress", 1000, "");
        QVERIFY(!p.cancelled);
        // on_cancel is unset after start, so the click must work without a callback and just raise
        // the flag that a worker can poll.
        p.cancel_button()->click();
        QVERIFY2(p.cancelled, "no callback: only the flag");

        int calls = 0;
        p.start("Writing database", 10, "Connecting");
        QVERIFY2(!p.cancelled, "start clears the flag");
        QCOMPARE(p.windowTitle(), QStringLiteral("Writing database"));
        QCOMPARE(p.progress_bar()->maximum(), 10);
        // Set after start, because start drops any earlier callback along with the cancelled flag.
        p.on_cancel = [&] { ++calls; };
        p.show();
        p.cancel_button()->click();
        QVERIFY(p.cancelled);
        QCOMPARE(calls, 1);
        // Cancel is only a request. The dialog stays until the code doing the work closes it.
        QVERIFY2(p.isVisible(), "the dialog stays open");

        p.start("Progress", 1000, "");
        p.cancel_button()->click();
        QCOMPARE(calls, 1);  // start dropped the old callback
    }

    void progressCancelByClose()
    {
        TProgressCancelForm& p = *ProgressCancelForm;
        int calls = 0;
        p.start("Progress", 1000, "");
        p.on_cancel = [&] { ++calls; };
        p.show();
        p.close();
        QVERIFY(p.cancelled);
        QCOMPARE(calls, 1);  // closing is Cancel: the worker is told to stop
    }

    void changeEntryAnswers()
    {
        struct Case {
            const char* name;
            int how;  // 0 OK, 1 Cancel button, 2 close, 3 Escape then OK
            bool expected;
        };
        const Case cases[] = {{"ok", 0, true}, {"cancel", 1, false}, {"closed", 2, false}, {"escape ignored", 3, true}};
        for (const Case& c : cases) {
            std::string by = "Ann";
            // Not empty on purpose: the dialog must open with an empty changes box whatever the
            // caller passes, while the name is shown as a preset.
            std::string changes = "stale";
            when_modal([&] {
                QCOMPARE(ChangeEntry->changed_by_edit()->text(), QStringLiteral("Ann"));
                QCOMPARE(ChangeEntry->changes_edit()->text(), QString());
                ChangeEntry->changed_by_edit()->setText(QStringLiteral("Bob"));
                ChangeEntry->changes_edit()->setText(QStringLiteral("Zone 5 renamed"));
                if (c.how == 3) {
                    // Escape would normally reject a Qt dialog. Here it has to be ignored, and the
                    // OK click after it must still be accepted.
                    QTest::keyClick(ChangeEntry, Qt::Key_Escape);
                    QVERIFY(ChangeEntry->isVisible());
                }
                if (c.how == 1)
                    ChangeEntry->cancel_button()->click();
                else if (c.how == 2)
                    ChangeEntry->close();
                else
                    ChangeEntry->ok_button()->click();
            });
            const bool ok = ui.change_entry(by, changes);
            QVERIFY2(ok == c.expected, c.name);
            if (ok) {
                QCOMPARE(by, std::string("Bob"));
                QCOMPARE(changes, std::string("Zone 5 renamed"));
            } else {
                // Bob was typed in every case, so finding Ann again shows that a refused dialog
                // does not write its edits back.
                QCOMPARE(by, std::string("Ann"));
            }
        }
    }

    void rowFilterAnswers()
    {
        struct Case {
            const char* name;
            int how;  // 0 Enter in the edit, 1 Cancel, 2 close, 3 Escape then OK
            bool expected;
        };
        const Case cases[] = {{"enter", 0, true}, {"cancel", 1, false}, {"closed", 2, false}, {"escape ignored", 3, true}};
        for (const Case& c : cases) {
            std::string text = "Zone 1";
            bool hide = false;
            // What the dialog shows is copied out and compared after it has closed. A failing
            // QCOMPARE returns from the function at once, which inside the dialog would skip the
            // click that ends it.
            QString title;
            QString preset;
            // These two start as true for different reasons: preset_selected must be proved false
            // by the dialog, while open_after_escape has to pass in the cases that press no
            // Escape.
            bool preset_selected = true;
            bool open_after_escape = true;
            when_modal([&] {
                title = TextEntry->windowTitle();
                preset = TextEntry->edit()->text();
                preset_selected = TextEntry->edit()->hasSelectedText();
                TextEntry->edit()->setText(QStringLiteral("Zone*"));
                TextEntry->hide_rows()->setChecked(true);
                if (c.how == 3) {
                    QTest::keyClick(TextEntry, Qt::Key_Escape);
                    open_after_escape = TextEntry->isVisible();
                }
                if (c.how == 1)
                    TextEntry->cancel_button()->click();
                else if (c.how == 2)
                    TextEntry->close();
                else if (c.how == 3)
                    TextEntry->ok_button()->click();
                else
                    QTest::keyClick(TextEntry->edit(), Qt::Key_Return);
            });
            const bool ok = ui.row_filter("Filter details", "Rows where Name matches...", text, hide);
            QVERIFY2(ok == c.expected, c.name);
            QCOMPARE(title, QStringLiteral("Filter details"));
            QCOMPARE(preset, QStringLiteral("Zone 1"));
            QVERIFY2(!preset_selected, "the preset is not selected");
            QVERIFY(open_after_escape);
            // Text and check box change together or not at all: accepted gives "Zone*" and true,
            // refused leaves "Zone 1" and false.
            QCOMPARE(text, std::string(ok ? "Zone*" : "Zone 1"));
            QCOMPARE(hide, ok);
        }
    }

private:
    std::unique_ptr<startup_forms> forms;
    qt_ui ui;
};

}  // namespace zk46

// The test class is declared in this source file, so the moc output has to be included after it or
// its slots would have no meta-object code.
ZK46_QT_TEST_MAIN(zk46::DialogsTest)
#include "dialogs_test.moc"
