// The configuration JSON reader into a document with a table of every kind.
// Whatever it reads must survive being written and read again unchanged.

#include "util/results.h"
#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "support/fixed_clock.h"
#include "support/sample_document.h"
#include "support/scripted_ui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    const test::scripted_ui ui;
    const test::fixed_clock clock;
    results_clear();

    test::sample_document document;
    memory_stream input(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document.read_config_json(input, static_cast<std::int64_t>(size)))
        return 0;

    memory_stream written;
    try {
        document.write_config_json(written, "fuzz.zk46");
    } catch (const Exception&) {
        // A list cell the writer refuses: the user is told when saving.
        return 0;
    }
    test::sample_document again;
    written.seek(0);
    if (!again.read_config_json(written, static_cast<std::int64_t>(written.size())) ||
        test::document_texts(again) != test::document_texts(document))
        std::abort();
    return 0;
}
