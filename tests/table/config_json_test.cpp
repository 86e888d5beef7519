/*
 * Writes documents of tables as configuration JSON and reads such JSON back, checking text, cells
 * and complaints. A test builds a document, passes it through write_config_json or
 * read_config_json on a memory or file stream, then looks at three places: the cell texts, the
 * results lines with one detail per problem, and the messages shown to the user. Entries are
 * matched to rows by key where a table has one and by place in the list otherwise, and much of the
 * code pins down how these two rules meet. The program version and the results lines are shared
 * state, so the fixture resets them before each test.
 */
#include "table/gendb.h"

#include "util/results.h"
#include "util/version_info.h"
#include "platform/byte_stream.h"
#include "support/fixed_clock.h"
#include "support/sample_document.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/json.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::test_table;

// A cell stores the index of its choice, so the order here matters: value 2 of a mode cell is
// "Evacuate". The null pointer ends the list.
constexpr const char* mode_choices[] = {"Off", "Alert", "Evacuate", nullptr};
constexpr const char* language_choices[] = {"English", "Deutsch", nullptr};

// These are column numbers, so they must follow the order of the zone columns. An enumerator
// inserted in the middle shifts the ones after it.
enum { zone_no, zone_name, enabled, mode, amplifiers, inputs, parent_point, alert_tone, evac_tone, channels, silent,
       remarks, zone_label };

// The sample document's zone columns up to Remarks, then a label in the Tones group.
const std::vector<column_def> zone_columns = [] {
    // `remarks` is 11, so this takes columns 0 to 11, and the label appended below becomes column
    // 12, the value of zone_label.
    const std::span<const column_def> shared = test::sample_zone_columns().first(remarks + 1);
    std::vector<column_def> columns(shared.begin(), shared.end());
    columns.push_back({.name = "Zone Label", .type = ft_string, .group = "Tones"});
    return columns;
}();

// Tests address these columns by bare number: 0 is System Name, 8 is Language and 9 is Sites. A
// column added before them would shift those numbers. The flags give the integer columns different
// ways to show special values such as 0 or 255.
constexpr column_def system_columns[] = {
    {.name = "System Name", .type = ft_string, .flags = 32},
    {.name = "Fault Delay", .type = ft_int, .flags = cf_disabled | 600},
    {.name = "Volume", .type = ft_int, .flags = cf_default | 20},
    {.name = "Night Mode", .type = ft_int, .flags = cf_blank_zero | 10},
    {.name = "Profile", .type = ft_int, .flags = cf_none | 10},
    {.name = "Panel Count", .type = ft_int, .flags = 99},
    {.name = "Daylight Saving", .type = ft_bool},
    {.name = "Buzzer", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Language", .type = ft_choice, .choices = language_choices},
    {.name = "Sites", .type = ft_int, .flags = cf_list | 200},
    {.name = "Site Code", .type = ft_string, .flags = 8},
};

constexpr int zone_rows = 6;

// Zones numbered 1 to 6, some left at their defaults (and so not written).
struct zone_document : test::test_document {
    // The table has one row, so System is written as a single object, while Zones with its six
    // rows becomes a list.
    zone_document()
        : zones(add<test_table>("Zones", zone_columns, zone_rows)),
          system(add<test_table>("System", system_columns, 1)),
          notes(add_text_table("Notes"))
    {
        // The zone number is the key by which entries find their row. A row that holds nothing
        // beyond its number still counts as being at its defaults.
        for (int r = 0; r < zone_rows; ++r)
            zones.set_cell_value(r + 1, zone_no, r);
    }

    // Members are initialised in the order of their declaration, so this is also the order in
    // which the tables are added to the document.
    test_table& zones;
    test_table& system;
    test_table& notes;
};

// The cells set here must agree with document.json, which is compared with the written text and is
// also read back. Rows 0, 2 and 4 are filled and the rows between them left alone, so the entries
// must find their rows by zone number rather than by place in the list.
void fill_golden(zone_document& doc)
{
    test_table& z = doc.zones;
    z.set_cell_text("Foyer", zone_name, 0);
    z.set_cell_text("Alert", mode, 0);
    z.set_cell_text("1, 3-5", amplifiers, 0);
    z.set_cell_text("A3.2, 4.1", inputs, 0);
    z.set_cell_text("B12.3", parent_point, 0);
    z.set_cell_value(3, alert_tone, 0);
    z.set_cell_value(5, evac_tone, 0);
    z.set_cell_value(255, channels, 0);
    z.set_cell_text("Line one\r\nLine two", remarks, 0);
    z.set_cell_text("Lobby \"east\" \\ west", zone_label, 0);

    z.set_cell_text("Stair 2", zone_name, 2);
    z.set_cell_value(0, enabled, 2);
    z.set_cell_value(1, silent, 2);
    z.set_cell_value(12, channels, 2);
    z.set_cell_text("7", amplifiers, 2);

    // The name has a two-byte and a three-byte UTF-8 character, to show that text beyond ASCII
    // survives both directions.
    z.set_cell_text("Caf\xC3\xA9 \xE2\x84\xA6", zone_name, 4);
    z.set_cell_text("Evacuate", mode, 4);
    // The text ends in a line break, so reading must bring back the empty last line too.
    z.set_cell_text("ends with a break\r\n", remarks, 4);
    z.set_cell_value(2, evac_tone, 4);

    test_table& s = doc.system;
    s.set_cell_text("Harbour\tNorth", 0, 0);
    s.set_cell_text("Deutsch", 8, 0);
    // In a list column of whole numbers, 255 stands for "All".
    s.set_cell_value(255, 9, 0);

    // The lock is kept both in the table and in its text control, and both are set here. One
    // reading test checks the control's copy, another the table's.
    doc.notes.text_locked = true;
    doc.notes.text_control->set_locked(true);
    doc.notes.text_control->set_text("Call the warden first.\n\n\tIndented line");
}

std::string golden_path(const char* name)
{
    return std::string(ZK46_TEST_DATA_DIR) + "/config_json/" + name;
}

// Reads at most 65536 bytes and then shrinks the string to the number of bytes the stream
// delivered. A longer file would be cut without notice.
std::string read_text_file(const std::string& path)
{
    file_stream file(path);
    std::string text(1 << 16, '\0');
    text.resize(file.read(text.data(), text.size()));
    return text;
}

class ConfigJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This text is written as ProgVer. Messages to the user show its first three parts,
        // "1.2.3", and the version check compares no more than those.
        program_version = "1.2.3.4";
        results_clear();
        ui.results_log.clear();
    }

    std::string written(Tgendb& doc, const std::string& save_name = "/data/site.zk46")
    {
        // The view refers to the local stream's bytes, so they are copied into a string before the
        // stream goes out of scope.
        memory_stream out;
        doc.write_config_json(out, save_name);
        return std::string(out.view());
    }

    bool read(Tgendb& doc, std::string_view text)
    {
        memory_stream in(text);
        return doc.read_config_json(in, static_cast<std::int64_t>(text.size()));
    }

    test::scripted_ui ui;
    // SaveDateTime takes its time from here. With a running clock the written text would differ
    // from one run to the next and could not be compared.
    test::fixed_clock clock;
};

