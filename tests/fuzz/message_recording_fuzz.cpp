// Pasting an audio-data item (a message's recording on the table clipboard,
// which any program can write) into the Messages table's Duration cell; an
// item taken must copy back out with the recording it stored.

#include "zk46db/zk46db.h"

#include "support/scripted_ui.h"
#include "zk46db/audio_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    using M = Tzk46_messages_table;
    static test::scripted_ui ui;
    static Tzk46db doc;
    const std::span<const std::uint8_t> item(data, size);
    if (!doc.messages.paste_cell(M::duration, 7, Eclipboard_type::audio_data, item))
        return 0;
    const std::string name = doc.messages.cell(M::filename, 7).text;
    if (!name.empty() && (!is_audio_entry_name(name) || !find_audio(doc.audio, name)))
        std::abort();
    const Tclipboard_cell copied = doc.messages.copy_cell(M::duration, 7);
    if (copied.type != Eclipboard_type::audio_data)
        std::abort();
    return 0;
}
