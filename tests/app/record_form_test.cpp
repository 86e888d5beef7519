// The one-row tables of the panel document as record forms: where every
// field stands, and what editing them stores.
#include "views/record_form_layout.h"

#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "table/column_def.h"
#include "zk46db/system_tables.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// About the widths of the program's 8 point face.
class face_metrics final : public Tform_metrics {
public:
    // Five pixels per character makes positions repeatable on a machine with any fonts: "System"
    // has 6 characters and measures 30.
    int label_width(std::string_view caption) const override { return 5 * static_cast<int>(caption.size()); }
    int text_width(std::string_view text) const override { return 5 * static_cast<int>(text.size()); }
};

struct Tbox {
    int left, top, right, bottom;
    [[nodiscard]] bool overlaps(const Tbox& o) const
    {
        // Strict comparisons let boxes share an edge: one ending at x 100 and one starting at x
        // 100 do not overlap, since 100 < 100 is false.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// The rectangles of every field and caption label of a form.
std::vector<std::pair<std::string, Tbox>> boxes_of(const Tform_layout& layout, const Tform_metrics& metrics)
{
    // Each box carries its caption, so a failed overlap check can say which two items collide.
    std::vector<std::pair<std::string, Tbox>> boxes;
    for (const Tform_field& f : layout.fields) {
        // A field without a control takes no room on the form, so it adds neither a box nor a
        // label.
        if (f.control == Tform_control::none)
            continue;
        boxes.push_back({f.caption, {f.x, f.y, f.x + f.width, f.y + f.height}});
        if (f.has_label)
            boxes.push_back({f.caption + " label",
                             {f.label_x, f.label_y, f.label_x + metrics.label_width(f.caption), f.label_y + 13}});
    }
    // Headings are in a larger bold face, half as wide again.
    for (const Tform_heading& h : layout.headings)
        boxes.push_back({h.text + " heading",
                         {h.x, h.y, h.x + metrics.label_width(h.text) * 3 / 2, h.y + form_heading_height}});
    return boxes;
}

class OneRowTableForms : public ::testing::Test {
protected:
    // Looks a table up by its title and returns a reference into doc. An unknown title throws,
    // which fails the test at once and leaves no invalid reference to work with.
    Tbase_table& table(const char* title)
    {
        for (int i = 0; i < doc.table_count; ++i)
            if (doc.tables[static_cast<std::size_t>(i)]->get_title() == title)
                return *doc.tables[static_cast<std::size_t>(i)];
        throw std::runtime_error(title);
    }

    // Declared before doc, so the scripted UI exists while the document is built and is destroyed
    // after it.
    test::scripted_ui ui;
    face_metrics metrics;
    Tzk46db doc;
};

TEST_F(OneRowTableForms, FieldsStandInColumnsWithoutOverlapping)
{
    for (const char* title : {"System", "Network", "Phasing - Defaults"}) {
        SCOPED_TRACE(title);
        Tbase_table& t = table(title);
        ASSERT_EQ(t.get_row_count(), 1);
        const Tform_layout layout = lay_out_record_form(t, metrics);
        EXPECT_TRUE(ui.messages.empty());
        // One field per column is what lets the tests below use a column number as an index into
        // layout.fields. It is an ASSERT because a mismatch would make the later checks
        // meaningless.
        ASSERT_EQ(static_cast<int>(layout.fields.size()), t.get_column_count());
        for (const Tform_field& f : layout.fields) {
            SCOPED_TRACE(f.caption);
            EXPECT_NE(f.control, Tform_control::none);
            // A field must leave 5 pixels free beneath it within a height of 470, so one 20 high
            // may start at y 445 at the lowest.
            EXPECT_LE(f.y + f.height + 5, 470);
            EXPECT_GE(f.x, 5);
            EXPECT_LE(f.x + f.width, layout.width);
        }
        const auto boxes = boxes_of(layout, metrics);
        // Starting j at i + 1 compares each pair once and keeps a box from being compared with
        // itself, which would always overlap.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].second.overlaps(boxes[j].second))
                    << boxes[i].first << " " << boxes[i].second.left << "," << boxes[i].second.top << " / "
                    << boxes[j].first << " " << boxes[j].second.left << "," << boxes[j].second.top;
    }
}

TEST_F(OneRowTableForms, SystemTableGroupsWidthsAndScrolling)
{
    const Tform_layout layout = lay_out_record_form(table("System"), metrics);
    std::vector<std::string> headings;
    for (const Tform_heading& h : layout.headings)
        headings.push_back(h.text);
    // Comparing whole vectors checks the order of the groups as well as their names.
    EXPECT_EQ(headings, (std::vector<std::string>{"General", "Audio Outputs", "Charger Fault", "HLL Inputs", "Modbus",
                                                  "Modules", "Relay Output Modules", "Controller GP Outputs"}));
    const auto& f = layout.fields;
    EXPECT_EQ(f[Tzk46sys_table::system_name].control, Tform_control::text_edit);
    EXPECT_EQ(f[Tzk46sys_table::system_name].width, 300);
    EXPECT_EQ(f[Tzk46sys_table::system_name].y, 16);
    // Branding: two choices in a two-column radio group.
    EXPECT_EQ(f[1].control, Tform_control::radio_group);
    EXPECT_EQ(f[1].height, 36);
    EXPECT_EQ(f[2].control, Tform_control::choice_box);
    EXPECT_EQ(f[2].width, 150);
    EXPECT_EQ(f[Tzk46sys_table::audio_output_1_volume].control, Tform_control::number_edit);
    EXPECT_EQ(f[Tzk46sys_table::audio_output_1_volume].width, 45);
    EXPECT_EQ(f[Tzk46sys_table::paging_console_inputs].max_length, 0);
    // The form runs to more than one column of fields, wider than the
    // document window's 496 pixels beside the table selector: it scrolls.
    int columns = 1;
    // A field starting to the right of its predecessor's right edge counts as a new column. After
    // a field at x 5 that is 300 wide, the next one counts from x 306 on.
    for (std::size_t i = 1; i < f.size(); ++i)
        if (f[i].x > f[i - 1].x + f[i - 1].width)
            ++columns;
    EXPECT_GE(columns, 2);
    EXPECT_GT(layout.width, 496);
    EXPECT_LE(layout.height, 470);
}

TEST_F(OneRowTableForms, SystemValuesAreEditedAndUndone)
{
    Tbase_table& system = table("System");
    test::memory_grid grid;
    system.set_grid(&grid);
    system.show_in_grid(false);
    // Grid row 1 stands for record 0, as the form_row check below confirms, so the current row has
    // to be set before that check.
    grid.current_row = 1;
    const Tform_layout layout = lay_out_record_form(system, metrics);
    // Reads the field afresh on each call, so every check sees what the table holds after the
    // latest store or undo.
    const auto state = [&](int col) { return read_form_field(system, layout.fields[static_cast<std::size_t>(col)], 0); };
    ASSERT_EQ(form_row(system), 0);

    // Kept from before the first edit, to compare with after the last undo.
    const std::string name = system.get_cell_text(Tzk46sys_table::system_name, 0);
    EXPECT_EQ(state(Tzk46sys_table::system_name).text, name);
    // The last argument is false for this partial text and true for the finished one. The undo
    // count below shows that the two stores together cost a single undo.
    EXPECT_TRUE(store_form_text(system, Tzk46sys_table::system_name, 0, "Plant", false));
    EXPECT_TRUE(store_form_text(system, Tzk46sys_table::system_name, 0, "Plant Room", true));
    EXPECT_EQ(state(Tzk46sys_table::system_name).text, "Plant Room");
    EXPECT_TRUE(doc.modified);

    // With volume 0 the output is not supervised: its box is greyed.
    EXPECT_TRUE(store_form_text(system, Tzk46sys_table::audio_output_1_volume, 0, "0", true));
    EXPECT_FALSE(state(Tzk46sys_table::audio_output_1_supervised).enabled);
    // A disabled field refuses the value and returns false, so this call adds nothing to undo.
    EXPECT_FALSE(store_form_bool(system, Tzk46sys_table::audio_output_1_supervised, 0, true));
    EXPECT_TRUE(store_form_text(system, Tzk46sys_table::audio_output_1_volume, 0, "80", true));
    EXPECT_TRUE(state(Tzk46sys_table::audio_output_1_supervised).enabled);

    EXPECT_TRUE(store_form_choice(system, 2, 0, "Australia/Perth"));
    EXPECT_EQ(state(2).text, "Australia/Perth");
    // The index must point at the stored text within the item list, or the choice box would show
    // another entry than the table holds.
    EXPECT_EQ(state(2).items.at(static_cast<std::size_t>(state(2).item_index)), "Australia/Perth");

    // Undo runs backwards through the stores: this one takes back the time zone, and the next
    // three take back volume 80, volume 0 and the name. Five successful stores need four undos,
    // because "Plant" and "Plant Room" count as one.
    system.undo();
    EXPECT_NE(state(2).text, "Australia/Perth");
    system.undo();
    system.undo();
    system.undo();
    EXPECT_EQ(state(Tzk46sys_table::system_name).text, name);
    // The grid is local to this test while the table belongs to the fixture's doc, which lives
    // longer. Detaching it keeps the table from holding a pointer to a destroyed grid.
    system.set_grid(nullptr);
}

}  // namespace
}  // namespace zk46
