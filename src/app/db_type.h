#pragma once

#include <array>
#include <memory>
#include <string>

namespace zk46 {

class Tgendb;
class Twindow_view;

// Builds a new document of a type, without a window; loads nothing.
using db_factory = std::unique_ptr<Tgendb> (*)();
// Builds the window of a new document and hands the document to it: the
// window owns it from then on. Registered by the user interface.
using db_window_factory = Twindow_view* (*)(std::unique_ptr<Tgendb> document);
using db_firmware_command = void (*)();

// One kind of document the program knows: how its files are named and
// recognised, and how to build one.
struct Tdb_type {
    const char* name = nullptr;
    const char* extension = nullptr;
    const char* import_extension = nullptr;
    const char* panel_marker = nullptr;
    const char* template_file = nullptr;
    const char* header_line = nullptr;
    const char* header_line_2 = nullptr;
    bool zip_tagged = false;
    db_factory factory = nullptr;
    db_firmware_command firmware_command = nullptr;
    db_window_factory window_factory = nullptr;
    // Built on first need, without a window; lives until the program ends.
    std::unique_ptr<Tgendb> default_db;
};

inline constexpr int max_db_types = 20;

struct Tdb_types {
    std::array<Tdb_type, max_db_types> entries;
    int count = 0;
};

extern Tdb_types db_types;
// The document the main window's commands act on.
extern Tgendb* current_db;
// The document the terminal sends and captures for.
extern Tgendb* terminal_db;

// Appends a type; returns 0. A registration past max_db_types raises
// zk46::Exception. The texts must live as long as the program.
int add_db_type(const char* name, const char* extension, const char* import_extension, const char* panel_marker,
                const char* template_file, const char* header_line, const char* header_line_2, bool zip_tagged,
                db_factory factory, db_firmware_command firmware_command);
void set_window_factory(int type_index, db_window_factory factory);

// The type's windowless default document, built on first use. An exception
// from the factory passes on and nothing is kept.
Tgendb& default_db(int type_index);

// Makes db current and keeps the terminal's document on the terminal's type.
void set_current_db(Tgendb* db);

// Drops every global reference to a document that is going away.
void forget_document(const Tgendb* db);

// The type whose document, import or template extension the file name has
// (compared without case), in table order; -1 for none.
[[nodiscard]] int db_type_of_file_name(const std::string& path);

// Registers the document types the program knows. Called once from main.
void register_db_types();

// Frees the default documents and empties the table (end of program, tests).
void clear_db_types();

}  // namespace zk46
