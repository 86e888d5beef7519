/*
 * Runs small logic block definitions against a document built for the purpose and compares the
 * resulting text, tables, undo history and user dialogs with what is expected. A test writes a
 * definition into a temporary folder, queues the answers its forms will ask for, lets the
 * interpreter run it, then reads the document and the recorded dialogs. Answers have to be queued
 * before the run, because the form takes them while the definition is executing. Later tests use a
 * real panel document, call the value helpers without a run, and go through the menu functions and
 * the generator that drives the interpreter.
 */
#include "import/logic_block.h"

#include "import/logic_block_menus.h"
#include "platform/exception.h"
#include "platform/memory_settings.h"
#include "platform/settings.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "util/results.h"
#include "zk46db/checkable_document.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::test_table;
using lines_t = std::vector<std::string>;

// The "table" lines in the definitions name these columns without their blanks, so "Zone No" is
// written ZoneNo there.
constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
};

// Three rows, numbered 0 to 2 when cells are read back.
struct zone_table : test_table {
    zone_table() : test_table("Zones", zone_columns, 3) {}
};

// A document whose first text table takes the blocks, with a grid table for
// the "table" lines.
struct block_document : test::test_document {
    // Members are built in declaration order, so the text table is added before the grid table and
    // is the document's first.
    block_document() : main(add_text_table("Main Script")), zones(add<zone_table>())
    {
        // Definition files take the document's extension with "lb" added, which is why the tests
        // write ".tstlb" files. A panel document with ".zk46" looks for ".zk46lb".
        extension = ".tst";
        // The key column holds 1, 2 and 3 in rows 0, 1 and 2, so a "table" line with ZoneNo="2" is
        // expected to land in row 1.
        for (int r = 0; r < 3; ++r)
            zones.set_cell_value(r + 1, 0, r);
        // The one zone name present from the start. A test that changes nothing must still find
        // it, and rows 1 and 2 must still be empty.
        zones.set_cell_text("Foyer", 1, 0);
        main.text_control->set_text("start\nmore");
    }
    test_table& main;
    zone_table& zones;
};

// Held as std::string so that they can be joined with + when a test builds a whole text.
const std::string notice(logic_block_notice);
const std::string end_line(logic_block_end_line);

// The framework builds a fresh fixture for each test, so documents, files and queued answers do
// not carry over. Within one test they do, which matters in the loops over cases.
class LogicBlock : public ::testing::Test {
protected:
    // Writing a name a second time replaces the earlier definition. The loops over cases rely on
    // this when they reuse "t".
    void define(const std::string& name, const std::string& text) const
    {
        test::put_file(folder.file(name + ".tstlb"), text);
    }
    // A header line of -1 adds a new block from the named definition. Zero or more is the
    // zero-based line of an existing header, and the name is then left empty because it is read
    // from that header. The result is false when the user cancels a form; errors arrive as
    // exceptions.
    bool run(const std::string& name, int header_line = -1)
    {
        return interpreter.run_logic_block(doc, header_line, name);
    }
    // Runs a definition named "t" and gives the error, or "" when it ran.
    std::string error_of(const std::string& definition)
    {
        define("t", definition);
        // The result of the run is dropped, so "" means that no Exception was thrown. A cancelled
        // form would give "" too.
        try {
            run("t");
        } catch (const Exception& e) {
            return e.what();
        }
        return {};
    }
    [[nodiscard]] lines_t text() const { return doc.main.text_control->lines(); }
    // The lines between the notice and the end line of the last block.
    [[nodiscard]] lines_t body() const
    {
        // Works on a copy of the lines in one pass. Lines are gathered from each framed block in
        // the text, so a test that calls this keeps a single block there.
        const lines_t all = text();
        lines_t lines;
        bool in_body = false;
        for (const std::string& line : all) {
            // The order of the three checks keeps the frame out of the result: the end line
            // switches gathering off before the push, and the notice switches it on after the
            // push.
            if (line == end_line)
                in_body = false;
            if (in_body)
                lines.push_back(line);
            if (line == notice)
                in_body = true;
        }
        return lines;
    }

    // Declared first, so the scripted user interface exists before the document and outlives it.
    // The folder likewise has to come before the interpreter, which is built from its path.
    test::scripted_ui ui;
    test::temp_folder folder;
    block_document doc;
    Tlogic_block_interpreter interpreter{folder.path()};
};

