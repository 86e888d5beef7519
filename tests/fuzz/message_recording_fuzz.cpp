// Pasting an audio-data item (a message's recording on the table clipboard,
// which any program can write) into the Messages table's Duration cell the way
// the user pastes: from a table block on the clipboard into the selected cell.
// An item the paste took must copy back out with the recording it stored.
//
// Building a panel document costs far more than a paste, so one is built once
// and its tables and recordings are put back before every input.

#include "zk46db/zk46db.h"

#include "support/document_snapshot.h"
#include "support/memory_clipboard.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "table/byte_vector.h"
#include "util/results.h"
#include "zk46db/audio_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using M = zk46::Tzk46_messages_table;
constexpr int pasted_row = 7;

struct messages_in_grid {
    messages_in_grid()
    {
        grid.set_row_count(M::row_total + 1);
        grid.set_col_count(M::column_total);
        grid.set_fixed_rows(1);
        doc.messages.set_grid(&grid);
    }

    void reset()
    {
        tables.restore();
        doc.audio.clear();
        zk46::results_clear();
        ui.messages.clear();
        ui.results_log.clear();
        const int grid_row = pasted_row + 1;
        grid.set_col(M::duration);
        grid.set_row(grid_row);
        grid.set_selection({M::duration, grid_row, M::duration, grid_row});
        doc.messages.cursor_col = M::duration;
        doc.messages.cursor_row = grid_row;
    }

    zk46::test::scripted_ui ui;
    zk46::test::memory_clipboard clipboard;
    zk46::test::memory_grid grid;
    zk46::Tzk46db doc;
    zk46::test::document_snapshot tables{doc};
};

// A block of one column and one row holding the item.
zk46::byte_vector block_of(std::span<const std::uint8_t> item)
{
    using namespace zk46;
    constexpr std::size_t header_bytes = 1 + 4 * 4;
    constexpr std::size_t subrow_bytes = 1 + 4 + 4;
    byte_vector block;
    byte_vector_append_u8(block, static_cast<std::uint8_t>(Eclipboard_type::header));
    byte_vector_append_u32(block, 12);
    byte_vector_append_u32(block, static_cast<std::uint32_t>(header_bytes + subrow_bytes + 1 + 4 + item.size()));
    byte_vector_append_u32(block, 1);
    byte_vector_append_u32(block, 1);
    byte_vector_append_u8(block, static_cast<std::uint8_t>(Eclipboard_type::new_subrow));
    byte_vector_append_u32(block, 4);
    byte_vector_append_u32(block, 0);
    byte_vector_append_u8(block, static_cast<std::uint8_t>(Eclipboard_type::audio_data));
    byte_vector_append_u32(block, static_cast<std::uint32_t>(item.size()));
    byte_vector_append_bytes(block, item);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    static messages_in_grid table;
    table.reset();
    const byte_vector block = block_of(std::span<const std::uint8_t>(data, size));
    table.clipboard.put(std::vector<char>(block.begin(), block.end()), {});
    table.doc.messages.paste();
    // A refused item is told; the checks are for an item taken.
    if (!table.ui.messages.empty())
        return 0;
    const std::string name = table.doc.messages.cell(M::filename, pasted_row).text;
    if (!name.empty() && (!is_audio_entry_name(name) || !find_audio(table.doc.audio, name)))
        std::abort();
    const Tclipboard_cell copied = table.doc.messages.copy_cell(M::duration, pasted_row);
    if (copied.type != Eclipboard_type::audio_data)
        std::abort();
    return 0;
}
