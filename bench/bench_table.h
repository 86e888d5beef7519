#pragma once

#include "table/base_table.h"

#include <span>
#include <string>
#include <vector>

namespace zk46::bench {

// A table of plain cells laid out from the given column definitions, for
// benchmarks of the table model.
class bench_table : public Tbase_table {
public:
    bench_table(std::span<const column_def> definitions, int rows)
        : rows(rows),
          columns_total(static_cast<int>(definitions.size())),
          cells(static_cast<std::size_t>(rows) * definitions.size())
    {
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
    std::string get_title() override { return "Emergency Zones"; }

private:
    int rows;
    int columns_total;
    std::vector<Tcell> cells;
};

}  // namespace zk46::bench
