// Keys of tables and columns, finding rows by key, list items and sub-points.
#include "table/keys.h"

#include "platform/exception.h"
#include "util/int_text.h"
#include "util/text_case.h"
#include "table/base_table.h"

#include <climits>

namespace zk46 {

// Letters and digits are copied, the first of each word through ascii_upper and the rest with
// their case kept. Other characters end a word, except the apostrophe, which vanishes without a
// break, and the first '(' ends the reading. "Crew's quarters-aft (old)" gives "CrewsQuartersAft";
// a name starting with '(' gives an empty key.
std::string make_key(std::string_view name)
{
    std::string key;
    bool word_start = true;
    for (const char c : name) {
        if (c == '(')
            break;
        if (is_ascii_alnum(c)) {
            key += word_start ? ascii_upper(c) : c;
            word_start = false;
        } else if (c != '\'') {
            word_start = true;
        }
    }
    return key;
}

// The first match wins when several texts differ only in case; -1 also answers an empty list.
int find_text_index(std::string_view text, std::span<const std::string> texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (equal_ignoring_case(text, texts[i]))
            return static_cast<int>(i);
    return -1;
}

// Built from the name on the first call and then kept, so a later change of name does not change
// the key. A table_key that is already set takes precedence over the name.
std::string Tbase_table::get_key()
{
    if (table_key.empty())
        table_key = make_key(get_name());
    return table_key;
}

std::string_view Tbase_table::get_column_key(int col)
{
    return column_keys[col];
}

// A negative result means there is no key column: find_row_by_key_text and get_row_by_key then
// throw, while find_row_by_key hands out rows by number.
int Tbase_table::get_key_column()
{
    return -1;
}

int Tbase_table::get_notes_column()
{
    return -1;
}

int Tbase_table::get_applies_to_column()
{
    return -1;
}

int Tbase_table::get_extra_column()
{
    return -1;
}

int Tbase_table::hook_116()
{
    return 1;
}

// UTF-8 continuation bytes have 10 as their top two bits and are skipped, so a two-byte letter
// leaves one underscore: "Größe 2" becomes "Gr__e_2".
std::string Tbase_table::get_identifier()
{
    std::string identifier;
    for (const char c : get_title()) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_ascii_alnum(c))
            identifier += c;
        else if ((byte & 0xC0) != 0x80)
            identifier += '_';  // one underscore per character, however many bytes it has
    }
    return identifier;
}

// Finding rows.

int Tbase_table::find_row_by_key_text(std::string_view text)
{
    const int key_col = get_key_column();
    if (key_col < 0)
        throw Exception("Trying to locate row in table without index");
    // Without this test an empty text would match the first row whose key cell is blank.
    if (text.empty())
        return -1;
    const int rows = get_row_count();
    for (int r = 0; r < rows; ++r)
        if (equal_ignoring_case(get_cell_text(key_col, r), text))
            return r;
    return -1;
}

// Counts from zero over the rows with a non-empty key only. With keys "A", "", "B", n = 1 returns
// row 2; an n past the last filled key returns -1.
int Tbase_table::get_row_by_key(int n)
{
    const int key_col = get_key_column();
    if (key_col < 0)
        throw Exception("Trying to locate row in table without index");
    const int rows = get_row_count();
    for (int r = 0; r < rows; ++r) {
        if (get_cell_text(key_col, r).empty())
            continue;
        if (n-- == 0)
            return r;
    }
    return -1;
}

