// Whatever a configuration JSON member of a panel file may hold: it is read
// into a new panel document. Any failure must be a message to the user or a
// Results line, never a crash, a hang or a write outside a table.

#include "platform/byte_stream.h"
#include "support/scripted_ui.h"
#include "zk46db/zk46db.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    test::scripted_ui ui;
    Tzk46db doc;
    memory_stream in(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)doc.read_config_json(in, static_cast<std::int64_t>(size));
    return 0;
}
