// Whether cells are valid, the table check that reports the first bad cell,
// the keys each column takes, and which tables may be shown.
#include "table/base_table.h"

#include "util/folded_index.h"
#include "util/int_text.h"
#include "util/text_case.h"
#include "platform/ui.h"
#include "table/gendb.h"
#include "table/keys.h"
#include "table/number_list.h"
#include "table/subpoint_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace zk46 {

namespace {

constexpr char backspace_key = 8;

// How the check takes the cells of one column. A column the table lets the
// check judge as stored takes one of the stored rules: a cell the rule
// accepts is valid and costs no operation of the table, any other is asked
// of the table as every cell of an "ask" column is.
enum class Tstored_rule : std::uint8_t {
    ask,
    // Any stored cell is valid (bools, plain texts): the column is not visited.
    always_valid,
    number,
    choice,
    // A related table's choice, stored as its text, that may be empty.
    related_text,
    number_list,
    subpoint,
    subpoint_list,
};

// Sub-points are judged as stored with at most Tsubpoint_rules::max_parts
// parts, without letters ("12.3", the common kind) or with letters before
// the numbers ("C1.2"); the rules for them are asked once per pass, for each
// kind of letters when first met.
constexpr int max_stored_parts = Tsubpoint_rules::max_parts;

// The rows of a related table by their key texts, matched ignoring case as
// find_row_by_key_text matches them (the first row of equal texts), read
// once per pass: a column of choices from it would otherwise read the whole
// related table for every cell.
class Trelated_keys {
public:
    explicit Trelated_keys(Tbase_table& related)
        : table(&related), rows_by_key(static_cast<std::size_t>(std::max(related.get_row_count(), 0)))
    {
        const int key_col = related.get_key_column();
        const int rows = related.get_row_count();
        for (int r = 0; r < rows; ++r) {
            std::string key = related.get_cell_text(key_col, r);
            rows_by_key.add_kept(key, r);
        }
    }
    [[nodiscard]] const Tbase_table* related() const { return table; }
    // The row of the key text; -1 for none.
    [[nodiscard]] int find(std::string_view text) const { return rows_by_key.find(text); }

private:
    const Tbase_table* table;
    Tfolded_index rows_by_key;
};

// What the check asks of a column once per table pass.
struct Tcolumn_plan {
    Tstored_rule rule = Tstored_rule::ask;
    bool ranges = false;
    bool blank_zero = false;
    int min = 0;
    int max = 0;
    // Choices of a choice column.
    int choice_count = 0;
    // Fewest entries of a list column, which the table answers per column.
    int fewest = 0;
    unsigned most = 0;
    int subpoints = -1;
    // The key texts of the related table of a related_text column; null
    // when it has no key column, and every text but the empty one is asked.
    const Trelated_keys* related = nullptr;
};

// The table whose cells are being checked, while it is: the plan of each
// column, which is_cell_valid reads the fewest entries from instead of asking
// once per cell (what takes a row is still asked per cell), and room for a
// choice cell's choices that every cell of the pass reuses.
struct checked_table {
    const Tbase_table* table = nullptr;
    std::span<const Tcolumn_plan> columns;
    vec<std::string>* choices = nullptr;
};

thread_local const checked_table* cells_in_check = nullptr;

// Whether a list text holds nothing but blanks: such a list has no number to
// weigh against the column's limits.
bool is_blank_list(std::string_view text)
{
    return text.empty() || text.find_first_not_of(' ') == std::string_view::npos;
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

// Reads a sub-point without letters as parse_list_item reads it; false for
// any other text (letters, more parts than kept, anything after the numbers).
bool read_plain_subpoint(std::string_view text, std::string_view separators,
                         std::array<int, max_stored_parts>& numbers, int& parts)
{
    std::size_t pos = 0;
    parts = 0;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        if (parts == max_stored_parts)
            return false;
        numbers[static_cast<std::size_t>(parts++)] = read_digit_run(text, pos);
        if (pos < text.size() && separates(separators, text[pos]))
            ++pos;
    }
    return parts > 0 && pos == text.size();
}

// True when is_subpoint_valid would accept the text as parse_list_item reads
// it: letters, if any, then the numbers and nothing else; false leaves the
// text to the table.
bool is_stored_subpoint_valid(std::string_view text, Tsubpoint_rules& rules)
{
    std::size_t letters = 0;
    while (letters < text.size() && is_ascii_letter(text[letters]))
        ++letters;
    std::array<int, max_stored_parts> numbers{};
    int parts = 0;
    return read_plain_subpoint(text.substr(letters), rules.separators(), numbers, parts) &&
           rules.accepts(text.substr(0, letters), std::span<const int>(numbers.data(), static_cast<std::size_t>(parts)));
}

bool has_equal_texts(const vec<std::string>& texts)
{
    for (int i = 0; i < texts.count(); ++i)
        for (int j = 0; j < i; ++j)
            if (equal_ignoring_case(texts[i], texts[j]))
                return true;
    return false;
}

// What the check asks of the column once per pass, and the stored rule that
// judges its cells when the table lets it.
Tcolumn_plan plan_column(Tbase_table& table, int col, std::vector<Tsubpoint_rules>& subpoints,
                         std::deque<Trelated_keys>& related_keys, vec<std::string>& choices)
{
    Tcolumn_plan plan;
    const Tbase_table::Tcolumn_info column = table.column_info(col);
    const bool list = column.type == ft_string && (column.flags & cf_list);
    if (list)
        plan.fewest = table.get_list_entry_limit(col);
    if (!table.is_column_in_use(col) || table.is_column_judged_by_table(col)) {
        plan.rule = Tstored_rule::always_valid;
        return plan;
    }
    if (!table.is_column_checked_as_stored(col))
        return plan;
    switch (column.type) {
    case ft_int:
        plan.rule = Tstored_rule::number;
        plan.min = table.get_min_value(col, -1);
        plan.max = table.get_max_value(col, -1);
        return plan;
    case ft_choice: {
        int kind = 0;
        if (Tbase_table* related = table.get_related_table(col, -1, &kind)) {
            if (kind != 1 || column.storage != ft_string)
                return plan;
            plan.rule = Tstored_rule::related_text;
            if (related->get_key_column() < 0)
                return plan;
            const auto same = std::find_if(related_keys.begin(), related_keys.end(),
                                           [related](const Trelated_keys& keys) { return keys.related() == related; });
            plan.related = same != related_keys.end() ? &*same : &related_keys.emplace_back(*related);
            return plan;
        }
        choices.clear();
        table.get_choices(col, -1, choices);
        // With two equal choices a cell would be judged by the first.
        if (column.storage != ft_choice || has_equal_texts(choices))
            return plan;
        plan.rule = Tstored_rule::choice;
        plan.choice_count = choices.count();
        plan.blank_zero = (column.flags & cf_blank_zero) != 0;
        return plan;
    }
    case ft_string:
        if (column.flags & cf_reference) {
            plan.rule = list ? Tstored_rule::subpoint_list : Tstored_rule::subpoint;
            plan.subpoints = static_cast<int>(subpoints.size());
            subpoints.emplace_back(table, col);
            return plan;
        }
        if (list) {
            plan.rule = Tstored_rule::number_list;
            plan.ranges = (column.flags & cf_disabled) != 0;
            plan.min = table.get_min_value(col, -1);
            plan.max = table.get_max_value(col, -1);
            plan.most = static_cast<unsigned>(table.get_list_value_limit(col));
            return plan;
        }
        plan.rule = Tstored_rule::always_valid;
        return plan;
    default:
        plan.rule = Tstored_rule::always_valid;
        return plan;
    }
}

// The stored rules that read a text or ask the table (see is_stored_cell_valid).
[[gnu::noinline]] bool is_stored_text_valid(Tbase_table& table, const Tcolumn_plan& column,
                                            std::span<Tsubpoint_rules> subpoints, const Tcell& cell, int col,
                                            int row)
{
    switch (column.rule) {
    case Tstored_rule::choice:
        // A blank choice shows as an empty text, which such a column accepts.
        if (cell.value == 0 && column.blank_zero)
            return true;
        return cell.value >= 0 && cell.value < column.choice_count &&
               table.is_value_unavailable(col, row, cell.value) == 0;
    case Tstored_rule::related_text: {
        if (cell.text.empty())
            return true;
        const int related_row = column.related ? column.related->find(cell.text) : -1;
        return related_row >= 0 && table.is_value_unavailable(col, row, related_row) == 0;
    }
    case Tstored_rule::number_list:
        if (is_blank_list(cell.text))
            return column.fewest <= 0;
        return is_number_list_valid(cell.text, column.ranges, column.min, column.max, column.fewest, column.most);
    case Tstored_rule::subpoint: {
        const std::string_view text = cell.text;
        const std::size_t start = text.find_first_not_of(' ');
        return start == std::string_view::npos ||
               is_stored_subpoint_valid(text.substr(start), subpoints[static_cast<std::size_t>(column.subpoints)]);
    }
    case Tstored_rule::subpoint_list: {
        Tsubpoint_rules& rules = subpoints[static_cast<std::size_t>(column.subpoints)];
        int count = 0;
        bool refused = false;
        std::size_t pos = read_plain_list_numbers(cell.text, [&](int n) {
            refused = refused || !rules.accepts_plain(n);
            ++count;
        });
        if (refused)
            return false;
        std::string_view token;
        while (next_list_token(cell.text, pos, token)) {
            // A plain number is an item of one part and no letters.
            const std::optional<int> n = plain_number(token);
            if (n ? !rules.accepts({}, std::span<const int>(&*n, 1)) : !is_stored_subpoint_valid(token, rules))
                return false;
            ++count;
        }
        return count >= column.fewest;
    }
    default:
        return false;
    }
}

bool is_number_within(const Tcolumn_plan& column, int value)
{
    return !((column.max > 0 && value > column.max) || value < column.min);
}

// The rules whose cells are texts, most of them empty in a large table.
bool reads_text(Tstored_rule rule)
{
    return rule == Tstored_rule::number_list || rule == Tstored_rule::subpoint_list ||
           rule == Tstored_rule::subpoint || rule == Tstored_rule::related_text;
}

// True when a number list cell holds one plain number (up to nine digits,
// nothing else) that the column's rule accepts, as is_number_list_valid
// would; false leaves every other text to it. Most list cells of a large
// table hold one number, and this judges them in line.
bool is_single_number_valid(const Tcolumn_plan& column, std::string_view text)
{
    const std::optional<int> n = plain_number(text);
    return n && single_number_range(column.min, column.max, column.fewest, column.most).contains(*n);
}

// Whether a rule that reads a text accepts an empty one.
bool accepts_empty_text(const Tcolumn_plan& column)
{
    return column.rule == Tstored_rule::subpoint || column.rule == Tstored_rule::related_text || column.fewest <= 0;
}

// True when the column's rule accepts the stored cell, which is_cell_valid
// then would too; false leaves the cell to the table's operations. Numbers
// and empty texts, most of the cells of a large table, are judged in line.
bool is_stored_cell_valid(Tbase_table& table, const Tcolumn_plan& column, std::span<Tsubpoint_rules> subpoints,
                          const Tcell& cell, int col, int row)
{
    switch (column.rule) {
    case Tstored_rule::ask:
        return false;
    case Tstored_rule::always_valid:
        return true;
    case Tstored_rule::number:
        return is_number_within(column, cell.value);
    default:
        if (reads_text(column.rule) && cell.text.empty())
            return accepts_empty_text(column);
        return is_stored_text_valid(table, column, subpoints, cell, col, row);
    }
}

// The first of the rows from `from` on that has no cells or a text in the
// column: most cells of a large table's list columns are empty, and this is
// the walk over them, in a loop of its own.
int first_text_or_gap(std::span<const Tcell* const> rows, int from, int col)
{
    const auto at = static_cast<std::size_t>(col);
    for (auto r = static_cast<std::size_t>(from); r < rows.size(); ++r) {
        const Tcell* const cells = rows[r];
        if (!cells || !cells[at].text.empty())
            return static_cast<int>(r);
    }
    return static_cast<int>(rows.size());
}

// The cells that the stored rules of their columns leave to the table,
// found column by column: a row without one visits only the columns that ask
// the table for every cell. A table of 600 rows of empty lists so costs a
// test per cell and no operation of the table.
class stored_cell_scan {
public:
    stored_cell_scan(Tbase_table& table, std::span<const Tcolumn_plan> columns,
                     std::span<Tsubpoint_rules> subpoints, std::span<const int> stored_columns, int rows)
        : table(table), columns(columns), subpoints(subpoints), stored_columns(stored_columns), rows(rows),
          row_cells(static_cast<std::size_t>(rows)), next_left(columns.size(), rows)
    {
        for (int r = 0; r < rows; ++r)
            row_cells[static_cast<std::size_t>(r)] = table.row_cells(r);
        for (const int c : stored_columns)
            next_left[static_cast<std::size_t>(c)] = next_left_row(c, 0);
        find_next_row();
    }

