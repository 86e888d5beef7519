#pragma once

#include <optional>

namespace zk46 {

class Tbase_table;

// A cell by model column and row.
struct Tmodel_cell {
    int col;
    int row;
};

// The model cell a grid cell shows; nothing on a heading row (before
// fixed_rows) or where no model row stands.
[[nodiscard]] std::optional<Tmodel_cell> model_cell_at(Tbase_table& table, int grid_col, int grid_row,
                                                       int fixed_rows);
// Whether typed text opens the in-place editor on the cell: texts and numbers
// without a value list, in an editable cell.
[[nodiscard]] bool takes_inplace_editor(Tbase_table& table, int col, int row);

}  // namespace zk46
