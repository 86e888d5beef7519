// The document's undo stack: records, groups and restoring the newest group.
#include "table/base_table.h"

#include "platform/ui.h"
#include "table/gendb.h"
#include "util/scoped_flag.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace zk46 {

namespace {

constexpr std::string_view typing_group = "Typing";

struct restored_cell {
    const Tbase_table* table;
    int column;
    int row;
    bool operator==(const restored_cell&) const = default;
};

struct restored_cell_hash {
    std::size_t operator()(const restored_cell& cell) const noexcept
    {
        const std::uint64_t position =
            (std::uint64_t{static_cast<std::uint32_t>(cell.column)} << 32) | static_cast<std::uint32_t>(cell.row);
        return std::hash<std::uint64_t>{}(position) ^ (std::hash<const void*>{}(cell.table) * 31);
    }
};

}  // namespace

void Tgendb::begin_undo_group(std::string_view description)
{
    if (!undo_stack.empty() && undo_stack.back().is_marker())
        undo_stack.pop_back();
    undo_stack.push_back({-1, -1, std::string(description)});
}

std::string Tgendb::get_undo_description() const
{
    if (undo_stack.empty())
        return {};
    const Tundo_record& newest = undo_stack.back();
    return newest.is_marker() ? newest.text : "?";
}

void Tbase_table::push_undo(std::string_view old_text, int col, int row)
{
    if (!document)
        return;
    std::vector<Tundo_record>& stack = document->undo_stack;
    // Typing on in one cell stays one step: the record below the "Typing"
    // marker already holds the text from before the first keystroke.
    if (typing && stack.size() > 1) {
        const Tundo_record& newest = stack.back();
        const Tundo_record& below = stack[stack.size() - 2];
        if (newest.is_marker() && newest.text == typing_group && !below.is_marker() && !below.table &&
            below.column == col && below.row == row)
            return;
    }
    stack.push_back({col, row, std::string(old_text)});
}

void Tbase_table::push_linked_undo(std::string_view old_text, int col, int row)
{
    if (document)
        document->undo_stack.push_back({col, row, std::string(old_text), this});
}

void Tbase_table::undo()
{
    if (!document || document->undo_stack.empty()) {
        show_error("Nothing to undo");
        return;
    }
    Tbusy_cursor busy;
    const Tscoped_flag restoring(document->undoing);
    std::vector<Tundo_record>& stack = document->undo_stack;
    std::size_t start = 0;
    for (std::size_t i = stack.size() - 1; i-- > 0;) {
        if (stack[i].is_marker()) {
            start = i + 1;
            break;
        }
    }
    // A cell recorded twice in one group (a paste that reaches a row twice)
    // gets the text of its first record, from before the group began.
    std::unordered_set<restored_cell, restored_cell_hash> restored_cells;
    restored_cells.reserve(stack.size() - start);
    for (std::size_t i = start; i < stack.size(); ++i) {
        const Tundo_record& record = stack[i];
        if (record.is_marker())
            continue;
        Tbase_table& table = record.table ? *record.table : *this;
        if (restored_cells.insert({&table, record.column, record.row}).second)
            table.set_carried_text(record.text, record.column, record.row);
    }
    const bool restored = !restored_cells.empty();
    stack.resize(start);
    // The document now differs from what was last saved, even when the undone
    // edit came before that save.
    if (restored)
        mark_modified();
}

void Tbase_table::record_selection_undo(std::string_view description)
{
    if (!grid)
        return;
    const Tgrid_block selection = grid->selection();
    const int lock_col = get_lock_column();
    const int first_row = std::max(selection.top, 1);
    const int last_row = std::min(selection.bottom, get_display_row_count());
    for (int k = selection.left; k <= selection.right; ++k) {
        const int col = logical_column(k);
        if (col == lock_col)
            continue;
        for (int r = first_row; r <= last_row; ++r) {
            const int row = display_order[r - 1];
            if (is_cell_clearable(col, row))
                push_undo(get_carried_text(col, row), col, row);
        }
    }
    close_undo_group(description);
}

}  // namespace zk46
