/*
 * Serves table cells from one flat vector sized at construction, and answers the related-table and
 * sub-point hooks from public fields that a test may change at any time.
 */
#include "support/test_table.h"

namespace zk46::test {

test_table::test_table(std::string title, std::span<const column_def> definitions, int rows)
    : title(std::move(title)),
      row_total(rows),
      column_total(static_cast<int>(definitions.size())),
      cells(static_cast<std::size_t>(rows) * definitions.size())
{
    set_layout(definitions);
}

Tcell* test_table::get_row(int row)
{
    if (row < 0 || row >= row_total)
        throw_row_range_error(row);
    // Rows lie end to end: with 3 columns, row 2 starts at cell 6.
    return cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(column_total);
}

Tbase_table* test_table::get_related_table(int col, int row, int* kind)
{
    if (col != related_column || !related)
        return nullptr;
    // Callers may pass null for kind; it stays unwritten when there is no related table.
    if (kind)
        *kind = related_kind;
    return related;
}

std::span<const int> test_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    // A set but empty vector still overrides the base class.
    return subpoint_limits ? std::span<const int>(*subpoint_limits) : Tbase_table::get_subpoint_limits(col, prefix, parts);
}

Tpart_range test_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    return part_range ? *part_range : Tbase_table::get_subpoint_part_range(col, prefix);
}

}  // namespace zk46::test
