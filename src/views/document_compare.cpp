/*
 * Reports how two documents differ, table by table, in the results window. compare_documents
 * commits the newer document through commit_document_tables, starts a fresh report, pairs the
 * tables by index and shows the result. Text tables are compared as lines through the newer
 * document, the others by the table itself.
 */
#include "views/document_compare.h"

#include "util/results.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <algorithm>
#include <string>

namespace zk46 {

bool commit_document_tables(Tgendb& document)
{
    if (document.current_table && !document.current_table->commit_edits())
        return false;
    for (int i = 0; i < document.table_count; ++i) {
        Tbase_table* table = document.tables[static_cast<std::size_t>(i)];
        table->refresh();
        if (!table->commit_edits())
            return false;
    }
    return true;
}

void compare_documents(Tgendb& newer, Tgendb& older)
{
    // Comes before results_clear, so a refusal leaves the previous report in place.
    if (!commit_document_tables(newer))
        return;
    results_clear();
    results_add_line("Changes from " + older.file_name + " to " + newer.file_name);
    results_add_line(std::string(54, '='));
    // The smaller count keeps both indexes in range; tables beyond it are not reported.
    const int count = std::min(newer.table_count, older.table_count);
    for (int i = 0; i < count; ++i) {
        Tbase_table& mine = *newer.tables[static_cast<std::size_t>(i)];
        Tbase_table& other = *older.tables[static_cast<std::size_t>(i)];
        if (mine.text_control) {
            results_add_line("--------------- " + mine.get_title() + " ---------------");
            if (other.text_control)
                newer.compare_report(mine.text_control->lines(), other.text_control->lines());
            results_add_line("");
        } else {
            mine.compare_with(other);
        }
    }
    results_add_line("******* Compare completed *******");
    results_show();
}

}  // namespace zk46
