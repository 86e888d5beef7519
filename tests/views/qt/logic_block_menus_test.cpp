// The Edit menu's logic-block submenus: adding, editing and deleting blocks
// in the document's first text table through them.
#include "import/logic_block.h"
#include "import/logic_block_menus.h"
#include "support/qt/document_window_stage.h"
#include "support/qt/qt_test_main.h"
#include "views/logic_block_service.h"

namespace zk46 {

using namespace test;

// Each test works on a stage of its own and fetches the submenus through open_edit_menu(), because
// they are filled when the Edit menu is about to show. Items fetched earlier describe the text as
// it was then, so the menu is opened again after a block has been added or changed.
class LogicBlockMenusTest : public QObject {
    Q_OBJECT

    struct stage_with_definitions {
        stage_with_definitions()
        {
            // The files offered are those ending in the document's extension with lb after it,
            // here .tstlb; other.tst is there to be left out.
            stage.document->extension = ".tst";
            // {z} stands for the user's answer to the prompt: with 7, the logic line comes out as
            // ZONE 7.
            put_file(folder.file("Zone.tstlb"), "query_user {z} prompt \"Zone\" default \"1\"\nform\nlogic ZONE {z}\n");
            put_file(folder.file("A&B.tstlb"), "logic ab\n");
            put_file(folder.file("other.tst"), "logic no\n");
            stage.choose("Notes");
        }

        struct submenus {
            QList<QAction*> add;
            QList<QAction*> edit;
            QList<QAction*> remove;
        };
        // Opens the Edit menu as a click on it does; gives the three submenus' items.
        submenus open_edit_menu() const
        {
            // Sends the menu's signal without popping the menu up.
            QMetaObject::invokeMethod(stage.window->Edit1, "aboutToShow");
            return {stage.window->AddLogicBlock->actions(), stage.window->EditLogicBlock->actions(),
                    stage.window->DeleteLogicBlock->actions()};
        }

        std::vector<std::string> notes() const { return stage.notes->text_control->lines(); }

        // The order of these members matters: the generator needs the folder's path and the scope
        // needs the generator. They are destroyed in reverse, so the scope ends while its
        // generator still exists.
        window_stage stage;
        test::temp_folder folder;
        Tlogic_block_generator generator{folder.path()};
        decltype(logic_block_service)::scope installed{logic_block_service, generator};
    };

    static QStringList captions(const QList<QAction*>& actions)
    {
        QStringList list;
        for (const QAction* action : actions)
            list << action->text();
        return list;
    }

private slots:
    void addsEditsAndDeletesBlocks()
    {
        stage_with_definitions s;
        auto menus = s.open_edit_menu();
        // Qt takes a single & in a caption as the mark of a shortcut letter, so it is doubled
        // there, while the item's data keeps the plain file name.
        QCOMPARE(captions(menus.add), (QStringList{"A&&B", "Zone"}));
        QCOMPARE(menus.add[0]->data().toString(), QString("A&B.tstlb"));
        QVERIFY(s.stage.window->AddLogicBlock->isEnabled());
        QVERIFY(menus.edit.isEmpty() && menus.remove.isEmpty());
        QVERIFY(!s.stage.window->EditLogicBlock->isEnabled());
        QVERIFY(!s.stage.window->DeleteLogicBlock->isEnabled());
        QVERIFY(s.stage.window->AddLogicBlock->menuAction()->isVisible());

        // Answers the prompt for {z}; it has to be waiting before the trigger.
        s.stage.ui.answer_multi_input(std::vector<std::string>{"7"});
        menus.add[1]->trigger();
        const std::string notice(logic_block_notice);
        const std::string end(logic_block_end_line);
        QCOMPARE(s.notes(), (std::vector<std::string>{"***** Logic block Zone {z}=7", notice, "ZONE 7", end}));
        QVERIFY(s.stage.window->text_view(*s.stage.notes)->toPlainText().contains("ZONE 7"));
        QVERIFY(s.stage.caption().starts_with("*"));

        menus.add[0]->trigger();
        menus = s.open_edit_menu();
        QCOMPARE(captions(menus.edit), (QStringList{"Zone {z}=7", "A&&B"}));
        QCOMPARE(captions(menus.remove), captions(menus.edit));
        QCOMPARE(menus.edit[1]->data().toInt(), 4);

        s.stage.ui.answer_multi_input(std::vector<std::string>{"8"});
        menus.edit[0]->trigger();
        // The dialog is preset with the 7 that the block's first line records as {z}=7.
        QCOMPARE(s.stage.ui.input_first_texts.back(), std::vector<std::string>{"7"});
        // The edited block is not put back in its old place: Zone came first before and now
        // follows A&B.
        QCOMPARE(s.notes(), (std::vector<std::string>{"***** Logic block A&B", notice, "ab", end,
                                                      "***** Logic block Zone {z}=8", notice, "ZONE 8", end}));

        menus = s.open_edit_menu();
        const std::vector<std::string> before = s.notes();
        // Answer 1 is the refusal. It leaves the text alone, so the same menu item can be used
        // again for answer 0, which deletes.
        s.stage.ui.answer(1);
        menus.remove[0]->trigger();
        QCOMPARE(s.stage.ui.messages.back().text, std::string("Delete Logic Block\r\nA&B\r\nThis action cannot be undone."));
        QCOMPARE(s.stage.ui.messages.back().buttons, std::string("Yes, Delete it|No, cancel deletion"));
        QCOMPARE(s.notes(), before);
        s.stage.ui.answer(0);
        menus.remove[0]->trigger();
        QCOMPARE(s.notes(), (std::vector<std::string>{"***** Logic block Zone {z}=8", notice, "ZONE 8", end}));
    }

