/*
 * Ties the panel's tables into one document: it registers them, loads and saves them, and supplies
 * the document's menu commands, printing and simulation. Loading fills the tables from an archive
 * or the older text form, then brings derived cells up to date; saving updates them first and then
 * writes the archive. Both leave config_crc describing the stored configuration, which Show CRC
 * reports while the document is unmodified. The simulation and the import dialog are reached
 * through installed links.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/db_types.h"
#include "util/checksum.h"
#include "util/command_line.h"
#include "util/results.h"
#include "zk46db/circuit_usage.h"
#include "zk46db/config_archive.h"
#include "zk46db/labels.h"
#include "zk46db/network_files.h"
#include "zk46db/panel_transfer_commands.h"
#include "zk46db/phasing_import_link.h"

namespace zk46 {

// This link answers null while nothing is installed, and get_simulation tests for that. The import
// dialog below carries a message for the same case, so its caller makes no test.
constinit Tinstalled<Tzk46_simulation_maker, none_installed::null> simulation_maker;
constinit Tinstalled<Tphasing_import_dialog> phasing_import_dialog{"The Import Spreadsheet dialog is not available"};

Tzk46db::Tzk46db()
{
    // This order is the document's, not the order in which the members are built. update_all_links
    // walks the tables in it, so moving an entry changes which derived data is brought up to date
    // first.
    Tbase_table* const document_order[] = {
        &sys,        &passwords,          &zones,          &user_interfaces,      &wip_button_mapping,
        &zone_button_mapping, &net,       &sids,           &zone_mapping,         &group_control,
        &pag_zones,  &audio_inputs,       &wips,           &roms,                 &psu,
        &amps,       &phasing_defaults,   &phasing_zone_options, &phasing_matrix, &messages,
        &signals,    &init_script,        &main_script,    &alarm_script,         &phasing_script,
        &cmd_scripts, &zone_scripts,      &equaliser,      &relay_output_profiles, &notes,
        &modification_record,
    };
    static_assert(std::size(document_order) == table_total);
    for (Tbase_table* table : document_order) {
        register_table(*table);
        // The modification record is not a Tzk46_table and has no db member, so the cast leaves it
        // out.
        if (auto* panel_table = dynamic_cast<Tzk46_table*>(table))
            panel_table->db = this;
    }
    Tbase_table* const scripts[] = {&init_script, &main_script, &alarm_script, &phasing_script};
    for (Tbase_table* script : scripts)
        script->text_control->font_name = "Courier New";
    // The matrix's columns and tabs follow the zones in use, known from now on.
    phasing_matrix.refresh();
}

std::string Tzk46db::get_system_name()
{
    return sys.cell(Tzk46sys_table::system_name, 0).text;
}

void Tzk46db::file_name_changed()
{
    if (window)
        window->update_caption();
}

Tzk46_simulation* Tzk46db::get_simulation()
{
    // The simulation is made once and kept. While no maker is installed nothing is stored, so a
    // later call tries again.
    if (!simulation)
        if (Tzk46_simulation_maker* maker = simulation_maker())
            simulation = maker->make(*this);
    return simulation.get();
}

void Tzk46db::simulate()
{
    if (Tzk46_simulation* own = get_simulation())
        own->start_simulation();
    else
        Tgendb::simulate();
}

void Tzk46db::set_modified(bool value)
{
    Tgendb::set_modified(value);
    // Clearing the flag, as after a save, leaves a shown simulation open; a change to true closes
    // it.
    if (value && simulation && simulation->shown()) {
        // The simulation closes first and the box waits for nothing: a key
        // typed into a text table made this change, and the keys after it
        // must go on into the table, not into the box.
        simulation->close_simulators();
        show_error_notice("The simulator must close for modifications made after it is opened.");
    }
}

int Tzk46db::choose_pdf_content()
{
    // With the switch given, the answer comes without a dialog, so a run from the command line
    // does not wait for a user.
    if (switch_value("/pdf:"))
        return print_all_without_phasing;
    const int answer = message_dialog("Include what in PDF?\n\nPhasing for >64 zones can take a long time to output.",
                                      "All|All without phasing|Phasing only|Cancel", "", 0, -1, icon_question);
    // The answers follow the button order, which matches the print choices. Cancel is 3, past
    // print_phasing_only, and becomes -1.
    return answer >= print_all && answer <= print_phasing_only ? answer : -1;
}

void Tzk46db::print_labels()
{
    const int answer = message_dialog("Print what type of label ?",
                                      "Print User labels|Print WIP labels|Print Zone labels|Cancel Print", "", 0, 3,
                                      icon_question);
    switch (answer) {
    case 0:
        print_label_sheet(*this, user_labels(*this));
        break;
    case 1:
        print_label_sheet(*this, wip_labels(*this));
        break;
    case 2:
        print_label_sheet(*this, zone_labels(*this));
        break;
    default:
        break;
    }
}

bool Tzk46db::save()
{
    // Text still in the cell editor is not yet in the table. It is committed first, and if that is
    // refused nothing is saved.
    if (current_table && !current_table->commit_edits())
        return false;
    return do_save();
}

bool Tzk46db::save_to_file()
{
    // What is written depends on the zones in use.
    update_all_links();
    // Mapped zones of a SID no longer in use are left out of the file: say so.
    if (zone_mapping.report_dropped_entries() > 0)
        results_show();
    config_crc = write_config_archive(*this, file_name, audio, referenced_audio_names(), get_zip_compression());
    return true;
}

namespace {

// Zip archives begin with a local header; anything else is read as text.
bool starts_as_zip(const std::string& path)
{
    // A file that cannot be read goes to the archive reader, which says why.
    try {
        return read_file_head(path, 2) == "PK";
    } catch (const file_error&) {
        return true;
    }
}

}  // namespace

// An import is read as text whatever its first bytes are. For an archive the order matters: the
// configuration comes first, because the recordings to fetch are named by the messages table it
// fills.
bool Tzk46db::load_from_file(const std::string& path, bool import)
{
    if (import || !starts_as_zip(path)) {
        // The text form of older tools.
        if (!read_xml_file(path, panel_marker.empty() ? "ZK46" : panel_marker, "")) {
            show_error("The file " + path + " could not be read as a " + type_name + " configuration");
            return false;
        }
        update_all_links();
        settle_config_crc();
        // Assigned after the other steps, so whatever they did to the flag is replaced: the
        // document opens as modified just when the load left something out.
        modified = load_left_out;
        return true;
    }
    // Every refusal of the archive itself (its form, a member's size or CRC,
    // the recordings' total) is the one box, and no document opens.
    const auto refused = [](const Exception& e) {
        show_error(std::string("Can't open archive\n\n") + e.what());
        return false;
    };
    std::unique_ptr<config_archive_reader> reader;
    std::string json;
    try {
        reader = std::make_unique<config_archive_reader>(path);
        json = reader->read_config();
    } catch (const Exception& e) {
        return refused(e);
    }
    memory_stream stream(json);
    if (!read_config_json(stream, static_cast<std::int64_t>(json.size())))
        return false;
    // The volumes and recordings are both read before either is applied, so a refusal here leaves
    // the audio store untouched.
    std::optional<std::string> volumes;
    std::vector<std::string> remarks;
    std::vector<std::pair<std::string, audio_bytes>> recordings;
    try {
        volumes = reader->read_volumes();
        recordings = reader->read_audio(referenced_audio_names(), remarks);
    } catch (const Exception& e) {
        return refused(e);
    }
    // Applied after the configuration, so these volumes replace the ones it set for the same
    // outputs.
    if (volumes)
        load_volumes(*volumes);
    config_crc = reader->crc();
    for (auto& [name, wave] : recordings)
        store_audio(audio, name, std::move(wave));
    for (const std::string& remark : remarks)
        results_add_line(remark);
    update_all_links();
    if (!remarks.empty())
        results_show();
    // An archive of a version other than 1 opens as modified even when nothing was left out.
    modified = load_left_out || reader->version() != 1;
    return true;
}

std::set<std::string> Tzk46db::referenced_audio_names()
{
    // The set drops duplicates: two messages that play the same file ask for one recording.
    std::set<std::string> names;
    for (int row = 0; row < Tzk46_messages_table::row_total; ++row)
        if (std::string name(trimmed(messages.cell(Tzk46_messages_table::filename, row).text)); !name.empty())
            names.insert(std::move(name));
    return names;
}

void Tzk46db::load_volumes(std::string_view bytes)
{
    std::vector<std::string> remarks;
    // Outputs count from 0, four to a group, while get_output_row takes both numbers from 1:
    // output 6 becomes group 2, output 3.
    for (const volume_setting& setting : read_volume_settings(bytes, remarks))
        amps.set_cell_value(setting.volume, Tzk46_amps_table::volume,
                            amps.get_output_row(setting.output / 4 + 1, setting.output % 4 + 1));
    for (const std::string& remark : remarks)
        results_add_line(remark);
    if (!remarks.empty())
        results_show();
}

void Tzk46db::update_all_links()
{
    for (int i = 0; i < table_count; ++i)
        tables[static_cast<std::size_t>(i)]->update_links();
    // The matrix follows the zones in use, so it is refreshed once every table has its links
    // settled.
    phasing_matrix.refresh();
}

// Text files bring no archive CRC, so the JSON is written to memory and summed there. This must
// run after update_all_links, or the CRC would cover stale derived cells.
void Tzk46db::settle_config_crc()
{
    memory_stream json;
    write_config_json(json, file_name);
    const std::string_view bytes = json.view();
    config_crc = crc32_update(bytes.data(), bytes.size(), 0);
}

std::pair<std::uint32_t, int> Tzk46db::dump_tables()
{
    // config_crc belongs to the last save or load, so with unsaved changes it would not match the
    // tables.
    if (modified)
        throw Exception("Must save file before Show CRC can be used.");
    return {config_crc, 32};
}

bool Tzk46db::report_unknown_table(const std::string& element_name)
{
    // An AlarmResponse element answers false at once, without reaching the base class; other names
    // get its usual handling.
    return element_name != "AlarmResponse" && Tgendb::report_unknown_table(element_name);
}

std::vector<Tdocument_command> Tzk46db::check_menu_commands()
{
    return {{"Show Circuit Usage", [this] { show_circuit_usage(*this); }, std::nullopt},
            {"Load Network Files", [this] { load_network_files(); }, std::nullopt}};
}

std::vector<Tdocument_command> Tzk46db::edit_menu_commands()
{
    const auto fill = [this](std::string caption, Tphasing_fill kind) {
        // The kind is captured by value because the command runs after this function has returned.
        // The commands also hold this document's pointer, so they must not be run once it is gone.
        return Tdocument_command{std::move(caption), [this, kind] { phasing_matrix.fill_command(kind); },
                                 Twindow_command::phasing_fills};
    };
    return {fill("Fill Two Up One Down (with Alert)", Tphasing_fill::two_up_one_down_alert),
            fill("Fill Two Up One Down (Evac Only)", Tphasing_fill::two_up_one_down_evac),
            fill("Fill All Out (Evac Only)", Tphasing_fill::all_out_evac),
            fill("Fill Blank", Tphasing_fill::blank),
            {"Import Spreadsheet", [this] { phasing_import_dialog().import_phasing_spreadsheet(*this); },
             std::nullopt}};
}

void Tzk46db::load_network_files()
{
    // Without an installed host the command does nothing. The zk46 qualifier is needed because
    // this member hides the free function of the same name.
    if (Tnetwork_file_host* host = network_file_host())
        zk46::load_network_files(*this, *host);
}

std::unique_ptr<Tgendb> create_zk46db()
{
    return std::make_unique<Tzk46db>();
}

// The entry joins the file extensions and markers to create_zk46db, so the document type can be
// built without its caller naming the class.
int register_db_type()
{
    return add_db_type({.name = "ZK46",
                        .extension = "zk46",
                        .import_extension = "cfg",
                        .panel_marker = "ZK46",
                        .template_file = "normal.zk46t",
                        .header_line = ";Created by ZkCfg",
                        .zip_tagged = true,
                        .factory = create_zk46db,
                        .firmware_command = program_firmware});
}

}  // namespace zk46
