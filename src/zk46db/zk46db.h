#pragma once

#include "table/gendb.h"

#include <memory>

namespace zk46 {

// The panel configuration document.
class Tzk46db : public Tgendb {
public:
    Tzk46db() = default;
};

// Builds a panel configuration document without a window; loads nothing.
std::unique_ptr<Tgendb> create_zk46db();

// Enters the ZK46 type in the document-type table; returns add_db_type's result.
int register_db_type();

}  // namespace zk46
