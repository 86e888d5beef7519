// Whatever a configuration JSON member of a panel file may hold: it is read
// into a new panel document, whose derived columns are then linked and whose
// tables are checked, as opening and Check Tables do. Any failure must be a
// message to the user, a Results line or a check error, never a crash, a hang
// or a write outside a table.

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
    if (!doc.read_config_json(in, static_cast<std::int64_t>(size)))
        return 0;
    doc.update_all_links();
    Tzk46_check_error error("", -1, -1, nullptr);
    try {
        (void)doc.analyse(true, false, 2, &error);
    } catch (const Exception&) {
        // The system and network checks end the pass with a general error.
    }
    return 0;
}
