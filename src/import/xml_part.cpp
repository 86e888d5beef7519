#include "import/xml_part.h"

#include "platform/byte_stream.h"
#include "platform/exception.h"

#include <libxml/xmlreader.h>

#include <array>
#include <climits>

namespace zk46 {

namespace {

constexpr std::string_view doctype_mark = "<!DOCTYPE";

std::string_view view_of(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

}  // namespace

// What the parser reads through: the byte limit, the DOCTYPE cut and the
// stream's own failure, kept to be raised once the parser hands control back
// (an exception must not cross the C library).
struct xml_part::input_state {
    input_state(byte_stream& stream, std::uint64_t max_bytes) : stream(stream), max_bytes(max_bytes) {}

    byte_stream& stream;
    std::uint64_t max_bytes;
    std::uint64_t total = 0;
    // Until the root element starts: how much of doctype_mark was last
    // seen, the last byte, and whether a comment or processing instruction is
    // open (a "<a" inside one starts no element). Zero bytes are passed over,
    // so that the mark is found in UTF-16 text too.
    bool in_prolog = true;
    std::size_t matched = 0;
    char last = 0;
    char before_last = 0;
    enum { markup, comment, instruction } place = markup;
    bool ended = false;
    std::exception_ptr failure;

    // Scans the new bytes for a DOCTYPE before the root element; returns how
    // many of them the parser may have.
    std::size_t prolog_cut(const char* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size && in_prolog; ++i) {
            const char c = bytes[i];
            if (c == '\0')
                continue;
            if (place == comment) {
                if (c == '>' && last == '-' && before_last == '-')
                    place = markup;
            } else if (place == instruction) {
                if (c == '>' && last == '?')
                    place = markup;
            } else if (c == doctype_mark[matched]) {
                if (++matched == doctype_mark.size()) {
                    ended = true;
                    return i;
                }
            } else {
                matched = c == '<' ? 1 : 0;
                if (c == '-' && last == '-' && before_last == '!')
                    place = comment;
                else if (c == '?' && last == '<')
                    place = instruction;
                else if (last == '<' && c != '!')
                    in_prolog = false;
            }
            before_last = last;
            last = c;
        }
        return size;
    }

    [[nodiscard]] std::string limit_text() const
    {
        return "the part is larger than " + std::to_string(max_bytes >> 20) + " MiB";
    }

    static int read(void* context, char* buffer, int length)
    {
        auto& self = *static_cast<input_state*>(context);
        if (self.ended || length <= 0)
            return 0;
        try {
            std::size_t got = self.stream.read(buffer, static_cast<std::size_t>(length));
            self.total += got;
            if (self.total > self.max_bytes)
                throw Exception(self.limit_text());
            if (self.in_prolog)
                got = self.prolog_cut(buffer, got);
            return static_cast<int>(got);
        } catch (...) {
            self.failure = std::current_exception();
            self.ended = true;
            return -1;
        }
    }
};

xml_part::xml_part(byte_stream& stream, std::uint64_t max_bytes)
    : input(std::make_unique<input_state>(stream, max_bytes))
{
    // Never NOENT, DTDLOAD, DTDATTR or HUGE: entities stay references, and
    // the DOCTYPE never reaches the parser anyway.
    reader = xmlReaderForIO(&input_state::read, nullptr, input.get(), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
    if (!reader)
        throw Exception("the XML reader could not be created");
}

xml_part::~xml_part()
{
    xmlFreeTextReader(reader);
}

bool xml_part::next()
{
    if (on_attribute) {
        xmlTextReaderMoveToElement(reader);
        on_attribute = false;
    }
    const int status = xmlTextReaderRead(reader);
    if (input->failure)
        std::rethrow_exception(input->failure);
    if (status != 1) {
        drain();
        return false;
    }
    switch (xmlTextReaderNodeType(reader)) {
    case XML_READER_TYPE_ELEMENT:
        current_kind = element;
        break;
    case XML_READER_TYPE_END_ELEMENT:
        current_kind = end_element;
        break;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        current_kind = text;
        break;
    case XML_READER_TYPE_DOCUMENT_TYPE:
        return false;
    default:
        current_kind = other;
        break;
    }
    return true;
}

// XML that ends early may be a damaged member's: the rest is read so that
// its CRC-32 is checked, and a damaged member is reported as one, never taken
// for the end of the part. A DOCTYPE's part is left where it was cut.
void xml_part::drain()
{
    if (input->ended)
        return;
    input->ended = true;
    std::array<char, 16384> buffer;
    while (const std::size_t got = input->stream.read(buffer.data(), buffer.size())) {
        input->total += got;
        if (input->total > input->max_bytes)
            throw Exception(input->limit_text());
    }
}

int xml_part::depth() const
{
    return xmlTextReaderDepth(reader);
}

bool xml_part::is_empty_element() const
{
    return xmlTextReaderIsEmptyElement(reader) == 1;
}

std::string_view xml_part::local_name() const
{
    return view_of(xmlTextReaderConstLocalName(reader));
}

std::string_view xml_part::value() const
{
    return view_of(xmlTextReaderConstValue(reader));
}

bool xml_part::next_attribute()
{
    const int moved = on_attribute ? xmlTextReaderMoveToNextAttribute(reader)
                                   : xmlTextReaderMoveToFirstAttribute(reader);
    if (moved == 1) {
        on_attribute = true;
        return true;
    }
    if (on_attribute)
        xmlTextReaderMoveToElement(reader);
    on_attribute = false;
    return false;
}

bool xml_part::has_xml_space()
{
    bool found = false;
    while (next_attribute())
        found = found || view_of(xmlTextReaderConstName(reader)) == "xml:space";
    return found;
}

bool is_xml_white_space(std::string_view text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

}  // namespace zk46
