#pragma once

#include "support/test_table.h"
#include "table/db_types.h"
#include "table/gendb.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zk46::test {

// A document that owns and registers the tables a test gives it.
class test_document : public Tgendb {
public:
    template <typename Table, typename... Args>
    Table& add(Args&&... args)
    {
        auto table = std::make_unique<Table>(std::forward<Args>(args)...);
        Table& added = *table;
        register_table(added);
        owned.push_back(std::move(table));
        return added;
    }

    // A table of lines (scripts, notes) called title.
    test_table& add_text_table(std::string title);

    bool load_from_file(const std::string& path, bool import) override { return false; }

private:
    std::vector<std::unique_ptr<Tbase_table>> owned;
};

// The generic kind of document of the tests and of the program for runs by
// hand: "GEN", files *.gen marked "GENDOC" with the header "#generic", made
// from blank.gent.
[[nodiscard]] constexpr Tdb_type generic_db_type(db_factory factory)
{
    return {.name = "GEN",
            .extension = "gen",
            .import_extension = "",
            .panel_marker = "GENDOC",
            .template_file = "blank.gent",
            .header_line = "#generic",
            .factory = factory};
}

// The display text of every cell of every grid table, and the lines and lock
// of every text table, one entry each: for comparing two documents.
std::vector<std::string> document_texts(Tgendb& document);

}  // namespace zk46::test
