// The text form of a document: one XML-like element per table row. The
// scanner is our own and small: an element is what lies between "<" and the
// next ">" outside double quotes, and attribute values are the only quoted
// texts.
#include "table/xml_text.h"

#include "util/results.h"
#include "util/helpers.h"
#include "util/int_text.h"
#include "util/scoped_flag.h"
#include "util/text_case.h"
#include "util/text_cursor.h"
#include "util/version_info.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text_buffer.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <random>
#include <vector>

namespace zk46 {

namespace {

// Lower case digits shared by the escaper and the scrambler; a value from 0 to 15 indexes them
// directly.
constexpr char hex_digits[] = "0123456789abcdef";

// The double quote must be in this set, because the scanner and next_attribute find the end of a
// value by its closing quote. Escaped line breaks keep a cell with several lines inside one
// element.
constexpr bool needs_escape(char c)
{
    return c == '&' || c == '"' || c == '<' || c == '>' || c == '\'' || c == '\r' || c == '\n';
}

// Appends two digits for the low eight bits, high half first; higher bits are masked away. The
// value 10 gives "0a", so the width is fixed and readers can step by two.
void append_hex_byte(std::string& out, unsigned value)
{
    out += hex_digits[(value >> 4) & 0xf];
    out += hex_digits[value & 0xf];
}

// Line breaks inside an element count as blanks.
constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view skip_blanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    return text.substr(i);
}

std::string_view trim_end(std::string_view text)
{
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next attribute of an element's attribute text: the name up to "=",
// the value between the next pair of double quotes (still escaped). False at
// the end of the element: "/" in place of a name, or a name without a value.
bool next_attribute(std::string_view& rest, std::string_view& name, std::string_view& value)
{
    // Given a="1" b="2"/ this yields the name a and the value 1 and leaves rest just after the
    // closing quote. Both results are views into the caller's text. On false, rest may have lost
    // its leading blanks and name may already be set, so callers must not use name then.
    rest = skip_blanks(rest);
    if (rest.empty() || rest.front() == '/')
        return false;
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos)
        return false;
    name = trim_end(rest.substr(0, equals));
    const std::size_t open = rest.find('"', equals + 1);
    if (open == std::string_view::npos)
        return false;
    const std::size_t close = rest.find('"', open + 1);
    if (close == std::string_view::npos)
        return false;
    value = rest.substr(open + 1, close - open - 1);
    rest.remove_prefix(close + 1);
    return true;
}

// State of the one generator behind lcg_next, lcg_seed and both scramble functions. Scrambling and
// unscrambling reseed it for a single text and put the running value back afterwards.
std::uint32_t lcg_state = 0;
bool lcg_started = false;

constexpr std::uint32_t lcg_multiplier = 214013u;
constexpr std::uint32_t lcg_increment = 2531011u;

}  // namespace

// Escaped characters become "&#x", two hex digits and ";", so a double quote turns into &#x22;.
// The fixed six characters are what append_xml_unescaped looks for.
void append_xml_escaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (needs_escape(c)) {
            out += "&#x";
            append_hex_byte(out, static_cast<unsigned char>(c));
            out += ';';
        } else {
            out += c;
        }
    }
}

void xml_escape(std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    append_xml_escaped(escaped, text);
    text.swap(escaped);
}

// Reverses append_xml_escaped and knows no other form. Named entities such as &amp; and escapes
// with more or fewer than two digits are copied through unchanged. Appends to out, so callers that
// reuse a string clear it first.
void append_xml_unescaped(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 5 < text.size() && text[i + 1] == '#' && text[i + 2] == 'x' &&
            text[i + 5] == ';') {
            const int high = hex_digit_value(text[i + 3]);
            const int low = hex_digit_value(text[i + 4]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Steps over five of the six characters; the loop's own increment takes the last.
                i += 5;
                continue;
            }
        }
        out += text[i];
    }
}

// Advances the state modulo 2^32 and returns 15 bits of its upper half, so results run from 0 to
// 32767. From state 0 the new state is 2531011 and the result is 38.
std::uint32_t lcg_next()
{
    lcg_state = lcg_state * lcg_multiplier + lcg_increment;
    return (lcg_state >> 16) & 0x7fffu;
}

void lcg_seed(std::uint32_t value)
{
    lcg_state = value * 2654435761u + 12345u;
}

