#pragma once

#include "table/column_def.h"

#include <string>
#include <vector>

namespace zk46 {
class Tgendb;
}

namespace zk46::test {

// What a document's tables hold, taken once and put back at will: the cells
// of every row a table keeps cells for, and the lines and lock of every text
// table; putting back also empties the undo stack and clears the modified
// flag. For fuzz targets that build a large document once and read every
// input into it as if it were new. A table that keeps its data elsewhere
// (the phasing matrix) is its owner's to put back.
class document_snapshot {
public:
    explicit document_snapshot(Tgendb& document);

    void restore();

private:
    struct table_state {
        std::vector<Tcell> cells;  // row after row
        std::vector<std::string> lines;
        bool locked = false;
    };

    Tgendb& document;
    std::vector<table_state> tables;
};

}  // namespace zk46::test
