// The document window: building, choosing tables, the selector, menus and
// their states, the record form, activation and closing.
#include "support/qt/document_window_stage.h"
#include "support/qt/qt_test_main.h"

namespace zk46 {

using namespace test;

// Drives document windows inside a real main window with menu triggers, mouse clicks and key
// strokes, then compares the document, the widgets and the main window's shared parts with what a
// user should find. A slot that needs a window builds its own window_stage, so the slots don't
// lean on one another's windows. A slot ending in _data supplies the rows which the slot of the
// same name reads with QFETCH. Questions a window asks are answered from stage.ui, where an answer
// must be queued before the step that asks. Closed windows are destroyed by deferred deletion, so
// those events are sent by hand before anything checks what is left.
class StdChildWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheFirstTableAndItsMenus()
    {
        window_stage stage;
        QCOMPARE(stage.window->Label1->text(), QStringLiteral("Test"));
        // The window caption has the file name and the status line the full path, each followed by
        // four spaces and the title of the table shown. Later tests expect a leading star in the
        // caption once the document is modified.
        QCOMPARE(stage.caption(), std::string("Site A.tst    Change Log"));
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Change Log"));
        QCOMPARE(stage.window->TableLabel->text(), QStringLiteral("Change Log"));
        // current_db is shared by the whole program and follows the active window. QCOMPARE needs
        // both sides to have the same type, hence the casts to the base class here and in the
        // tests below.
        QCOMPARE(current_db, static_cast<Tgendb*>(stage.document));
        QCOMPARE(stage.document->window, static_cast<Twindow_view*>(stage.window));

        // Basic-mode tables get a selector label and a Select item; the other a Profile item.
        QCOMPARE(static_cast<int>(stage.window->selector_labels().size()), 5);
        // The table left out of the selector also has its Select item hidden, while its Profile
        // item shows. Each table is thus offered in one of the two menus, not in both.
        QVERIFY(!stage.label("Profiles"));
        QVERIFY(stage.window->select_items[4]->isVisible());
        QVERIFY(!stage.window->select_items[5]->isVisible());
        QVERIFY(stage.window->profile_items[0]->isVisible());
        QVERIFY(!stage.window->profile_items[1]->isVisible());
        QVERIFY(stage.window->select_items[0]->isChecked());

        // The window's menus sit in the main menu bar, before Window.
        QStringList bar;
        for (QAction* action : stage.main->menuBar()->actions())
            bar << action->text();
        const int edit = bar.indexOf(QStringLiteral("&Edit"));
        // Greater than zero rules out both a missing Edit menu (-1) and one placed first in the
        // bar, so the main window's own menus must still come ahead of it.
        QVERIFY(edit > 0);
        // Comparing a slice of six texts checks the order and also that no other menu has slipped
        // in between Edit and Window.
        QCOMPARE(bar.mid(edit, 6), (QStringList{QStringLiteral("&Edit"), QStringLiteral("&Select"),
                                                QStringLiteral("&Profile"), QStringLiteral("&View"),
                                                QStringLiteral("&Check"), QStringLiteral("&Window")}));
        // Search is offered with a table shown.
        QVERIFY(stage.window->Find->isEnabled());
        QVERIFY(stage.window->Find1->isEnabled());
    }

    // Opens a second window over the first and goes back, checking that everything the windows
    // share (current_db, status line, tab bar, menu bar) changes hands both times.
    void aNewWindowBecomesTheActiveOne()
    {
        window_stage stage;
        // Moves the first window to Zones. The new window starts at Change Log, so the status line
        // tells which of two otherwise alike documents it describes.
        stage.window->select_items[1]->trigger();
        TStdChildf* second = stage.open();
        QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(second));
        // The window that follows a maximised one fills the area too, with its
        // document's name in the main window's caption.
        QVERIFY(stage.main->mdi_area()->activeSubWindow()->isMaximized());
        QVERIFY(stage.main->windowTitle().contains(second->windowTitle()));
        QCOMPARE(current_db, &second->document());
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Change Log"));
        QCOMPARE(stage.main->tab_bar()->count(), 2);
        QCOMPARE(stage.main->tab_bar()->currentIndex(), 1);

        // Back in the first window: its document, caption, status and menus.
        stage.main->mdi_area()->setActiveSubWindow(stage.main->mdi_area()->subWindowList().at(0));
        // The first window still shows Zones: activation restores the table it had and does not
        // start again at the first one.
        QCOMPARE(current_db, static_cast<Tgendb*>(stage.document));
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Zones"));
        QCOMPARE(stage.main->tab_bar()->currentIndex(), 0);
        // Both windows have an Edit menu with the same text, so the menus are told apart by their
        // action pointers. The bar must hold the active window's menu and drop the other's.
        QVERIFY(stage.main->menuBar()->actions().contains(stage.window->Edit1->menuAction()));
        QVERIFY(!stage.main->menuBar()->actions().contains(second->Edit1->menuAction()));

        // Activating the window activated last leaves caption and edit box alone.
        stage.main->statusBar()->showMessage(QStringLiteral("kept"));
        stage.main->EditBox->setText(QStringLiteral("kept"));
        // Calls the activation handler directly for the window that is already active. The marker
        // text "kept" would be overwritten if the handler refreshed the status line or the edit
        // box again.
        stage.window->FormActivate();
        QCOMPARE(stage.status(), std::string("kept"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("kept"));
    }

