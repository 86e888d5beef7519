#include "zk46db/card_tables.h"

#include "util/int_text.h"
#include "zk46db/zk46db.h"

#include <array>

namespace zk46 {

namespace {

constexpr std::uint32_t yes = 1;

constexpr const char* amp_type_choices[] = {"None",       "Quad 25W",    "Quad 60W", "QuadEx 60W",
                                            "DualEx 120W", "SingleEx 240W", nullptr};
// Audio inputs and 100V outputs of each amplifier type.
constexpr std::array<int, 6> amp_outputs = {0, 4, 4, 4, 2, 1};

constexpr column_def amp_columns[] = {
    {.name = "Card Address", .type = ft_int, .flags = cf_key | Tzk46_amps_table::card_total},
    {.name = "Terminal", .type = ft_string, .flags = cf_key},
    {.name = "Amp Type", .type = ft_choice, .choices = amp_type_choices},
    {.name = "Enabled", .type = ft_bool, .flags = yes},
    {.name = "Control Zone", .type = ft_int, .flags = cf_read_only | cf_blank_zero | 600},
    {.name = "Fault Zone", .type = ft_int, .flags = cf_read_only | cf_blank_zero | 600},
    {.name = "Volume", .type = ft_int, .flags = 100},
    {.name = "Supervised", .type = ft_bool},
    {.name = "Equaliser", .type = ft_choice, .flags = cf_choice_text},
};
static_assert(std::size(amp_columns) == Tzk46_amps_table::column_total);

// Places of the points after an amplifier's card row.
enum : int { first_audio_input = 1, first_100v_output = 5, first_gp_output = 9 };

constexpr const char* function_choices[] = {"Music", "Paging", "Other", nullptr};
constexpr int function_other = 2;

constexpr column_def audio_input_columns[] = {
    {.name = "Audio Input", .type = ft_string, .flags = cf_key},
    {.name = "Enabled", .type = ft_bool},
    {.name = "Volume", .type = ft_int, .flags = 100},
    {.name = "MIC Supervised", .type = ft_bool, .flags = yes},
    {.name = "PTT Supervised", .type = ft_bool},
    {.name = "On/Off Mode", .type = ft_bool},
    {.name = "AGC On", .type = ft_bool, .flags = yes},
    {.name = "Function", .type = ft_choice, .choices = function_choices},
};
static_assert(std::size(audio_input_columns) == Tzk46_audio_inputs_table::column_total);

constexpr column_def psu_columns[] = {
    {.name = "Card Address", .type = ft_int, .flags = cf_key | Tzk46_psu_table::row_total},
    {.name = "Enabled", .type = ft_bool, .width = 45},
    {.name = "Battery Charging Enabled", .type = ft_bool, .flags = yes, .width = 45},
    {.name = "Temperature Compensation", .type = ft_bool, .flags = yes},
    {.name = "Battery Low Threshold", .type = ft_string},
    {.name = "Mains Fail Delay (secs)", .type = ft_int, .flags = 6000},
};
static_assert(std::size(psu_columns) == Tzk46_psu_table::column_total);

constexpr const char* default_battery_low_threshold = "24.5";
constexpr int default_mains_fail_delay = 5100;

constexpr const char* rom_mode_choices[] = {"None",           "Enabled",     "Zone Alert/Evac", "Zone Alert only",
                                            "Zone Evac only", "Zone Active", "Logic",           nullptr};

constexpr column_def rom_columns[] = {
    {.name = "Card Address", .type = ft_int, .flags = cf_key | Tzk46_roms_table::card_total},
    {.name = "Terminal", .type = ft_string, .flags = cf_key},
    {.name = "Mode", .type = ft_choice, .choices = rom_mode_choices},
    {.name = "Name", .type = ft_string},
    {.name = "Control Zone", .type = ft_int, .flags = cf_read_only | cf_blank_zero | 600},
    {.name = "Fault Zone", .type = ft_int, .flags = cf_read_only | cf_blank_zero | 600},
    {.name = "Profile", .type = ft_choice, .flags = cf_choice_text, .width = 120},
    {.name = "Comments", .type = ft_string},
};
static_assert(std::size(rom_columns) == Tzk46_roms_table::column_total);

constexpr int vad_outputs = 8;

// Card rows are collapsed only by the user; a card that is not fitted hides its points anyway.
bool is_card_row(int row, int rows_per_card)
{
    return row % rows_per_card == 0;
}

}  // namespace

// Amplifiers.

Tzk46_amps_table::Tzk46_amps_table() : Tzk46_cell_table("Amplifiers", amp_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    for (int card = 1; card <= card_total; ++card) {
        const int first = get_card_row(card);
        for (int i = 0; i < rows_per_card; ++i)
            cell(card_address, first + i).value = card;
        for (int p = 1; p <= 4; ++p) {
            cell(terminal, first + first_audio_input - 1 + p).text = "Audio Input " + int_to_text(p);
            cell(terminal, first + first_100v_output - 1 + p).text = "100V Output " + int_to_text(p);
            cell(terminal, first + first_gp_output - 1 + p).text = "GP Output " + int_to_text(p);
        }
    }
}

int Tzk46_amps_table::output_count(int card_row)
{
    const int type = value(amp_type, card_row);
    return type >= 0 && type < static_cast<int>(amp_outputs.size()) ? amp_outputs[static_cast<std::size_t>(type)] : 0;
}

int Tzk46_amps_table::get_output_row(int card, int output)
{
    if (output < 1 || output > 4)
        throw TableRangeErrorException("Attempt to access invalid output");
    return get_card_row(card) + first_100v_output - 1 + output;
}

int Tzk46_amps_table::get_cell_lock(int col, int row)
{
    const int place = row % rows_per_card;
    if (place == 0) {
        if (col == card_address || col == terminal || col == amp_type)
            return Tzk46_cell_table::get_cell_lock(col, row);
        if (col == equaliser && is_fitted(row))
            return Tzk46_cell_table::get_cell_lock(col, row);
        return lock_not_applicable;
    }
    if (col == amp_type || col == equaliser)
        return lock_not_applicable;
    const bool audio_input = place < first_100v_output;
    if (audio_input && (col == enabled || col == supervised))
        return lock_not_applicable;
    if (place >= first_gp_output && col == volume)
        return lock_not_applicable;
    if (!audio_input && col > enabled && value(enabled, row) == 0)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_amps_table::set_cell_value(int new_value, int col, int row)
{
    const bool stored = Tzk46_cell_table::set_cell_value(new_value, col, row);
    if (col == amp_type && is_card_row(row, rows_per_card))
        show_points(row, is_fitted(row));
    return stored;
}

int Tzk46_amps_table::get_default_value(int col, int row)
{
    if (col == volume)
        return 100;
    if (col == supervised) {
        const int place = row < 0 ? 0 : row % rows_per_card;
        return place >= first_100v_output && place < first_gp_output ? 1 : 0;
    }
    return Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46_amps_table::get_min_value(int col, int row)
{
    return col == volume ? 1 : Tzk46_cell_table::get_min_value(col, row);
}

bool Tzk46_amps_table::has_subrows(int row)
{
    return is_card_row(row, rows_per_card) && is_fitted(row);
}

int Tzk46_amps_table::get_subrow_index(int row)
{
    return row % rows_per_card;
}

bool Tzk46_amps_table::is_row_hidden(int row)
{
    const int place = row % rows_per_card;
    if (place == 0)
        return false;
    const int card_row = row - place;
    if (!is_fitted(card_row) || collapsed[card_row])
        return true;
    const int point = place < first_gp_output ? (place - 1) % 4 + 1 : 0;
    return point > output_count(card_row);
}

int Tzk46_amps_table::get_collapsed_subrow_count(int row)
{
    if (!is_card_row(row, rows_per_card) || !is_fitted(row) || !collapsed[row])
        return 0;
    return output_count(row) * 2 + 4;
}

bool Tzk46_amps_table::row_has_data(int row)
{
    return is_fitted(row) && Tzk46_cell_table::row_has_data(row);
}

bool Tzk46_amps_table::is_row_saved(int row)
{
    return is_fitted(row) && Tzk46_cell_table::is_row_saved(row);
}

bool Tzk46_amps_table::is_row_used(int row)
{
    if (!is_fitted(row))
        return false;
    const int place = row % rows_per_card;
    return (place >= first_audio_input && place < first_100v_output) || Tzk46_cell_table::is_row_used(row);
}

Tbase_table* Tzk46_amps_table::get_related_table(int col, int row, int* kind)
{
    if (col != equaliser || !db)
        return nullptr;
    if (kind)
        *kind = 1;
    return &db->equaliser;
}

// Audio Inputs.

Tzk46_audio_inputs_table::Tzk46_audio_inputs_table()
    : Tzk46_cell_table("Audio Inputs", audio_input_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    cell(audio_input, pa_mic_row).text = "PA MIC";
    cell(audio_input, wip_right_row).text = "WIP Right";
    for (int i = 1; i <= 4; ++i)
        cell(audio_input, wip_right_row + i).text = "Audio Input " + int_to_text(i);
}

int Tzk46_audio_inputs_table::get_default_value(int col, int row)
{
    if (col == volume)
        return 100;
    if (col == function)
        return function_other;
    return Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46_audio_inputs_table::get_cell_lock(int col, int row)
{
    if (col > enabled && value(enabled, row) == 0)
        return lock_not_applicable;
    if (row != pa_mic_row && col >= mic_supervised && col <= agc_on)
        return lock_not_applicable;
    if (row == wip_right_row && col == volume)
        return lock_not_applicable;
    if (col == function && (row == pa_mic_row || row == wip_right_row))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

// PSE Cards.

Tzk46_psu_table::Tzk46_psu_table() : Tzk46_cell_table("PSE Cards", psu_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    number_rows(card_address, 1);
    for (int r = 0; r < row_total; ++r)
        cell(battery_low_threshold, r).text = default_battery_low_threshold;
}

int Tzk46_psu_table::get_default_value(int col, int row)
{
    return col == mains_fail_delay ? default_mains_fail_delay : Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46_psu_table::get_cell_lock(int col, int row)
{
    if (col > enabled && value(enabled, row) == 0)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

// Relay Output Modules.

Tzk46_roms_table::Tzk46_roms_table()
    : Tzk46_cell_table("Relay Output Modules", rom_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    for (int card = 1; card <= card_total; ++card) {
        const int first = (card - 1) * rows_per_card;
        for (int i = 0; i < rows_per_card; ++i)
            cell(card_address, first + i).value = card;
        for (int output = 1; output < rows_per_card; ++output)
            cell(terminal, first + output).text = (output <= vad_outputs ? "VAD" : "RLY") + int_to_text(output);
    }
}

int Tzk46_roms_table::get_output_row(int card, int output)
{
    if (output < 1 || output >= rows_per_card)
        throw TableRangeErrorException("Attempt to access invalid output");
    return (card - 1) * rows_per_card + output;
}

int Tzk46_roms_table::get_cell_lock(int col, int row)
{
    if (col > mode && (is_card_row(row, rows_per_card) || value(mode, row) == mode_none))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_roms_table::set_cell_value(int new_value, int col, int row)
{
    const bool stored = Tzk46_cell_table::set_cell_value(new_value, col, row);
    if (col == mode && is_card_row(row, rows_per_card))
        show_points(row, value(mode, row) != mode_none);
    return stored;
}

bool Tzk46_roms_table::has_subrows(int row)
{
    return is_card_row(row, rows_per_card) && value(mode, row) != mode_none;
}

int Tzk46_roms_table::get_subrow_index(int row)
{
    return row % rows_per_card;
}

bool Tzk46_roms_table::is_row_hidden(int row)
{
    if (is_card_row(row, rows_per_card))
        return false;
    const int card_row = row - row % rows_per_card;
    return value(mode, card_row) == mode_none || collapsed[card_row];
}

int Tzk46_roms_table::get_collapsed_subrow_count(int row)
{
    return has_subrows(row) && collapsed[row] ? rows_per_card - 1 : 0;
}

bool Tzk46_roms_table::row_has_data(int row)
{
    if (is_card_row(row, rows_per_card))
        return value(mode, row) != mode_none;
    return Tzk46_cell_table::row_has_data(row);
}

Tbase_table* Tzk46_roms_table::get_related_table(int col, int row, int* kind)
{
    if (col != profile || !db)
        return nullptr;
    if (kind)
        *kind = 1;
    return &db->relay_output_profiles;
}

}  // namespace zk46
