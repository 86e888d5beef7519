#pragma once

#include "platform/installed.h"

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
extern constinit Tinstalled<Ttable_printer, none_installed::null> table_printer;

}  // namespace zk46
