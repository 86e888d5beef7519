// Copying the grid selection to the clipboard and pasting clipboard data
// into a table: the program's own table block, which carries each cell as a
// typed item, and plain text for and from other programs.
#include "table/base_table.h"

#include "platform/exception.h"
#include "util/scoped_flag.h"
#include "platform/clipboard.h"
#include "platform/ui.h"
#include "table/byte_vector.h"
#include "table/gendb.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {

namespace {

// The header is one type byte, a 32-bit length and a payload of three 32-bit numbers: the block's
// total size, its column count and its item count. That makes 1 + 4 + 12 = 17 bytes, and
// walk_block starts reading rows there. A change in what selection_block writes must be matched
// here and in check_clipboard_block.
constexpr std::size_t header_size = 17;
constexpr std::uint32_t header_payload = 12;
// A row marker's payload is one 32-bit number, the row's sub-row index, with 0 for a main row.
constexpr std::uint32_t subrow_payload = 4;
// Larger blocks are not read from the clipboard at all.
constexpr std::size_t max_block_bytes = std::size_t{256} << 20;
// The last row of a paste that fills no selection.
constexpr int unbounded_last_row = 9999999;

constexpr std::string_view fill_question =
    "The table has more rows selected than the data on the clipboard contains, paste more copies ?";

// left and right are grid positions, which the user can reorder, so they go through logical_column
// before the flags are read.
bool selects_password(Tbase_table& table, int left, int right)
{
    for (int k = left; k <= right; ++k)
        if (table.get_column_flags(table.logical_column(k)) & cf_password)
            return true;
    return false;
}

// Grid row 0 is the header. The display row count is tested as well as the grid's own, because
// callers go on to read display_order[j - 1].
bool more_grid_rows(Tbase_table& table, int j)
{
    return j >= 1 && j < table.grid->row_count() && j <= table.get_display_row_count();
}

// Where a clipboard row with sub-row index s lands when the grid row shows
// model row m: a main row becomes the base of the sub-rows that follow it,
// and a sub-row whose place under that base is hidden goes there while the
// grid row stays (sub-row mode).
struct Trow_placement {
    // It is -1 until a main row has landed on a main row. Sub-rows met before that simply take the
    // model row their grid row shows.
    int base = -1;
    int target = 0;
    bool subrow_mode = false;

