/*
 * Checks, call by call, what draw_cell paints for data cells, column headers and group bands. The
 * recording canvas turns every drawing step into a string, and the tests compare the whole list or
 * one chosen entry with literals, so order, coordinates and colours all matter. Most tests share a
 * fixture that fills one table and paints single cells onto fresh canvases; they set the table's
 * public fields first, because its hooks read them while painting. Two header tests build their
 * own tables instead. Cells are addressed by display position, where grid row 0 is the header and
 * model row n is grid row n + 1.
 */
#include "support/display_stage.h"
#include "support/recording_canvas.h"
#include "table/base_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::display_stage;
using test::recording_canvas;
using test::test_table;
using Calls = std::vector<std::string>;

// The nullptr marks the end of the list, since a column definition takes only the pointer and no
// count.
const char* const modes[] = {"Alarm", "Bell", "Buzzer", nullptr};

// These are model column indexes, so their order must match paint_columns entry for entry. They
// also serve as display columns as long as a test leaves column_order alone.
enum : int {
    c_number,
    c_name,
    c_notes,
    c_password,
    c_enabled,
    c_muted,
    c_mode,
    c_volume,
    c_amplifier,
    c_delay,
    c_repeat,
    c_spare,
    c_fixed,
};

// For a number column the value or'd into the flags is its upper limit: Repeat allows 99, so the
// 150 stored in model row 2 paints as invalid. Repeat sets no group and therefore stays under
// Delay's "Timing" band, while Spare sets its own and leaves it.
constexpr column_def paint_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Notes", .type = ft_string, .flags = cf_multiline | 200},
    {.name = "Password", .type = ft_string, .flags = cf_password | 16},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Muted", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Volume", .type = ft_int, .flags = cf_dropdown | 10},
    {.name = "Amplifier", .type = ft_string, .flags = cf_none | 16},
    {.name = "Delay", .type = ft_int, .flags = 600, .group = "Timing"},
    {.name = "Repeat", .type = ft_int, .flags = 99},
    {.name = "Spare", .type = ft_int, .flags = 10, .group = ""},
    {.name = "Fixed", .type = ft_string, .flags = cf_read_only | 16},
};

// A table whose painting hooks a test can turn.
class paint_table : public test_table {
public:
    paint_table() : test_table("Zones", paint_columns, 3) {}
    // Returning 0 keeps the default colour, which is why the other tests see #FF000008 for
    // ordinary text.
    Tcolour hook_94(int col, int row) override { return text_colour; }
    // Only model row 1, shown on grid row 2, can get a line; painting another row shows that the
    // line does not spread.
    std::optional<Tcolour> hook_140(int row) override { return row == 1 ? top_line : std::nullopt; }
    bool uses_click_editing() override { return click_editing; }
    bool has_subrows(int row) override { return row == 1 && main_row; }
    int get_table_state() override { return state; }

    Tcolour text_colour = 0;
    std::optional<Tcolour> top_line;
    bool click_editing = false;
    bool main_row = false;
    int state = table_normal;
};

// The cell is 100 wide and 27 high. Text is inset by 2 on the left, top and right but not at the
// bottom, which gives the 102,42-198,67 seen in most expectations.
constexpr Trect cell{100, 40, 200, 67};
constexpr Tdraw_state plain{};
constexpr Tdraw_state selected{.selected = true};
// Focus comes together with selection here, as the highlight is expected only for a selected cell
// without focus.
constexpr Tdraw_state focused{.selected = true, .focused = true};

struct PaintedCells : ::testing::Test {
    PaintedCells()
    {
        // Model row 1 is shown on grid row 2; the grid's current cell is (1, 1).
        table.set_cell_text("Hall", c_name, 0);
        // The arguments are value, column, row. Zone No is left unset in model row 0, and the tree
        // glyph test relies on it painting as 0.
        table.set_cell_value(2, c_number, 1);
        table.set_cell_text("Foyer", c_name, 1);
        table.set_cell_text("Line 1\nLine 2\nLine 3", c_notes, 1);
        table.set_cell_text("abc", c_password, 1);
        table.set_cell_value(0, c_enabled, 1);
        table.set_cell_value(1, c_muted, 1);
        table.set_cell_text("Bell", c_mode, 1);
        table.set_cell_value(3, c_volume, 1);
        table.set_cell_text("Amp 1", c_amplifier, 1);
        table.set_cell_value(5, c_repeat, 1);
        table.set_cell_text("Panel", c_fixed, 1);
        // Exceeds Repeat's limit of 99 while model row 1 holds a valid 5, so the red fill can be
        // tied to the value and not to the column.
        table.set_cell_value(150, c_repeat, 2);
    }

