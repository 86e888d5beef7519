/*
 * Runs copy, paste and undo on small tables with a clipboard held in memory. A copy stores two
 * forms of the selection, tab-separated text and a binary block; paste takes the block if there is
 * one and the text otherwise. The tests build either form by hand, call paste and compare columns,
 * messages and undo history. Cursor and selection use grid rows, where row 0 is the header, so
 * grid row 1 is table row 0; reading and locking cells uses table rows.
 */
#include "util/range_errors.h"
#include "support/edit_table.h"
#include "support/memory_clipboard.h"
#include "table/base_table.h"
#include "table/byte_vector.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zk46 {
namespace {

enum : int { c_name, c_label, c_count, c_pin };

constexpr column_def clip_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 20},
    {.name = "Label", .type = ft_string, .flags = 30},
    {.name = "Count", .type = ft_int},
    {.name = "Pin", .type = ft_string, .flags = cf_password | 10},
};

using texts = std::vector<std::string>;
using bytes = std::vector<std::uint8_t>;

void add_u32(bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A block written out byte by byte: header, then rows of text cells.
bytes make_block(std::uint32_t columns, const std::vector<texts>& rows, const std::vector<std::uint32_t>& subrows = {})
{
    // The header takes 17 bytes: the tag 0, the length 12, then the total size at offset 5, the
    // column count at 9 and the number of cells at 13. A row adds its tag, length and sub-row, 9
    // bytes, which puts the tag of the first cell at 26 and its length at 27. Tests below change
    // bytes at these offsets, so they depend on this layout.
    bytes b = {0};
    add_u32(b, 12);
    add_u32(b, 0);
    add_u32(b, columns);
    std::uint32_t items = 0;
    for (const texts& row : rows)
        items += static_cast<std::uint32_t>(row.size());
    add_u32(b, items);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const texts& row = rows[r];
        b.push_back(1);
        add_u32(b, 4);
        add_u32(b, r < subrows.size() ? subrows[r] : 0);
        for (const std::string& cell : row) {
            b.push_back(2);
            add_u32(b, static_cast<std::uint32_t>(cell.size()));
            b.insert(b.end(), cell.begin(), cell.end());
        }
    }
    // The total is known only now. One byte of it is patched, so the helper serves blocks of up to
    // 255 bytes.
    b[5] = static_cast<std::uint8_t>(b.size());
    return b;
}

class Clipboard : public ::testing::Test {
protected:
    Clipboard()
    {
        s.set_column_texts(c_name, {"N0", "N1", "N2", "N3", "N4"});
        s.set_column_texts(c_label, {"L0", "L1", "L2", "L3", "L4"});
        s.set_column_texts(c_count, {"0", "1", "2", "3", "4"});
    }
    // If a paste used the text although a block is present, this word would turn up in the cells
    // and fail the comparison.
    void put_block(const bytes& b) { clip.put(std::vector<char>(b.begin(), b.end()), "ignored"); }
    void put_text(const std::string& text) { clip.put({}, text); }

    test::memory_clipboard clip;
    test::edit_setup s{clip_columns, 5};
};

TEST(ByteVector, ReadsAreCheckedAgainstTheEnd)
{
    byte_vector b;
    byte_vector_append_u8(b, 7);
    Tbyte_vector_reservation slots(b, 1);
    byte_vector_append_u32(b, 0x01020304);
    slots.set(0, 0xA0B0C0D0);
    EXPECT_THROW(slots.set(1, 0), RangeErrorException);
    EXPECT_EQ(b, (bytes{7, 0xD0, 0xC0, 0xB0, 0xA0, 4, 3, 2, 1}));

    std::size_t pos = 0;
    EXPECT_EQ(byte_vector_read_u8(b, pos), 7);
    EXPECT_EQ(byte_vector_read_u32(b, pos), 0xA0B0C0D0u);
    EXPECT_EQ(byte_vector_read_u32(b, pos), 0x01020304u);
    EXPECT_THROW(byte_vector_read_u8(b, pos), RangeErrorException);
    // Of the 9 bytes only 2 are left at position 7, too few for a number of 4. The failed read
    // must not move the position.
    pos = 7;
    EXPECT_THROW(byte_vector_read_u32(b, pos), RangeErrorException);
    EXPECT_EQ(pos, 7u);
}

TEST_F(Clipboard, CopyPutsTextAndBlockOfTheSelection)
{
    s.select(c_label, 2, c_count, 3);
    s.table.copy_selection(false);
    EXPECT_EQ(clip.stored_text, "L1\t1\r\nL2\t2\r\n");
    const bytes expected = make_block(2, {{"L1", "1"}, {"L2", "2"}});
    EXPECT_EQ(bytes(clip.stored_block.begin(), clip.stored_block.end()), expected);
}

