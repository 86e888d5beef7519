/*
 * Compares two documents built alike and checks the report line by line. The fixture holds an
 * older and a newer document with the same four tables; a test changes cells or text in them,
 * calls compare_documents with the newer one first, and reads the lines back through
 * results_lines. Those lines outlive a single test, so they are cleared before each one. The log
 * of scripted_ui shows besides when the results were cleared and shown.
 */
#include "views/document_compare.h"

#include "util/results.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "table/column_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr column_def zone_columns[] = {
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Level", .type = ft_int, .flags = 99},
};

// A keyed table whose edits can be refused.
class zone_table final : public test::test_table {
public:
    // Column 0, the zone name, is the key: rows are matched by it and the report names them by it.
    zone_table() : test_table("Zones", zone_columns, 4) { key_column = 0; }
    // Counts the requests and gives the scripted answer, so a test can see who was asked and can
    // play a table that refuses its edits.
    bool commit_edits() override
    {
        ++commits;
        return accept_edits;
    }
    int commits = 0;
    bool accept_edits = true;
};

// A zone table, a script, an unkeyed table of numbered rows and notes, in that order.
struct site_document {
    // The accessors below reach the tables by position, so the order of these calls has to stay in
    // step with their indexes.
    explicit site_document(const char* path)
    {
        document.file_name = path;
        document.add<zone_table>();
        document.add_text_table("Main Script");
        document.add<test::test_table>("Levels", zone_columns, 2);
        document.add_text_table("Notes");
    }
    // The cast holds because the constructor adds a zone_table first.
    zone_table& zones() { return static_cast<zone_table&>(*document.tables[0]); }
    Ttext_buffer& script() { return *document.tables[1]->text_control; }
    Tbase_table& levels() { return *document.tables[2]; }
    Ttext_buffer& notes() { return *document.tables[3]->text_control; }

    test::test_document document;
};

class DocumentCompare : public ::testing::Test {
protected:
    void SetUp() override { results_clear(); }

    // Declared before the documents, so it exists while they are built and is destroyed after
    // them.
    test::scripted_ui ui;
    site_document older{"/data/Site A old.zk46"};
    site_document newer{"/data/Site A.zk46"};
};

TEST_F(DocumentCompare, ReportsAddedDeletedAndChangedRowsAndLinesTableByTable)
{
    // After the value come the column and then the row. "Hall" is in both documents with another
    // level, "Yard" just in the older one, and "Gate" just in the newer one.
    older.zones().set_cell_text("Hall", 0, 0);
    older.zones().set_cell_value(3, 1, 0);
    older.zones().set_cell_text("Yard", 0, 1);
    newer.zones().set_cell_text("Hall", 0, 0);
    newer.zones().set_cell_value(5, 1, 0);
    newer.zones().set_cell_text("Gate", 0, 2);
    newer.zones().set_cell_value(2, 1, 2);
    older.script().set_text("begin\nold line\nend");
    newer.script().set_text("begin\nnew line\nend\nextra line");
    older.levels().set_cell_text("Low", 0, 1);
    newer.notes().set_text("first note");
    newer.document.current_table = &newer.zones();
    // Drops what the preparation may have logged, so the first entry checked below comes from the
    // compare itself.
    ui.results_log.clear();

    compare_documents(newer.document, older.document);

    // Changed and added rows come in front of deleted ones, and an added row is reported cell by
    // cell against empty text. The changed script line appears as one added and one deleted line,
    // the added one first. Levels has no key, so its rows are compared by position and its line
    // starts with the column name.
    EXPECT_EQ(results_lines(), (std::vector<std::string>{
                                   "Changes from /data/Site A old.zk46 to /data/Site A.zk46",
                                   std::string(54, '='),
                                   "---------------Zones Table---------------",
                                   "Hall: Level was \"3\" now \"5\"",
                                   "Gate: Zone Name was \"\" now \"Gate\"",
                                   "Gate: Level was \"\" now \"2\"",
                                   "Yard has been deleted",
                                   "",
                                   "--------------- Main Script ---------------",
                                   "Added...",
                                   "   new line",
                                   "Deleted...",
                                   "   old line",
                                   "Added...",
                                   "   extra line",
                                   "",
                                   "---------------Levels Table---------------",
                                   "Zone Name was \"Low\" now \"\"",
                                   "",
                                   "--------------- Notes ---------------",
                                   "Added...",
                                   "   first note",
                                   "",
                                   "******* Compare completed *******",
                               }));
    ASSERT_FALSE(ui.results_log.empty());
    EXPECT_EQ(ui.results_log.front(), "clear");
    EXPECT_EQ(ui.results_log.back(), "show: Results");
    // Two requests reach the zone table because it is also the current table. The older document
    // is not asked to commit.
    EXPECT_EQ(newer.zones().commits, 2) << "the current table first, then every table";
    EXPECT_EQ(older.zones().commits, 0);
}

TEST_F(DocumentCompare, EqualDocumentsGiveTheFrameAndEmptyBlocks)
{
    compare_documents(newer.document, older.document);
    // A table without differences still gets its heading and the blank line that closes its block.
    EXPECT_EQ(results_lines(), (std::vector<std::string>{
                                   "Changes from /data/Site A old.zk46 to /data/Site A.zk46",
                                   std::string(54, '='),
                                   "---------------Zones Table---------------",
                                   "",
                                   "--------------- Main Script ---------------",
                                   "",
                                   "---------------Levels Table---------------",
                                   "",
                                   "--------------- Notes ---------------",
                                   "",
                                   "******* Compare completed *******",
                               }));
}

TEST_F(DocumentCompare, ARefusedCommitReportsNothing)
{
    results_add_line("earlier findings");
    // Leaves a real difference between the documents, so a compare that went on after the refusal
    // would show it.
    newer.zones().set_cell_text("Gate", 0, 2);
    newer.zones().accept_edits = false;
    ui.results_log.clear();
    compare_documents(newer.document, older.document);
    // The commit has to come before the results are cleared: a refusal keeps the earlier findings
    // and neither clears nor shows the window.
    EXPECT_EQ(results_lines(), std::vector<std::string>{"earlier findings"});
    EXPECT_TRUE(ui.results_log.empty());
}

}  // namespace
}  // namespace zk46
