#include "import/xml_part.h"

#include "platform/byte_stream.h"
#include "platform/exception.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace zk46 {

namespace {

constexpr std::string_view doctype_mark = "<!DOCTYPE";
// What the parser is given at a time: every node it finds in one piece is
// held until taken, so this bounds what the part costs besides its texts.
constexpr std::size_t piece_bytes = 16384;

std::string_view view_of(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

}  // namespace

// What the parser reads through: the byte limit and the DOCTYPE cut.
struct xml_part::input_state {
    input_state(byte_stream& stream, std::uint64_t max_bytes, std::string name)
        : stream(stream), max_bytes(max_bytes), name(std::move(name))
    {
    }

    byte_stream& stream;
    std::uint64_t max_bytes;
    std::string name;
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
    // A DOCTYPE was met: the part ends where it starts.
    bool cut = false;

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
                    cut = true;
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

    std::size_t read(char* buffer, std::size_t size)
    {
        const std::size_t got = stream.read(buffer, size);
        total += got;
        if (total > max_bytes)
            throw Exception(name + " is larger than " + std::to_string(max_bytes >> 20) + " MiB");
        return in_prolog ? prolog_cut(buffer, got) : got;
    }
};

// The nodes the parser found and the reader has not taken yet, with their
// names, texts and attributes in one buffer reused from piece to piece.
struct xml_part::parsed {
    struct node {
        node_kind kind = text;
        int depth = 0;
        bool empty = false;
        std::size_t name_at = 0;
        std::size_t name_size = 0;
        std::size_t text_at = 0;
        std::size_t text_size = 0;
        std::size_t attributes_at = 0;
        std::size_t attributes_end = 0;
    };
    struct attribute_entry {
        std::size_t name_at = 0;
        std::size_t name_size = 0;
        std::size_t value_at = 0;
        std::size_t value_size = 0;
        bool xml_prefix = false;
    };

    xmlParserCtxtPtr parser = nullptr;
    std::vector<node> queue;
    std::size_t taken = 0;
    std::vector<attribute_entry> attributes;
    std::string chars;
    // Text is one node from one piece of markup to the next, however the
    // parser splits it.
    std::string pending_text;
    bool text_open = false;
    int open_elements = 0;
    bool last_start_empty = false;
    std::size_t attribute_index = 0;
    bool on_attribute = false;
    bool finished = false;
    // The first fault of the XML: where and why.
    bool faulty = false;
    int fault_line = 0;
    int fault_column = 0;
    std::string fault;
    std::exception_ptr failure;

    ~parsed()
    {
        if (parser)
            xmlFreeParserCtxt(parser);
    }

    [[nodiscard]] const node& current() const { return queue[taken - 1]; }
    [[nodiscard]] std::string_view text_at(std::size_t at, std::size_t size) const
    {
        return std::string_view(chars).substr(at, size);
    }

    void start_over()
    {
        queue.clear();
        attributes.clear();
        chars.clear();
        taken = 0;
        on_attribute = false;
    }

    void note_fault(int line, int column, std::string_view why)
    {
        if (faulty)
            return;
        faulty = true;
        fault_line = line;
        fault_column = column;
        fault = why;
        while (!fault.empty() && (fault.back() == '\n' || fault.back() == ' '))
            fault.pop_back();
    }

    void flush_text()
    {
        if (!text_open)
            return;
        queue.push_back({text, open_elements, false, 0, 0, chars.size(), pending_text.size(), 0, 0});
        chars += pending_text;
        pending_text.clear();
        text_open = false;
    }

    std::size_t add_chars(std::string_view text)
    {
        const std::size_t at = chars.size();
        chars += text;
        return at;
    }

    // An attribute value holds an ampersand as "&#38;" where entities are
    // not substituted; every other reference is resolved.
    std::size_t add_value(std::string_view value)
    {
        const std::size_t at = chars.size();
        constexpr std::string_view ampersand = "&#38;";
        for (std::size_t i = 0; i < value.size();) {
            const std::size_t found = value.find(ampersand, i);
            chars.append(value.substr(i, found == std::string_view::npos ? std::string_view::npos : found - i));
            if (found == std::string_view::npos)
                break;
            chars += '&';
            i = found + ampersand.size();
        }
        return at;
    }

