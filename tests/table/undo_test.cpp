/*
 * Exercises a document's undo stack through a table of four rows. An edit pushes a record with the
 * cell's former text, a marker record closes the records before it into a named group, and undo
 * takes the newest group off and stores its texts back. The fixture's setup object holds document,
 * table and scripted UI, and the tests read the stack as short strings such as "1,0 a" for a
 * record or "[Paste]" for a marker. Order matters: a group's edits come before the call that
 * closes it, and redo works until the next edit.
 */
#include "util/scoped_flag.h"
#include "support/edit_table.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/grid_flags.h"
#include "table/gendb.h"
#include "table/undo_step.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// The values index undo_columns, so both must keep the same order. They also appear in the
// expected strings: the first 1 in "1,0 a" is c_label.
enum : int {
    c_name,
    c_label,
    c_colour,
    c_count,
};

constexpr column_def undo_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 20},
    {.name = "Label", .type = ft_string, .flags = 30},
    {.name = "Colour", .type = ft_choice, .choices = test::colour_choices},
    {.name = "Count", .type = ft_int, .flags = 100},
};

// GoogleTest builds a new fixture for each test, so each one starts with the Label column reading
// a, b, c, d, whatever an earlier test stored.
class Undo : public ::testing::Test {
protected:
    Undo()
    {
        s.set_column_texts(c_label, {"a", "b", "c", "d"});
        // Filling the column must not count as a store of the test: UndoStoresWithoutRecording
        // expects exactly two.
        s.table.stores.clear();
    }

    // A text typed into a cell, as the in-cell editor and the shared edit box store it.
    void type(std::string_view text, int col, int row)
    {
        {
            // The flag covers the store alone and falls back at the end of the inner block, before
            // the marker goes on. It tells keystrokes from commands: with it set, another store
            // into the cell just typed into adds no further record.
            Tscoped_flag typing(s.table.typing);
            s.table.edit_cell_text(text, col, row);
        }
        s.document.begin_undo_group("Typing");
    }

    std::vector<std::string> stack_texts() const
    {
        // The order is oldest first, so the marker that closes a group follows its records.
        std::vector<std::string> texts;
        for (const Tundo_record& record : s.document.undo_history())
            texts.push_back(record.is_marker() ? "[" + record.text + "]"
                                               : std::to_string(record.column) + "," + std::to_string(record.row) +
                                                     " " + record.text);
        return texts;
    }

    test::edit_setup s{undo_columns, 4};
};

TEST_F(Undo, GroupsCloseTheirRecordsUnderADescription)
{
    struct Case {
        const char* name;
        std::vector<Tundo_record> stack;
        std::string description;
        std::vector<std::string> after;
        std::string caption;
    };
    // A marker is a record with column and row -1, as in the third case. There the new description
    // replaces "Typing" on top of the stack, so no empty group is left between two markers.
    const Case cases[] = {
        {"empty stack takes the marker", {}, "Fill", {"[Fill]"}, "Fill"},
        {"records are closed", {{1, 0, "a"}, {1, 1, "b"}}, "Paste", {"1,0 a", "1,1 b", "[Paste]"}, "Paste"},
        {"a marker on top is replaced",
         {{1, 0, "a"}, {-1, -1, "Typing"}},
         "Multichoice",
         {"1,0 a", "[Multichoice]"},
         "Multichoice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.document.clear_undo();
        for (const Tundo_record& record : c.stack) {
            // The starting stack is built through the document's own calls, so a marker has to go
            // in by begin_undo_group and a cell record by push_undo.
            if (record.is_marker())
                s.document.begin_undo_group(record.text);
            else
                s.document.push_undo(s.table, record.text, record.column, record.row);
        }
        s.document.begin_undo_group(c.description);
        EXPECT_EQ(stack_texts(), c.after);
        EXPECT_EQ(s.undo_caption(), c.caption);
    }
}

TEST_F(Undo, TheUndoCaptionNamesTheNewestGroup)
{
    EXPECT_EQ(s.undo_caption(), "") << "nothing to undo";
    s.table.push_undo("a", c_label, 0);
    EXPECT_EQ(s.undo_caption(), "?") << "a record still waiting for its marker";
    s.document.begin_undo_group("Delete");
    EXPECT_EQ(s.undo_caption(), "Delete");
}

TEST_F(Undo, RestoresTheNewestGroupAndCutsTheStack)
{
    // Before the first undo the stack reads "1,0 a", "[Paste]", "1,1 b", "1,2 c", "1,1 second",
    // "[Fill]". Row 1 has two records in the Fill group; the older one, b, must be the last to
    // take effect, or the cell would end up as "second".
    s.table.edit_cell_text("first", c_label, 0);
    s.table.close_undo_group("Paste");
    s.table.edit_cell_text("second", c_label, 1);
    s.table.edit_cell_text("third", c_label, 2);
    s.table.edit_cell_text("again", c_label, 1);
    s.table.close_undo_group("Fill");
    // The edits are put out of the picture here, so that the flag found set below can only come
    // from undo.
    s.document.modified = false;

    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"first", "b", "c", "d"}))
        << "a cell recorded twice gets the text from before the first change";
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"1,0 a", "[Paste]"}));
    EXPECT_EQ(s.undo_caption(), "Paste");
    EXPECT_TRUE(s.document.modified) << "the document differs from what was saved";
    EXPECT_EQ(s.ui.busy_cursor_changes, (std::vector<bool>{true, false}));

    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(s.document.undo_size(), 0u);
    EXPECT_EQ(s.undo_caption(), "") << "the Undo item is disabled";
    EXPECT_TRUE(s.ui.messages.empty());
}

