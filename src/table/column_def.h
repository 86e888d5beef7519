#pragma once

#include <cstdint>
#include <string>

namespace zk46 {

// Column types.
enum : int {
    ft_int = 0,
    ft_choice = 1,
    ft_bool = 2,
    ft_string = 3,
};

// Bits of column_def::flags. The low 16 bits hold the column's limit: the
// largest value of a number, the longest text, the default of a bool, the
// number of options a choice shows in the form view.
enum : std::uint32_t {
    cf_limit_mask = 0xFFFF,
    cf_dropdown = 0x10000,          // picked from a value list, not typed
    cf_read_only = 0x20000,         // shown but not editable
    cf_form_label_first = 0x40000,  // form view: caption before the field
    cf_form_new_column = 0x80000,   // form view: starts a new column of fields
    cf_key = 0x100000,              // names or numbers the row; never reset
    cf_disabled = 0x200000,         // 0 shows "Disabled"; in number lists, ranges a-b allowed
    cf_default = 0x400000,          // 0 shows "Default" and is the default
    cf_password = 0x800000,         // shown masked, never copied
    cf_blank_zero = 0x1000000,      // 0 shows as an empty text
    cf_none = 0x2000000,            // int: 0 shows "None"; text: a link to the related table
    cf_list = 0x4000000,            // int: 255 shows "All"; text: a comma list in normal form
    cf_choice_text = 0x8000000,     // a choice stored as its text
    cf_multiline = 0x10000000,      // text of several lines
    cf_reference = 0x20000000,      // text naming sub-points of another table
};

// The value a number column with cf_list shows as "All".
inline constexpr int list_all_value = 255;

// The word a number column shows in place of a value, by the column's flags:
// "Disabled", "Default", "" or "None" for 0, "All" for list_all_value; null
// when the value shows as its number.
[[nodiscard]] constexpr const char* int_value_word(int value, std::uint32_t flags)
{
    if (value == 0) {
        if (flags & cf_disabled)
            return "Disabled";
        if (flags & cf_default)
            return "Default";
        if (flags & cf_blank_zero)
            return "";
        if (flags & cf_none)
            return "None";
        return nullptr;
    }
    if (value == list_all_value && (flags & cf_list))
        return "All";
    return nullptr;
}

// Lock states of a cell.
enum : int {
    lock_editable = 0,
    lock_read_only = 1,
    lock_not_applicable = 2,
    lock_key = 3,
    lock_profile = 4,
};

// States of a whole table.
enum : int {
    table_normal = 0,
    table_not_applicable = 2,
};

// The static description of one column; a table passes an array of them, in
// column order, to Tbase_table::set_layout.
struct column_def {
    const char* name = nullptr;
    int type = ft_int;
    // Null-terminated choice texts of a choice column; choice i shows text i.
    const char* const* choices = nullptr;
    std::uint32_t flags = 0;
    // Starts a group of columns: the grid's header band, a group of the form
    // view, a sub-object in the JSON form.
    const char* group = nullptr;
    // Grid width at 96 pixels per inch; 0 = by type.
    int width = 0;
    // Field width in the form view; 0 = default.
    int form_width = 0;
};

// One cell. Number, choice and bool columns use the value (a choice's index,
// -1 for no valid choice); text columns, and choices stored as text, use the
// text.
struct Tcell {
    std::int32_t value = 0;
    std::string text;
};

}  // namespace zk46
