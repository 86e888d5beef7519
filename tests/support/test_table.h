#pragma once

#include "table/base_table.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk46::test {

// A table kept as plain cells and laid out from the column definitions it is
// given, with the hooks tests most often turn: key, lock, notes and
// "Default for" columns, a related table, sub-point rules.
class test_table : public Tbase_table {
public:
    test_table(std::string title, std::span<const column_def> definitions, int rows);

    Tcell* get_row(int row) override;
    int get_row_count() override { return row_total; }
    int get_column_count() override { return column_total; }
    std::string get_title() override { return title; }
    int get_key_column() override { return key_column; }
    int get_lock_column() override { return lock_column; }
    int get_notes_column() override { return notes_column; }
    int hook_116() override { return default_for_column; }
    Tbase_table* get_related_table(int col, int row, int* kind) override;
    std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    bool get_subpoint_base(int col) override { return letters_after_numbers; }

    std::string title;
    int key_column = -1;
    int lock_column = -1;
    int notes_column = -1;
    int default_for_column = 1;
    // The related table of related_column, with its relation kind.
    Tbase_table* related = nullptr;
    int related_column = -1;
    int related_kind = 0;
    std::optional<std::vector<int>> subpoint_limits;
    std::optional<Tpart_range> part_range;
    bool letters_after_numbers = false;

private:
    int row_total;
    int column_total;
    std::vector<Tcell> cells;
};

}  // namespace zk46::test
