#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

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
// recognised, and how to build one. Registered as one record:
//   add_db_type({.name = "ZK46", .extension = "zk46", ..., .factory = create_zk46db});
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
    // A type may bring its own window; the user interface fills in the
    // document window for those that do not.
    db_window_factory window_factory = nullptr;
};

inline constexpr int max_db_types = 20;

struct Tdb_types {
    std::array<Tdb_type, max_db_types> entries;
    // Each type's default document: built on first need, without a window;
    // lives until the program ends.
    std::array<std::unique_ptr<Tgendb>, max_db_types> default_dbs;
    int count = 0;
};

extern Tdb_types db_types;
// The document the main window's commands act on.
extern Tgendb* current_db;
// The document the terminal sends and captures for.
extern Tgendb* terminal_db;

// Appends a type; returns 0. A registration past max_db_types raises
// zk46::Exception. The texts must live as long as the program.
int add_db_type(const Tdb_type& type);
void set_window_factory(int type_index, db_window_factory factory);

// Builds a document of the type as opening a new one does: the factory's
// document with its type name set. An exception from the factory passes on.
[[nodiscard]] std::unique_ptr<Tgendb> new_db(int type_index);

// The type's windowless default document, built by new_db on first use; an
// exception from the factory passes on and nothing is kept.
Tgendb& default_db(int type_index);

// True while the terminal is busy with its document (sending or capturing);
// it then keeps that document whatever becomes current. Installed by the
// terminal; without one the terminal is never busy.
using terminal_busy_check = bool (*)();
void set_terminal_busy_check(terminal_busy_check check);

// Makes db current and keeps the terminal's document on the terminal's type.
void set_current_db(Tgendb* db);

// Drops every global reference to a document that is going away.
void forget_document(const Tgendb* db);

// The type whose document, import or template extension the file name has
// (compared without case), in table order; -1 for none.
[[nodiscard]] int db_type_of_file_name(const std::string& path);

// Frees the default documents and empties the table (end of program, tests).
void clear_db_types();

// The documents that have a document window, in the order their windows opened.
[[nodiscard]] const std::vector<Tgendb*>& open_documents();
void add_open_document(Tgendb& db);
// Takes a document off the list (its window is going away).
void forget_open_document(const Tgendb* db);
// The document shown in the window; null when the window holds none of ours.
[[nodiscard]] Tgendb* document_of_window(const Twindow_view* window);

}  // namespace zk46
