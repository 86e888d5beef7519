/*
 * A signal's sequence of repeats and segments is followed here along the ways it can take:
 * configuration JSON, clipboard, undo, comparison, the configuration check, playback and the
 * builder. Sequences start as short text and are compared as listed text, or through items_to_text
 * where the exact fields matter. The base fixture holds one document and clears the shared results
 * list, and the playback fixture adds two tiny recordings and an audio output that keeps what it
 * is given. Audio and builder are installed globally, so whoever installs one has to take it out
 * before its objects end.
 */
#include "zk46db/signals_table.h"
#include "util/scoped_flag.h"

#include "platform/audio.h"
#include "platform/byte_stream.h"
#include "support/memory_clipboard.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "table/json.h"
#include "util/results.h"
#include "zk46db/audio_player.h"
#include "zk46db/signal_builder.h"
#include "zk46db/signal_test_items.h"
#include "zk46db/wave_format.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <functional>

namespace zk46 {
namespace {

using S = Tzk46_signals_table;
using M = Tzk46_messages_table;
using test::listing;
using test::signal_items;

std::string compact(const json_value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

json_document parsed(std::string_view text)
{
    json_document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// This is a view of the same memory, not a copy, so the text has to outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class SignalsTable : public ::testing::Test {
protected:
    // The results list is shared beyond one test, so lines left by an earlier one are dropped
    // first.
    SignalsTable() { results_clear(); }

    void name_signal(int row, const std::string& name) { doc.signals.cell(S::name, row).text = name; }

    test::scripted_ui ui;
    Tzk46db doc;
    // Refers into doc and must stay declared after it, since members are initialised in the order
    // of their declaration.
    S& signals = doc.signals;
};

// The two JSON forms of a row, written and read back.

struct json_case {
    std::string_view name;
    std::string_view items;
    std::string_view sequence;
    // Constraints are filed under the position of their segment in the flat list, where begins and
    // ends count too: in "R3 A/1000 E -/500/5" the silence is item 3, hence the key "3".
    std::string_view constraints;
};

const json_case json_cases[] = {
    {"counted repeat then silence", "R3 A/1000 E -/500", R"([{"R3":[{"MSG A":1000}]},{"":500}])", "{}"},
    {"constraint on the last segment", "R3 A/1000 E -/500/5", R"([{"R3":[{"MSG A":1000}]},{"":500}])",
     R"({"3":[5]})"},
    {"nested repeats", "R2 A/100 R B/200/5,10 E E -/0", R"([{"R2":[{"MSG A":100},{"R":[{"MSG B":200}]}]},{"":0}])",
     R"({"3":[5,10]})"},
    {"endless repeat with an empty body", "A/1 R E", R"([{"MSG A":1},{"R":[]}])", "{}"},
    {"repeat of 0 times", "R0 Fire/7 E", R"([{"R0":[{"MSG Fire":7}]}])", "{}"},
    {"no items", "", "null", "{}"},
};

TEST_F(SignalsTable, SequenceFormsRoundTrip)
{
    for (const json_case& c : json_cases) {
        SCOPED_TRACE(c.name);
        const std::string expected_listing = listing(c.items);
        signals.items(4) = signal_items(c.items);
        name_signal(4, "Whoop");

        json_document out(rapidjson::kObjectType);
        signals.write_json_row(out, out.GetAllocator(), 4);
        EXPECT_EQ(compact(out["Sequence"]), c.sequence);
        EXPECT_EQ(compact(out["PeriodConstraints"]), c.constraints);

        Tzk46db other;
        // The items land in row 4 although the position passed is 0, because the number stored in
        // the JSON row decides.
        other.signals.read_json_row(out, 0);
        EXPECT_EQ(listing(other.signals.items(4)), expected_listing);
        EXPECT_EQ(other.signals.cell(S::name, 4).text, "Whoop");
    }
}

struct read_case {
    std::string_view name;
    std::string_view row;
    std::string_view expected;
};

TEST_F(SignalsTable, ReadsWhatTheFileSaysTheWayThePanelDoes)
{
    // In the constraints case the flat list is begin 0, segment 1, end 2. The keys "0" and "2"
    // name repeat items, "9" lies past the end and "x" is no number, so just "1" applies, and its
    // values keep their order 4,2. The large count shows that a file may hold more than the 65535
    // the repeat editor allows.
    const read_case cases[] = {
        {"a name without MSG is silence", R"({"Number":2,"Sequence":[{"X":5},{"MSG ":6}]})",
         "MSG: None, PERIOD: 5 ms\nMSG: None, PERIOD: 6 ms\n"},
        {"other elements are passed over", R"({"Number":2,"Sequence":[1,"x",{},null,{"MSG A":2}]})",
         "MSG: A, PERIOD: 2 ms\n"},
        {"constraints that name no segment are passed over",
         R"({"Number":2,"Sequence":[{"R":[{"MSG A":2}]}],"PeriodConstraints":{"0":[1],"1":[4,2],"2":[3],"9":[8],"x":[7]}})",
         "REPEAT FOREVER\n        MSG: A, PERIOD: 2 ms [4,2]\nREPEAT END\n"},
        {"a counted repeat as large as a count can be", R"({"Number":2,"Sequence":[{"R4294967295":[]}]})",
         "REPEAT 4294967295 TIMES\nREPEAT END\n"},
        {"null leaves no items", R"({"Number":2,"Name":"x","Sequence":null})", ""},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row starts out filled so that reading has to replace its items; with null it must
        // end up empty rather than keep the old ones.
        signals.items(1) = signal_items("A/1 B/2");
        const json_document row = parsed(c.row);
        signals.read_json_row(row, 0);
        EXPECT_EQ(listing(signals.items(1)), c.expected);
    }
}

TEST_F(SignalsTable, RefusesASequenceItCannotReadNamingTheSignal)
{
    // Periods have to fit a signed 32-bit number, so 4294967295 is refused here although it is
    // accepted as a repeat count. A count is refused from 4294967296 on. Count errors concern the
    // text after the "R" of a key, while period errors concern the value.
    const read_case cases[] = {
        {"negative period", R"({"Sequence":[{"MSG A":-1}]})", "expected a period of 0 ms or more"},
        {"period beyond 32 bits", R"({"Sequence":[{"MSG A":4294967295}]})", "expected a whole number"},
        {"period as text", R"({"Sequence":[{"MSG A":"5"}]})", "expected a whole number"},
        {"count that is no number", R"({"Sequence":[{"R2x":[]}]})", "expected \"R\" followed by a repeat count"},
        {"negative count", R"({"Sequence":[{"R-2":[]}]})", "expected \"R\" followed by a repeat count"},
        {"count beyond 32 bits", R"({"Sequence":[{"R4294967296":[]}]})", "expected \"R\" followed by a repeat count"},
        {"repeat body that is no list", R"({"Sequence":[{"R2":{}}]})", "expected a list"},
        {"a repeat object in place of the list", R"({"Sequence":{"R2":[]}})", "expected a list"},
        {"negative constraint", R"({"Sequence":[{"MSG A":1}],"PeriodConstraints":{"0":[-5]}})",
         "expected period constraints of 0 s or more"},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        json_document row = parsed(c.row);
        // Number 3 means row 2, and the name is needed for the error text.
        row.AddMember("Number", 3, row.GetAllocator());
        row.AddMember("Name", "Whoop", row.GetAllocator());
        signals.items(2) = signal_items("A/1");
        try {
            signals.read_json_row(row, 0);
            ADD_FAILURE() << "read";
        } catch (const JsonAssertException& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.expected) + " in the sequence of signal 'Whoop'");
        }
        // A failed read empties the row instead of keeping the old A/1, so a sequence from before
        // cannot pass for one from the file. A failed paste, in contrast, keeps the row.
        EXPECT_TRUE(signals.items(2).empty());
    }
}

TEST_F(SignalsTable, DocumentKeepsSequencesThroughItsJsonAndReportsABadOne)
{
    signals.items(0) = signal_items("R2 A/100/3 E");
    name_signal(0, "Whoop");
    // A row whose sequence is its only content is still written.
    signals.items(5) = signal_items("-/40");
    name_signal(9, "Tone");
    memory_stream out;
    doc.write_config_json(out, "/data/panel.zk46");

    Tzk46db copy;
    memory_stream in(out.view());
    ASSERT_TRUE(copy.read_config_json(in, static_cast<std::int64_t>(out.size())));
    EXPECT_EQ(listing(copy.signals.items(0)), listing("R2 A/100/3 E"));
    EXPECT_EQ(listing(copy.signals.items(5)), listing("-/40"));
    // Rows go back to their own numbers, named or not.
    EXPECT_EQ(copy.signals.cell(S::name, 9).text, "Tone");
    EXPECT_EQ(copy.signals.value(S::number, 9), 10);
    EXPECT_EQ(results_lines(), std::vector<std::string>{});

    std::string text(out.view());
    const std::size_t period = text.find("\"MSG A\": 100");
    ASSERT_NE(period, std::string::npos);
    // The 12 characters found become 13, so the size given to the reader below is taken from the
    // changed text.
    text.replace(period, 12, "\"MSG A\": -100");
    Tzk46db damaged;
    memory_stream damaged_in(text);
    damaged.read_config_json(damaged_in, static_cast<std::int64_t>(text.size()));
    // One bad sequence costs its row the items but does not stop later rows from being read. The
    // report counts entries from 1, so row 0 is entry 1.
    EXPECT_TRUE(damaged.signals.items(0).empty());
    EXPECT_EQ(listing(damaged.signals.items(5)), listing("-/40"));
    ASSERT_FALSE(results_lines().empty());
    EXPECT_EQ(results_lines()[0],
              "Table Signals, entry 1 not read (expected a period of 0 ms or more in the sequence of signal 'Whoop')");
}

// The Edit cell on the clipboard.

TEST_F(SignalsTable, CopiesTheSequenceAsIndentedJsonText)
{
    // The copied text holds the sequence and its constraints but neither the signal's name nor its
    // number, so it can be pasted into another row without renaming it.
    signals.items(3) = signal_items("R3 A/1000 E -/500/5,10");
    const Tclipboard_cell item = signals.copy_cell(S::edit_action, 3);
    EXPECT_EQ(item.type, Eclipboard_type::sequence);
    EXPECT_EQ(std::string(item.bytes.begin(), item.bytes.end()),
              "{\n"
              "\t\"Sequence\": [{\n"
              "\t\t\t\"R3\": [{\n"
              "\t\t\t\t\t\"MSG A\": 1000\n"
              "\t\t\t\t}]\n"
              "\t\t}, {\n"
              "\t\t\t\"\": 500\n"
              "\t\t}],\n"
              "\t\"PeriodConstraints\": {\n"
              "\t\t\"3\": [5, 10]\n"
              "\t}\n"
              "}");

    const Tclipboard_cell empty = signals.copy_cell(S::edit_action, 4);
    EXPECT_EQ(std::string(empty.bytes.begin(), empty.bytes.end()),
              "{\n\t\"Sequence\": null,\n\t\"PeriodConstraints\": {}\n}");
}

TEST_F(SignalsTable, PastesASequenceIntoTheEditCellOfAnyColumnsRow)
{
    signals.items(3) = signal_items("R3 A/1000 E -/500/5,10");
    const Tclipboard_cell item = signals.copy_cell(S::edit_action, 3);
    // A sequence is steered to the Edit column even when the cursor stands on the name, while text
    // stays in the column where it was pasted. The name column itself does not take sequences.
    EXPECT_EQ(signals.get_paste_column(Eclipboard_type::sequence, S::name), S::edit_action);
    EXPECT_EQ(signals.get_paste_column(Eclipboard_type::text, S::name), S::name);
    EXPECT_TRUE(signals.accepts_clipboard_format(S::edit_action, Eclipboard_type::sequence));
    EXPECT_FALSE(signals.accepts_clipboard_format(S::edit_action, Eclipboard_type::text));
    EXPECT_FALSE(signals.accepts_clipboard_format(S::name, Eclipboard_type::sequence));

    doc.modified = false;
    ASSERT_TRUE(signals.paste_cell(S::edit_action, 9, Eclipboard_type::sequence, item.bytes));
    EXPECT_EQ(listing(signals.items(9)), listing("R3 A/1000 E -/500/5,10"));
    EXPECT_TRUE(doc.modified);
}

TEST_F(SignalsTable, APasteItCannotReadLeavesTheRowAsItWas)
{
    // These are broken JSON or JSON that is no object. They make the paste return false, without
    // an exception.
    const std::string_view not_an_object[] = {"", "[1]", "{\"Sequence\": [", "null", "\"text\""};
    signals.items(2) = signal_items("A/1");
    name_signal(2, "Whoop");
    doc.modified = false;
    for (const std::string_view text : not_an_object) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(signals.paste_cell(S::edit_action, 2, Eclipboard_type::sequence, bytes_of(text)));
    }
    // An object with an unreadable sequence throws instead, and the message names the signal. The
    // sequence has to be read completely before the row is touched, or A/1 would be lost on the
    // way to the error.
    try {
        signals.paste_cell(S::edit_action, 2, Eclipboard_type::sequence,
                           bytes_of(R"({"Sequence":[{"MSG B":-20}],"PeriodConstraints":{}})"));
        ADD_FAILURE() << "pasted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The sequence was not pasted into signal 'Whoop' (expected a period of 0 ms or more)");
    }
    EXPECT_EQ(listing(signals.items(2)), listing("A/1"));
    EXPECT_FALSE(doc.modified);
}

