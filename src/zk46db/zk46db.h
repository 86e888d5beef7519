#pragma once

#include "table/gendb.h"
#include "zk46db/audio_store.h"
#include "zk46db/button_tables.h"
#include "zk46db/card_tables.h"
#include "zk46db/compiler_binding.h"
#include "zk46db/message_tables.h"
#include "zk46db/paging_wip_tables.h"
#include "zk46db/passwords_table.h"
#include "zk46db/phasing_matrix.h"
#include "zk46db/phasing_tables.h"
#include "zk46db/profile_tables.h"
#include "zk46db/remote_tables.h"
#include "zk46db/script_tables.h"
#include "zk46db/signals_table.h"
#include "zk46db/simulation_link.h"
#include "zk46db/system_tables.h"
#include "zk46db/zk46_table.h"
#include "zk46db/zone_table.h"

#include "script/script_context.h"
#include "script/script_error.h"
#include "script/variable_dictionary.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace zk46 {

// One panel's configuration: 31 tables in document order, and the CRC of the
// configuration as last saved or loaded.
class Tzk46db : public Tgendb {
public:
    static constexpr int table_total = 31;

    Tzk46db();
    // The programming dialog no longer acts for a document that has gone.
    ~Tzk46db() override;

    std::string get_system_name() override;
    void file_name_changed() override;
    int choose_pdf_content() override;
    // File > Print Labels: asks which set and prints it.
    void print_labels() override;
    bool save() override;
    // The archive writer makes its own sibling of the target when it writes,
    // its members deflated when files are compressed: nothing to make ready
    // and no compressed copy of the whole file.
    bool open_save_file(const std::string&) override { return true; }
    bool reopen_temp_file() override { return true; }
    bool finish_compressed_save() override { return true; }
    bool save_to_file() override;
    bool load_from_file(const std::string& path, bool import) override;
    Tbase_table* get_default_text_table() override { return &main_script; }
    int terminal_baud_rate() override { return -1; }
    // The archive holds no text form to merge tables from.
    bool hook_14() override { return true; }
    // The Show CRC answer: {config_crc, 32}; refused while the document is modified.
    std::pair<std::uint32_t, int> dump_tables() override;
    bool report_unknown_table(const std::string& element_name) override;

    // The panel commands (panel_transfer_commands.cpp). Each asks for what it
    // needs, starts one transfer and returns at once; the programming dialog's
    // buttons reach the last document that logged in, refreshed, read or wrote.
    void transfer_to_from_panel() override;
    void refresh_slot_info();
    // slot: 1 or 2, as the slot choice answered.
    void read_from_panel(int slot);
    // True when the write was started. site_volumes: the active slot keeps
    // volumes of its own, so the user says whether they stay.
    bool write_to_panel(bool site_volumes);
    void set_active_slot(int new_active);
    void delete_all_configuration();
    void log_off();

    // The Simulate command: the network's panels checked and started.
    void simulate() override;
    [[nodiscard]] bool has_simulation() const override { return true; }
    // A change while the simulation is shown closes it (after saying so).
    void set_modified(bool value) override;
    // The document's simulation, made on first asking by the installed
    // maker; null while none is installed.
    Tzk46_simulation* get_simulation();

    // "Load Network Files" in the Check menu.
    std::vector<Tdocument_command> check_menu_commands() override;
    // The phasing matrix's fills, then "Import Spreadsheet" (the installed dialog).
    std::vector<Tdocument_command> edit_menu_commands() override;
    // Opens the panel files the Remote SIDs name, and theirs in turn,
    // through the installed opener (none: nothing happens).
    void load_network_files();

    // The panel has at least one network module.
    bool networking_enabled() { return net.network_module_count() > 0; }
    // Brings the data derived from other cells up to date, in document order.
    void update_all_links();

    // The Filename of every message, trimmed; empty ones left out.
    [[nodiscard]] std::set<std::string> referenced_audio_names();
    // Sets the amplifier output volumes that a panel's volumes member carries.
    void load_volumes(std::string_view bytes);

    // A script error with the place of the script: its table and, for a
    // script held in a cell, the cell (column and row 0 for a script table).
    class table_script_error : public script::ScriptError {
    public:
        table_script_error(const script::ScriptError& error, Tbase_table* table, int column, int row)
            : script::ScriptError(error), table(table), column(column), row(row)
        {
        }
        Tbase_table* table;
        int column;
        int row;
    };

