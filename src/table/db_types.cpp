/*
 * Keeps the registry of document types and tracks which documents are open, current and used by
 * the terminal. A type's index is its place in registration order and selects both its entry and
 * its default document, which is created on first use and owned by the registry. The open list and
 * the current and terminal pointers own nothing, so a document must be forgotten here before it is
 * destroyed.
 */
#include "table/db_types.h"

#include "platform/exception.h"
#include "table/gendb.h"
#include "util/file_names.h"
#include "util/text_case.h"

#include <cstring>
#include <string>
#include <string_view>

namespace zk46 {

Tdb_types db_types;
Tgendb* current_db = nullptr;
Tgendb* terminal_db = nullptr;

// Returns 0, not the new index, which is the count before the call. A full registry throws before
// anything is changed.
int add_db_type(const Tdb_type& type)
{
    if (db_types.count >= max_db_types)
        throw Exception("Cannot register document type \"" + std::string(type.name ? type.name : "") +
                        "\": at most " + std::to_string(max_db_types) + " document types can be registered");
    const auto index = static_cast<std::size_t>(db_types.count);
    db_types.entries[index] = type;
    db_types.default_dbs[index].reset();
    ++db_types.count;
    return 0;
}

// Also catches the -1 that db_type_of_file_name returns for an unknown file.
static Tdb_type& checked_entry(int type_index)
{
    if (type_index < 0 || type_index >= db_types.count)
        throw Exception("No document type " + std::to_string(type_index) + " (" + std::to_string(db_types.count) +
                        " registered)");
    return db_types.entries[static_cast<std::size_t>(type_index)];
}

void set_window_factory(int type_index, db_window_factory factory)
{
    checked_entry(type_index).window_factory = factory;
}

std::unique_ptr<Tgendb> new_db(int type_index)
{
    const Tdb_type& entry = checked_entry(type_index);
    std::unique_ptr<Tgendb> db = entry.factory();
    // set_current_db compares this name to tell whether two documents are of the same type.
    db->type_name = entry.name;
    return db;
}

Tgendb& default_db(int type_index)
{
    // Called for its exception alone, before the index is used on default_dbs.
    checked_entry(type_index);
    std::unique_ptr<Tgendb>& db = db_types.default_dbs[static_cast<std::size_t>(type_index)];
    if (!db)
        db = new_db(type_index);
    return *db;
}

namespace {

// While null, the terminal counts as not busy.
terminal_busy_check busy_check = nullptr;

std::vector<Tgendb*>& open_list()
{
    static std::vector<Tgendb*> documents;
    return documents;
}

}  // namespace

void set_terminal_busy_check(terminal_busy_check check)
{
    busy_check = check;
}

// The current document always changes; the terminal's follows only if one is set and the terminal
// is not busy. A null db, or one of another type, moves the terminal to the default document of
// its own type.
void set_current_db(Tgendb* db)
{
    current_db = db;
    if (!terminal_db)
        return;
    if (busy_check && busy_check())
        return;
    if (db && db->type_name == terminal_db->type_name) {
        terminal_db = db;
        return;
    }
    // Copied because the loop reassigns terminal_db.
    const std::string terminal_type = terminal_db->type_name;
    for (int i = 0; i < db_types.count; ++i) {
        if (terminal_type == db_types.entries[static_cast<std::size_t>(i)].name)
            terminal_db = &default_db(i);
    }
}

void forget_document(const Tgendb* db)
{
    forget_open_document(db);
    if (current_db == db)
        current_db = nullptr;
    if (terminal_db == db)
        terminal_db = nullptr;
}

namespace {

// The extension without its dot; "" for a name without one.
std::string_view without_dot(const std::string& extension)
{
    return extension.empty() ? std::string_view() : std::string_view(extension).substr(1);
}

bool extension_is(std::string_view extension, const char* wanted)
{
    // A type that leaves an extension null or empty matches no file by it.
    return wanted && *wanted && equal_ignoring_case(extension, wanted);
}

}  // namespace

// Returns the first registered type whose own, import or template extension fits, ignoring case,
// or -1 if none does.
int db_type_of_file_name(const std::string& path)
{
    const std::string dotted = file_extension(path);
    if (dotted.empty())
        return -1;
    const std::string_view e = without_dot(dotted);
    for (int i = 0; i < db_types.count; ++i) {
        const Tdb_type& t = db_types.entries[static_cast<std::size_t>(i)];
        const std::string template_extension = t.template_file ? file_extension(t.template_file) : std::string();
        if (extension_is(e, t.extension) || extension_is(e, t.import_extension) ||
            (!template_extension.empty() && equal_ignoring_case(e, without_dot(template_extension))))
            return i;
    }
    return -1;
}

void clear_db_types()
{
    for (int i = 0; i < db_types.count; ++i) {
        db_types.entries[static_cast<std::size_t>(i)] = Tdb_type{};
        db_types.default_dbs[static_cast<std::size_t>(i)].reset();
    }
    db_types.count = 0;
    // Either pointer may refer to a default document destroyed in the loop above.
    current_db = nullptr;
    terminal_db = nullptr;
}

const std::vector<Tgendb*>& open_documents()
{
    return open_list();
}

void add_open_document(Tgendb& db)
{
    open_list().push_back(&db);
}

void forget_open_document(const Tgendb* db)
{
    std::erase(open_list(), db);
}

Tgendb* document_of_window(const Twindow_view* window)
{
    // Without this test, null would match a document whose window is null.
    if (!window)
        return nullptr;
    for (Tgendb* db : open_list())
        if (db->window == window)
            return db;
    return nullptr;
}

}  // namespace zk46
