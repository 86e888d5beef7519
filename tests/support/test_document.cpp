/*
 * Creates line-based tables and flattens a document into strings that compare as plain vectors.
 * Having a text_control decides whether a table is listed by lines or by cells.
 */
#include "support/test_document.h"

#include "util/int_text.h"
#include "table/base_table.h"

namespace zk46::test {

test_table& test_document::add_text_table(std::string title)
{
    test_table& table = add<test_table>(std::move(title), std::span<const column_def>(), 0);
    table.text_control = std::make_unique<Ttext_buffer>();
    return table;
}

std::vector<std::string> document_texts(Tgendb& document)
{
    std::vector<std::string> texts;
    for (int i = 0; i < document.table_count; ++i) {
        Tbase_table& table = *document.tables[static_cast<std::size_t>(i)];
        const std::string place = table.get_title() + " ";
        if (table.text_control) {
            texts.push_back(place + (table.text_locked ? "locked" : "unlocked"));
            for (const std::string& line : table.text_control->lines())
                texts.push_back(place + "line " + line);
            continue;
        }
        // Entries run row by row and name the row first, though get_cell_text takes the column
        // first: "Hall" in row 0, column 2 of "Zones" gives "Zones 0,2 Hall".
        for (int r = 0; r < table.get_row_count(); ++r)
            for (int c = 0; c < table.get_column_count(); ++c)
                texts.push_back(place + int_to_text(r) + "," + int_to_text(c) + " " + table.get_cell_text(c, r));
    }
    return texts;
}

}  // namespace zk46::test
