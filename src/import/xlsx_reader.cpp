/*
 * Turns the compact cell codes of a loaded sheet into text and numbers, and holds the parsing
 * helpers for cell references, column letters and escaped text. A lookup runs from code_at, which
 * bounds-checks and fetches a 32-bit code, to cell_view, which resolves it through one of two
 * string lists or formats it as a number; the other cell methods work on that view. They read the
 * table without changing it, so a sheet has to be loaded before they yield anything but empty
 * results.
 */
#include "import/xlsx_reader.h"

#include "platform/exception.h"
#include "platform/zip_file.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace zk46 {

namespace {

// Tests ASCII only, so the bytes of multi-byte UTF-8 characters never match, even where char is
// signed.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Does not check the code: decode_xml_escapes replaces lone surrogates first. For example, 0xE9
// becomes the bytes C3 A9.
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
    // Requiring the parse to reach the closing underscore rejects escapes with fewer than four hex
    // digits.
    if (error != std::errc() || end != text.data() + i + 6)
        return std::nullopt;
    return code;
}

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
    // Stores the end offset, so "ab", "" and "c" give 2, 2, 3 and the empty text keeps its own
    // index.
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
        // Clamping at each step keeps the next multiplication far inside 64 bits, however many
        // digits follow.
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
        // Clearing bit 0x20 folds lower case to upper. Letters count from 1, so "AB" is 1 * 26 + 2
        // = 28, returned as 27.
        const int digit = (c & ~0x20) - 'A' + 1;
        value = std::min<std::int64_t>(value * 26 + digit, std::int64_t{INT_MAX});
    }
    return static_cast<int>(value - 1);
}

std::string column_letters(int column)
{
    std::string letters;
    // There is no zero digit, hence n - 1 at each step: column 27 starts at n = 28, gives B, then
    // n = 1 gives A. A negative column gives an empty text.
    for (std::int64_t n = std::int64_t{column} + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::optional<Tcell_reference> parse_cell_reference(std::string_view text)
{
    std::size_t letters = 0;
    while (letters < text.size() && is_letter(text[letters]))
        ++letters;
    // Refusing a text without leading letters here also keeps column_number from throwing.
    // Anything after the digits is ignored.
    if (letters == 0 || letters == text.size() || !is_digit(text[letters]))
        return std::nullopt;
    const int column = column_number(text.substr(0, letters));
    const int row = parse_leading_digits(text.substr(letters)) - 1;
    // Saturated values also fail these limits, and row 0 has become -1.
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
        // Decoded output is not scanned again, so "_x005F_x0041_" becomes the literal text
        // "_x0041_".
        i += 7;
        std::uint32_t character = *code;
        if (character >= 0xD800 && character <= 0xDBFF) {
            const std::optional<std::uint32_t> low = escape_at(text, i);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                character = 0x10000 + ((character - 0xD800) << 10) + (*low - 0xDC00);
                i += 7;
            } else {
                // The position stays put, so an escape that follows is decoded on its own in the
                // next pass.
                character = 0xFFFD;
            }
        } else if (character >= 0xDC00 && character <= 0xDFFF) {
            character = 0xFFFD;
        }
        append_utf8(out, character);
    }
    text = std::move(out);
}

// The reader and its cells.

Txlsx_reader::Txlsx_reader() = default;
// Defined here because the header only forward-declares zip_reader, and unique_ptr needs the
// complete type to delete it.
Txlsx_reader::~Txlsx_reader() = default;

std::uint32_t Txlsx_reader::code_at(int col, int row) const
{
    // The stride test matters when width is larger: with stride 3, column 4 of row 0 would
    // otherwise read column 1 of row 1.
    if (col < 0 || row < 0 || col >= width || row >= height || col >= stride)
        return cell_empty;
    const std::size_t at =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(col);
    return at < cells.size() ? cells[at] : cell_empty;
}

std::string_view Txlsx_reader::cell_view(int col, int row, number_buffer& buffer) const
{
    const std::uint32_t code = code_at(col, row);
    // The low two bits are the kind and the rest the value: code 23 is kind 3, a number, with
    // value 5.
    const std::uint32_t value = code >> 2;
    switch (code & 3) {
    case cell_shared_string:
        return shared_strings[value];
    case cell_sheet_string:
        return sheet_strings[value];
    case cell_number: {
        // A 30-bit value has at most ten digits, so it fits the buffer and the error needs no
        // check.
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
    // Matching is case-sensitive. Without prefix1 the search starts at 0 and prefix2 is not
    // consulted.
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
        // Each piece gives its first number at most: "1, Z2/x,4-6" yields 1, 2, 4. Order and
        // duplicates are kept.
        if (digit != std::string_view::npos)
            numbers.push_back(parse_leading_digits(piece.substr(digit)));
        if (separator == std::string_view::npos)
            break;
        start = separator + 1;
    }
    return numbers;
}

}  // namespace zk46
