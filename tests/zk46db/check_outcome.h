#pragma once

#include "zk46db/zk46_table.h"
#include "support/scripted_ui.h"

#include <ostream>
#include <string>
#include <vector>

namespace zk46::test {

// What one table check did: the error it ended with (and its cell) and
// the warnings it left in the Results window.
struct check_outcome {
    std::string error;
    int col = -1;
    int row = -1;
    std::vector<std::string> warnings;

    bool operator==(const check_outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const check_outcome& o)
    {
        out << "{error \"" << o.error << "\" at " << o.col << "," << o.row << "; warnings";
        for (const std::string& w : o.warnings)
            out << " \"" << w << "\"";
        return out << "}";
    }
};

// Runs the table's own check under a fresh scripted UI.
inline check_outcome run_check(Tbase_table& table)
{
    scripted_ui ui;
    check_outcome outcome;
    try {
        table.check();
    } catch (const Tzk46_check_error& e) {
        outcome.error = e.message();
        outcome.col = e.column;
        outcome.row = e.row;
    }
    for (const std::string& entry : ui.results_log)
        if (entry.starts_with("line: "))
            outcome.warnings.push_back(entry.substr(6));
    return outcome;
}

inline check_outcome passes(std::vector<std::string> warnings = {})
{
    check_outcome outcome;
    outcome.warnings = std::move(warnings);
    return outcome;
}

inline check_outcome fails(std::string error, int col, int row, std::vector<std::string> warnings = {})
{
    return {std::move(error), col, row, std::move(warnings)};
}

}  // namespace zk46::test
