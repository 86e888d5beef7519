/*
 * Gathers the text of one string item, for the shared table and for inline cells alike. begin
 * notes the item's depth, and the caller then hands each following node to take until it returns
 * true. Depths relative to the item tell its own t from a run's.
 */
#include "import/xlsx_string_item.h"

#include "import/xlsx_reader.h"
#include "import/xml_part.h"

namespace zk46 {

void xlsx_string_item::begin(const xml_part& part)
{
    depth = part.depth();
    open = true;
    // One object serves many items, so the flags start afresh; keep_space is set whenever a t
    // opens.
    in_run = in_t = text_seen = false;
    item_text.clear();
}

bool xlsx_string_item::take(xml_part& part)
{
    switch (part.kind()) {
    case xml_part::element:
        element(part);
        return false;
    case xml_part::end_element:
        if (part.depth() == depth) {
            open = false;
            decode_xml_escapes(item_text);
            return true;
        }
        end_element(part);
        return false;
    case xml_part::text:
        if (in_t && (keep_space || !is_xml_white_space(part.value())))
            item_text.append(part.value());
        return false;
    }
    return false;
}

void xlsx_string_item::element(xml_part& part)
{
    const int at = part.depth();
    const std::string_view name = part.local_name();
    const bool empty = part.is_empty_element();
    if (at == depth + 1 && name == "r") {
        in_run = !empty;
    } else if ((at == depth + 1 || (at == depth + 2 && in_run)) && name == "t" && !empty) {
        in_t = true;
        keep_space = part.has_xml_space();
    }
}

void xlsx_string_item::end_element(const xml_part& part)
{
    const int at = part.depth();
    const std::string_view name = part.local_name();
    if (in_t && name == "t" && (at == depth + 1 || at == depth + 2)) {
        in_t = false;
        // Set at the end tag, so <t></t> counts as text but <t/> does not.
        text_seen = true;
    } else if (in_run && at == depth + 1 && name == "r") {
        in_run = false;
    }
}

}  // namespace zk46
