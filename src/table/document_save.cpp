// The save flow of every document: the change-log entry, the file name, and
// the writing steps. The old file is replaced only by a complete new one: the
// new content goes into a sibling that is renamed over it at the end, so a
// full disk, a read-only folder or a failing writer leaves it as it was, and
// a compressed save packs its text from memory into that sibling.
#include "table/gendb.h"

#include "util/app_flags.h"
#include "util/command_line.h"
#include "platform/exception.h"
#include "util/file_bytes.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "util/int_text.h"
#include "util/lzma_file.h"
#include "util/text_case.h"
#include "util/vec.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/base_table.h"
#include "table/modification_record.h"

#include <optional>
#include <vector>

namespace zk46 {

namespace {

std::string upper_text(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ascii_upper(c);
    return upper;
}

// New documents are named NONAME1, NONAME2 ...; only the name counts, so a
// folder that happens to be called "noname" is no obstacle.
bool names_new_document(std::string_view path)
{
    return upper_text(file_name_part(path)).find(new_document_stem) != std::string::npos;
}

// The message of a failure while writing, with the system's reason when a
// file operation gave one.
std::string failure_text(const Exception& e)
{
    std::string text = e.what();
    if (const auto* file_failure = dynamic_cast<const file_error*>(&e); file_failure && !file_failure->reason().empty()) {
        text += '\n';
        text += file_failure->reason();
    }
    return text;
}

// The refusal of a file to save into, with the system's reason when it gave
// one.
std::string open_failure_text(const Tgendb& db, const std::string& path)
{
    std::string text = "Could not open " + path + " for write";
    if (!db.save_file_failure.empty()) {
        text += '\n';
        text += db.save_file_failure;
    }
    return text;
}

// Whatever a save leaves uncommitted (the sibling, the temporary file) goes
// when the save ends, however it ends.
class save_files_cleanup {
public:
    explicit save_files_cleanup(Tgendb& document) : document(document) {}
    ~save_files_cleanup()
    {
        document.save_output.reset();
        document.save_text.reset();
        document.writing_file_name.clear();
    }
    save_files_cleanup(const save_files_cleanup&) = delete;
    save_files_cleanup& operator=(const save_files_cleanup&) = delete;

private:
    Tgendb& document;
};

// The file name and change-log entries as they were before a save changed
// them, put back unless the save succeeds.
class save_rollback {
public:
    save_rollback(Tgendb& document, Tmodification_record* log)
        : document(document), old_name(document.file_name), log(log)
    {
        if (log)
            old_entries = log->entries();
    }
    ~save_rollback()
    {
        if (kept)
            return;
        if (log && old_entries) {
            log->restore_entries(*old_entries);
            if (document.current_table == log)
                log->refresh_grid();
        }
        if (document.file_name != old_name) {
            document.file_name = old_name;
            document.file_name_changed();
        }
    }
    save_rollback(const save_rollback&) = delete;
    save_rollback& operator=(const save_rollback&) = delete;