// Works in one of three ways: by leading key columns, by plain row number, or by key column with a
// blank row as fallback. next_row_hint carries the position from one call to the next, so the
// result depends on the calls before it. Key comparisons here respect case, unlike those in
// find_row_by_key_text.
int Tbase_table::find_row_by_key(std::string_view key, std::string_view second)
{
    const int rows = get_row_count();
    const int hint = next_row_hint;
    const int cols = get_column_count();

    if (cols > 0 && (get_column_flags(0) & cf_key)) {
        // Rows named by their leading key columns, as the text form stores them.
        const bool two_keys = cols > 1 && (get_column_flags(1) & cf_key);
        // After a match in the last row the hint equals the row count, so the search starts at 0
        // again.
        const int start = (hint >= 0 && hint < rows) ? hint : 0;
        for (int i = 0; i < rows; ++i) {
            // Wraps round so that each row is tried once: 5 rows and hint 3 give 3, 4, 0, 1, 2.
            // Starting behind the last match lets repeated calls with a duplicate key find its
            // successive rows.
            const int r = (start + i) % rows;
            if (get_cell_save_text(0, r) == key && (!two_keys || get_cell_save_text(1, r) == second)) {
                next_row_hint = r + 1;
                return r;
            }
        }
        return -1;
    }

    const int key_col = get_key_column();
    if (key_col < 0) {
        // Numbered rows are filled in the order the elements come.
        next_row_hint = hint + 1;
        // Returns the hint as it was before the step: from 0, successive calls give 0, 1, 2.
        return hint;
    }

    if (!key.empty()) {
        for (int r = 0; r < rows; ++r) {
            if (get_cell_text(key_col, r) == key) {
                // The hint only moves forward here. With hint 5, a match in row 7 sets it to 8,
                // but a match in row 2 leaves it at 5.
                if (r >= hint)
                    next_row_hint = r + 1;
                return r;
            }
        }
    }
    // This value of second makes the call a pure lookup: an unknown key gives -1 instead of
    // claiming a blank row.
    if (second == "__if_exists")
        return -1;
    // Blank rows before the hint are passed over. The row found is returned still blank; writing
    // the key is left to the caller.
    for (int r = hint < 0 ? 0 : hint; r < rows; ++r) {
        if (get_cell_text(key_col, r).empty()) {
            next_row_hint = r + 1;
            return r;
        }
    }
    return -1;
}

// Prefers the row after the last used one, so gaps are filled only when the last row is taken. Of
// 5 rows with 0 and 2 used it returns 3; with 0, 2 and 4 used it returns 3 as the last gap. A full
// column or an empty table gives -1.
int Tbase_table::find_free_row(int col)
{
    const int rows = get_row_count();
    int last_used = -1;
    int last_empty = -1;
    for (int r = 0; r < rows; ++r) {
        if (get_cell_text(col, r).empty())
            last_empty = r;
        else
            last_used = r;
    }
    if (last_used + 1 < rows)
        return last_used + 1;
    return last_empty;
}

// List items.

Tcell_item Tbase_table::parse_list_item(int col, std::string_view text)
{
    const std::string separators = get_subpoint_separators(col);
    Tcell_item item;
    item.text.assign(text);
    // The callback collects the numbers while the call itself returns the letters; item.text keeps
    // the input as it was written.
    item.prefix.assign(read_item_parts(text, separators, [&item](int n) { item.numbers.push_back(n); }));
    return item;
}

Tcell_item_view Tbase_table::read_list_item(std::string_view text, std::string_view separators)
{
    return read_item_view(text, separators);
}

Tbase_table::Tlist_item_form Tbase_table::list_item_form(int col)
{
    Tlist_item_form form;
    form.separators = get_subpoint_separators(col);
    // Only the first separator is used for writing, whichever one the text was read with.
    form.separator = form.separators.empty() ? '.' : form.separators[0];
    form.suffix = get_subpoint_base(col);
    return form;
}

// Appends to out without clearing it. The numbers are walked twice because the letters may stand
// behind them but have to be written first: " 3/2b" becomes "b3.2" with '.' as separator and no
// suffix form, or "3.2b" with it.
void Tbase_table::append_normal_list_item(std::string& out, std::string_view text, const Tlist_item_form& form)
{
    // The reading of parse_list_item: letters, numbers each followed by at
    // most one separator, and letters after them when none came before.
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    const auto letters_at = [&text](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && is_ascii_letter(text[end]))
            ++end;
        return text.substr(from, end - from);
    };
    std::string_view prefix = letters_at(pos);
    const std::size_t numbers_start = pos + prefix.size();
    pos = numbers_start;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        while (pos < text.size() && is_ascii_digit(text[pos]))
            ++pos;
        if (pos < text.size() && form.separates(text[pos]))
            ++pos;
    }
    if (prefix.empty())
        prefix = letters_at(pos);

    if (!form.suffix)
        out += prefix;
    // Back to the first number for the writing pass.
    pos = numbers_start;
    bool first = true;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        // Written before each number but the first, so a trailing separator in the text is
        // dropped.
        if (!first)
            out += form.separator;
        first = false;
        append_int(out, read_digit_run(text, pos));
        if (pos < text.size() && form.separates(text[pos]))
            ++pos;
    }
    if (form.suffix)
        out += prefix;
}

