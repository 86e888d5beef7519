#pragma once

#include <string>

namespace zk46 {

class Tbase_table;

// What a table prints on: the open print job. The print unit installs itself
// while a job is open, so that Tbase_table::print reaches it without the
// table library knowing the print unit.
class Ttable_printer {
public:
    virtual ~Ttable_printer() = default;
    // The grid printing of a table (or of one tab; -1 = all).
    virtual void print_table(Tbase_table& table, const std::string& title, int tab) = 0;
};

// The printer tables print on now; null while no job is open.
[[nodiscard]] Ttable_printer* table_printer();
// Installs a printer (not owned; null for none) and returns the one it replaces.
Ttable_printer* install_table_printer(Ttable_printer* printer);

}  // namespace zk46
