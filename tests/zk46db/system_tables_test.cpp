#include "zk46db/system_tables.h"

#include "platform/byte_stream.h"
#include "support/scripted_ui.h"
#include "util/range_errors.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

using sys = Tzk46sys_table;
using paging = Tzk46_pag_zone_table;
using zone = Tzk46zone_table;

// Switching "Paging zones different to evac zones" on starts the paging
// layout from the evacuation layout without its C marks and the outputs a
// zone takes only the faults of (F).
class PagingLayoutCopy : public ::testing::Test {
protected:
    PagingLayoutCopy()
    {
        doc.zones.set_cell_text("C3.1, F4.2, 5.3", zone::amps, 6);
        doc.zones.set_cell_text("1.1", zone::amps, 0);
        // Kept from an earlier time the option was on; hidden while it is off.
        doc.pag_zones.cell(paging::amps, 0).text = "9.4";
    }

    void toggle_option() { doc.sys.toggle_cell(sys::paging_zones_different, 0); }
    int option() { return doc.sys.value(sys::paging_zones_different, 0); }
    std::string shown_amps(int row) { return doc.pag_zones.get_cell_text(paging::amps, row); }
    std::string own_amps(int row) { return doc.pag_zones.cell(paging::amps, row).text; }

    test::scripted_ui ui;
    Tzk46db doc;
};

TEST_F(PagingLayoutCopy, SwitchingOnCopiesTheZonesAndOneUndoTakesBothTablesBack)
{
    toggle_option();
    ASSERT_EQ(option(), 1);
    EXPECT_EQ(shown_amps(6), "3.1, 5.3");
    EXPECT_EQ(shown_amps(0), "1.1") << "an own layout left from before is overwritten";
    EXPECT_EQ(shown_amps(1), "");
    EXPECT_EQ(doc.get_undo_description(), "Toggle");

    doc.sys.undo();
    EXPECT_EQ(option(), 0);
    EXPECT_EQ(own_amps(6), "");
    EXPECT_EQ(own_amps(0), "9.4");
    EXPECT_EQ(doc.undo_size(), 0u) << "the copy was part of the toggle's step";
    EXPECT_EQ(shown_amps(6), "3.1, 5.3") << "shown from the zone again";
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PagingLayoutCopy, TypedYesCopiesInTheTypingStep)
{
    doc.sys.edit_cell_text("Yes", sys::paging_zones_different, 0);
    doc.begin_undo_group("Typing");
    EXPECT_EQ(own_amps(6), "3.1, 5.3");
    doc.sys.undo();
    EXPECT_EQ(option(), 0);
    EXPECT_EQ(own_amps(0), "9.4");
    EXPECT_EQ(doc.undo_size(), 0u);
}

TEST_F(PagingLayoutCopy, SwitchingOnAgainCopiesAgainButUndoingASwitchOffDoesNot)
{
    toggle_option();
    doc.pag_zones.edit_cell_text("2.2", paging::amps, 6);
    // The document window empties the stack whenever it changes tables.
    doc.clear_undo();

    toggle_option();
    ASSERT_EQ(option(), 0);
    doc.sys.undo();
    EXPECT_EQ(option(), 1);
    EXPECT_EQ(shown_amps(6), "2.2") << "putting the option back is no new switch";

    toggle_option();
    toggle_option();
    EXPECT_EQ(shown_amps(6), "3.1, 5.3") << "off and on again overwrites the paging edits";
    doc.sys.undo();
    EXPECT_EQ(option(), 0);
    EXPECT_EQ(own_amps(6), "2.2");
    doc.sys.undo();
    EXPECT_EQ(option(), 1);
    EXPECT_EQ(shown_amps(6), "2.2");
    EXPECT_EQ(doc.undo_size(), 0u);
}

TEST_F(PagingLayoutCopy, LoadingAFileWithTheOptionOnCopiesNothing)
{
    toggle_option();
    doc.pag_zones.set_cell_text("", paging::amps, 0);
    doc.pag_zones.set_cell_text("7.1", paging::amps, 6);
    memory_stream json;
    doc.write_config_json(json, "site.json");

    Tzk46db loaded;
    memory_stream input(json.view());
    ASSERT_TRUE(loaded.read_config_json(input, static_cast<std::int64_t>(json.view().size())));
    EXPECT_EQ(loaded.sys.value(sys::paging_zones_different, 0), 1);
    EXPECT_EQ(loaded.pag_zones.get_cell_text(paging::amps, 6), "7.1");
    EXPECT_EQ(loaded.pag_zones.get_cell_text(paging::amps, 0), "") << "zone 1's evacuation amplifiers not copied";
    EXPECT_EQ(loaded.zones.get_cell_text(zone::amps, 0), "1.1");
    EXPECT_EQ(loaded.undo_size(), 0u);
}

// The checks read rows through the tables' cell block: a row is the one
// get_row answers, a one-row table answers every row with its only one, and a
// row past the table is still its range error.
TEST(TableRows, RowsFromTheCellBlockAreTheRowsGetRowAnswers)
{
    test::scripted_ui ui;
    Tzk46db doc;
    for (Tbase_table* table : {static_cast<Tbase_table*>(&doc.sys), static_cast<Tbase_table*>(&doc.net),
                               static_cast<Tbase_table*>(&doc.zones), static_cast<Tbase_table*>(&doc.zone_mapping)})
        for (const int row : {0, 1, 5, table->get_row_count() - 1}) {
            SCOPED_TRACE(table->get_name() + " row " + std::to_string(row));
            EXPECT_EQ(table->row_cells(row), table->get_row(row));
        }
    EXPECT_EQ(&doc.sys.cell(0, 3), &doc.sys.cell(0, 0));
    EXPECT_THROW((void)doc.zones.cell(0, Tzk46zone_table::row_total), RangeErrorException);
    EXPECT_THROW((void)doc.zones.cell(0, -1), RangeErrorException);
}

}  // namespace
}  // namespace zk46
