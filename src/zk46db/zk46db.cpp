#include "zk46db/zk46db.h"

#include "app/db_type.h"

namespace zk46 {

std::unique_ptr<Tgendb> create_zk46db()
{
    return std::make_unique<Tzk46db>();
}

int register_db_type()
{
    return add_db_type("ZK46", "zk46", "cfg", "ZK46", "normal.zk46t", ";Created by ZkCfg", nullptr, true,
                       create_zk46db, nullptr);
}

}  // namespace zk46
