#pragma once

#include "zk46db/zk46_table.h"

namespace zk46 {

// Amplifier cards: per card a card row, then four audio inputs, four 100V
// outputs and four GP outputs.
class Tzk46_amps_table : public Tzk46_cell_table {
public:
    enum : int { card_address, terminal, amp_type, enabled, control_zone, fault_zone, volume, supervised, equaliser,
                 column_total };
    enum : int { type_none, type_quad_25w, type_quad_60w, type_quadex_60w, type_dualex_120w, type_singleex_240w };
    static constexpr int card_total = 56;
    static constexpr int rows_per_card = 13;
    static constexpr int row_total = card_total * rows_per_card;

    Tzk46_amps_table();

    // Choosing a card's type shows its points and gives it the type's
    // equaliser; "None" hides the points and sets them back to their
    // defaults, as switching a point off does for the point.
    bool set_cell_value(int new_value, int col, int row) override;
    int get_cell_lock(int col, int row) override;
    int get_default_value(int col, int row) override;
    int get_min_value(int col, int row) override;
    int is_value_unavailable(int col, int row, int value) override;
    bool check() override;
    bool has_subrows(int row) override;
    int get_subrow_index(int row) override;
    bool is_row_hidden(int row) override;
    int get_collapsed_subrow_count(int row) override;
    bool row_has_data(int row) override;
    bool is_row_saved(int row) override;
    bool is_row_used(int row) override;
    Tbase_table* get_related_table(int col, int row, int* kind) override;
    bool is_column_checked_as_stored(int col) override { return true; }

    static int get_card_row(int card) { return (card - 1) * rows_per_card; }
    // The row of 100V output 1 to 4 of a card.
    int get_output_row(int card, int output);
    bool is_card_configured(int card) { return value(amp_type, get_card_row(card)) != type_none; }
    // The card has the output (1 to 4) and it is enabled.
    bool is_output_enabled(int card, int output);
    // Audio inputs and 100V outputs that the card's type has.
    int output_count(int card_row);

private:
    bool is_fitted(int row) { return value(amp_type, row - row % rows_per_card) != type_none; }
};

// The panel's own audio inputs.
class Tzk46_audio_inputs_table : public Tzk46_cell_table {
public:
    enum : int { audio_input, enabled, volume, mic_supervised, ptt_supervised, on_off_mode, agc_on, function,
                 column_total };
    enum : int { pa_mic_row, wip_right_row };
    static constexpr int row_total = 6;

    Tzk46_audio_inputs_table();

    int get_cell_lock(int col, int row) override;
    int get_default_value(int col, int row) override;
    // Music and Paging each belong to at most one of the four line inputs.
    bool is_cell_valid(int col, int row) override;
    bool check() override;
};

// Power supply cards.
class Tzk46_psu_table : public Tzk46_cell_table {
public:
    enum : int { card_address, enabled, battery_charging, temperature_compensation, battery_low_threshold,
                 mains_fail_delay, column_total };
    static constexpr int row_total = 16;

    Tzk46_psu_table();

    // Setting "Enabled" puts the battery threshold back to 24.5 V; switching
    // it off also sets the card's other columns back to their defaults.
    bool set_cell_value(int new_value, int col, int row) override;
    int get_cell_lock(int col, int row) override;
    int get_default_value(int col, int row) override;
    bool is_cell_valid(int col, int row) override;
    std::string validate_cell(int col, int row) override;
    bool check() override;
};

// A battery low threshold the PSE cards take: a decimal number of volts from
// 20 to 28, read alike in every locale.
bool is_battery_threshold_valid(std::string_view text);

// Relay output modules: per card a card row, then VAD outputs 1 to 8 and relay outputs 9 to 16.
class Tzk46_roms_table : public Tzk46_cell_table {
public:
    enum : int { card_address, terminal, mode, name, control_zone, fault_zone, profile, comments, column_total };
    enum : int { mode_none, mode_enabled, mode_zone_alert_evac, mode_zone_alert, mode_zone_evac, mode_zone_active,
                 mode_logic };
    static constexpr int card_total = 16;
    static constexpr int rows_per_card = 17;
    static constexpr int row_total = card_total * rows_per_card;

    Tzk46_roms_table();

    // Enabling a card shows its outputs; "None" hides them and sets them
    // back to their defaults. Choosing an output's mode gives it the
    // mode's profile; "None" clears the output.
    bool set_cell_value(int new_value, int col, int row) override;
    int get_cell_lock(int col, int row) override;
    int is_value_unavailable(int col, int row, int value) override;
    bool check() override;
    bool has_subrows(int row) override;
    int get_subrow_index(int row) override;
    bool is_row_hidden(int row) override;
    int get_collapsed_subrow_count(int row) override;
    bool row_has_data(int row) override;
    Tbase_table* get_related_table(int col, int row, int* kind) override;
    bool is_column_checked_as_stored(int col) override { return true; }

    int get_output_row(int card, int output);
    bool is_card_enabled(int card) { return value(mode, (card - 1) * rows_per_card) != mode_none; }
    bool is_output_enabled(int card, int output)
    {
        return is_card_enabled(card) && value(mode, get_output_row(card, output)) != mode_none;
    }
};

}  // namespace zk46
