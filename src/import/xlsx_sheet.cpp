/*
 * Turns one worksheet part into a grid of 32-bit codes, held row after row in cells with stride
 * codes to a row. read_sheet takes the part from the archive and read_sheet_xml from memory; both
 * empty the table, load the shared strings and run read_sheet_part. That walks the nodes and
 * drives a sheet_builder, which works out where a cell lies and stores its code through place. A
 * code holds a small whole number or an index into shared_strings or sheet_strings. An Exception
 * while the part is read empties the table again, so no half-read sheet stays behind.
 */
#include "import/xlsx_reader.h"

#include "import/xlsx_string_item.h"
#include "import/xml_part.h"
#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zk46 {

namespace {

// What a cell asks its reader to do with the text of its value.
enum class value_type { number, shared, formula_text, inline_text, other };

// Any type not named here, such as "b" for a boolean, becomes other, and store_value stores
// nothing for it. A cell without a t attribute does not come here: start_cell has already made it
// a number.
value_type type_of(std::string_view type)
{
    if (type == "n")
        return value_type::number;
    if (type == "s")
        return value_type::shared;
    if (type == "str")
        return value_type::formula_text;
    if (type == "inlineStr")
        return value_type::inline_text;
    return value_type::other;
}

// The result is a view into the caller's text and lives no longer than that. Values need it
// because std::from_chars accepts no leading white space.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_xml_white_space(text.substr(0, 1)))
        text.remove_prefix(1);
    while (!text.empty() && is_xml_white_space(text.substr(text.size() - 1)))
        text.remove_suffix(1);
    return text;
}

// The low two bits hold the kind and the rest the value: 5 becomes 20 | kind. Callers keep the
// value within max_code_value, since the cast would drop any bits shifted past 32.
std::uint32_t make_code(std::uint32_t kind, std::size_t value)
{
    return static_cast<std::uint32_t>(value << 2) | kind;
}

// A part's bytes read where they lie, without a copy.
class view_stream final : public byte_stream {
public:
    explicit view_stream(std::string_view bytes) : bytes(bytes) {}

    std::size_t read(char* buffer, std::size_t size) override
    {
        // substr shortens the last piece, and at the end gives an empty one; the 0 returned then
        // tells xml_part that the part is over. read and seek both keep pos within the bytes,
        // which substr requires.
        const std::string_view piece = bytes.substr(pos, size);
        std::memcpy(buffer, piece.data(), piece.size());
        pos += piece.size();
        return piece.size();
    }
    void write(const char*, std::size_t) override { throw Exception("a workbook part is read-only"); }
    [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(pos); }
    void seek(std::int64_t position) override
    {
        if (position < 0 || static_cast<std::uint64_t>(position) > bytes.size())
            throw Exception("a position outside the workbook part");
        pos = static_cast<std::size_t>(position);
    }
    [[nodiscard]] std::string_view bytes_in_place(std::size_t size) const override { return bytes.substr(pos, size); }

private:
    // Not owned: the bytes must outlive the stream, as read_sheet_xml's argument does.
    std::string_view bytes;
    std::size_t pos = 0;
};

}  // namespace

void Txlsx_reader::clear_table()
{
    sheet_strings.clear();
    cells.clear();
    width = 0;
    height = 0;
    stride = 0;
}

bool Txlsx_reader::read_sheet(int index)
{
    // Set before anything can fail, so it names the requested sheet even when the read returns
    // false.
    current_sheet = index;
    clear_table();
    // A sheet without its texts would import as a sheet of blanks.
    if (!read_shared_strings())
        return false;
    try {
        if (!zip)
            throw Exception("no workbook is open");
        if (index < 0 || index >= get_sheet_count())
            throw Exception("the workbook has no sheet " + std::to_string(index + 1));
        const std::string member = sheet_part_name(index);
        const std::unique_ptr<byte_stream> stream = open_part(member);
        read_sheet_part(*stream, member);
        return true;
    } catch (const Exception& e) {
        clear_table();
        show_error(std::string("Can't open worksheet\n\n") + e.what());
        return false;
    }
}

bool Txlsx_reader::read_sheet_xml(std::string_view xml)
{
    clear_table();
    if (!read_shared_strings())
        return false;
    try {
        view_stream stream(xml);
        read_sheet_part(stream, "the worksheet");
        return true;
    } catch (const Exception& e) {
        clear_table();
        show_error(std::string("Can't open worksheet\n\n") + e.what());
        return false;
    }
}

// The table of one sheet as its cells arrive: stored rows grow as rows come,
// the stride (columns a stored row) doubles when a cell lies beyond it.
struct Txlsx_reader::sheet_builder {
    Txlsx_reader& reader;
    // The size the dimension element gives, and the extent of the cells seen.
    int given_width = 0;
    int given_height = 0;
    int used_width = 0;
    int used_height = 0;
    // The cell being read: where it lies, whether inside the sheet's limits,
    // and what its value's text means.
    int row = -1;
    // Starting at -1 lets the first row or cell without a reference land on 0 by the same "one
    // further" step as later ones.
    int col = -1;
    bool cell_valid = false;
    value_type type = value_type::number;

