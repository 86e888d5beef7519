// Whatever a configuration JSON member of a panel file may hold: it is read
// into a panel document as new, whose derived columns are then linked and
// whose tables are checked, as opening and Check Tables do. Any failure must
// be a message to the user, a Results line or a check error, never a crash, a
// hang or a write outside a table.
//
// Building a panel document costs far more than reading most inputs, so one
// is built once and put back to its new state before every input.

#include "platform/byte_stream.h"
#include "support/document_snapshot.h"
#include "support/scripted_ui.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

struct new_panel_document {
    zk46::test::scripted_ui ui;
    zk46::Tzk46db doc;
    zk46::test::document_snapshot tables{doc};

    // A new document's phasing matrix and recordings are empty.
    void reset()
    {
        tables.restore();
        doc.phasing_matrix.clear_matrix();
        doc.phasing_matrix.refresh();
        doc.audio.clear();
        zk46::results_clear();
        ui.messages.clear();
        ui.results_log.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    static new_panel_document panel;
    panel.reset();
    memory_stream in(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!panel.doc.read_config_json(in, static_cast<std::int64_t>(size)))
        return 0;
    panel.doc.update_all_links();
    Tzk46_check_error error("", -1, -1, nullptr);
    try {
        (void)panel.doc.analyse(true, false, 2, &error);
    } catch (const Exception&) {
        // The system and network checks end the pass with a general error.
    }
    return 0;
}
