#pragma once

#include "platform/byte_stream.h"
#include "table/gendb.h"

#include <algorithm>
#include <string>

namespace zk46::test {

// A document's configuration JSON up to its " Info" member, which holds the
// save time: equal texts mean equal configurations.
inline std::string config_json_text(Tgendb& document)
{
    memory_stream out;
    document.write_config_json(out, "site.zk46");
    std::string json(out.view());
    json.resize(std::min(json.find("\" Info\""), json.size()));
    return json;
}

}  // namespace zk46::test
