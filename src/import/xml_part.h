#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zk46 {

class byte_stream;

// One XML part of a workbook, pulled node by node from a byte stream that is
// read as the parser asks. Only the nodes not yet taken are held, so what the
// part holds besides them (comments, blanks, other elements) costs nothing
// however long it runs. No entity is substituted, no DTD loaded and nothing
// fetched; a DOCTYPE ends the part before the parser sees it, so no
// declaration it holds is ever parsed.
class xml_part {
public:
    enum node_kind { element, end_element, text };

    // Raises zk46::Exception when the stream yields more than max_bytes; name
    // stands for the part in messages.
    xml_part(byte_stream& input, std::uint64_t max_bytes, std::string name);
    ~xml_part();
    xml_part(const xml_part&) = delete;
    xml_part& operator=(const xml_part&) = delete;

    // The next node; false at the end of the part and at a DOCTYPE. XML that
    // is not well-formed raises zk46::Exception with the part's name, the
    // line, column and the parser's reason; so does a failure of the stream
    // (a damaged member, a part over its limit). Where the XML breaks, the
    // rest of the stream is read first, so that a damaged member shows as
    // one even where its damage broke the XML.
    [[nodiscard]] bool next();
    [[nodiscard]] node_kind kind() const;
    // Elements open around the node (0 for the root element).
    [[nodiscard]] int depth() const;
    // <c/> as against <c></c>; an empty element has no end_element node.
    [[nodiscard]] bool is_empty_element() const;
    // Without any namespace prefix.
    [[nodiscard]] std::string_view local_name() const;
    // The whole text between two pieces of markup (references resolved).
    [[nodiscard]] std::string_view value() const;

    // Calls use(local name) for each attribute of the current element; value()
    // is the attribute's value while use runs.
    template <class Use>
    void for_each_attribute(Use use)
    {
        while (next_attribute())
            use(local_name());
    }
    // Whether the current element carries xml:space, whatever its value.
    [[nodiscard]] bool has_xml_space();

    // The longest text between two pieces of markup; the parser's own limit
    // for a text node.
    static constexpr std::size_t max_text_bytes = 10000000;

private:
    bool next_attribute();
    // Parses on until a node is ready or the part ends.
    bool fill();
    void parse(const char* bytes, std::size_t size, bool last);
    [[noreturn]] void fail();
    void drain();

    struct input_state;
    struct parsed;
    std::unique_ptr<input_state> input;
    std::unique_ptr<parsed> nodes;
};

// Whether the text is white space alone, as XML counts it.
[[nodiscard]] bool is_xml_white_space(std::string_view text);

}  // namespace zk46