    // Runs a callback's work; nothing may be thrown through the parser.
    template <class Work>
    static void guarded(void* context, Work work)
    {
        auto& self = *static_cast<parsed*>(context);
        try {
            work(self);
        } catch (...) {
            self.failure = std::current_exception();
            xmlStopParser(self.parser);
        }
    }

    static void on_start(void* context, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**,
                         int attribute_count, int, const xmlChar** values)
    {
        guarded(context, [&](parsed& self) {
            self.flush_text();
            // The parser stands on the end of the start tag.
            const xmlChar* at = self.parser->input ? self.parser->input->cur : nullptr;
            const bool empty = at && at[0] == '/' && at[1] == '>';
            node added{element, self.open_elements, empty};
            const std::string_view name = view_of(local);
            added.name_at = self.add_chars(name);
            added.name_size = name.size();
            added.attributes_at = self.attributes.size();
            for (int i = 0; i < attribute_count; ++i) {
                const xmlChar* const* a = values + 5 * i;
                attribute_entry item;
                const std::string_view attribute_name = view_of(a[0]);
                item.name_at = self.add_chars(attribute_name);
                item.name_size = attribute_name.size();
                item.value_at = self.add_value(
                    std::string_view(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3])));
                item.value_size = self.chars.size() - item.value_at;
                item.xml_prefix = view_of(a[1]) == "xml";
                self.attributes.push_back(item);
            }
            added.attributes_end = self.attributes.size();
            self.queue.push_back(added);
            ++self.open_elements;
            self.last_start_empty = empty;
        });
    }

    static void on_end(void* context, const xmlChar* local, const xmlChar*, const xmlChar*)
    {
        guarded(context, [&](parsed& self) {
            self.flush_text();
            --self.open_elements;
            if (self.last_start_empty) {
                self.last_start_empty = false;
                return;
            }
            const std::string_view name = view_of(local);
            node added{end_element, self.open_elements, false};
            added.name_at = self.add_chars(name);
            added.name_size = name.size();
            self.queue.push_back(added);
        });
    }

    static void on_text(void* context, const xmlChar* bytes, int size)
    {
        guarded(context, [&](parsed& self) {
            if (self.pending_text.size() + static_cast<std::size_t>(size) > max_text_bytes) {
                self.note_fault(xmlSAX2GetLineNumber(self.parser), xmlSAX2GetColumnNumber(self.parser),
                                "a text is longer than " + std::to_string(max_text_bytes) + " bytes");
                xmlStopParser(self.parser);
                return;
            }
            self.pending_text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
            self.text_open = true;
        });
    }

    // Comments, processing instructions and CDATA sections are passed over,
    // but they end a text all the same.
    static void ends_text(void* context, const xmlChar*, const xmlChar*)
    {
        guarded(context, [](parsed& self) { self.flush_text(); });
    }
    static void ends_text_comment(void* context, const xmlChar*) { ends_text(context, nullptr, nullptr); }
    static void ends_text_cdata(void* context, const xmlChar*, int) { ends_text(context, nullptr, nullptr); }

    static void on_error(void* context, xmlErrorPtr error)
    {
        if (error && error->level == XML_ERR_FATAL)
            static_cast<parsed*>(context)->note_fault(error->line, error->int2, error->message ? error->message : "");
    }
};

xml_part::xml_part(byte_stream& stream, std::uint64_t max_bytes, std::string name)
    : input(std::make_unique<input_state>(stream, max_bytes, std::move(name))), nodes(std::make_unique<parsed>())
{
}

xml_part::~xml_part() = default;

