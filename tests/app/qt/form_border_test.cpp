/*
 * Checks the window frame, parent and size of the program's forms against a table with one row per
 * dialog. Setup collects the startup forms, the terminal's options form and three dialogs built on
 * demand into a map keyed by object name. The data-driven test then looks each one up, reads its
 * window flags, shows it and compares its size. A second test checks that the main window and the
 * terminal remain ordinary windows.
 */
#include <QTest>

#include "app/main_form.h"
#include "app/merge_dialog.h"
#include "app/message_dialog.h"
#include "app/multi_input_form.h"
#include "app/qt/startup.h"
#include "comms/terminal_form.h"
#include "comms/terminal_options_form.h"
#include "platform/ui.h"
#include "support/qt/qt_test_main.h"

#include <map>
#include <memory>
#include <vector>

namespace zk46 {

// The title bar and sizing each form's layout asks for: a dialog border has
// no minimise or maximise box and cannot be resized; without border icons
// there is no system menu.
class FormBorderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        forms = std::make_unique<startup_forms>();
        // The map holds plain pointers that forms continues to own, and its keys are the object
        // names used in the table below.
        for (const auto& entry : forms->forms())
            by_name[entry.form->objectName()] = entry.form.get();
        // Added by hand through the terminal that holds it. It is the one row expected to have a
        // parent.
        by_name[QStringLiteral("OptionsForm")] = Terminalf->options_form();
        keep(std::make_unique<Tmessage_dialog>("Save changes?", "Yes|No|Cancel", "", 0, 2, icon_question, nullptr));
        keep(std::make_unique<TMergeDialog>("Merge", std::vector<merge_table_choice>{{"Zones", true, false}},
                                            nullptr));
        keep(std::make_unique<Tmulti_input_form>("Panel", std::vector<std::string>{"Name"},
                                                 std::vector<std::string>{"ZK46"}, std::vector<std::string>{""},
                                                 nullptr));
    }
    void cleanupTestCase()
    {
        // The plain pointers go first, then the dialogs built here, then the startup forms, so the
        // map never refers to a destroyed form.
        by_name.clear();
        on_demand.clear();
        forms.reset();
    }

    // Qt Test pairs this slot with the one of the same name without "_data" and runs that test
    // once for each row.
    void titleBarFollowsTheLayout_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("close_box");
        QTest::addColumn<bool>("fixed_size");
        QTest::addColumn<bool>("parentless");
        // The panel dialogs grow by the note that no panel is on the bus.
        QTest::addColumn<QSize>("shown_without_panel");
        // A default QSize is invalid, which means that the form's own size is expected. A size is
        // given where the form changes its size when shown.
        QTest::newRow("Password") << "FPassword" << true << true << true << QSize(290, 300);
        QTest::newRow("Select Panel") << "FSelectPanel" << true << true << true << QSize(339, 184);
        QTest::newRow("programming") << "FTQ3Prog" << true << true << true << QSize();
        QTest::newRow("Select and Confirm") << "TQ3DataFile" << true << true << true << QSize();
        QTest::newRow("Text Entry") << "TextEntry" << true << true << true << QSize();
        QTest::newRow("terminal Options") << "OptionsForm" << true << true << false << QSize();
        QTest::newRow("Progress") << "ProgressCancelForm" << false << true << true << QSize();
        QTest::newRow("Change Entry") << "ChangeEntry" << false << true << true << QSize();
        QTest::newRow("Playing Audio") << "PlayingAudioForm" << false << true << true << QSize();
        QTest::newRow("message") << "MessageDialog" << false << true << true << QSize();
        QTest::newRow("Merge") << "MergeDialog" << false << true << true << QSize();
        // The only row that may be resized: its minimum and maximum sizes have to differ.
        QTest::newRow("input") << "MultiInputForm" << true << false << true << QSize();
    }
    void titleBarFollowsTheLayout()
    {
        QFETCH(QString, form);
        QFETCH(bool, close_box);
        QFETCH(bool, fixed_size);
        QFETCH(bool, parentless);
        QFETCH(QSize, shown_without_panel);
        // Looking up an unknown name inserts a null pointer, so a misspelt row stops at the check
        // below instead of crashing.
        QWidget* window = by_name[form];
        QVERIFY(window);

        // The close box hint is expected when close_box or fixed_size is set. A fixed dialog
        // marked false in the first column, such as Progress, must therefore still carry the hint.
        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(window->windowType(), Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Every dialog names its close box: a window naming no button gets
        // minimise and maximise boxes from an X11 window manager.
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), close_box || fixed_size);
        QCOMPARE(window->parentWidget() == nullptr, parentless);

        // A form sized by its constructor keeps that size; one sized by its
        // layout takes the layout's.
        QSize designed = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        // A size from the table replaces the designed one. For Select Panel, 339 by 184 is the
        // size after the note has been added.
        if (shown_without_panel.isValid())
            designed = shown_without_panel;
        window->show();
        QCOMPARE(window->size(), designed);
        // Qt treats a window as fixed when its minimum and maximum sizes are equal, so that
        // equality is compared with the column.
        QCOMPARE(window->minimumSize() == window->maximumSize(), fixed_size);
        // The forms live until cleanup, so each is hidden again before the next row runs.
        window->hide();
    }

    void mainWindowAndTerminalKeepTheirButtons()
    {
        // The casts give both pointers one type, which the braced list needs. Without
        // CustomizeWindowHint, Qt supplies the usual title bar buttons.
        for (QWidget* window : {static_cast<QWidget*>(MainForm), static_cast<QWidget*>(Terminalf)}) {
            QCOMPARE(window->windowType(), Qt::Window);
            QVERIFY(!window->windowFlags().testFlag(Qt::CustomizeWindowHint));
        }
    }

private:
    // Takes ownership of a dialog and lists it by object name. The name and pointer are read
    // before the move, after which form is null; the stored pointer stays valid because moving a
    // unique_ptr does not move the widget.
    void keep(std::unique_ptr<QWidget> form)
    {
        by_name[form->objectName()] = form.get();
        on_demand.push_back(std::move(form));
    }

    // Members are destroyed in reverse order, so the map would go before the owners even if
    // cleanup did not run.
    std::unique_ptr<startup_forms> forms;
    std::vector<std::unique_ptr<QWidget>> on_demand;
    std::map<QString, QWidget*> by_name;
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::FormBorderTest)
#include "form_border_test.moc"