// The result is eight hex digits of seed followed by two digits per byte, so "ab" gives 12
// characters. Each byte has the next generator value added modulo 256. The seed travels with the
// text, which lets unscramble_text replay the same sequence.
std::string scramble_text(std::string_view text)
{
    if (!lcg_started) {
        lcg_state = std::random_device{}();
        lcg_started = true;
    }
    const std::uint32_t seed = lcg_next();
    std::string out;
    out.reserve(8 + 2 * text.size());
    for (int shift = 28; shift >= 0; shift -= 4)
        out += hex_digits[(seed >> shift) & 0xf];
    // The running generator is set aside while this text is scrambled, so
    // that the next seed still comes from it.
    const std::uint32_t running = lcg_state;
    lcg_seed(seed);
    for (const char c : text)
        append_hex_byte(out, (static_cast<unsigned char>(c) + lcg_next()) & 0xffu);
    lcg_state = running;
    return out;
}

// Text that cannot have come from scramble_text (under eight characters, an odd length or a
// character that is not a hex digit) is returned as it is, so a value stored in plain form still
// loads. Eight digits alone give an empty string.
std::string unscramble_text(std::string_view text)
{
    if (text.size() < 8 || text.size() % 2 != 0)
        return std::string(text);
    std::uint32_t seed = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (hex_digit_value(text[i]) < 0)
            return std::string(text);
        // Most significant digit first, matching the order in which scramble_text writes the seed.
        if (i < 8)
            seed = seed * 16 + static_cast<std::uint32_t>(hex_digit_value(text[i]));
    }
    const std::uint32_t running = lcg_state;
    lcg_seed(seed);
    std::string out;
    out.reserve((text.size() - 8) / 2);
    for (std::size_t i = 8; i < text.size(); i += 2) {
        const auto byte = static_cast<std::uint32_t>(hex_digit_value(text[i]) * 16 + hex_digit_value(text[i + 1]));
        // Subtraction modulo 256 undoes the addition: 0x41 plus 0x1f0 was stored as 0x31, and 0x31
        // minus 0x1f0 masks back to 0x41. There must be exactly one lcg_next call per byte, in
        // text order, or the rest of the text comes out wrong.
        out += static_cast<char>((byte - lcg_next()) & 0xffu);
    }
    lcg_state = running;
    return out;
}

// Writing.

void Tbase_table::write_xml(std::string& out)
{
    if (!is_saved())
        return;
    const std::string key = get_key();
    // A table with a text control has no rows to save: its lines go out one element each, and
    // read_xml_row appends them in file order. The locked element comes last, so on loading the
    // lines are in place before the control is locked.
    if (text_control) {
        for (const std::string& line : text_control->lines()) {
            out += '<';
            out += key;
            out += " eqn=\"";
            append_xml_escaped(out, line);
            out += "\"/>\r\n";
        }
        if (text_locked) {
            out += '<';
            out += key;
            out += " locked=\"\"/>\r\n";
        }
        return;
    }
    const int rows = get_row_count();
    const int cols = get_column_count();
    for (int r = 0; r < rows; ++r) {
        if (!is_row_saved(r))
            continue;
        out += '<';
        out += key;
        out += ' ';
        for (int c = 0; c < cols; ++c) {
            if (!is_cell_saved(c, r))
                continue;
            const std::string_view name = saved_column_key(c);
            if (name.empty())
                continue;
            // An XML name may not begin with a digit, hence the underscore.
            if (is_ascii_digit(name.front()))
                out += '_';
            out += name;
            out += "=\"";
            // Scrambling comes before escaping, and reading undoes them in reverse: read_xml_row
            // unescapes, then read_xml_attribute unscrambles.
            if (get_column_flags(c) & cf_password)
                append_xml_escaped(out, scramble_text(get_cell_save_text(c, r)));
            else
                append_xml_escaped(out, get_cell_save_text(c, r));
            out += "\" ";
        }
        // These attributes are added as they come, so get_extra_xml_attributes must return text
        // that is already escaped and quoted.
        out += get_extra_xml_attributes(r);
        out += "/>\r\n";
    }
}