    // The next row that holds a cell left to the table; the row count when none does.
    [[nodiscard]] int next_row() const { return next; }
    [[nodiscard]] bool leaves_cell(int col, int row) const { return next_left[static_cast<std::size_t>(col)] == row; }
    [[nodiscard]] bool accepts(int col, int row) const
    {
        const Tcell* const cells = row_cells[static_cast<std::size_t>(row)];
        return cells && is_stored_cell_valid(table, columns[static_cast<std::size_t>(col)], subpoints, cells[col],
                                             col, row);
    }
    // Moves every column past the row once its cells there are checked.
    void pass_row(int row)
    {
        for (const int c : stored_columns)
            if (leaves_cell(c, row))
                next_left[static_cast<std::size_t>(c)] = next_left_row(c, row + 1);
        find_next_row();
    }

private:
    // The common rules walk the column in loops of their own, the rule and
    // its limits taken once: a large table's columns are most of its cells.
    int next_left_row(int col, int from) const
    {
        const Tcolumn_plan& column = columns[static_cast<std::size_t>(col)];
        if (column.rule == Tstored_rule::number) {
            for (int r = from; r < rows; ++r) {
                const Tcell* const cells = row_cells[static_cast<std::size_t>(r)];
                if (!cells || !is_number_within(column, cells[col].value))
                    return r;
            }
            return rows;
        }
        if (reads_text(column.rule)) {
            const bool empty_valid = accepts_empty_text(column);
            for (int r = from; r < rows; ++r) {
                if (empty_valid) {
                    r = first_text_or_gap(row_cells, r, col);
                    if (r == rows)
                        break;
                }
                const Tcell* const cells = row_cells[static_cast<std::size_t>(r)];
                if (!cells)
                    return r;
                if (column.rule == Tstored_rule::number_list && is_single_number_valid(column, cells[col].text))
                    continue;
                if (!is_stored_cell_valid(table, column, subpoints, cells[col], col, r))
                    return r;
            }
            return rows;
        }
        for (int r = from; r < rows; ++r) {
            const Tcell* const cells = row_cells[static_cast<std::size_t>(r)];
            if (!cells || !is_stored_cell_valid(table, column, subpoints, cells[col], col, r))
                return r;
        }
        return rows;
    }
    void find_next_row()
    {
        next = rows;
        for (const int c : stored_columns)
            next = std::min(next, next_left[static_cast<std::size_t>(c)]);
    }

