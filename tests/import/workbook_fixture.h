#pragma once

// Workbooks made in memory for the import's tests: sheet parts from a few
// lines of XML or from a grid of cell texts, and whole packages zipped by the
// program's own archive writer.

#include "import/xlsx_reader.h"
#include "platform/files.h"
#include "platform/zip_file.h"
#include "support/temp_folder.h"

#include <string>
#include <utility>
#include <vector>

namespace zk46::test {

inline constexpr const char* sheet_namespaces =
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A worksheet part: the dimension element (none when ref is empty) and the
// rows given as XML.
inline std::string sheet_xml(const std::string& rows, const std::string& ref = "")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ";
    xml += sheet_namespaces;
    xml += ">";
    if (!ref.empty())
        xml += "<dimension ref=\"" + ref + "\"/>";
    return xml + "<sheetData>" + rows + "</sheetData></worksheet>";
}

inline std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A sheet of texts, row by row from A1: a text of digits alone becomes a
// number cell, any other text an inline string, an empty text no cell.
inline std::string grid_sheet_xml(const std::vector<std::vector<std::string>>& grid)
{
    std::string rows;
    for (std::size_t r = 0; r < grid.size(); ++r) {
        rows += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            const std::string& text = grid[r][c];
            if (text.empty())
                continue;
            const std::string ref = column_letters(static_cast<int>(c)) + std::to_string(r + 1);
            if (text.find_first_not_of("0123456789") == std::string::npos)
                rows += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
            else
                rows += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(text) + "</t></is></c>";
        }
        rows += "</row>";
    }
    return sheet_xml(rows);
}

// The workbook part naming the sheets, each with relationship id rId<n>.
inline std::string workbook_xml(const std::vector<std::string>& names)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook ";
    xml += sheet_namespaces;
    xml += "><sheets>";
    for (std::size_t i = 0; i < names.size(); ++i)
        xml += "<sheet name=\"" + escaped(names[i]) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" +
               std::to_string(i + 1) + "\"/>";
    return xml + "</sheets></workbook>";
}

// The workbook's relationships: rId<n> to each target in turn.
inline std::string relationships_xml(const std::vector<std::string>& targets)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < targets.size(); ++i)
        xml += "<Relationship Id=\"rId" + std::to_string(i + 1) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" +
               targets[i] + "\"/>";
    return xml + "</Relationships>";
}

using members = std::vector<std::pair<std::string, std::string>>;

// The bytes of a zip archive holding the members, deflated.
inline std::string zip_bytes(const members& contents, int compression = zip_deflated)
{
    temp_folder folder;
    const std::string path = folder.file("book.xlsx");
    zip_writer writer(path);
    for (const auto& [name, bytes] : contents)
        writer.add(name, bytes, compression);
    writer.commit();
    std::vector<char> bytes;
    read_whole_file(path, bytes, std::size_t{1} << 30);
    return {bytes.begin(), bytes.end()};
}

// A workbook whose sheets are named and filled in order, found through its
// relationships at the numbered names.
inline std::string workbook_bytes(const std::vector<std::pair<std::string, std::string>>& sheets,
                                  const std::string& shared_strings = "")
{
    std::vector<std::string> names;
    std::vector<std::string> targets;
    members contents;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        names.push_back(sheets[i].first);
        targets.push_back("worksheets/sheet" + std::to_string(i + 1) + ".xml");
        contents.emplace_back("xl/" + targets.back(), sheets[i].second);
    }
    contents.emplace_back("xl/workbook.xml", workbook_xml(names));
    contents.emplace_back("xl/_rels/workbook.xml.rels", relationships_xml(targets));
    if (!shared_strings.empty())
        contents.emplace_back("xl/sharedStrings.xml", shared_strings);
    return zip_bytes(contents);
}

}  // namespace zk46::test