std::string Tgendb::write_xml_text()
{
    std::string out;
    out += '<';
    out += panel_marker;
    out += ">\r\n<Sys_Info Title=\"";
    append_xml_escaped(out, get_system_name());
    // The version has to stay the first attribute of this element, because read_xml_elements looks
    // at no other.
    out += "\"/>\r\n<Information CorvantisVersion=\"";
    out += program_version_date;
    out += "\" SaveDate=\"";
    out += short_date_text(program_clock().local_now());
    out += "\" OSVersion=\"";
    out += windows_version;
    out += "\"/>\r\n";
    for (int i = 0; i < table_count; ++i) {
        Tbase_table& table = *tables[static_cast<std::size_t>(i)];
        // The table's writing flag is set only while its own rows are being written.
        const Tscoped_flag guard(table.writing);
        table.write_xml(out);
    }
    // scan_xml_text succeeds only when it meets this closing tag, so a reader has to pass the same
    // marker as root_name.
    out += "</";
    out += panel_marker;
    out += ">\r\n";
    return out;
}

bool Tgendb::write_xml_file(const std::string& path)
{
    const std::string text = write_xml_text();
    try {
        write_whole_file(path, text);
    } catch (const file_error&) {
        show_error("File Write Error");
        return false;
    }
    return true;
}

// Reading.

void Tbase_table::read_xml_attribute(int row, std::string_view name, std::string_view value)
{
    // Attributes come in column order, and keys repeat where column groups
    // share names (the same columns for each of three WIPs): the next column
    // with the key is the one meant.
    int col = find_column_by_key(name, xml_next_column);
    // Attributes out of column order are still found by searching again from the first column.
    // With the keys A, B, A, B in order, the search above gives columns 0, 1, 2 and 3 and this one
    // is not needed.
    if (col < 0)
        col = find_column_by_key(name, 0);
    if (col >= 0)
        xml_next_column = col + 1;
    if (col < 0) {
        results_printf("Unknown column <%.*s> in table <%s>", static_cast<int>(name.size()), name.data(),
                       get_title().c_str());
        return;
    }
    std::string text = convert_loaded_value(col, std::string(value));
    const std::uint32_t flags = get_column_flags(col);
    // Key values serve to find the row and are never stored from here. The test comes after
    // xml_next_column has moved on, so a key attribute still counts as a column passed.
    if (flags & cf_key)
        return;
    if (flags & cf_password)
        text = unscramble_text(text);
    if (!set_cell_text_value(std::move(text), col, row))
        results_printf("Invalid selection <%.*s> in column <%.*s> of table <%s>", static_cast<int>(value.size()),
                       value.data(), static_cast<int>(name.size()), name.data(), get_title().c_str());
}