TEST_F(ConfigJson, WritesTheDocumentInThePanelsLayout)
{
    zone_document doc;
    fill_golden(doc);
    // The comparison covers every byte, including indentation and the closing " Info" member. The
    // golden file therefore also depends on the version set in SetUp, the fixed clock and the
    // default save name.
    EXPECT_EQ(written(doc), read_text_file(golden_path("document.json")));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ConfigJson, ReadsTheDocumentBackCellForCell)
{
    zone_document original;
    fill_golden(original);
    zone_document loaded;
    file_stream file(golden_path("document.json"));
    file.seek(0);
    // The length given is an upper bound, not the size of the file: reading has to cope with a
    // stream that ends earlier.
    ASSERT_TRUE(loaded.read_config_json(file, 1 << 16)) << (ui.messages.empty() ? "" : ui.messages[0].text);

    EXPECT_EQ(test::document_texts(loaded), test::document_texts(original));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(results_line_count(), 0);
    // Filling the text control must leave the selection at the start of the text, not behind the
    // last line read.
    EXPECT_EQ(loaded.notes.text_control->selection_start(), 0);
    EXPECT_TRUE(loaded.notes.text_control->locked());
    // Storing the cells while loading does not count as a change by the user.
    EXPECT_FALSE(loaded.modified);
}

// Problems within a placed entry are reported by table row, and entries that could not be placed
// by their position in the list. Both count from 1, so row 4 in the report is row index 3 in the
// checks below.
TEST_F(ConfigJson, HandWrittenMembersLoadInAnyCaseAndWrongKindsAreReported)
{
    zone_document doc;
    file_stream file(golden_path("hand_written.json"));
    ASSERT_TRUE(doc.read_config_json(file, 1 << 16));

    EXPECT_EQ(results_lines(), (std::vector<std::string>{
                                   "Table Zones, row 4: \"Enabled\" not read (expected true or false)",
                                   "Table Zones, row 4: \"Mode\" not read (expected a text)",
                                   "Table Zones, row 4: \"AlertTone\" not read (expected a whole number)",
                                   "Table Zones, row 4: \"Amplifiers\" not read (not a value of the kind expected)",
                                   "Table Zones, entry 3 not read: it has no \"ZoneNo\"",
                                   "Table Zones, entry 4 not read (expected an object)",
                                   "Table Notes not read (expected a text)",
                               }));
    test_table& z = doc.zones;
    EXPECT_EQ(z.get_cell_text(zone_name, 1), "Plant room");
    EXPECT_EQ(z.get_cell_text(enabled, 1), "No");
    EXPECT_EQ(z.get_cell_value(alert_tone, 1), 4);
    EXPECT_EQ(z.get_cell_text(zone_name, 3), "Car park");
    EXPECT_EQ(z.get_cell_text(enabled, 3), "Yes") << "a value of the wrong kind leaves the default";
    EXPECT_EQ(z.get_cell_text(mode, 3), "Off");
    EXPECT_EQ(z.get_cell_text(amplifiers, 3), "");
    EXPECT_EQ(z.get_cell_text(zone_name, 5), "") << "missing members keep their defaults";
    EXPECT_EQ(doc.system.get_cell_text(0, 0), "Depot");
    EXPECT_EQ(doc.system.get_cell_text(8, 0), "??") << "a choice it does not know is kept as no valid choice";
    EXPECT_EQ(doc.system.get_cell_value(9, 0), 255);
    // The line that was a text is kept even though the table is reported as not read.
    EXPECT_EQ(doc.notes.text_control->lines(), std::vector<std::string>{"one"});
    EXPECT_FALSE(doc.notes.text_locked);

    // Seven lines of detail lead to a single message.
    ASSERT_EQ(ui.messages.size(), 1u) << "the load tells once that the file holds what this version cannot read";
    EXPECT_EQ(ui.messages[0].icon, icon_error);
    // The file names the version that wrote it.
    EXPECT_EQ(ui.messages[0].text,
              "This file contains unexpected data, it is from a different version of ZK46Config (Version 9.9.9; "
              "this is Version 1.2.3)\n"
              "The file contains features not supported by your version of ZK46Config.\n"
              "More details will follow on the next screen if an upgrade is being done.\n"
              "Otherwise try the latest version to implement all the features included in the file.\n"
              "What could not be read is left out: the document is marked as changed, and saving it saves it "
              "without that.");
    EXPECT_TRUE(doc.modified) << "saving would lose what was left out";
}

