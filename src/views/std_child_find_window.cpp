// The document window's search and compare commands; the rules are core
// (find_rules, document_compare), the window hands them its table and views.
#include "views/std_child_window.h"

#include "table/base_table.h"
#include "table/gendb.h"
#include "views/document_compare.h"
#include "views/find_dialog.h"
#include "views/find_rules.h"
#include "views/table_grid_widget.h"
#include "views/text_view_widget.h"

namespace zk46 {

void TStdChildf::FindClick()
{
    Tbase_table* table = db->current_table;
    if (!table)
        return;
    // Only a grid table has a cell editor to close, and this happens before start_find looks at
    // the table.
    if (!table->text_control)
        grid->close_editor();
    if (!start_find(*table))
        return;
    FindDialog1->open_for(table->text_control != nullptr);
}

void TStdChildf::FindNextClick([[maybe_unused]] QObject* sender)
{
    FindDialog1->hide();
    const Tfind_request request = FindDialog1->request();
    Tbase_table* table = db->current_table;
    // An empty search text or a missing table ends the command here, so neither search below has
    // to handle them.
    if (request.text.empty() || !table)
        return;
    if (TTextView* view = current_text_view()) {
        // Visibility is tested first, so a hidden view is not searched; the focus moves only after
        // a match.
        if (view->isVisible() && find_next_in_text(*table->text_control, request))
            view->setFocus();
        // This returns without a match too, so a text table never reaches the grid search.
        return;
    }
    grid->close_editor();
    find_next_in_grid(*table, request);
}

void TStdChildf::compare_with(TStdChildf& other)
{
    if (grid_table())
        grid->close_editor();
    compare_documents(*db, other.document());
}

}  // namespace zk46
