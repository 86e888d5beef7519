// File > Merge: tables of another file in the text form brought into a
// document, each table keeping its rows, taking the file's, or both.
#include "table/gendb.h"

#include "util/program.h"
#include "platform/files.h"
#include "platform/text_buffer.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/xml_text.h"

#include <vector>

namespace zk46 {

namespace {

// Sets every table's merge_skip for the read and clears it afterwards: a
// table left skipped would ignore its rows in every later read.
class merge_skip_scope {
public:
    merge_skip_scope(Tgendb& document, const std::vector<merge_table_choice>& choices) : document(document)
    {
        for (int i = 0; i < document.table_count; ++i) {
            const auto index = static_cast<std::size_t>(i);
            document.tables[index]->merge_skip = index >= choices.size() || !choices[index].merge;
        }
    }
    ~merge_skip_scope()
    {
        for (int i = 0; i < document.table_count; ++i)
            document.tables[static_cast<std::size_t>(i)]->merge_skip = false;
    }
    merge_skip_scope(const merge_skip_scope&) = delete;
    merge_skip_scope& operator=(const merge_skip_scope&) = delete;

private:
    Tgendb& document;
};

void reset_table(Tbase_table& table)
{
    table.next_row_hint = 0;
    if (table.text_control)
        table.text_control->clear();
    else
        table.set_layout({});
}

// Where rows with names the table does not have yet may go: after the last
// named row. "eqntop" lines of a text table go to the top.
void set_next_row_hint(Tbase_table& table)
{
    const int key_col = table.get_key_column();
    if (key_col >= 0) {
        if (const int row = table.find_free_row(key_col); row >= 0)
            table.next_row_hint = row;
    } else if (table.get_row_count() < 1) {
        table.next_row_hint = 0;
    }
}

}  // namespace

void Tgendb::merge_from_file(const std::string& path)
{
    std::vector<merge_table_choice> choices;
    choices.reserve(static_cast<std::size_t>(table_count));
    for (int i = 0; i < table_count; ++i) {
        Tbase_table& table = *tables[static_cast<std::size_t>(i)];
        // Ordinary tables keep their rows; profile tables (hidden in basic
        // mode) take the file's.
        const bool ordinary = table.is_shown_in_basic_mode();
        choices.push_back({table.get_title(), ordinary, !ordinary});
    }
    if (!ui().select_merge_tables(std::string(program_name) + " Select Tables", choices))
        return;
    read_merge_file(path, choices);
}

bool Tgendb::read_merge_file(const std::string& path, const std::vector<merge_table_choice>& choices)
{
    std::vector<char> bytes;
    try {
        read_whole_file(path, bytes, max_xml_bytes);
    } catch (const file_error&) {
        show_error("Could not open file to be merged : " + path);
        return false;
    }
    return read_merge_text(std::string_view(bytes.data(), bytes.size()), choices);
}

bool Tgendb::read_merge_text(std::string_view bytes, const std::vector<merge_table_choice>& choices)
{
    begin_load();
    std::vector<Txml_element> elements;
    if (!scan_xml_text(bytes, panel_marker, {}, elements))
        return false;

    bool changed = false;
    const merge_skip_scope skips(*this, choices);
    for (int i = 0; i < table_count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (index < choices.size() && !choices[index].keep) {
            reset_table(*tables[index]);
            changed = true;
        }
    }
    for (int i = 0; i < table_count; ++i)
        set_next_row_hint(*tables[static_cast<std::size_t>(i)]);
    if (read_xml_elements(elements) > 0)
        changed = true;
    end_load();

    for (int i = 0; i < table_count; ++i) {
        Tbase_table& table = *tables[static_cast<std::size_t>(i)];
        table.update_links();
        if (table.text_control)
            table.text_control->select(0, 0);
    }
    if (changed)
        set_modified(true);
    return true;
}

}  // namespace zk46
