#pragma once

#include "table/base_table.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zk46::bench {

// A table of plain cells laid out from the given column definitions, for
// benchmarks of the table model; without a key column unless given one. It
// keeps its cells in one block and its rules per layout, as the panel tables do.
class bench_table : public Tbase_table {
public:
    bench_table(std::span<const column_def> definitions, int rows, std::string title = "Emergency Zones",
                int key_col = -1)
        : title(std::move(title)),
          rows(rows),
          columns_total(static_cast<int>(definitions.size())),
          key_col(key_col),
          cells(static_cast<std::size_t>(rows) * definitions.size())
    {
        set_cell_block(cells, columns_total);
        set_layout(definitions);
    }

    Tcell* get_row(int row) override
    {
        if (row < 0 || row >= rows)
            throw_row_range_error(row);
        return cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_total);
    }
    int get_row_count() override { return rows; }
    int get_column_count() override { return columns_total; }
    std::string get_title() override { return title; }
    int get_key_column() override { return key_col; }
    bool keeps_cell_rules_per_layout() override { return true; }

private:
    std::string title;
    int rows;
    int columns_total;
    int key_col;
    std::vector<Tcell> cells;
};

}  // namespace zk46::bench
