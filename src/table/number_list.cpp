/*
 * Checks a list element by element and can collect its numbers on the way: a refused element ends
 * the scan at once, while a range that is not allowed is remembered and reported at the end.
 */
#include "table/number_list.h"

#include "util/int_text.h"
#include "util/text_case.h"
#include "table/cell_item.h"

namespace zk46 {

namespace {

bool in_range(int n, int min, int max)
{
    return n >= min && (max < 1 || n <= max);
}

}  // namespace

Tlist_fault scan_json_number_list(std::string_view text, bool ranges_allowed, int min, int max,
                                  std::vector<Tlist_number>* numbers)
{
    if (text == "-")
        return Tlist_fault::cleared;
    Tlist_fault fault = Tlist_fault::none;
    std::size_t pos = 0;
    std::string_view token;
    while (next_list_token(text, pos, token)) {
        if (token.empty() || !is_ascii_digit(token[0]))
            return Tlist_fault::non_digit;
        std::size_t at = 0;
        Tlist_number number;
        number.first = read_digit_run(token, at);
        if (at < token.size() && token[at] == '-') {
            if (ranges_allowed) {
                ++at;
                number.last = read_digit_run(token, at);
                number.is_range = true;
            } else {
                // The scan goes on, because a later element may be worse: "3-5, 200" with a max of
                // 100 ends as out_of_range.
                fault = Tlist_fault::range_not_allowed;
            }
        }
        if (!in_range(number.first, min, max) ||
            (number.is_range && (number.last <= number.first || !in_range(number.last, min, max))))
            return Tlist_fault::out_of_range;
        // Numbers are appended, and those accepted before a refused element stay in the vector, so
        // the result must be checked first.
        if (numbers)
            numbers->push_back(number);
    }
    return fault;
}

}  // namespace zk46