// Builds the text from prefix and numbers alone and ignores item.text. Prefix "a" with 3 and 2
// gives "a3.2", or "3.2a" where the column puts the letters last.
std::string Tbase_table::format_list_item(int col, const Tcell_item& item)
{
    const std::string separators = get_subpoint_separators(col);
    const char separator = separators.empty() ? '.' : separators[0];
    const bool suffix = get_subpoint_base(col);

    std::string text;
    if (!suffix)
        text += item.prefix;
    for (std::size_t i = 0; i < item.numbers.size(); ++i) {
        if (i > 0)
            text += separator;
        append_int(text, item.numbers[i]);
    }
    if (suffix)
        text += item.prefix;
    return text;
}

bool Tbase_table::is_subpoint_valid(int col, const Tcell_item& item, std::string* error)
{
    return is_subpoint_valid(col, item.prefix, item.numbers, error);
}

bool Tbase_table::is_subpoint_valid(int col, const Tcell_item_view& item, std::string* error)
{
    // Only a whole view can be checked by its kept numbers; otherwise the text is parsed again so
    // that all its numbers are checked.
    if (item.is_whole())
        return is_subpoint_valid(col, item.prefix, item.kept(), error);
    return is_subpoint_valid(col, parse_list_item(col, item.text), error);
}

// Stops at the first rule broken. The message is written only on failure, and error may be null
// when the caller needs just the answer.
bool Tbase_table::is_subpoint_valid(int col, std::string_view prefix, std::span<const int> numbers,
                                    std::string* error)
{
    auto fail = [error](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    if (!is_subpoint_prefix_valid(col, prefix))
        return fail("Prefix/suffix of subpoint is invalid");
    const Tpart_range range = get_subpoint_part_range(col, prefix);
    const int parts = static_cast<int>(numbers.size());
    if (parts < range.fewest)
        return fail("Not enough numbers in subpoint");
    if (parts > range.most)
        return fail("Too many numbers in subpoint");

    const std::span<const int> limits = get_subpoint_limits(col, prefix, parts);
    // Limits are aligned to the last number. With 3 limits and 2 numbers the offset is 1, so the
    // numbers meet limits 1 and 2; with 2 limits and 3 numbers it is -1, and the first number has
    // no upper bound but must still be at least 1.
    const int offset = static_cast<int>(limits.size()) - parts;
    for (int i = 0; i < parts; ++i) {
        const int number = numbers[static_cast<std::size_t>(i)];
        if (number < 1)
            return fail("Subpoint number smaller than 1");
        // Leading parts beyond the column's limits are bounded by nothing.
        const int limit_index = i + offset;
        if (limit_index >= 0 && number > limits[static_cast<std::size_t>(limit_index)])
            return fail("Subpoint number too large");
    }
    return true;
}

std::string Tbase_table::get_subpoint_separators(int col)
{
    return "./";
}

Tpart_range Tbase_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    return {};
}

std::span<const int> Tbase_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    // Static because the returned span only refers to the array, which must outlive the call.
    static constexpr int unbounded[] = {INT_MAX, INT_MAX, INT_MAX};
    return unbounded;
}

// True puts the letters behind the numbers when an item is written.
bool Tbase_table::get_subpoint_base(int col)
{
    return false;
}

bool Tbase_table::is_subpoint_prefix_valid(int col, std::string_view prefix)
{
    return true;
}

}  // namespace zk46