TEST_F(SignalsTable, ClearingTheEditCellEmptiesTheSequence)
{
    signals.items(6) = signal_items("A/1");
    doc.modified = false;
    signals.clear_cell(S::edit_action, 7);
    EXPECT_FALSE(doc.modified) << "an empty sequence stays as it was";
    signals.clear_cell(S::edit_action, 6);
    EXPECT_TRUE(signals.items(6).empty());
    EXPECT_TRUE(doc.modified);
}

// Undo of the Edit cell: a paste or a Delete there is one step that brings
// the sequence back as it was, levels, counts and constraints included.

TEST_F(SignalsTable, EveryItemFieldSurvivesTheCarriedText)
{
    Tsignal_items odd = signal_items("R A/1 E E R7 -/0/3,1");
    // Levels a file could not say, and a message no line-based text could hold.
    odd[2]->level = 4;
    // The message contains a line break and words much like the records in the damaged list below.
    // The reader must take them as part of the name and not as a further item.
    as_segment(odd[1].get())->message = "Line 1\nB 0 1 2 ";
    const Tsignal_items lists[] = {
        signal_items(""),
        signal_items("R3 A/1000 E -/500/5,10"),
        signal_items("R0 R Fire/4294967295 E E"),
        std::move(odd),
    };
    for (const Tsignal_items& list : lists) {
        const std::string text = items_to_text(list);
        SCOPED_TRACE(text);
        const Tsignal_items back = items_from_text(text);
        EXPECT_EQ(listing(back), listing(list));
        // Writing again what was read has to give the same text, so a field that the text carries
        // must survive even where the listing would not show it.
        EXPECT_EQ(items_to_text(back), text);
    }
    const std::string_view damaged[] = {"X 0 ", "B 0 1 ", "S 0 5 1 7 ", "S 0 5 0 9 abc", "E x ", "E 0"};
    for (const std::string_view text : damaged) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)items_from_text(text), Exception);
    }
}

