/*
 * Drives a document and its tables through the checks before use, the modified flag, the start and
 * end of a load, the content checksum and the help pages. The fixture holds a scripted user
 * interface, a settable clock and a window that record what reaches them. Messages and ticks get
 * there without being passed to the document, while a window has to be assigned to doc.window.
 * Load tests call begin_load, add result lines where needed and then call end_load, which reports
 * on what was added between the two.
 */
#include "table/gendb.h"

#include "util/app_flags.h"
#include "table/db_types.h"
#include "util/results.h"
#include "util/command_line.h"
#include "util/version_info.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr column_def plain_columns[] = {
    {.name = "Name", .type = ft_string},
    {.name = "Code", .type = ft_string, .flags = cf_password},
    {.name = "Fixed", .type = ft_string, .flags = cf_read_only},
};

// A table that records which of its checks ran, in one log for the document.
class checked_table : public test::test_table {
public:
    checked_table(std::string title, std::vector<std::string>& log, bool cells_ok = true)
        : test_table(std::move(title), plain_columns, 1), log(log), cells_ok(cells_ok)
    {
    }
    bool check_cells() override
    {
        log.push_back(title + " cells");
        return cells_ok;
    }
    bool check() override
    {
        log.push_back(title + " check");
        return true;
    }
    bool commit_edits() override
    {
        log.push_back(title + " commit");
        return commit_ok;
    }

    // A reference shared by the tables of a document, so the order of calls across tables can be
    // compared. The vector has to outlive the tables, which is why the test declares it before the
    // document.
    std::vector<std::string>& log;
    bool cells_ok;
    bool commit_ok = true;
};

class Document : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program arguments and result lines belong to the process, not to the fixture, so both
        // are put back before a test starts.
        set_program_arguments(std::vector<std::string>{"zk46config"});
        results_clear();
        // Emptied last, because clearing the results window is itself logged, as "clear".
        ui.results_log.clear();
    }
    void TearDown() override { set_program_arguments(std::vector<std::string>{"zk46config"}); }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::memory_window window;
};

TEST_F(Document, CheckStopsAtTheFirstTableThatFails)
{
    std::vector<std::string> log;
    test::test_document empty;
    EXPECT_TRUE(empty.check_database());

    test::test_document doc;
    doc.add<checked_table>("A", log);
    doc.add<checked_table>("B", log, false);
    doc.add<checked_table>("C", log);
    EXPECT_FALSE(doc.check_database());
    // The cells of the tables are checked first, and the tables' own check() only when the cells
    // have passed. B fails, so C is not reached and A's check() does not run.
    EXPECT_EQ(log, (std::vector<std::string>{"A cells", "B cells"}));

    log.clear();
    test::test_document good;
    checked_table& current = good.add<checked_table>("A", log);
    good.add<checked_table>("B", log);
    // The current table commits its edits before the first check, and B does not commit. When the
    // commit fails further down, no check runs at all.
    good.current_table = &current;
    EXPECT_TRUE(good.check_database());
    EXPECT_EQ(log, (std::vector<std::string>{"A commit", "A cells", "B cells", "A check", "B check"}));

    log.clear();
    current.commit_ok = false;
    EXPECT_FALSE(good.check_database());
    EXPECT_EQ(log, std::vector<std::string>{"A commit"});
}

TEST_F(Document, ModifiedFlagRefreshesTheCaptionEachTime)
{
    test::test_document doc;
    doc.set_modified(true);  // no window yet: nothing to refresh
    doc.window = &window;
    doc.set_modified(true);
    // The same value again still refreshes the caption, so the count is 2 and not 1.
    doc.set_modified(true);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(window.caption_updates, 2);
    doc.set_modified(false);
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(window.caption_updates, 3);
}

TEST_F(Document, DefaultsOfADocumentTypeThatReplacesNothing)
{
    test::test_document doc;
    EXPECT_EQ(doc.get_default_text_table(), nullptr);
    // Zones comes first and is not a text table, so the default has to be picked by kind: it is
    // Notes, the first of the two text tables.
    doc.add<test::test_table>("Zones", plain_columns, 2);
    test::test_table& notes = doc.add_text_table("Notes");
    doc.add_text_table("Script");
    EXPECT_EQ(doc.get_default_text_table(), &notes);

    doc.print_labels();
    doc.simulate();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Sorry, Not available for this panel type");
    EXPECT_EQ(ui.messages[0].icon, icon_error);
    EXPECT_EQ(ui.messages[1].text, "Sorry, this panel type does not have simulation (yet)");
    EXPECT_EQ(ui.messages[1].caption, "ZK46Config");

    EXPECT_EQ(doc.choose_pdf_content(), 0);
    EXPECT_TRUE(doc.export_json(0));
    EXPECT_FALSE(doc.hook_14());
    EXPECT_EQ(doc.terminal_baud_rate(), 0);
    EXPECT_TRUE(doc.report_unknown_table("AlarmResponse"));
    EXPECT_TRUE(doc.check_op_logic());
    // Commands of the panel's own kind of document say they are not there.
    doc.transfer_to_from_panel();
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[2].text, "Sorry, Not available for this panel type");
    EXPECT_EQ(ui.messages[3].text, "Sorry, Not available for this panel type");
    EXPECT_EQ(doc.get_system_name(), "");
    EXPECT_EQ(doc.get_id(17), 17);
}

