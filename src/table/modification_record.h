#pragma once

#include "table/base_table.h"

#include <array>
#include <string>

namespace zk46 {

// One entry of the change log: when, who and what, as three text cells.
struct Tmodification_row {
    std::array<Tcell, 3> cells;

    std::string& date() { return cells[0].text; }
    std::string& person() { return cells[1].text; }
    std::string& description() { return cells[2].text; }
};

// The change log of a document: a fixed 100 rows in which each save records
// who changed the document, when and why.
class Tmodification_record : public Tbase_table {
public:
    static constexpr int row_total = 100;

    Tmodification_record();

    Tcell* get_row(int row) override;
    int get_row_count() override;
    int get_column_count() override;
    std::string get_title() override;
    std::string get_menu_caption() override;

    // The row with a range check.
    Tmodification_row& row_at(int row);

    using Tentries = std::array<Tmodification_row, row_total>;

    // The Change Entry question: who changed what. "Changed By" is offered as
    // typed at the last save, "Changes" empty. False on Cancel; nothing is
    // written here (write_entry does that once the save goes ahead).
    bool enter_change(std::string& person, std::string& description);

    // The entries as they stand, to be put back when the save that wrote one fails.
    [[nodiscard]] const Tentries& entries() const { return rows; }
    void restore_entries(const Tentries& saved) { rows = saved; }

    // Writes an entry into the first row that is not saved; when every row is
    // in use the entries move up one row, the oldest is lost, and the entry
    // takes the last row. Nothing is written (false) when both the person and
    // the description are empty.
    bool write_entry(std::string date, std::string person, std::string description);

private:
    Tentries rows;
};

}  // namespace zk46
