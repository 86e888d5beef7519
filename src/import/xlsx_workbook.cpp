/*
 * Opens a workbook's archive and works out which member holds each sheet. open and open_bytes drop
 * the former workbook, make the zip_reader and call read_workbook, which reads the relationships
 * and then the list of sheets. sheet_names and sheet_ids run in parallel, and sheet_part_name
 * later follows a sheet's id through relationships to its member. The parts are opened through
 * open_part, which applies the size limit.
 */
#include "import/xlsx_reader.h"

#include "import/xml_part.h"
#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/ui.h"
#include "platform/zip_file.h"

#include <vector>

namespace zk46 {

namespace {

constexpr std::string_view workbook_member = "xl/workbook.xml";
constexpr std::string_view workbook_relationships_member = "xl/_rels/workbook.xml.rels";
constexpr std::string_view default_shared_strings_member = "xl/sharedStrings.xml";

// A member named relative to the workbook's folder, or from the package's
// root with a leading slash; "." and ".." steps resolved.
std::string resolve_target(std::string_view target)
{
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/a.xml" becomes "xl/a.xml",
    // and "../a.xml" becomes "a.xml".
    std::string path = target.starts_with('/') ? std::string(target.substr(1)) : "xl/" + std::string(target);
    std::vector<std::string> steps;
    std::size_t start = 0;
    // The last step has no slash after it, so end is then the size and start passes it, which ends
    // the loop. A trailing slash gives one more step, an empty one, which is skipped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(start, end - start);
        if (step == "..") {
            // A ".." at the package's root has nothing to remove and is ignored.
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& step : steps) {
        if (!resolved.empty())
            resolved += '/';
        resolved += step;
    }
    return resolved;
}

// The archive, or null after telling the user why it cannot be opened.
template <class Open>
std::unique_ptr<zip_reader> opened_archive(Open open, const std::string& name)
{
    // The archive is made inside the try by calling open, which is why callers pass a lambda and
    // not a finished reader.
    try {
        return open();
    } catch (const Exception& e) {
        const auto* archive_error = dynamic_cast<const zip_open_error*>(&e);
        show_error("Can't open spreadsheet\n\n" +
                   (archive_error && archive_error->damaged()
                        ? "The workbook " + name +
                              " is damaged: it is not a whole zip archive, as every XLSX workbook is."
                        : std::string(e.what())));
        return nullptr;
    }
}

}  // namespace

void Txlsx_reader::close()
{
    // The reader may have been made from archive_bytes, so it goes before they are cleared.
    zip.reset();
    archive_bytes.clear();
    sheet_names.clear();
    sheet_ids.clear();
    relationships.clear();
    shared_strings_member = default_shared_strings_member;
    // Left set, this would make the next workbook's cells index an empty table.
    shared_strings_loaded = false;
    shared_strings.clear();
    clear_table();
    current_sheet = 0;
}

void Txlsx_reader::open(const std::string& path)
{
    close();
    // After a failure zip is null and read_workbook returns at once, so the user sees one message
    // and the sheet list stays empty.
    zip = opened_archive([&] { return std::make_unique<zip_reader>(path); }, path);
    read_workbook();
}

void Txlsx_reader::open_bytes(std::string bytes, const std::string& name)
{
    close();
    // The bytes move into the member first, and the reader is made from the member, because the
    // parameter ends with this call.
    archive_bytes = std::move(bytes);
    zip = opened_archive([&] { return std::make_unique<zip_reader>(archive_bytes, name); }, name);
    read_workbook();
}

std::unique_ptr<byte_stream> Txlsx_reader::open_part(const std::string& member) const
{
    // The caller must have made sure that zip is set. This tests the size the archive records
    // before anything is inflated; xml_part then holds the bytes it really reads to the same
    // limit.
    const std::uint64_t size = zip->member_info(member).size;
    if (size > max_part_bytes)
        throw Exception(member + " inflates to " + std::to_string(size) + " bytes, more than " +
                        std::to_string(max_part_bytes >> 20) + " MiB");
    return zip->open_member(member);
}

void Txlsx_reader::read_workbook()
{
    sheet_names.clear();
    sheet_ids.clear();
    if (!zip)
        return;
    read_relationships();
    try {
        const std::string member(workbook_member);
        const std::unique_ptr<byte_stream> stream = open_part(member);
        read_workbook_part(*stream, member);
    } catch (const Exception& e) {
        // Sheets listed before the fault are dropped, while the archive and the relationships
        // stay.
        sheet_names.clear();
        sheet_ids.clear();
        show_error(std::string("Can't open workbook.xml\n\n") + e.what());
    }
}

// The relationships only say where parts are: without them (or with a
// damaged list) sheets are found by their numbered names, quietly.
void Txlsx_reader::read_relationships()
{
    relationships.clear();
    shared_strings_member = default_shared_strings_member;
    const std::string member(workbook_relationships_member);
    if (!zip->has_member(member))
        return;
    try {
        const std::unique_ptr<byte_stream> stream = open_part(member);
        xml_part part(*stream, max_part_bytes, member);
        while (part.next()) {
            if (part.kind() != xml_part::element || part.depth() != 1 || part.local_name() != "Relationship")
                continue;
            std::string id, target, type;
            bool external = false;
            part.for_each_attribute([&](std::string_view name) {
                const std::string_view value = part.value();
                // Local names come without their prefix, so two attributes can share one; the
                // first with a value is kept.
                if (name == "Id" && id.empty())
                    id = value;
                else if (name == "Target" && target.empty())
                    target = value;
                else if (name == "Type" && type.empty())
                    type = value;
                else if (name == "TargetMode")
                    external = value == "External";
            });
            // An external target lies outside the archive and has no member to find.
            if (external || target.empty())
                continue;
            std::string resolved = resolve_target(target);
            // The start of a type differs between the strict and transitional forms of the format,
            // so only its ending is compared. This must come before resolved is moved away below.
            if (type.ends_with("/sharedStrings"))
                shared_strings_member = resolved;
            relationships.emplace_back(std::move(id), std::move(resolved));
        }
    } catch (const Exception&) {
        // Entries read before the fault are dropped as well, so that sheets are not found partly
        // by list and partly by number.
        relationships.clear();
        shared_strings_member = default_shared_strings_member;
    }
}

void Txlsx_reader::read_workbook_part(byte_stream& stream, const std::string& name)
{
    xml_part part(stream, max_part_bytes, name);
    bool in_workbook = false;
    bool in_sheets = false;
    while (part.next()) {
        if (part.kind() == xml_part::end_element) {
            const std::string_view name = part.local_name();
            if (name == "sheets" && part.depth() == 1)
                in_sheets = false;
            else if (name == "workbook" && part.depth() == 0)
                in_workbook = false;
            continue;
        }
        if (part.kind() != xml_part::element)
            continue;
        const std::string_view name = part.local_name();
        const int depth = part.depth();
        if (depth == 0 && name == "workbook") {
            in_workbook = !part.is_empty_element();
        } else if (depth == 1 && in_workbook && name == "sheets") {
            in_sheets = !part.is_empty_element();
        } else if (depth == 2 && in_sheets && name == "sheet") {
            std::optional<std::string> sheet_name;
            std::string id;
            part.for_each_attribute([&](std::string_view local) {
                // The relationship's id is written with a prefix, as in r:id, and its local name
                // is "id"; sheetId is another name and doesn't match.
                if (local == "name" && !sheet_name)
                    sheet_name = std::string(part.value());
                else if (local == "id" && id.empty())
                    id = part.value();
            });
            // Both lists grow together, so one index serves for both. A sheet without a name is
            // left out, and one without an id keeps an empty entry.
            if (sheet_name) {
                sheet_names.push_back(std::move(*sheet_name));
                sheet_ids.push_back(std::move(id));
            }
        }
    }
}

std::string Txlsx_reader::sheet_part_name(int index) const
{
    // Indexes count from 0 and the names from 1: index 0 gives "xl/worksheets/sheet1.xml".
    const std::string numbered = "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml";
    // An empty id is turned away here, or it would match a relationship that has no id either.
    if (index < 0 || static_cast<std::size_t>(index) >= sheet_ids.size() || sheet_ids[index].empty())
        return numbered;
    // The first relationship with the id decides: if its member is not in the archive, the
    // numbered name is used without looking further.
    for (const auto& [id, member] : relationships)
        if (id == sheet_ids[static_cast<std::size_t>(index)])
            return zip && zip->has_member(member) ? member : numbered;
    return numbered;
}

}  // namespace zk46