TEST_F(Document, ShowingAPlaceGoesToTheWindow)
{
    test::test_document doc;
    test::test_table& zones = doc.add<test::test_table>("Zones", plain_columns, 2);
    doc.show_table_position(zones, 1, 1, 0, 3);  // without a window: nothing happens
    doc.window = &window;
    doc.show_table_position(zones, 1, 1, 0, 3);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].table, &zones);
    EXPECT_EQ(window.shown[0].selection_length, 3);
}

TEST_F(Document, DeletingTheTerminalsDocumentForgetsIt)
{
    auto other = std::make_unique<test::test_document>();
    terminal_db = other.get();
    {
        test::test_document doc;
    }
    // terminal_db is a plain pointer that owns nothing. Destroying another document must leave it
    // alone, and destroying the one it points to must null it, or it would dangle.
    EXPECT_EQ(terminal_db, other.get());
    other.reset();
    EXPECT_EQ(terminal_db, nullptr);
}

TEST_F(Document, ZipCompressionFollowsTheOption)
{
    // compress_files is global, so the old value is kept and put back. EXPECT lets the test go on
    // after a failed comparison, so the last line still runs.
    const bool saved = compress_files;
    compress_files = true;
    EXPECT_EQ(get_zip_compression(), 8);
    compress_files = false;
    EXPECT_EQ(get_zip_compression(), 0);
    compress_files = saved;
}

TEST_F(Document, LoadsStartWithAnEmptyResultsWindow)
{
    test::test_document doc;
    // begin_load has to throw this line away, or it would be mixed with the remarks of the new
    // load.
    results_add_line("from an earlier command");
    clock.ticks = 1000;
    doc.begin_load();
    EXPECT_EQ(results_line_count(), 0);
    EXPECT_EQ(doc.load_start_ms, 1000u);
    EXPECT_EQ(ui.results_log.back(), "clear");
}

TEST_F(Document, ACleanLoadRefreshesTheWindowAndSaysNothing)
{
    test::test_document doc;
    test::test_table& zones = doc.add<test::test_table>("Zones", plain_columns, 2);
    test::memory_grid grid;
    zones.set_grid(&grid);
    doc.window = &window;
    doc.current_table = &zones;
    doc.begin_load();
    // No result line was added, so end_load refreshes the table selector and the current table's
    // grid once each and shows no message.
    doc.end_load();
    EXPECT_EQ(window.selector_updates, 1);
    EXPECT_EQ(grid.invalidate_all_count, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Document, DiagnosticsShowTheLoadTime)
{
    set_program_arguments(std::vector<std::string>{"zk46config", "/DIAGS"});
    test::test_document doc;
    // Unsigned subtraction gives the right time across the wrap at 4294967296: 296 ticks up to the
    // wrap and 250 after it make 546.
    clock.ticks = 4294967000u;  // the tick count wraps during the load
    doc.begin_load();
    clock.ticks = 250;
    doc.end_load();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Load Time 546");
    EXPECT_EQ(ui.messages[0].caption, "ZK46Config");
}

TEST_F(Document, RemarksOfALoadAreAnnouncedOnce)
{
    program_version = "2.9.0.1";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Tfile_version version;
        std::vector<std::string> messages;
        bool results_shown;
    };
    const std::string announcement =
        "This file contains unexpected data, it is from a different version of ZK46Config (Version 2.10.3; this is "
        "Version 2.9.0)\n"
        "The file contains features not supported by your version of ZK46Config.\n"
        "More details will follow on the next screen if an upgrade is being done.\n"
        "Otherwise try the latest version to implement all the features included in the file.";
    // A PDF run stays silent and does not open the results window. With diagnostics the load time
    // comes first, and it is 0 because the clock does not move between begin_load and end_load.
    const Case cases[] = {
        {"plain", {"zk46config"}, {2, 10, 3}, {announcement}, true},
        {"making a PDF", {"zk46config", "/pdf:out.pdf"}, {2, 10, 3}, {}, false},
        {"diagnostics", {"zk46config", "/diags"}, {2, 10, 3}, {"Load Time 0", announcement}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_program_arguments(c.arguments);
        ui.messages.clear();
        ui.results_log.clear();
        test::test_document doc;
        doc.begin_load();
        doc.file_version = c.version;
        // Has to come after begin_load, which empties the results and would remove it.
        results_add_line("Unknown column");
        doc.end_load();
        std::vector<std::string> texts;
        for (const auto& m : ui.messages)
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(!ui.results_log.empty() && ui.results_log.back() == "show: Results", c.results_shown);
    }

    // A document with a file names it.
    ui.messages.clear();
    set_program_arguments(std::vector<std::string>{"zk46config"});
    test::test_document doc;
    doc.file_name = "/data/site.gen";
    doc.begin_load();
    doc.file_version = {2, 10, 3};
    results_add_line("Unknown column");
    doc.end_load();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "/data/site.gen\n" + announcement);
}

