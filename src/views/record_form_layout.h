#pragma once

#include "platform/colour.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tbase_table;

// The control that shows one column in the record form.
enum class Tform_control {
    none,         // a column type the form cannot show: skipped
    choice_box,   // drop-down list of a choice column's texts
    radio_group,  // one radio button per choice
    check_box,
    number_box,   // drop-down list of an integer column's values
    number_edit,
    link,         // text naming a row of a related table; a click goes there
    text_edit,
};

// Text widths the form is laid out with, measured where the form is shown.
class Tform_metrics {
public:
    virtual ~Tform_metrics() = default;
    // A caption label's width at 96 pixels per inch.
    [[nodiscard]] virtual int label_width(std::string_view caption) const = 0;
    // A text's width on the document window.
    [[nodiscard]] virtual int text_width(std::string_view text) const = 0;
};

// One column's place in the form. Pixels at 96 pixels per inch from the top
// left of the scrolled area; the form is not scaled.
struct Tform_field {
    int col = -1;
    Tform_control control = Tform_control::none;
    std::string caption;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool has_label = false;
    int label_x = 0;
    int label_y = 0;
    // Radio groups: buttons side by side.
    int radio_columns = 1;
    bool multi_line = false;
    bool password = false;
    // Longest text an edit takes; 0 = no limit.
    int max_length = 0;
};

struct Tform_heading {
    std::string text;
    int x = 0;
    int y = 0;
};

struct Tform_layout {
    // One per column, in column order; control none for a column not shown.
    std::vector<Tform_field> fields;
    std::vector<Tform_heading> headings;
    // The extent of everything placed: what the form scrolls over.
    int width = 0;
    int height = 0;
};

inline constexpr int form_heading_width = 200;
inline constexpr int form_heading_height = 14;

// Places a control for every column of the table, top to bottom in columns
// of fields, each new column of fields right of the widest field and label
// so far. A column of an unknown type is reported and left out.
[[nodiscard]] Tform_layout lay_out_record_form(Tbase_table& table, const Tform_metrics& metrics);

// What one control shows for the current row.
struct Tform_field_state {
    int lock = 0;
    // The cell's text: an edit's text, a link's caption, the word a bool
    // shows in place of its check box.
    std::string text;
    bool visible = true;
    bool enabled = true;
    bool label_visible = true;
    bool label_enabled = true;
    bool read_only = false;
    Tcolour colour = clr_window;
    // Choice and number boxes, radio groups: the entries offered, which of
    // them the cell holds (-1 none), and for radio groups which may be chosen.
    std::vector<std::string> items;
    std::vector<bool> item_enabled;
    int item_index = -1;
    // Bool columns: the check box, or a label with the text in its place.
    bool checked = false;
    bool word_in_place = false;
    // Links: greyed and without the hand cursor where not applicable.
    bool link_disabled = false;
    // Choice boxes: the table whose rows the entries name, or null.
    Tbase_table* related = nullptr;
};

// The model row the form shows: the grid's current line through the display
// order; -1 on the header line, for a text table, or without a grid.
[[nodiscard]] int form_row(Tbase_table& table);

// Whether the user may work the field: every field in advanced mode, else
// those the table offers in basic mode.
[[nodiscard]] bool is_form_field_available(Tbase_table& table, int col);

[[nodiscard]] Tform_field_state read_form_field(Tbase_table& table, const Tform_field& field, int row);

// Storing what the user did in a control. Each returns false when the table
// refused the value or nothing was stored; locked cells store nothing.
// A choice, radio or number box: the entry's text, as one "Multichoice" step.
bool store_form_choice(Tbase_table& table, int col, int row, std::string_view item);
// A check box, as one "Toggle" step.
bool store_form_bool(Tbase_table& table, int col, int row, bool checked);
// An edit, as one "Typing" step; finished when the user leaves the edit, which
// runs the table's edit hooks. A refused number beeps.
bool store_form_text(Tbase_table& table, int col, int row, std::string_view text, bool finished);

// The form's field that shows a display column becomes the table's current
// column (display index).
void select_form_column(Tbase_table& table, int col);
// The model column whose field takes the focus: that of the table's current
// column, which moves to 2 when it lies beyond the columns.
[[nodiscard]] int form_focus_column(Tbase_table& table);
// Going back to the grid: its column follows the form's, except onto a key
// column, which the grid keeps fixed.
void hand_grid_back_at_form_column(Tbase_table& table);

// The shared edit box when a form field takes the focus: an edit is mirrored
// (its first line, password mask, lock and length), any other field leaves
// the box empty and read-only. A multi-line edit is shown there but not typed
// in: the box holds one line, and storing it would drop the others.
struct Tform_edit_facts {
    std::string_view text;
    bool password = false;
    bool read_only = false;
    int max_length = 0;
    bool multi_line = false;
};
void show_form_field_in_editor(const Tform_edit_facts* edit);

}  // namespace zk46