TEST_F(SignalsTable, UndoBringsBackASequencePastedOverOrCleared)
{
    test::memory_clipboard clipboard;
    test::memory_window window;
    test::memory_grid grid;
    doc.window = &window;
    // The display order has to exist before its rows can be counted for the grid. The grid gets
    // one row more, for the fixed heading.
    signals.rebuild_display_order(true);
    grid.set_row_count(signals.get_display_row_count() + 1);
    grid.set_col_count(S::column_total);
    grid.set_fixed_rows(1);
    grid.set_fixed_cols(1);
    signals.set_grid(&grid);
    // Moves the cursor and selects that single cell. The heading takes grid row 0, so row 5 of the
    // table is grid row 6.
    const auto select = [&](int col, int row) {
        grid.set_col(col);
        grid.set_row(row + 1);
        grid.set_selection({col, row + 1, col, row + 1});
    };

    signals.items(3) = signal_items("R3 A/1000 E -/500/5,10");
    name_signal(3, "Source");
    // An unmatched end: the file form could not bring it back.
    signals.items(5) = signal_items("R2 B/7/1 E E");
    name_signal(5, "Whoop");
    // The undo text is used for the comparison because it also keeps the unmatched end and the
    // constraint.
    const std::string before = items_to_text(signals.items(5));

    select(S::edit_action, 3);
    signals.copy_selection(false);
    select(S::edit_action, 5);
    signals.paste();
    EXPECT_EQ(listing(signals.items(5)), listing("R3 A/1000 E -/500/5,10"));
    // Cleared so that the undo has to set the flag itself: bringing a sequence back is a change to
    // the document too.
    doc.modified = false;
    signals.undo();
    EXPECT_EQ(items_to_text(signals.items(5)), before);
    EXPECT_TRUE(doc.modified);

    doc.modified = false;
    signals.delete_selection();
    EXPECT_TRUE(signals.items(5).empty());
    EXPECT_TRUE(doc.modified);
    doc.modified = false;
    signals.undo();
    EXPECT_EQ(items_to_text(signals.items(5)), before);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(listing(signals.items(3)), listing("R3 A/1000 E -/500/5,10"));
    // The grid is a local variable and ends before the fixture's document, so the table has to let
    // go of it first.
    signals.set_grid(nullptr);
}