    void start_row(xml_part& part)
    {
        // Past the sheet's last row every row stays there: its cells are left out.
        int number = std::min(row + 1, max_rows);
        // References count from 1 and rows here from 0: r="7" gives row 6. r="0" gives -1, which
        // start_cell rejects.
        part.for_each_attribute([&](std::string_view local) {
            if (local == "r")
                number = std::min(parse_leading_digits(part.value()) - 1, max_rows);
        });
        row = number;
        col = -1;
    }

    void start_cell(xml_part& part)
    {
        // A cell without a reference follows the one before it in its row.
        std::optional<Tcell_reference> place = Tcell_reference{col + 1, row};
        // Reset for each cell, or a cell without t would inherit the type of the one before it.
        type = value_type::number;
        part.for_each_attribute([&](std::string_view local) {
            if (local == "r")
                place = parse_cell_reference(part.value());
            else if (local == "t")
                type = type_of(part.value());
        });
        // An unreadable reference leaves place empty: the cell is skipped, and row and col stay
        // where they were. A readable one moves both, even past the limits, so after C5 a cell
        // without a reference is D5.
        cell_valid = place && place->column < max_columns && place->row >= 0 && place->row < max_rows;
        if (place) {
            col = place->column;
            row = place->row;
        }
    }

    // A text with its escapes decoded.
    void store_text(std::string_view text)
    {
        // A cell outside the limits, or one that comes when the codes have no index left, is
        // dropped without an error.
        if (!cell_valid || reader.sheet_strings.size() >= max_code_value)
            return;
        reader.sheet_strings.push_back(text);
        // The text is pushed first, so its index is the new size less one.
        place(col, row, make_code(cell_sheet_string, reader.sheet_strings.size() - 1));
    }

    void store_value(std::string& text)
    {
        if (!cell_valid)
            return;
        const std::string_view value = trimmed(text);
        const char* const begin = value.data();
        const char* const end = begin + value.size();
        switch (type) {
        case value_type::shared: {
            // The whole trimmed value must be an index: "12" is taken, while "12x", "-1" and an
            // empty value leave the cell unset.
            std::uint32_t index = 0;
            const auto [stop, error] = std::from_chars(begin, end, index);
            if (error == std::errc() && stop == end && index <= max_code_value && !value.empty())
                place(col, row, make_code(cell_shared_string, index));
            break;
        }
        case value_type::number: {
            double number = 0;
            const auto [stop, error] = std::from_chars(begin, end, number);
            // std::from_chars also reads "inf" and "nan" as numbers, hence the isfinite test.
            if (error != std::errc() || stop != end || value.empty() || !std::isfinite(number))
                break;
            // Only whole numbers from 0 to max_code_value fit in a code. 42 and 1e3 are stored as
            // numbers, while 2.5 and -3 are kept as text just as the part spells them.
            if (number >= 0 && number <= max_code_value && number == std::floor(number)) {
                place(col, row, make_code(cell_number, static_cast<std::uint32_t>(number)));
            } else {
                std::string kept(value);
                decode_xml_escapes(kept);
                store_text(kept);
            }
            break;
        }
        case value_type::formula_text:
            // The untrimmed text is used here, as spaces around a formula's string belong to it.
            decode_xml_escapes(text);
            store_text(text);
            break;
        default:
            break;
        }
    }

    void take_dimension(std::string_view ref)
    {
        // Only the corner after the colon counts, as the table starts at A1 whatever the range
        // says: "B2:D20" gives width 4 and height 20. A reference to a single cell has no colon
        // and is passed over.
        const std::size_t colon = ref.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::optional<Tcell_reference> last = parse_cell_reference(ref.substr(colon + 1));
        if (!last)
            return;
        const std::int64_t area = std::int64_t{last->column + 1} * (last->row + 1);
        // The given width may meet a greater height already used, or the reverse, so the limit is
        // tested on the rectangle that covers both. The products are 64-bit so that they can't
        // overflow an int.
        const std::int64_t whole = std::int64_t{std::max(last->column + 1, used_width)} *
                                   std::max(last->row + 1, used_height);
        if (area > max_cells || whole > max_cells)
            throw Exception("the sheet's range " + std::string(ref) + " holds more than " + std::to_string(max_cells) +
                            " cells");
        given_width = last->column + 1;
        given_height = last->row + 1;
        // The range may come after cells are stored: they keep their places.
        if (given_width > reader.stride)
            widen(given_width);
        // This gains capacity only; cells grows in size as place needs it.
        reader.cells.reserve(static_cast<std::size_t>(area));
    }

