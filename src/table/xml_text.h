#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zk46 {

// The text form of a document: one XML-like element per table row, read by a
// scanner of its own. Tgendb::write_xml_text / read_xml_text and
// Tbase_table::write_xml / read_xml_row build on these helpers.

// One element of a text-form file as the scanner found it: its name and the
// text after the name, both views into the input.
struct Txml_element {
    std::string_view name;
    std::string_view attributes;
    // Index into the document's tables; -1 for none.
    int table = -1;
};

// Replaces & " < > ' CR and LF by "&#x%02x;" references.
void xml_escape(std::string& text);
// Appends the text escaped as xml_escape does.
void append_xml_escaped(std::string& out, std::string_view text);
// The inverse: every "&#x" + two hexadecimal digits + ";" becomes its
// character; any other ampersand stays.
void append_xml_unescaped(std::string& out, std::string_view text);

// The password scrambler: keeps passwords from standing in the file as plain
// text. It is no encryption.
std::uint32_t lcg_next();
void lcg_seed(std::uint32_t value);
// 8 hexadecimal digits of seed, then 2 per byte; differs from run to run.
std::string scramble_text(std::string_view text);
// Gives back exactly the bytes that were scrambled, blanks and non-ASCII
// included. Text that is not in the scrambled shape is returned unchanged.
std::string unscramble_text(std::string_view text);

}  // namespace zk46
