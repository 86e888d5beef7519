#include "import/xlsx_reader.h"

#include "import/xlsx_string_item.h"
#include "import/xml_part.h"
#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/ui.h"
#include "platform/zip_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace zk46 {

namespace {

constexpr std::string_view workbook_member = "xl/workbook.xml";
constexpr std::string_view workbook_relationships_member = "xl/_rels/workbook.xml.rels";
constexpr std::string_view default_shared_strings_member = "xl/sharedStrings.xml";
// What a cell asks its reader to do with the text of its value.
enum class value_type { number, shared, formula_text, inline_text, other };

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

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

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_xml_white_space(text.substr(0, 1)))
        text.remove_prefix(1);
    while (!text.empty() && is_xml_white_space(text.substr(text.size() - 1)))
        text.remove_suffix(1);
    return text;
}

std::uint32_t make_code(std::uint32_t kind, std::size_t value)
{
    return static_cast<std::uint32_t>(value << 2) | kind;
}

void append_utf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code of an escape _xHHHH_ at the position, or nothing.
std::optional<std::uint32_t> escape_at(std::string_view text, std::size_t i)
{
    if (i + 6 >= text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
        return std::nullopt;
    std::uint32_t code = 0;
    const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
    if (error != std::errc() || end != text.data() + i + 6)
        return std::nullopt;
    return code;
}

std::uint64_t checked_part_size(const zip_reader& zip, const std::string& member)
{
    const std::uint64_t size = zip.member_info(member).size;
    if (size > Txlsx_reader::max_part_bytes)
        throw Exception(member + " inflates to " + std::to_string(size) + " bytes, more than " +
                        std::to_string(Txlsx_reader::max_part_bytes >> 20) + " MiB");
    return size;
}

// A member named relative to the workbook's folder, or from the package's
// root with a leading slash; "." and ".." steps resolved.
std::string resolve_target(std::string_view target)
{
    std::string path = target.starts_with('/') ? std::string(target.substr(1)) : "xl/" + std::string(target);
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& step : steps) {
        if (!resolved.empty())
            resolved += '/';
        resolved += step;
    }
    return resolved;
}

// A part's bytes read where they lie, without a copy.
class view_stream final : public byte_stream {
public:
    explicit view_stream(std::string_view bytes) : bytes(bytes) {}

    std::size_t read(char* buffer, std::size_t size) override
    {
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
    std::string_view bytes;
    std::size_t pos = 0;
};

}  // namespace

// Texts.

void Tstring_list::clear()
{
    chars.clear();
    ends.clear();
}

void Tstring_list::push_back(std::string_view text)
{
    chars.append(text);
    ends.push_back(chars.size());
}

std::string_view Tstring_list::operator[](std::size_t index) const
{
    if (index >= ends.size())
        return {};
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(chars).substr(begin, ends[index] - begin);
}

// Free functions.

