/*
 * The tests drive the signal builder's model without a window: they load a list, press a button or
 * feed an editor, then compare the items as listed text. Sequences are written in the short form
 * that signal_items reads, and start loads one and sets the selection. The document supplies the
 * message names that the choices and the missing marks depend on, while the scripted ui records
 * questions and warnings and hands out prepared answers. One builder serves a whole loop of cases,
 * which therefore relies on setup to clear the modified flag and the earlier list.
 */
#include "zk46db/signal_builder.h"

#include "support/scripted_ui.h"
#include "zk46db/signal_test_items.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <functional>

namespace zk46 {
namespace {

using M = Tzk46_messages_table;
using test::listing;
using test::signal_items;

// Row 1 of the messages has no name and is skipped by the choices, so Evacuate is choice 2 after
// None and Alert. The lengths of 4200 and 5000 ms lie below and exactly on a 5 s constraint, which
// the period tests depend on.
class SignalBuilder : public ::testing::Test {
protected:
    SignalBuilder()
    {
        const std::pair<const char*, int> messages[] = {{"Alert", 4200}, {"", 0}, {"Evacuate", 5000}};
        int row = 0;
        for (const auto& [name, ms] : messages) {
            doc.messages.cell(M::name, row).text = name;
            doc.messages.cell(M::duration, row).value = ms;
            ++row;
        }
    }

    // setup has to come first because the selection is an index into the list it loads; -1 selects
    // nothing.
    void start(std::string_view items, int selection = -1)
    {
        builder.setup("Whoop", signal_items(items), &doc);
        builder.select(selection);
    }