// File > Compare.

TEST_F(SignalsTable, CompareNamesASignalWhoseSequenceChanged)
{
    struct compare_case {
        std::string_view name;
        std::string_view older;
        std::string_view newer;
        std::vector<std::string> lines;
    };
    // The printed items leave constraints out. A change from 5 to 6 is therefore reported with the
    // same text on both sides, which still tells the user that this signal differs. Items are
    // joined with "; " to keep a sequence on one line.
    const compare_case cases[] = {
        {"same sequence", "R2 A/1 E", "R2 A/1 E", {}},
        {"another count", "R2 A/1 E", "R3 A/1 E",
         {"Whoop: Action 1 was \"REPEAT 2 TIMES; MSG: A, PERIOD: 1 ms; REPEAT END\" now \"REPEAT 3 TIMES; MSG: "
          "A, PERIOD: 1 ms; REPEAT END\""}},
        {"only a constraint", "A/1/5", "A/1/6",
         {"Whoop: Action 1 was \"MSG: A, PERIOD: 1 ms\" now \"MSG: A, PERIOD: 1 ms\""}},
        {"a sequence added", "", "-/40", {"Whoop: Action 1 was \"\" now \"MSG: None, PERIOD: 40 ms\""}},
    };
    for (const compare_case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db older;
        older.signals.cell(S::name, 4).text = "Whoop";
        older.signals.items(4) = signal_items(c.older);
        name_signal(4, "Whoop");
        signals.items(4) = signal_items(c.newer);
        results_clear();
        signals.compare_with(older.signals);
        // The heading and the closing blank line appear even when no signal differs.
        std::vector<std::string> expected{"---------------Signals Table---------------"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.emplace_back();
        EXPECT_EQ(results_lines(), expected);
    }
}

// Nesting: whatever the program lets a sequence hold, its file reads back.

Tsignal_items nested_items(int depth)
{
    // A depth of 2 gives "R2 R2 A/5/1,2 E E". The innermost segment has constraints so that its
    // position in the flat list is tested at full depth too.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "R2 ";
    text += "A/5/1,2";
    for (int i = 0; i < depth; ++i)
        text += " E";
    return signal_items(text);
}

TEST_F(SignalsTable, TheDeepestSequenceAllowedReadsBackFromTheFile)
{
    signals.items(0) = nested_items(max_repeat_nesting);
    name_signal(0, "Deep");
    memory_stream out;
    doc.write_config_json(out, "/data/panel.zk46");
    Tzk46db copy;
    memory_stream in(out.view());
    ASSERT_TRUE(copy.read_config_json(in, static_cast<std::int64_t>(out.size())));
    EXPECT_EQ(items_to_text(copy.signals.items(0)), items_to_text(signals.items(0)));
    EXPECT_EQ(results_lines(), std::vector<std::string>{});

    const Tclipboard_cell item = signals.copy_cell(S::edit_action, 0);
    ASSERT_TRUE(signals.paste_cell(S::edit_action, 1, Eclipboard_type::sequence, item.bytes));
    EXPECT_EQ(items_to_text(signals.items(1)), items_to_text(signals.items(0)));
}

TEST_F(SignalsTable, APasteNestedDeeperThanAllowedIsRefused)
{
    // Assigning to the row directly applies no limit, and copying does not refuse either, so the
    // clipboard really holds one level too many and the refusal has to come from the paste.
    signals.items(0) = nested_items(max_repeat_nesting + 1);
    const Tclipboard_cell item = signals.copy_cell(S::edit_action, 0);
    signals.items(2) = signal_items("A/1");
    name_signal(2, "Whoop");
    doc.modified = false;
    try {
        signals.paste_cell(S::edit_action, 2, Eclipboard_type::sequence, item.bytes);
        ADD_FAILURE() << "pasted";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "The sequence was not pasted into signal 'Whoop' (its repeats nest more than " +
                                             std::to_string(max_repeat_nesting) + " deep)");
    }
    EXPECT_EQ(listing(signals.items(2)), listing("A/1"));
    EXPECT_FALSE(doc.modified);
}

