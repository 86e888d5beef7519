/*
 * Takes a document's tables through their XML text form in both directions and checks the result
 * cell by cell. The fixture tests fill a small document, write it with write_xml_text or hand
 * hand-made text to read_xml_text, then look at three places: the cells, the messages caught by
 * the ui object, and the shared results list. A row that cannot be placed leaves a remark in that
 * list and the read still succeeds, while broken input makes the read fail with one message. The
 * last two tests call the escaping and password scrambling functions directly, without a document.
 */
#include "table/xml_text.h"

#include "util/results.h"
#include "util/version_info.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::test_table;

// Column names become attribute names in the file: spaces are dropped, and a name starting with a
// digit gets an underscore, so "2nd Zone" is written as _2ndZone. The 40 on a text column is its
// length limit; a text of 41 characters is refused below.
constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
    {.name = "Enabled", .type = ft_bool},
    {.name = "2nd Zone", .type = ft_string, .flags = 40},
    {.name = "Code", .type = ft_string, .flags = cf_password | 40},
};
// These are column indexes, so their order must follow zone_columns; a column inserted in one and
// not the other shifts the cells the tests look at.
enum { zone_no, zone_name, enabled, second_zone, code };

// No column carries cf_key here. The document names the key column itself, which covers the second
// way of finding a row.
constexpr column_def profile_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 20},
    {.name = "Delay", .type = ft_int, .flags = 99},
};
enum { profile_name, delay };

constexpr int zone_rows = 3;
constexpr int profile_rows = 3;

// Zones numbered 1 to 3, profiles named by their first column, and notes.
struct zone_document : test::test_document {
    // The references are initialised in the order they are declared, not the order written here,
    // so keep both the same: it decides the order in which the tables are added.
    zone_document()
        : zones(add<test_table>("Zones", zone_columns, zone_rows)),
          profiles(add<test_table>("Profiles", profile_columns, profile_rows)),
          notes(add_text_table("Notes"))
    {
        // The same marker that read() passes and file_of() uses as the root element; the three
        // have to agree.
        panel_marker = "ZK46";
        profiles.key_column = profile_name;
        // Numbers are one above the row index, so ZoneNo="2" in a test's text means row 1, and 9
        // matches no row.
        for (int r = 0; r < zone_rows; ++r)
            zones.set_cell_value(r + 1, zone_no, r);
    }

    test_table& zones;
    test_table& profiles;
    test_table& notes;
};

class XmlForm : public ::testing::Test {
protected:
    // These are globals that end up in the Information element. Fixed values let the written text
    // be compared literally, and clearing the results keeps remarks of an earlier test out of the
    // line counts.
    void SetUp() override
    {
        program_version_date = "1.2.3     01/02/2024";
        windows_version = "Linux";
        results_clear();
    }

    // An empty only_table reads all tables.
    bool read(Tgendb& doc, std::string_view text, std::string_view only_table = {})
    {
        return doc.read_xml_text(text, "ZK46", only_table);
    }

    // The elements wrapped into a whole file.
    static std::string file_of(std::string_view elements)
    {
        return "<ZK46>\r\n" + std::string(elements) + "</ZK46>\r\n";
    }

    // Streamed into the read assertions so that a failure shows the reader's own message; it copes
    // with an empty message list because a failed read is not the only way to get here.
    std::string error_text() const { return ui.messages.empty() ? "" : ui.messages[0].text; }

    test::scripted_ui ui;
    test::fixed_clock clock;
};

