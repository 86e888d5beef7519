#pragma once

#include "zk46db/zk46_table.h"

namespace zk46 {

// The panel's ten user accounts. Passwords are kept only as a key derived
// from the typed text with a random salt, never in clear.
class Tzk46_passwords_table : public Tzk46_cell_table {
public:
    enum : int {
        user_id, user_name, password, digits_only, valid_length, strong, password_confirm, site_configuration,
        firmware_programming, date_recall, diagnostics, lcd_level_3, column_total
    };
    static constexpr int row_total = 10;
    static constexpr int key_iterations = 10000;
    static constexpr int salt_bytes = 4;

    Tzk46_passwords_table();

    // Typed text: a password or its confirmation is derived into its key.
    bool set_cell_text(std::string_view text, int col, int row) override;
    // Loaded text: keys and salts are stored as they come.
    bool set_cell_text_value(std::string text, int col, int row) override;
    std::string get_cell_text(int col, int row) override;
    std::string get_cell_save_text(int col, int row) override;
    void write_json_cell(json_value& out, int col, int row, json_allocator& allocator) override;
    void read_json_cell(const json_value& value, int col, int row) override;
    bool is_tab_enabled(int col) override;
    bool is_column_printable(int col) override;
    bool is_cell_valid(int col, int row) override;
    std::string validate_cell(int col, int row) override;
    bool check() override;
    // A password moves as its key and salt with what was worked out from
    // its text; a confirmation as its key. Undo, Fill Down and the row
    // commands so never derive a key from the stars.
    std::string get_carried_text(int col, int row) override;
    bool set_carried_text(std::string_view text, int col, int row) override;

private:
    void store_password(std::string_view text, int row);
    void store_confirmation(std::string_view text, int row);
    bool has_access_right(int row);
};

}  // namespace zk46