TEST_F(Undo, AStepClosesItsRecordsIntoOneGroupOrLeavesNoGroupAtAll)
{
    s.table.edit_cell_text("x", c_label, 0);
    s.table.close_undo_group("Typing");
    {
        const Tundo_step step(&s.document, "Fill");
        // A table command run inside the step belongs to it.
        s.table.edit_cell_text("y", c_label, 1);
        // With a step open, closing a group by name puts no marker on the stack; otherwise
        // "[Paste]" would split the step's records.
        s.table.close_undo_group("Paste");
        // The inner step is destroyed before the outer one, being declared later. It leaves its
        // record to the outer step, whose "Fill" then names both cells.
        const Tundo_step inner(&s.document, "Delete");
        s.table.edit_cell_text("z", c_label, 2);
    }
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"1,0 a", "[Typing]", "1,1 b", "1,2 c", "[Fill]"}));
    {
        const Tundo_step nothing(&s.document, "Signal Builder");
    }
    EXPECT_EQ(s.undo_caption(), "Fill") << "a step that recorded nothing leaves no group";
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"x", "b", "c", "d"}));
    EXPECT_EQ(s.undo_caption(), "Typing");
}

TEST_F(Undo, AStepLeftByAnExceptionPutsItsCellsBackAndPassesTheExceptionOn)
{
    s.table.edit_cell_text("x", c_label, 0);
    s.table.close_undo_group("Typing");
    // Row 1 is written twice, so its records hold b and then y; rolling back has to end with b.
    // The group closed before the step stays on the stack, and the exception still reaches the
    // caller.
    EXPECT_THROW(
        {
            const Tundo_step step(&s.document, "Paste");
            s.table.edit_cell_text("y", c_label, 1);
            s.table.edit_cell_text("z", c_label, 1);
            s.table.edit_cell_text("w", c_label, 2);
            throw Exception("Paste error");
        },
        Exception);
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"x", "b", "c", "d"}));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"1,0 a", "[Typing]"}));
}

