/*
 * Holds the decisions and actions behind the main window's menus, apart from any widget. Some
 * functions only compute: which items are enabled and with what caption, why a comparison is
 * refused, what a hint or the About box says. The others act on a document, and they work with two
 * notions of it: active, the document of the active window passed in by the caller, and the shared
 * current_db, which transfers and merging use. transfer_selected may move current_db while it
 * works and then sets it to the active document if there is one.
 */
#include "app/main_commands.h"

#include "util/app_flags.h"
#include "table/db_types.h"
#include "util/program.h"
#include "util/command_line.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "util/version_info.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "table/gendb.h"

#include <malloc.h>
#include <unistd.h>

#include <typeinfo>

namespace zk46 {

namespace {

std::string transfer_caption(std::string_view type_name)
{
    return "Transfer " + std::string(type_name) + " DB to/from Panel";
}

}  // namespace

Tfile_menu_state file_menu_state(Tgendb* active, bool terminal_visible)
{
    Tfile_menu_state state;
    state.transfer_selected_enabled = db_types.count > 1;
    if (active) {
        state.document_items_enabled = true;
        state.transfer_current_enabled = true;
        state.transfer_current_caption = transfer_caption(active->type_name);
    } else {
        // With no active document the transfer item stays usable when there is just one type,
        // since transfer_current can then fall back on that type's default document.
        state.transfer_current_enabled = db_types.count == 1;
        state.transfer_current_caption =
            db_types.count == 1 ? transfer_caption(db_types.entries[0].name) : "Transfer DB to/from Panel";
    }
    state.terminal_current_enabled =
        db_types.count == 1 || (current_db && current_db->terminal_baud_rate() != 0) || terminal_visible;
    state.merge_visible = advanced_mode && current_db && !current_db->hook_14();
    return state;
}

bool co_detector_check_visible(Tgendb* active)
{
    return active && active->hook_35();
}

void export_document(Tgendb* active)
{
    if (!active) {
        show_error("Nothing to export");
        return;
    }
    // A failed check has reported its own findings.
    if (active->check_database())
        active->export_json(Tgendb::export_ask);
}

std::string compare_refusal(int window_count, const Tgendb* current, const Tgendb* other)
{
    if (window_count != 2 || !current || !other)
        return "You must have exactly two windows open -\n"
               "the current version and the old version you want to compare it with.\n"
               "The current version must be on top.";
    // Null pointers are ruled out above, as typeid on a dereferenced null pointer to a polymorphic
    // object throws std::bad_typeid.
    if (typeid(*current) != typeid(*other))
        return "The database types are not the same";
    return "";
}

void merge_into_current(std::string_view filter, const std::string& last_open_dir)
{
    std::string path;
    if (!file_dialog(path, filter, "", "", last_open_dir, false))
        return;
    if (current_db)
        current_db->merge_from_file(path);
}

void transfer_selected(int type_index, Tgendb* active)
{
    if (type_index < 0 || type_index >= db_types.count)
        return;
    const char* name = db_types.entries[static_cast<std::size_t>(type_index)].name;
    // A current document of the same type name is kept, so its data is what gets transferred;
    // otherwise the type's default document takes its place.
    if (!current_db || current_db->type_name != name)
        current_db = &default_db(type_index);
    current_db->transfer_to_from_panel();
    if (active)
        set_current_db(active);
}

void transfer_current(Tgendb* active)
{
    // current_db is used even when it is not the active window's document. active matters only in
    // the fallback, where transfer_selected makes it current afterwards.
    if (current_db)
        current_db->transfer_to_from_panel();
    else if (db_types.count == 1)
        transfer_selected(0, active);
}

Tpoint hint_window_origin(Tpoint mouse, Tpoint cursor_size, Tpoint hot_spot)
{
    // With the mouse at (100, 200), a 32 by 32 cursor and hot spot (5, 3) this gives (127, 229).
    return {mouse.x + cursor_size.x - hot_spot.x, mouse.y + cursor_size.y - hot_spot.y};
}

bool hides_hint(const std::string& text)
{
    return text.empty() || text == " ";
}

std::string long_hint(const std::string& hint)
{
    const std::size_t bar = hint.find('|');
    // short|long gives long, and a text ending in its first bar gives an empty string.
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

std::string about_text(const Tabout_facts& facts)
{
    std::string text = facts.part_number + " Version " + facts.version_date + "\n\n";
    for (std::size_t i = 0; i < facts.arguments.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += facts.arguments[i];
    }
    text += "\n\n";
    if (!facts.os_name.empty())
        text += "OS = " + facts.os_name + "\n";
    // Integer division rounds down: 2047 bytes show as 1 kb.
    text += "Dynamic Memory Used = " + std::to_string(facts.heap_bytes / 1024) + " kb\n";
    text += "Total Physical Memory = " + std::to_string(facts.physical_bytes / 1048576) + " Mb";
    return text;
}

Tabout_facts current_about_facts()
{
    Tabout_facts facts;
    facts.part_number = part_number;
    facts.version_date = program_version_date;
    facts.arguments = program_arguments();
    facts.os_name = windows_version;
    facts.heap_bytes = mallinfo2().uordblks;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 when it cannot tell, and physical_bytes then stays 0. Both factors are
    // widened before multiplying so that the product is formed in 64 bits.
    if (pages > 0 && page_size > 0)
        facts.physical_bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    return facts;
}

std::string licence_document(std::string_view part)
{
    if (part == "KB7459")
        return "licence_techterms.rtf";
    return "";
}

void open_installed_document(std::string_view name, std::string_view what, const std::string& installed_dir)
{
    const std::string path = join_path(installed_dir, name);
    if (!is_regular_file(path)) {
        show_error(std::string(what) + " not found: " + path);
        return;
    }
    ui().open_document(path, "");
}

void choose_data_folder(settings_store& store, std::string& last_open_dir)
{
    const std::string folder = browse_for_folder("Select folder for data files", data_dir());
    if (folder.empty())
        return;
    remember_data_dir(store, folder);
    last_open_dir = folder;
}

}  // namespace zk46