    // The editor keeps no step of a block's generation: Ctrl+Z in it falls back
    // to the document's step, which holds the text and the rows of "table" lines.
    void undoInTheTextTakesBackTheBlockAndItsRows()
    {
        stage_with_definitions s;
        put_file(s.folder.file("Hall.tstlb"), "table <Zones Zone=\"2\" ZoneName=\"Hall\" />\nlogic HALL\n");
        s.stage.notes->text_control->set_text("start");
        TTextView* view = s.stage.window->text_view(*s.stage.notes);
        QVERIFY(view->isVisible());
        view->setFocus();
        const auto menus = s.open_edit_menu();
        // The captions are in alphabetical order, A&B, Hall, Zone, which puts Hall at index 1.
        QCOMPARE(menus.add[1]->text(), QString("Hall"));
        menus.add[1]->trigger();
        const std::vector<std::string> written = s.notes();
        // The line "start" and the block's four: heading, notice, HALL and end line.
        QCOMPARE(written.size(), 5u);
        QCOMPARE(s.stage.zones->get_cell_text(c_name, 1), std::string("Hall"));
        QVERIFY(!view->document()->isUndoAvailable());

        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s.notes(), std::vector<std::string>{"start"});
        QCOMPARE(view->toPlainText(), QString("start"));
        // One undo takes back both the text and the zone's name, and the empty description shows
        // that no second step is left.
        QCOMPARE(s.stage.zones->get_cell_text(c_name, 1), std::string("Alpha"));
        QCOMPARE(s.stage.document->get_undo_description(), std::string());

        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.notes(), written);
        QVERIFY(view->toPlainText().contains("HALL"));
        QCOMPARE(s.stage.zones->get_cell_text(c_name, 1), std::string("Hall"));
        QCOMPARE(s.stage.document->get_undo_description(), std::string("Logic Block"));
    }

    void aBlockWithoutItsEndLineIsRefused()
    {
        stage_with_definitions s;
        s.stage.notes->text_control->set_text("***** Logic block Zone {z}=3\nbody\nmore");
        const auto menus = s.open_edit_menu();
        // The heading alone is enough for a block to be listed; the missing end is only noticed
        // when the item is used.
        QCOMPARE(menus.remove.size(), 1);
        s.stage.ui.answer(0);
        menus.remove[0]->trigger();
        QVERIFY(s.stage.ui.messages.back().text.starts_with("The logic block at line 1 has no end line"));
        menus.edit[0]->trigger();
        QVERIFY(s.stage.ui.messages.back().text.starts_with("The logic block at line 1 has no end line"));
        QCOMPARE(s.notes(), (std::vector<std::string>{"***** Logic block Zone {z}=3", "body", "more"}));
        // The refused commands leave no mark on the document, and neither does the set_text()
        // above.
        QVERIFY(!s.stage.document->modified);
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::LogicBlockMenusTest)
#include "logic_block_menus_test.moc"