int parse_leading_digits(std::string_view text)
{
    std::int64_t value = 0;
    for (const char c : text) {
        if (!is_digit(c))
            break;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

int column_number(std::string_view letters)
{
    if (letters.empty() || !is_letter(letters[0]))
        throw Exception("bad");
    std::int64_t value = 0;
    for (const char c : letters) {
        if (!is_letter(c))
            break;
        const int digit = (c & ~0x20) - 'A' + 1;
        value = std::min<std::int64_t>(value * 26 + digit, std::int64_t{INT_MAX});
    }
    return static_cast<int>(value - 1);
}

std::string column_letters(int column)
{
    std::string letters;
    for (std::int64_t n = std::int64_t{column} + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::optional<Tcell_reference> parse_cell_reference(std::string_view text)
{
    std::size_t letters = 0;
    while (letters < text.size() && is_letter(text[letters]))
        ++letters;
    if (letters == 0 || letters == text.size() || !is_digit(text[letters]))
        return std::nullopt;
    const int column = column_number(text.substr(0, letters));
    const int row = parse_leading_digits(text.substr(letters)) - 1;
    if (column >= Txlsx_reader::max_columns || row < 0 || row >= Txlsx_reader::max_rows)
        return std::nullopt;
    return Tcell_reference{column, row};
}

void decode_xml_escapes(std::string& text)
{
    std::size_t i = text.find("_x");
    if (i == std::string::npos)
        return;
    std::string out(text, 0, i);
    while (i < text.size()) {
        const std::optional<std::uint32_t> code = escape_at(text, i);
        if (!code) {
            out += text[i++];
            continue;
        }
        i += 7;
        std::uint32_t character = *code;
        if (character >= 0xD800 && character <= 0xDBFF) {
            const std::optional<std::uint32_t> low = escape_at(text, i);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                character = 0x10000 + ((character - 0xD800) << 10) + (*low - 0xDC00);
                i += 7;
            } else {
                character = 0xFFFD;
            }
        } else if (character >= 0xDC00 && character <= 0xDFFF) {
            character = 0xFFFD;
        }
        append_utf8(out, character);
    }
    text = std::move(out);
}

// The reader.

Txlsx_reader::Txlsx_reader() = default;
Txlsx_reader::~Txlsx_reader() = default;

void Txlsx_reader::close()
{
    zip.reset();
    archive_bytes.clear();
    sheet_names.clear();
    sheet_ids.clear();
    relationships.clear();
    shared_strings_member = default_shared_strings_member;
    shared_strings_loaded = false;
    shared_strings.clear();
    clear_table();
    current_sheet = 0;
}

void Txlsx_reader::clear_table()
{
    sheet_strings.clear();
    cells.clear();
    width = 0;
    height = 0;
    stride = 0;
}

namespace {

// The archive, or null after telling the user why it cannot be opened.
template <class Open>
std::unique_ptr<zip_reader> opened_archive(Open open, const std::string& name)
{
    try {
        return open();
    } catch (const Exception& e) {
        const auto* archive_error = dynamic_cast<const zip_open_error*>(&e);
        show_error("Can't open spreadsheet\n\n" +
                   (archive_error && archive_error->damaged()
                        ? "The workbook " + name +
                              " is damaged: it is not a whole zip archive, as every XLSX workbook is."
                        : std::string(e.what())));
        return nullptr;
    }
}

}  // namespace

void Txlsx_reader::open(const std::string& path)
{
    close();
    zip = opened_archive([&] { return std::make_unique<zip_reader>(path); }, path);
    read_workbook();
}

void Txlsx_reader::open_bytes(std::string bytes, const std::string& name)
{
    close();
    archive_bytes = std::move(bytes);
    zip = opened_archive([&] { return std::make_unique<zip_reader>(archive_bytes, name); }, name);
    read_workbook();
}

void Txlsx_reader::read_workbook()
{
    sheet_names.clear();
    sheet_ids.clear();
    if (!zip)
        return;
    read_relationships();
    try {
        const std::string member(workbook_member);
        checked_part_size(*zip, member);
        const std::unique_ptr<byte_stream> stream = zip->open_member(member);
        read_workbook_part(*stream, member);
    } catch (const Exception& e) {
        sheet_names.clear();
        sheet_ids.clear();
        show_error(std::string("Can't open workbook.xml\n\n") + e.what());
    }
}

// The relationships only say where parts are: without them (or with a
// damaged list) sheets are found by their numbered names, quietly.
void Txlsx_reader::read_relationships()
{
    relationships.clear();
    shared_strings_member = default_shared_strings_member;
    const std::string member(workbook_relationships_member);
    if (!zip->has_member(member))
        return;
    try {
        checked_part_size(*zip, member);
        const std::unique_ptr<byte_stream> stream = zip->open_member(member);
        xml_part part(*stream, max_part_bytes, member);
        while (part.next()) {
            if (part.kind() != xml_part::element || part.depth() != 1 || part.local_name() != "Relationship")
                continue;
            std::string id, target, type;
            bool external = false;
            part.for_each_attribute([&](std::string_view name) {
                const std::string_view value = part.value();
                if (name == "Id" && id.empty())
                    id = value;
                else if (name == "Target" && target.empty())
                    target = value;
                else if (name == "Type" && type.empty())
                    type = value;
                else if (name == "TargetMode")
                    external = value == "External";
            });
            if (external || target.empty())
                continue;
            std::string resolved = resolve_target(target);
            if (type.ends_with("/sharedStrings"))
                shared_strings_member = resolved;
            relationships.emplace_back(std::move(id), std::move(resolved));
        }
    } catch (const Exception&) {
        relationships.clear();
        shared_strings_member = default_shared_strings_member;
    }
}

void Txlsx_reader::read_workbook_part(byte_stream& stream, const std::string& name)
{
    xml_part part(stream, max_part_bytes, name);
    bool in_workbook = false;
    bool in_sheets = false;
    while (part.next()) {
        if (part.kind() == xml_part::end_element) {
            const std::string_view name = part.local_name();
            if (name == "sheets" && part.depth() == 1)
                in_sheets = false;
            else if (name == "workbook" && part.depth() == 0)
                in_workbook = false;
            continue;
        }
        if (part.kind() != xml_part::element)
            continue;
        const std::string_view name = part.local_name();
        const int depth = part.depth();
        if (depth == 0 && name == "workbook") {
            in_workbook = !part.is_empty_element();
        } else if (depth == 1 && in_workbook && name == "sheets") {
            in_sheets = !part.is_empty_element();
        } else if (depth == 2 && in_sheets && name == "sheet") {
            std::optional<std::string> sheet_name;
            std::string id;
            part.for_each_attribute([&](std::string_view local) {
                if (local == "name" && !sheet_name)
                    sheet_name = std::string(part.value());
                else if (local == "id" && id.empty())
                    id = part.value();
            });
            if (sheet_name) {
                sheet_names.push_back(std::move(*sheet_name));
                sheet_ids.push_back(std::move(id));
            }
        }
    }
}

std::string Txlsx_reader::sheet_part_name(int index) const
{
    const std::string numbered = "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml";
    if (index < 0 || static_cast<std::size_t>(index) >= sheet_ids.size() || sheet_ids[index].empty())
        return numbered;
    for (const auto& [id, member] : relationships)
        if (id == sheet_ids[static_cast<std::size_t>(index)])
            return zip && zip->has_member(member) ? member : numbered;
    return numbered;
}

bool Txlsx_reader::read_shared_strings()
{
    if (shared_strings_loaded || !zip)
        return true;
    shared_strings.clear();
    if (!zip->has_member(shared_strings_member))
        return true;
    try {
        checked_part_size(*zip, shared_strings_member);
        const std::unique_ptr<byte_stream> stream = zip->open_member(shared_strings_member);
        read_shared_strings_part(*stream);
        shared_strings_loaded = true;
        return true;
    } catch (const Exception& e) {
        shared_strings.clear();
        show_error(std::string("Can't open sharedStrings.xml\n\n") + e.what());
        return false;
    }
}

// sst > si, each item one string.
void Txlsx_reader::read_shared_strings_part(byte_stream& stream)
{
    xml_part part(stream, max_part_bytes, shared_strings_member);
    bool in_sst = false;
    xlsx_string_item item;
    while (part.next()) {
        if (item.is_open()) {
            if (item.take(part))
                shared_strings.push_back(item.text());
            continue;
        }
        const int depth = part.depth();
        if (part.kind() == xml_part::end_element && depth == 0 && part.local_name() == "sst") {
            in_sst = false;
            continue;
        }
        if (part.kind() != xml_part::element)
            continue;
        const std::string_view name = part.local_name();
        const bool empty = part.is_empty_element();
        if (depth == 0 && name == "sst") {
            in_sst = !empty;
            part.for_each_attribute([&](std::string_view local) {
                // A hint only: the reservation is held to what a real table needs.
                if (local == "uniqueCount")
                    shared_strings.reserve(std::min(parse_leading_digits(part.value()), 1 << 20));
            });
        } else if (depth == 1 && in_sst && name == "si") {
            // An empty item is an empty string all the same: indexes stay aligned.
            if (empty)
                shared_strings.push_back({});
            else
                item.begin(part);
        }
    }
}

bool Txlsx_reader::read_sheet(int index)
{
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
        checked_part_size(*zip, member);
        const std::unique_ptr<byte_stream> stream = zip->open_member(member);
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

    void take_dimension(std::string_view ref)
    {
        const std::size_t colon = ref.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::optional<Tcell_reference> last = parse_cell_reference(ref.substr(colon + 1));
        if (!last)
            return;
        const std::int64_t area = std::int64_t{last->column + 1} * (last->row + 1);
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
        reader.cells.reserve(static_cast<std::size_t>(area));
    }

    void place(int col, int row, std::uint32_t code)
    {
        if (col >= used_width || row >= used_height) {
            const int new_width = std::max({given_width, used_width, col + 1});
            const int new_height = std::max({given_height, used_height, row + 1});
            if (std::int64_t{new_width} * new_height > max_cells)
                throw Exception("the sheet's cell " + column_letters(col) + std::to_string(row + 1) +
                                " lies past the limit of " + std::to_string(max_cells) + " cells");
            used_width = std::max(used_width, col + 1);
            used_height = std::max(used_height, row + 1);
        }
        if (col >= reader.stride)
            widen(std::max(col + 1, std::min(max_columns, reader.stride * 2)));
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(reader.stride) +
                               static_cast<std::size_t>(col);
        if (at >= reader.cells.size())
            reader.cells.resize(static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(reader.stride));
        reader.cells[at] = code;
    }

    void widen(int new_stride)
    {
        const auto old_stride = static_cast<std::size_t>(reader.stride);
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
    int row = -1;
    int col = -1;
    bool cell_valid = false;
    value_type type = value_type::number;
    std::string text;
    xlsx_string_item item;

    // Takes a text with its escapes decoded.
    const auto store_text = [&](std::string_view stored) {
        if (!cell_valid || sheet_strings.size() >= max_code_value)
            return;
        sheet_strings.push_back(stored);
        table.place(col, row, make_code(cell_sheet_string, sheet_strings.size() - 1));
    };
    const auto store_value = [&] {
        if (!cell_valid)
            return;
        const std::string_view value = trimmed(text);
        const char* const begin = value.data();
        const char* const end = begin + value.size();
        switch (type) {
        case value_type::shared: {
            std::uint32_t index = 0;
            const auto [stop, error] = std::from_chars(begin, end, index);
            if (error == std::errc() && stop == end && index <= max_code_value && !value.empty())
                table.place(col, row, make_code(cell_shared_string, index));
            break;
        }
        case value_type::number: {
            double number = 0;
            const auto [stop, error] = std::from_chars(begin, end, number);
            if (error != std::errc() || stop != end || value.empty() || !std::isfinite(number))
                break;
            if (number >= 0 && number <= max_code_value && number == std::floor(number)) {
                table.place(col, row, make_code(cell_number, static_cast<std::uint32_t>(number)));
            } else {
                std::string kept(value);
                decode_xml_escapes(kept);
                store_text(kept);
            }
            break;
        }
        case value_type::formula_text:
            decode_xml_escapes(text);
            store_text(text);
            break;
        default:
            break;
        }
    };

    while (part.next()) {
        if (item.is_open()) {
            if (item.take(part) && item.has_text())
                store_text(item.text());
            continue;
        }
        const int depth = part.depth();
        switch (part.kind()) {
        case xml_part::element: {
            const std::string_view name = part.local_name();
            const bool empty = part.is_empty_element();
            if (depth == 0 && name == "worksheet") {
                in_worksheet = !empty;
            } else if (depth == 1 && in_worksheet && name == "dimension") {
                part.for_each_attribute([&](std::string_view local) {
                    if (local == "ref")
                        table.take_dimension(part.value());
                });
            } else if (depth == 1 && in_worksheet && name == "sheetData") {
                in_sheet_data = !empty;
            } else if (depth == 2 && in_sheet_data && name == "row") {
                // Past the sheet's last row every row stays there: its cells are left out.
                int number = std::min(row + 1, max_rows);
                part.for_each_attribute([&](std::string_view local) {
                    if (local == "r")
                        number = std::min(parse_leading_digits(part.value()) - 1, max_rows);
                });
                row = number;
                col = -1;
                in_row = !empty;
            } else if (depth == 3 && in_row && name == "c") {
                // A cell without a reference follows the one before it in its row.
                std::optional<Tcell_reference> place = Tcell_reference{col + 1, row};
                type = value_type::number;
                part.for_each_attribute([&](std::string_view local) {
                    if (local == "r")
                        place = parse_cell_reference(part.value());
                    else if (local == "t")
                        type = type_of(part.value());
                });
                cell_valid = place && place->column < max_columns && place->row >= 0 && place->row < max_rows;
                if (place) {
                    col = place->column;
                    row = place->row;
                }
                in_c = !empty;
            } else if (depth == 4 && in_c && !empty && name == "v") {
                in_v = true;
                keep_space = part.has_xml_space();
                text.clear();
            } else if (depth == 4 && in_c && !empty && name == "is" && type == value_type::inline_text) {
                item.begin(part);
            }
            break;
        }
        case xml_part::end_element: {
            const std::string_view name = part.local_name();
            if (in_v && depth == 4 && name == "v") {
                in_v = false;
                store_value();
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

std::uint32_t Txlsx_reader::code_at(int col, int row) const
{
    if (col < 0 || row < 0 || col >= width || row >= height || col >= stride)
        return cell_empty;
    const std::size_t at =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(col);
    return at < cells.size() ? cells[at] : cell_empty;
}

std::string_view Txlsx_reader::cell_view(int col, int row, number_buffer& buffer) const
{
    const std::uint32_t code = code_at(col, row);
    const std::uint32_t value = code >> 2;
    switch (code & 3) {
    case cell_shared_string:
        return shared_strings[value];
    case cell_sheet_string:
        return sheet_strings[value];
    case cell_number: {
        const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
    }
    default:
        return {};
    }
}

std::string Txlsx_reader::cell_text(int col, int row) const
{
    number_buffer buffer;
    return std::string(cell_view(col, row, buffer));
}

std::optional<int> Txlsx_reader::cell_number_after_prefix(int col, int row, std::optional<std::string_view> prefix1,
                                                          std::optional<std::string_view> prefix2) const
{
    number_buffer buffer;
    const std::string_view text = cell_view(col, row, buffer);
    std::size_t pos = 0;
    if (prefix1)
        pos = text.find(*prefix1);
    if (pos == std::string_view::npos && prefix2)
        pos = text.find(*prefix2);
    if (pos == std::string_view::npos)
        return std::nullopt;
    const std::size_t digit = text.find_first_of("0123456789", pos);
    if (digit == std::string_view::npos)
        return std::nullopt;
    return parse_leading_digits(text.substr(digit));
}

std::vector<int> Txlsx_reader::cell_number_list(int col, int row) const
{
    std::vector<int> numbers;
    number_buffer buffer;
    const std::string_view text = cell_view(col, row, buffer);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t separator = text.find_first_of(",/", start);
        const std::string_view piece = text.substr(start, separator == std::string_view::npos ? std::string_view::npos
                                                                                              : separator - start);
        const std::size_t digit = piece.find_first_of("0123456789");
        if (digit != std::string_view::npos)
            numbers.push_back(parse_leading_digits(piece.substr(digit)));
        if (separator == std::string_view::npos)
            break;
        start = separator + 1;
    }
    return numbers;
}

}  // namespace zk46