TEST_F(Undo, RedoPutsBackWhatUndoTookAndANewEditEndsIt)
{
    {
        const Tundo_step step(&s.document, "Fill");
        s.table.edit_cell_text("y", c_label, 1);
        s.table.edit_cell_text("z", c_label, 2);
    }
    s.table.undo();
    EXPECT_EQ(s.document.get_redo_description(), "Fill");
    // Reset so that the check after the redo shows that redo marks the document as modified by
    // itself.
    s.document.modified = false;
    ASSERT_TRUE(s.document.redo_newest_group());
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"a", "y", "z", "d"}));
    EXPECT_TRUE(s.document.modified);
    EXPECT_EQ(s.undo_caption(), "Fill");
    // A redone group is back on the undo stack and can be undone like a new one, which also makes
    // it available to redo again before the next edit.
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"a", "b", "c", "d"}));

    s.table.edit_cell_text("q", c_label, 3);
    EXPECT_EQ(s.document.get_redo_description(), "") << "a new edit ends what could be redone";
    EXPECT_FALSE(s.document.redo_newest_group());
}

TEST_F(Undo, RecordsWithoutMarkerAreUndoneTogether)
{
    // No group is closed here, so undo finds no marker on top and runs down through both open
    // records to the bottom of the stack.
    s.table.edit_cell_text("x", c_label, 0);
    s.table.edit_cell_text("y", c_label, 1);
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(s.document.undo_size(), 0u);
}

TEST_F(Undo, NothingToUndoSaysSo)
{
    s.table.undo();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "Nothing to undo");
    EXPECT_EQ(s.ui.messages[0].icon, icon_error);
    EXPECT_FALSE(s.document.modified);
    EXPECT_TRUE(s.ui.busy_cursor_changes.empty());
}

TEST_F(Undo, AMarkerOnAMarkerNamesTheNewerCommandAndUndoesTheOlderRecords)
{
    s.table.edit_cell_text("x", c_label, 0);
    s.table.close_undo_group("Paste");
    // This marker finds no records of its own and takes the place of "Paste". A single undo then
    // restores the cell and empties the stack.
    s.table.close_undo_group("Fill");
    EXPECT_EQ(s.undo_caption(), "Fill");
    s.table.undo();
    EXPECT_EQ(s.table.get_cell_text(c_label, 0), "a");
    EXPECT_EQ(s.document.undo_size(), 0u);
}

TEST_F(Undo, TypingIntoOneCellIsOneStep)
{
    s.table.edit_cell_text("x", c_label, 3);
    s.table.close_undo_group("Paste");
    const std::vector<std::string> before = stack_texts();

    // The first call records a and the next two add nothing, since the cell already has its record
    // under the "Typing" marker on top. Undo thus goes back to a and not to "12".
    type("1", c_label, 0);
    type("12", c_label, 0);
    type("123", c_label, 0);
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"1,3 d", "[Paste]", "1,0 a", "[Typing]"}));

    s.table.undo();
    EXPECT_EQ(s.table.get_cell_text(c_label, 0), "a") << "the text from before the first keystroke";
    EXPECT_EQ(stack_texts(), before);
}

TEST_F(Undo, TheSharedEditBoxStoresIntoTheCurrentCellAsTyping)
{
    test::memory_cell_editor_box box;
    // The beeps are read from this local UI and not from the fixture's, so it has to exist before
    // the commits run.
    test::scripted_ui ui;
    // The cursor counts rows from 1 and the cell texts from 0: cursor row 2 is checked as row 1
    // below.
    s.put_cursor(c_label, 2);
    box.set_text("x");
    s.table.commit_cell_editor();
    box.set_text("xy");
    s.table.commit_cell_editor();
    EXPECT_EQ(s.table.get_cell_text(c_label, 1), "xy");
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"1,1 b", "[Typing]"})) << "one step for one cell";

    // A refused number beeps, a refused text does not; the program writing
    // the box itself stores nothing.
    s.table.refused_columns = {c_label, c_count};
    s.put_cursor(c_count, 1);
    box.set_text("12");
    s.table.commit_cell_editor();
    s.put_cursor(c_label, 1);
    box.set_text("z");
    s.table.commit_cell_editor();
    // Two commits were refused, "12" in the number column and "z" in the text column, and the
    // count of 1 belongs to the number.
    EXPECT_EQ(ui.beeps, 1);
    {
        Tscoped_flag writing(editor_updating);
        box.set_text("55");
        s.table.commit_cell_editor();
    }
    EXPECT_NE(s.table.get_cell_text(c_count, 0), "55");
    EXPECT_EQ(s.undo_caption(), "Typing");
}

