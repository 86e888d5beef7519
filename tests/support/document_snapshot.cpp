/*
 * Copies the contents of a document's tables once and writes them back on request. The constructor
 * makes one entry per table, by table index, and restore walks the same indices, so the document
 * must outlive the snapshot and keep its tables in the same order. A text table is saved as lines
 * and a lock state, another table as one flat run of cells, and a table without cells leaves its
 * entry empty.
 */
#include "support/document_snapshot.h"

#include "platform/exception.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <algorithm>

namespace zk46::test {

document_snapshot::document_snapshot(Tgendb& document) : document(document)
{
    tables.resize(static_cast<std::size_t>(document.table_count));
    for (int i = 0; i < document.table_count; ++i) {
        Tbase_table& table = *document.tables[static_cast<std::size_t>(i)];
        table_state& state = tables[static_cast<std::size_t>(i)];
        if (table.text_control) {
            state.lines = table.text_control->lines();
            state.locked = table.text_locked;
            continue;
        }
        // A table keeps cells for all its rows or for none.
        if (table.get_row_count() == 0 || !table.get_row(0))
            continue;
        const int columns = table.get_column_count();
        for (int r = 0; r < table.get_row_count(); ++r) {
            const Tcell* row = table.get_row(r);
            state.cells.insert(state.cells.end(), row, row + columns);
        }
    }
}

void document_snapshot::restore()
{
    for (int i = 0; i < document.table_count; ++i) {
        Tbase_table& table = *document.tables[static_cast<std::size_t>(i)];
        const table_state& state = tables[static_cast<std::size_t>(i)];
        if (table.text_control) {
            table.text_control->clear();
            for (const std::string& line : state.lines)
                table.text_control->append_line(line);
            table.text_control->set_locked(state.locked);
            table.text_locked = state.locked;
            continue;
        }
        if (state.cells.empty())
            continue;
        const auto columns = static_cast<std::ptrdiff_t>(table.get_column_count());
        // The flat run is cut by the current column count, so its size must fit: 3 columns and 4
        // rows need 12 cells. Tables before this one are already restored when it throws.
        if (static_cast<std::ptrdiff_t>(state.cells.size()) != columns * table.get_row_count())
            throw Exception("The table " + table.get_title() + " has changed its shape since its snapshot");
        auto from = state.cells.begin();
        for (int r = 0; r < table.get_row_count(); ++r, from += columns)
            std::copy(from, from + columns, table.get_row(r));
    }
    // Comes after the refilling, so that an undo entry or modified mark it may have caused goes
    // too.
    document.clear_undo();
    document.modified = false;
}

}  // namespace zk46::test