TEST_F(LogicBlock, NewBlockIsFramedAtTheEndOfTheTextWithTheAnswersInItsHeader)
{
    // The two "text" lines are joined into the form's title. In the body, blanks after "logic" are
    // dropped, a bare "logic" gives an empty line, and {other}, which has no variable, stays as
    // written.
    define("Zone",
           "; asks for a zone\n"
           "text \"Zone \"\n"
           "text \"settings\"\n"
           "query_user {zone} prompt \"Zone number\" default \"5\" match \"[0-9]+\"\n"
           "query_user {name} prompt \"Zone name\"\n"
           "form\n"
           "logic IF ZONE {zone} THEN\n"
           "   logic   NAME \"{name}\" {other}\n"
           "logic\n");
    // One list answers one form, with an entry for each query in the order they were asked.
    ui.answer_multi_input(lines_t{"7", "Hall & Foyer"});

    ASSERT_TRUE(run("Zone"));

    // The answers stand in the header as name=value pairs, unquoted and in query order.
    // Regenerating the block later reads them back from there.
    EXPECT_EQ(text(), (lines_t{"start", "more", "***** Logic block Zone {zone}=7 {name}=Hall & Foyer", notice,
                               "IF ZONE 7 THEN", "NAME \"Hall & Foyer\" {other}", "", end_line}));
    ASSERT_EQ(ui.input_titles.size(), 1u);
    EXPECT_EQ(ui.input_titles[0], "Zone settings");
    EXPECT_EQ(ui.input_labels[0], (lines_t{"Zone number", "Zone name"}));
    // A query without a default starts empty, and one without a pattern has an empty pattern.
    EXPECT_EQ(ui.input_first_texts[0], (lines_t{"5", ""}));
    EXPECT_EQ(ui.input_patterns[0], (lines_t{"[0-9]+", ""}));
    EXPECT_TRUE(doc.modified);
}