    void place(int col, int row, std::uint32_t code)
    {
        // A cell within the used extent can't enlarge the table, so the limit is tested only when
        // one of the sides grows, and before anything is changed.
        if (col >= used_width || row >= used_height) {
            const int new_width = std::max({given_width, used_width, col + 1});
            const int new_height = std::max({given_height, used_height, row + 1});
            if (std::int64_t{new_width} * new_height > max_cells)
                throw Exception("the sheet's cell " + column_letters(col) + std::to_string(row + 1) +
                                " lies past the limit of " + std::to_string(max_cells) + " cells");
            used_width = std::max(used_width, col + 1);
            used_height = std::max(used_height, row + 1);
        }
        // From an empty table, cells A1, B1, C1 and E1 take the stride through 1, 2, 4 and 8.
        // Doubling keeps the copying in widen rare when no dimension was given.
        if (col >= reader.stride)
            widen(std::max(col + 1, std::min(max_columns, reader.stride * 2)));
        // Worked out after widen, because the position depends on the stride.
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(reader.stride) +
                               static_cast<std::size_t>(col);
        // Growth is by whole rows, so the size stays a multiple of the stride, as widen's division
        // expects. Cells skipped on the way hold 0.
        if (at >= reader.cells.size())
            reader.cells.resize(static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(reader.stride));
        // When two cells name the same place, the later one wins.
        reader.cells[at] = code;
    }

    // Rows are copied one by one because a new stride moves all but the first: going from 2 to 4,
    // the start of row 1 moves from position 2 to 4. The added columns hold 0.
    void widen(int new_stride)
    {
        const auto old_stride = static_cast<std::size_t>(reader.stride);
        // Before the first cell the stride is 0, and there are no rows to count or copy.
        const std::size_t rows = old_stride == 0 ? 0 : reader.cells.size() / old_stride;
        std::vector<std::uint32_t> wider(rows * static_cast<std::size_t>(new_stride));
        for (std::size_t r = 0; r < rows; ++r)
            std::memcpy(wider.data() + r * static_cast<std::size_t>(new_stride), reader.cells.data() + r * old_stride,
                        old_stride * sizeof(std::uint32_t));
        reader.cells = std::move(wider);
        reader.stride = new_stride;
    }

    void finish()
    {
        // The stride is at least this width by now. The height may count rows given by the
        // dimension but never filled, so cells can be shorter than stride times height.
        reader.width = std::max(given_width, used_width);
        reader.height = std::max(given_height, used_height);
    }
};

// worksheet > sheetData > row > c, and in a cell: v (its value) or is (an
// inline string).
void Txlsx_reader::read_sheet_part(byte_stream& stream, const std::string& name)
{
    xml_part part(stream, max_part_bytes, name);
    sheet_builder table{*this};
    bool in_worksheet = false;
    bool in_sheet_data = false;
    bool in_row = false;
    bool in_c = false;
    bool in_v = false;
    bool keep_space = false;
    std::string text;
    xlsx_string_item item;

    while (part.next()) {
        // An open inline string takes every node first, so the depth tests below don't see its
        // inner elements.
        if (item.is_open()) {
            // An inline string without a t leaves its cell unset, unlike a shared one, which must
            // keep its index.
            if (item.take(part) && item.has_text())
                table.store_text(item.text());
            continue;
        }
        const int depth = part.depth();
        switch (part.kind()) {
        case xml_part::element: {
            // The name is a view into the part's buffer and holds only until the next call of
            // part.next().
            const std::string_view name = part.local_name();
            const bool empty = part.is_empty_element();
            if (depth == 0 && name == "worksheet") {
                // An empty element gets no end node, so a flag raised for one would stay up.
                in_worksheet = !empty;
            } else if (depth == 1 && in_worksheet && name == "dimension") {
                part.for_each_attribute([&](std::string_view local) {
                    if (local == "ref")
                        table.take_dimension(part.value());
                });
            } else if (depth == 1 && in_worksheet && name == "sheetData") {
                in_sheet_data = !empty;
            } else if (depth == 2 && in_sheet_data && name == "row") {
                // Empty rows and cells are started too, since those that follow without a
                // reference count on from them.
                table.start_row(part);
                in_row = !empty;
            } else if (depth == 3 && in_row && name == "c") {
                table.start_cell(part);
                in_c = !empty;
            } else if (depth == 4 && in_c && !empty && name == "v") {
                in_v = true;
                keep_space = part.has_xml_space();
                text.clear();
            } else if (depth == 4 && in_c && !empty && name == "is" && table.type == value_type::inline_text) {
                item.begin(part);
            }
            break;
        }
        case xml_part::end_element: {
            const std::string_view name = part.local_name();
            if (in_v && depth == 4 && name == "v") {
                in_v = false;
                // A comment or CDATA section can split the text into several nodes, so the value
                // is stored only when v closes. An empty <v></v> stores an empty string for a
                // formula's text and nothing for a number.
                table.store_value(text);
            } else if (depth == 3 && name == "c") {
                in_c = false;
            } else if (depth == 2 && name == "row") {
                in_row = false;
            } else if (depth == 1 && name == "sheetData") {
                in_sheet_data = false;
            } else if (depth == 0 && name == "worksheet") {
                in_worksheet = false;
            }
            break;
        }
        case xml_part::text:
            if (in_v) {
                const std::string_view value = part.value();
                if (keep_space || !is_xml_white_space(value))
                    text.append(value);
            }
            break;
        default:
            break;
        }
    }
    table.finish();
}

}  // namespace zk46
