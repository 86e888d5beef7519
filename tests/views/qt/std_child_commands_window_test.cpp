// The document window's commands and the grid's events: editing, the
// clipboard, undo, sorting and filtering, moves, clicks and the wheel.
#include "support/qt/document_window_stage.h"
#include "support/qt/qt_test_main.h"

namespace zk46 {

using namespace test;

// Each test builds its own window_stage, so undo history, clipboard and scripted answers start
// afresh. click() and tick() take grid rows, which count from 1 below the header, while the cell
// functions take table rows from 0: a click in row 3 concerns get_cell_text(..., 2). A method
// whose name ends in _data fills a table, and Qt runs the test of the same name once for each row
// of it.
class StdChildCommandsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void undoHistoryStaysWhenTheTableStays()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.tick(c_enabled, 1);
        QCOMPARE(stage.document->get_undo_description(), std::string("Toggle"));
        // Choosing the table already shown is no change of table and must not clear the history;
        // choosing another one does.
        stage.choose("Zones");
        QCOMPARE(stage.document->get_undo_description(), std::string("Toggle"));
        stage.choose("Change Log");
        QCOMPARE(stage.document->get_undo_description(), std::string());
    }

    // Ignoring a table's errors showed its faulty cell on the way out; back
    // in the table, a grid that fits the window shows every column.
    void returningAfterIgnoringErrorsShowsEveryColumn()
    {
        window_stage stage;
        // Wide enough for all columns to fit, which the last three checks depend on.
        stage.main->resize(1400, 800);
        stage.choose("Zones");
        // The level of 150 is the error that makes leaving the table ask; answer 1 leaves all the
        // same.
        stage.zones->set_cell_value(150, c_level, 2);
        stage.ui.answer(1);
        // A one-row table shows as a form, with the grid hidden.
        stage.choose("System");
        stage.choose("Zones");
        // Lets the events still pending be handled before the grid is measured.
        QCoreApplication::processEvents();
        TTableGrid* grid = stage.window->table_grid();
        // The fixed columns do not scroll, so the first column after them being leftmost means the
        // grid is not scrolled sideways.
        QCOMPARE(grid->left_col(), grid->fixed_cols());
        QCOMPARE(grid->last_visible_col(), grid->col_count() - 1);
        QVERIFY(!grid->cell_rect(c_name, 1).isEmpty());
    }

    void editsCellsByTypingPopupAndToggleAndUndoes()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        QCOMPARE(stage.undo_caption(), std::string("Undo "));
        QVERIFY(!stage.window->Undo1->isEnabled());

        stage.click(c_name, 3);
        // The first key goes to the grid and opens the cell editor with it; the rest has to be
        // sent to the editor.
        QTest::keyClicks(grid, "N");
        QTest::keyClicks(grid->open_editor(), "orth");
        QTest::keyClick(grid->open_editor(), Qt::Key_Return);
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("North"));
        // The asterisk in front marks a changed document.
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));
        QCOMPARE(stage.status(), std::string("/data/Site A.tst    (Modified)    Zones"));

        // Kept for the undo check below, so the test need not know how the cell starts out.
        const std::string enabled_before = stage.zones->get_cell_text(c_enabled, 0);
        stage.tick(c_enabled, 1);
        QVERIFY(stage.zones->get_cell_text(c_enabled, 0) != enabled_before);

        // Edit Cell on a choice offers its values; the popup's answer is stored.
        stage.click(c_mode, 2);
        // The answer has to be waiting before the trigger, because the popup is asked and its
        // choice stored before trigger() returns.
        stage.ui.answer_popup(2);
        stage.window->EditWithinCell1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_mode, 1), std::string("Buzzer"));

        struct Case {
            const char* caption;
            int col;
            int row;
            std::string before;
        };
        // Undo goes backwards, so the cases stand in the reverse order of the edits. The name
        // typed as N and orth is one step.
        const Case cases[] = {
            {"Undo Multichoice", c_mode, 1, "Alarm"},
            {"Undo Toggle", c_enabled, 0, enabled_before},
            {"Undo Typing", c_name, 2, "Charlie"},
        };
        for (const Case& c : cases) {
            QCOMPARE(stage.undo_caption(), std::string(c.caption));
            QVERIFY(stage.window->Undo1->isEnabled());
            stage.window->Undo1->trigger();
            QCOMPARE(stage.zones->get_cell_text(c.col, c.row), c.before);
        }
        // With all three steps taken back the caption is bare again, as at the start.
        QCOMPARE(stage.undo_caption(), std::string("Undo "));
    }

    // Text still being typed in a cell belongs to the document before
    // anything reads it: the file, the check, a print or a compare.
    void typedTextIsStoredBeforeTheDocumentIsRead_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Save from the tool bar") << "save";
        QTest::newRow("Check Tables") << "check";
        QTest::newRow("print and compare") << "commit";
    }

    void typedTextIsStoredBeforeTheDocumentIsRead()
    {
        QFETCH(QString, command);
        window_stage stage;
        test::temp_folder folder;
        stage.choose("Zones");
        // Cleared so that an asterisk in the caption afterwards can only come from storing the
        // typed text.
        stage.document->modified = false;
        TTableGrid* grid = stage.window->table_grid();
        stage.click(c_name, 3);
        QTest::keyClicks(grid, "N");
        QTest::keyClicks(grid->open_editor(), "orth");
        // The starting point for all three commands: the editor shows North while the cell still
        // holds Charlie.
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("Charlie"));

        if (command == "save") {
            // The save case needs a real file, so the test document is told to write one, into a
            // folder of the test's own.
            stage.document->saves_for_real = true;
            stage.document->file_name = folder.file("site.tst");
            stage.document->extension = ".tst";
            // Saving asks for an entry in the change log, and the answer has to be ready.
            stage.ui.answer_change_entry(true, "Kim", "Names");
            stage.main->FileSave1->trigger();
            // If no file was written, the failure shows the last message box, which may tell why.
            QVERIFY2(is_regular_file(stage.document->file_name),
                     stage.ui.messages.empty() ? "" : stage.ui.messages.back().text.c_str());
            std::vector<char> bytes;
            read_whole_file(stage.document->file_name, bytes, 1 << 20);
            // The file itself is searched: the table would hold North even if it had been stored
            // only after the writing.
            QVERIFY(std::string_view(bytes.data(), bytes.size()).find("North") != std::string_view::npos);
            // No asterisk: the text was stored before the save, so nothing is left unsaved.
            QCOMPARE(stage.caption(), std::string("site.tst    Zones"));
        } else if (command == "check") {
            stage.window->CheckTables1->trigger();
            QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));
        } else {
            QVERIFY(commit_document_tables(*stage.document));
        }
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("North"));
        // Storing the text also closes the editor.
        QVERIFY(!grid->open_editor());
    }

    void editCellLeavesLockedCellsAlone()
    {
        window_stage stage;
        stage.choose("Zones");
        // Fitted is locked in this row, so Edit Cell must open nothing; the name in the same row
        // shows that the command does work.
        stage.click(c_fitted, 1);
        stage.window->EditWithinCell1->trigger();
        QVERIFY(!stage.window->table_grid()->open_editor());
        stage.click(c_name, 1);
        stage.window->EditWithinCell1->trigger();
        QLineEdit* editor = stage.window->table_grid()->open_editor();
        QVERIFY(editor);
        QCOMPARE(editor->cursorPosition(), 5);
    }

    void cutCopyAndPasteGoThroughTheTableClipboard()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_name, 2);
        stage.window->Copy1->trigger();
        QCOMPARE(stage.clipboard.stored_text, std::string("Alpha\r\n"));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));

        stage.window->CopyWithFixedCols->trigger();
        // The fixed parts are the header line and the zone number, so the one cell becomes two
        // lines with a tab between their columns.
        QCOMPARE(stage.clipboard.stored_text, std::string("Zone\tZone Name\r\n2\tAlpha\r\n"));

        // Cut fills the clipboard again before it empties the cell, so the paste below brings
        // Alpha and not the two lines copied before.
        stage.window->Cut1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string());
        QCOMPARE(stage.caption(), std::string("*Site A.tst    Zones"));

        stage.click(c_name, 4);
        stage.window->Paste1->trigger();
        QCOMPARE(stage.zones->get_cell_text(c_name, 3), std::string("Alpha"));
        QCOMPARE(stage.undo_caption(), std::string("Undo Paste"));

        // With the cell editor open, the commands act on its text instead.
        stage.click(c_name, 4);
        // The cell was already current, and a second click on it opens the editor.
        QVERIFY(stage.window->table_grid()->open_editor());
        // Emptied so that a copy taken from the grid's cell would show up here.
        stage.clipboard.stored_text.clear();
        stage.window->Copy1->trigger();
        QVERIFY(stage.clipboard.stored_text.empty());
    }

    void sortAndFilterThroughTheDialog_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Escape stays, Enter is OK") << false << QStringList{QStringLiteral("Bravo")};
        QTest::newRow("Cancel keeps the rows")
            << true
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                           QStringLiteral("Delta"), QStringLiteral("Echo"), QStringLiteral("Foxtrot")};
    }

    void sortAndFilterThroughTheDialog()
    {
        QFETCH(bool, cancel);
        QFETCH(QStringList, shown);
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_name, 1);
        stage.window->SortAscending1->trigger();
        // Sorting changes only the order of display. model_row_at() gives the table row behind a
        // displayed row, so the cells stay where they are stored.
        QCOMPARE(stage.zones->get_cell_text(c_name, stage.zones->model_row_at(1)), std::string("Alpha"));
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones(Sorted or Filtered)"));

        stage.click(c_name, 4);
        // Noted inside the callback and checked after the dialog has closed: a failed QVERIFY in
        // there would leave only the callback, not the test.
        bool escape_kept_it_open = false;
        QString preset;
        // The Filter command does not return until its dialog is closed. The timer's callback runs
        // inside the dialog's own event loop and works the dialog from there, so it has to be set
        // up first.
        QTimer::singleShot(0, [&] {
            QLineEdit* edit = TextEntry->edit();
            preset = edit->text();
            QTest::keyClick(edit, Qt::Key_Escape);
            escape_kept_it_open = TextEntry->isVisible();
            if (cancel) {
                QTest::mouseClick(TextEntry->cancel_button(), Qt::LeftButton);
                // The callback ends here, as the dialog is closed and its field must not be used
                // any more.
                return;
            }
            edit->setText(QStringLiteral("Bravo"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        stage.window->Filter1->trigger();
        QVERIFY(escape_kept_it_open);
        // The dialog starts with the text of the current cell, and the fourth row in sorted order
        // is Delta.
        QCOMPARE(preset, QStringLiteral("Delta"));
        QStringList rows;
        // Displayed rows count from 1, and display_row_count leaves out the rows that were
        // filtered away.
        for (int r = 1; r <= stage.zones->display_row_count; ++r)
            rows << QString::fromStdString(stage.zones->get_cell_text(c_name, stage.zones->model_row_at(r)));
        QCOMPARE(rows, shown);
        // Cancelling keeps the sorting done before, so the mark stays in both cases.
        QVERIFY(stage.status().ends_with("Zones(Sorted or Filtered)"));

        // One command takes back the filter and the sorting alike.
        stage.window->ShowAllRows2->trigger();
        QCOMPARE(stage.zones->display_row_count, 6);
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));
    }

    void pasteIntoATextViewExpandsTabsAndUndoesWhole()
    {
        window_stage stage;
        stage.choose("Notes");
        TTextView* view = stage.window->text_view(*stage.notes);
        stage.notes->text_control->set_text("IF x");
        // The paste starts at the cursor. At the end of the text its leading line break closes the
        // first line.
        view->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("\n\tSET y\n\t\tEND"));
        stage.window->Paste1->trigger();
        QCOMPARE(stage.notes->text_control->lines(),
                 (std::vector<std::string>{"IF x", "    SET y", "        END"}));
        QCOMPARE(stage.undo_caption(), std::string("Undo"));
        // A single undo takes back all the pasted lines.
        stage.window->Undo1->trigger();
        QCOMPARE(stage.notes->text_control->lines(), (std::vector<std::string>{"IF x"}));

        // A locked view takes no paste.
        stage.notes->text_control->set_locked(true);
        // Locking works for commands as well as for keys: the clipboard still holds the text, but
        // nothing goes in.
        stage.window->Paste1->trigger();
        QCOMPARE(stage.notes->text_control->lines(), (std::vector<std::string>{"IF x"}));
    }

    void showCrcGivesTheChecksumInUpperCaseHexadecimalOfItsWidth()
    {
        window_stage stage;
        // The second number of each pair is the width in bits, and four bits make a hexadecimal
        // digit. So 32 bits give eight digits, and 0xab at 16 bits is filled up with zeros to
        // 00AB.
        for (const auto& [crc, text] : {std::pair{std::pair<std::uint32_t, int>{0x1fad3f45, 32}, "CRC is 1FAD3F45"},
                                        std::pair{std::pair<std::uint32_t, int>{0xab, 16}, "CRC is 00AB"}}) {
            // Without this the count below would include the message of the case before.
            stage.ui.messages.clear();
            stage.document->crc = crc;
            stage.window->ShowCRC1->trigger();
            QCOMPARE(static_cast<int>(stage.ui.messages.size()), 1);
            QCOMPARE(stage.ui.messages[0].text, std::string(text));
        }
    }

    void textViewStopsAtItsLengthLimit()
    {
        window_stage stage;
        stage.choose("Notes");
        TTextView* view = stage.window->text_view(*stage.notes);
        const int limit = TTextView::max_text_chars;
        // Lines of 63 letters and a line break, the last one short.
        std::string text;
        text.reserve(static_cast<std::size_t>(limit));
        // Each round adds 64 characters as long as they fit into limit - 4. The rest is then
        // filled with letters, so the text ends exactly four characters short of the limit.
        while (static_cast<int>(text.size()) + 64 <= limit - 4)
            text.append(63, 'a').push_back('\n');
        text.append(static_cast<std::size_t>(limit - 4) - text.size(), 'a');
        stage.notes->text_control->set_text(text);
        view->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("0123456789"));
        stage.window->Paste1->trigger();
        // Qt counts the end of the last paragraph as a character too, hence the 1 taken off. Of
        // the ten digits pasted, the first four fill the room that was left.
        QCOMPARE(view->document()->characterCount() - 1, limit);
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("a0123")));
        // At the limit neither a letter nor a line break gets in.
        QTest::keyClick(view, 'z');
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->document()->characterCount() - 1, limit);
        // Typing over a selection replaces it, so it still fits.
        view->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
        // The selected 3 goes as the z comes, so the length stays at the limit and the key is
        // accepted.
        QTest::keyClick(view, 'z');
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("a012z")));
    }

    void sharedEditBoxTypesIntoTheCurrentCell()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_name, 2);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Alpha"));
        stage.main->EditBox->setFocus();
        // Selected so that the typing replaces Alpha instead of adding to it.
        stage.main->EditBox->selectAll();
        QTest::keyClicks(stage.main->EditBox, "Hall");
        // Each key goes on into the cell; neither Enter nor leaving the box is needed.
        QCOMPARE(stage.zones->get_cell_text(c_name, 1), std::string("Hall"));
        QCOMPARE(stage.document->get_undo_description(), std::string("Typing"));
        // With the box focused, Copy takes its text, not the grid's cell.
        stage.main->EditBox->selectAll();
        stage.clipboard.stored_text.clear();
        stage.window->Copy1->trigger();
        QVERIFY(stage.clipboard.stored_text.empty());
    }

    void lockableTextTableLocksOnlyWhenTheUserAgrees_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("locked");
        QTest::newRow("Yes I'm sure") << 0 << true;
        QTest::newRow("No") << 1 << false;
    }

    void lockableTextTableLocksOnlyWhenTheUserAgrees()
    {
        QFETCH(int, answer);
        QFETCH(bool, locked);
        window_stage stage;
        // Naming a lock column is what makes the table lockable. It is set before the table is
        // chosen, so the check box appears with it.
        stage.notes->lock_column = 0;
        stage.choose("Notes");
        QVERIFY(stage.window->Lock->isVisible());
        QVERIFY(!stage.window->Lock->isChecked());
        // Ticking the box asks first; the answer is 0 to lock and 1 to leave the table open.
        stage.ui.answer(answer);
        stage.window->Lock->click();
        QCOMPARE(stage.notes->text_locked, locked);
        // A refusal shows on the check box too.
        QCOMPARE(stage.window->Lock->isChecked(), locked);
        // The view has to follow the table, or a locked text could still be typed in.
        QCOMPARE(stage.window->text_view(*stage.notes)->isReadOnly(), locked);

        // Another text table has no lock.
        stage.choose("Zones");
        QVERIFY(!stage.window->Lock->isVisible());
    }

    void ctrlZUndoesInTheGrid()
    {
        window_stage stage;
        stage.choose("Zones");
        const std::string before = stage.zones->get_cell_text(c_enabled, 1);
        stage.tick(c_enabled, 2);
        QVERIFY(stage.zones->get_cell_text(c_enabled, 1) != before);
        // The key is sent to the grid, not to the menu, so this covers the shortcut and not only
        // the Undo command.
        QTest::keyClick(stage.window->table_grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stage.zones->get_cell_text(c_enabled, 1), before);
    }

    void previousAndNextFollowTheGridRow()
    {
        window_stage stage;
        stage.choose("Zones");
        struct Case {
            QPushButton* button;
            int row;
            bool previous;
            bool next;
        };
        // Each case goes on from the row the one before it left. The first has no button and
        // checks the state right after the table is chosen.
        const Case cases[] = {
            {nullptr, 1, false, true},
            {stage.window->Next, 2, true, true},
            {stage.window->Previous, 1, false, true},
        };
        for (const Case& c : cases) {
            if (c.button)
                QTest::mouseClick(c.button, Qt::LeftButton);
            QCOMPARE(stage.window->table_grid()->row(), c.row);
            // The table keeps a row of its own, which has to agree with the grid's.
            QCOMPARE(stage.zones->current_row, c.row);
            QCOMPARE(stage.window->Previous->isEnabled(), c.previous);
            QCOMPARE(stage.window->Next->isEnabled(), c.next);
        }
        // Row 6 is the last of the six zones, so only the way back is open.
        stage.click(c_name, 6);
        QCoreApplication::processEvents();
        QVERIFY(!stage.window->Next->isEnabled());
        QVERIFY(stage.window->Previous->isEnabled());
        // Enter in the cell editor moves on to the last row: the buttons follow that too.
        stage.click(c_name, 5);
        // The letter opens the editor on row 5; Return stores it and goes down one row.
        QTest::keyClicks(stage.window->table_grid(), "E");
        QTest::keyClick(stage.window->table_grid()->open_editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(stage.window->table_grid()->row(), 6);
        QVERIFY(!stage.window->Next->isEnabled());
    }

    void rightClickOpensThePopupOnlyWhenReleasedNearThePress_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("popups");
        // A release up to 3 pixels from the press still counts as a click; from 4 pixels on it is
        // a drag and opens nothing.
        QTest::newRow("released on the spot") << 0 << 1;
        QTest::newRow("released 3 pixels away") << 3 << 1;
        QTest::newRow("released 4 pixels away") << 4 << 0;
    }

    void rightClickOpensThePopupOnlyWhenReleasedNearThePress()
    {
        QFETCH(int, moved);
        QFETCH(int, popups);
        window_stage stage;
        stage.choose("Zones");
        QWidget* viewport = stage.window->table_grid()->viewport();
        const QPoint at = stage.centre(c_name, 2);
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at + QPoint(moved, 0));
        QCOMPARE(static_cast<int>(stage.ui.popups.size()), popups);
    }

    void wheelScrollsOneRowAtATime()
    {
        window_stage stage;
        stage.choose("Zones");
        QCoreApplication::processEvents();
        TTableGrid* grid = stage.window->table_grid();
        // Rows as tall as the window leaves under the header: one shows at a time.
        const int room = grid->viewport()->height() - grid->row_height(0);
        for (int r = 1; r < grid->row_count(); ++r)
            grid->set_row_height(r, room - 1);
        const auto turn = [&](int delta) {
            // The event is built by hand to choose its angle: 120 is one notch, positive for up
            // and negative for down.
            QWheelEvent wheel(QPointF(20, 40), grid->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(grid->viewport(), &wheel);
        };
        struct Case {
            int delta;
            int top;
        };
        // Up at the first row stays; down stops once the last row shows whole.
        const Case cases[] = {{120, 1}, {-120, 2}, {-120, 3}, {-240, 5}, {-120, 6}, {-120, 6}, {120, 5}};
        for (const Case& c : cases) {
            turn(c.delta);
            QCOMPARE(grid->top_row(), c.top);
        }
        // The current cell stays where it was.
        QCOMPARE(grid->row(), 1);
    }

    void editBoxKeysPassTheColumnsFilter()
    {
        window_stage stage;
        stage.choose("Zones");
        stage.click(c_level, 2);
        stage.main->EditBox->setFocus();
        stage.main->EditBox->selectAll();
        // Level takes digits only, so the x is dropped on the way and the cell gets 42.
        QTest::keyClicks(stage.main->EditBox, "4x2");
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("42"));
        QCOMPARE(stage.zones->get_cell_value(c_level, 1), 42);
    }

    void showTablePositionOpensTheCellEditorWithTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selected");
        // The start counts from 0: in Bravo, 1 and 2 select the second and third letters.
        QTest::newRow("plain letters") << QStringLiteral("Bravo") << 1 << 2 << QStringLiteral("ra");
        // A check counts the bytes of the stored text: the accented letter takes two.
        QTest::newRow("after an accented letter") << QStringLiteral("Zon\u00e9 North") << 6 << 5
                                                   << QStringLiteral("North");
    }

    void showTablePositionOpensTheCellEditorWithTheSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, selected);
        window_stage stage;
        stage.zones->set_cell_text(text.toStdString(), c_name, 3);
        // Another table is shown first, so the call has to switch to the zones by itself before it
        // can open the editor.
        stage.choose("Notes");
        stage.window->show_table_position(*stage.zones, c_name, 3, start, length);
        QCOMPARE(stage.document->current_table, static_cast<Tbase_table*>(stage.zones));
        QLineEdit* editor = stage.window->table_grid()->open_editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), text);
        // The editor counts characters, not bytes, so this fails if the byte positions are used as
        // they come.
        QCOMPARE(editor->selectedText(), selected);
        // Table row 3 is grid row 4 of 6, with rows on either side.
        QVERIFY(stage.window->Previous->isEnabled());
        QVERIFY(stage.window->Next->isEnabled());
    }

    void jumpsToARowMoveThePreviousAndNextButtonsAlong()
    {
        window_stage stage;
        struct Case {
            const char* name;
            int row;
            bool previous;
            bool next;
        };
        const Case cases[] = {
            {"the last row", 5, true, false},
            {"the first row", 0, false, true},
            {"a middle row", 2, true, true},
        };
        for (const Case& c : cases) {
            // Leaves the zones first, so that select_table_row() has to bring up the table as well
            // as the row.
            stage.choose("Change Log");
            stage.window->select_table_row(*stage.zones, c.row);
            QVERIFY2(stage.window->table_grid()->row() == c.row + 1, c.name);
            QVERIFY2(stage.window->Previous->isEnabled() == c.previous, c.name);
            QVERIFY2(stage.window->Next->isEnabled() == c.next, c.name);
            // A check pointing at a cell of the table shown.
            stage.window->show_table_position(*stage.zones, c_name, 5 - c.row, -1, -1);
            // The second jump goes to row 5 - c.row, the other end of the table: from 5 to 0, from
            // 0 to 5, from 2 to 3. So Previous is off just for the case of row 5, and Next just
            // for that of row 0.
            QVERIFY2(stage.window->Previous->isEnabled() == (c.row != 5), c.name);
            QVERIFY2(stage.window->Next->isEnabled() == (c.row != 0), c.name);
        }
    }

    void leftClickWorksTheControlOnlyInsideItsBox_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QPoint>("pressed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<bool>("works");
        // Points are measured leftwards from the cell's right edge and down from its top.
        QTest::newRow("check box, top left corner") << int(c_enabled) << QPoint(21, 9) << 0 << true;
        QTest::newRow("check box, bottom right corner") << int(c_enabled) << QPoint(10, 20) << 0 << true;
        // The box reaches 21 pixels left of the cell's right edge and 20 down from its top, as the
        // corner cases show. This point and the next lie one pixel outside.
        QTest::newRow("left of the check box") << int(c_enabled) << QPoint(22, 15) << 0 << false;
        QTest::newRow("below the check box") << int(c_enabled) << QPoint(15, 21) << 0 << false;
        QTest::newRow("far left in a bool cell") << int(c_enabled) << QPoint(40, 15) << 0 << false;
        QTest::newRow("released 3 pixels from the press") << int(c_enabled) << QPoint(18, 15) << 3 << true;
        // The release, 15 pixels from the edge, is still inside the box, so it is the distance of
        // 4 alone that makes the click fail.
        QTest::newRow("released 4 pixels from the press") << int(c_enabled) << QPoint(19, 15) << 4 << false;
        QTest::newRow("drop-down arrow") << int(c_mode) << QPoint(10, 7) << 0 << true;
        QTest::newRow("left of the arrow") << int(c_mode) << QPoint(16, 7) << 0 << false;
        QTest::newRow("below the arrow") << int(c_mode) << QPoint(10, 12) << 0 << false;
    }

    void leftClickWorksTheControlOnlyInsideItsBox()
    {
        QFETCH(int, col);
        QFETCH(QPoint, pressed);
        QFETCH(int, moved);
        QFETCH(bool, works);
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        // The distances in the cases are pixels at 96 to the inch; at another scale the boxes
        // would lie elsewhere.
        QCOMPARE(grid->pixels_per_inch(), 96);
        // The cell has to be in view, or there would be no point to press.
        grid->scroll_into_view(col, 2);
        const std::string before = stage.zones->get_cell_text(col, 1);
        // Needed only when the drop-down arrow is hit; the check box cases leave it unused.
        stage.ui.answer_popup(2);
        const QPoint at = stage.from_right(col, 2, pressed.x(), pressed.y());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at + QPoint(moved, 0));
        // The press always makes the cell current; only a click on its control works it.
        QCOMPARE(grid->col(), col);
        QCOMPARE(grid->row(), 2);
        // For the cases that must not work, the cell has to keep its text, and the document below
        // must not count as modified.
        QCOMPARE(stage.zones->get_cell_text(col, 1) != before, works);
        QCOMPARE(static_cast<int>(stage.ui.popups.size()), col == c_mode && works ? 1 : 0);
        QCOMPARE(stage.document->modified, works);
    }

    void everyMoveTellsTheTableOnceAndTheEditBoxFollows()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        QWidget* viewport = grid->viewport();
        // These helpers only build the action. It runs when its case is reached, so the whole list
        // can be written down before anything moves.
        const auto key = [grid](Qt::Key k) { return [grid, k] { QTest::keyClick(grid, k); }; };
        const auto click = [&stage](int col, int row) { return [&stage, col, row] { stage.click(col, row); }; };
        const auto press = [](QPushButton* button) { return [button] { QTest::mouseClick(button, Qt::LeftButton); }; };
        struct Case {
            const char* name;
            std::function<void()> act;
            int col;
            int row;
            int selects;
            bool previous;
            bool next;
        };
        // The cases run in this order, and each starts from the cell the one before left. The
        // column selects is how often the table is told of a new current cell: once for a move,
        // not at all when the cell stays the same.
        const Case cases[] = {
            {"Down", key(Qt::Key_Down), c_name, 2, 1, true, true},
            {"click on another cell", click(c_level, 4), c_level, 4, 1, true, true},
            {"click on the current cell", click(c_level, 4), c_level, 4, 0, true, true},
            {"Next", press(stage.window->Next), c_level, 5, 1, true, true},
            {"Previous", press(stage.window->Previous), c_level, 4, 1, true, true},
            {"Enter in the cell editor",
             [grid] {
                 // The current cell is Level in grid row 4, so the 7 goes into table row 3, and
                 // Return moves on to row 5.
                 QTest::keyClicks(grid, "7");
                 QTest::keyClick(grid->open_editor(), Qt::Key_Return);
             },
             c_level, 5, 1, true, true},
            {"Ctrl+End", [grid] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); }, c_remarks, 6, 1, true,
             false},
            {"Next on the last row", press(stage.window->Next), c_remarks, 6, 0, true, false},
            {"Select All", [&stage] { stage.window->SelectAll->trigger(); }, c_name, 1, 1, false, true},
            {"Tab", key(Qt::Key_Tab), c_enabled, 1, 1, false, true},
            {"a drag to another row", [&stage, viewport] {
                 // The cell under the press becomes current and stays so, although the button is
                 // released over row 5.
                 QTest::mousePress(viewport, Qt::LeftButton, {}, stage.centre(c_name, 3));
                 QTest::mouseRelease(viewport, Qt::LeftButton, {}, stage.centre(c_name, 5));
             },
             c_name, 3, 1, true, true},
        };
        for (const Case& c : cases) {
            // The table's counter runs on through all cases, so only the difference belongs to
            // this one.
            const int selects_before = stage.zones->selects;
            c.act();
            QVERIFY2(grid->col() == c.col && grid->row() == c.row, c.name);
            QVERIFY2(stage.zones->selects - selects_before == c.selects, c.name);
            QVERIFY2(stage.zones->current_row == c.row, c.name);
            QVERIFY2(stage.window->Previous->isEnabled() == c.previous, c.name);
            QVERIFY2(stage.window->Next->isEnabled() == c.next, c.name);
            // Whatever way the cell was reached, the shared edit box has to show that cell's text.
            const std::string shown = stage.zones->get_cell_text(c.col, stage.zones->model_row_at(c.row));
            QVERIFY2(stage.main->EditBox->text().toStdString() == shown, c.name);
        }
        QCOMPARE(stage.zones->get_cell_value(c_level, 3), 7);
    }

    void clipboardCommandsWorkInTheMultiLineEditor()
    {
        window_stage stage;
        stage.choose("Zones");
        // The cell stores its line breaks as \r\n, while the editor works with \n alone.
        stage.zones->set_cell_text("Siren\r\nHorn", c_remarks, 1);
        TTableGrid* grid = stage.window->table_grid();
        grid->scroll_into_view(c_remarks, 2);
        stage.click(c_remarks, 2);
        stage.window->EditWithinCell1->trigger();
        QPlainTextEdit* editor = grid->open_text_editor();
        QVERIFY(editor);
        // Selecting back to the start of the line gives Horn, the second line, as the cursor
        // stands at the end when the editor opens.
        editor->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Horn"));
        QApplication::clipboard()->clear();

        struct Case {
            const char* name;
            QAction* command;
            QString text;
            QString clipboard;
        };
        // Cut leaves the first line with its break, and Paste puts Horn back from the system
        // clipboard, which keeps it.
        const Case cases[] = {
            {"Cut", stage.window->Cut1, QStringLiteral("Siren\n"), QStringLiteral("Horn")},
            {"Paste", stage.window->Paste1, QStringLiteral("Siren\nHorn"), QStringLiteral("Horn")},
        };
        for (const Case& c : cases) {
            c.command->trigger();
            QVERIFY2(editor->toPlainText() == c.text, c.name);
            QVERIFY2(QApplication::clipboard()->text() == c.clipboard, c.name);
            // A command that closed the editor would end the edit halfway, so the same editor has
            // to be open still.
            QVERIFY2(grid->editor_widget() == editor, c.name);
        }
        editor->moveCursor(QTextCursor::Start);
        // With nothing selected, Delete takes the character after the cursor, the S.
        stage.window->Delete1->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("iren\nHorn"));
        editor->selectAll();
        stage.window->Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("iren\nHorn"));
        // The table's own clipboard and the cell stay as they were until the editor closes.
        QVERIFY(stage.clipboard.stored_text.empty());
        QCOMPARE(stage.zones->get_cell_text(c_remarks, 1), std::string("Siren\r\nHorn"));
        // Ctrl+Return closes the editor and stores its text, with the line break turned back into
        // \r\n.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(stage.zones->get_cell_text(c_remarks, 1), std::string("iren\r\nHorn"));
    }

    void ctrlWShowsAllRowsAgain()
    {
        // Two document windows offer the same key. Qt then warns of an ambiguous shortcut and runs
        // neither command, so the warning alone already fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        window_stage stage;
        // Opens a second document window, without which the shortcut would have no rival.
        stage.open();
        // The second window, active, with its own zone table.
        stage.window = qobject_cast<TStdChildf*>(stage.main->mdi_area()->activeSubWindow()->widget());
        stage.choose("Zones");
        QApplication::setActiveWindow(stage.main.get());
        // Shortcuts work only in the active window, so the test waits until the main window is.
        QVERIFY(QTest::qWaitForWindowActive(stage.main.get()));
        stage.click(c_name, 1);
        stage.window->SortAscending1->trigger();
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones(Sorted or Filtered)"));
        QTest::keyClick(stage.window->table_grid(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(stage.caption(), std::string("Site A.tst    Zones"));
    }

    void escapeGivesTheEditBoxTheCellBack()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        stage.click(c_name, 3);
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Charlie"));
        QTest::keyClicks(grid, "N");
        QTest::keyClicks(grid->open_editor(), "orth");
        // While the text is typed the box follows the editor, although the cell is not yet
        // changed.
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("North"));
        // Escape drops the typed text, so the box has to go back to what the cell still holds.
        QTest::keyClick(grid->open_editor(), Qt::Key_Escape);
        QCOMPARE(stage.zones->get_cell_text(c_name, 2), std::string("Charlie"));
        QCOMPARE(stage.main->EditBox->text(), QStringLiteral("Charlie"));
    }

    void aFilterThatMatchesNothingShowsOnlyTheHeader()
    {
        window_stage stage;
        stage.choose("Zones");
        TTableGrid* grid = stage.window->table_grid();
        stage.click(c_name, 2);
        // The frame around the current row has to be seen here first, or finding none of it at the
        // end would prove nothing.
        QVERIFY(row_frame_pixels(*grid) > 0);
        QTimer::singleShot(0, [&] {
            QLineEdit* edit = TextEntry->edit();
            // Bravo, Echo and Foxtrot all contain an o, yet no row is left: the asterisks are not
            // taken as wildcards.
            edit->setText(QStringLiteral("*o*"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        stage.window->Filter1->trigger();
        QCOMPARE(stage.zones->display_row_count, 0);
        // The one row left is the header.
        QCOMPARE(grid->row_count(), 1);
        QCOMPARE(row_frame_pixels(*grid), 0);
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::StdChildCommandsWindowTest)
#include "std_child_commands_window_test.moc"