TEST_F(LogicBlock, CommandsRunAsWritten)
{
    // Each case pairs a definition with the body lines it must produce.
    struct Case {
        std::string_view name;
        std::string definition;
        lines_t body;
    };
    // Some cases need tracing. With {b} set to "{c}" before {c} exists, the reference is kept and
    // resolves to x once {c} is set. For the list "a,  b,,c" the loop takes a, then b without its
    // blanks, then uses up the empty element and stops, leaving c. In the while with an else, {i}
    // is 1 on the only pass and 2 afterwards, so the text reads "in 1" and "after 2".
    const Case cases[] = {
        {"set copies a reference's value at that moment",
         "set {a} \"one\"\nset {b} {a}\nset {a}   two  \nlogic {a} {b}\n", {"two one"}},
        {"a value may refer to other variables", "set {b} \"{c}\"\nset {c} x\nlogic {b}\n", {"x"}},
        {"inc counts in decimal", "set {n} 9\ninc {n}\ninc   {n}\nlogic {n}\n", {"11"}},
        {"inc of a negative number", "set {n} -1\ninc {n}\nlogic {n}\n", {"0"}},
        {"numbers compare as numbers", "set {a} 05\nif {a} == 5\nlogic yes\nend\n", {"yes"}},
        {"texts compare byte by byte", "if \"abc\" < \"abd\"\nlogic lt\nend\nif \"b\" > \"abc\"\nlogic gt\nend\n",
         {"lt", "gt"}},
        {"empty quoted sides are equal texts", "if \"\" == \"\"\nlogic eq\nend\n", {"eq"}},
        {"quoted sides keep their blanks", "set {a} \"x y\"\nif \"{a}\" = \"x y\"\nlogic same\nend\n", {"same"}},
        {"every operator",
         "if 2 <= 2\nlogic le\nend\nif 3 >= 4\nlogic ge\nend\nif 3 > 10\nlogic gt\nend\nif 1 = 1\nlogic eq\nend\n",
         {"le", "eq"}},
        {"else runs when the if is false", "if 1 == 2\nlogic then\nelse\nlogic else\nend\nlogic after\n",
         {"else", "after"}},
        {"else is skipped when the if is true", "if 1 == 1\nlogic then\nelse\nlogic else\nend\n", {"then"}},
        {"an if inside a false if is skipped whole with its else",
         "if 1 == 2\nif 1 == 1\nlogic a\nelse\nlogic b\nend\nlogic c\nend\nlogic d\n", {"d"}},
        {"while loops until its condition is false",
         "set {i} 1\nwhile {i} <= 3\nlogic line {i}\ninc {i}\nend\nlogic done\n", {"line 1", "line 2", "line 3", "done"}},
        {"a false while skips to its end", "while 1 > 2\nlogic never\nend\nlogic after\n", {"after"}},
        {"else in a running while ends the loop at its end",
         "set {i} 1\nwhile {i} < 5\nlogic in {i}\ninc {i}\nelse\nlogic no\nend\nlogic after {i}\n",
         {"in 1", "after 2"}},
        {"foreach_csv stops at an empty element and leaves the rest",
         "set {list} \"a,  b,,c\"\nforeach_csv {list} as {item}\nlogic [{item}]\nend\nlogic rest={list}\n",
         {"[a]", "[b]", "rest=c"}},
        {"foreach_csv over one element runs once",
         "set {list} \" solo \"\nforeach_csv {list} as {item}\nlogic [{item}]\nend\nlogic rest=[{list}]\n",
         {"[solo]", "rest=[]"}},
        {"comments, blank lines and indented commands",
         "* star comment\n;semicolon comment\n\n    \n   logic indented\n", {"indented"}},
        {"what follows end and else is ignored", "if 1 == 2 \nelse if 3 == 4\nlogic ran\nend of it all\n", {"ran"}},
        {"a reference to no variable stays", "logic {nothing} here\n", {"{nothing} here"}},
        {"a name without its closing brace takes the rest of the line", "set {a x\nlogic {a x}\n", {""}},
        {"blocks still open at the end are no error", "if 1 == 1\nlogic open\n", {"open"}},
        {"lines are kept as UTF-8", "set {a} \"Zoné ü\"\nlogic {a} ✓\n", {"Zoné ü ✓"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the previous case's block, which would otherwise add its lines to the body.
        doc.main.text_control->set_text("start");
        define("t", c.definition);
        ASSERT_TRUE(run("t"));
        EXPECT_EQ(body(), c.body);
    }
}

TEST_F(LogicBlock, ErrorsNameTheLineAndChangeNothing)
{
    // The expected error is the complete message, so a change of wording in the interpreter shows
    // up here.
    struct Case {
        std::string_view name;
        std::string definition;
        std::string error;
    };
    // Messages count definition lines from 1 and quote the line as written, before substitution.
    // Syntax errors without a reason of their own end after the "> ". In the last case the first
    // set stores x{a}, since {a} does not exist yet. Resolving {a} then gives x{a} again and
    // again, which is reported as an infinite loop.
    const Case cases[] = {
        {"unknown command", "logic a\nlogik b\n", "Error in definition : Line num 2 <logik b> No such command"},
        {"a tab is no blank", "\tlogic a\n", "Error in definition : Line num 1 <\tlogic a> No such command"},
        {"end with nothing open", "end\n", "Error in definition : Line num 1 <end> 'end' when not in 'while' or 'if'"},
        {"foreach_csv without as", "set {l} a\nforeach_csv {l} in {i}\n",
         "Error in definition : Line num 2 <foreach_csv {l} in {i}> Expected 'as'"},
        {"foreach_csv list without its brace", "set {l} a\nforeach_csv {l as {i}\n",
         "Error in definition : Line num 2 <foreach_csv {l as {i}> Expected 'as'"},
        {"foreach_csv over no variable", "foreach_csv {l} as {i}\n",
         "Error in definition : Line num 1 <foreach_csv {l} as {i}> Examining non-existant variable {l}"},
        {"comparison without blanks", "set {a} 5\nif {a}==5\n",
         "Error in definition : Line num 2 <if {a}==5> Invalid comparison operation"},
        {"unknown operator", "if 1 != 2\n", "Error in definition : Line num 1 <if 1 != 2> Invalid comparison operation"},
        {"inc of no variable", "inc {n}\n", "Error in definition : Line num 1 <inc {n}> Incrementing non-existant variable {n}"},
        {"inc of no number", "set {n} x1\ninc {n}\n",
         "Error in definition : Line num 2 <inc {n}> 'x1' is not a valid 32-bit integer"},
        {"inc beyond 32 bits", "set {n} 2147483647\ninc {n}\n",
         "Error in definition : Line num 2 <inc {n}> '2147483647' + 1 does not fit a 32-bit integer"},
        {"numeric comparison beyond 32 bits", "if 2147483648 > 1\n",
         "Error in definition : Line num 1 <if 2147483648 > 1> '2147483648' is not a valid 32-bit integer"},
        {"set without a brace", "set a 1\n", "Error in definition : Line num 1 <set a 1> "},
        {"inc without a brace", "inc n\n", "Error in definition : Line num 1 <inc n> "},
        {"query_user without a brace", "query_user a prompt \"A\"\n",
         "Error in definition : Line num 1 <query_user a prompt \"A\"> "},
        {"query_user without prompt", "query_user {a} \"A\"\n",
         "Error in definition : Line num 1 <query_user {a} \"A\"> "},
        {"a value that refers to itself", "set {a} x{a}\nset {a} {a}\n",
         "Error in definition : Line num 2 <set {a} {a}> infinite loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.definition), c.error);
        // The document is not reset between cases: each failed run must leave it as it was, or the
        // following cases fail as well.
        EXPECT_EQ(text(), (lines_t{"start", "more"}));
        EXPECT_FALSE(doc.modified);
    }
}

TEST_F(LogicBlock, SkippedLinesAreNotCheckedButTheirEndsCount)
{
    // Inside the false if, an unknown command and a malformed set pass without an error. The end
    // is still recognised, so the last line runs.
    EXPECT_EQ(error_of("if 1 == 2\nnonsense here\nset broken\nend\nlogic ok\n"), "");
    EXPECT_EQ(body(), lines_t{"ok"});
    // The first end closes the skipped if, which leaves the second one with nothing to close.
    EXPECT_EQ(error_of("if 1 == 2\nend\nend\n"), "Error in definition : Line num 3 <end> 'end' when not in 'while' or 'if'");
}

TEST_F(LogicBlock, DumpShowsTheSubstitutedText)
{
    define("t", "set {a} 3\ndump a is {a}\nlogic x\n");
    ASSERT_TRUE(run("t"));
    // The dumped text goes to the user as a message, with {a} already replaced by 3.
    EXPECT_EQ(ui.message_texts(), lines_t{"a is 3"});
}

TEST_F(LogicBlock, FormsGatherQueriesAndStoreAnswersAsNewVariables)
{
    // Each "form" asks the queries gathered since the form before it. The query for {c} has no
    // form after it, so it is not asked and {c} stays unresolved.
    define("t",
           "set {a} before\n"
           "query_user {a} prompt \"A\"\n"
           "query_user {b} prompt \"B\" default \"bee\"\n"
           "form\n"
           "query_user {b} prompt \"B again\"\n"
           "text \"Second\"\n"
           "form\n"
           "query_user {c} prompt \"never asked\"\n"
           "logic {a} {b} {c}\n");
    ui.answer_multi_input(lines_t{"first a", "first b"});
    ui.answer_multi_input(lines_t{"second b"});
    ASSERT_TRUE(run("t"));
    // The oldest entry of a name is the one found; the header has every answer.
    EXPECT_EQ(body(), lines_t{"before first b {c}"});
    // The value given to {a} by "set" is missing here because the header records form answers, not
    // variables. Both answers for {b} appear, in the order they were given.
    EXPECT_EQ(text()[2], "***** Logic block t {a}=first a {b}=first b {b}=second b");
    EXPECT_EQ(ui.input_titles, (lines_t{"", "Second"}));
    EXPECT_EQ(ui.input_first_texts[0], (lines_t{"", "bee"}));
    // An answer adds an entry even when the name is already taken. The first {a} comes from "set",
    // the second from the form.
    EXPECT_EQ(interpreter.variable_names(), (lines_t{"{a}", "{a}", "{b}", "{b}"}));
}

TEST_F(LogicBlock, AFormWithoutQuestionsShowsItsHeadingOnly)
{
    define("t", "text \"Just a note\"\nform\nlogic x\n");
    // An empty list confirms a form that has no queries. std::nullopt would cancel it instead.
    ui.answer_multi_input(lines_t{});
    ASSERT_TRUE(run("t"));
    EXPECT_EQ(ui.input_titles, lines_t{"Just a note"});
    EXPECT_TRUE(ui.input_labels[0].empty());
}

TEST_F(LogicBlock, AnswersMustMatchTheirPatterns)
{
    define("t", "query_user {n} prompt \"N\" default \"1\" match \"[0-9]{1,2}\"\nform\nlogic N={n}\n");
    // The dialog refuses OK for "123" and "x", and takes "42".
    ui.answer_multi_input(lines_t{"123"});
    ui.answer_multi_input(lines_t{"x"});
    ui.answer_multi_input(lines_t{"42"});
    ASSERT_TRUE(run("t"));
    // "123" contains digits that fit the pattern, yet it is refused: the whole answer has to
    // match, not a part of it.
    EXPECT_EQ(ui.refused_inputs, (std::vector<lines_t>{{"123"}, {"x"}}));
    EXPECT_EQ(body(), lines_t{"N=42"});

    // A "default" after "match" is not read.
    define("u", "query_user {n} prompt \"N\" match \"[0-9]\" default \"7\"\nform\n");
    ui.answer_multi_input(lines_t{"3"});
    ASSERT_TRUE(run("u"));
    EXPECT_EQ(ui.input_patterns.back(), lines_t{"[0-9]"});
    // The options are read in the order default, then match, so the 7 is passed over and the field
    // starts empty.
    EXPECT_EQ(ui.input_first_texts.back(), lines_t{""});
}

TEST_F(LogicBlock, ABrokenPatternFailsTheRun)
{
    // A lone "[" opens a character class that is not closed, so it is no valid regular expression.
    define("t", "query_user {n} prompt \"N\" match \"[\"\nform\n");
    ui.answer_multi_input(lines_t{"a"});
    try {
        run("t");
        FAIL() << "no error";
    } catch (const Exception& e) {
        // This message has no definition line in front of it, unlike the errors found while
        // reading commands.
        EXPECT_EQ(std::string(e.what()), "Error in match pattern [");
    }
    EXPECT_EQ(text(), (lines_t{"start", "more"}));
}

TEST_F(LogicBlock, CancellingAFormChangesNothing)
{
    // The table line stands before the form, so the test shows that rows are held back until the
    // run has succeeded and are not written when the line is reached.
    define("t", "table <Zones ZoneNo=\"1\" ZoneName=\"Changed\" />\nquery_user {a} prompt \"A\"\nform\nlogic x\n");
    ui.answer_multi_input(std::nullopt);
    EXPECT_FALSE(run("t"));
    EXPECT_EQ(text(), (lines_t{"start", "more"}));
    EXPECT_EQ(doc.zones.get_cell_text(1, 0), "Foyer");
    EXPECT_FALSE(doc.modified);
    // A cancelled run must not leave an empty step in the undo history either.
    EXPECT_EQ(doc.undo_size(), 0u);
}

TEST_F(LogicBlock, TableLinesGoInAfterTheBlockAsOneUndoableChange)
{
    // {n} is 2, so the first table line fills row 1 with "Hall 2". The second finds the table
    // although its case differs. An unknown table and lines without any fields are passed over
    // without failing the run.
    define("t",
           "set {n} 2\n"
           "table <Zones ZoneNo=\"{n}\" ZoneName=\"Hall {n}\" />\n"
           "table <zones ZoneNo=\"3\" ZoneName=\"Stairs\" />\n"
           "table <Nothing ZoneNo=\"1\" ZoneName=\"x\" />\n"
           "table NoSpace\n"
           "table\n"
           "logic x\n");
    ASSERT_TRUE(run("t"));
    EXPECT_EQ(body(), lines_t{"x"});
    EXPECT_EQ(doc.zones.get_cell_text(1, 1), "Hall 2");
    EXPECT_EQ(doc.zones.get_cell_text(1, 2), "Stairs");
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.get_undo_description(), "Logic Block");

    // Kept so that the redo below can be compared with the text exactly as the run wrote it.
    const lines_t written = text();

    // One undo takes back the block and the rows; redo puts both in again.
    doc.zones.undo();
    // The undo was called on the grid table, yet the block has to leave the text table as well:
    // both changes belong to one group.
    EXPECT_EQ(doc.zones.get_cell_text(1, 1), "");
    EXPECT_EQ(doc.zones.get_cell_text(1, 2), "");
    EXPECT_EQ(doc.zones.get_cell_text(1, 0), "Foyer");
    EXPECT_EQ(text(), (lines_t{"start", "more"}));
    // An empty description shows that nothing is left to undo, so the run added a single group.
    EXPECT_EQ(doc.get_undo_description(), "");
    ASSERT_TRUE(doc.redo_newest_group());
    EXPECT_EQ(text(), written);
    EXPECT_EQ(doc.zones.get_cell_text(1, 2), "Stairs");
}

TEST_F(LogicBlock, AnErrorAfterATableLineLeavesTheTablesUntouched)
{
    // The first line is a valid change to row 1. The error on the second line must discard it.
    EXPECT_NE(error_of("table <Zones ZoneNo=\"2\" ZoneName=\"Hall\" />\nbad\n"), "");
    EXPECT_EQ(doc.zones.get_cell_text(1, 1), "");
    EXPECT_EQ(doc.undo_size(), 0u);
}

TEST_F(LogicBlock, DefinitionFilesAreFoundIgnoringCaseWithCrLfAndBom)
{
    // Left in place, the byte order mark would become part of the first command and make it
    // unknown, and each carriage return would end up in the block's text.
    test::put_file(folder.file("Mixed.TSTLB"), "\xEF\xBB\xBFlogic one\r\nlogic two\r\n");
    ASSERT_TRUE(run("mixed"));
    EXPECT_EQ(body(), (lines_t{"one", "two"}));
    // The header keeps the name as it was passed in, not the spelling of the file.
    EXPECT_EQ(text()[2], "***** Logic block mixed");
}

TEST_F(LogicBlock, BlockNamesThatLeaveTheFolderAreRefused)
{
    // The files in the subfolder and the hidden file really exist, so those refusals cannot come
    // from a missing file.
    std::filesystem::create_directory(folder.file("sub"));
    test::put_file(folder.file("sub/x.tstlb"), "logic x\n");
    test::put_file(folder.file(".hidden.tstlb"), "logic x\n");
    // The backslash is refused as well as the slash, whatever the platform uses as its separator.
    // An empty name is treated the same way.
    for (const std::string name : {"sub/x", "../x", "sub\\x", ".hidden", ""}) {
        SCOPED_TRACE(name);
        try {
            run(name);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + name + "\" is not the plain name of a logic block definition");
        }
    }
    // Read back from a header typed by hand.
    doc.main.text_control->set_text("***** Logic block ../x {a}=1\n" + end_line);
    // With an empty name the block name comes from the header, and it has to pass the same check.
    EXPECT_THROW(run({}, 0), Exception);
    EXPECT_EQ(text().size(), 2u);
}

TEST_F(LogicBlock, AMissingDefinitionIsAFileError)
{
    try {
        run("absent");
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message gives the full path that was looked for, with the extension already added.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open the logic block definition " + folder.file("absent.tstlb") + ": no such file");
    }
}

TEST_F(LogicBlock, RegeneratingUsesTheOldAnswersAndMovesTheBlockToTheEnd)
{
    define("Zone",
           "query_user {zone} prompt \"Zone\" default \"1\"\n"
           "query_user {name} prompt \"Name\" default \"none\"\n"
           "query_user {extra} prompt \"Extra\" default \"def\"\n"
           "form\n"
           "logic Z{zone} {name} {extra}\n");
    doc.main.text_control->set_text("before\n***** Logic block Zone {zone}=4 {name}=Hall\n" + notice +
                                    "\nZ4 Hall\n" + end_line + "\nafter");
    ui.answer_multi_input(lines_t{"4", "Lobby", "def"});
    ASSERT_TRUE(run({}, 1));
    // Old answers take the place of the defaults: 4 instead of 1 and Hall instead of none. {extra}
    // has no old answer, so it starts with its own default.
    EXPECT_EQ(ui.input_first_texts[0], (lines_t{"4", "Hall", "def"}));
    EXPECT_EQ(text(), (lines_t{"before", "after", "***** Logic block Zone {zone}=4 {name}=Lobby {extra}=def", notice,
                               "Z4 Lobby def", end_line}));
}

TEST_F(LogicBlock, OldAnswersArePairedInOrder)
{
    // The defaults are the texts the form shows first, after old answers have been put in.
    struct Case {
        std::string_view name;
        std::string header;
        lines_t defaults;
    };
    define("B", "query_user {a} prompt \"A\" default \"da\"\nquery_user {b} prompt \"B\" default \"db\"\nform\n");
    // Each query takes the next pair of the header, whether or not the names agree. In the first
    // case {a} uses up {x}=1 and falls back to da, and {b} then finds {b}=2. An empty answer
    // counts as an answer and replaces the default. In the case with a brace, x{q is cut to x and
    // the rest no longer yields a pair for {b}.
    const Case cases[] = {
        {"a pair of another name is used up", " {x}=1 {b}=2", {"da", "2"}},
        {"an empty answer at the end", " {a}=1 {b}=", {"1", ""}},
        {"an empty answer before the next pair", " {a}= {b}=2", {"", "2"}},
        {"an answer with a brace is cut there", " {a}=x{q {b}=2", {"x", "db"}},
        {"no answers at all", "", {"da", "db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.main.text_control->set_text("***** Logic block B" + c.header + "\n" + end_line);
        // Cancelling is enough here, since the form has already shown its first texts by then. It
        // also leaves the block unchanged.
        ui.answer_multi_input(std::nullopt);
        EXPECT_FALSE(run({}, 0));
        EXPECT_EQ(ui.input_first_texts.back(), c.defaults);
    }
}

TEST_F(LogicBlock, ABodyLineWithTheEndMarkEndsTheBlock)
{
    define("B", "logic new\n");
    // A line counts as the end when it contains the end mark, even with other words before it. The
    // block therefore stops at the "mentions" line, and what follows it is kept as ordinary text.
    doc.main.text_control->set_text("***** Logic block B\nold\nmentions End of Logic block\nstays\n" + end_line);
    ASSERT_TRUE(run({}, 0));
    EXPECT_EQ(text(), (lines_t{"stays", end_line, "***** Logic block B", notice, "new", end_line}));
}

TEST_F(LogicBlock, BlocksWithoutAnEndLineAreNeitherEditedNorDeleted)
{
    define("B", "logic new\n");
    // The same text as a list of lines, to compare with after each refused action.
    const lines_t broken{"keep", "***** Logic block B", notice, "body", "more text"};
    doc.main.text_control->set_text("keep\n***** Logic block B\n" + notice + "\nbody\nmore text");
    const std::string expected =
        "The logic block at line 2 has no end line (\"" + end_line + "\"), so where it ends is unknown. Nothing was changed.";
    // Editing and deleting run through the same checks, because both have to know where the block
    // ends before they touch the text.
    for (const auto& action : std::vector<std::function<void()>>{[&] { run({}, 1); },
                                                                 [&] { delete_logic_block(doc, 1); }}) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_EQ(text(), broken);
        EXPECT_FALSE(doc.modified);
    }
    EXPECT_THROW(delete_logic_block(doc, 0), Exception);
    EXPECT_THROW(delete_logic_block(doc, 7), Exception);
}

TEST_F(LogicBlock, DeletingRemovesExactlyTheBlock)
{
    // A second block follows, so removal that ran on to a later end line would show in the result.
    doc.main.text_control->set_text("a\n***** Logic block X {v}=1\n" + notice + "\nbody\n" + end_line +
                                    "\nb\n***** Logic block Y\n" + end_line + "\nc");
    const lines_t before = text();
    delete_logic_block(doc, 1);
    EXPECT_EQ(text(), (lines_t{"a", "b", "***** Logic block Y", end_line, "c"}));
    EXPECT_TRUE(doc.modified);
    doc.main.undo();
    EXPECT_EQ(text(), before) << "one undo brings the block back";
}

TEST_F(LogicBlock, HostileDefinitionsStopAtTheirBounds)
{
    struct Case {
        std::string_view name;
        std::string definition;
        std::string error_end;
    };
    // Each case has to hit its own bound first. The doubling value passes 1048576 bytes on the
    // 21st round, as 2 to the power 20 is exactly that number. In the next case the lengths go 32,
    // 64, 128, 2048, 32768, 524288, and three times the last is 1572864. The emitting loop adds
    // 160 characters a round, so it reaches 4194304 after about 26000 rounds, well before 1000000
    // lines have run.
    const Case cases[] = {
        {"endless while", "while 1 == 1\nend\n", "the definition has run 1000000 lines; is it in an endless loop?"},
        {"endless false while with an else", "while 1 == 2\nelse\nend\n",
         "the definition has run 1000000 lines; is it in an endless loop?"},
        {"doubling value", "set {a} x\nwhile 1 == 1\nset {a} {a}{a}\nend\n", "a substituted text grows beyond 1048576 bytes"},
        {"doubling substitution", "set {a} \"0123456789abcdef0123456789abcdef\"\nset {b} {a}{a}\nset {c} {b}{b}\n"
                                  "set {d} {c}{c}{c}{c}{c}{c}{c}{c}{c}{c}{c}{c}{c}{c}{c}{c}\n"
                                  "set {e} {d}{d}{d}{d}{d}{d}{d}{d}{d}{d}{d}{d}{d}{d}{d}{d}\n"
                                  "set {f} {e}{e}{e}{e}{e}{e}{e}{e}{e}{e}{e}{e}{e}{e}{e}{e}\nset {g} {f}{f}{f}\n",
         "a substituted text grows beyond 1048576 bytes"},
        {"endless emitting", "set {a} 0123456789012345678901234567890123456789\nwhile 1 == 1\nlogic {a}{a}{a}{a}\nend\n",
         "the text would grow beyond 4194304 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = error_of(c.definition);
        // The message is checked at both ends because the quoted line in the middle differs from
        // case to case.
        EXPECT_TRUE(error.starts_with("Error in definition : Line num ")) << error;
        EXPECT_TRUE(error.ends_with(c.error_end)) << error;
        EXPECT_EQ(text(), (lines_t{"start", "more"}));
    }
}

TEST_F(LogicBlock, TighterBoundsHold)
{
    // The limit is lowered to 1048576 bytes. The loop compares a 40-character text without writing
    // anything, so it is the amount of text handled that stops it, not the size of the result.
    interpreter.limits.max_work_bytes = 1 << 20;
    const std::string error = error_of("set {a} 0123456789012345678901234567890123456789\nwhile 1 == 1\n"
                                       "if \"{a}\" == \"\"\nend\nend\n");
    EXPECT_TRUE(error.ends_with("bytes of text in one run; is it in an endless loop?")) << error;

    // The definition below is 17 bytes long, so it is refused while the file is being read, before
    // any command runs.
    interpreter.limits.max_definition_bytes = 8;
    EXPECT_NE(error_of("logic 0123456789\n").find("Error reading file"), std::string::npos);
}

TEST(LogicBlockPanel, BlocksGoIntoTheMainScriptOfAPanelConfiguration)
{
    test::scripted_ui ui;
    test::temp_folder folder;
    test::put_file(folder.file("Relay.zk46lb"), "logic SET RELAY 1\n");
    Tzk46db doc;
    doc.extension = ".zk46";
    ASSERT_TRUE(Tlogic_block_interpreter(folder.path()).run_logic_block(doc, -1, "Relay"));
    // The script was empty, so the block begins on the first line with no blank line before it.
    EXPECT_EQ(doc.main_script.text_control->lines(),
              (lines_t{"***** Logic block Relay", notice, "SET RELAY 1", end_line}));
    EXPECT_TRUE(doc.modified);
}

TEST(LogicBlockPanel, AMainScriptWithABlockCompilesAndExports)
{
    test::scripted_ui ui;
    memory_settings store;
    // The store is declared before the object that installs it, so it outlives that object.
    const auto installed = settings.scoped(store);
    test::temp_folder folder;
    test::put_file(folder.file("Count.zk46lb"), "query_user {n} prompt \"How many\" match \"[0-9]+\"\nform\n"
                                                  "logic Var(1) = {n} * 2\n");
    Tzk46db doc;
    doc.extension = ".zk46";
    test::make_checkable(doc);
    // An ordinary statement in front of the block shows that the compiler accepts both in the same
    // script.
    doc.main_script.text_control->set_text("Var(2) = 1");
    ui.answer_multi_input(std::vector<std::string>{"4"});
    ASSERT_TRUE(Tlogic_block_interpreter(folder.path()).run_logic_block(doc, -1, "Count"));
    // The existing statement plus the block's header, notice, single body line and end line.
    ASSERT_EQ(doc.main_script.text_control->lines().size(), 5u);
    ASSERT_TRUE(doc.main_script.text_control->lines()[1].starts_with("***** Logic block Count {n}=4"));

    // The frame lines go through the compiler with the rest of the script, so they have to be
    // acceptable to it.
    ASSERT_TRUE(doc.check_op_logic()) << ::testing::PrintToString(ui.message_texts());
    // The export is written beside the document under the same base name, so the document needs a
    // file name before it is called.
    doc.file_name = folder.file("site.zk46");
    ASSERT_TRUE(doc.export_json(Tgendb::export_beside_document));
    EXPECT_NE(test::file_content(folder.file("site.json")).find("***** Logic block Count"), std::string::npos);
}

TEST(LogicBlockValues, SubstitutionAndComparisonOutsideARun)
{
    // No definition is read here, so the folder does not have to exist.
    Tlogic_block_interpreter interpreter("/nonexistent");
    interpreter.set_variable("{a}", "1");
    // set_variable stores the text as given. Substitution repeats on its own result: {b} becomes
    // {a}{a} and then 11, while {c} has no variable and stays.
    interpreter.set_variable("{b}", "{a}{a}");
    EXPECT_EQ(interpreter.substitute_variables("<{b}|{c}>"), "<11|{c}>");
    EXPECT_EQ(interpreter.get_variable("{b}"), "{a}{a}");
    EXPECT_TRUE(Tlogic_block_interpreter::is_number("0123"));
    // Digits alone count as a number here; a sign, a blank or a decimal point makes the text fail.
    for (const char* text : {"", "-1", "1 ", "+1", "1.5"})
        EXPECT_FALSE(Tlogic_block_interpreter::is_number(text)) << text;
    EXPECT_TRUE(interpreter.compare_values("10", ">", "9"));
    // As 9x is no number, both sides are compared as bytes, and "1" comes before "9". The line
    // above compares 10 and 9 as numbers and gives the opposite answer.
    EXPECT_FALSE(interpreter.compare_values("10", ">", "9x"));
    // Bytes compare as unsigned values: 0xC3 is 195 and "z" is 122. With signed characters the
    // result would be reversed.
    EXPECT_TRUE(interpreter.compare_values("\xC3\xA9", ">", "z"));
}

// The menus.

TEST(LogicBlockMenus, AddListsDefinitionFilesByName)
{
    test::temp_folder folder;
    // A different extension and a leading dot each keep a file out of the list. The extension
    // itself matches in either case.
    for (const char* name : {"b.tstlb", "A.tstlb", "c.TSTLB", "d.tst", ".e.tstlb", "a&b.tstlb"})
        test::put_file(folder.file(name), "logic x\n");
    // A folder is left out even when its name ends like a definition file.
    std::filesystem::create_directory(folder.file("dir.tstlb"));
    const std::vector<Tlogic_block_menu_item> items = logic_block_definitions(folder.path(), ".tstlb");
    lines_t captions;
    lines_t files;
    for (const Tlogic_block_menu_item& item : items) {
        captions.push_back(item.caption);
        files.push_back(item.file_name);
    }
    // Sorted without regard to case, so "A" and "a&b" stand together before "b". The file names
    // keep their own spelling for opening them later.
    EXPECT_EQ(captions, (lines_t{"A", "a&b", "b", "c"}));
    EXPECT_EQ(files, (lines_t{"A.tstlb", "a&b.tstlb", "b.tstlb", "c.TSTLB"}));
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(logic_block_definitions(folder.file("missing"), ".tstlb").empty());
}

TEST(LogicBlockMenus, BlocksAreListedByTheirHeaderLines)
{
    const lines_t text{"x", "***** Logic block A {a}=1", "body", end_line, "***** logic block no", "***** Logic block B"};
    // Header lines are counted from zero. The lower-case line is no header, while block B is
    // listed although it has no end line.
    EXPECT_EQ(logic_blocks_in(text),
              (std::vector<Tlogic_block_menu_item>{{"A {a}=1", "", 1}, {"B", "", 5}}));
}

TEST(LogicBlockMenus, CaptionsKeepAHundredCharacters)
{
    const std::string prefix(logic_block_header_prefix);
    // 45 letters, a blank and the four characters of {a}= make 50, which the cases below count on.
    const std::string name50 = std::string(45, 'N') + " {a}=";  // 50 characters
    struct Case {
        std::string_view name;
        std::string rest;
        std::string caption;
    };
    // A rest longer than 100 characters is cut to 100, and a last pair that starts late is then
    // dropped. With ten y the blank before {b} is character 61, so the caption ends at 60. With
    // eight y the brace is character 60 and all 100 stay. In the last case 99 letters and one
    // two-byte character make 100 characters in 101 bytes.
    const Case cases[] = {
        {"short", "Zone {a}=1", "Zone {a}=1"},
        {"exactly 100, last brace early", name50 + std::string(50, 'x'), name50 + std::string(50, 'x')},
        {"cut, last pair from the 61st", name50 + std::string(10, 'y') + " {b}=" + std::string(60, 'z'),
         name50 + std::string(10, 'y')},
        {"cut, last brace at 60 stays", name50 + std::string(8, 'y') + " {b}=" + std::string(60, 'z'),
         (name50 + std::string(8, 'y') + " {b}=" + std::string(60, 'z')).substr(0, 100)},
        {"code points, not bytes", std::string(99, 'a') + "\xC3\xA9\xC3\xA9", std::string(99, 'a') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logic_block_caption(prefix + c.rest), c.caption);
    }
}

TEST(LogicBlockMenus, ShownUnderTheProgramNamesOrWithTheSwitch)
{
    EXPECT_TRUE(logic_block_menus_visible("ZK46Config", false));
    EXPECT_TRUE(logic_block_menus_visible("ZkConfig", false));
    EXPECT_TRUE(logic_block_menus_visible("My Corvantis Tool", false));
    // A name that is not recognised hides the menus; the next line shows that the switch alone
    // brings them back.
    EXPECT_FALSE(logic_block_menus_visible("Other", false));
    EXPECT_TRUE(logic_block_menus_visible("Other", true));
}

TEST_F(LogicBlock, TheGeneratorAddsEditsAndDeletesThroughItsMenus)
{
    // The semicolon comes after "logic", so it is part of the emitted text and does not start a
    // comment in the definition.
    define("Note", "query_user {t} prompt \"Text\" default \"hi\"\nform\nlogic ; {t}\n");
    Tlogic_block_generator generator(folder.path());
    Tlogic_block_menus menus = generator.build_logic_block_menus(doc);
    ASSERT_EQ(menus.add.size(), 1u);
    EXPECT_TRUE(menus.blocks.empty());
    EXPECT_TRUE(menus.visible);

    ui.answer_multi_input(lines_t{"one"});
    generator.add_logic_block(doc, menus.add[0].file_name);
    // The menus are a snapshot holding line numbers, so they have to be built again after each
    // change to the text.
    menus = generator.build_logic_block_menus(doc);
    ASSERT_EQ(menus.blocks.size(), 1u);
    EXPECT_EQ(menus.blocks[0].caption, "Note {t}=one");

    ui.answer_multi_input(lines_t{"two"});
    // The edit runs the definition named in the header again, which is why the form opens with the
    // old answer "one".
    generator.edit_logic_block(doc, menus.blocks[0].header_line);
    EXPECT_EQ(ui.input_first_texts.back(), lines_t{"one"});
    EXPECT_EQ(text(), (lines_t{"start", "more", "***** Logic block Note {t}=two", notice, "; two", end_line}));

    // Built afresh from the edited text, so the line passed on is the header's current place and
    // not the one from before the edit.
    generator.delete_logic_block(doc, generator.build_logic_block_menus(doc).blocks[0].header_line);
    EXPECT_EQ(text(), (lines_t{"start", "more"}));
}

}  // namespace
}  // namespace zk46