    // Walks Change Log, Zones, Notes and then back twice. Choosing pushes the table being left
    // onto the history, and going back takes the last entry off without pushing anything.
    void choosingTablesKeepsTheBackHistory()
    {
        window_stage stage;
        // Kept as a pointer because the history is compared by table identity, not by title.
        Tbase_table* change_log = stage.document->tables[0];
        stage.choose("Zones");
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));
        QVERIFY(stage.window->TableView->isVisible());
        QVERIFY(stage.window->table_grid()->isVisible());

        // Uses the Select menu where the step before used choose, so both ways of switching must
        // feed the same history.
        stage.window->select_items[2]->trigger();
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.notes));
        // A text table: its view instead of the grid, no view switch, no row buttons, no edit box.
        QVERIFY(stage.window->text_view(*stage.notes)->isVisible());
        QVERIFY(!stage.window->table_grid()->isVisible());
        QVERIFY(!stage.window->TableView->isVisible());
        QVERIFY(!stage.window->FormView->isVisible());
        QVERIFY(!stage.window->Previous->isEnabled());
        QVERIFY(!stage.window->Next->isEnabled());
        QVERIFY(!stage.main->EditBox->isEnabled());
        // Oldest first, and without the table now shown: Change Log was left for Zones, then Zones
        // for Notes.
        QCOMPARE(stage.window->back_tables(),
                 (std::vector<Tbase_table*>{change_log, stage.zones}));

        // The menu command takes Zones off and leaves only Change Log. The button then takes that
        // one too, so both controls work on one history.
        stage.window->Back1->trigger();
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QVERIFY(stage.main->EditBox->isEnabled());
        QTest::mouseClick(stage.window->Back, Qt::LeftButton);
        QCOMPARE(stage.document->current_table, change_log);
        // Going back never adds to the history; at its end Back is off.
        QVERIFY(stage.window->back_tables().empty());
        QVERIFY(!stage.window->Back->isEnabled());
        QVERIFY(!stage.window->Back1->isEnabled());

        // Choosing the table shown again still enters it in the history.
        stage.window->select_items[0]->trigger();
        // Change Log was already on show when it was chosen, so the table being left and the table
        // entered are the same and the history holds it once.
        QCOMPARE(stage.window->back_tables(), (std::vector<Tbase_table*>{change_log}));
        QVERIFY(stage.window->Back->isEnabled());
    }

    void leavingATableWithAnInvalidCell_data()
    {
        // The answer is the position of the button in the question, counted from 0: 0 stays in the
        // table to mend the cell, 1 leaves with the error in place.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Highlight error so it can be fixed") << 0 << false;
        QTest::newRow("Ignore errors in this table for now") << 1 << true;
    }

    // A table with an invalid cell asks before it is left. The test prepares one undoable change
    // and one bad value, then checks what survives each of the two answers.
    void leavingATableWithAnInvalidCell()
    {
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        window_stage stage;
        stage.choose("Zones");
        // This tick creates the undo step named "Toggle". The description is used below to see
        // whether the undo history was kept or dropped.
        stage.tick(c_enabled, 1);
        // Writes an out-of-range level straight into the table, past the grid's editing. The
        // arguments are value, column, row, and table rows count from 0.
        stage.zones->set_cell_value(150, c_level, 2);
        // Must be queued before the next line, because choose asks the question before it returns.
        stage.ui.answer(answer);
        stage.choose("Change Log");
        QCOMPARE(static_cast<int>(stage.ui.messages.size()), 1);
        if (leaves) {
            QCOMPARE(stage.document->current_table, stage.document->tables[0]);
            // Leaving the table ends its undo history, so after a successful switch there is
            // nothing to describe.
            QCOMPARE(stage.document->get_undo_description(), std::string());
            return;
        }
        // A refused switch keeps the table, its undo history and shows the cell.
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QCOMPARE(stage.document->get_undo_description(), std::string("Toggle"));
        QCOMPARE(stage.window->table_grid()->col(), int(c_level));
        // Grid row 0 lies above the data, so a grid row is the table row plus one: the bad value
        // in table row 2 shows in grid row 3.
        QCOMPARE(stage.window->table_grid()->row(), 3);
        // The single entry comes from the first switch, Change Log to Zones. A refused switch must
        // not push Zones, or Back would lead to the table already shown.
        QCOMPARE(stage.window->back_tables().size(), std::size_t{1});
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));
    }

    void closeQuestionHasThreeAnswers_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("save_works");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("saves");
        // An answer of -1 means that no question is expected. The saves column counts attempts,
        // not successes, so a save that fails still counts as 1 while the window stays open.
        QTest::newRow("unmodified: no question") << false << -1 << true << true << 0;
        QTest::newRow("Yes save file") << true << 0 << true << true << 1;
        QTest::newRow("Yes save file, save fails") << true << 0 << false << false << 1;
        QTest::newRow("No don't save file") << true << 1 << true << true << 0;
        QTest::newRow("Cancel closing file") << true << 2 << true << false << 0;
    }

    // Closes the frame of a clean or modified document and checks the question, the fate of the
    // window and the number of saves. A failed save has to behave like Cancel, since closing then
    // would lose the changes.
    void closeQuestionHasThreeAnswers()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, save_works);
        QFETCH(bool, closes);
        QFETCH(int, saves);
        window_stage stage;
        // Set before closing, because the save runs inside frame->close() when the answer is Yes.
        stage.document->save_result = save_works;
        if (modified)
            stage.document->set_modified(true);
        if (answer >= 0)
            stage.ui.answer(answer);
        // The frame deletes itself after an accepted close. A QPointer turns null when that
        // happens, where a plain pointer would be left dangling.
        QPointer<QMdiSubWindow> frame = stage.main->mdi_area()->subWindowList().at(0);
        frame->close();
        // Closing only schedules the deletion, and the test doesn't return to an event loop in
        // between. Without this call the frame would still exist at the next check, even after a
        // successful close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(frame.isNull(), closes);
        if (answer >= 0) {
            QCOMPARE(static_cast<int>(stage.ui.messages.size()), 1);
            QCOMPARE(stage.ui.messages[0].text,
                     std::string("/data/Site A.tst\nhas been changed, Do you want to save it ?"));
            // The button texts come joined with a bar, in the order of the answer numbers: 0
            // saves, 1 discards, 2 cancels.
            QCOMPARE(stage.ui.messages[0].buttons, std::string("Yes save file|No don't save file|Cancel closing file"));
        } else {
            QVERIFY(stage.ui.messages.empty());
        }
        // The document goes away with its window, so stage.document may be read only in the rows
        // where the window stays open. The global pointer must be cleared by then, or it would
        // point at a destroyed document.
        if (closes) {
            QCOMPARE(current_db, static_cast<Tgendb*>(nullptr));
            return;
        }
        QCOMPARE(stage.document->saves, saves);
        QVERIFY(stage.document->modified);
        QCOMPARE(stage.document->window, static_cast<Twindow_view*>(stage.window));
    }

    // The edit box and the status line belong to the main window and are lent to the active
    // document. Closing the active one must hand them to the next window, and closing the last
    // must empty them.
    void closingAWindowLeavesTheMainWindowToTheNextOne()
    {
        window_stage stage;
        stage.choose("Zones");
        TStdChildf* second = stage.open();
        // The second window has its own document with its own tables, so Zones is taken from that
        // list. stage.zones belongs to the first document.
        second->select_table_row(*second->document().tables[1], -1);
        // The column comes first, then the row: grid row 3 is the third zone, Charlie. The first
        // window's cursor is still on Delta, so the edit box text shows which window it serves.
        second->table_grid()->move_to(1, 3);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Charlie"));

        // The first window comes back with its own cell and name.
        QMdiArea* area = stage.main->mdi_area();
        // subWindowList is in order of creation by default, so index 1 is the second window.
        area->subWindowList().at(1)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area->subWindowList().size(), 1);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Delta"));
        QVERIFY(stage.main->EditBox->isEnabled());
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    Zones"));

        // With the last window gone, the edit box and status line show nothing.
        area->subWindowList().at(0)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area->subWindowList().isEmpty());
        QCOMPARE(stage.main->EditBox->text(), QString());
        QVERIFY(!stage.main->EditBox->isEnabled());
        QCOMPARE(stage.status(), std::string());
    }

    // Checks both directions between the text view, which holds UTF-16, and the table's buffer,
    // which holds UTF-8 lines: typing must reach the buffer, and setting the buffer must reach the
    // view.
    void textTableMirrorsItsBuffer()
    {
        window_stage stage;
        stage.choose("Notes");
        TTextView* view = stage.window->text_view(*stage.notes);
        QTest::keyClicks(view, "Siren ");
        view->insertPlainText(QStringLiteral("\u00e9"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, "two");
        // The accented letter is one UTF-16 unit in the view and the two bytes C3 A9 in the
        // buffer. Return splits the text into two lines and is not stored in either.
        QCOMPARE(stage.notes->text_control->lines(), (std::vector<std::string>{"Siren \xC3\xA9", "two"}));
        QVERIFY(stage.document->modified);
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Notes"));

        // Now the other way: the buffer is replaced from outside, and the view has to follow
        // without being told by the test.
        stage.notes->text_control->set_text("Zone \xC3\xA9 ok\nend");
        QCOMPARE(view->toPlainText(), QStringLiteral("Zone \u00e9 ok\nend"));
        // Positions from a check or a search count UTF-8 bytes.
        stage.window->show_table_position(*stage.notes, -1, -1, 5, 5);
        // Start 5 and length 5 are bytes: "Zone " fills bytes 0 to 4, then come two bytes for the
        // accented letter and three for " ok". In the view this is only four characters, so
        // unconverted numbers would select one too many.
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("\u00e9 ok"));
        QVERIFY(!stage.window->table_grid()->isVisible());
    }

    void checkMenuEndsWithTheDocumentsOwnCommands()
    {
        window_stage stage;
        QStringList items;
        for (QAction* action : stage.window->Check1->actions())
            items << action->text();
        // Taking everything from "Show CRC" to the end also proves that nothing comes after the
        // document's own commands.
        QCOMPARE(items.mid(items.indexOf(QStringLiteral("Show CRC"))),
                 (QStringList{QStringLiteral("Show CRC"), QStringLiteral("Load Network Files")}));
        // The last item is the document's own Load Network Files. The counter shows that the
        // trigger reached the document and ran once.
        stage.window->Check1->actions().back()->trigger();
        QCOMPARE(stage.document->network_loads, 1);
    }

    // Hovering is simulated by sending Enter and Leave straight to the labels, so the result
    // doesn't depend on where the real pointer is.
    void selectorLabelsTurnBoldUnderThePointer()
    {
        window_stage stage;
        QLabel* zones = stage.label("Zones");
        QVERIFY(!zones->font().bold());
        // sendEvent delivers at once and does not take ownership, so an event on the stack may be
        // sent to several labels in turn.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(zones, &enter);
        QVERIFY(zones->font().bold());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(zones, &leave);
        QVERIFY(!zones->font().bold());
        // A label whose Leave was lost loses its bold when another is entered.
        QCoreApplication::sendEvent(zones, &enter);
        QLabel* other = stage.label("Notes");
        QCoreApplication::sendEvent(other, &enter);
        QVERIFY(!zones->font().bold());
        QVERIFY(other->font().bold());
        QCoreApplication::sendEvent(other, &leave);
        // The current table's label stays bold.
        QLabel* current = stage.label("Change Log");
        QCoreApplication::sendEvent(current, &enter);
        QCoreApplication::sendEvent(current, &leave);
        QVERIFY(current->font().bold());
    }

    // A table not in use stays listed but is greyed in the selector and in the menu, and a jump to
    // it from code must also do nothing.
    void tablesNotInUseCannotBeChosen()
    {
        window_stage stage;
        QVERIFY(!stage.label("Relays")->isEnabled());
        QVERIFY(stage.label("Zones")->isEnabled());
        // The label styles have separate meanings: underlined for a table that can be chosen, bold
        // for the one being shown.
        QVERIFY(stage.label("Zones")->font().underline());
        QVERIFY(stage.label("Change Log")->font().bold());
        // The menu sets the state of its items just before it opens. Emitting the signal by name
        // runs that step without a popup appearing on screen.
        QMetaObject::invokeMethod(stage.window->SelectMenu, "aboutToShow");
        QVERIFY(!stage.window->select_items[4]->isEnabled());
        QVERIFY(stage.window->select_items[1]->isEnabled());

        // A jump to it from another table is ignored without a word.
        stage.window->select_table_row(*stage.document->tables[5], 1);
        QCOMPARE(stage.document->current_table, stage.document->tables[0]);
        QVERIFY(stage.ui.messages.empty());
        QVERIFY(stage.window->back_tables().empty());
    }

    // A table with a single row has no use for a grid, so it opens as a form with the view switch,
    // Previous and Next all off. The test then checks that this doesn't carry over to the next
    // table.
    void oneRowTableShowsOnlyAsAForm()
    {
        window_stage stage;
        // Filled before the table is chosen, so the form must take its first text from the table.
        // The arguments are text, column, row.
        stage.system->set_cell_text("Plant", 0, 0);
        stage.choose("System");
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.system));
        TRecordForm* form = stage.window->record_form(*stage.system);
        QVERIFY(form && form->isVisible());
        QVERIFY(!stage.window->table_grid()->isVisible());
        QVERIFY(!stage.window->TableView->isVisible());
        QVERIFY(!stage.window->FormView->isVisible());
        QVERIFY(!stage.window->AsTable1->isEnabled());
        QVERIFY(!stage.window->Previous->isEnabled());
        QVERIFY(!stage.window->Next->isEnabled());
        // The cast gives null if the field is of another widget type, so the check after it covers
        // type and focus together.
        auto* name = qobject_cast<TMultiEdit*>(form->field(0));
        QVERIFY(name && name->hasFocus());
        QCOMPARE(name->text(), std::string("Plant"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Plant"));

        // Back in a grid table the grid returns; the form is kept, not built again.
        stage.choose("Zones");
        QVERIFY(!form->isVisible());
        QVERIFY(stage.window->table_grid()->isVisible());
        // The form was forced by the one-row table and is not the user's choice of view, so Zones
        // comes back as a grid.
        QVERIFY(stage.window->TableView->isChecked());
        QVERIFY(stage.window->FormView->isVisible());
        stage.choose("System");
        // Comparing pointers shows that the same form and the same field widget are used again.
        QCOMPARE(stage.window->record_form(*stage.system), form);
        QCOMPARE(form->field(0), static_cast<QWidget*>(name));
        QVERIFY(form->isVisible());
    }

    // Follows one row from grid to form and back. The form edits the row on which the grid's
    // cursor stands, and the grid keeps its position while hidden, so each view can take over
    // where the other stopped.
    void formViewEditsTheGridsRowAndUndoes()
    {
        window_stage stage;
        stage.choose("Zones");
        // Grid row 2 is table row 1, Alpha. The click also sets the column, which decides the
        // field that gets the focus when the form opens.
        stage.click(c_level, 2);
        QTest::mouseClick(stage.window->FormView, Qt::LeftButton);
        TRecordForm* form = stage.window->record_form(*stage.zones);
        QVERIFY(form && form->isVisible());
        QVERIFY(!stage.window->table_grid()->isVisible());
        QVERIFY(stage.window->AsForm1->isChecked());
        // Filling down or in series needs several rows at once, so both commands are off while a
        // single record is shown, and on again once the grid is back.
        QVERIFY(!stage.window->FillDown1->isEnabled());
        QVERIFY(!stage.window->FillSeries1->isEnabled());
        // The field of the grid's column has the focus and the shared edit box.
        auto* level = qobject_cast<QLineEdit*>(form->field(c_level));
        QVERIFY(level && level->hasFocus());
        // mirrored() is the field connected to the shared edit box. It has to match the focus, or
        // typing in the edit box would change another cell.
        QCOMPARE(form->mirrored(), static_cast<QWidget*>(level));

        auto* name = qobject_cast<TMultiEdit*>(form->field(c_name));
        QCOMPARE(name->text(), std::string("Alpha"));
        name->setFocus();
        // Typing goes in at the cursor, so it is put at the end first to get "Alpha Hall".
        name->moveCursor(QTextCursor::End);
        QTest::keyClicks(name, " Hall");
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Alpha Hall"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Alpha Hall"));
        // Typing in the shared edit box goes through the field.
        stage.main->EditBox->setFocus();
        QTest::keyClicks(stage.main->EditBox, "s");
        QCOMPARE(name->text(), std::string("Alpha Halls"));
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Alpha Halls"));
        QCOMPARE(stage.undo_caption(), std::string("Undo Typing"));
        // One undo takes back both " Hall", typed in the field, and "s", typed in the edit box:
        // typing in one cell is a single step, whichever widget it came through.
        stage.window->Undo1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Alpha"));
        QCOMPARE(name->text(), std::string("Alpha"));

        // Next shows the next row and keeps the field.
        name->setFocus();
        QTest::mouseClick(stage.window->Next, Qt::LeftButton);
        // The hidden grid moved from row 2 to row 3, which shows that Next moves the grid's cursor
        // and the form follows it.
        QCOMPARE(stage.window->table_grid()->row(), 3);
        QCOMPARE(name->text(), std::string("Charlie"));
        QVERIFY(name->hasFocus());

        // Back to the grid at the form's column.
        stage.window->AsTable1->trigger();
        QVERIFY(!form->isVisible());
        QVERIFY(stage.window->table_grid()->isVisible());
        QVERIFY(stage.window->TableView->isChecked());
        // The form was entered at the level column but left from the name field, so the grid
        // returns to the name column.
        QCOMPARE(stage.window->table_grid()->col(), c_name);
        QCOMPARE(stage.window->table_grid()->row(), 3);
        QVERIFY(stage.window->FillDown1->isEnabled());
    }

    void openedFileShowsWhatItHolds_data()
    {
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("throws");
        QTest::newRow("loads") << true << false;
        QTest::newRow("load fails") << false << false;
        // A load can fail in two ways, by its result or by an exception. In both, loads is false,
        // so the two rows share the same checks below.
        QTest::newRow("load throws") << false << true;
    }

    // Opens a file through the main window beside a window already showing Zones. A successful
    // load adds one complete window; a failed one must leave everything as it was, with no trace
    // on screen.
    void openedFileShowsWhatItHolds()
    {
        QFETCH(bool, loads);
        QFETCH(bool, throws);
        window_stage stage;
        // Gives the first window a table and cell of its own, so it can be seen afterwards whether
        // its text came back to the edit box.
        stage.choose("Zones");
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Delta"));
        test::temp_folder folder;
        const std::string path = folder.file("site.gen");
        test::put_file(path, "<GENDOC>\r\n<Sites SiteNo=\"1\" SiteName=\"Quay\" />\r\n"
                             "<Sites SiteNo=\"2\" SiteName=\"Harbour\" />\r\n</GENDOC>\r\n");
        // These switches are static and apply to the document that is about to be loaded, so they
        // have to be set before the file is opened.
        test::xml_document::load_result = loads;
        test::xml_document::load_throws = throws;
        const int menu_bar_items = static_cast<int>(stage.main->menuBar()->actions().size());
        shown_widgets shown;
        // The window that was open beforehand is named to the recorder, so that the counts below
        // are about the new one.
        shown.already_there = stage.window;
        Tgendb* opened = nullptr;
        bool threw = false;
        // An exception from loading passes out through open_database_file. It is caught here so
        // that the cleanup can be checked after it as well.
        try {
            opened = stage.main->open_database_file(path, false);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // The rejected window is removed by deferred deletion, so it must be flushed before
        // documents and windows are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(threw, throws);
        if (!loads) {
            // Nothing appeared, not even for a moment.
            QCOMPARE(shown.windows.size(), 0);
            QCOMPARE(shown.frames.size(), 0);
            QCOMPARE(shown.tab_bars, 0);
            QCOMPARE(shown.menus, 0);
            // A rejected window that had already put its menus into the bar, and left them there,
            // would show up here as a higher count.
            QCOMPARE(stage.main->menuBar()->actions().size(), menu_bar_items);
            // The window made for the document has gone, and the document with it.
            QVERIFY(!opened);
            QCOMPARE(sites_document::live, 0);
            QCOMPARE(stage.main->findChildren<TStdChildf*>().size(), 1);
            QCOMPARE(stage.main->mdi_area()->subWindowList().size(), 1);
            QCOMPARE(stage.main->tab_bar()->count(), 1);
            // A leftover Edit menu would have the same text as the right one, so each action with
            // that text is compared with the first window's own.
            for (QAction* action : stage.main->menuBar()->actions())
                if (action->text() == QStringLiteral("&Edit"))
                    QCOMPARE(action, stage.window->Edit1->menuAction());
            // The window left shows its own cell and name again.
            QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(stage.window));
            QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Delta"));
            QCOMPARE(stage.status(), std::string("/data/Site A.tst    Zones"));
            return;
        }
        QCOMPARE(sites_document::live, 1);
        auto* child = qobject_cast<TStdChildf*>(stage.main->mdi_area()->activeSubWindow()->widget());
        QVERIFY(child);
        QCOMPARE(&child->document(), opened);
        // Shown in one frame, maximised as the window before it, with one tab
        // more (Qt hides a frame's contents while it maximises it).
        QVERIFY(child->isVisible());
        QVERIFY(child->parentWidget()->isMaximized());
        QCOMPARE(shown.windows.size(), 1);
        QCOMPARE(shown.frames.size(), 1);
        QCOMPARE(stage.main->tab_bar()->count(), 2);
        // The first table, laid out once the document had loaded, shows what the file holds.
        TTableGrid* grid = child->table_grid();
        // The two sites make four grid rows: row 0 above the data, Quay in row 1, Harbour in row 2
        // and one further row after them.
        QCOMPARE(grid->row_count(), 4);
        QCOMPARE(grid->col(), 1);
        QCOMPARE(grid->row(), 1);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Quay"));
        QVERIFY(stage.main->EditBox->isEnabled());
        QCOMPARE(child->windowTitle(), QStringLiteral("site.gen    Sites"));
        // The cursor starts on the first record, so there is a next one but no previous one.
        // Opening a file also leaves the Back history empty.
        QVERIFY(child->Next->isEnabled());
        QVERIFY(!child->Previous->isEnabled());
        QVERIFY(!child->Back->isEnabled());
        QVERIFY(!child->Back1->isEnabled());
        QCOMPARE(stage.main->tab_bar()->count(), 2);
        // Each move shows its cell in the edit box.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Harbour"));
    }

    // Quitting asks about every modified document in turn.
    void quitAsksAboutEachModifiedDocument_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("first_saves");
        QTest::addColumn<int>("second_saves");
        QTest::addColumn<int>("windows_left");
        // Each number answers one question, so the length of the list is also the number of
        // questions expected. Cancel on the first document means the second is never asked about.
        QTest::newRow("Cancel keeps everything open") << QList<int>{2} << false << 0 << 0 << 2;
        QTest::newRow("Yes saves, No discards") << QList<int>{0, 1} << true << 1 << 0 << 0;
        // The first document has already been saved and closed when the second is cancelled.
        // Quitting stops there, but the first window does not come back, which leaves one.
        QTest::newRow("Yes, then Cancel on the second") << QList<int>{0, 2} << false << 1 << 0 << 1;
    }

    void quitAsksAboutEachModifiedDocument()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, quits);
        QFETCH(int, first_saves);
        QFETCH(int, second_saves);
        QFETCH(int, windows_left);
        window_stage stage;
        stage_document* first = stage.document;
        auto* second = static_cast<stage_document*>(&stage.open()->document());
        // Both must be modified, since an unmodified document closes without a question and would
        // leave its queued answer unused.
        first->set_modified(true);
        second->set_modified(true);
        for (const int answer : answers)
            stage.ui.answer(answer);
        // Removes any width stored earlier, so that the default of -1 read at the end can only
        // mean that this close wrote nothing.
        settings().remove("FormWidth");

        QCOMPARE(stage.main->close(), quits);
        QCOMPARE(static_cast<int>(stage.ui.messages.size()), static_cast<int>(answers.size()));
        for (const auto& message : stage.ui.messages)
            QCOMPARE(message.buttons, std::string("Yes save file|No don't save file|Cancel closing file"));
        // Read before the deferred deletions are sent: after the next call the documents of closed
        // windows are gone and these pointers dangle.
        QCOMPARE(first->saves, first_saves);
        QCOMPARE(second->saves, second_saves);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(static_cast<int>(stage.main->mdi_area()->subWindowList().size()), windows_left);
        QCOMPARE(stage.main->isVisible(), !quits);
        // Only a program that closes keeps its placement.
        QCOMPARE(settings().read_int("FormWidth", -1) != -1, quits);
    }

    // Qt runs neither command when two enabled ones in reach share a key; it reports the shortcut
    // as ambiguous. The check therefore covers the main window together with two document windows.
    void noTwoLiveCommandsShareAShortcut()
    {
        window_stage stage;
        // A frame's Close has the platform's keys: under X11 Ctrl+F4 and Ctrl+W.
        auto* frame = new QMdiSubWindow;
        // A frame made by hand is not deleted on closing unless this is set; only frames that the
        // MDI area creates itself get it.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // The two keys are set explicitly on the frame's Close item, so the clash is tested in the
        // same way on platforms where Close has other shortcuts.
        for (QAction* action : frame->systemMenu()->actions())
            if (action->text().contains(QStringLiteral("Close")))
                action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
        // stage.window now stands for the second window, the one in the hand-made frame, while the
        // first stays open behind it.
        stage.window = stage.open(frame);
        stage.choose("Zones");
        for (const auto& [key, commands] : live_shortcuts(*stage.main)) {
            // The table counts commands per key. One is fine; from two on the test fails and names
            // the key.
            if (commands > 1)
                QFAIL(qPrintable(key + QStringLiteral(" is carried by %1 live commands").arg(commands)));
        }
    }

    void toolBarSaveFollowsTheActiveDocument()
    {
        window_stage stage;
        QToolBar* bar = stage.main->findChild<QToolBar*>();
        // Gives the button the tool bar made for the action, or null if Save isn't on this bar,
        // which the next check rules out.
        QWidget* save_button = bar->widgetForAction(stage.main->FileSave1);
        QVERIFY(save_button);
        // Opened, and the File menu never opened.
        QVERIFY(save_button->isEnabled());
        QVERIFY(stage.main->FileSave1->isEnabled());
        // subWindowList returns a copy, and closing only schedules each deletion, so closing the
        // frames inside the loop doesn't disturb it.
        for (QMdiSubWindow* frame : stage.main->mdi_area()->subWindowList())
            frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No menu was opened in between, so the button has to be updated by the closing itself and
        // not by the File menu's refresh.
        QVERIFY(!save_button->isEnabled());
        QVERIFY(!stage.main->FileSave1->isEnabled());
    }

    void aNarrowWindowScrollsSideways()
    {
        window_stage stage;
        stage.choose("Zones");
        QMdiSubWindow* frame = stage.main->mdi_area()->activeSubWindow();
        // A maximised frame fills the area whatever size it is given, so it is restored before the
        // resize. The events are then processed to let the layout settle before any geometry is
        // read.
        frame->showNormal();
        frame->resize(420, 320);
        QCoreApplication::processEvents();
        TTableGrid* grid = stage.window->table_grid();
        QVERIFY(grid->isVisible());
        // The grid fits its window, and what it cannot show it scrolls to.
        QVERIFY(grid->mapTo(frame, QPoint(grid->width(), 0)).x() <= frame->width());
        // Columns count from 0, so the last one is col_count() - 1. It must be out of view at
        // first and come into view when the scroll bar reaches its maximum.
        QVERIFY(grid->last_visible_col() < grid->col_count() - 1);
        QVERIFY(grid->horizontalScrollBar()->isVisible());
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QCOMPARE(grid->last_visible_col(), grid->col_count() - 1);
    }

    // Emergency zones after a table of cards with two key columns: the
    // zones' cursor in the column just past the cards' key columns, the
    // window with room for every zone column. Zone Name shows, whether the
    // cards were reached by choosing them or by ignoring the zones' errors.
    void aTableThatFitsShowsEveryColumnAfterOneWithMoreKeyColumns_data()
    {
        QTest::addColumn<bool>("ignoring");
        QTest::newRow("chosen") << false;
        QTest::newRow("after Ignore errors in this table for now") << true;
    }

    void aTableThatFitsShowsEveryColumnAfterOneWithMoreKeyColumns()
    {
        QFETCH(bool, ignoring);
        // Static, so the lambda that builds the stage can use it without capturing it. The first
        // two columns carry the key flag, which gives the two fixed columns checked below.
        static constexpr column_def card_columns[] = {
            {.name = "Card", .type = ft_int, .flags = cf_key | 56},
            {.name = "Terminal", .type = ft_string, .flags = cf_key},
            {.name = "Remark", .type = ft_string},
        };
        window_stage stage([](stage_document& doc) { doc.add<test_table>("Cards", card_columns, 3); });
        QMdiSubWindow* frame = stage.main->mdi_area()->activeSubWindow();
        frame->showNormal();
        frame->resize(1200, 400);
        QCoreApplication::processEvents();
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        // Puts the zones' cursor on the Enabled column, so the return to Zones has a known column
        // to restore.
        stage.click(c_enabled, 2);
        if (ignoring) {
            // Leaving shows the invalid level first.
            stage.zones->set_cell_value(150, c_level, 1);
            stage.ui.answer(1);  // Ignore errors in this table for now
        }
        stage.choose("Cards");
        QCOMPARE(stage.document->current_table->get_title(), std::string("Cards"));
        // Key columns stay fixed at the left of the grid. The same grid widget serves Cards and
        // Zones, so this number must be set anew for each table.
        QCOMPARE(grid->fixed_cols(), 2);
        stage.choose("Zones");
        QCoreApplication::processEvents();
        // When errors are ignored, the check has already moved the cursor to the bad level cell
        // before asking, so that column is the one restored.
        QCOMPARE(grid->col(), ignoring ? int(c_level) : int(c_enabled));
        // The first scrollable column follows directly after the fixed ones, which means nothing
        // is scrolled out. A start column kept from Cards would hide a zone column although the
        // window has room for it.
        QCOMPARE(grid->left_col(), grid->fixed_cols());
        QCOMPARE(grid->last_visible_col(), grid->col_count() - 1);
        QVERIFY(grid->cell_rect(c_name, 1).isValid());
    }

    void aShortWindowScrollsTheTableSelectorToTheCurrentTable()
    {
        window_stage stage;
        QMdiSubWindow* frame = stage.main->mdi_area()->activeSubWindow();
        frame->showNormal();
        // Too low for the whole selector: the checks below rely on System and Change Log not both
        // being in full view.
        frame->resize(420, 300);
        QCoreApplication::processEvents();
        // Chooses by menu, so it works even while the table's label is scrolled out of view. The
        // mnemonic ampersand is stripped before comparing titles, and hidden items are passed
        // over.
        const auto select = [&](const char* title) {
            for (QAction* item : stage.window->SelectMenu->actions())
                if (item->isVisible() && item->text().remove('&') == QString::fromUtf8(title))
                    item->trigger();
            QCoreApplication::processEvents();
        };
        const auto shown_whole = [&](const char* title) {
            QLabel* label = stage.label(title);
            // The visible region leaves out whatever the scroll area clips, so a label showing
            // only in part doesn't count as shown.
            return label->visibleRegion() == QRegion(label->rect());
        };
        // Every label stays reachable: choosing a table brings its label into view.
        select("System");
        QVERIFY(shown_whole("System"));
        QVERIFY(!shown_whole("Change Log"));
        select("Change Log");
        QVERIFY(shown_whole("Change Log"));
        QVERIFY(!shown_whole("System"));
    }

    // The list of documents is built when the Window menu is about to open, so the signal is
    // emitted before each look at its items.
    void windowMenuListsTheDocuments()
    {
        window_stage stage;
        TStdChildf* second = stage.open();
        QMetaObject::invokeMethod(stage.main->Window1, "aboutToShow");
        QList<QAction*> items = stage.main->Window1->actions();
        // The documents are the last entries, numbered in order of opening with the digit as
        // mnemonic. The check mark follows the active window, here the second.
        QCOMPARE(items[items.size() - 2]->text(), QStringLiteral("&1 ") + stage.window->windowTitle());
        QCOMPARE(items.back()->text(), QStringLiteral("&2 ") + second->windowTitle());
        QVERIFY(!items[items.size() - 2]->isChecked());
        QVERIFY(items.back()->isChecked());
        items[items.size() - 2]->trigger();
        QCOMPARE(stage.main->mdi_area()->activeSubWindow()->widget(), static_cast<QWidget*>(stage.window));

        // Opened again, it lists the windows once; closing one keeps Merge.
        stage.main->mdi_area()->activeSubWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMetaObject::invokeMethod(stage.main->Window1, "aboutToShow");
        items = stage.main->Window1->actions();
        // With the first window closed the second moves up to number 1, so numbers belong to
        // positions in the list and not to windows.
        QCOMPARE(items.back()->text(), QStringLiteral("&1 ") + second->windowTitle());
        // A leftover entry for a document would begin with an ampersand, so the item before the
        // only document must not.
        QVERIFY(!items[items.size() - 2]->text().startsWith(QStringLiteral("&")));
        QMetaObject::invokeMethod(stage.main->File1, "aboutToShow");
        QVERIFY(stage.main->Merge->isVisible());
    }

    void commandsThatAreNotThereSaySoOrAreDisabled()
    {
        window_stage stage;
        TMainForm& main = *stage.main;
        QMetaObject::invokeMethod(main.File1, "aboutToShow");
        // An empty sub-menu stands as a disabled item, without an arrow; one
        // with items shows them.
        QVERIFY(!main.ProgramFirmware->menuAction()->isVisible());
        bool stand_in = false;
        for (QAction* item : main.Tools1->actions())
            if (item->text() == main.ProgramFirmware->title() && item->isVisible() && !item->isEnabled() &&
                !item->menu())
                stand_in = true;
        QVERIFY(stand_in);
        QVERIFY(main.TerminalWindow1->menuAction()->isVisible());
        QVERIFY(!main.TerminalWindow1->actions().isEmpty());
        QVERIFY(main.FileNewItem->menuAction()->shortcut().isEmpty());
        QVERIFY(!main.TerminalSelect->isEnabled());
        // The document's own commands say they are not there.
        stage.window->CheckOPLogic2->trigger();
        main.TransferCurrent->trigger();
        // Two messages, one for each command, so neither fails silently.
        QCOMPARE(stage.ui.message_texts(), (std::vector<std::string>{"Sorry, Not available for this panel type",
                                                                      "Sorry, Not available for this panel type"}));
    }

    void utf8AndUtf16PositionsMeet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("units");
        // In UTF-16 the bell takes two units and each of the others one, so the text has 11 bytes
        // but 6 units.
        const QString mixed = QStringLiteral("a\u00e9\u20ac\U0001F514b");  // 1, 2, 3, 4 and 1 bytes
        QTest::newRow("start") << mixed << 0 << 0;
        QTest::newRow("after one byte") << mixed << 1 << 1;
        QTest::newRow("after two bytes") << mixed << 3 << 2;
        QTest::newRow("after three bytes") << mixed << 6 << 3;
        // The four characters before the last one take 1 + 2 + 3 + 4 = 10 bytes and 1 + 1 + 1 + 2
        // = 5 units.
        QTest::newRow("after a pair") << mixed << 10 << 5;
        QTest::newRow("end") << mixed << 11 << 6;
    }

    // Converts each position both ways. On a character boundary the two functions must undo each
    // other, or a position found in the buffer would drift in the view.
    void utf8AndUtf16PositionsMeet()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, units);
        // Held in a variable because the string view only points into these bytes and does not
        // keep them alive.
        const QByteArray utf8 = text.toUtf8();
        const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        QCOMPARE(utf16_position(view, bytes), units);
        QCOMPARE(utf8_offset(text, units), bytes);
    }

    void positionsInsideACharacterMoveToItsStart()
    {
        // Bytes: a is 0, the euro sign 1 to 3, the bell 4 to 7. Units: a is 0, the euro sign 1,
        // the bell 2 and 3. So byte 2 goes back to unit 1, and byte 6 to unit 2.
        const QString text = QStringLiteral("a\u20ac\U0001F514");
        const QByteArray utf8 = text.toUtf8();
        const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        QCOMPARE(utf16_position(view, 2), 1);   // inside the euro sign
        QCOMPARE(utf16_position(view, 6), 2);   // inside the bell
        // A position beyond the text stops at its length, four units, and does not fail.
        QCOMPARE(utf16_position(view, 99), 4);  // past the end
        QCOMPARE(utf8_offset(text, 3), 4);      // between the halves of the pair
    }
};

}  // namespace zk46

// The class is declared in a .cpp file, so the code that moc generates for it must be included
// here, after the declaration; without it the Q_OBJECT members would not link.
ZK46_QT_TEST_MAIN(zk46::StdChildWindowTest)
#include "std_child_window_test.moc"
