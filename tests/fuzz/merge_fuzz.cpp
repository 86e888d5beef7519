// The merge reader: a file's text form merged into a document with a table of
// every kind. The first byte chooses, table by table, whether the document's
// rows are kept and whether the file's are taken.

#include "util/results.h"
#include "platform/ui.h"
#include "support/fixed_clock.h"
#include "support/sample_document.h"
#include "support/scripted_ui.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    if (size < 1)
        return 0;
    const test::scripted_ui ui;
    const test::fixed_clock clock;
    results_clear();

    test::sample_document document;
    std::vector<merge_table_choice> choices;
    for (int i = 0; i < document.table_count; ++i) {
        const unsigned boxes = data[0] >> (2 * i);
        choices.push_back({document.tables[static_cast<std::size_t>(i)]->get_title(), (boxes & 1) != 0,
                           (boxes & 2) != 0});
    }
    document.read_merge_text(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), choices);
    return 0;
}
