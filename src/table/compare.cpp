// The compare report of grid tables: one line per changed cell and one per
// deleted row, as the changes that lead from the other table to this one.
#include "table/base_table.h"

#include "util/results.h"

#include <unordered_map>
#include <unordered_set>

namespace zk46 {

namespace {

// The text without the blanks and control characters around it.
std::string_view trimmed(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= ' ')
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(start, end - start);
}

// Key and profile cells count as open here, so a changed key or profile value is still reported.
bool is_locked_for_compare(int lock)
{
    return lock == lock_read_only || lock == lock_not_applicable;
}

}  // namespace

// Gives one star per character, not per byte: UTF-8 continuation bytes (10xxxxxx) are passed over,
// so a two-byte "é" yields a single star.
std::string password_stars(std::string_view text)
{
    std::string stars;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            stars += '*';
    return stars;
}

// A cell is left out only when it is locked on both sides, or locked here with no partner row; the
// texts are then not set, so use them only after a true result. A negative other_row compares
// against an empty text. Differences in surrounding blanks alone don't count, yet the texts come
// back untrimmed.
bool Tbase_table::cells_differ(int col, int row, int other_row, Tbase_table& other, std::string& own_text,
                               std::string& other_text)
{
    if (is_locked_for_compare(get_cell_lock(col, row)) &&
        (other_row < 0 || is_locked_for_compare(other.get_cell_lock(col, other_row))))
        return false;
    own_text = get_cell_text(col, row);
    other_text = other_row < 0 ? std::string() : other.get_cell_text(col, other_row);
    return own_text != other_text && trimmed(own_text) != trimmed(other_text);
}

void Tbase_table::compare_with(Tbase_table& other)
{
    results_add_line("---------------" + get_title() + " Table---------------");
    const int key_col = get_key_column();
    const int rows = get_row_count();
    const int other_rows = other.get_row_count();
    const int cols = get_column_count();

    // Rows are paired by key text; each side's keys are gathered once.
    std::unordered_map<std::string, int> other_row_of_key;
    std::unordered_set<std::string> own_keys;
    if (key_col >= 0) {
        // Runs backwards so that the first of several rows with the same key wins: for a key in
        // rows 2 and 5, 5 is stored and then overwritten by 2.
        for (int r = other_rows - 1; r >= 0; --r)
            other_row_of_key[other.get_cell_text(key_col, r)] = r;
        for (int r = 0; r < rows; ++r)
            own_keys.insert(get_cell_text(key_col, r));
    }

    std::string own_text;
    std::string other_text;
    for (int r = 0; r < rows; ++r) {
        int other_row = r;
        if (key_col >= 0) {
            const std::string key = get_cell_text(key_col, r);
            // A row without a key cannot be paired, so it is passed over.
            if (key.empty())
                continue;
            const auto found = other_row_of_key.find(key);
            // With -1 the row is new, and its non-blank cells are reported as changed from "".
            other_row = found == other_row_of_key.end() ? -1 : found->second;
        } else if (other_row >= other_rows) {
            other_row = -1;
        }
        const bool own_record = get_row(r) != nullptr;
        // A row is skipped only when neither side has a record; with one on either side its cells
        // are compared.
        if (!own_record && (other_row < 0 || !other.get_row(other_row)))
            continue;

        std::string row_name;
        bool named = false;
        for (int c = 0; c < cols; ++c) {
            if (!cells_differ(c, r, other_row, other, own_text, other_text))
                continue;
            // Masking comes after the comparison, so a changed password is still reported even
            // when both have the same length and show equal stars.
            if (get_column_flags(c) & cf_password) {
                own_text = password_stars(own_text);
                other_text = password_stars(other_text);
            }
            // The name is built at the row's first difference and reused for its later ones.
            if (!named) {
                named = true;
                if (key_col >= 0) {
                    row_name = get_cell_text(key_col, r);
                } else {
                    Tbase_table& source = own_record ? *this : other;
                    const int source_row = own_record ? r : other_row;
                    // Only the leading run of key columns names the row, read from the side that
                    // has a record.
                    for (int k = 0; k < cols && (get_column_flags(k) & cf_key); ++k)
                        row_name += get_column_name(k) + " " + source.get_cell_text(k, source_row) + " ";
                }
                if (!row_name.empty())
                    row_name += ": ";
            }
            results_add_line(row_name + get_column_name(c) + " was \"" + other_text + "\" now \"" + own_text + "\"");
        }
    }

    if (key_col >= 0) {
        for (int r = 0; r < other_rows; ++r) {
            std::string key = other.get_cell_text(key_col, r);
            if (!key.empty() && !own_keys.count(key))
                results_add_line(key + " has been deleted");
        }
    }
    results_add_line("");
}

}  // namespace zk46
