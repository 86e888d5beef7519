#include "zk46db/zk46db.h"

#include "table/db_types.h"

namespace zk46 {

std::unique_ptr<Tgendb> create_zk46db()
{
    return std::make_unique<Tzk46db>();
}

int register_db_type()
{
    return add_db_type({.name = "ZK46",
                        .extension = "zk46",
                        .import_extension = "cfg",
                        .panel_marker = "ZK46",
                        .template_file = "normal.zk46t",
                        .header_line = ";Created by ZkCfg",
                        .zip_tagged = true,
                        .factory = create_zk46db});
}

}  // namespace zk46
