#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// One item of a list cell, such as 12, B3 or 3.2: letters and the numbers of
// its parts in reading order.
struct Tcell_item {
    std::string prefix;
    std::vector<int> numbers;
    std::string text;

    // Neither letters nor numbers; the text is not looked at.
    [[nodiscard]] bool is_blank() const { return prefix.empty() && numbers.empty(); }
};

// How many parts a sub-point may have.
struct Tpart_range {
    int fewest = 2;
    int most = 2;
};

// The next token of a list cell's text, starting at pos: blanks before it are
// skipped and the blank or comma that ends it is consumed, together with a
// comma that only follows blanks ("1 , 2" has two tokens; "1,,2" has an empty
// one between). False when nothing but blanks remains.
bool next_list_token(std::string_view text, std::size_t& pos, std::string_view& token);

}  // namespace zk46
