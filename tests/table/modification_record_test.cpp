/*
 * Checks the change log table: its shape of 100 rows by three text columns, access to its rows as
 * cells and as row objects, and the way write_entry chooses a row. An entry goes to the first free
 * row; when none is free, the rows move up by one and the new entry takes the last. Each test
 * builds its own log, so their order does not matter.
 */
#include "util/range_errors.h"
#include "table/modification_record.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

// Numbered texts show where each entry ends up once the rows have moved.
std::string entry(int n)
{
    return "change " + std::to_string(n);
}

TEST(ChangeLog, IsAHundredEmptyRowsOfThreeTexts)
{
    Tmodification_record log;
    EXPECT_EQ(log.get_row_count(), 100);
    EXPECT_EQ(log.get_column_count(), 3);
    EXPECT_EQ(log.get_title(), "Change Log");
    EXPECT_EQ(log.get_menu_caption(), "Change &Log");
    EXPECT_EQ(log.get_key(), "ChangeLog");
    const std::string names[] = {"Date", "Person", "Change Description"};
    const std::string keys[] = {"Date", "Person", "ChangeDescription"};
    const int widths[] = {50, 50, 400};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(log.get_column_name(c), names[c]);
        EXPECT_EQ(log.get_column_key(c), keys[c]);
        EXPECT_EQ(log.get_column_width(c), widths[c]);
        EXPECT_EQ(log.get_column_type(c), ft_string);
        EXPECT_EQ(log.get_cell_lock(c, 0), lock_editable);
    }
    // An empty row does not count as saved; one filled field is enough to change that, as the next
    // test shows for row 4.
    for (int r = 0; r < 100; ++r)
        ASSERT_FALSE(log.is_row_saved(r)) << r;
    EXPECT_TRUE(log.can_insert_rows());
}

TEST(ChangeLog, CellsAreTheRowTexts)
{
    Tmodification_record log;
    const std::string long_text(5000, 'x');
    EXPECT_TRUE(log.set_cell_text(long_text, 2, 99)) << "no text has a length limit";
    EXPECT_EQ(log.row_at(99).description(), long_text);
    // row_at gives access to the row itself, so a change made through it shows in the cell texts.
    log.row_at(4).person() = "Sam";
    EXPECT_EQ(log.get_cell_text(1, 4), "Sam");
    EXPECT_TRUE(log.is_row_saved(4));
}

TEST(ChangeLog, RowsOutsideTheLogAreRangeErrors)
{
    Tmodification_record log;
    // The first index past the end and the last one before the start.
    for (const int row : {100, -1}) {
        SCOPED_TRACE(row);
        try {
            log.row_at(row);
            FAIL() << "row " << row << " is outside the log";
        } catch (const TableRangeErrorException& e) {
            EXPECT_EQ(std::string(e.what()), "Attempt to access row " + std::to_string(row) + " of Change Log");
        }
    }
    EXPECT_THROW(log.get_cell_text(0, 100), TableRangeErrorException);
}

TEST(ChangeLog, EntriesFillTheFirstFreeRow)
{
    Tmodification_record log;
    EXPECT_TRUE(log.write_entry("1/02/2024", "Sam", "Added zones"));
    EXPECT_TRUE(log.write_entry("2/02/2024", "", "Levels"));
    // A date alone makes no entry, so row 2 stays free.
    EXPECT_FALSE(log.write_entry("3/02/2024", "", "")) << "an entry without person or change is not kept";
    EXPECT_EQ(log.row_at(0).person(), "Sam");
    EXPECT_EQ(log.row_at(1).date(), "2/02/2024");
    EXPECT_EQ(log.row_at(2).date(), "");

    // Row 0 is emptied while row 1 stays filled. The next entry goes to row 0 and not to row 2, so
    // the search starts at the top.
    log.row_at(0) = Tmodification_row{};
    EXPECT_TRUE(log.write_entry("4/02/2024", "Kim", "Relays"));
    EXPECT_EQ(log.row_at(0).person(), "Kim") << "a cleared row is free again";
}

TEST(ChangeLog, AFullLogMovesUpAndDropsTheOldest)
{
    Tmodification_record log;
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(log.write_entry("d", "p", entry(n)));
    EXPECT_EQ(log.row_at(99).description(), entry(99));

    // The 101st entry pushes out entry 0. Every other entry n moves to row n - 1, for example 51
    // to row 50, and the new one takes row 99.
    EXPECT_TRUE(log.write_entry("d", "p", entry(100)));
    EXPECT_EQ(log.row_at(0).description(), entry(1));
    EXPECT_EQ(log.row_at(50).description(), entry(51));
    EXPECT_EQ(log.row_at(98).description(), entry(99));
    EXPECT_EQ(log.row_at(99).description(), entry(100));
    EXPECT_EQ(log.row_at(99).person(), "p");
}

}  // namespace
}  // namespace zk46
