#pragma once

#include <string>
#include <vector>

namespace zk46 {

class Tgendb;
struct Tprint_job;

// The document window's print commands.
enum : int {
    print_current_table = 0,
    print_all_tables = 1,
    print_pdf = 2,
};

// Prints the current table (its shown tab when it prints tabs separately),
// every table, or into a PDF the tables that the content choice includes.
// Pending edits are committed first; a refused commit prints nothing. A
// failure on the way throws the job away and is shown. True when a document
// was completed.
bool print_tables(Tprint_job& job, Tgendb& document, int mode, int content);

// Lines of plain text on a printer (the Results window's Print), at the
// left and top margins of half an inch, as many pages as they take.
bool print_text_lines(Tprint_job& job, const std::vector<std::string>& lines);

}  // namespace zk46