// Handles one element: text lines first, then the "__all_rows" and "__if_exists" prefixes, then
// the search for the row from the first one or two attributes, and last the storing of values. The
// loading flag is held until return. An element without a usable attribute is ignored.
void Tbase_table::read_xml_row(std::string_view attributes)
{
    const Tscoped_flag guard(loading);
    std::string_view rest = attributes;
    std::string_view name1;
    std::string_view raw1;
    std::string value1;
    if (!next_attribute(rest, name1, raw1))
        return;
    append_xml_unescaped(value1, raw1);

    if (text_control) {
        if (equal_ignoring_case(name1, "eqn")) {
            text_control->append_line(std::move(value1));
        } else if (equal_ignoring_case(name1, "locked")) {
            text_locked = true;
            text_control->set_locked(true);
        } else if (equal_ignoring_case(name1, "eqntop")) {
            // Raising the hint after each insertion keeps successive lines in file order at the
            // top: from hint 0, two lines land at 0 and 1. A negative hint inserts at 0.
            text_control->insert_line(static_cast<std::size_t>(std::max(next_row_hint, 0)), std::move(value1));
            ++next_row_hint;
        }
        return;
    }

    std::string value;
    std::string_view name;
    std::string_view raw;
    // The attribute text is passed by value, so that "__all_rows" can parse the same attributes
    // afresh for each row.
    const auto store_rest = [&](int row, std::string_view more) {
        xml_next_column = 0;
        while (next_attribute(more, name, raw)) {
            value.clear();
            append_xml_unescaped(value, raw);
            read_xml_attribute(row, name, value);
        }
    };

    if (name1 == "__all_rows") {
        // Any value other than "true" drops the whole element.
        if (!equal_ignoring_case(value1, "true"))
            return;
        const int rows = get_row_count();
        for (int r = 0; r < rows; ++r)
            store_rest(r, rest);
        return;
    }

    std::string_view mode;
    // The prefix is consumed whatever its value, and the attribute after it takes its place as the
    // first one. Only "true" sets mode.
    if (name1 == "__if_exists") {
        if (equal_ignoring_case(value1, "true"))
            mode = "__if_exists";
        value1.clear();
        if (!next_attribute(rest, name1, raw1))
            return;
        append_xml_unescaped(value1, raw1);
    }

    std::string_view name2;
    std::string value2;
    const std::string_view after_first = rest;
    const bool has_second = next_attribute(rest, name2, raw);
    if (has_second)
        append_xml_unescaped(value2, raw);
    else
        rest = after_first;

    int row = -1;
    const int key_col = get_key_column();
    // With a single row there is nothing to look up, so the attributes go to row 0 whatever key
    // they carry.
    if (get_row_count() == 1) {
        row = 0;
    } else if (key_col < 0 || (get_column_count() > 0 && (get_column_flags(0) & cf_key))) {
        row = find_row_by_key(value1, value2);
    } else {
        // The key attribute may stand first or second. If neither is the key, a lookup with empty
        // keys decides, and the element is dropped without a message when that finds no row.
        const std::string_view key_name = get_column_key(key_col);
        if (equal_ignoring_case(name1, key_name))
            row = find_row_by_key(value1, mode);
        else if (has_second && equal_ignoring_case(name2, key_name))
            row = find_row_by_key(value2, mode);
        else if ((row = find_row_by_key({}, {})) < 0)
            return;
        // Under "__if_exists" a missing row is expected, so it is not reported as unexpected data.
        if (row < 0 && !mode.empty())
            return;
    }
    if (row < 0 || row >= get_row_count()) {
        results_printf("Table <%s> has unexpected data in first two columns <%s> <%s>", get_title().c_str(),
                       value1.c_str(), value2.c_str());
        if (document)
            document->note_left_out();
        return;
    }
    // Rows up to the one being filled must count as displayed: data for row 4 raises the count to
    // at least 5.
    if (row >= display_row_count)
        display_row_count = row + 1;

    xml_next_column = 0;
    read_xml_attribute(row, name1, value1);
    if (has_second)
        read_xml_attribute(row, name2, value2);
    store_rest(row, rest);
}

bool Tgendb::read_xml_text(std::string_view bytes, std::string_view root_name, std::string_view only_table)
{
    begin_load();
    std::vector<Txml_element> elements;
    if (!scan_xml_text(bytes, root_name, only_table, elements))
        return false;
    read_xml_elements(elements);
    end_load();
    return true;
}