constexpr column_def checksum_columns[] = {
    {.name = "Name", .type = ft_string},
    {.name = "Code", .type = ft_string, .flags = cf_password},
};

class hidden_rows_table : public test::test_table {
public:
    hidden_rows_table() : test_table("Codes", checksum_columns, 3) {}
    // Hides row 1, so its text must stay out of the checksum.
    bool is_row_in_view(int row) override { return row != 1; }
    void update_links() override { ++links_updated; }
    int links_updated = 0;
};

TEST_F(Document, ContentChecksumCoversWhatTheUserSees)
{
    test::test_document empty;
    empty.add<test::test_table>("Zones", plain_columns, 3);
    empty.add_text_table("Notes");
    // With no text at all the checksum stays at 0. The second number is 16 here and also when
    // there is text.
    EXPECT_EQ(empty.dump_tables(), (std::pair<std::uint32_t, int>{0, 16}));

    // CRC-16/ARC of "123456789" is 0xBB3D, however the text is split.
    test::test_document doc;
    hidden_rows_table& codes = doc.add<hidden_rows_table>();
    // With the hidden row left out, the texts in row order are 1234 and 56789, which join to the
    // check string named above. The password column counts like the other one.
    codes.set_cell_text("1234", 0, 0);
    codes.set_cell_text("hidden", 0, 1);
    codes.set_cell_text("56789", 1, 2);
    doc.current_table = &codes;
    EXPECT_EQ(doc.dump_tables(), (std::pair<std::uint32_t, int>{0xBB3D, 16}));
    EXPECT_EQ(codes.links_updated, 1);

    codes.set_cell_text("56789", 0, 0);
    codes.set_cell_text("1234", 1, 2);
    EXPECT_NE(doc.dump_tables().first, 0xBB3Du) << "the order of the texts matters";

    test::test_document locked;
    test::test_table& fixed = locked.add<test::test_table>("Fixed", plain_columns, 1);
    fixed.set_cell_text("123456789", 2, 0);
    EXPECT_EQ(locked.dump_tables().first, 0u) << "locked cells count as nothing";
    test::test_table& notes = locked.add_text_table("Notes");
    // Line breaks and the empty line add nothing, so the two lines again give 0xBB3D.
    notes.text_control->set_text("1234\n\n56789");
    EXPECT_EQ(locked.dump_tables().first, 0xBB3Du);
}

TEST_F(Document, HoldingShiftTracesTheChecksumIntoThePrivateTemporaryFolder)
{
    test::temp_dir_variable tmpdir;
    test::test_document doc;
    test::test_table& zones = doc.add<test::test_table>("Zones", checksum_columns, 2);
    zones.set_cell_text("1234", 0, 0);
    zones.set_cell_text("56789", 1, 1);
    test::test_table& notes = doc.add_text_table("Notes");
    notes.text_control->set_text("Call\n\n");

    EXPECT_EQ(doc.dump_tables().first, 0xFE14u);
    EXPECT_EQ(doc.checksum_trace_path, "") << "no trace without Shift";

    ui.shift_held = true;
    EXPECT_EQ(doc.dump_tables().first, 0xFE14u);
    const std::string expected_path = private_temp_dir() + "/test.dat";
    EXPECT_EQ(doc.checksum_trace_path, expected_path);
    // Each text is followed by the running checksum, which carries on from table to table: 14ba
    // after 1234, bb3d after 56789, fe14 after Call. The password is written as stars but counted
    // with its real text, as bb3d shows. Empty cells and empty lines get no entry.
    EXPECT_EQ(test::file_content(expected_path), "***Table Zones\n1234 14ba\n***** bb3d\n***Table Notes\nCall fe14\n");
}

TEST_F(Document, HelpTopicsAreTheTablesIdentifiers)
{
    test::test_document doc;
    doc.type_name = "ZK46";
    test::test_table& zones = doc.add<test::test_table>("Emergency Zones", plain_columns, 1);
    doc.show_table_help();
    ASSERT_EQ(ui.opened_documents.size(), 1u);
    // The end of the path is compared, since the front depends on where the help is installed.
    // Without a current table the index page opens; with one, its title names the page and the
    // space becomes an underscore.
    EXPECT_TRUE(ui.opened_documents[0].ends_with("/help/ZK46/index.htm")) << ui.opened_documents[0];

    doc.current_table = &zones;
    doc.show_table_help();
    doc.show_terminal_help();
    EXPECT_TRUE(ui.messages.empty()) << "every page is installed";
    ASSERT_EQ(ui.opened_documents.size(), 3u);
    EXPECT_TRUE(ui.opened_documents[1].ends_with("/help/ZK46/Emergency_Zones.htm")) << ui.opened_documents[1];
    EXPECT_TRUE(ui.opened_documents[2].ends_with("/help/CvGeneral/TerminalWindow.htm")) << ui.opened_documents[2];

    // A page that is not there says where it was looked for.
    doc.type_name = "ZK47";
    doc.show_table_help();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.ends_with("/help/ZK47/Emergency_Zones.htm")) << ui.messages[0].text;
}

}  // namespace
}  // namespace zk46
