// List cells as a whole: their items, plain numbers, linear numbers of
// sub-points and the profile that applies to an item.
#include "table/base_table.h"

#include "platform/exception.h"
#include "util/int_text.h"
#include "util/text_cursor.h"

#include <algorithm>
#include <array>
#include <climits>

namespace zk46 {

namespace {

// The multipliers that turn the parts of a sub-point into one number: part i
// counts multiplier[i] numbers, one multiplier per part. False when the
// column's limits cannot number that many parts in 64 bits.
bool fill_part_multipliers(std::span<const int> limits, std::span<long long> multiplier)
{
    // The limits line up with the parts from the right: part i is bounded by limits[i + offset],
    // so the last limit belongs to the last part whatever the two counts are.
    const int parts = static_cast<int>(multiplier.size());
    const int offset = static_cast<int>(limits.size()) - parts;
    // Every part after the first needs a limit of its own; the first may go on without one.
    if (offset < -1)
        return false;
    // The last part counts single numbers, and each earlier multiplier is the next one times the
    // next part's limit. With limits {5, 4} and three parts the offset is -1 and the result is
    // {20, 4, 1}. The first part's own limit is not used.
    std::fill(multiplier.begin(), multiplier.end(), 1);
    for (int i = parts - 2; i >= 0; --i) {
        const int limit = limits[static_cast<std::size_t>(i + 1 + offset)];
        // A limit below 1 would make a multiplier zero or negative, and number_to_subpoint divides
        // by the multipliers.
        if (limit < 1)
            return false;
        long long product = 0;
        if (__builtin_mul_overflow(multiplier[static_cast<std::size_t>(i + 1)], static_cast<long long>(limit),
                                   &product))
            return false;
        multiplier[static_cast<std::size_t>(i)] = product;
    }
    return true;
}

std::optional<std::vector<long long>> part_multipliers(std::span<const int> limits, int parts)
{
    std::vector<long long> multiplier(static_cast<std::size_t>(parts));
    if (!fill_part_multipliers(limits, multiplier))
        return std::nullopt;
    return multiplier;
}

}  // namespace

std::vector<Tcell_item> Tbase_table::get_cell_list(int col, int row)
{
    const std::string text = get_cell_text(col, row);
    std::vector<Tcell_item> items;
    std::size_t pos = 0;
    std::string_view token;
    // The tokens are views into text, so the local copy has to outlive the loop. Empty tokens are
    // passed on as items too, unlike in get_cell_items.
    while (next_list_token(text, pos, token))
        items.push_back(parse_list_item(col, token));
    return items;
}

Tcell_item Tbase_table::get_cell_item_numbers(int col, int row)
{
    // The whole cell text is taken as one item, without a split into list tokens.
    return parse_list_item(col, get_cell_text(col, row));
}

std::vector<int> Tbase_table::get_cell_items(int col, int row)
{
    const std::string text = get_cell_text(col, row);
    std::vector<int> numbers;
    std::size_t pos = 0;
    std::string_view token;
    // An empty token ends the list without an error, and the numbers before it are returned. A
    // token that is no whole number raises instead, and nothing is returned.
    while (next_list_token(text, pos, token) && !token.empty()) {
        const std::optional<int> number = whole_text_to_int(token);
        if (!number) {
            std::string message = "'";
            message += token;
            message += "' is not a valid integer value";
            throw Exception(message);
        }
        numbers.push_back(*number);
    }
    return numbers;
}

std::optional<long long> Tbase_table::subpoint_to_number(int col, const Tcell_item& item)
{
    return subpoint_to_number(col, item.prefix, item.numbers);
}

// Numbers the sub-points of a prefix from 1 in counting order. With limits {5, 4}, the parts 2, 3,
// 4 give 1 + 1*20 + 2*4 + 3*1 = 32. No parts give 0, which no sub-point within its limits can
// have. The parts are not held against the limits here, and the numbers are distinct only for
// parts within them.
std::optional<long long> Tbase_table::subpoint_to_number(int col, std::string_view prefix,
                                                         std::span<const int> numbers)
{
    const std::size_t parts = numbers.size();
    if (parts == 0)
        return 0;
    // A sub-point has a few parts: their multipliers need no allocation.
    std::array<long long, 8> few{};
    std::vector<long long> many;
    std::span<long long> multiplier(few.data(), parts);
    if (parts > few.size()) {
        many.resize(parts);
        multiplier = many;
    }
    if (!fill_part_multipliers(get_subpoint_limits(col, prefix, static_cast<int>(parts)), multiplier))
        return std::nullopt;
    long long number = 1;
    for (std::size_t i = 0; i < parts; ++i) {
        long long term = 0;
        // Widened before the subtraction, so that the smallest int does not overflow.
        const long long part = static_cast<long long>(numbers[i]) - 1;
        if (__builtin_mul_overflow(part, multiplier[i], &term) || __builtin_add_overflow(number, term, &number))
            return std::nullopt;
    }
    return number;
}

// The inverse of subpoint_to_number for a known count of parts. With limits {5, 4}, number 32
// leaves a rest of 31: 31 / 20 gives part 2, the remaining 11 / 4 gives part 3, and the remaining
// 3 gives part 4.
std::optional<Tcell_item> Tbase_table::number_to_subpoint(int col, std::string_view prefix, int parts,
                                                          long long number)
{
    if (parts < 1 || number < 1)
        return std::nullopt;
    const auto multiplier = part_multipliers(get_subpoint_limits(col, prefix, parts), parts);
    if (!multiplier)
        return std::nullopt;
    Tcell_item item;
    item.prefix.assign(prefix);
    long long rest = number - 1;
    for (const long long m : *multiplier) {
        const long long part = rest / m + 1;
        // Only the first part can get this large, as nothing bounds it; the remainder keeps each
        // later part within its limit.
        if (part > INT_MAX)
            return std::nullopt;
        item.numbers.push_back(static_cast<int>(part));
        rest %= m;
    }
    return item;
}

// Looks for the row in three steps and returns its key: a row that lists the text, then a
// catch-all row, then the first row. The result is empty without a key column or rows.
std::string Tbase_table::match_profile_rows(std::string_view text)
{
    const int key_col = get_key_column();
    if (key_col < 0)
        return {};
    const int default_for_col = hook_116();
    const int rows = get_row_count();
    for (int r = 0; r < rows; ++r)
        if (in_comma_list(get_cell_text(default_for_col, r), text))
            return get_cell_text(key_col, r);
    // A separate pass, so that a row naming the text wins even when a catch-all row stands above
    // it. These words are compared exactly, including case.
    for (int r = 0; r < rows; ++r) {
        const std::string default_for = get_cell_text(default_for_col, r);
        if (default_for == "*" || default_for == "All" || default_for == "Others" || default_for == "All Others")
            return get_cell_text(key_col, r);
    }
    return rows > 0 ? get_cell_text(key_col, 0) : std::string();
}

}  // namespace zk46