// Cell rules.

TEST_F(SignalsTable, NameAndSequenceGoTogether)
{
    struct validity_case {
        std::string_view name;
        std::string_view items;
        bool valid;
    };
    const validity_case cases[] = {
        {"", "", true},
        {"Whoop", "A/1", true},
        {"Whoop", "", false},
        {"", "A/1", false},
    };
    for (const validity_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + std::string(c.items));
        name_signal(0, std::string(c.name));
        signals.items(0) = signal_items(c.items);
        EXPECT_EQ(signals.is_cell_valid(S::name, 0), c.valid);
        EXPECT_EQ(signals.validate_cell(S::name, 0), c.valid ? "" : "Signal needs both a name and definition");
    }
}

TEST_F(SignalsTable, ActionCellsShowTheirCaptionsAndOnlyTheTableColumnsPrint)
{
    // The action cells show their captions on an empty row too. They are not saved as cells; the
    // sequence behind Edit is written separately.
    EXPECT_EQ(signals.get_cell_text(S::edit_action, 0), "Edit");
    EXPECT_EQ(signals.get_cell_text(S::play_action, 0), "Play");
    EXPECT_EQ(signals.get_default_value(S::volume, 0), 100);
    EXPECT_FALSE(signals.is_cell_saved(S::edit_action, 0));
    ASSERT_EQ(signals.set_cell_text("  Whoop \t", S::name, 0), true);
    EXPECT_EQ(signals.cell(S::name, 0).text, "Whoop");
    char quote = '"';
    // The key is passed by reference, and setting it to 0 swallows it, so a quote cannot be typed
    // into a name.
    signals.filter_key(quote, S::name, 0);
    EXPECT_EQ(quote, 0);
}

// The configuration check.

struct check_case {
    std::string_view name;
    std::string_view items;
    std::string_view error;
    std::vector<std::string> results;
};