    // The check pass: the cell checks and every table's own check, then every
    // script compiled. Mode says what warnings mean: 0 ask whether to go on,
    // 1 show them and fail, 2 ignore them. A table check error goes into
    // error_out when given (nothing shown); else the failing cell is shown
    // with the error's message in an error box. Either way the answer is false.
    bool analyse(bool do_table_checks, bool do_compile, int mode, Tzk46_check_error* error_out);
    bool check_database() override;
    bool check_op_logic() override;
    // False after a script error was shown with its line selected.
    bool compile_scripts();
    // The Init, Main and Alarm Script tables (context 2, index 0 to 2) and the
    // Phasing Script table (context 3); null for anything else.
    Tbase_table* get_script_table(script::ScriptContext context, int index);
    script::CodeBuffer compile_fixed_script(script::ScriptContext context, int index);
    std::vector<script::CodeBuffer> compile_table_scripts(script::ScriptContext context, Tbase_table& table,
                                                          int script_col, int number_col, bool as_expression);
    // Checks the document (asking about warnings), asks for the file (or
    // takes the document's name beside it) and writes the JSON and its
    // ".crc32" companion. False when the check or the dialog stops it;
    // nothing is written then.
    bool export_json(int destination) override;
    // The JSON configuration into path and the CRC-32 of its bytes ("%08X\n")
    // into the same name with the extension ".crc32". Both are written out in
    // full before either replaces its file (the JSON first), so a write that
    // fails raises file_error and leaves the last export whole. Answers the
    // CRC file's path.
    std::string write_json_export(const std::string& path);

    // One given text (a line typed into the script run window); a script
    // error passes to the caller.
    script::CodeBuffer compile_script(std::string_view text, bool as_expression, script::ScriptContext context,
                                      int index);

    // CRC-32 of the configuration as last written or read.
    std::uint32_t config_crc = 0;
    // The message recordings by entry name.
    audio_store audio;

    // Built before the tables, so that it lives as long as any of them.
    Tcompiler_zk_cfg_binding script_binding{this};
    // The names of the scripts' global variables, numbered afresh at every
    // compile pass.
    script::NamedVariableIdDictionary variables;
    // The code of the last compile pass; what it kept of a failed pass
    // stays until the next.
    Tzk46_compiled_scripts compiled;

    // The tables, in the order they are built; the table list holds them in
    // document order.
    Tzk46zone_table zones;
    Tzk46user_interfaces_table user_interfaces;
    Tzk46wip_button_mapping_table wip_button_mapping;
    Tzk46zone_button_mapping_table zone_button_mapping;
    Tzk46sys_table sys;
    Tzk46_passwords_table passwords;
    Tzk46net_table net;
    Tzk46_sids_table sids;
    Tzk46_zone_mapping_table zone_mapping;
    Tzk46_group_control_table group_control;
    Tzk46_init_script_table init_script;
    Tzk46_main_script_table main_script;
    Tzk46_alarm_script_table alarm_script;
    Tzk46_phasing_script_table phasing_script;
    Tzk46_pag_zone_table pag_zones;
    Tzk46_wips_table wips;
    Tzk46_psu_table psu;
    Tzk46_cmd_scripts_table cmd_scripts;
    Tzk46_zone_scripts_table zone_scripts;
    Tzk46_phasing_defaults_table phasing_defaults;
    Tzk46_phasing_zone_options_table phasing_zone_options;
    Tzk46_equaliser_table equaliser;
    Tzk46_amps_table amps;
    Tzk46_audio_inputs_table audio_inputs;
    Tzk46_relay_output_profiles_table relay_output_profiles;
    Tzk46_roms_table roms;
    Tzk46_messages_table messages;
    Tzk46_signals_table signals;
    Tzk46_notes_table notes;
    Tzk46_modification_record modification_record;
    Tzk46_phasing_matrix_table phasing_matrix;

private:
    // Last, so that it goes before the tables it simulates.
    std::unique_ptr<Tzk46_simulation> simulation;

    // The CRC-32 of the configuration JSON the document writes now.
    void settle_config_crc();
};

// Builds a panel configuration document without a window; loads nothing.
std::unique_ptr<Tgendb> create_zk46db();

// Enters the ZK46 type in the document-type table; returns add_db_type's result.
int register_db_type();

}  // namespace zk46