TEST_F(XmlForm, WritesTheDocumentLineForLine)
{
    zone_document doc;
    doc.zones.set_cell_text("Foyer <\"A&B\">", zone_name, 0);
    // Row 2 has no name, so its ZoneName attribute is left out. Row 1 holds nothing but its number
    // and Profiles holds nothing at all, so neither gets a line in the expected text.
    doc.zones.set_cell_value(1, enabled, 2);
    doc.zones.set_cell_text("Hall", second_zone, 2);
    doc.notes.text_control->append_line("first 'note'");
    doc.notes.text_control->append_line("second");
    doc.notes.text_locked = true;

    // The whole text is compared, which pins the CRLF line ends, the lower-case hex escapes, the
    // attribute order, and the space before "/>" that zone rows have and note lines do not.
    EXPECT_EQ(doc.write_xml_text(),
              "<ZK46>\r\n"
              "<Sys_Info Title=\"\"/>\r\n"
              "<Information CorvantisVersion=\"1.2.3     01/02/2024\" SaveDate=\"5/03/2024\" OSVersion=\"Linux\"/>\r\n"
              "<Zones ZoneNo=\"1\" ZoneName=\"Foyer &#x3c;&#x22;A&#x26;B&#x22;&#x3e;\" />\r\n"
              "<Zones ZoneNo=\"3\" Enabled=\"Yes\" _2ndZone=\"Hall\" />\r\n"
              "<Notes eqn=\"first &#x27;note&#x27;\"/>\r\n"
              "<Notes eqn=\"second\"/>\r\n"
              "<Notes locked=\"\"/>\r\n"
              "</ZK46>\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(XmlForm, ReadsBackWhatItWrote)
{
    zone_document original;
    original.zones.set_cell_text("A<&\"B>' x", zone_name, 0);
    original.zones.set_cell_value(1, enabled, 1);
    // A line break inside a cell has to be escaped to stay within its attribute; the two bytes go
    // out as &#x0d;&#x0a;.
    original.zones.set_cell_text("line\r\nbreak", second_zone, 1);
    original.zones.set_cell_text("p a&ss\xc3\xa9", code, 2);
    original.profiles.set_cell_text("Night", profile_name, 0);
    original.profiles.set_cell_value(7, delay, 0);
    original.profiles.set_cell_text("Day", profile_name, 1);
    original.notes.text_control->append_line("one");
    // Text that already looks like an entity must come back unchanged: its ampersand is written as
    // &#x26;, which leaves "amp;" as ordinary characters.
    original.notes.text_control->append_line("two &amp;");
    original.notes.text_locked = true;
    const std::string text = original.write_xml_text();

    zone_document loaded;
    ASSERT_TRUE(read(loaded, text)) << error_text();
    EXPECT_EQ(test::document_texts(loaded), test::document_texts(original));
    EXPECT_EQ(loaded.zones.get_cell_text(code, 2), "p a&ss\xc3\xa9");
    EXPECT_TRUE(loaded.notes.text_locked);
    // The version comes from the start of the CorvantisVersion attribute, "1.2.3", which SetUp put
    // there.
    EXPECT_EQ(loaded.file_version.major, 1);
    EXPECT_EQ(loaded.file_version.minor, 2);
    EXPECT_EQ(loaded.file_version.revision, 3);
    EXPECT_EQ(results_line_count(), 0);
    EXPECT_TRUE(ui.messages.empty());
    // A password never stands in the file as plain text.
    EXPECT_EQ(text.find("p a"), std::string::npos);
}

TEST_F(XmlForm, ReadsNamesWithoutRegardToCaseAndSkipsComments)
{
    zone_document doc;
    // The comment holds an unpaired quote, a line break and a ">", so it can only be skipped by
    // looking for its real end, not by the rules for an element.
    ASSERT_TRUE(read(doc, file_of("<!-- a comment with \"one quote\r\n and a > sign -->\r\n"
                                  "<zones ZONENO=\"2\" zonename=\"Lift &amp; &#x3C;\" _2NDZONE=\"x\" enabled=\"Yes\"/>\r\n"
                                  "<NOTES EQN=\"b\"/><notes eqnTop=\"a\"/><Notes Locked=\"\"/>\r\n"
                                  "<Profiles Delay=\"5\" Name=\"Late\"/>\r\n")))
        << error_text();
    // Only hex references are decoded, with digits in either case. The named entity &amp; stays as
    // five characters.
    EXPECT_EQ(doc.zones.get_cell_text(zone_name, 1), "Lift &amp; <");
    EXPECT_EQ(doc.zones.get_cell_text(second_zone, 1), "x");
    EXPECT_EQ(doc.zones.get_cell_value(enabled, 1), 1);
    // eqn adds a line at the end and eqnTop puts one at the start, so "a" comes first although it
    // was read after "b".
    EXPECT_EQ(doc.notes.text_control->lines(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(doc.notes.text_locked);
    // The key column comes second: the element still finds its row by it.
    EXPECT_EQ(doc.profiles.get_cell_text(profile_name, 0), "Late");
    EXPECT_EQ(doc.profiles.get_cell_value(delay, 0), 5);
    EXPECT_EQ(results_line_count(), 0);
}

TEST_F(XmlForm, AllRowsAndIfExistsElements)
{
    zone_document doc;
    doc.profiles.set_cell_text("Day", profile_name, 0);
    // The order of the Profiles elements matters. X has no row and is dropped, Day updates row 0,
    // and Y, without the marker, may take a new row. Had X been stored, it would have taken row 1
    // and pushed Y to row 2.
    ASSERT_TRUE(read(doc, file_of("<Zones __all_rows=\"TRUE\" Enabled=\"Yes\" />\r\n"
                                  "<Profiles __if_exists=\"true\" Name=\"X\" Delay=\"5\" />\r\n"
                                  "<Profiles __if_exists=\"true\" Name=\"Day\" Delay=\"6\" />\r\n"
                                  "<Profiles Name=\"Y\" Delay=\"7\" />\r\n")))
        << error_text();
    for (int r = 0; r < zone_rows; ++r)
        EXPECT_EQ(doc.zones.get_cell_value(enabled, r), 1) << "row " << r;
    EXPECT_EQ(doc.profiles.get_cell_value(delay, 0), 6);
    EXPECT_EQ(doc.profiles.get_cell_text(profile_name, 1), "Y") << "fills the first row without a name";
    EXPECT_EQ(doc.profiles.get_cell_value(delay, 1), 7);
    EXPECT_EQ(doc.profiles.get_cell_text(profile_name, 2), "");
    EXPECT_EQ(results_line_count(), 0) << "a missing __if_exists row is dropped without a remark";
}

TEST_F(XmlForm, ReportsWhatItCannotPlace)
{
    zone_document doc;
    doc.profiles.merge_skip = true;
    // One character more than the column's limit of 40.
    const std::string too_long(41, 'x');
    ASSERT_TRUE(read(doc, file_of("<Alarms Name=\"A\"/>\r\n"
                                  "<Zones ZoneNo=\"9\" ZoneName=\"Far\"/>\r\n"
                                  "<Zones ZoneNo=\"1\" Colour=\"Red\" ZoneName=\"Near\"/>\r\n"
                                  "<Zones ZoneNo=\"2\" _2ndZone=\"" + too_long + "\"/>\r\n"
                                  "<Profiles Name=\"Skipped\"/>\r\n")))
        << error_text();
    // Remarks follow the order of the elements and quote names as the file spells them, hence
    // _2ndZone. Zone 9 is reported by its first two values because no row has that number. The
    // skipped Profiles element adds no remark.
    EXPECT_EQ(results_lines(), (std::vector<std::string>{
                                   "Data for unknown table <Alarms>",
                                   "Table <Zones> has unexpected data in first two columns <9> <Far>",
                                   "Unknown column <Colour> in table <Zones>",
                                   "Invalid selection <" + too_long + "> in column <_2ndZone> of table <Zones>",
                               }));
    EXPECT_EQ(doc.zones.get_cell_text(zone_name, 0), "Near") << "the rest of the element is stored";
    EXPECT_EQ(doc.profiles.get_cell_text(profile_name, 0), "") << "a table kept out of a merge reads nothing";
    ASSERT_EQ(ui.messages.size(), 1u) << "the remarks end in the version message";
}

TEST_F(XmlForm, ReadsOnlyTheTableAskedFor)
{
    zone_document doc;
    // The filter ignores case, and it also silences the unknown Alarms table, which would leave a
    // remark in an unfiltered read.
    ASSERT_TRUE(read(doc, file_of("<Alarms Name=\"A\"/>\r\n<Zones ZoneNo=\"1\" ZoneName=\"Near\"/>\r\n"
                                  "<Notes eqn=\"x\"/>\r\n"),
                     "zones"));
    EXPECT_EQ(doc.zones.get_cell_text(zone_name, 0), "Near");
    EXPECT_TRUE(doc.notes.text_control->lines().empty());
    EXPECT_EQ(results_line_count(), 0);
}

TEST_F(XmlForm, RefusesBrokenInputWithoutTouchingTheDocument)
{
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Valid rows stand ahead of the fault in most cases. A reader that stored rows as it went
    // would leave "Near" in the document and fail the comparison at the end of the loop.
    const std::string good_rows = "<Zones ZoneNo=\"1\" ZoneName=\"Near\"/>\r\n<Notes eqn=\"x\"/>\r\n";
    // The attribute value alone fills the element limit, so the tag around it goes over. The blank
    // input is one byte over the file limit and must be refused for its size, not for its missing
    // end tag.
    const std::vector<Case> cases = {
        {"cut inside an element", "<ZK46>\r\n" + good_rows + "<Zones ZoneNo=\"2\" Zone", "Unexpected end of file"},
        {"no end tag", "<ZK46>\r\n" + good_rows, "Unexpected end of file"},
        {"an unclosed quote", "<ZK46>\r\n" + good_rows + "<Zones ZoneName=\"a/>\r\n</ZK46>\r\n",
         "Unexpected end of file"},
        {"an unclosed comment", "<ZK46>\r\n" + good_rows + "<!-- never closed\r\n</ZK46>\r\n",
         "Unexpected end of file"},
        {"an empty input", "", "Unexpected end of file"},
        {"a huge attribute",
         "<ZK46>\r\n" + good_rows + "<Zones ZoneName=\"" + std::string(Tgendb::max_xml_element_bytes, 'a') +
             "\"/>\r\n</ZK46>\r\n",
         "Element too long"},
        {"a huge input", std::string(Tgendb::max_xml_bytes + 1, ' '), "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ui object is shared by all cases, and each one expects exactly one message.
        ui.messages.clear();
        zone_document doc;
        const std::vector<std::string> before = test::document_texts(doc);
        EXPECT_FALSE(read(doc, c.text));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.error);
        EXPECT_EQ(test::document_texts(doc), before);
    }
}

TEST(XmlEscape, EscapesTheSpecialCharactersAndReadsThemBack)
{
    std::string text = "a&b\"c<d>e'f\r\ng";
    xml_escape(text);
    EXPECT_EQ(text, "a&#x26;b&#x22;c&#x3c;d&#x3e;e&#x27;f&#x0d;&#x0a;g");
    std::string back;
    // Four endings that are not a two-digit hex reference closed by a semicolon: a named entity, a
    // single digit, digits that are not hex, and a missing semicolon. Each must pass through
    // unchanged.
    append_xml_unescaped(back, text + "&amp;&#x4;&#xZZ;&#x41");
    EXPECT_EQ(back, "a&b\"c<d>e'f\r\ng&amp;&#x4;&#xZZ;&#x41");
}

TEST(PasswordScrambler, GivesBackTheBytesItScrambled)
{
    // The last entry gives its length explicitly and mixes a control byte and 0xFF with a
    // printable character, so bytes outside plain text are covered too.
    const std::vector<std::string> passwords = {"abc", "", "two words", "caf\xc3\xa9", std::string("\x01\xff~", 3)};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password);
        const std::string scrambled = scramble_text(password);
        // Eight characters come first, then two hex digits for each byte: "abc" gives 14
        // characters and an empty password gives 8.
        ASSERT_EQ(scrambled.size(), 8 + 2 * password.size());
        EXPECT_EQ(scrambled.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(unscramble_text(scrambled), password);
    }
    // Text not in the scrambled shape is kept as it stands.
    EXPECT_EQ(unscramble_text("plain"), "plain");
    // Ten characters would be the right length for one byte, but the "g" is no hex digit.
    EXPECT_EQ(unscramble_text("0000000g11"), "0000000g11");
}

}  // namespace
}  // namespace zk46
