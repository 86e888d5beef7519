// The XML-style text form reader into a document with a table of every kind.
// Whatever it reads must survive being written and read again unchanged.

#include "util/results.h"
#include "support/fixed_clock.h"
#include "support/sample_document.h"
#include "support/scripted_ui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    const test::scripted_ui ui;
    const test::fixed_clock clock;
    results_clear();

    test::sample_document document;
    if (!document.read_xml_text(std::string_view(reinterpret_cast<const char*>(data), size), "ZK46", {}))
        return 0;

    const std::string written = document.write_xml_text();
    test::sample_document again;
    if (!again.read_xml_text(written, "ZK46", {}) || test::document_texts(again) != test::document_texts(document))
        std::abort();
    return 0;
}
