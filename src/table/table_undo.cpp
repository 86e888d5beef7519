// The document's undo stack: records, groups and restoring the newest group.
#include "table/base_table.h"

#include "platform/text_buffer.h"
#include "platform/ui.h"
#include "table/gendb.h"
#include "table/undo_step.h"
#include "util/scoped_flag.h"

#include <algorithm>
#include <cstdint>
#include <exception>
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

// Puts the records of stack from start on back into their cells, oldest
// first; a cell recorded twice (a paste that reaches a row twice) gets the
// text of its first record, from before the group began. With replaced set,
// what each cell carried before is recorded there, oldest first. Returns
// whether any cell was restored.
bool restore_records(const std::vector<Tundo_record>& stack, std::size_t start, std::vector<Tundo_record>* replaced)
{
    std::unordered_set<restored_cell, restored_cell_hash> restored_cells;
    restored_cells.reserve(stack.size() - start);
    for (std::size_t i = start; i < stack.size(); ++i) {
        const Tundo_record& record = stack[i];
        if (record.is_marker() || !record.table)
            continue;
        Tbase_table& table = *record.table;
        if (!restored_cells.insert({&table, record.column, record.row}).second)
            continue;
        if (record.row == Tundo_record::whole_text_row) {
            if (!table.text_control)
                continue;
            if (replaced)
                replaced->push_back({record.column, record.row, table.text_control->text(), &table});
            table.text_control->set_text(record.text);
            continue;
        }
        if (replaced)
            replaced->push_back({record.column, record.row, table.get_carried_text(record.column, record.row), &table});
        table.set_carried_text(record.text, record.column, record.row);
    }
    return !restored_cells.empty();
}

// Where the newest group of a non-empty stack begins.
std::size_t newest_group_start(const std::vector<Tundo_record>& stack)
{
    for (std::size_t i = stack.size() - 1; i-- > 0;) {
        if (stack[i].is_marker())
            return i + 1;
    }
    return 0;
}

std::string newest_description(const std::vector<Tundo_record>& stack)
{
    if (stack.empty())
        return {};
    const Tundo_record& newest = stack.back();
    return newest.is_marker() ? newest.text : "?";
}

// Moves the newest group of from back into the cells, and what it replaced
// onto to as a group of the same description.
bool move_newest_group(std::vector<Tundo_record>& from, std::vector<Tundo_record>& to)
{
    if (from.empty())
        return false;
    std::string description = newest_description(from);
    const std::size_t start = newest_group_start(from);
    const std::size_t to_size = to.size();
    bool restored = false;
    try {
        restored = restore_records(from, start, &to);
    } catch (...) {
        to.resize(to_size);
        throw;
    }
    from.resize(start);
    if (to.size() > to_size)
        to.push_back({-1, -1, std::move(description)});
    return restored;
}

}  // namespace

void Tgendb::begin_undo_group(std::string_view description)
{
    if (open_steps > 0)
        return;
    if (!undo_stack.empty() && undo_stack.back().is_marker())
        undo_stack.pop_back();
    undo_stack.push_back({-1, -1, std::string(description)});
    ++group_serial;
}

std::string Tgendb::get_undo_description() const
{
    return newest_description(undo_stack);
}

std::string Tgendb::get_redo_description() const
{
    return newest_description(redo_stack);
}

void Tgendb::push_undo(Tbase_table& table, std::string old_text, int col, int row)
{
    redo_stack.clear();
    undo_stack.push_back({col, row, std::move(old_text), &table});
}

void Tgendb::clear_undo()
{
    undo_stack.clear();
    redo_stack.clear();
    step_start = 0;
    ++group_serial;
}

bool Tgendb::continues_typing(const Tbase_table& table, int col, int row) const
{
    if (undo_stack.size() < 2)
        return false;
    const Tundo_record& newest = undo_stack.back();
    const Tundo_record& below = undo_stack[undo_stack.size() - 2];
    return newest.is_marker() && newest.text == typing_group && !below.is_marker() && below.table == &table &&
           below.column == col && below.row == row;
}

bool Tgendb::undo_newest_group()
{
    if (undo_stack.empty())
        return false;
    const Tscoped_flag restoring(undoing);
    ++group_serial;
    return move_newest_group(undo_stack, redo_stack);
}

bool Tgendb::redo_newest_group()
{
    if (redo_stack.empty())
        return false;
    const Tscoped_flag restoring(undoing);
    ++group_serial;
    const bool restored = move_newest_group(redo_stack, undo_stack);
    if (restored)
        set_modified(true);
    return restored;
}

void Tgendb::begin_undo_step()
{
    if (open_steps++ == 0) {
        step_start = undo_stack.size();
        ++group_serial;
    }
}

void Tgendb::end_undo_step(std::string_view description, bool failed)
{
    if (--open_steps > 0)
        return;
    ++group_serial;
    const std::size_t start = std::min(step_start, undo_stack.size());
    if (undo_stack.size() == start)
        return;
    if (failed) {
        const Tscoped_flag restoring(undoing);
        try {
            restore_records(undo_stack, start, nullptr);
        } catch (...) {
            undo_stack.resize(start);
            throw;
        }
        undo_stack.resize(start);
        return;
    }
    undo_stack.push_back({-1, -1, std::string(description)});
}

Tundo_step::Tundo_step(Tgendb* owner, std::string_view text)
    : document(owner), description(text), exceptions_at_start(std::uncaught_exceptions())
{
    if (document)
        document->begin_undo_step();
}

Tundo_step::~Tundo_step() noexcept(false)
{
    if (!document)
        return;
    const bool failed = std::uncaught_exceptions() > exceptions_at_start;
    try {
        document->end_undo_step(description, failed);
    } catch (...) {
        // Taking back a failed step must not end the program while its
        // exception is on its way; the records are gone either way.
        if (!failed)
            throw;
    }
}

void Tbase_table::push_undo(std::string_view old_text, int col, int row)
{
    if (!document)
        return;
    // Typing on in one cell stays one step: the record below the "Typing"
    // marker already holds the text from before the first keystroke.
    if (typing && document->continues_typing(*this, col, row))
        return;
    document->push_undo(*this, std::string(old_text), col, row);
}

void Tbase_table::push_linked_undo(std::string_view old_text, int col, int row)
{
    if (document)
        document->push_undo(*this, std::string(old_text), col, row);
}

void Tbase_table::push_text_undo(std::string_view old_text)
{
    if (document && text_control)
        document->push_undo(*this, std::string(old_text), 0, Tundo_record::whole_text_row);
}

void Tbase_table::undo()
{
    if (!document || document->get_undo_description().empty()) {
        show_error("Nothing to undo");
        return;
    }
    Tbusy_cursor busy;
    // The document now differs from what was last saved, even when the undone
    // edit came before that save.
    if (document->undo_newest_group())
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
