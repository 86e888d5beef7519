#include "table/gendb.h"

#include "app/db_type.h"

namespace zk46 {

Tgendb::~Tgendb()
{
    forget_document(this);
}

}  // namespace zk46