    Tbase_table& table;
    std::span<const Tcolumn_plan> columns;
    std::span<Tsubpoint_rules> subpoints;
    std::span<const int> stored_columns;
    int rows;
    // Null for a row whose cells the table answers itself: its cells are all left to it.
    std::vector<const Tcell*> row_cells;
    // Per column with a stored rule.
    std::vector<int> next_left;
    int next = 0;
};

}  // namespace

bool Tbase_table::is_cell_valid(int col, int row)
{
    const checked_table* pass = cells_in_check;
    if (pass && (pass->table != this || col < 0 || static_cast<std::size_t>(col) >= pass->columns.size()))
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
            return pass ? pass->columns[static_cast<std::size_t>(col)].fewest : get_list_entry_limit(col);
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
    // The key texts met so far, compared ignoring case.
    Tfolded_index earlier_keys(static_cast<std::size_t>(key_col >= 0 && rows > 0 ? rows : 0));

    vec<std::string> choices;
    std::vector<Tsubpoint_rules> subpoints;
    std::deque<Trelated_keys> related_keys;
    const auto column_count = static_cast<std::size_t>(cols > 0 ? cols : 0);
    std::vector<Tcolumn_plan> columns;
    columns.reserve(column_count);
    // The columns whose cells can fail, in column order (with the key
    // column); of those, the ones that ask the table for every cell, and the
    // ones whose stored rule judges their cells first.
    std::vector<int> visited;
    std::vector<int> asked;
    std::vector<int> stored_columns;
    visited.reserve(column_count);
    asked.reserve(column_count);
    stored_columns.reserve(column_count);
    for (int c = 0; c < cols; ++c) {
        columns.push_back(plan_column(*this, c, subpoints, related_keys, choices));
        const Tstored_rule rule = columns.back().rule;
        if (rule == Tstored_rule::always_valid && c != key_col)
            continue;
        visited.push_back(c);
        (rule == Tstored_rule::ask || c == key_col ? asked : stored_columns).push_back(c);
    }
    const checked_table pass{this, columns, &choices};
    const checked_table* const outer_pass = cells_in_check;
    cells_in_check = &pass;
    struct restore_pass {
        const checked_table* outer;
        ~restore_pass() { cells_in_check = outer; }
    } restore{outer_pass};
    const bool key_has_rule = key_col >= 0 && key_col < cols &&
                              columns[static_cast<std::size_t>(key_col)].rule != Tstored_rule::ask;
    std::optional<stored_cell_scan> scan;
    if (!stored_columns.empty() || key_has_rule)
        scan.emplace(*this, columns, subpoints, stored_columns, rows);

    // The table is accepted with its errors only while the user switches away
    // from it and agrees; never with a list the JSON writer would refuse.
    bool ignoring = false;
    for (int r = 0; r < rows; ++r) {
        const bool cells_left = scan && scan->next_row() == r;
        for (const int c : cells_left ? visited : asked) {
            const bool is_key = c == key_col;
            if (!is_key && columns[static_cast<std::size_t>(c)].rule != Tstored_rule::ask && !scan->leaves_cell(c, r))
                continue;
            std::string error;
            if (is_key && !ignoring) {
                std::string key = get_cell_text(c, r);
                // A blank key is never a duplicate, nor need it be remembered.
                if (earlier_keys.add_kept(key, r) >= 0)
                    error = "A profile has a duplicate name: '" + key + "' on '" + get_title() +
                            "' page.\nPlease rename it.";
            }
            if (is_key && key_has_rule && error.empty() && scan->accepts(c, r))
                continue;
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
        if (cells_left)
            scan->pass_row(r);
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
