#pragma once

#include <climits>
#include <string_view>
#include <vector>

namespace zk46 {

// What keeps a list of numbers ("1, 3-5, 7") from its JSON form, worst last.
enum class Tlist_fault {
    none,
    // The list was cleared by typing a blank ("-"); it is written empty.
    cleared,
    // A range in a column that allows none: only its first number is written.
    range_not_allowed,
    // Refused by the writer: an element that does not begin with a digit.
    non_digit,
    // Refused by the writer: a number outside min..max or a range that does
    // not rise or ends above max. A max below 1 sets no upper bound.
    out_of_range,
};

struct Tlist_number {
    int first = 0;
    int last = 0;
    bool is_range = false;
};

// Reads a list cell's text as the JSON form writes it: elements separated by
// blanks and commas, each a number or, where ranges are allowed, first-last.
// Stops at the first refused element; the numbers go to numbers when given.
Tlist_fault scan_json_number_list(std::string_view text, bool ranges_allowed, int min, int max,
                                  std::vector<Tlist_number>* numbers);

// The numbers a list column's rule accepts as a cell's one plain number, as
// the check of its stored cells judges them: min..max (a max below 1 sets no
// upper bound); none when the column does not take a single entry.
struct Tsingle_number_range {
    int lowest = 1;
    int highest = 0;
    [[nodiscard]] constexpr bool contains(int n) const { return n >= lowest && n <= highest; }
};

[[nodiscard]] constexpr Tsingle_number_range single_number_range(int min, int max, int fewest, unsigned most)
{
    if (most < 1 || fewest > 1)
        return {};
    return {min, max >= 1 ? max : INT_MAX};
}

[[nodiscard]] constexpr bool writer_refuses(Tlist_fault fault)
{
    return fault == Tlist_fault::non_digit || fault == Tlist_fault::out_of_range;
}

}  // namespace zk46
