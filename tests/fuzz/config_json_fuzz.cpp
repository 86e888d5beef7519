// The configuration JSON reader into a document with a table of every kind.
// Whatever it reads, written, reads again. What it reads without a remark,
// written and read again without one, writes the same text again. A remark
// (a row that could not be read, or one read where it will not read back)
// is the user's word that the document is not what the file says.

#include "util/results.h"
#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "support/fixed_clock.h"
#include "support/sample_document.h"
#include "support/scripted_ui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The document written, or none when the writer refuses a list cell (the
// user is told when saving).
bool written(zk46::test::sample_document& document, zk46::memory_stream& out)
{
    try {
        document.write_config_json(out, "fuzz.zk46");
        return true;
    } catch (const zk46::Exception&) {
        return false;
    }
}

}  // namespace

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
    const bool remarked = results_line_count() > 0;

    memory_stream first;
    if (!written(document, first))
        return 0;
    test::sample_document again;
    first.seek(0);
    if (!again.read_config_json(first, static_cast<std::int64_t>(first.size())))
        std::abort();
    if (remarked || results_line_count() > 0)
        return 0;
    memory_stream second;
    if (!written(again, second) || second.view() != first.view())
        std::abort();
    return 0;
}
