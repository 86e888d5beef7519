// Whether cells are valid, the table check that reports the first bad cell,
// the keys each column takes, and which tables may be shown.
#include "table/base_table.h"

#include "util/int_text.h"
#include "util/text_case.h"
#include "platform/ui.h"
#include "table/gendb.h"
#include "table/keys.h"
#include "table/number_list.h"

#include <span>
#include <unordered_set>
#include <vector>

namespace zk46 {

namespace {

constexpr char backspace_key = 8;

// The table whose cells are being checked, while it is: the fewest entries
// of each list column, which the table answers per column alone and the
// check so asks once per column instead of once per cell (what takes a row is
// still asked per cell), and room for a choice cell's choices that every cell
// of the pass reuses.
struct checked_table {
    const Tbase_table* table = nullptr;
    std::span<const int> fewest;
    vec<std::string>* choices = nullptr;
};

thread_local const checked_table* cells_in_check = nullptr;

// Whether a list text holds nothing but blanks: such a list has no number to
// weigh against the column's limits.
bool is_blank_list(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string folded(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = ascii_upper(c);
    return result;
}

// Lists of numbers ("1, 3 5", "2-9"): blanks and commas separate; each
// number within the column's range, each range rising, the count within the
// column's limits.
bool is_number_list_valid(std::string_view text, bool ranges_allowed, int min, int max, int fewest,
                          unsigned most)
{
    std::size_t pos = 0;
    int count = 0;
    while (true) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size())
            break;
        if (!is_ascii_digit(text[pos]))
            return false;
        const int n = read_digit_run(text, pos);
        if ((max >= 1 && n > max) || n < min)
            return false;
        ++count;
        if (static_cast<unsigned>(count) > most)
            return false;
        if (pos < text.size() && text[pos] == '-' && ranges_allowed) {
            ++pos;
            const int m = read_digit_run(text, pos);
            // A column without an upper limit bounds neither end of a range.
            if (m <= n || (max >= 1 && m > max))
                return false;
        }
        if (pos < text.size() && text[pos] == ',')
            ++pos;
    }
    return count >= fewest;
}

// The message for the first number of a list that breaks the rules; empty
// when the numbers themselves are fine.
std::string number_list_error(std::string_view text, int min, int max)
{
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            return {};
        if (!is_ascii_digit(text[pos]))
            return "Invalid format for list of numbers";
        const int n = read_digit_run(text, pos);
        if (max > 0 && n > max)
            return "Number too large in list of numbers; max is " + int_to_text(max);
        if (n < min)
            return "Number too small in list of numbers; min is " + int_to_text(min);
    }
}

}  // namespace

bool Tbase_table::is_cell_valid(int col, int row)
{
    const checked_table* pass = cells_in_check;
    if (pass && (pass->table != this || col < 0 || static_cast<std::size_t>(col) >= pass->fewest.size()))
        pass = nullptr;
    const Tcolumn_info column = column_info(col);
    const std::uint32_t flags = column.flags;
    switch (column.type) {
    case ft_choice: {
        const std::string text = get_cell_text(col, row);
        int kind = 0;
        if (Tbase_table* related = get_related_table(col, row, &kind)) {
            if (kind == 1 && text.empty())
                return true;
            int index = 0;
            if (!(kind == 2 && text == "None")) {
                const int related_row = related->get_key_column() >= 0 ? related->find_row_by_key_text(text) : -1;
                if (related_row < 0)
                    return false;
                index = kind == 2 ? related_row + 1 : related_row;
            }
            return is_value_unavailable(col, row, index) == 0;
        }
        // Borrowed, so that a check the table makes of another cell meanwhile
        // cannot change the list under us.
        vec<std::string> choices = pass ? std::move(*pass->choices) : vec<std::string>{};
        choices.clear();
        get_choices(col, row, choices);
        const int index = find_text_index(text, choices);
        if (pass)
            *pass->choices = std::move(choices);
        if (index >= 0 && is_value_unavailable(col, row, index) == 0)
            return true;
        return (flags & cf_blank_zero) && text.empty();
    }
    case ft_string: {
        auto fewest_entries = [&] {
            return pass ? pass->fewest[static_cast<std::size_t>(col)] : get_list_entry_limit(col);
        };
        if ((flags & cf_list) && (flags & cf_reference)) {
            // The items as get_cell_list reads them, weighed one by one and not kept.
            const std::string text = get_cell_text(col, row);
            std::size_t pos = 0;
            std::string_view token;
            int count = 0;
            while (next_list_token(text, pos, token)) {
                const Tcell_item item = parse_list_item(col, token);
                if (item.is_blank() || !is_subpoint_valid(col, item, nullptr))
                    return false;
                ++count;
            }
            return count >= fewest_entries();
        }
        if (flags & cf_list) {
            const std::string text = get_cell_text(col, row);
            if (is_blank_list(text))
                return fewest_entries() <= 0;
            return is_number_list_valid(text, (flags & cf_disabled) != 0, get_min_value(col, row),
                                        get_max_value(col, row), fewest_entries(),
                                        static_cast<unsigned>(get_list_value_limit(col)));
        }
        if (flags & cf_reference) {
            const Tcell_item item = parse_list_item(col, get_cell_text(col, row));
            return item.is_blank() || is_subpoint_valid(col, item, nullptr);
        }
        return true;
    }
    case ft_int: {
        // Most values lie within the limits; only the others may still pass as special.
        const int value = get_cell_value(col, row);
        const int max = get_max_value(col, row);
        if (!((max > 0 && value > max) || value < get_min_value(col, row)))
            return true;
        return is_special_value(value, col, row);
    }
    default:
        return true;
    }
}

