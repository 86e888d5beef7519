// Pasting a sequence item (a signal's sequence as JSON text on the table
// clipboard, which any program can write) into the Signals table's Edit
// cell, the reader that loading a row's "Sequence" and "PeriodConstraints"
// uses too. A sequence taken must copy back out as text that pastes as the
// same sequence.

#include "zk46db/zk46db.h"

#include "support/scripted_ui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::string listing(const zk46::Tsignal_items& items)
{
    std::string text;
    for (const auto& item : items) {
        text += item->ToString();
        if (const auto* segment = zk46::as_segment(item.get()))
            for (const std::int32_t c : segment->period_constraints)
                text += "," + std::to_string(c);
        text += '\n';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    using S = Tzk46_signals_table;
    static test::scripted_ui ui;
    static Tzk46db doc;
    const std::span<const std::uint8_t> item(data, size);
    try {
        if (!doc.signals.paste_cell(S::edit_action, 3, Eclipboard_type::sequence, item))
            return 0;
    } catch (const Exception&) {
        return 0;
    }
    const Tclipboard_cell copied = doc.signals.copy_cell(S::edit_action, 3);
    if (copied.type != Eclipboard_type::sequence ||
        !doc.signals.paste_cell(S::edit_action, 4, Eclipboard_type::sequence, copied.bytes))
        std::abort();
    // Written and read back once, a sequence reads back as itself.
    const Tclipboard_cell again = doc.signals.copy_cell(S::edit_action, 4);
    if (again.bytes != copied.bytes || listing(doc.signals.items(3)) != listing(doc.signals.items(4)))
        std::abort();
    try {
        doc.signals.check_signal_sequence(3);
    } catch (const Tzk46_check_error&) {
    }
    return 0;
}
