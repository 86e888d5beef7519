#pragma once

#include "zk46db/zk46_table.h"

#include <string_view>

namespace zk46 {

class Tzk46_init_script_table : public Tzk46_text_table {
public:
    Tzk46_init_script_table() : Tzk46_text_table("Init Script") {}
};

// The document's default text table: logic blocks are written into it.
class Tzk46_main_script_table : public Tzk46_text_table {
public:
    Tzk46_main_script_table() : Tzk46_text_table("Main Script") {}
};

class Tzk46_alarm_script_table : public Tzk46_text_table {
public:
    Tzk46_alarm_script_table() : Tzk46_text_table("Alarm Script") {}
};

class Tzk46_phasing_script_table : public Tzk46_text_table {
public:
    Tzk46_phasing_script_table() : Tzk46_text_table("Phasing Script") {}
};

class Tzk46_notes_table : public Tzk46_text_table {
public:
    Tzk46_notes_table() : Tzk46_text_table("Notes") {}
};

// 30 numbered short scripts, each with a status-feedback expression; scripts
// 9 to 30 always show on the panel's GUI.
class Tzk46_cmd_scripts_table : public Tzk46_cell_table {
public:
    enum : int { script_number, script, status_feedback, show_on_gui, description, column_total };
    static constexpr int row_total = 30;
    // Rows from here on always show on the GUI.
    static constexpr int first_fixed_gui_row = 8;

    Tzk46_cmd_scripts_table();

    int get_default_value(int col, int row) override;
    int get_cell_lock(int col, int row) override;
    std::string get_column_header(int col) override;
    bool is_cell_saved(int col, int row) override;
    bool is_cell_used(int col, int row) override;
    bool check() override;

    // A script that starts with WAIT has no status feedback: optional
    // blanks, "WAIT", then a blank or "$".
    static bool is_wait_script(std::string_view text);
};

class Tzk46_zone_scripts_table : public Tzk46_cell_table {
public:
    enum : int { script_number, script, status_feedback, description, column_total };
    static constexpr int row_total = 30;

    Tzk46_zone_scripts_table();

    int get_cell_lock(int col, int row) override;
    bool check() override;
};

}  // namespace zk46