void xml_part::parse(const char* bytes, std::size_t size, bool last)
{
    parsed& p = *nodes;
    if (!p.parser) {
        xmlSAXHandler handler{};
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &parsed::on_start;
        handler.endElementNs = &parsed::on_end;
        handler.characters = &parsed::on_text;
        handler.ignorableWhitespace = &parsed::on_text;
        handler.cdataBlock = &parsed::ends_text_cdata;
        handler.comment = &parsed::ends_text_comment;
        handler.processingInstruction = &parsed::ends_text;
        handler.serror = &parsed::on_error;
        // The first bytes tell the parser the encoding.
        const std::size_t first = std::min<std::size_t>(size, 4);
        p.parser = xmlCreatePushParserCtxt(&handler, &p, bytes, static_cast<int>(first), nullptr);
        if (!p.parser)
            throw Exception("the XML parser could not be created");
        // Never NOENT, DTDLOAD, DTDATTR or HUGE: entities stay references, and
        // the DOCTYPE never reaches the parser anyway.
        xmlCtxtUseOptions(p.parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        bytes += first;
        size -= first;
    }
    const bool faulty_before = p.faulty;
    const int status = xmlParseChunk(p.parser, bytes, static_cast<int>(size), last ? 1 : 0);
    if (p.failure)
        std::rethrow_exception(p.failure);
    if (status != 0 || p.faulty || !p.parser->wellFormed) {
        // The parser calls a part that stops inside an element "Extra content
        // at the end of the document".
        if (last && !faulty_before && p.parser->nameNr > 0 && p.parser->name) {
            p.faulty = false;
            p.note_fault(xmlSAX2GetLineNumber(p.parser), xmlSAX2GetColumnNumber(p.parser),
                         "the part ends inside the element " + std::string(view_of(p.parser->name)));
        }
        fail();
    }
    if (last) {
        p.flush_text();
        p.finished = true;
    }
}

// XML that breaks may be a damaged member's: the rest is read so that its
// CRC-32 is checked, and a damaged member is reported as one.
void xml_part::fail()
{
    parsed& p = *nodes;
    drain();
    if (!p.faulty)
        p.note_fault(xmlSAX2GetLineNumber(p.parser), xmlSAX2GetColumnNumber(p.parser), "the XML is not well-formed");
    throw Exception(input->name + ", line " + std::to_string(p.fault_line) + ", column " +
                    std::to_string(p.fault_column) + ": " + p.fault);
}

void xml_part::drain()
{
    std::array<char, piece_bytes> buffer;
    while (input->read(buffer.data(), buffer.size()) != 0) {
    }
}

bool xml_part::fill()
{
    parsed& p = *nodes;
    p.start_over();
    std::array<char, piece_bytes> buffer;
    while (p.queue.empty()) {
        if (p.finished || input->cut)
            return false;
        const std::size_t got = input->read(buffer.data(), buffer.size());
        parse(buffer.data(), got, got == 0 && !input->cut);
    }
    return true;
}

bool xml_part::next()
{
    parsed& p = *nodes;
    p.on_attribute = false;
    if (p.taken < p.queue.size() || fill()) {
        ++p.taken;
        return true;
    }
    return false;
}

xml_part::node_kind xml_part::kind() const
{
    return nodes->current().kind;
}

int xml_part::depth() const
{
    return nodes->current().depth;
}

bool xml_part::is_empty_element() const
{
    return nodes->current().empty;
}

std::string_view xml_part::local_name() const
{
    const parsed& p = *nodes;
    if (p.on_attribute) {
        const parsed::attribute_entry& a = p.attributes[p.attribute_index];
        return p.text_at(a.name_at, a.name_size);
    }
    return p.text_at(p.current().name_at, p.current().name_size);
}

std::string_view xml_part::value() const
{
    const parsed& p = *nodes;
    if (p.on_attribute) {
        const parsed::attribute_entry& a = p.attributes[p.attribute_index];
        return p.text_at(a.value_at, a.value_size);
    }
    return p.text_at(p.current().text_at, p.current().text_size);
}

bool xml_part::next_attribute()
{
    parsed& p = *nodes;
    const parsed::node& n = p.current();
    p.attribute_index = p.on_attribute ? p.attribute_index + 1 : n.attributes_at;
    p.on_attribute = p.attribute_index < n.attributes_end;
    return p.on_attribute;
}

bool xml_part::has_xml_space()
{
    const parsed& p = *nodes;
    const parsed::node& n = p.current();
    for (std::size_t i = n.attributes_at; i < n.attributes_end; ++i)
        if (p.attributes[i].xml_prefix && p.text_at(p.attributes[i].name_at, p.attributes[i].name_size) == "space")
            return true;
    return false;
}

bool is_xml_white_space(std::string_view text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

}  // namespace zk46