    // Each call gets its own canvas, so the returned list holds this one cell only. Changes made
    // to the table do carry over from one call to the next within a test.
    Calls paint(int display_col, int display_row, Tdraw_state state = plain, const Trect& rect = cell, int ppi = 96)
    {
        recording_canvas canvas(ppi);
        table.draw_cell(display_col, display_row, rect, state, canvas);
        return canvas.calls;
    }

    display_stage stage;
    // Must stay declared after stage: members are initialised in declaration order, and this
    // initialiser already uses stage. The constructor body then fills the finished table.
    paint_table& table = stage.show<paint_table>();
};

TEST_F(PaintedCells, EachKindOfDataCell)
{
    struct Case {
        std::string_view name;
        int display_col;
        int display_row;
        Tdraw_state state;
        Calls calls;
    };
    // The two bool columns differ in how they show zero: Enabled paints an empty box, whereas
    // Muted has cf_blank_zero and paints an empty text without a box. Multi-line text loses the
    // 0x10 bit (0xA800 instead of 0xA810), so it is not wrapped at words. A link's text ends at
    // 180 rather than 198 to leave room for the arrow. Colours are written blue, green, red: a
    // link is 00FF0000 and an invalid cell 000000FF.
    const Case cases[] = {
        {"text, word-wrapped with an ellipsis",
         c_name,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [Foyer] flags=0xA810 #FF000008"}},
        {"multi-line text breaks only at line feeds",
         c_notes,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [Line 1\nLine 2\nLine 3] flags=0xA800 #FF000008"}},
        {"a password shows one circle per character",
         c_password,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [\u25CF\u25CF\u25CF] flags=0xA810 #FF000008"}},
        {"an empty check box",
         c_enabled,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "pen #FF000008 w1", "frame 179,49-190,60"}},
        {"a ticked check box",
         c_muted,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "pen #FF000008 w1", "frame 179,49-190,60", "pen #FF000008 w2",
          "poly 181,54 183,57 187,51"}},
        {"a bool shown as an empty text is no check box",
         c_muted,
         3,
         plain,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [] flags=0xA810 #FF000008"}},
        {"a link: underlined, blue, with an arrow",
         c_amplifier,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "font Tahoma h11 underline",
          "text 102,42-180,67 [Amp 1] flags=0xA810 #00FF0000", "font Tahoma h11", "pen #007F7F00 w3",
          "poly 180,53 190,53 185,48", "poly 190,53 185,58"}},
        {"a choice with its drop-down triangle",
         c_mode,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [Bell] flags=0xA810 #FF000008", "pen #00000000 w1",
          "polygon 185,43 195,43 190,51 fill #00FF0000"}},
        {"a drop-down number has the triangle too",
         c_volume,
         2,
         plain,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [3] flags=0xA810 #FF000008", "pen #00000000 w1",
          "polygon 185,43 195,43 190,51 fill #00FF0000"}},
        {"a key cell in the fixed column",
         c_number,
         2,
         plain,
         {"pen #00000000 w1", "poly 200,67 200,39", "fill 100,40-200,67 #FF00000F",
          "text 102,42-198,67 [2] flags=0xA810 #FF000008"}},
        {"a read-only cell is light yellow",
         c_fixed,
         2,
         plain,
         {"fill 100,40-200,67 #0280FFFF", "text 102,42-198,67 [Panel] flags=0xA810 #FF000008"}},
        {"an invalid cell is red",
         c_repeat,
         3,
         plain,
         {"fill 100,40-200,67 #000000FF", "text 102,42-198,67 [150] flags=0xA810 #FF000008"}},
        {"a selected cell that is not current is highlighted",
         c_name,
         2,
         selected,
         {"fill 100,40-200,67 #FF00000D", "text 102,42-198,67 [Foyer] flags=0xA810 #FF00000E"}},
        {"the current cell keeps its own colours",
         c_name,
         1,
         focused,
         {"fill 100,40-200,67 #FF000005", "text 102,42-198,67 [Hall] flags=0xA810 #FF000008"}},
    };
    for (const Case& c : cases) {
        // Names the failing case, as every iteration reports from the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paint(c.display_col, c.display_row, c.state), c.calls);
    }
}

TEST_F(PaintedCells, PaintingLeavesRowHeightsAlone)
{
    // Has to be a copy; a reference would follow any change and the comparison could never fail.
    // Notes is painted because its three lines are the likeliest to ask for a taller row.
    const std::vector<int> heights = stage.grid.heights;
    paint(c_notes, 2);
    EXPECT_EQ(stage.grid.heights, heights);
}

