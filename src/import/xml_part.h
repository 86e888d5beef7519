#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

struct _xmlTextReader;

namespace zk46 {

class byte_stream;

// One XML part of a workbook, pulled node by node from a byte stream that is
// read as the parser asks (nothing is held whole). No entity is substituted,
// no DTD loaded and nothing fetched; a DOCTYPE ends the part before the
// parser sees it, so no declaration it holds is ever parsed.
class xml_part {
public:
    enum node_kind { element, end_element, text, other };

    // Raises zk46::Exception when the stream yields more than max_bytes.
    xml_part(byte_stream& input, std::uint64_t max_bytes);
    ~xml_part();
    xml_part(const xml_part&) = delete;
    xml_part& operator=(const xml_part&) = delete;

    // The next node; false at the end of the part, at a DOCTYPE and at
    // malformed XML alike (what came before stays read). A failure of the
    // stream itself (a damaged member, a part over its limit) is raised here
    // instead: it is no end of the part. Where the XML ends before the
    // stream, the rest of the stream is read first, so that a damaged member
    // shows as one even where its damage broke the XML.
    [[nodiscard]] bool next();
    [[nodiscard]] node_kind kind() const { return current_kind; }
    [[nodiscard]] int depth() const;
    [[nodiscard]] bool is_empty_element() const;
    // Without any namespace prefix.
    [[nodiscard]] std::string_view local_name() const;
    // The text of a text node (also white space and significant white space).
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

private:
    bool next_attribute();
    void drain();

    struct input_state;
    std::unique_ptr<input_state> input;
    _xmlTextReader* reader = nullptr;
    node_kind current_kind = other;
    bool on_attribute = false;
};

// Whether the text is white space alone, as XML counts it.
[[nodiscard]] bool is_xml_white_space(std::string_view text);

}  // namespace zk46
