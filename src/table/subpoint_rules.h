#pragma once

#include "table/cell_item.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk46 {

class Tbase_table;

// The sub-point rules of one column: its separators and, for each prefix,
// whether the column takes it, its part range and its limits. Asked of the
// table once for each prefix met, for code that weighs many items of the
// column. Items of up to max_parts numbers are judged here as the table's
// is_subpoint_valid judges them; longer ones are left to the table.
class Tsubpoint_rules {
public:
    static constexpr int max_parts = 4;

    Tsubpoint_rules(Tbase_table& table, int col);

    [[nodiscard]] std::string_view separators() const { return separator_chars; }
    // True when is_subpoint_valid accepts the item; false when it refuses it
    // or the item has more than max_parts numbers.
    bool accepts(std::string_view prefix, std::span<const int> numbers);
    bool accepts(const Tcell_item_view& item) { return item.is_whole() && accepts(item.prefix, item.kept()); }
    // accepts for an item of one number and no letters, the common kind.
    [[nodiscard]] bool accepts_plain(int number) const { return number >= 1 && number <= plain_most; }

private:
    struct Tkind {
        bool taken = false;
        Tpart_range parts;
        // By the number of parts, those within the range.
        std::array<std::span<const int>, max_parts + 1> limits;
    };
    Tkind ask_kind(std::string_view prefix);

    Tbase_table* table;
    int col;
    std::string separator_chars;
    Tkind plain;
    // The largest plain number the column takes; 0 when it takes none.
    int plain_most = 0;
    std::vector<std::pair<std::string, Tkind>> prefixed;
};

}  // namespace zk46