TEST_F(SignalsTable, ChecksEachSequence)
{
    doc.messages.cell(M::name, 0).text = "A";
    doc.messages.cell(M::name, 1).text = "B";
    const std::string unreachable = "Signal 'Whoop' has inaccessible content after REPEAT FOREVER.";
    // Broken structure and unknown messages stop the check with an exception, while content that
    // cannot be reached is merely reported in the results. After the endless repeat in "R A/1 E
    // B/1 R2 A/1 E" there are four more items but two lines, since the body of the later repeat is
    // not reported again. "b/1" passes because message names are matched ignoring case.
    const check_case cases[] = {
        {"well formed", "R2 A/1 R3 -/5 E E b/1", "", {}},
        {"content after an endless repeat", "R A/1 E B/1", "", {unreachable}},
        {"every item after it at its depth", "R A/1 E B/1 R2 A/1 E", "", {unreachable, unreachable}},
        {"an endless repeat inside another repeat", "R2 A/1 R -/5 E E B/1", "", {unreachable}},
        {"end without a begin", "A/1 E B/1", "Signal has REPEAT END without matching REPEAT begin.", {}},
        {"end without a begin standing last", "A/1 E", "Signal has REPEAT END without matching REPEAT begin.", {}},
        {"unterminated", "R2 A/1", "Signal contains unterminated repeats.", {}},
        {"unknown message", "R2 C/1 E", "Signal uses a message that doesn't exist.", {}},
        {"empty message", "R2 A/1 E", "Signal uses a message that doesn't exist.", {}},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        results_clear();
        Tsignal_items items = signal_items(c.items);
        // Item 1 is the segment inside the repeat. A message without any text is an error, unlike
        // None, which stands for silence.
        if (c.name == std::string_view("empty message"))
            as_segment(items[1].get())->message.clear();
        signals.items(8) = std::move(items);
        name_signal(8, "Whoop");
        std::string error;
        try {
            signals.check_signal_sequence(8);
        } catch (const Tzk46_check_error& e) {
            error = e.what();
            EXPECT_EQ(e.row, 8);
            EXPECT_EQ(e.column, S::edit_action);
            EXPECT_EQ(e.table, &signals);
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(results_lines(), c.results);
    }
}

// Every message named, some alike but for case or a byte: a segment finds its
// message whatever the case, and only its message.
TEST_F(SignalsTable, SegmentsFindTheirMessagesAmongAllOfThemWithoutRegardToCase)
{
    // The names run from "Tone 1" to "Tone 200". Row 7 then repeats the first name in lower case,
    // which removes "Tone 8", and row 9 loses its name, which removes "Tone 10".
    for (int row = 0; row < M::row_total; ++row)
        doc.messages.cell(M::name, row).text = "Tone " + std::to_string(row + 1);
    doc.messages.cell(M::name, 7).text = "tone 1";
    doc.messages.cell(M::name, 9).text.clear();
    struct Case {
        std::string_view message;
        bool found;
    };
    // Near misses must not match: a shorter name, a trailing blank, a number past the last row or
    // a control character inside. The last literal is split in two because the hex escape would
    // otherwise take the digit 1 as part of itself.
    const Case cases[] = {
        {"Tone 1", true},    {"TONE 200", true},  {"tone 150", true}, {"Tone 8", false},
        {"Tone 10", false},  {"Tone 201", false}, {"Tone", false},    {"Tone 1 ", false},
        {"Tone\x01" "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Tsignal_items items = signal_items("A/1");
        as_segment(items[0].get())->message = std::string(c.message);
        signals.items(3) = std::move(items);
        name_signal(3, "Whoop");
        bool found = true;
        try {
            signals.check();
        } catch (const Tzk46_check_error& e) {
            found = false;
            EXPECT_EQ(e.row, 3);
            EXPECT_STREQ(e.what(), "Signal uses a message that doesn't exist.");
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(SignalsTable, TableCheckStopsAtTheFirstFailingSignal)
{
    // Row 2 has an open repeat and row 4 an end without a begin. Both would fail, so the reported
    // row shows where the check stopped.
    signals.items(2) = signal_items("R2 -/1");
    signals.items(4) = signal_items("E");
    try {
        signals.check();
        ADD_FAILURE() << "passed";
    } catch (const Tzk46_check_error& e) {
        EXPECT_EQ(e.row, 2);
    }
}

// Playing: each message's recording is 1 ms of its own letter, silence plays
// as '.', and the recording sink keeps one character per millisecond.

class recording_sink final : public playing_audio_view {
public:
    explicit recording_sink(null_audio_output& output) : output(output) {}
    // Takes the place of the dialog: it draws the sound from the output itself, one millisecond at
    // a time, and then returns. The limit is what ends an endless repeat; the finite sequences run
    // out well before the default of 1000 ms.
    void run_modal(const std::string& title, Taudio_player&) override
    {
        titles.push_back(title);
        // Stop is pressed once this much has played.
        output.pull(panel_bytes_per_ms, stop_after_ms * panel_bytes_per_ms);
    }
    void end_modal() override {}

    std::string played_ms() const
    {
        std::string letters;
        // One byte for each millisecond is enough, as a recording consists of a single repeated
        // letter. A zero byte is silence.
        for (std::size_t i = 0; i < output.played.size(); i += panel_bytes_per_ms)
            letters += output.played[i] == 0 ? '.' : output.played[i];
        return letters;
    }

    null_audio_output& output;
    std::size_t stop_after_ms = 1000;
    std::vector<std::string> titles;
};

class SignalPlayback : public SignalsTable {
protected:
    SignalPlayback()
    {
        int row = 0;
        for (const char letter : std::string_view("ab")) {
            const std::string name = std::string(1, static_cast<char>(letter - 'a' + 'A'));
            // The recording is a header followed by exactly 1 ms of bytes, which agrees with the
            // duration of 1 stored for the message. Message A sounds as 'a' and B as 'b'.
            auto wave = std::make_shared<const audio_data>(wave_header(panel_bytes_per_ms) +
                                                            std::string(panel_bytes_per_ms, letter));
            const std::string file = audio_file_name(*wave) + ".wav";
            store_audio(doc.audio, file, wave);
            doc.messages.cell(M::name, row).text = name;
            doc.messages.cell(M::filename, row).text = file;
            doc.messages.cell(M::duration, row).value = 1;
            ++row;
        }
        // A message without a recording.
        doc.messages.cell(M::name, row).text = "Q";
        installed_audio() = {&output, &sink};
    }
    // The installed pointers lead to members of this fixture. The destructor's body runs before
    // the members end, so nothing is left pointing at them.
    ~SignalPlayback() override { installed_audio() = {}; }

    std::string play(std::string_view items, std::size_t stop_after_ms = 1000)
    {
        sink.stop_after_ms = stop_after_ms;
        output.played.clear();
        signals.items(0) = signal_items(items);
        name_signal(0, "Whoop");
        signals.play_signal(0);
        return sink.played_ms();
    }

    null_audio_output output;
    // Keeps a reference to output and therefore has to be declared after it.
    recording_sink sink{output};
};

TEST_F(SignalPlayback, PlaysTheSequenceInOrder)
{
    struct play_case {
        std::string_view name;
        std::string_view items;
        std::string_view played;
        std::size_t stop_after_ms = 1000;
    };
    // In "A/3 -/2 B/0" the 1 ms of A is padded to 3 ms, 2 ms of silence follow, and a period of 0
    // plays B at its own length: "a....b". In the endless case one a and seven b fill the 8 ms
    // until the stop, and the last A is not reached. Repeats that would queue nothing have to be
    // left even if endless, or filling the queue would not finish.
    const play_case cases[] = {
        {"nested counts", "R2 A/1 R2 B/1 E E", "abbabb"},
        {"cut and padded to the period", "A/3 -/2 B/0", "a....b"},
        {"messages without a recording queue nothing", "Q/5 C/5 A/1", "a"},
        {"endless until stopped", "A/1 R B/1 E A/1", "abbbbbbb", 8},
        {"a count of 0 repeats without end", "R0 A/1 -/1 E", "a.a.a", 5},
        {"an empty endless repeat is passed", "R E A/1 R3 R E E B/1", "ab"},
        {"a repeat whose body queues nothing ends", "R2 Q/1 E B/1", "b"},
        {"an end without a begin is stepped over", "A/1 E B/1", "ab"},
    };
    for (const play_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.items, c.stop_after_ms), c.played);
    }
    // Levels that do not match: an end still closes the innermost open
    // repeat, so the counts run out and playing ends.
    const struct {
        std::string_view name;
        std::string_view items;
        // Index of the end whose level is overwritten. In "R2 R3 A/1 E" the end is given level 0,
        // that of R2, yet it closes R3: A plays three times, and R2, left without an end, adds no
        // further round.
        std::size_t end;
        int level;
        std::string_view played;
    } mismatched[] = {
        {"an end at a level no begin has", "R2 A/1 E", 2, 3, "aa"},
        {"an end at the outer repeat's level", "R2 R3 A/1 E", 3, 0, "aaa"},
        {"an end deeper than its repeat", "R2 A/1 E B/1", 2, 1, "aab"},
    };
    for (const auto& c : mismatched) {
        SCOPED_TRACE(c.name);
        signals.items(0) = signal_items(c.items);
        signals.items(0)[c.end]->level = c.level;
        sink.stop_after_ms = 1000;
        output.played.clear();
        signals.play_signal(0);
        EXPECT_EQ(sink.played_ms(), c.played);
    }
    EXPECT_EQ(sink.titles.back(), "Whoop");
    EXPECT_FALSE(output.opened);
}

TEST_F(SignalPlayback, NothingToPlayShowsNoDialog)
{
    // Three ways to have no sound: no items, repeats with empty bodies, and a message without a
    // recording. None of them is an error, so no message appears either.
    EXPECT_EQ(play(""), "");
    EXPECT_EQ(play("R E R2 E"), "");
    EXPECT_EQ(play("Q/100"), "");
    EXPECT_TRUE(sink.titles.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SignalPlayback, WithoutASoundDeviceSaysSoAndShowsNoDialog)
{
    // First an output that cannot be used is installed, then none at all, and both give the same
    // message. The second assignment also drops the pointer to this local output before it ends.
    // The sink stays installed in the first case, so a dialog would leave its title there.
    null_audio_output no_device(false);
    installed_audio() = {&no_device, &sink};
    play("A/1");
    installed_audio() = {};
    play("A/1");
    EXPECT_EQ(ui.message_texts(), (std::vector<std::string>{"No sound output is available to play 'Whoop'",
                                                           "No sound output is available to play 'Whoop'"}));
    EXPECT_TRUE(sink.titles.empty());
}

// The Edit action through a builder that a test drives.

class scripted_builder final : public signal_builder_view {
public:
    // The step acts as the user while the dialog is open. It has to be set before the Edit action
    // runs, since calling an empty std::function throws.
    void run_modal(signal_builder_model& builder) override
    {
        captions.push_back(builder.caption());
        step(builder);
    }
    std::function<void(signal_builder_model&)> step;
    std::vector<std::string> captions;
};

TEST_F(SignalsTable, EditTakesTheBuilderItemsOnlyWhenModified)
{
    scripted_builder builder;
    installed_signal_builder() = &builder;
    signals.items(5) = signal_items("R2 A/1 E");
    name_signal(5, "Whoop");
    doc.modified = false;

    // Closing without OK after an edit asks whether to keep the changes. The queued answer 1 is
    // No, which clears the builder's modified flag, so the table leaves both the row and the
    // document alone.
    builder.step = [](signal_builder_model& b) {
        b.add_segment();
        EXPECT_TRUE(b.close_query());
    };
    ui.answer(1);  // Keep Changes? No
    signals.goto_related_table(S::edit_action, 5);
    EXPECT_EQ(listing(signals.items(5)), listing("R2 A/1 E"));
    EXPECT_FALSE(doc.modified);

    builder.step = [](signal_builder_model& b) {
        b.add_segment();
        b.press_ok();
        EXPECT_TRUE(b.close_query());
    };
    signals.goto_related_table(S::edit_action, 5);
    EXPECT_EQ(listing(signals.items(5)), listing("R2 A/1 E -/0"));
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(builder.captions, (std::vector<std::string>{"Signal Builder - Whoop", "Signal Builder - Whoop"}));

    // Besides dropping the pointer to the local builder, this shows that Edit without an installed
    // builder throws.
    installed_signal_builder() = nullptr;
    EXPECT_THROW(signals.goto_related_table(S::edit_action, 5), Exception);
}

TEST_F(SignalsTable, BuilderOkIsOneUndoStepOfTheSequenceAlone)
{
    scripted_builder builder;
    installed_signal_builder() = &builder;
    const std::string before = "R2 A/1000 -/500/5 E";
    signals.items(5) = signal_items(before);
    {
        Tscoped_flag typing(signals.typing);
        signals.edit_cell_text("Whoop", S::name, 5);
    }
    doc.begin_undo_group("Typing");
    const std::size_t depth = doc.undo_size();

    // Nothing is edited here, so closing asks no question and the undo depth must not grow.
    builder.step = [](signal_builder_model& b) { EXPECT_TRUE(b.close_query()); };
    signals.goto_related_table(S::edit_action, 5);
    EXPECT_EQ(doc.undo_size(), depth) << "Cancel records nothing";

    builder.step = [](signal_builder_model& b) {
        b.add_segment();
        b.press_ok();
        EXPECT_TRUE(b.close_query());
    };
    signals.goto_related_table(S::edit_action, 5);
    const std::string after = items_to_text(signals.items(5));
    // If the builder had changed nothing, the undo checks below would pass without proving
    // anything.
    ASSERT_NE(after, items_to_text(signal_items(before)));
    EXPECT_EQ(doc.get_undo_description(), "Signal Builder");

    // The undo text is compared because it carries the constraint of 5 s on the silence. The name
    // has to remain and "Typing" has to be the newest step again, which shows that the builder's
    // change was recorded on its own and not joined to the typing before it.
    signals.undo();
    EXPECT_EQ(items_to_text(signals.items(5)), items_to_text(signal_items(before)))
        << "the sequence with its period constraints";
    EXPECT_EQ(signals.cell(S::name, 5).text, "Whoop") << "the Name typed before stays";
    EXPECT_EQ(doc.get_undo_description(), "Typing");
    // Redo has to bring the added segment back exactly, so the step must hold the sequence from
    // after the edit as well as the one from before.
    ASSERT_TRUE(doc.redo_newest_group());
    EXPECT_EQ(items_to_text(signals.items(5)), after);
    installed_signal_builder() = nullptr;
}

}  // namespace
}  // namespace zk46