    // With base 10 and s 2 the candidate is model row 12, taken only if its own sub-row index is
    // 2. If the grid row shows row 12, the sub-row is visible and the walk moves on as usual. If
    // it shows 13, the sub-row is hidden, so subrow_mode is set and the next clipboard row is
    // tried on the same grid row.
    void place(Tbase_table& table, int m, std::uint32_t s)
    {
        target = m;
        subrow_mode = false;
        if (s == 0 && table.get_subrow_index(m) == 0) {
            base = m;
        } else if (s != 0 && base >= 0) {
            // Only onto the same sub-row of the base: a module with fewer
            // sub-rows must not spill into the rows of the next one.
            const long long row = static_cast<long long>(base) + s;
            // A target of -1 makes stores refuse the row. The addition above is done in 64 bits,
            // so a large index from the clipboard cannot overflow before it is compared with the
            // row count.
            target = row < table.get_row_count() && table.get_subrow_index(static_cast<int>(row)) == static_cast<int>(s)
                         ? static_cast<int>(row)
                         : -1;
            // A sub-row with no place is dropped and the grid row stays.
            subrow_mode = target != m;
        }
    }
    // Whether a clipboard row with index s is walked on grid row j: the
    // hidden sub-rows of the last grid row still land under their base.
    bool walk_row(Tbase_table& table, int j, std::uint32_t s)
    {
        // The bounds test must come first, since display_order is read on the next line.
        if (more_grid_rows(table, j)) {
            place(table, table.display_order[j - 1], s);
            return true;
        }
        // Past the last grid row a new main row has nowhere to go, and a sub-row needs a base to
        // belong to. False ends the walk.
        if (s == 0 || base < 0)
            return false;
        // No model row is -1, so a sub-row found under the base differs from it and sets
        // subrow_mode. One without a place gives target -1, equal to m, and the walk stops.
        place(table, -1, s);
        return subrow_mode;
    }
    // Whether cells of this clipboard row are stored on grid row j.
    [[nodiscard]] bool stores(int j, int last_row) const
    {
        // By the time hidden sub-rows arrive, the grid row has already stepped past their base. If
        // the selection ends at row 5 and the base stands there, its hidden sub-rows are walked
        // with j at 6, hence the extra row.
        return target >= 0 && (subrow_mode ? j <= last_row + 1 : j <= last_row);
    }
};

// Walks one copy of a checked block from grid row j on; visit (column, row,
// type, payload) is called for every cell the paste works on. With
// first_row_only only the first clipboard row is walked. Returns the grid row
// after the data.
template <typename Visit>
int walk_block(Tbase_table& table, int first_col, int j, std::span<const std::uint8_t> block, int last_row,
               bool first_row_only, Visit visit)
{
    // The block must have passed check_clipboard_block. The tests here guard the reading position,
    // but they throw in the middle of a walk, when earlier cells may already have been visited.
    std::size_t pos = 0;
    if (byte_vector_read_u8(block, pos) != static_cast<std::uint8_t>(Eclipboard_type::header))
        throw Exception("type == Eclipboard_type::header");
    // Offset 9 skips the type byte, the payload length and the total size, and lands on the column
    // count.
    pos = 9;
    const std::uint32_t column_count = byte_vector_read_u32(block, pos);
    pos = header_size;
    const int last_col = table.grid->col_count() - 1;
    const int lock_col = table.get_lock_column();
    Trow_placement placement;
    // A known base keeps the loop going after the grid's rows run out, so that the hidden sub-rows
    // of the last shown row are still reached. walk_row then decides when to stop.
    while (pos < block.size() && (more_grid_rows(table, j) || placement.base >= 0)) {
        if (byte_vector_read_u8(block, pos) != static_cast<std::uint8_t>(Eclipboard_type::new_subrow))
            throw Exception("type == Eclipboard_type::new_subrow");
        byte_vector_read_u32(block, pos);
        if (!placement.walk_row(table, j, byte_vector_read_u32(block, pos)))
            break;
        // A clipboard row may hold fewer cells than the grid has columns left. The next row marker
        // ends it, and the remaining columns are not visited.
        for (int k = first_col; k <= last_col; ++k) {
            if (pos >= block.size() ||
                byte_vector_peek_u8(block, pos) == static_cast<std::uint8_t>(Eclipboard_type::new_subrow))
                break;
            const auto type = static_cast<Eclipboard_type>(byte_vector_read_u8(block, pos));
            const std::uint32_t length = byte_vector_read_u32(block, pos);
            // Comparing the length with what remains avoids computing pos + length, which could
            // wrap where size_t has 32 bits.
            if (block.size() - pos < length)
                throw_byte_vector_read_error();
            const std::span<const std::uint8_t> payload = block.subspan(pos, length);
            pos += length;
            // A single copied column lets the table choose the target column from the item's type.
            // A wider block keeps its cells side by side from first_col on.
            const int col = column_count == 1 ? table.get_paste_column(type, table.logical_column(k))
                                              : table.logical_column(k);
            if (placement.stores(j, last_row) && col != lock_col)
                visit(col, placement.target, type, payload);
        }
        // One row is enough for a type check, and j is returned unchanged because nothing has been
        // placed.
        if (first_row_only)
            return j;
        // Cells beyond the grid's last column are dropped.
        while (pos < block.size() &&
               byte_vector_peek_u8(block, pos) != static_cast<std::uint8_t>(Eclipboard_type::new_subrow)) {
            ++pos;
            const std::uint32_t length = byte_vector_read_u32(block, pos);
            if (block.size() - pos < length)
                throw_byte_vector_read_error();
            pos += length;
        }
        // While hidden sub-rows are being filled, several clipboard rows share one grid row.
        if (!placement.subrow_mode)
            ++j;
    }
    return j;
}

// The characters 0x01 to 0x04 stop the scan without ending a cell: walk_text looks at them
// separately and starts the cell again after them.
constexpr bool is_cell_end(char c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == '\x07' || c == '\x08' || (c >= '\x01' && c <= '\x04');
}

// The sub-row index written between two 0x01 characters; a non-number counts as 0.
std::uint32_t subrow_index_text(std::string_view digits)
{
    // The limit is tested before the multiplication, so the largest possible result is 100000000 *
    // 10 + 9, which fits in 32 bits. Empty digits give 0, the index of a main row.
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || value > 100000000)
            return 0;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// Walks one copy of the text from grid row j on, as walk_block does: cells
// end at TAB, 0x07 or 0x08, rows at CR LF or a lone LF.
template <typename Visit>
int walk_text(Tbase_table& table, int first_col, int j, std::string_view text, int last_row, Visit visit)
{
    std::size_t pos = 0;
    // A leading section between 0x02 and 0x03 is skipped. Without the closing 0x03 the whole text
    // is skipped and no cell is visited.
    if (!text.empty() && text[0] == '\x02') {
        const std::size_t end = text.find('\x03', 1);
        pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    const int last_col = table.grid->col_count() - 1;
    const int lock_col = table.get_lock_column();
    Trow_placement placement;
    while (pos < text.size() && (more_grid_rows(table, j) || placement.base >= 0)) {
        std::uint32_t s = 0;
        // A row may begin with its sub-row index, as in 0x01 2 0x01. Text without this mark is
        // walked as main rows, one grid row after another.
        if (text[pos] == '\x01') {
            const std::size_t end = text.find('\x01', pos + 1);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            s = subrow_index_text(text.substr(pos + 1, stop - pos - 1));
            pos = std::min(stop + 1, text.size());
        }
        if (!placement.walk_row(table, j, s))
            break;
        char ended_by = 0;
        for (int k = first_col; k <= last_col; ++k) {
            std::size_t start = pos;
            // For "ab", 0x02, "cd", TAB the scan stops at 0x02, moves start behind it and goes on
            // to the TAB, so the cell is "cd". ended_by is 0 when the text runs out.
            for (;;) {
                while (pos < text.size() && !is_cell_end(text[pos]))
                    ++pos;
                ended_by = pos < text.size() ? text[pos] : '\0';
                if (ended_by < '\x01' || ended_by > '\x04')
                    break;
                // Control characters from other programs: what came before them is no cell text.
                start = ++pos;
            }
            const std::string_view cell = text.substr(start, pos - start);
            if (pos < text.size())
                ++pos;
            // Locked cells still use up their piece of text, so the cells after them stay in their
            // columns.
            const int col = table.logical_column(k);
            if (placement.stores(j, last_row) && col != lock_col &&
                table.get_cell_lock(col, placement.target) == lock_editable)
                visit(col, placement.target, cell);
            if (ended_by == '\0' || ended_by == '\r' || ended_by == '\n')
                break;
        }
        // The rest of an overlong line has to be passed over here, or its cells would be taken for
        // the next row.
        if (ended_by != '\0' && ended_by != '\r' && ended_by != '\n') {
            // More cells on the line than the grid has columns.
            pos = std::min(text.find_first_of("\r\n", pos), text.size());
            ended_by = pos < text.size() ? text[pos++] : '\0';
        }
        // CR LF is one row end. Left in place, the LF would be read as an empty row of its own.
        if (ended_by == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        if (!placement.subrow_mode)
            ++j;
    }
    return j;
}

}  // namespace

// Cells are parted by TAB and rows end in CR LF, the form walk_text reads back. With headers, the
// fixed columns left of the selection are repeated in front so that the rows can be told apart.
// The result is empty as soon as a row touches a password column, also when that column is one of
// the fixed ones.
std::string Tbase_table::selection_text(int left, int top, int right, int bottom, bool headers)
{
    std::string text;
    const int fixed = headers && grid ? grid->fixed_cols() : 0;
    const int first_row = std::max(top, 1);
    const int last_row = std::min(bottom, get_display_row_count());
    // The heading line and the data rows share this loop, so their columns line up. A cell that
    // does not apply adds no text but keeps its TAB.
    auto add_row = [&](auto cell_text) {
        for (int k = 0; k < fixed && k < left; ++k) {
            cell_text(text, logical_column(k));
            text += '\t';
        }
        for (int k = left; k <= right; ++k) {
            cell_text(text, logical_column(k));
            text += k < right ? "\t" : "\r\n";
        }
    };
    if (headers)
        add_row([&](std::string& out, int col) { out += get_column_name(col); });
    for (int j = first_row; j <= last_row; ++j) {
        const int row = display_order[j - 1];
        bool password = false;
        add_row([&](std::string& out, int col) {
            if (get_column_flags(col) & cf_password)
                password = true;
            else if (get_cell_lock(col, row) != lock_not_applicable)
                out += get_cell_text(col, row);
        });
        if (password)
            return {};
    }
    return text;
}

// Each row is a marker followed by its cells, each with a type byte, a 32-bit length and its
// bytes. One cell of 5 bytes makes 17 for the header, 9 for the marker and 10 for the cell, 36 in
// all, with an item count of 1. Rows outside the display range are left out, and a password column
// among those selected gives an empty block.
std::vector<std::uint8_t> Tbase_table::selection_block(int left, int top, int right, int bottom)
{
    byte_vector block;
    if (selects_password(*this, left, right))
        return block;
    byte_vector_append_u8(block, static_cast<std::uint8_t>(Eclipboard_type::header));
    byte_vector_append_u32(block, header_payload);
    // The total size and the item count are known only at the end, so their places are reserved
    // now and filled in last. The order of these appends is the header's layout.
    Tbyte_vector_reservation total(block, 1);
    byte_vector_append_u32(block, static_cast<std::uint32_t>(right - left + 1));
    Tbyte_vector_reservation items(block, 1);
    std::uint32_t item_count = 0;
    const int last_row = std::min(bottom, get_display_row_count());
    for (int j = std::max(top, 1); j <= last_row; ++j) {
        const int m = display_order[j - 1];
        // Collapsed sub-rows travel with the row that hides them. They directly follow it in the
        // model, so m + s reaches them, and the stored index lets a paste find their places again.
        const int hidden = get_collapsed_subrow_count(m);
        for (int s = 0; s <= hidden; ++s) {
            byte_vector_append_u8(block, static_cast<std::uint8_t>(Eclipboard_type::new_subrow));
            byte_vector_append_u32(block, subrow_payload);
            byte_vector_append_u32(block, static_cast<std::uint32_t>(get_subrow_index(m + s)));
            for (int k = left; k <= right; ++k) {
                const Tclipboard_cell cell = copy_cell(logical_column(k), m + s);
                byte_vector_append_u8(block, static_cast<std::uint8_t>(cell.type));
                byte_vector_append_u32(block, static_cast<std::uint32_t>(cell.bytes.size()));
                byte_vector_append_bytes(block, cell.bytes);
                ++item_count;
            }
        }
    }
    total.set(0, static_cast<std::uint32_t>(block.size()));
    items.set(0, item_count);
    return block;
}

// An empty result means the block is well formed; otherwise the text names the fault for the user.
// The whole block is checked before a paste changes a cell, since a fault found later would leave
// the paste half done.
std::string Tbase_table::check_clipboard_block(std::span<const std::uint8_t> block)
{
    try {
        std::size_t pos = 0;
        if (byte_vector_read_u8(block, pos) != static_cast<std::uint8_t>(Eclipboard_type::header) ||
            byte_vector_read_u32(block, pos) != header_payload)
            return "type == Eclipboard_type::header";
        // The stored size counts the header too, so it must equal the number of bytes received.
        if (byte_vector_read_u32(block, pos) != block.size())
            return "the block's length does not match the bytes received";
        if (byte_vector_read_u32(block, pos) == 0)
            return "the block names no columns";
        const std::uint32_t item_count = byte_vector_read_u32(block, pos);
        std::uint32_t items = 0;
        bool in_row = false;
        while (pos < block.size()) {
            const std::uint8_t type = byte_vector_read_u8(block, pos);
            const std::uint32_t length = byte_vector_read_u32(block, pos);
            if (block.size() - pos < length)
                return "an item runs past the end of the block";
            if (type == static_cast<std::uint8_t>(Eclipboard_type::new_subrow)) {
                if (length != subrow_payload)
                    return "type == Eclipboard_type::new_subrow";
                in_row = true;
            } else if (type < static_cast<std::uint8_t>(Eclipboard_type::text) ||
                       type > static_cast<std::uint8_t>(Eclipboard_type::sequence)) {
                return "the block holds an item of unknown type";
            } else if (!in_row) {
                return "type == Eclipboard_type::new_subrow";
            } else {
                ++items;
            }
            pos += length;
        }
        if (items != item_count)
            return "the block's item count does not match its items";
    } catch (const RangeErrorException&) {
        // The readers throw when a number would run past the end, which covers a block cut off
        // inside its header or inside an item's type and length.
        return "the block is shorter than its header says";
    }
    return {};
}

// The block is walked three times from the same grid row: to check the types, to record the old
// texts and to store the new cells. grid_row moves on only after the third walk succeeds, so an
// exception leaves it at the start of this copy.
void Tbase_table::paste_block(int first_col, int& grid_row, std::span<const std::uint8_t> block, int last_row)
{
    if (!grid)
        return;
    bool spare = false;
    Tscoped_flag recording_off(undo_recording_off_flag(document, spare));
    Tscoped_flag paste_guard(pasting);
    // Only the first row's types are compared with the columns, before anything is recorded or
    // stored. A mismatch further down shows up when paste_cell refuses the cell, with earlier
    // cells already stored.
    walk_block(*this, first_col, grid_row, block, last_row, true,
               [&](int col, int, Eclipboard_type type, std::span<const std::uint8_t>) {
                   if (!accepts_clipboard_format(col, type))
                       throw Exception("Column data type mismatch");
               });
    // The old texts of the whole copy are taken before the first cell is stored, so they cannot be
    // affected by what the paste itself changes.
    walk_block(*this, first_col, grid_row, block, last_row, false,
               [&](int col, int row, Eclipboard_type, std::span<const std::uint8_t>) {
                   push_undo(get_carried_text(col, row), col, row);
               });
    grid_row = walk_block(*this, first_col, grid_row, block, last_row, false,
                          [&](int col, int row, Eclipboard_type type, std::span<const std::uint8_t> payload) {
                              if (!paste_cell(col, row, type, payload))
                                  throw Exception("Paste error");
                          });
}

// Text has no item types to check, so two walks do: one records the old texts and one enters the
// new ones. Both must select the same cells, or a changed cell would have no undo entry.
void Tbase_table::paste_text(int first_col, int& grid_row, std::string_view text, int last_row)
{
    if (!grid)
        return;
    bool spare = false;
    Tscoped_flag recording_off(undo_recording_off_flag(document, spare));
    Tscoped_flag paste_guard(pasting);
    walk_text(*this, first_col, grid_row, text, last_row,
              [&](int col, int row, std::string_view) { push_undo(get_carried_text(col, row), col, row); });
    grid_row = walk_text(*this, first_col, grid_row, text, last_row,
                         [&](int col, int row, std::string_view cell) { edit_cell_text(cell, col, row); });
}

void Tbase_table::copy_selection(bool headers)
{
    if (!grid || grid->row() < 1)
        return;
    const Tgrid_block selection = grid->selection();
    const std::string text = selection_text(selection.left, selection.top, selection.right, selection.bottom, headers);
    // An empty text, as a password column gives, leaves the clipboard's present contents alone.
    if (text.empty())
        return;
    const byte_vector block = selection_block(selection.left, selection.top, selection.right, selection.bottom);
    clipboard().put(std::vector<char>(block.begin(), block.end()), text);
}

void Tbase_table::paste()
{
    if (!grid || grid->row() < 1)
        return;
    int first_col = grid->col();
    int j = grid->row();
    int last_row = unbounded_last_row;
    const Tgrid_block selection = grid->selection();
    // Only a selection of more than one row is filled. Otherwise the paste starts at the cursor
    // and runs as far as the data and the grid go.
    const bool fill = selection.bottom > selection.top;
    if (fill) {
        first_col = selection.left;
        j = selection.top;
        last_row = selection.bottom;
    }
    Tbusy_cursor busy;
    clipboard_services& services = clipboard();
    const std::optional<std::vector<char>> received = services.block(max_block_bytes);
    const byte_vector block = received ? byte_vector(received->begin(), received->end()) : byte_vector();
    std::string text;
    // The program's own block is preferred, and text is read only when there is none. A damaged
    // block is reported without falling back to the text.
    if (block.empty()) {
        if (std::optional<std::string> clipboard_text = services.text())
            text = std::move(*clipboard_text);
        // The text is cut at its first NUL. When there is none, find gives npos and the minimum
        // keeps the full length.
        text.resize(std::min(text.find('\0'), text.size()));
        if (text.empty()) {
            show_error("Nothing to Paste");
            return;
        }
    } else if (const std::string fault = check_clipboard_block(block); !fault.empty()) {
        show_error("The table data on the clipboard is damaged and was not pasted (" + fault + ")");
        return;
    }

    // Remembered so that a failed paste closes an undo group only if it recorded something.
    const std::size_t undo_before = document ? document->undo_size() : 0;
    try {
        bool asked = false;
        // With rows 1 to 5 selected and two rows of data, the first copy moves j to 3. The user is
        // asked once, the second copy moves j to 5, and the third stores its first row only,
        // because stores refuses rows past last_row. A selection no longer than the data ends
        // without the question.
        for (bool first = true; first || j <= last_row; first = false) {
            if (!first && !asked) {
                if (message_dialog(std::string(fill_question), "Yes, fill selection|No, stop now", "", 0, 1,
                                   icon_question) != 0)
                    break;
                asked = true;
            }
            const int start = j;
            const int rows_before = get_display_row_count();
            if (block.empty())
                paste_text(first_col, j, text, last_row);
            else
                paste_block(first_col, j, block, last_row);
            // Pasted values can make rows appear or vanish, so the end of the selection moves by
            // the same number of rows.
            last_row += get_display_row_count() - rows_before;
            // A copy that did not advance would be repeated for ever.
            if (!fill || j == start)
                break;
        }
    } catch (const Exception& error) {
        // Cells stored before the failure stay and can be undone as one step.
        if (document && document->undo_size() > undo_before)
            close_undo_group("Paste");
        show_error(error.what());
        sync_cell_editor();
        refresh_grid();
        return;
    }
    // The copies pasted so far become one undo step, also when the user declines to go on.
    close_undo_group("Paste");
    sync_cell_editor();
    refresh_grid();
}

}  // namespace zk46