    test::scripted_ui ui;
    Tzk46db doc;
    signal_builder_model builder;
};

TEST_F(SignalBuilder, SetUpForOneSignal)
{
    const Tsignal_items row = signal_items("R2 Alert/1 E");
    builder.setup("Whoop", row, &doc);
    EXPECT_EQ(builder.caption(), "Signal Builder - Whoop");
    EXPECT_EQ(builder.message_choices(), (std::vector<std::string>{"None", "Alert", "Evacuate"}));
    EXPECT_EQ(listing(builder.items()), listing(row));
    EXPECT_NE(builder.items()[0].get(), row[0].get()) << "the builder edits clones";
    EXPECT_EQ(builder.selected(), -1);
    EXPECT_EQ(builder.panel(), builder_panel::none);
    EXPECT_FALSE(builder.modified());

    builder.setup("", {}, &doc);
    EXPECT_EQ(builder.caption(), "Signal Builder");
    EXPECT_EQ(builder.item_count(), 0);
}

// The buttons on a list, with a selection (-1: none).
struct edit_case {
    std::string_view name;
    std::string_view items;
    int selection;
    void (signal_builder_model::*press)();
    std::string_view expected;
    int selected_after;
};

using B = signal_builder_model;

// The last number is where the selection goes. A new segment becomes the selected item: inserting
// at 0 in "A/1" gives "-/0 A/1" with 0 selected. An inserted repeat begin or end leaves the
// selection on the item it pushed down: "A/1 B/1" with 1 selected becomes "A/1 R B/1" with 2.
// Inserting an end moves the close forward, so "R A/1 B/1 E" loses its last end and B/1 falls
// outside the repeat.
const edit_case edit_cases[] = {
    {"add repeat begin to an empty list", "", -1, &B::add_repeat_begin, "R", -1},
    {"add repeat begin after a repeat begin goes inside", "R", -1, &B::add_repeat_begin, "R R", -1},
    {"add segment after a segment in a body", "R A/1", -1, &B::add_segment, "R A/1 -/0", 2},
    {"add repeat end closes the body", "R A/1", -1, &B::add_repeat_end, "R A/1 E", -1},
    {"add repeat end after a nested begin", "R R", -1, &B::add_repeat_end, "R R E", -1},
    {"add repeat end at the top does nothing", "R A/1 E", -1, &B::add_repeat_end, "R A/1 E", -1},
    {"add repeat end after a begin at the top does nothing", "R", -1, &B::add_repeat_end, "R", -1},
    {"add repeat end to an empty list does nothing", "", -1, &B::add_repeat_end, "", -1},
    {"insert segment without a selection does nothing", "A/1", -1, &B::insert_segment, "A/1", -1},
    {"insert segment at the start", "A/1", 0, &B::insert_segment, "-/0 A/1", 0},
    {"insert segment after a begin goes inside", "R A/1 E", 1, &B::insert_segment, "R -/0 A/1 E", 1},
    {"insert repeat begin deepens everything after it", "A/1 B/1", 1, &B::insert_repeat_begin, "A/1 R B/1", 2},
    {"insert repeat begin without a selection does nothing", "A/1", -1, &B::insert_repeat_begin, "A/1", -1},
    {"insert repeat end takes the place of the closing end", "R A/1 B/1 E", 2, &B::insert_repeat_end, "R A/1 E B/1",
     3},
    {"insert repeat end after a top-level item does nothing", "A/1 B/1", 1, &B::insert_repeat_end, "A/1 B/1", 1},
    {"insert repeat end without a selection does nothing", "R A/1 E", -1, &B::insert_repeat_end, "R A/1 E", -1},
    {"delete a repeat begin lifts its body", "R2 A/1 E", 0, &B::delete_selected, "A/1", 0},
    {"delete a nested begin", "R A/1 R2 B/1 E C/1 E", 2, &B::delete_selected, "R A/1 B/1 C/1 E", 2},
    {"delete a repeat end deepens what follows", "R A/1 E B/1", 2, &B::delete_selected, "R A/1 B/1", 2},
    {"delete the last item selects the one before", "A/1 B/1", 1, &B::delete_selected, "A/1", 0},
    {"delete the only item leaves no selection", "A/1", 0, &B::delete_selected, "", -1},
    {"delete without a selection does nothing", "A/1", -1, &B::delete_selected, "A/1", -1},
    {"delete all", "R A/1 E", 1, &B::delete_all, "", -1},
};

// Both sides are listed with their indentation, so an item at a wrong level fails even when the
// order is right. The modified flag must be set exactly when the list changed, so a button that
// does nothing must not set it.
TEST_F(SignalBuilder, ButtonsEditTheListWithTheLevelRules)
{
    for (const edit_case& c : edit_cases) {
        SCOPED_TRACE(c.name);
        start(c.items, c.selection);
        (builder.*c.press)();
        // Levels as the short form gives them, except where an edit leaves
        // an item deeper than its repeats: those are compared as listed.
        EXPECT_EQ(listing(builder.items()), listing(c.expected));
        EXPECT_EQ(builder.selected(), c.selected_after);
        EXPECT_EQ(builder.modified(), listing(c.items) != listing(c.expected));
    }
}

// Repeats nested as deep as a file can hold, and an edit that would go one deeper.
TEST_F(SignalBuilder, RefusesToNestRepeatsDeeperThanAFileHolds)
{
    const auto repeated = [](std::string_view word, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            (text += word) += ' ';
        return text;
    };
    const int deepest = max_repeat_nesting;
    // The begins take indexes 0 to deepest - 1, so index deepest is the segment here and the first
    // end in the delete case.
    const std::string full = repeated("R", deepest) + "A/1 " + repeated("E", deepest);
    struct nesting_case {
        std::string_view name;
        std::string items;
        int selection;
        void (signal_builder_model::*press)();
        bool refused;
    };
    // With a limit of 3 the delete case is "R R R E R A/1 E E E": once the item at index 3 is
    // gone, the next R opens a fourth level, so even a delete can break the limit. The accepted
    // cases show that depth counts rather than the number of repeats, and that the limit itself is
    // allowed.
    const nesting_case cases[] = {
        {"add inside the innermost", repeated("R", deepest), -1, &B::add_repeat_begin, true},
        {"insert around the innermost body", full, deepest, &B::insert_repeat_begin, true},
        {"delete an end so that the next repeat opens inside",
         repeated("R", deepest) + "E R A/1 " + repeated("E", deepest), deepest, &B::delete_selected, true},
        {"add after the nesting closed", full, -1, &B::add_repeat_begin, false},
        {"insert one level short of the limit", repeated("R", deepest - 1) + "A/1", 0, &B::insert_repeat_begin,
         false},
    };
    for (const nesting_case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.items, c.selection);
        ui.messages.clear();
        (builder.*c.press)();
        // A refusal is complete: list, selection and flag stay as they were, and a single message
        // names the limit.
        if (c.refused) {
            EXPECT_EQ(listing(builder.items()), listing(c.items));
            EXPECT_EQ(builder.selected(), c.selection);
            EXPECT_FALSE(builder.modified());
            EXPECT_EQ(ui.message_texts(),
                      std::vector<std::string>{"Repeats cannot be nested more than " + std::to_string(deepest) +
                                               " deep"});
        } else {
            EXPECT_TRUE(builder.modified());
            EXPECT_LE(repeat_nesting(builder.items()), deepest);
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// The expected text is written out, so the levels are checked without the short form computing
// them as well. In the second list the end closes the inner repeat and is indented like it, while
// the outer repeat stays open.
TEST_F(SignalBuilder, LevelsOfTheItemsBuiltOneByOne)
{
    start("");
    builder.add_repeat_begin();
    builder.add_segment();
    builder.add_repeat_end();
    EXPECT_EQ(listing(builder.items()), "REPEAT FOREVER\n        MSG: None, PERIOD: 0 ms\nREPEAT END\n");

    start("");
    builder.add_repeat_begin();
    builder.add_repeat_begin();
    builder.add_repeat_end();
    EXPECT_EQ(listing(builder.items()), "REPEAT FOREVER\n        REPEAT FOREVER\n        REPEAT END\n");
}

TEST_F(SignalBuilder, DeleteShowsTheEditorOfTheItemNowSelected)
{
    // Deleting A/1 moves the repeat to index 0, which stays selected. The index is the same but
    // the item is of another kind, so the panel and its text have to be filled again.
    start("A/1 R3 E", 0);
    EXPECT_EQ(builder.panel(), builder_panel::segment);
    builder.delete_selected();
    EXPECT_EQ(builder.panel(), builder_panel::repeat);
    EXPECT_EQ(builder.repeat_count_text(), "3");
    builder.delete_all();
    EXPECT_EQ(builder.panel(), builder_panel::repeat) << "Delete All leaves the editors";
}

TEST_F(SignalBuilder, SelectingFillsTheEditors)
{
    start("R7 Alert/900/5,10 E R evacuate/1 Gone/2 -/3", 0);
    EXPECT_EQ(builder.panel(), builder_panel::repeat);
    EXPECT_EQ(builder.repeat_count_text(), "7");
    EXPECT_FALSE(builder.repeat_forever());
    EXPECT_TRUE(builder.repeat_count_enabled());

    builder.select(1);
    EXPECT_EQ(builder.panel(), builder_panel::segment);
    EXPECT_EQ(builder.segment_message_index(), 1);
    EXPECT_EQ(builder.segment_period_text(), "900");
    EXPECT_EQ(builder.segment_constraints_text(), "5,10");
    EXPECT_EQ(builder.error_text(), "");

    builder.select(3);
    EXPECT_TRUE(builder.repeat_forever());
    EXPECT_FALSE(builder.repeat_count_enabled());

    builder.select(4);
    EXPECT_EQ(builder.segment_message_index(), 2) << "found ignoring case";
    builder.select(5);
    EXPECT_EQ(builder.segment_message_index(), -1);
    EXPECT_EQ(builder.error_text(), "ERROR - Selected message is invalid");
    builder.select(6);
    EXPECT_EQ(builder.segment_message_index(), 0);
    // A repeat end has nothing to edit, so it shows no panel.
    builder.select(2);
    EXPECT_EQ(builder.panel(), builder_panel::none);
    EXPECT_EQ(builder.error_text(), "");
}

TEST_F(SignalBuilder, MissingMessagesAreMarked)
{
    // Names are looked up ignoring case, so alert is found. The lower-case none passes as silence,
    // and repeat items name no message, so they are not marked either.
    start("alert/1 Gone/1 none/1 R E");
    const bool missing[] = {false, true, false, false, false};
    for (int i = 0; i < builder.item_count(); ++i)
        EXPECT_EQ(builder.is_missing(i), missing[i]) << i;
}

TEST_F(SignalBuilder, RepeatEditorSetsTheCount)
{
    struct repeat_case {
        std::string_view name;
        bool endless;
        std::string_view typed;
        std::string_view item;
        // The text the count field must be changed to, or nothing if what was typed may stay.
        std::optional<std::string> shown;
    };
    // Counts above 65535 are cut to 65535 and the field is corrected, even for a number too large
    // for 64 bits. Empty text counts as 0 but is left as typed, and with forever chosen the typed
    // count has no effect.
    const repeat_case cases[] = {
        {"a count", false, "12", "REPEAT 12 TIMES\n", std::nullopt},
        {"beyond the range", false, "70000", "REPEAT 65535 TIMES\n", "65535"},
        {"far beyond", false, "99999999999999999999", "REPEAT 65535 TIMES\n", "65535"},
        {"not a number", false, "", "REPEAT 0 TIMES\n", std::nullopt},
        {"forever", true, "12", "REPEAT FOREVER\n", std::nullopt},
    };
    for (const repeat_case& c : cases) {
        SCOPED_TRACE(c.name);
        start("R3", 0);
        EXPECT_EQ(builder.repeat_changed(c.endless, c.typed), c.shown);
        EXPECT_EQ(listing(builder.items()), c.item);
        EXPECT_EQ(builder.repeat_count_enabled(), !c.endless);
        EXPECT_TRUE(builder.modified());
    }
    start("A/1", 0);
    EXPECT_EQ(builder.repeat_changed(false, "5"), std::nullopt);
    EXPECT_FALSE(builder.modified()) << "the selection is no repeat";
}

TEST_F(SignalBuilder, ChoosingAMessageSetsThePeriodFromItsLengthAndTheConstraints)
{
    struct message_case {
        std::string_view name;
        std::string_view constraints;
        int message;
        std::optional<std::string> period;
    };
    // Choice 1 lasts 4200 ms and choice 2 lasts 5000 ms; constraints are in seconds. The period
    // becomes the smallest constraint strictly above the length, whatever their order: 4200 with
    // 5,10 gives 5000, but 5000 with 10,5 gives 10000. With none above it, the length itself is
    // the period.
    const message_case cases[] = {
        {"the next constraint", "5,10", 1, "5000"},
        {"no constraints", "", 1, "4200"},
        {"a length equal to a constraint takes the next", "10,5", 2, "10000"},
        {"longer than every constraint", "1,2", 2, "5000"},
        {"silence keeps the period", "5", 0, std::nullopt},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        start("-/300", 0);
        // The constraints go into the segment first, with silence still chosen, so that the next
        // call differs from it in the message alone.
        builder.segment_changed(segment_control::constraints, 0, "300", c.constraints);
        EXPECT_EQ(builder.segment_changed(segment_control::message, c.message, "300", c.constraints), c.period);
        const auto& segment = *as_segment(builder.items()[0].get());
        EXPECT_EQ(segment.message, builder.message_choices()[static_cast<std::size_t>(c.message)]);
        EXPECT_EQ(std::to_string(segment.period), c.period.value_or("300"));
        EXPECT_EQ(builder.segment_period_text(), c.period.value_or("300"));
    }
}

TEST_F(SignalBuilder, SegmentEditorKeepsTheMessageWhenOnlyThePeriodChanges)
{
    // Choice -1 means that no listed message is picked. The name Gone has to survive that, or
    // editing a period would lose a message the table lacks.
    start("Gone/1", 0);
    EXPECT_EQ(builder.segment_changed(segment_control::period, -1, "2500", ""), std::nullopt);
    EXPECT_EQ(listing(builder.items()), "MSG: Gone, PERIOD: 2500 ms\n");
    EXPECT_EQ(builder.error_text(), "ERROR - Selected message is invalid");
    EXPECT_TRUE(builder.modified());

    EXPECT_EQ(builder.segment_changed(segment_control::period, -1, "3000000000", ""), "2147483647");
    // A period that is no number becomes 0. The empty, non-numeric, too large and negative
    // constraints are dropped, and 9, 3 and 4 are stored in rising order.
    EXPECT_EQ(builder.segment_changed(segment_control::constraints, -1, "x", "9,,x,3,99999999999,-2,4"), std::nullopt);
    EXPECT_EQ(listing(builder.items()), "MSG: Gone, PERIOD: 0 ms [3,4,9]\n");

    // Alert lasts 4200 ms, so 3 s and 4 s are too short and 9 s is taken.
    EXPECT_EQ(builder.segment_changed(segment_control::message, 1, "0", "3,4,9"), "9000");
    EXPECT_EQ(builder.error_text(), "");
    start("R E", 0);
    EXPECT_EQ(builder.segment_changed(segment_control::period, 0, "5", ""), std::nullopt);
    EXPECT_FALSE(builder.modified()) << "the selection is no segment";
}

TEST_F(SignalBuilder, ConstraintsTakeDigitsCommasAndBackspaceOnly)
{
    for (const char key : std::string_view("0189,\b"))
        EXPECT_TRUE(signal_builder_model::constraints_key_allowed(key)) << key;
    for (const char key : std::string_view("a-. ;"))
        EXPECT_FALSE(signal_builder_model::constraints_key_allowed(key)) << key;
}

TEST_F(SignalBuilder, ClosingAsksToKeepChanges)
{
    struct close_case {
        std::string_view name;
        bool edit;
        bool ok;
        int answer;
        bool closes;
        bool modified_after;
        std::size_t questions;
    };
    // Answers count the buttons from 0: Yes, No, Cancel. Once the builder closes, the modified
    // flag tells whether the changes are kept, so No has to clear it while OK and Yes leave it
    // set. OK also spares the question.
    const close_case cases[] = {
        {"nothing changed", false, false, 0, true, false, 0},
        {"OK after an edit", true, true, 0, true, true, 0},
        {"Yes keeps the changes", true, false, 0, true, true, 1},
        {"No drops them", true, false, 1, true, false, 1},
        {"Cancel stays open", true, false, 2, false, true, 1},
    };
    for (const close_case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        start("");
        if (c.edit)
            builder.add_segment();
        if (c.ok)
            builder.press_ok();
        if (c.questions > 0)
            ui.answer(c.answer);
        EXPECT_EQ(builder.close_query(), c.closes);
        EXPECT_EQ(builder.modified(), c.modified_after);
        ASSERT_EQ(ui.messages.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(ui.messages[0].text, "Keep Changes?");
            EXPECT_EQ(ui.messages[0].buttons, "Yes|No|Cancel");
        }
    }
}

TEST_F(SignalBuilder, StoresClonesIntoTheRow)
{
    // Deleting A/1 leaves "R2 E", which must replace the row's B/1 rather than be added to it.
    start("R2 A/1 E", 1);
    builder.delete_selected();
    Tsignal_items row = signal_items("B/1");
    builder.store_items(row);
    EXPECT_EQ(listing(row), listing("R2 E"));
    EXPECT_NE(row[0].get(), builder.items()[0].get());
}

}  // namespace
}  // namespace zk46
