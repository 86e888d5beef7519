/*
 * Hands a table's printing to the installed printer, and builds the text of a cell that stands in
 * for the skipped columns to its right.
 */
#include "table/base_table.h"
#include "table/table_printer.h"

#include "platform/exception.h"

namespace zk46 {

constinit Tinstalled<Ttable_printer, none_installed::null> table_printer;

void Tbase_table::print(const std::string& title, int tab)
{
    Ttable_printer* printer = table_printer();
    if (!printer)
        throw Exception("Table " + get_title() + " cannot print: no print job is open");
    printer->print_table(*this, title, tab);
}

bool Tbase_table::absorbs_next_column(int col)
{
    // The last column has no neighbour to absorb, and a skipped column never heads a run itself.
    if (col + 1 >= get_column_count() || skip_print_column(col))
        return false;
    return skip_print_column(col + 1);
}

std::string Tbase_table::print_cell_text(int col, int row)
{
    if (!absorbs_next_column(col))
        return get_cell_text(col, row);
    // The folded columns print as name=value lines inside this cell.
    std::string text;
    const int cols = get_column_count();
    // With columns 4 and 5 skipped but not 6, column 3 lists 4 and 5; its own text is left out.
    for (int c = col + 1; c < cols && skip_print_column(c); ++c) {
        if (!is_cell_used(c, row))
            continue;
        text += get_column_name(c);
        text += '=';
        text += get_cell_text(c, row);
        text += '\n';
    }
    return text;
}

}  // namespace zk46