    [[nodiscard]] bool renamed() const { return document.file_name != old_name; }
    void keep() { kept = true; }

private:
    Tgendb& document;
    std::string old_name;
    Tmodification_record* log;
    std::optional<Tmodification_record::Tentries> old_entries;
    bool kept = false;
};

Tmodification_record* find_change_log(Tgendb& document)
{
    for (int i = 0; i < document.table_count; ++i)
        if (auto* log = dynamic_cast<Tmodification_record*>(document.tables[static_cast<std::size_t>(i)]))
            return log;
    return nullptr;
}

// The Save As loop: asks until a usable name is chosen and its file can be
// made ready; false on Cancel. On success file_name is the chosen name.
bool save_as(Tgendb& db)
{
    const std::string& ext = db.extension;
    const std::string& template_ext = db.template_extension;
    const std::string filter = db.type_name + " files (*" + ext + ")|*" + ext + "|" + db.type_name +
                               " template files (*" + template_ext + ")|*" + template_ext + "|All files (*.*)|*.*";
    std::string path = db.file_name;
    if (const std::string current = file_extension(path); !path.empty() && current != ext && current != template_ext)
        path.replace(path.size() - current.size(), current.size(), ext);
    const std::string upper_ext = upper_text(ext);
    const std::string upper_template_ext = upper_text(template_ext);
    for (;;) {
        // A new document is not offered its provisional name.
        if (names_new_document(db.file_name))
            path.clear();
        const std::string folder = file_folder(path).empty() ? data_dir() : std::string();
        int filter_index = 0;
        if (!file_dialog(path, filter, ext, "", folder, true, &filter_index))
            return false;
        if (names_new_document(path)) {
            show_warning("Please don't include 'NONAME' as part of the file name");
            continue;
        }
        const std::string chosen_ext = upper_text(file_extension(path));
        if (filter_index == 2 && chosen_ext != upper_template_ext) {
            show_warning("You selected Save As template file type, so please enter a " + template_ext + " extension");
            continue;
        }
        if (chosen_ext != upper_template_ext && chosen_ext != upper_ext) {
            show_warning("Please save with a file extension (" + ext + ")\nor a template extension (" + template_ext +
                         ")");
            continue;
        }
        if (!db.open_save_file(path)) {
            show_error(open_failure_text(db, path));
            continue;
        }
        db.file_name = path;
        db.file_name_changed();
        return true;
    }
}

// Settles the file to write and makes it ready: the document's own name when
// it is a saved file of this type and no new name is wanted, else Save As.
bool settle_file_name(Tgendb& db)
{
    bool opened = false;
    if (!db.file_name.empty() && !file_name_part(db.file_name).starts_with(new_document_stem) &&
        file_extension(db.file_name) == db.extension && !db.force_save_as) {
        opened = db.open_save_file(db.file_name);
        if (!opened)
            show_error(open_failure_text(db, db.file_name));
    }
    db.force_save_as = false;
    return opened || save_as(db);
}

// Writes the document into the file made ready and puts it in place.
bool write_document(Tgendb& db)
{
    if (compress_files && !db.reopen_temp_file()) {
        show_error("Couldn't open temp file");
        return false;
    }
    if (!db.save_to_file())
        return false;
    if (compress_files && !db.finish_compressed_save())
        return false;
    if (db.save_output)
        db.save_output->commit();
    return true;
}

}  // namespace

bool Tgendb::save()
{
    if (current_table)
        current_table->store_typed_text();
    return do_save();
}

bool Tgendb::open_save_file(const std::string& path)
{
    save_output.reset();
    save_file_failure.clear();
    try {
        save_output = std::make_unique<file_replacement>(path);
    } catch (const file_error& e) {
        save_file_failure = e.reason();
        return false;
    }
    writing_file_name = path;
    return true;
}

bool Tgendb::reopen_temp_file()
{
    save_text.emplace();
    return true;
}

bool Tgendb::finish_compressed_save()
{
    if (!save_text)
        return true;
    const std::string text = std::move(*save_text);
    save_text.reset();
    std::vector<char> packed;
    const int result = lzma_compress_bytes(std::span<const char>(text.data(), text.size()), packed);
    if (result == 0) {
        write_to_save_file(std::string_view(packed.data(), packed.size()));
        return true;
    }
    show_error("Compression Failed : Exit Code " + int_to_text(result) + "\n Saved uncompressed");
    write_to_save_file(text);
    return true;
}

bool Tgendb::save_to_file()
{
    write_to_save_file(write_xml_text());
    return true;
}

void Tgendb::write_to_save_file(std::string_view bytes)
{
    if (save_text) {
        save_text->append(bytes);
        return;
    }
    if (!save_output)
        throw Exception("No file is open for saving " + file_name);
    save_output->write(std::span<const char>(bytes.data(), bytes.size()));
}

bool Tgendb::record_change(Tchange_entry& entry)
{
    entry = {};
    if (!modified)
        return true;
    Tmodification_record* log = find_change_log(*this);
    if (!log)
        return true;
    if (!log->enter_change(entry.person, entry.description))
        return false;
    entry.log = log;
    return true;
}

bool Tgendb::write_change(const Tchange_entry& entry)
{
    if (!entry.log ||
        !entry.log->write_entry(short_date_text(program_clock().local_now()), entry.person, entry.description))
        return false;
    if (current_table == entry.log)
        current_table->refresh_grid();
    return true;
}

bool Tgendb::do_save()
{
    Tchange_entry change;
    if (!record_change(change))
        return false;
    const save_files_cleanup cleanup(*this);
    save_rollback rollback(*this, change.log);
    if (!settle_file_name(*this))
        return false;
    write_change(change);
    try {
        if (!write_document(*this))
            return false;
    } catch (const Exception& e) {
        show_error(failure_text(e));
        return false;
    }
    rollback.keep();
    if (rollback.renamed() && window)
        ui().rename_window_tab(*window, file_name);
    ui().add_recent_file(file_name);
    set_modified(false);
    if (has_switch("/diags")) {
        vec<char> saved;
        read_file_bytes(file_name, saved, false);
        show_info("File size " + int_to_text(static_cast<long long>(saved.size())) + " bytes");
    }
    return true;
}

}  // namespace zk46