TEST_F(Clipboard, CopyWithHeadersRepeatsTheKeyColumns)
{
    s.select(c_count, 1, c_count, 2);
    s.table.copy_selection(true);
    EXPECT_EQ(clip.stored_text, "Name\tCount\r\nN0\t0\r\nN1\t1\r\n");
}

// One password column in the selection stops the whole copy, Count included, and the clipboard
// keeps what it had.
TEST_F(Clipboard, SelectionWithPasswordColumnPutsNothing)
{
    s.table.set_cell_text("1234", c_pin, 0);
    clip.put({}, "before");
    s.select(c_count, 1, c_pin, 1);
    s.table.copy_selection(false);
    EXPECT_EQ(clip.stored_text, "before");
    EXPECT_TRUE(clip.stored_block.empty());
    EXPECT_TRUE(s.table.selection_block(c_count, 1, c_pin, 1).empty());
}

// Copy then paste elsewhere, through the block and through the text alone.
TEST_F(Clipboard, CopiedCellsPasteBackAsBlockAndAsText)
{
    // Grid row 4 is table row 3, so the two copied rows land on table rows 3 and 4. In the second
    // round the block is cleared, which leaves paste only the text to work from.
    for (const bool as_text : {false, true}) {
        SCOPED_TRACE(as_text ? "text" : "block");
        s.set_column_texts(c_label, {"L0", "L1", "L2", "L3", "L4"});
        s.set_column_texts(c_count, {"0", "1", "2", "3", "4"});
        s.select(c_label, 1, c_count, 2);
        s.table.copy_selection(false);
        if (as_text)
            clip.stored_block.clear();
        s.put_cursor(c_label, 4);
        s.table.paste();
        EXPECT_EQ(s.column_texts(c_label), (texts{"L0", "L1", "L2", "L0", "L1"}));
        EXPECT_EQ(s.column_texts(c_count), (texts{"0", "1", "2", "0", "1"}));
        EXPECT_EQ(s.undo_caption(), "Paste");
        EXPECT_TRUE(s.ui.messages.empty());
        EXPECT_FALSE(s.table.pasting);
        EXPECT_FALSE(s.document.undo_recording_off);
    }
}

