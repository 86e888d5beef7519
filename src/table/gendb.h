#pragma once

#include <array>
#include <string>
#include <vector>

namespace zk46 {

class Tbase_table;
class Twindow_view;

// One entry of a document's undo stack: the text a cell showed before a
// change, or, with column and row -1, the marker that closes a group of
// changes and describes it.
struct Tundo_record {
    int column = -1;
    int row = -1;
    std::string text;
};

// The generic document: a named file made of tables. Every document type
// derives from it.
class Tgendb {
public:
    // The table list ends with a null entry, so a document holds one table fewer.
    static constexpr int max_tables = 100;

    Tgendb() = default;
    virtual ~Tgendb();

    Tgendb(const Tgendb&) = delete;
    Tgendb& operator=(const Tgendb&) = delete;

    // Enters a table after the others and makes this its document. The
    // document that registers a table also owns it. Raises zk46::Exception
    // when the list is full.
    void register_table(Tbase_table& table);

    std::vector<Tundo_record> undo_stack;
    bool modified = false;
    // The tables in document order, followed by a null entry.
    std::array<Tbase_table*, max_tables> tables{};
    Tbase_table* current_table = nullptr;
    int current_table_index = 0;
    int table_count = 0;
    // The document window; null while the document has none. Not owned: the
    // window owns the document.
    Twindow_view* window = nullptr;
    std::string file_name;
    std::string extension;
    std::string template_extension;
    std::string type_name;
    std::string panel_marker;
    // While set, cell edits push no undo records.
    bool undo_recording_off = false;
};

}  // namespace zk46