// Splits the input into names and attribute texts without changing any table. The elements hold
// views into bytes, so the caller must keep that buffer alive until they have been read. True
// means that the closing root tag was found; on false the list may be partly filled.
bool Tgendb::scan_xml_text(std::string_view bytes, std::string_view root_name, std::string_view only_table,
                           std::vector<Txml_element>& elements)
{
    elements.clear();
    if (bytes.size() > max_xml_bytes) {
        show_error("File too large");
        return false;
    }
    std::string end_tag = "</";
    end_tag += root_name;
    end_tag += '>';

    // The position in this list equals the table's index in tables, which is what found.table
    // stores.
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(table_count));
    for (int i = 0; i < table_count; ++i)
        keys.push_back(tables[static_cast<std::size_t>(i)]->get_key());

    // The whole input is scanned before any table is touched, so that a file
    // cut off anywhere leaves the document as it was.
    std::size_t pos = 0;
    // A comment runs from "<!--" at start to "-->", whatever quotes or ">" it holds.
    const auto skip_comment = [&](std::size_t start) {
        // The search starts behind the opening four characters, so that the dashes of "<!--"
        // cannot serve as the end of the comment.
        const std::size_t comment_end = bytes.find("-->", start + 4);
        if (comment_end == std::string_view::npos) {
            show_error("Unexpected end of file");
            return false;
        }
        pos = comment_end + 3;
        return true;
    };
    bool ended = false;
    while (!ended) {
        while (pos < bytes.size() && is_blank(bytes[pos]))
            ++pos;
        // Comments are tested before the quote scan below, since a lone quote in a comment would
        // otherwise hide the ">" characters that follow.
        if (bytes.substr(pos).starts_with("<!--")) {
            if (!skip_comment(pos))
                return false;
            continue;
        }
        std::size_t end = pos;
        bool quoted = false;
        while (end < bytes.size() && (quoted || bytes[end] != '>')) {
            if (bytes[end] == '"')
                quoted = !quoted;
            ++end;
        }
        // Reached when the input runs out before the closing root tag, and also when an unpaired
        // quote swallows the remaining text.
        if (end >= bytes.size()) {
            show_error("Unexpected end of file");
            return false;
        }
        if (end - pos > max_xml_element_bytes) {
            show_error("Element too long");
            return false;
        }
        std::string_view element = bytes.substr(pos, end + 1 - pos);
        pos = end + 1;

        element = skip_blanks(element);
        // The whole piece has to match, apart from case and leading blanks. A closing tag with
        // other text before it on the way from the last ">" does not end the scan.
        if (equal_ignoring_case(element, end_tag)) {
            ended = true;
            continue;
        }
        const std::size_t open = element.find('<');
        if (open == std::string_view::npos)
            continue;
        element.remove_prefix(open);
        if (element.starts_with("<!--")) {
            // The element now ends at pos, so subtracting its length gives the comment's start. In
            // abc<!--x>y--> the scan stopped at the first ">", pos is 9 and six characters remain,
            // so the comment starts at 3.
            if (!skip_comment(pos - element.size()))
                return false;
            continue;
        }
        element.remove_prefix(1);
        element.remove_suffix(1);  // the closing ">"
        std::size_t name_end = 0;
        while (name_end < element.size() && !is_blank(element[name_end]) && element[name_end] != '<')
            ++name_end;
        // An element with no blank after its name has no attributes to read; the opening root tag
        // is passed over here.
        if (name_end >= element.size())
            continue;
        Txml_element found{element.substr(0, name_end), element.substr(name_end + 1)};
        // With a table name given, other elements are dropped here, including Information, so
        // file_version is then left alone.
        if (!only_table.empty() && !equal_ignoring_case(found.name, only_table))
            continue;
        for (std::size_t t = 0; t < keys.size(); ++t) {
            if (equal_ignoring_case(keys[t], found.name)) {
                found.table = static_cast<int>(t);
                break;
            }
        }
        elements.push_back(found);
    }
    return true;
}

// Returns how many elements were handed to a table, including those that read_xml_row then ignored
// or reported. Tables marked merge_skip are passed over and not counted.
int Tgendb::read_xml_elements(const std::vector<Txml_element>& elements)
{
    int rows_read = 0;
    for (const Txml_element& element : elements) {
        if (element.table >= 0) {
            Tbase_table& table = *tables[static_cast<std::size_t>(element.table)];
            if (!table.merge_skip) {
                table.read_xml_row(element.attributes);
                ++rows_read;
            }
            continue;
        }
        if (element.name == "Sys_Info")
            continue;
        if (element.name == "Information") {
            std::string_view rest = element.attributes;
            std::string_view name;
            std::string_view value;
            if (next_attribute(rest, name, value) && name.find("Version") != std::string_view::npos) {
                // Only the text before the first blank is parsed, which cuts off anything after
                // the version number. Without a blank, find returns npos and substr keeps the
                // whole value.
                Ttext_cursor cursor{std::string(value.substr(0, value.find(' ')))};
                file_version.major = cursor.next_number(0, ".");
                file_version.minor = cursor.next_number(0, ".");
                file_version.revision = cursor.next_number(0, ".");
            }
            continue;
        }
        // The view is not null-terminated, so a string copy is needed for the message.
        const std::string name(element.name);
        if (report_unknown_table(name))
            results_printf("Data for unknown table <%s>", name.c_str());
    }
    return rows_read;
}

bool Tgendb::read_xml_file(const std::string& path, std::string_view root_name, std::string_view only_table)
{
    std::vector<char> bytes;
    try {
        read_whole_file(path, bytes, max_xml_bytes);
    } catch (const file_error& e) {
        show_error(e.what());
        return false;
    }
    // The scanned elements point into bytes, which lives until this call has returned.
    return read_xml_text(std::string_view(bytes.data(), bytes.size()), root_name, only_table);
}

}  // namespace zk46
