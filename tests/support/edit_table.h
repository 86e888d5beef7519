#pragma once

#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zk46::test {

// The choices of the choice columns the editing tests use.
inline const char* const colour_choices[] = {"Red", "Green", "Blue", nullptr};

// A table whose hooks the editing tests turn: locks and unavailable values
// per cell, sub-rows, click editing, a larger limit, captions for choices.
// It records what the editing code asks of the display side (popup
// commands, expanding and collapsing) and the guards held while cells are
// stored.
class edit_table : public test_table {
public:
    using test_table::test_table;

    int get_cell_lock(int col, int row) override
    {
        const auto it = locks.find({col, row});
        return it != locks.end() ? it->second : test_table::get_cell_lock(col, row);
    }
    int is_value_unavailable(int col, int row, int value) override
    {
        const auto it = unavailable.find({col, value});
        return it != unavailable.end() ? it->second : 0;
    }
    int get_max_value(int col, int row) override
    {
        const auto it = max_values.find(col);
        return it != max_values.end() ? it->second : test_table::get_max_value(col, row);
    }
    void get_cell_choices(int col, int row, vec<std::string>& choices, vec<std::string>* captions,
                          vec<std::string>* notes) override
    {
        test_table::get_cell_choices(col, row, choices, captions, notes);
        if (captions && caption_prefix)
            for (const std::string& choice : choices)
                captions->push_back(caption_prefix + choice);
    }
    bool has_subrows(int row) override { return subrow_owners.count(row) != 0; }
    void expand_row(int row) override { display_calls.push_back("expand " + std::to_string(row)); }
    void collapse_rows(int row, bool keep_position) override
    {
        display_calls.push_back("collapse " + std::to_string(row) + (keep_position ? " keep" : ""));
    }
    void on_popup_command(int index) override { popup_commands.push_back(index); }
    bool uses_click_editing() override { return click_editing; }
    bool set_cell_text(std::string_view text, int col, int row) override
    {
        stores.push_back({filling, document && document->undo_recording_off});
        const bool result = test_table::set_cell_text(text, col, row);
        if (after_store)
            after_store(col, row);
        return result && !refused_columns.count(col);
    }

    void on_cell_changed(int col, int row) override
    {
        hooks.push_back("changed");
        test_table::on_cell_changed(col, row);
    }
    void on_cell_edit_done(int col, int row) override
    {
        hooks.push_back("done");
        test_table::on_cell_edit_done(col, row);
    }

    struct guards {
        bool filling;
        bool recording_off;
    };

    std::map<std::pair<int, int>, int> locks;
    // Keyed by column and value.
    std::map<std::pair<int, int>, int> unavailable;
    std::map<int, int> max_values;
    const char* caption_prefix = nullptr;
    std::set<int> subrow_owners;
    bool click_editing = false;
    // Columns whose stores report a refusal (as a derived table's may).
    std::set<int> refused_columns;
    std::vector<std::string> display_calls;
    std::vector<int> popup_commands;
    std::vector<guards> stores;
    // The change hooks in the order they ran: "changed" and "done".
    std::vector<std::string> hooks;
    std::function<void(int col, int row)> after_store;
};

// Lays a table out in a memory grid as the display would: a header row, one
// grid row per displayed row, one grid column per column, the leading key
// columns fixed. Returns how many columns are fixed.
inline int lay_out_in_grid(memory_grid& grid, Tbase_table& table)
{
    grid.set_row_count(table.get_display_row_count() + 1);
    grid.set_col_count(table.get_column_count());
    grid.set_fixed_rows(1);
    int fixed = 0;
    while (fixed < table.get_column_count() && (table.get_column_flags(fixed) & cf_key))
        ++fixed;
    grid.set_fixed_cols(fixed);
    table.set_grid(&grid);
    return fixed;
}

// A document with one edit_table shown in a memory grid laid out as the
// display would lay it out: a header row, one grid row per displayed row,
// one grid column per column, the leading key columns fixed.
struct edit_setup {
    edit_setup(std::span<const column_def> columns, int rows)
        : table(document.add<edit_table>("Zones", columns, rows))
    {
        document.window = &window;
        put_cursor(lay_out_in_grid(grid, table), 1);
    }

    // Moves the grid's current cell and selection there, as a click would.
    void put_cursor(int col, int row)
    {
        grid.set_col(col);
        grid.set_row(row);
        grid.set_selection({col, row, col, row});
        table.cursor_col = col;
        table.cursor_row = row;
    }
    void select(int left, int top, int right, int bottom)
    {
        put_cursor(left, top);
        grid.set_selection({left, top, right, bottom});
    }

    // The texts of a column from model row 0 on.
    std::vector<std::string> column_texts(int col)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < table.get_row_count(); ++r)
            texts.push_back(table.get_cell_text(col, r));
        return texts;
    }
    void set_column_texts(int col, const std::vector<std::string>& texts)
    {
        for (std::size_t r = 0; r < texts.size(); ++r)
            table.set_cell_text(texts[r], col, static_cast<int>(r));
    }

    // What the Undo item names and how many entries the stack holds.
    std::string undo_caption() const { return document.get_undo_description(); }
    std::size_t undo_depth() const { return document.undo_size(); }

    scripted_ui ui;
    test_document document;
    memory_window window;
    memory_grid grid;
    edit_table& table;
};

}  // namespace zk46::test