TEST_F(Undo, TypingIntoTwoCellsIsTwoSteps)
{
    type("A", c_label, 0);
    type("B", c_label, 1);
    type("BB", c_label, 1);
    // The stack is "1,0 a", "[Typing]", "1,1 b", "[Typing]": moving to another cell starts a new
    // group, and "BB" joins the one of "B".
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"A", "b", "c", "d"}));
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(s.document.undo_size(), 0u);
}

TEST_F(Undo, ACommandRightAfterTypingCanBeUndoneWhole)
{
    struct Case {
        const char* name;
        int typed_col;
        std::function<void(test::edit_setup&)> command;
        std::string caption;
        std::string original;
    };
    // Each command changes or starts from the cell just typed into, where a store while typing
    // would add no record. A command must record the typed text "7" anew, or its undo would skip
    // back past it. The lambda's parameter hides the fixture's s, so the commands act on the fresh
    // setup.
    const Case cases[] = {
        {"Delete", c_label,
         [](test::edit_setup& s) {
             s.select(c_label, 1, c_label, 1);
             s.table.delete_selection();
         },
         "Delete", "a"},
        {"a pasted cell", c_label,
         [](test::edit_setup& s) {
             s.table.edit_cell_text("pasted", c_label, 0);
             s.table.close_undo_group("Paste");
         },
         "Paste", "a"},
        {"Fill Down from the typed cell", c_label,
         [](test::edit_setup& s) {
             s.select(c_label, 1, c_label, 2);
             s.table.fill_down();
         },
         "Fill", "a"},
        {"Ctrl-step of a number", c_count,
         [](test::edit_setup& s) {
             s.put_cursor(c_count, 1);
             s.table.start_cell_edit(c_count, 1, shift_ctrl, false);
         },
         "Incr/Decr", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{undo_columns, 4};
        fresh.set_column_texts(c_label, {"a", "b", "c", "d"});
        {
            // The flag has to be off again before the command runs, or its store would pass for
            // more typing.
            Tscoped_flag typing(fresh.table.typing);
            fresh.table.edit_cell_text("7", c.typed_col, 0);
        }
        fresh.document.begin_undo_group("Typing");
        c.command(fresh);
        EXPECT_EQ(fresh.undo_caption(), c.caption);

        fresh.table.undo();
        EXPECT_EQ(fresh.table.get_cell_text(c.typed_col, 0), "7") << "the typed text comes back";
        EXPECT_EQ(fresh.undo_caption(), "Typing");
        fresh.table.undo();
        EXPECT_EQ(fresh.table.get_cell_text(c.typed_col, 0), c.original);
        EXPECT_EQ(fresh.document.undo_size(), 0u);
    }
}

TEST_F(Undo, RecordingTheSelectionTakesEditableCellsOnly)
{
    s.table.lock_column = c_count;
    s.table.locks[{c_colour, 2}] = lock_not_applicable;
    // Display rows 0 and 3 trade places, so the selected rows 1 to 3, counted from 1, stand for
    // stored rows 3, 1 and 2.
    s.table.display_order[0] = 3;
    s.table.display_order[3] = 0;
    s.select(c_label, 1, c_count, 3);
    s.table.record_selection_undo("Delete");
    EXPECT_EQ(stack_texts(),
              (std::vector<std::string>{"1,3 d", "1,1 b", "1,2 c", "2,3 Red", "2,1 Red", "[Delete]"}))
        << "in display order, column by column, without the lock column and the locked cell";
    // Recording only notes the old texts; the cells are left for the command to change.
    EXPECT_TRUE(s.table.stores.empty());
}

TEST_F(Undo, UndoStoresWithoutRecording)
{
    type("x", c_label, 0);
    s.table.undo();
    EXPECT_EQ(s.document.undo_size(), 0u) << "restoring pushes nothing";
    // One store is the typed x and the other is undo putting a back.
    EXPECT_EQ(s.table.stores.size(), 2u);
}

}  // namespace
}  // namespace zk46