TEST_F(Clipboard, TextFromOtherProgramsPastesWithEitherLineEnd)
{
    struct Case {
        const char* name;
        std::string text;
        texts labels;
        texts counts;
    };
    // A line with fewer cells leaves the other columns alone, so a line with just b keeps the
    // count 1. In the surplus case y would need a column after Pin, and there is none; Pin itself
    // is not compared. The literal with the control character is split because the a would
    // otherwise be read as part of the hexadecimal escape.
    const Case cases[] = {
        {"LF", "a\t7\nb\t8\n", {"a", "b", "L2", "L3", "L4"}, {"7", "8", "2", "3", "4"}},
        {"CR LF", "a\t7\r\nb\t8\r\n", {"a", "b", "L2", "L3", "L4"}, {"7", "8", "2", "3", "4"}},
        {"no final line end", "a\t7\nb", {"a", "b", "L2", "L3", "L4"}, {"7", "1", "2", "3", "4"}},
        {"surplus cells dropped", "a\t7\tx\ty\nb\n", {"a", "b", "L2", "L3", "L4"}, {"7", "1", "2", "3", "4"}},
        {"control characters drop the partial cell", "junk\x01" "a\t7\n", {"a", "L1", "L2", "L3", "L4"},
         {"7", "1", "2", "3", "4"}},
        {"more lines than rows", "a\nb\nc\nd\ne\nf\ng\n", {"a", "b", "c", "d", "e"}, {"0", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.set_column_texts(c_label, {"L0", "L1", "L2", "L3", "L4"});
        s.set_column_texts(c_count, {"0", "1", "2", "3", "4"});
        put_text(c.text);
        s.put_cursor(c_label, 1);
        s.table.paste();
        EXPECT_EQ(s.column_texts(c_label), c.labels);
        EXPECT_EQ(s.column_texts(c_count), c.counts);
    }
}

TEST_F(Clipboard, LockedCellsKeepTheirValues)
{
    // The key is a table row, so this locks the cell that holds L1. Paste skips it without
    // shifting: the y meant for it is dropped and does not move on to the next row.
    s.table.locks[{c_label, 1}] = lock_read_only;
    for (const bool as_block : {false, true}) {
        SCOPED_TRACE(as_block ? "block" : "text");
        if (as_block)
            put_block(make_block(1, {{"x"}, {"y"}}));
        else
            put_text("x\ny\n");
        s.put_cursor(c_label, 1);
        s.table.paste();
        EXPECT_EQ(s.column_texts(c_label), (texts{"x", "L1", "L2", "L3", "L4"}));
        EXPECT_TRUE(s.ui.messages.empty());
        s.set_column_texts(c_label, {"L0", "L1", "L2", "L3", "L4"});
    }
}

// A block whose lengths do not match what arrived pastes nothing and says so.
TEST_F(Clipboard, DamagedBlocksPasteNothing)
{
    // good has 59 bytes: 17 for the header and 21 for each row, which is 9 for the row and 6 for
    // each of its two cells. The copies then claim 10 bytes too many, a cell of 200 bytes, or 9
    // cells where 4 follow. For the stray cell, total and count are corrected so that the missing
    // row is the only thing wrong.
    const bytes good = make_block(2, {{"a", "7"}, {"b", "8"}});
    struct Case {
        const char* name;
        bytes block;
    };
    bytes total_too_long = good;
    total_too_long[5] += 10;
    bytes cell_runs_past_end = good;
    cell_runs_past_end[27] = 200;  // length of the first cell
    bytes short_block(good.begin(), good.end() - 3);
    bytes wrong_count = good;
    wrong_count[13] = 9;
    bytes no_header = good;
    no_header[0] = 1;
    bytes cell_before_row = make_block(1, {});
    const bytes stray_cell = {2, 1, 0, 0, 0, 'z'};
    cell_before_row.insert(cell_before_row.end(), stray_cell.begin(), stray_cell.end());
    cell_before_row[5] = static_cast<std::uint8_t>(cell_before_row.size());
    cell_before_row[13] = 1;
    const Case cases[] = {
        {"total length beyond the bytes", total_too_long}, {"cell length beyond the end", cell_runs_past_end},
        {"short block", short_block}, {"item count lies", wrong_count},
        {"no header", no_header}, {"cell before any row", cell_before_row},
        {"header only, cut", bytes(good.begin(), good.begin() + 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.ui.messages.clear();
        // Taken before the paste, because a refused paste must not leave an undo step behind.
        const std::size_t depth = s.undo_depth();
        put_block(c.block);
        s.put_cursor(c_label, 1);
        s.table.paste();
        EXPECT_EQ(s.column_texts(c_label), (texts{"L0", "L1", "L2", "L3", "L4"}));
        EXPECT_EQ(s.column_texts(c_count), (texts{"0", "1", "2", "3", "4"}));
        ASSERT_EQ(s.ui.messages.size(), 1u);
        EXPECT_NE(s.ui.messages[0].text.find("not pasted"), std::string::npos);
        EXPECT_EQ(s.undo_depth(), depth);
    }
}

TEST_F(Clipboard, EmptyClipboardSaysNothingToPaste)
{
    s.table.paste();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "Nothing to Paste");
}

TEST_F(Clipboard, UndoRestoresTheWholePaste)
{
    put_text("a\t7\nb\t8\n");
    s.put_cursor(c_label, 2);
    s.table.paste();
    ASSERT_EQ(s.column_texts(c_label), (texts{"L0", "a", "b", "L3", "L4"}));
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (texts{"L0", "L1", "L2", "L3", "L4"}));
    EXPECT_EQ(s.column_texts(c_count), (texts{"0", "1", "2", "3", "4"}));
}

// Two rows are pasted into a selection of five. The first copy stays whatever the answer; consent
// repeats the rows and cuts the last copy off at the end of the selection, which gives a, b, a, b,
// a.
TEST_F(Clipboard, FillsASelectionWithCopiesWhenAsked)
{
    struct Case {
        const char* name;
        int answer;
        texts labels;
    };
    const Case cases[] = {
        {"fill", 0, {"a", "b", "a", "b", "a"}},
        {"stop", 1, {"a", "b", "L2", "L3", "L4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.set_column_texts(c_label, {"L0", "L1", "L2", "L3", "L4"});
        s.ui.messages.clear();
        put_text("a\nb\n");
        s.select(c_label, 1, c_label, 5);
        s.ui.answer(c.answer);
        s.table.paste();
        EXPECT_EQ(s.column_texts(c_label), c.labels);
        ASSERT_EQ(s.ui.messages.size(), 1u);
        EXPECT_EQ(s.ui.messages[0].buttons, "Yes, fill selection|No, stop now");
    }
}

TEST_F(Clipboard, BlockOfAnotherTypeIsRefusedBeforeAnyChange)
{
    bytes b = make_block(1, {{"x"}});
    b[26] = 3;  // an audio item into a text column
    put_block(b);
    s.put_cursor(c_label, 1);
    const std::size_t depth = s.undo_depth();
    s.table.paste();
    EXPECT_EQ(s.column_texts(c_label), (texts{"L0", "L1", "L2", "L3", "L4"}));
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "Column data type mismatch");
    EXPECT_EQ(s.undo_depth(), depth);
}

}  // namespace
}  // namespace zk46

namespace zk46 {
namespace {

// Two modules of a main row and two sub-rows each, shown collapsed: grid
// row 1 shows model row 0, grid row 2 model row 3.
class module_table : public test::edit_table {
public:
    using edit_table::edit_table;
    // Rows 0 and 3 are the main rows, and each reports the 2 sub-rows hidden under it; the other
    // rows report 0.
    int get_subrow_index(int row) override { return row % 3; }
    int get_collapsed_subrow_count(int row) override { return row % 3 == 0 ? 2 : 0; }
};

struct collapsed_modules {
    // The rows to show are chosen before the grid is sized, because its height is the 2 displayed
    // rows plus the header, 3 in all.
    collapsed_modules()
    {
        document.window = &window;
        for (int r = 0; r < 6; ++r)
            table.set_cell_text("M" + std::to_string(r), c_label, r);
        table.keep_displayed_rows([](int row) { return row % 3 == 0; });
        grid.set_row_count(table.get_display_row_count() + 1);
        grid.set_col_count(table.get_column_count());
        grid.set_fixed_rows(1);
        grid.set_fixed_cols(1);
        table.set_grid(&grid);
    }
    void put_cursor(int col, int row)
    {
        grid.set_col(col);
        grid.set_row(row);
        grid.set_selection({col, row, col, row});
    }
    texts labels()
    {
        texts result;
        for (int r = 0; r < 6; ++r)
            result.push_back(table.get_cell_text(c_label, r));
        return result;
    }

    test::memory_clipboard clip;
    test::scripted_ui ui;
    test::test_document document;
    test::memory_window window;
    test::memory_grid grid;
    module_table& table = document.add<module_table>("Modules", clip_columns, 6);
};

// A collapsed module copies its hidden sub-rows and pastes them into the
// hidden sub-rows of the module it lands on, also on the last grid row.
TEST(ClipboardModules, CollapsedModuleTravelsWithItsSubrows)
{
    // The copied text holds only the shown row M0, while the block carries all three rows with
    // their sub-row numbers. For the text round the hidden rows are therefore added by hand: a
    // number between two 01 characters at the start of a line names its sub-row. Grid row 2 is the
    // second module, so the texts land on table rows 3 to 5, and one undo takes them all back.
    for (const bool as_text : {false, true}) {
        SCOPED_TRACE(as_text ? "text" : "block");
        collapsed_modules m;
        m.put_cursor(c_label, 1);
        m.table.copy_selection(false);
        EXPECT_EQ(m.clip.stored_text, "M0\r\n");
        EXPECT_EQ(bytes(m.clip.stored_block.begin(), m.clip.stored_block.end()),
                  make_block(1, {{"M0"}, {"M1"}, {"M2"}}, {0, 1, 2}));
        if (as_text) {
            m.clip.stored_block.clear();
            m.clip.stored_text = "M0\r\n\x01" "1\x01M1\r\n\x01" "2\x01M2\r\n";
        }
        m.put_cursor(c_label, 2);
        m.table.paste();
        EXPECT_EQ(m.labels(), (texts{"M0", "M1", "M2", "M0", "M1", "M2"}));
        m.table.undo();
        EXPECT_EQ(m.labels(), (texts{"M0", "M1", "M2", "M3", "M4", "M5"}));
    }
}

}  // namespace
}  // namespace zk46

namespace zk46 {
namespace {

// Sub-rows the target module lacks are dropped without using up grid rows.
TEST(ClipboardModules, SubrowsWithoutPlaceAreDropped)
{
    collapsed_modules m;
    // A goes to table row 0 and B to its sub-row 1. A module has no sub-row 7, so that line is
    // lost. C carries no mark and takes the next grid row, which is table row 3. The literal is
    // split before B because B is a hexadecimal digit.
    m.clip.put({}, "A\r\n\x01" "1\x01" "B\r\n\x01" "7\x01" "lost\r\nC\r\n");
    m.put_cursor(c_label, 1);
    m.table.paste();
    EXPECT_EQ(m.labels(), (texts{"A", "B", "M2", "C", "M4", "M5"}));
}

}  // namespace
}  // namespace zk46