TEST_F(PaintedCells, TheTablesTextColourAndRowLine)
{
    table.text_colour = make_colour(0, 128, 0);
    table.top_line = clr_red;
    // The line is drawn last, over the fill and text. It is 2 high and ends at 201, one past the
    // cell's right edge.
    EXPECT_EQ(paint(c_name, 2), (Calls{"fill 100,40-200,67 #FF000005",
                                       "text 102,42-198,67 [Foyer] flags=0xA810 #00008000", "pen #000000FF w1",
                                       "frame 100,40-201,42"}));
    EXPECT_EQ(paint(c_name, 1), (Calls{"fill 100,40-200,67 #FF000005",
                                       "text 102,42-198,67 [Hall] flags=0xA810 #00008000"}))
        << "the line belongs to model row 1 only";
}

TEST_F(PaintedCells, ACellThatDoesNotApplyShowsOnlyItsShadeAndTheRowLine)
{
    // The state applies to the whole table. Mode would otherwise show text and a triangle and
    // Enabled a box, so both columns prove that the content is skipped.
    table.state = table_not_applicable;
    table.top_line = clr_red;
    EXPECT_EQ(paint(c_mode, 2), (Calls{"fill 100,40-200,67 #FF000010", "pen #000000FF w1", "frame 100,40-201,42"}));
    EXPECT_EQ(paint(c_enabled, 2), (Calls{"fill 100,40-200,67 #FF000010", "pen #000000FF w1", "frame 100,40-201,42"}))
        << "no check box either";
}

TEST_F(PaintedCells, ClickEditingShowsTheTriangleOnlyOnTheFocusedCell)
{
    table.click_editing = true;
    // Without click editing a plain Mode cell ends with the triangle; here the text has to be the
    // last call.
    const Calls unfocused = paint(c_mode, 2);
    EXPECT_EQ(unfocused.back(), "text 102,42-198,67 [Bell] flags=0xA810 #FF000008");
    // Focus comes from the state passed in, not from the grid, whose current cell is elsewhere.
    const Calls with_focus = paint(c_mode, 2, focused);
    EXPECT_EQ(with_focus.back(), "polygon 185,43 195,43 190,51 fill #00FF0000");
}

TEST_F(PaintedCells, MainRowsShowTheTreeGlyphInModelColumnZero)
{
    table.main_row = true;
    // Indexed by model row, so entry 1 affects grid row 2. The glyph takes the same 179,49-190,60
    // square as a check box.
    table.collapsed[1] = true;
    EXPECT_EQ(paint(c_number, 2).back(), "tree 179,49-190,60 closed");
    table.collapsed[1] = false;
    EXPECT_EQ(paint(c_number, 2).back(), "tree 179,49-190,60 opened");
    EXPECT_EQ(paint(c_number, 1).back(), "text 102,42-198,67 [0] flags=0xA810 #FF000008") << "row without sub-rows";

    // Wherever model column 0 is displayed.
    table.column_order[0] = c_name;
    table.column_order[1] = c_number;
    // The 1 is a display position: after the swap it leads to model column 0, so the glyph has
    // moved along with Zone No.
    EXPECT_EQ(paint(1, 2).back(), "tree 179,49-190,60 opened");
}

TEST_F(PaintedCells, GlyphsScaleWithTheScreen)
{
    // At 144 ppi sizes grow by 1.5 and round: the box goes from 11 to 17 wide and its right margin
    // from 10 to 15, so it spans 168 to 185. The tick's first point, 2,5 from the box corner,
    // becomes 3,8, giving 171,62. Pen widths stay the same.
    EXPECT_EQ(paint(c_muted, 2, plain, cell, 144),
              (Calls{"fill 100,40-200,67 #FF000005", "pen #FF000008 w1", "frame 168,54-185,71", "pen #FF000008 w2",
                     "poly 171,62 174,66 180,57"}));
    // Entry 2 is the text, after the fill and the underlined font. The space kept for the arrow
    // grows from 20 to 30, so the text ends at 170.
    EXPECT_EQ(paint(c_amplifier, 2, plain, cell, 144)[2], "text 102,42-170,67 [Amp 1] flags=0xA810 #00FF0000");
}

