/*
 * Loads the workbook's table of shared strings, once for each opened workbook. read_shared_strings
 * decides whether there is anything to load and turns an Exception into a message, while
 * read_shared_strings_part walks the nodes and appends one entry for each si. Cells refer to an
 * entry by its position, so the order and number of entries must match the part exactly.
 */
#include "import/xlsx_reader.h"

#include "import/xlsx_string_item.h"
#include "import/xml_part.h"
#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/ui.h"
#include "platform/zip_file.h"

#include <algorithm>

namespace zk46 {

bool Txlsx_reader::read_shared_strings()
{
    // With no archive open this still succeeds: read_sheet reports that case itself.
    if (shared_strings_loaded || !zip)
        return true;
    shared_strings.clear();
    // A workbook may have no such part, so a missing member leaves an empty table and no error.
    if (!zip->has_member(shared_strings_member))
        return true;
    try {
        const std::unique_ptr<byte_stream> stream = open_part(shared_strings_member);
        read_shared_strings_part(*stream);
        shared_strings_loaded = true;
        return true;
    } catch (const Exception& e) {
        // Items taken before the fault go too, and the flag stays false, so the next call reads
        // the part afresh.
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

}  // namespace zk46
