// Whatever a configuration JSON member of a panel file may hold: it is read
// into a panel document as new. Any failure must be a message to the user or a
// Results line, never a crash, a hang or a write outside a table.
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
    (void)panel.doc.read_config_json(in, static_cast<std::int64_t>(size));
    return 0;
}