// Lists hold no negative number: read as text, its sign would be taken for a
// separator ("1, -5" is the range 1-5) or dropped, and the panel would get
// another list than the file holds.
TEST_F(ConfigJson, NegativeNumbersInListsAreReportedNotChanged)
{
    struct Case {
        const char* name;
        std::string member;
        int col;
        std::string stored;
        bool refused;
    };
    // One negative number refuses the complete value: [1, -5] stores nothing, not even the 1. Zero
    // is accepted, and so are points without a negative part, whose letters come last in JSON but
    // first in the cell: [3, 2, "B"] becomes "B3.2".
    const Case cases[] = {
        {"a negative number", R"("Amplifiers": [-5])", amplifiers, "", true},
        {"a negative number after another", R"("Amplifiers": [1, -5])", amplifiers, "", true},
        {"a range from a negative number", R"("Amplifiers": [{"First": -3, "Last": 5}])", amplifiers, "", true},
        {"a range to a negative number", R"("Amplifiers": [{"First": 3, "Last": -5}])", amplifiers, "", true},
        {"zero and a range", R"("Amplifiers": [0, {"First": 3, "Last": 5}])", amplifiers, "0, 3-5", false},
        {"a negative part of a listed point", R"("Inputs": [[4, 1], [3, -2, "A"]])", inputs, "", true},
        {"a negative point", R"("ParentPoint": [-3, "B"])", parent_point, "", true},
        {"a point", R"("ParentPoint": [3, 2, "B"])", parent_point, "B3.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone_document doc;
        results_clear();
        // ZoneNo 2 selects row index 1, which the report calls row 2.
        ASSERT_TRUE(read(doc, R"({"Zones": [{"ZoneNo": 2, )" + c.member + "}]}"));
        EXPECT_EQ(doc.zones.get_cell_text(c.col, 1), c.stored);
        std::vector<std::string> expected;
        // The member's name is cut from between its first two quotes. For Amplifiers the closing
        // quote is at index 11, so ten characters are taken from index 1.
        if (c.refused)
            expected.push_back("Table Zones, row 2: \"" + c.member.substr(1, c.member.find('"', 1) - 1) +
                               "\" not read (expected numbers of 0 or more)");
        EXPECT_EQ(results_lines(), expected);
    }
}

// Some of these texts hold valid tables before the point where they break. The document must still
// be unchanged, so no cell may be stored until the complete text has been parsed.
TEST_F(ConfigJson, TextThatIsNoConfigurationLeavesTheDocumentAsItWas)
{
    const std::string golden = read_text_file(golden_path("document.json"));
    // Ends the text two letters into "Foyer", so the input stops inside an open string.
    const std::string cut = golden.substr(0, golden.find("Foyer") + 2);
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Lines and columns count from 1, and a tab counts as one column. In the case of the missing
    // comma, two tabs and the 13 characters `{"ZoneNo": 1 ` come first, so the unexpected quote is
    // in column 16.
    const Case cases[] = {
        {"empty", "", "JSON error at line 1, column 1: the text is empty"},
        {"missing colon", "{\"Zones\" []}", "JSON error at line 1, column 10: a ':' was expected"},
        {"missing comma on line 3", "{\n\t\"Zones\": [\n\t\t{\"ZoneNo\": 1 \"Zone\": 2}\n\t]\n}",
         "JSON error at line 3, column 16: a comma or '}' was expected"},
        {"cut off in a string", cut, "a text has no closing double quote"},
        {"cut off between members", golden.substr(0, golden.find("\"System\"")),
         "a name in double quotes was expected"},
        {"two roots", "{} {}", "JSON error at line 1, column 4: more text follows the end of the document"},
        {"root that is a list", "[{\"Zones\": []}]",
         "The configuration JSON is a list where an object of tables was expected"},
        {"root that is a text", "\"Zones\"", "The configuration JSON is a text where an object of tables was expected"},
        {"text of 10 MB", "{\"Zones\": \"" + std::string(10 << 20, 'x') + "\"}",
         "reading stopped (text longer than 1048576 bytes)"},
        {"deep nesting", "{\"Zones\": " + std::string(100000, '['), "reading stopped (nesting deeper than 128 levels)"},
        {"bad escape", "{\"Zones\": \"\\q\"}", "JSON error at line 1, column 12: an unknown escape follows '\\'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone_document doc;
        // The document is filled first, so that a load which cleared or overwrote cells before
        // failing would show in the comparison with `before`.
        fill_golden(doc);
        const std::vector<std::string> before = test::document_texts(doc);
        results_add_line("left from an earlier command");
        // The scripted user interface lasts for the complete test, so messages of the previous
        // case must go before exactly one is expected.
        ui.messages.clear();

        EXPECT_FALSE(read(doc, c.text));
        ASSERT_EQ(ui.messages.size(), 1u);
        // Where the place depends on the golden file's layout, only the words are compared.
        const std::string& text = ui.messages[0].text;
        if (c.error.starts_with("JSON error") || c.error.starts_with("The configuration JSON"))
            EXPECT_EQ(text, "Error loading config JSON\n\n" + c.error);
        else
            EXPECT_TRUE(text.starts_with("Error loading config JSON\n\nJSON error at line ") &&
                        text.ends_with(": " + c.error))
                << text;
        EXPECT_EQ(ui.messages[0].icon, icon_error);
        EXPECT_EQ(test::document_texts(doc), before);
        EXPECT_EQ(results_line_count(), 0) << "the load started by emptying the Results window";
    }
}

TEST_F(ConfigJson, ParseErrorsCarryTheirPosition)
{
    struct Case {
        const char* name;
        std::string text;
        rapidjson::ParseErrorCode code;
        std::size_t offset;
    };
    // Offsets count from 0. In `{"a" 1}` the 1 stands at offset 5. Of the 200 brackets, the 129th
    // is the first beyond the limit of 128, and the offset lies just after it. The long text is
    // refused once its closing quote has been taken: 7 bytes before it, the limit plus one of
    // content, and the quote.
    const Case cases[] = {
        {"missing colon", "{\"a\" 1}", rapidjson::kParseErrorObjectMissColon, 5},
        {"nesting", std::string(200, '['), rapidjson::kParseErrorTermination, 129},
        {"long text", "{\"a\": \"" + std::string(max_json_string_bytes + 1, 'y') + "\"}",
         rapidjson::kParseErrorTermination, 7 + max_json_string_bytes + 2},
        {"byte 0xFF is a byte, not the end", "{\"a\": \"\xFF\" x", rapidjson::kParseErrorObjectMissCommaOrCurlyBracket,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memory_stream in(c.text);
        json_document document;
        try {
            parse_json(in, static_cast<std::int64_t>(c.text.size()), document);
            // Reached when parsing did not throw; without it such a case would pass silently.
            ADD_FAILURE() << "no parse error";
        } catch (const JsonParseException& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_EQ(e.Offset(), c.offset);
        }
    }
}

// The stream holds two bytes, so the refusal rests on the length alone. The limit of 67108864 is
// 64 times 1024 times 1024, and the length given is one more. Position 0 afterwards shows that no
// byte was consumed.
TEST_F(ConfigJson, ALengthBeyondTheLimitIsRefusedBeforeReading)
{
    zone_document doc;
    memory_stream in("{}");
    EXPECT_FALSE(doc.read_config_json(in, Tgendb::max_config_json_bytes + 1));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Error loading config JSON\n\nThe configuration holds 67108865 bytes; the most that is read is 67108864");
    EXPECT_EQ(in.position(), 0);
}

// A configuration may be embedded in a longer stream. Reading begins at the current position and
// takes exactly the given length: were "more junk" read as well, the load would fail because text
// follows the end of the document. The position afterwards is just behind the window.
TEST_F(ConfigJson, ReadsOnlyTheMembersWindow)
{
    zone_document doc;
    const std::string text = "{\"System\": {\"SystemName\": \"Quay\"}}";
    memory_stream in("junk" + text + "more junk");
    in.seek(4);
    ASSERT_TRUE(doc.read_config_json(in, static_cast<std::int64_t>(text.size())));
    EXPECT_EQ(doc.system.get_cell_text(0, 0), "Quay");
    EXPECT_EQ(in.position(), static_cast<std::int64_t>(4 + text.size()));
}

// One table of one row holding one cell of the column: the document and the
// cell's text once read back.
struct cell_round_trip {
    std::string json;
    std::string read_back;
};

// Builds the expected text around one value: a one-row table as an object, then " Info", whose
// name begins with a blank. Version, time and save name must match the fixture's version and clock
// and the "x" passed to `written`.
std::string one_cell_document(const std::string& value)
{
    return "{\n\t\"T\": {\n\t\t\"Value\": " + value +
           "\n\t},\n\t\" Info\": {\n\t\t\"ProgVer\": \"1.2.3.4\",\n\t\t\"SaveDateTime\": \"5/03/2024 2:07pm\",\n\t\t"
           "\"SaveName\": \"x\"\n\t}\n}";
}

TEST_F(ConfigJson, CellsTravelAsTheirJsonValues)
{
    struct Case {
        const char* name;
        column_def column;
        int value;
        const char* text;  // stored when not null, else the value
        std::string json;
        std::string read_back;
    };
    // Cells whose number is shown as a word are written as that word, so 0 becomes "Disabled"
    // where the flag asks for it. Of the two lists with "1, 3-5", the one that also has
    // cf_disabled writes the range as an object with First and Last; the other writes [1, 3], and
    // the end of the range is lost on the way back. In multi-line cells CR LF separates lines,
    // while a lone LF stays inside its line as an escape.
    const Case cases[] = {
        {"number", {.type = ft_int, .flags = 99}, 42, nullptr, "42", "42"},
        {"0 that shows Disabled", {.type = ft_int, .flags = cf_disabled | 9}, 0, nullptr, "\"Disabled\"", "Disabled"},
        {"255 of a list shows All", {.type = ft_int, .flags = cf_list | 200}, 255, nullptr, "\"All\"", "All"},
        {"negative", {.type = ft_int}, -7, nullptr, "-7", "-7"},
        {"bool true", {.type = ft_bool}, 1, nullptr, "true", "Yes"},
        {"bool 0 shown blank", {.type = ft_bool, .flags = cf_blank_zero}, 0, nullptr, "\"\"", ""},
        {"choice", {.type = ft_choice, .choices = mode_choices}, 2, nullptr, "\"Evacuate\"", "Evacuate"},
        {"choice out of range", {.type = ft_choice, .choices = mode_choices}, 9, nullptr, "\"??\"", "??"},
        {"list with a range", {.type = ft_string, .flags = cf_list | cf_disabled | 64}, 0, "1, 3-5",
         "[1, {\n\t\t\t\t\"First\": 3,\n\t\t\t\t\"Last\": 5\n\t\t\t}]", "1, 3-5"},
        {"list without ranges", {.type = ft_string, .flags = cf_list | 64}, 0, "1, 3-5", "[1, 3]", "1, 3"},
        {"list cleared by a blank", {.type = ft_string, .flags = cf_list | 64}, 0, " ", "[]", ""},
        {"empty list", {.type = ft_string, .flags = cf_list | 64}, 0, "", "[]", ""},
        {"sub-point list", {.type = ft_string, .flags = cf_list | cf_reference}, 0, "A3.2, 4.1",
         "[[3, 2, \"A\"], [4, 1]]", "A3.2, 4.1"},
        {"one sub-point", {.type = ft_string, .flags = cf_reference}, 0, "A3.2", "[3, 2, \"A\"]", "A3.2"},
        {"no sub-point", {.type = ft_string, .flags = cf_reference}, 0, "", "[]", ""},
        {"two lines", {.type = ft_string, .flags = cf_multiline}, 0, "a\r\nb", "[\"a\", \"b\"]", "a\r\nb"},
        {"a lone line feed stays in its line", {.type = ft_string, .flags = cf_multiline}, 0, "a\nb",
         "[\"a\\nb\"]", "a\nb"},
        {"text with escapes", {.type = ft_string}, 0, "\"q\" \\ \x01", "\"\\\"q\\\" \\\\ \\u0001\"",
         "\"q\" \\ \x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        column_def column = c.column;
        // Every case gets the same column name, which one_cell_document expects as the member's
        // name.
        column.name = "Value";
        const column_def columns[] = {column};
        test::test_document doc;
        test_table& table = doc.add<test_table>("T", columns, 1);
        // A null text selects the number. An empty text is not null, so the cases for empty lists
        // do store a text.
        if (c.text)
            table.set_cell_text(c.text, 0, 0);
        else
            table.set_cell_value(c.value, 0, 0);

        const std::string json = written(doc, "x");
        EXPECT_EQ(json, one_cell_document(c.json));

        test::test_document loaded;
        test_table& loaded_table = loaded.add<test_table>("T", columns, 1);
        // The cell is filled beforehand, so an empty result proves that reading cleared it and not
        // merely that the cell was empty from the start.
        loaded_table.set_cell_text("999", 0, 0);
        ASSERT_TRUE(read(loaded, json));
        EXPECT_EQ(loaded_table.get_cell_text(0, 0), c.read_back);
        EXPECT_EQ(results_line_count(), 0);
    }
}

// These values are accepted without a remark, though several are not in the form the writer
// produces. A range may name Last before First, words and choices match in any case, and a text
// among the numbers of a list is dropped: [1, "x", 3] gives "1, 3".
TEST_F(ConfigJson, ValuesReadAsTheirCellsTakeThem)
{
    struct Case {
        const char* name;
        column_def column;
        std::string json;
        std::string text;
    };
    const Case cases[] = {
        {"all in any case", {.type = ft_int, .flags = cf_list | 200}, "\"all\"", "All"},
        {"another word is 0", {.type = ft_int, .flags = 99}, "\"Default\"", "0"},
        {"range written by hand", {.type = ft_string, .flags = cf_list | cf_disabled | 64},
         "[{\"Last\": 9, \"First\": 2}, 11]", "2-9, 11"},
        {"elements of other kinds give nothing", {.type = ft_string, .flags = cf_list | 64}, "[1, \"x\", 3]", "1, 3"},
        {"sub-point with its letters after", {.type = ft_string, .flags = cf_reference}, "[7, \"Z\"]", "Z7"},
        {"empty string clears a list", {.type = ft_string, .flags = cf_list | 64}, "\"\"", ""},
        {"choice by its text in any case", {.type = ft_choice, .choices = mode_choices}, "\"alert\"", "Alert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        column_def column = c.column;
        column.name = "Value";
        const column_def columns[] = {column};
        test::test_document doc;
        test_table& table = doc.add<test_table>("T", columns, 1);
        ASSERT_TRUE(read(doc, "{\"T\": {\"Value\": " + c.json + "}}"));
        EXPECT_EQ(table.get_cell_text(0, 0), c.text);
        EXPECT_EQ(results_line_count(), 0);
    }
}

TEST_F(ConfigJson, EmptyTablesHaveTheirEmptyForms)
{
    zone_document doc;
    const std::string json = written(doc);
    // The six rows have their zone numbers set and are still left out, because a number alone does
    // not make a row worth saving.
    EXPECT_NE(json.find("\n\t\"Zones\": [],\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\n\t\"Notes\": {\n\t\t\"Locked\": false,\n\t\t\"Lines\": []\n\t},\n"), std::string::npos)
        << json;

    zone_document loaded;
    // An empty "Lines" list therefore adds nothing and removes nothing: the line already there
    // remains.
    loaded.notes.text_control->append_line("kept");
    ASSERT_TRUE(read(loaded, json));
    EXPECT_EQ(loaded.notes.text_control->lines(), std::vector<std::string>{"kept"}) << "lines are appended";
}

// Names of tables must match exactly, unlike names of columns, which match in any case. Members
// that name no table do not count as left out, so no message appears.
TEST_F(ConfigJson, RootMembersNameTablesExactly)
{
    zone_document doc;
    ASSERT_TRUE(read(doc, "{\"system\": {\"SystemName\": \"lower case\"}, \"System \": {\"SystemName\": \"blank\"}}"));
    EXPECT_EQ(doc.system.get_cell_text(0, 0), "");
    EXPECT_EQ(results_line_count(), 0) << "members that name no table are ignored without a remark";
    EXPECT_TRUE(ui.messages.empty());
}

constexpr column_def profile_columns[] = {
    {.name = "Profile Name", .type = ft_string, .flags = 20},
    {.name = "Level", .type = ft_int, .flags = 9},
};

// The name in column 0 is the key by which entries find their row. Its member in the JSON is
// "ProfileName", without the blank.
struct profile_table : test_table {
    profile_table(int rows) : test_table("Profiles", profile_columns, rows) { key_column = 0; }
};

// An empty name is not written, so the second entry arrives without its key and cannot be placed.
// It still uses up its place in the list: "Night" is the third entry and goes to row index 2, as
// in the document that was written.
TEST_F(ConfigJson, ARowWithoutItsNameIsSkippedOnReadingAndTheRestLoads)
{
    test::test_document doc;
    profile_table& profiles = doc.add<profile_table>(4);
    profiles.set_cell_text("Day", 0, 0);
    profiles.set_cell_value(3, 1, 0);
    profiles.set_cell_value(5, 1, 1);  // a row whose name was never typed
    profiles.set_cell_text("Night", 0, 2);
    profiles.set_cell_value(7, 1, 2);
    const std::string json = written(doc);
    EXPECT_NE(json.find("[{\n\t\t\t\"ProfileName\": \"Day\",\n\t\t\t\"Level\": 3\n\t\t}, {\n\t\t\t\"Level\": 5\n\t\t}"),
              std::string::npos)
        << "the panel's form is kept: " << json;

    test::test_document loaded;
    profile_table& loaded_profiles = loaded.add<profile_table>(4);
    ASSERT_TRUE(read(loaded, json));
    EXPECT_EQ(results_lines(),
              std::vector<std::string>{"Table Profiles, entry 2 not read: it has no \"ProfileName\""});
    EXPECT_EQ(loaded_profiles.get_cell_text(0, 0), "Day");
    EXPECT_EQ(loaded_profiles.get_cell_value(1, 0), 3);
    EXPECT_EQ(loaded_profiles.get_cell_value(1, 1), 0);
    EXPECT_EQ(loaded_profiles.get_cell_text(0, 2), "Night");
    EXPECT_EQ(loaded_profiles.get_cell_value(1, 2), 7);
}

TEST_F(ConfigJson, ALoadThatLeavesOutNothingLeavesTheDocumentUnchanged)
{
    struct Case {
        std::string_view name;
        std::string_view json;
        bool left_out;
    };
    // Reading returns true in each of these cases, since the text itself is sound. What could not
    // be stored shows in `load_left_out`, and `modified` follows it, so that closing or saving the
    // document can take the loss into account.
    const Case cases[] = {
        {"every entry placed", R"({"Profiles": [{"ProfileName": "Day", "Level": 1}]})", false},
        {"an entry without its name", R"({"Profiles": [{"Level": 1}]})", true},
        {"an entry past the last row", R"({"Profiles": [{}, {}, {}, {}, {"ProfileName": "Late"}]})", true},
        {"a value of the wrong kind", R"({"Profiles": [{"ProfileName": "Day", "Level": [1]}]})", true},
        {"a table of the wrong shape", R"({"Profiles": 5})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document doc;
        doc.add<profile_table>(4);
        ASSERT_TRUE(read(doc, c.json));
        EXPECT_EQ(doc.modified, c.left_out);
        EXPECT_EQ(doc.load_left_out, c.left_out);
        ui.messages.clear();
    }
}

TEST_F(ConfigJson, OnlyAFileOfAnotherVersionIsSaidToComeFromOne)
{
    struct Case {
        std::string_view name;
        std::string_view info;
        std::string_view message;
    };
    const std::string_view unreadable = "This file contains data that ZK46Config could not read.\n"
                                        "The details follow on the next screen.\n"
                                        "What could not be read is left out: the document is marked as changed, "
                                        "and saving it saves it without that.";
    const Case cases[] = {
        {"no version", "", unreadable},
        {"this version", R"(, " Info": {"ProgVer": "1.2.3.9"})", unreadable},
        {"another version", R"(, " Info": {"ProgVer": "1.1.7.0"})",
         "This file contains unexpected data, it is from a different version of ZK46Config (Version 1.1.7; this "
         "is Version 1.2.3)\nThe file contains features not supported by your version of ZK46Config.\n"
         "More details will follow on the next screen if an upgrade is being done.\n"
         "Otherwise try the latest version to implement all the features included in the file.\n"
         "What could not be read is left out: the document is marked as changed, and saving it saves it "
         "without that."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document doc;
        doc.add<profile_table>(4);
        ui.messages.clear();
        // The entry lacks its name, which guarantees that something is left out and so that a
        // message appears. Only the text after it varies between the cases.
        ASSERT_TRUE(read(doc, R"({"Profiles": [{"Level": 1}])" + std::string(c.info) + "}"));
        ASSERT_EQ(ui.message_texts(), std::vector<std::string>{std::string(c.message)});
    }
}

// A name that is present but empty is not the same as a missing one. It is not looked up, since
// every unnamed row would match; the entry goes to its place in the list instead, and no problem
// is reported.
TEST_F(ConfigJson, EntriesWithABlankNameKeepTheirPlaces)
{
    test::test_document doc;
    profile_table& profiles = doc.add<profile_table>(4);
    ASSERT_TRUE(read(doc, R"({"Profiles": [{"ProfileName": "", "Level": 1}, {"ProfileName": "", "Level": 2},
                              {"ProfileName": "Day", "Level": 3}]})"));
    EXPECT_EQ(profiles.get_cell_value(1, 0), 1);
    EXPECT_EQ(profiles.get_cell_value(1, 1), 2) << "not both on the last blank row";
    EXPECT_EQ(profiles.get_cell_value(1, 3), 0);
    EXPECT_EQ(profiles.get_cell_text(0, 2), "Day");
    EXPECT_EQ(results_line_count(), 0);
    EXPECT_FALSE(doc.modified);
}

// Names match in any case. "DAY" fits rows 1 and 2, and the later one gets the level. "Night" is
// the second entry but belongs to row 0; placed by position it would have landed in row 1.
TEST_F(ConfigJson, RowsAreFoundByTheirNames)
{
    test::test_document doc;
    profile_table& profiles = doc.add<profile_table>(3);
    profiles.set_cell_text("Night", 0, 0);
    profiles.set_cell_text("Day", 0, 1);
    profiles.set_cell_text("day", 0, 2);
    ASSERT_TRUE(read(doc, "{\"Profiles\": [{\"ProfileName\": \"DAY\", \"Level\": 1}, "
                          "{\"ProfileName\": \"Night\", \"Level\": 2}]}"));
    EXPECT_EQ(profiles.get_cell_value(1, 2), 1) << "of two rows with the name, the last is taken";
    EXPECT_EQ(profiles.get_cell_text(0, 2), "DAY") << "the name is stored as the file has it";
    EXPECT_EQ(profiles.get_cell_value(1, 1), 0);
    EXPECT_EQ(profiles.get_cell_value(1, 0), 2) << "Night is found, not placed by position";
}

// The lookup has to take in names stored during the same load. "dusk" finds row 0, which the first
// entry named "Dusk", and replaces both its name and its level; without that it would have filled
// row 2.
TEST_F(ConfigJson, RowsNamedWhileReadingAreFoundByLaterEntries)
{
    test::test_document doc;
    profile_table& profiles = doc.add<profile_table>(3);
    ASSERT_TRUE(read(doc, "{\"Profiles\": [{\"ProfileName\": \"Dusk\", \"Level\": 1}, "
                          "{\"ProfileName\": \"Dawn\", \"Level\": 2}, {\"ProfileName\": \"dusk\", \"Level\": 3}]}"));
    EXPECT_EQ(profiles.get_cell_value(1, 0), 3) << "the third entry finds the row the first one named";
    EXPECT_EQ(profiles.get_cell_text(0, 0), "dusk");
    EXPECT_EQ(profiles.get_cell_text(0, 2), "");
}

TEST_F(ConfigJson, ARowReadOnItsOwnIsFoundTheSameWay)
{
    test::test_document doc;
    profile_table& profiles = doc.add<profile_table>(3);
    profiles.set_cell_text("Day", 0, 0);
    profiles.set_cell_text("Day", 0, 2);
    json_document row;
    row.Parse("{\"ProfileName\": \"day\", \"Level\": 6}");
    // The row passed is 1, which has no name, while the key fits rows 0 and 2. The value arriving
    // in row 2 shows that the key decides and that the last match wins, as in a complete load.
    profiles.read_json_row(row, 1);
    EXPECT_EQ(profiles.get_cell_value(1, 2), 6);
    // The flag must not stay set after reading a single row.
    EXPECT_FALSE(profiles.loading);
}

// A row object whose key no row has goes to its place in the list. In a new
// document that fills the empty named rows in file order; in place of a row
// with another name it renames the row, and says so. A row found by its key
// keeps it: another key would read back over another row.
TEST_F(ConfigJson, AnEntryWhoseKeyNoRowHasTakesItsPlaceAndARenamedRowIsReported)
{
    struct Case {
        const char* name;
        std::vector<std::string> names_before;
        std::string json;
        std::vector<std::string> names_after;
        std::vector<std::string> results;
    };
    // In the second case "night" finds row index 1 and changes its spelling there. "Dusk" matches
    // no row and, as the second entry, goes to index 1 as well, replacing "night"; "Dawn" then
    // fills the empty index 2 without a remark. In the last case the column takes 20 characters,
    // so the name is cut to "A name longer than t" and the report gives both forms.
    const Case cases[] = {
        {"empty rows fill in file order", {"", "", ""},
         R"([{"ProfileName": "Dusk"}, {"ProfileName": "Dawn"}])", {"Dusk", "Dawn", ""}, {}},
        {"by position over a row found just before", {"Day", "Night", ""},
         R"([{"ProfileName": "night"}, {"ProfileName": "Dusk"}, {"ProfileName": "Dawn"}])",
         {"Day", "Dusk", "Dawn"},
         {"Table Profiles, entry 2: no row has the key \"Dusk\"; it was read into row 2 in place of \"night\""}},
        {"a named row taken by position", {"Day", "Night", ""}, R"([{"ProfileName": "Dusk", "Level": 4}])",
         {"Dusk", "Night", ""},
         {"Table Profiles, entry 1: no row has the key \"Dusk\"; it was read into row 1 in place of \"Day\""}},
        {"a key given twice", {"Day", "Night", ""}, R"([{"ProfileName": "Day", "profilename": "Night"}])",
         {"Day", "Night", ""},
         {"Table Profiles, entry 1: placed in row 1 by the key \"Day\"; its other key \"Night\" was not stored"}},
        {"a key longer than the column takes", {"", "", ""},
         R"([{"ProfileName": "A name longer than twenty letters"}])", {"A name longer than t", "", ""},
         {"Table Profiles, entry 1: placed in row 1 by the key \"A name longer than twenty letters\", it "
          "stored the key \"A name longer than t\" there"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results_clear();
        test::test_document doc;
        profile_table& profiles = doc.add<profile_table>(3);
        for (int r = 0; r < 3; ++r)
            profiles.set_cell_text(c.names_before[static_cast<std::size_t>(r)], 0, r);
        ASSERT_TRUE(read(doc, "{\"Profiles\": " + c.json + "}"));
        std::vector<std::string> names;
        for (int r = 0; r < 3; ++r)
            names.push_back(profiles.get_cell_text(0, r));
        EXPECT_EQ(names, c.names_after);
        EXPECT_EQ(results_lines(), c.results);
    }
}

// A zone's number is fixed: the row an entry is read into by position keeps
// it, so that the saved row reads back into the same row.
TEST_F(ConfigJson, AZoneNumberNoRowHasIsReadIntoItsPlaceWhichKeepsItsNumber)
{
    zone_document doc;
    // The zones are numbered 1 to 6, so no row has the key 9, and the first entry goes to the
    // first row.
    ASSERT_TRUE(read(doc, R"({"Zones": [{"ZoneNo": 9, "ZoneName": "Annex"}]})"));
    EXPECT_EQ(doc.zones.get_cell_value(zone_no, 0), 1);
    EXPECT_EQ(doc.zones.get_cell_text(zone_name, 0), "Annex");
    EXPECT_EQ(results_lines(), std::vector<std::string>{"Table Zones, entry 1: no row has the key \"9\"; it was "
                                                        "read into row 1, which keeps its key \"1\""});

    zone_document reopened;
    // The saved entry carries number 1, the key the row kept, so this load finds the row by key.
    // The remark from the first load is gone because each load empties the results lines when it
    // starts.
    ASSERT_TRUE(read(reopened, written(doc)));
    EXPECT_EQ(test::document_texts(reopened), test::document_texts(doc));
    EXPECT_EQ(results_lines(), std::vector<std::string>{});
}

constexpr column_def pair_columns[] = {
    {.name = "Panel", .type = ft_int, .flags = cf_key | 99},
    {.name = "Loop", .type = ft_int, .flags = cf_key | 99},
    {.name = "Level", .type = ft_int, .flags = 9},
};

// With key columns, every key must match, and the first such row is taken, whereas a lookup by
// name takes the last. Rows 1 and 2 both hold panel 1 and loop 2, and row 1 gets the level. An
// entry that lacks one of the keys is not placed by the other.
TEST_F(ConfigJson, TwoKeysTakeTheFirstRowWithBoth)
{
    test::test_document doc;
    test_table& table = doc.add<test_table>("Loops", pair_columns, 4);
    const int keys[4][2] = {{1, 1}, {1, 2}, {1, 2}, {2, 1}};
    for (int r = 0; r < 4; ++r) {
        table.set_cell_value(keys[r][0], 0, r);
        table.set_cell_value(keys[r][1], 1, r);
    }
    ASSERT_TRUE(read(doc, "{\"Loops\": [{\"Panel\": 1, \"Loop\": 2, \"Level\": 5}, {\"Panel\": 2, \"Loop\": 1, "
                          "\"Level\": 6}, {\"Panel\": 1, \"Level\": 7}]}"));
    EXPECT_EQ(table.get_cell_value(2, 1), 5);
    EXPECT_EQ(table.get_cell_value(2, 2), 0);
    EXPECT_EQ(table.get_cell_value(2, 3), 6);
    EXPECT_EQ(results_lines(), std::vector<std::string>{"Table Loops, entry 3 not read: it has no \"Loop\""});
}

TEST_F(ConfigJson, EntriesBeyondTheTableAreReported)
{
    test::test_document doc;
    // Takes just the Level column, leaving a table without keys, so the entries are placed by
    // position and the third finds no row.
    test_table& table = doc.add<test_table>("Levels", std::span<const column_def>(pair_columns + 2, 1), 2);
    ASSERT_TRUE(read(doc, "{\"Levels\": [{\"Level\": 1}, {\"Level\": 2}, {\"Level\": 3}]}"));
    EXPECT_EQ(table.get_cell_value(0, 1), 2);
    EXPECT_EQ(results_lines(), std::vector<std::string>{"Table Levels, entry 3 not read: the table has 2 rows"});
}

// Rows 0 and 3 own the sub-rows after them (1, 2 and 4).
struct tree_table : test_table {
    explicit tree_table(std::span<const column_def> columns) : test_table("Tree", columns, 6) {}
    bool has_subrows(int row) override { return row == 0 || row == 3; }
    // The result only tells sub-rows from main rows: rows 1 and 2 both give 1, although they are
    // the first and second under row 0. Row 5 is a main row without sub-rows.
    int get_subrow_index(int row) override { return (row == 1 || row == 2 || row == 4) ? 1 : 0; }
};

TEST_F(ConfigJson, SubRowsTravelWithTheirMainRow)
{
    constexpr column_def numbered[] = {
        {.name = "No", .type = ft_int, .flags = cf_key | 99},
        {.name = "Level", .type = ft_int, .flags = 99},
    };
    // Both documents need the same numbers in the key column before loading, because the entries
    // are matched to rows by them.
    const auto make = [&](test::test_document& doc) -> tree_table& {
        tree_table& tree = doc.add<tree_table>(numbered);
        for (int r = 0; r < 6; ++r)
            tree.set_cell_value(r + 1, 0, r);
        return tree;
    };
    test::test_document doc;
    tree_table& tree = make(doc);
    tree.set_cell_value(10, 1, 0);
    tree.set_cell_value(11, 1, 1);
    // A sub-row whose main row is left out is written at the top level. Number 5 therefore appears
    // as an entry of its own, and its key still leads it back to row index 4.
    tree.set_cell_value(14, 1, 4);  // its main row 3 is not saved
    tree.set_cell_value(15, 1, 5);
    const std::string json = written(doc);
    EXPECT_NE(json.find("\"Tree\": [{\n\t\t\t\"No\": 1,\n\t\t\t\"Level\": 10,\n\t\t\t\"Subrows\": [{\n\t\t\t\t\t\"No\": "
                        "2,\n\t\t\t\t\t\"Level\": 11\n\t\t\t\t}]\n\t\t}, {\n\t\t\t\"No\": 5,\n\t\t\t\"Level\": "
                        "14\n\t\t}, {\n\t\t\t\"No\": 6,\n\t\t\t\"Level\": 15\n\t\t}]"),
              std::string::npos)
        << json;

    test::test_document loaded;
    make(loaded);
    ASSERT_TRUE(read(loaded, json));
    EXPECT_EQ(test::document_texts(loaded), test::document_texts(doc));
}

// Without keys the position must count sub-rows as well. The first entry takes row 0 and its two
// sub-rows take rows 1 and 2, so the second entry goes to row 3.
TEST_F(ConfigJson, SubRowsWithoutKeysFollowTheirMainRow)
{
    constexpr column_def plain[] = {{.name = "Level", .type = ft_int, .flags = 99}};
    test::test_document doc;
    tree_table& tree = doc.add<tree_table>(plain);
    ASSERT_TRUE(read(doc, "{\"Tree\": [{\"Level\": 1, \"Subrows\": [{\"Level\": 2}, {\"Level\": 3}]}, {\"Level\": 4}]}"));
    EXPECT_EQ(tree.get_cell_value(0, 0), 1);
    EXPECT_EQ(tree.get_cell_value(0, 1), 2);
    EXPECT_EQ(tree.get_cell_value(0, 2), 3);
    EXPECT_EQ(tree.get_cell_value(0, 3), 4);
}

TEST_F(ConfigJson, ListsTheWriterRefusesNameTheirCell)
{
    struct Case {
        const char* name;
        const char* text;
        std::string error;
    };
    const Case cases[] = {
        {"number above the maximum", "1, 99", "Out-of-range in list \"1, 99\"\nTable Zones, row 3, column Amplifiers"},
        {"0 below the minimum", "0, 4", "Out-of-range in list \"0, 4\"\nTable Zones, row 3, column Amplifiers"},
        {"falling range", "5-2", "Out-of-range in list \"5-2\"\nTable Zones, row 3, column Amplifiers"},
        {"range past the maximum", "5-65", "Out-of-range in list \"5-65\"\nTable Zones, row 3, column Amplifiers"},
        {"letters", "1, x", "Non-digit in list \"1, x\"\nTable Zones, row 3, column Amplifiers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone_document doc;
        doc.zones.set_cell_text("Stairs", zone_name, 2);
        // The text is put straight into the cell instead of going through set_cell_text, so the
        // writer meets the list exactly as spelled here.
        doc.zones.get_cell(amplifiers, 2).text = c.text;
        memory_stream out;
        try {
            doc.write_config_json(out, "x");
            // The writer must throw for each of these lists. The exception quotes the list and
            // names table, row and column, with the row counted from 1.
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

TEST_F(ConfigJson, SaveDateTimeIsDayMonthYearAndTwelveHourTime)
{
    struct Case {
        local_date_time when;
        const char* text;
    };
    // The day has no leading zero but the month has, as in "5/03/2024". Hour 14 becomes 2pm, hour
    // 0 becomes 12am and hour 12 stays 12pm; the minutes have two digits and the seconds are
    // dropped.
    const Case cases[] = {
        {{2024, 3, 5, 14, 7, 30}, "5/03/2024 2:07pm"},
        {{2023, 12, 31, 0, 5, 0}, "31/12/2023 12:05am"},
        {{2025, 1, 9, 12, 0, 0}, "9/01/2025 12:00pm"},
        {{2025, 1, 9, 11, 59, 0}, "9/01/2025 11:59am"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(save_date_time_text(c.when), c.text);
    }
}

TEST_F(ConfigJson, ValuesOfAWholeTableOfTheWrongShapeAreReported)
{
    zone_document doc;
    // What is expected depends on the table: a list for the six zones, an object for the one-row
    // System. Notes is an object but has no lines, which is reported in more general words. "Tree"
    // names no table in this document and is passed over.
    ASSERT_TRUE(read(doc, "{\"Zones\": {\"ZoneNo\": 1}, \"System\": [], \"Notes\": {\"Locked\": true}, "
                          "\"Tree\": 1}"));
    EXPECT_EQ(results_lines(), (std::vector<std::string>{"Table Zones not read (expected a list)",
                                                         "Table System not read (expected an object)",
                                                         "Table Notes not read (not a value of the kind expected)"}));
}

// A table whose second column has lost its key.
struct unnamed_column_table : test_table {
    unnamed_column_table() : test_table("Levels", profile_columns, 2) {}
    // Column 1 gets an empty key, while the other columns keep the key the base class gives them.
    std::string_view get_column_key(int col) override { return col == 1 ? "" : test_table::get_column_key(col); }
};

TEST_F(ConfigJson, ACellOfAColumnWithoutKeyIsLeftOutAndSaid)
{
    test::test_document doc;
    unnamed_column_table& table = doc.add<unnamed_column_table>();
    table.set_cell_text("Day", 0, 0);
    table.set_cell_value(4, 1, 0);
    const std::string json = written(doc);
    EXPECT_NE(json.find("\"Levels\": [{\n\t\t\t\"ProfileName\": \"Day\"\n\t\t}]"), std::string::npos) << json;
    ASSERT_EQ(ui.messages.size(), 1u);
    // The column is counted from 0 here, unlike the rows in other messages. The rest of the row is
    // still written.
    EXPECT_EQ(ui.messages[0].text, "Trying to save data in column 1 which has no name\nTable Levels");
}

}  // namespace
}  // namespace zk46
