#pragma once

#include "support/test_document.h"
#include "support/test_table.h"

#include <span>

namespace zk46 {
struct column_def;
}

namespace zk46::test {

// The columns of the sample document's zones, for tables of their own.
std::span<const column_def> sample_zone_columns();

// A document with every kind of column the readers fill: keyed zones with
// texts, bools, choices (by index and by text), number lists with ranges and
// "All", sub-point references and lists, a password, a multi-line text and a
// link to a profile; one row of system settings with the number words
// ("Disabled", "Default", blank, "None"); profiles keyed by name with their
// "Default for" list; and a text table of notes. Its marker is "ZK46". For
// feeding readers whatever a file may hold.
class sample_document : public test_document {
public:
    sample_document();

    static constexpr int zone_rows = 6;
    static constexpr int profile_rows = 4;

    test_table& zones;
    test_table& system;
    test_table& profiles;
    test_table& notes;
};

}  // namespace zk46::test
