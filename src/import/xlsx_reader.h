#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class byte_stream;
class xml_part;
class zip_reader;

// Texts appended one after another into one buffer, found by index.
class Tstring_list {
public:
    void clear();
    void reserve(std::size_t count) { ends.reserve(count); }
    void push_back(std::string_view text);
    [[nodiscard]] std::size_t size() const { return ends.size(); }
    [[nodiscard]] std::string_view operator[](std::size_t index) const;

private:
    std::string chars;
    std::vector<std::size_t> ends;
};

// A read-only reader of XLSX workbooks: the sheet list, one sheet at a time
// as a rectangle of cells from A1, and the texts and numbers of single cells.
// Formulas, styles, merged cells and dates are not evaluated: a cell is
// empty, a text, or a whole number from 0 to 2^30 - 1 (any other number keeps
// the text it was written as). Texts are UTF-8.
class Txlsx_reader {
public:
    // One XML part inflates to at most this.
    static constexpr std::uint64_t max_part_bytes = std::uint64_t{256} << 20;
    static constexpr int max_columns = 16384;
    static constexpr int max_rows = 1048576;
    // A sheet's rectangle holds at most this many cells (4 bytes each).
    static constexpr std::int64_t max_cells = std::int64_t{1} << 25;
    // Texts and numbers of a cell code share its upper 30 bits.
    static constexpr std::uint32_t max_code_value = (std::uint32_t{1} << 30) - 1;

    enum : std::uint32_t { cell_empty, cell_shared_string, cell_sheet_string, cell_number };

    Txlsx_reader();
    ~Txlsx_reader();
    Txlsx_reader(const Txlsx_reader&) = delete;
    Txlsx_reader& operator=(const Txlsx_reader&) = delete;

    // Opens the workbook and reads its sheet list; failures are shown to the
    // user and leave an empty sheet list.
    void open(const std::string& path);
    // The same for a workbook held in memory; name stands for it in messages.
    void open_bytes(std::string bytes, const std::string& name);
    void read_workbook();
    // Once per open workbook; the first read_sheet calls it. A failure is
    // shown and returns false.
    bool read_shared_strings();
    // Makes the sheet (0-based) the current one and loads its table. A
    // failure is shown, leaves an empty table and returns false.
    bool read_sheet(int index);
    // A sheet part alone, read against the open workbook's shared strings
    // (none without a workbook): what read_sheet does with the part's bytes.
    bool read_sheet_xml(std::string_view xml);

    [[nodiscard]] const std::vector<std::string>& get_sheet_names() const { return sheet_names; }
    [[nodiscard]] int get_sheet_count() const { return static_cast<int>(sheet_names.size()); }
    [[nodiscard]] int get_width() const { return width; }
    [[nodiscard]] int get_height() const { return height; }
    [[nodiscard]] int get_current_sheet() const { return current_sheet; }

    // Room for a number cell's text, which cell_view writes there.
    using number_buffer = std::array<char, 12>;
    // The cell's text, empty for an empty cell or one outside the table;
    // valid until the buffer or the reader changes.
    [[nodiscard]] std::string_view cell_view(int col, int row, number_buffer& buffer) const;
    [[nodiscard]] std::string cell_text(int col, int row) const;
    // The number that follows the first prefix found in the cell's text (the
    // second prefix is tried when the first is not there); with no prefix,
    // the first number anywhere in the text.
    [[nodiscard]] std::optional<int> cell_number_after_prefix(int col, int row, std::optional<std::string_view> prefix1,
                                                              std::optional<std::string_view> prefix2) const;
    // The numbers of a cell written as a list separated by commas or slashes.
    [[nodiscard]] std::vector<int> cell_number_list(int col, int row) const;

private:
    struct sheet_builder;

    void close();
    // The member's stream, refused where it would inflate past max_part_bytes.
    [[nodiscard]] std::unique_ptr<byte_stream> open_part(const std::string& member) const;
    // The member that holds the sheet: by the workbook's relationships, or
    // else by its number.
    [[nodiscard]] std::string sheet_part_name(int index) const;
    void read_relationships();
    void read_workbook_part(byte_stream& stream, const std::string& name);
    void read_shared_strings_part(byte_stream& stream);
    void read_sheet_part(byte_stream& stream, const std::string& name);
    void clear_table();
    [[nodiscard]] std::uint32_t code_at(int col, int row) const;

    std::string archive_bytes;
    std::unique_ptr<zip_reader> zip;
    std::vector<std::string> sheet_names;
    // Per sheet its relationship id, and per relationship id its member.
    std::vector<std::string> sheet_ids;
    std::vector<std::pair<std::string, std::string>> relationships;
    std::string shared_strings_member;
    bool shared_strings_loaded = false;
    Tstring_list shared_strings;
    Tstring_list sheet_strings;
    int width = 0;
    int height = 0;
    // The cells as stored: stride columns a row, as many rows as cells holds.
    // Rows and columns inside width and height but past what is stored are empty.
    int stride = 0;
    std::vector<std::uint32_t> cells;
    int current_sheet = 0;
};

// 0-based column and row of a reference such as AB12; nothing for one
// without letters or digits, at row 0, or outside the sheet's limits.
struct Tcell_reference {
    int column = 0;
    int row = 0;
};
[[nodiscard]] std::optional<Tcell_reference> parse_cell_reference(std::string_view text);
// 0-based column of the letters at the start of the text (case ignored); the
// value saturates instead of wrapping. Raises zk46::Exception "bad" when the
// text does not start with a letter.
[[nodiscard]] int column_number(std::string_view letters);
// The inverse of column_number.
[[nodiscard]] std::string column_letters(int column);
// The decimal digits at the start of the text (0 without any); saturates at INT_MAX.
[[nodiscard]] int parse_leading_digits(std::string_view text);
// Replaces each _xHHHH_ by the character of that code; escapes of the two
// halves of a surrogate pair give one character, a lone half U+FFFD.
void decode_xml_escapes(std::string& text);

}  // namespace zk46