std::string Tbase_table::base_cell_error(int col, int row)
{
    if (Tbase_table::is_cell_valid(col, row))
        return {};
    const std::uint32_t flags = column_info(col).flags;
    switch (column_info(col).type) {
    case ft_choice:
        return "Invalid choice for cell";
    case ft_int: {
        const int value = get_cell_value(col, row);
        const int max = get_max_value(col, row);
        const int min = get_min_value(col, row);
        // Both can hold when the limits cross; the lower bound is named then.
        if (value < min)
            return "Integer too small; min is " + int_to_text(min);
        if (max > 0 && value > max)
            return "Integer too large; max is " + int_to_text(max);
        return {};
    }
    case ft_string:
        break;
    default:
        return {};
    }
    if ((flags & cf_list) && (flags & cf_reference)) {
        std::string error;
        for (const Tcell_item& item : get_cell_list(col, row)) {
            if (item.is_blank())
                return "Blank subpoint in list";
            if (!is_subpoint_valid(col, item, &error))
                return "In list: " + error;
        }
        return {};
    }
    if (flags & cf_list)
        return number_list_error(get_cell_text(col, row), get_min_value(col, row), get_max_value(col, row));
    if (flags & cf_reference) {
        std::string error;
        is_subpoint_valid(col, parse_list_item(col, get_cell_text(col, row)), &error);
        return error;
    }
    return "String too long or mis-constructed (see help)";
}

bool Tbase_table::check_cells()
{
    if (get_table_state() != table_normal)
        return true;
    const int rows = get_row_count();
    const int cols = get_column_count();
    const int key_col = get_key_column();
    std::unordered_set<std::string> earlier_keys;
    if (key_col >= 0)
        earlier_keys.reserve(static_cast<std::size_t>(rows > 0 ? rows : 0));

    std::vector<int> fewest(static_cast<std::size_t>(cols > 0 ? cols : 0));
    for (int c = 0; c < cols; ++c) {
        const Tcolumn_info column = column_info(c);
        if (column.type == ft_string && (column.flags & cf_list))
            fewest[static_cast<std::size_t>(c)] = get_list_entry_limit(c);
    }
    vec<std::string> choices;
    const checked_table pass{this, fewest, &choices};
    const checked_table* const outer_pass = cells_in_check;
    cells_in_check = &pass;
    struct restore_pass {
        const checked_table* outer;
        ~restore_pass() { cells_in_check = outer; }
    } restore{outer_pass};

    // The table is accepted with its errors only while the user switches away
    // from it and agrees; never with a list the JSON writer would refuse.
    bool ignoring = false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            std::string error;
            if (c == key_col && !ignoring) {
                const std::string key = get_cell_text(c, r);
                // A blank key is never a duplicate, nor need it be remembered.
                if (!key.empty()) {
                    std::string folded_key = folded(key);
                    if (earlier_keys.count(folded_key))
                        error = "A profile has a duplicate name: '" + key + "' on '" + get_title() +
                                "' page.\nPlease rename it.";
                    earlier_keys.insert(std::move(folded_key));
                }
            }
            const int lock = get_cell_lock(c, r);
            bool refused = false;
            if (error.empty() && (lock == lock_editable || lock == lock_profile) && !is_cell_valid(c, r)) {
                const Tcolumn_info column = column_info(c);
                const std::uint32_t flags = column.flags;
                refused = column.type == ft_string && (flags & cf_list) && !(flags & cf_reference) &&
                          scan_json_number_list(get_cell_text(c, r), (flags & cf_disabled) != 0,
                                                get_min_value(c, r), get_max_value(c, r),
                                                nullptr) > Tlist_fault::cleared;
                if (ignoring && !refused)
                    continue;
                error = validate_cell(c, r);
                if (error.empty())
                    error = base_cell_error(c, r);
                if (error.empty())
                    error = "Error in cell";
            }
            if (error.empty())
                continue;
            if (document)
                document->show_table_position(*this, c, r, -1, -1);
            const bool may_ignore = !refused && !ignoring && document && document->current_table == this && selecting;
            if (!may_ignore) {
                show_error(error);
                return false;
            }
            if (message_dialog(error, "Highlight error so it can be fixed|Ignore errors in this table for now", "", 0,
                               1, icon_question) != 1)
                return false;
            ignoring = true;
        }
    }
    return true;
}

void Tbase_table::filter_key(char& key, int col, int row)
{
    if (key == backspace_key || is_ascii_digit(key))
        return;
    const std::uint32_t flags = column_info(col).flags;
    const char upper = ascii_upper(key);
    bool accepted = true;
    if (column_info(col).type == ft_int) {
        accepted = (upper == 'D' && (flags & (cf_disabled | cf_default))) || (upper == 'N' && (flags & cf_none)) ||
                   (upper == 'A' && (flags & cf_list)) || (key == '-' && get_min_value(col, row) < 0);
    } else if (storage_type(col) == ft_string && (flags & cf_list) && !(flags & cf_reference)) {
        accepted = key == ',' || key == ' ' || (key == '-' && (flags & cf_disabled));
    }
    if (!accepted)
        key = 0;
}

bool Tbase_table::is_selectable()
{
    return get_table_state() != table_not_applicable && is_tab_visible(0);
}

}  // namespace zk46