TEST_F(PaintedCells, GroupHeadingsSpanTheirColumnsAndEachCellPaintsItsPart)
{
    // Widths are set explicitly because a heading's span is computed from the grid's columns, not
    // from the rectangle passed in.
    stage.grid.widths[c_delay] = 70;
    stage.grid.widths[c_repeat] = 60;
    EXPECT_TRUE(table.has_groups);
    EXPECT_EQ(table.group_band_height, 13);
    // The heading is laid out over the full group and clipped to this cell, so the parts painted
    // by neighbouring cells join up. It starts at 500 - 70 - 1 = 429, the 1 being the line between
    // the columns. The column name begins below the band, at 13.
    EXPECT_EQ(paint(c_repeat, 0, plain, {500, 0, 560, 54}),
              (Calls{"pen #00000000 w1", "poly 499,-1 499,54", "poly 560,54 560,-1", "fill 500,0-560,54 #FF00000F",
                     "clip 500,0-560,54", "text 429,0-560,13 [Timing] flags=0x825 #FF000012", "unclip",
                     "text 502,13-560,54 [Repeat] flags=0x810 #FF000012"}));
    // Entry 5 is the heading text, after the pen, two lines, fill and clip. Seen from Delay the
    // same span of 70 + 1 + 60 = 131 runs from 430 to 561.
    EXPECT_EQ(paint(c_delay, 0, plain, {430, 0, 500, 54})[5], "text 430,0-561,13 [Timing] flags=0x825 #FF000012");
    EXPECT_EQ(paint(c_spare, 0, plain, {560, 0, 600, 54}),
              (Calls{"pen #00000000 w1", "poly 559,-1 559,54", "poly 600,54 600,-1", "fill 560,0-600,54 #FF00000F",
                     "text 562,13-600,54 [Spare] flags=0x810 #FF000012"}))
        << "an empty heading ends the group";
}

constexpr column_def plain_header_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
};

TEST(PaintedHeaders, AHeaderWithoutGroupsWrapsTheColumnName)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", plain_header_columns, 2);
    recording_canvas canvas;
    table.draw_cell(0, 0, {0, 0, 100, 40}, plain, canvas);
    table.draw_cell(1, 0, {101, 0, 200, 40}, plain, canvas);
    // The first column draws only its right-hand line; the next one also draws a line just left of
    // itself, at 101 - 1 = 100. With no groups the name starts at the top of the cell.
    EXPECT_EQ(canvas.calls, (Calls{"pen #00000000 w1", "poly 100,40 100,-1", "fill 0,0-100,40 #FF00000F",
                                   "text 2,0-100,40 [Zone No] flags=0x810 #FF000012", "pen #00000000 w1",
                                   "poly 100,-1 100,40", "poly 200,40 200,-1", "fill 101,0-200,40 #FF00000F",
                                   "text 103,0-200,40 [Zone Name] flags=0x810 #FF000012"}));
}

// A table that describes its columns by replacing the column operations.
class undescribed_table : public Tbase_table {
public:
    // Two rows of two cells. The storage exists before set_layout runs in the body, and virtual
    // calls made from there already reach this class's overrides.
    undescribed_table() : cells(4) { set_layout({}); }
    // Rows lie one after another in cells, so the factor 2 must equal get_column_count and the
    // vector must hold rows times columns.
    Tcell* get_row(int row) override { return cells.data() + static_cast<std::size_t>(row) * 2; }
    int get_row_count() override { return 2; }
    int get_column_count() override { return 2; }
    std::string get_title() override { return "Log"; }
    int get_column_type(int col) override { return ft_string; }
    std::uint32_t get_column_flags(int col) override { return 0; }
    std::string get_column_name(int col) override { return "Entry"; }
    const char* get_group_heading(int col) override { return nullptr; }
    int get_column_width(int col) override { return 100; }

private:
    std::vector<Tcell> cells;
};

TEST(PaintedHeaders, ATableWithoutColumnDefinitionsDrawsOneClippedLine)
{
    display_stage stage;
    auto& table = stage.show<undescribed_table>();
    // Column 1 of model row 0, which is painted below as grid row 1.
    table.set_cell_text("Started", 1, 0);
    recording_canvas canvas;
    table.draw_cell(1, 0, {100, 0, 200, 40}, plain, canvas);
    table.draw_cell(1, 1, cell, plain, canvas);
    // Both draws share one canvas, so the list holds the header followed by the data cell. Text
    // goes out through textout between clip and unclip, with no rectangle or flags to wrap it.
    EXPECT_EQ(canvas.calls, (Calls{"pen #00000000 w1", "poly 99,-1 99,40", "poly 200,40 200,-1",
                                   "fill 100,0-200,40 #FF00000F", "clip 100,0-200,40",
                                   "textout 102,0 [Entry] #FF000012", "unclip", "fill 100,40-200,67 #FF000005",
                                   "clip 100,40-200,67", "textout 102,42 [Started] #FF000008", "unclip"}));
}

}  // namespace
}  // namespace zk46
