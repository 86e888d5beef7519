/*
 * Keeps the table of document types and the global pointers to the documents that the commands and
 * the terminal work on. Types are appended first and then addressed by index, for attaching a
 * window factory or building a default document. Changing the current document may move the
 * terminal to a default document, so that it stays on its own type. The two pointers own nothing:
 * forget_document has to run when a document goes away, or they would dangle.
 */
#include "app/db_type.h"

#include "app/document_opener.h"
#include "app/util/exception.h"
#include "app/util/file_names.h"
#include "app/util/text_case.h"
#include "comms/terminal_session.h"
#include "table/gendb.h"
#include "zk46db/zk46db.h"

#include <cstring>
#include <string>
#include <string_view>

namespace zk46 {

Tdb_types db_types;
Tgendb* current_db = nullptr;
Tgendb* terminal_db = nullptr;

// The new type's index is the count before the call: the first gets 0, the twentieth 19, and a
// twenty-first throws before anything is written, leaving the table unchanged. The text pointers
// are stored, not copied.
int add_db_type(const char* name, const char* extension, const char* import_extension, const char* panel_marker,
                const char* template_file, const char* header_line, const char* header_line_2, bool zip_tagged,
                db_factory factory, db_firmware_command firmware_command)
{
    if (db_types.count >= max_db_types)
        throw Exception("Cannot register document type \"" + std::string(name ? name : "") + "\": at most " +
                        std::to_string(max_db_types) + " document types can be registered");
    Tdb_type& entry = db_types.entries[static_cast<std::size_t>(db_types.count)];
    entry.name = name;
    entry.extension = extension;
    entry.import_extension = import_extension;
    entry.panel_marker = panel_marker;
    entry.template_file = template_file;
    entry.header_line = header_line;
    entry.header_line_2 = header_line_2;
    entry.zip_tagged = zip_tagged;
    entry.factory = factory;
    entry.firmware_command = firmware_command;
    // The window factory is attached later by set_window_factory, which needs the entry to be
    // counted already.
    entry.window_factory = nullptr;
    entry.default_db.reset();
    ++db_types.count;
    return 0;
}

// Valid indexes run from 0 to count - 1. The array has slots beyond that, but they hold no
// registered type, so they are refused too.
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

Tgendb& default_db(int type_index)
{
    Tdb_type& entry = checked_entry(type_index);
    if (!entry.default_db) {
        std::unique_ptr<Tgendb> db = entry.factory();
        // The name is set before the document is kept, because set_current_db compares type_name
        // to find the terminal's type.
        db->type_name = entry.name;
        entry.default_db = std::move(db);
    }
    return *entry.default_db;
}

// A null db is allowed and leaves no current document. The terminal's document is only ever
// replaced here, never set for the first time: while terminal_db is null it stays null.
void set_current_db(Tgendb* db)
{
    current_db = db;
    if (!terminal_db)
        return;
    // A busy terminal keeps the document it is working for, even though current_db has already
    // changed.
    if (terminal_is_busy(terminal_session()))
        return;
    if (db && db->type_name == terminal_db->type_name) {
        terminal_db = db;
        return;
    }
    // Reached when db is null or of another type: the terminal falls back to the default document
    // of its own type. The name is copied first because the loop reassigns terminal_db.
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
    // The empty case is handled apart because substr(1) on an empty view throws.
    return extension.empty() ? std::string_view() : std::string_view(extension).substr(1);
}

bool extension_is(std::string_view extension, const char* wanted)
{
    // An unset or empty table text matches nothing, so a type without an import extension is
    // passed over.
    return wanted && *wanted && equal_ignoring_case(extension, wanted);
}

}  // namespace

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

void register_db_types()
{
    register_db_type();
}

void clear_db_types()
{
    // Assigning a fresh entry destroys its default document. The global pointers are cleared below
    // because they may refer to one of those.
    for (int i = 0; i < db_types.count; ++i)
        db_types.entries[static_cast<std::size_t>(i)] = Tdb_type{};
    db_types.count = 0;
    current_db = nullptr;
    terminal_db = nullptr;
}

}  // namespace zk46
