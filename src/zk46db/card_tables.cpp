/*
 * Describes the panel's cards in four tables: amplifiers, audio inputs, power supplies and relay
 * output modules. Amplifiers and relay modules take a block of rows per card, a card row followed
 * by its points, so row % rows_per_card tells what a row is and subtracting it finds the card row.
 * The card row's type or mode decides whether the points are shown, and set_cell_value keeps them
 * in step by resetting, showing or hiding them when it changes. An edit of a type or mode also
 * fills in a matching profile. The checks compare cells with each other and end in the base
 * class's check.
 */
#include "zk46db/card_tables.h"

#include "util/int_text.h"
#include "util/results.h"
#include "util/text_cursor.h"
#include "zk46db/zk46db.h"

#include <array>
#include <charconv>

namespace zk46 {

namespace {

constexpr std::uint32_t yes = 1;

// A choice's position is the value kept in Amp Type and also the index into amp_outputs, so the
// two lists must keep the same order: "DualEx 120W" is 4, and amp_outputs[4] is 2. choice_name
// relies on the closing nullptr.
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
enum : int { function_music, function_paging, function_other };
// "Audio Input 1" to 4 follow the PA MIC and the WIP input.
constexpr int first_line_input_row = Tzk46_audio_inputs_table::wip_right_row + 1;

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

// Positions are the mode values. The texts matter as well: set_cell_value puts the chosen one into
// the pattern that picks a profile, so rewording a choice changes what matches.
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

constexpr int not_shown = 2;

// A choice's text by its index; empty for an index the list does not have.
std::string_view choice_name(const char* const* choices, int index)
{
    // Walked instead of indexed because the length is known only by the closing nullptr; a
    // negative index or one past the end runs through and gives empty text.
    for (int i = 0; choices[i]; ++i)
        if (i == index)
            return choices[i];
    return {};
}

// Whether a profile may be chosen for a point of the named kind: its
// "Applies to" is empty or accepts the name. A row the profiles do not have
// restricts nothing.
bool profile_applies(Tbase_table& profiles, int profile_row, std::string_view kind)
{
    if (profile_row < 0 || profile_row >= profiles.get_row_count())
        return true;
    const std::string applies_to = profiles.get_cell_text(profiles.get_applies_to_column(), profile_row);
    return applies_to.empty() || match_list_filter(kind, applies_to);
}

// "VAD" for outputs 1 to 8 of a relay output module, "RLY" for 9 to 16.
std::string_view rom_output_kind(int row)
{
    // The card row, place 0, would also answer "VAD"; callers ask only about output rows.
    return row % Tzk46_roms_table::rows_per_card <= vad_outputs ? "VAD" : "RLY";
}

bool is_zone_mode(int mode)
{
    // Relies on the zone modes being consecutive values: None, Enabled and Logic fall outside the
    // range.
    return mode >= Tzk46_roms_table::mode_zone_alert_evac && mode <= Tzk46_roms_table::mode_zone_active;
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
        // Every card gets names for all twelve points, at places 1 to 4, 5 to 8 and 9 to 12,
        // whatever type is fitted later; is_row_hidden leaves out those the type lacks.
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

// Output 3 lies 5 - 1 + 3 = 7 rows below the card row. The range is that of the largest type, so
// an output the fitted type lacks still has a row.
int Tzk46_amps_table::get_output_row(int card, int output)
{
    if (output < 1 || output > 4)
        throw TableRangeErrorException("Attempt to access invalid output");
    return get_card_row(card) + first_100v_output - 1 + output;
}

bool Tzk46_amps_table::is_output_enabled(int card, int output)
{
    return output >= 1 && output <= output_count(get_card_row(card)) &&
           value(enabled, get_output_row(card, output)) != 0;
}

// The place in the card's block picks the rules. A card row opens only its address, terminal and
// type, and the equaliser once an amplifier is fitted; audio inputs have no Enabled or Supervised,
// GP outputs no Volume. Cells that pass these tests still get the base class's lock.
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
    // Stored first because everything below reads the cell back: is_fitted, choice_name and the
    // enabled test need the value as kept, not new_value.
    const bool stored = Tzk46_cell_table::set_cell_value(new_value, col, row);
    const bool card_row = is_card_row(row, rows_per_card);
    if (col == amp_type && card_row) {
        const bool fitted = is_fitted(row);
        // Only an edit picks an equaliser profile, by the type's name; a card being loaded keeps
        // the one its file gives.
        if (fitted && is_edit() && db)
            set_linked_text(db->equaliser.match_profile_rows(choice_name(amp_type_choices, value(amp_type, row))),
                            equaliser, row);
        // Removing the amplifier clears its twelve points, so settings of the old card do not
        // return with the next one.
        if (!fitted)
            reset_rows(row + 1, row + rows_per_card - 1, amp_type);
        show_points(row, fitted);
    } else if (col == enabled && !card_row && value(enabled, row) == 0) {
        reset_rows(row, row, enabled + 1);
    }
    return stored;
}

int Tzk46_amps_table::is_value_unavailable(int col, int row, int value)
{
    // "Quad 60W" is no longer sold: offered only to a card that has it.
    if (col == amp_type && value == type_quad_60w)
        return row >= 0 && this->value(amp_type, row) == type_quad_60w ? 0 : not_shown;
    if (col == equaliser && row >= 0 && db) {
        // The row may be the card row or one of its points; subtracting the place leads to the
        // card row, which holds the type. The value is here a row of the equaliser table.
        const int card_type = this->value(amp_type, row - row % rows_per_card);
        return profile_applies(db->equaliser, value, choice_name(amp_type_choices, card_type)) ? 0 : not_shown;
    }
    return Tzk46_cell_table::is_value_unavailable(col, row, value);
}

bool Tzk46_amps_table::check()
{
    for (int card = 1; card <= card_total; ++card) {
        for (int output = 1; output <= 4; ++output) {
            const int row = get_output_row(card, output);
            if ((value(control_zone, row) > 0 || value(fault_zone, row) > 0) && value(supervised, row) == 0)
                results_printf("Amplifier %d.%d maps to a zone, yet 100V Supervision is disabled - doesn't comply "
                               "with AS 4428.16.",
                               card, output);
        }
    }
    return Tzk46_cell_table::check();
}

int Tzk46_amps_table::get_default_value(int col, int row)
{
    if (col == volume)
        return 100;
    if (col == supervised) {
        // Only the 100V outputs, places 5 to 8, start out supervised; other rows, and a negative
        // row, get 0.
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
    // Audio inputs and 100V outputs are both numbered 1 to 4: place 7 gives (7 - 1) % 4 + 1 = 3,
    // hidden on a type with two outputs. GP outputs give 0, which never exceeds the count, so they
    // show for each fitted type.
    const int point = place < first_gp_output ? (place - 1) % 4 + 1 : 0;
    return point > output_count(card_row);
}

int Tzk46_amps_table::get_collapsed_subrow_count(int row)
{
    if (!is_card_row(row, rows_per_card) || !is_fitted(row) || !collapsed[row])
        return 0;
    // An input and an output per count plus the four GP outputs: 2 * 2 + 4 = 8 for "DualEx 120W".
    // It has to agree with the rows is_row_hidden would show if the card were open.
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
    // Audio inputs have no Enabled cell to go by, as get_cell_lock shows, so they count as used as
    // soon as the amplifier is fitted; other rows are judged by the base class.
    const int place = row % rows_per_card;
    return (place >= first_audio_input && place < first_100v_output) || Tzk46_cell_table::is_row_used(row);
}

// The kind pointer may be null. It is written only when a table is returned, so a caller must not
// read it after a null answer.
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
    // Other is the one function that several inputs may share, so it can be the default for each
    // of them; see is_cell_valid.
    if (col == function)
        return function_other;
    return Tzk46_cell_table::get_default_value(col, row);
}

// A disabled input locks all the columns after its switch. The supervision, mode and AGC columns
// belong to the PA MIC alone, the WIP input has no volume of its own, and a function can be chosen
// only for Audio Input 1 to 4.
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

bool Tzk46_audio_inputs_table::is_cell_valid(int col, int row)
{
    if (col == function) {
        const int own = value(function, row);
        // Music and Paging may each be held by one line input. Both holders fail, as each finds
        // the other: with Paging on Audio Input 1 and 3, both Function cells are invalid until one
        // changes.
        if (own == function_music || own == function_paging)
            for (int other = first_line_input_row; other < row_total; ++other)
                if (other != row && value(function, other) == own)
                    return false;
    }
    return Tzk46_cell_table::is_cell_valid(col, row);
}

bool Tzk46_audio_inputs_table::check()
{
    // Paging consoles are known by the text in the system table's first row; with any there, at
    // least one line input must have the Paging function or a line is added to the results.
    if (db && !db->sys.cell(Tzk46sys_table::paging_console_inputs, 0).text.empty()) {
        bool paging_input = false;
        for (int r = first_line_input_row; r < row_total; ++r)
            paging_input = paging_input || value(function, r) == function_paging;
        if (!paging_input)
            results_add_line("Paging Consoles configured but no paging audio input assigned");
    }
    if (value(enabled, pa_mic_row) != 0 &&
        (value(mic_supervised, pa_mic_row) == 0 || value(ptt_supervised, pa_mic_row) == 0))
        results_add_line("Not compliant with AS 4428.16 if PA Mic or PTT is unsupervised");
    return Tzk46_cell_table::check();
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

bool Tzk46_psu_table::set_cell_value(int new_value, int col, int row)
{
    // A loaded card keeps the threshold its file gives.
    if (col == enabled && is_edit()) {
        if (new_value == 0)
            reset_rows(row, row, enabled + 1);
        // Both turning a card on and turning it off by hand put the threshold back to 24.5, after
        // reset_rows so that the reset cannot undo it.
        set_linked_text(default_battery_low_threshold, battery_low_threshold, row);
    }
    return Tzk46_cell_table::set_cell_value(new_value, col, row);
}

// Spaces around the number are allowed, anything else is not: the whole trimmed text must be
// consumed, so "24.5V" and "24,5" fail. from_chars ignores the locale and takes no leading plus,
// and the fixed format stops at the e of "2.4e1". 20 and 28 themselves pass.
bool is_battery_threshold_valid(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    double volts = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), volts, std::chars_format::fixed);
    return error == std::errc() && end == text.data() + text.size() && volts >= 20.0 && volts <= 28.0;
}

bool Tzk46_psu_table::is_cell_valid(int col, int row)
{
    if (col == battery_low_threshold)
        return is_battery_threshold_valid(cell(col, row).text);
    return Tzk46_cell_table::is_cell_valid(col, row);
}

std::string Tzk46_psu_table::validate_cell(int col, int row)
{
    if (col == battery_low_threshold)
        return "PSE " + int_to_text(value(card_address, row)) + " battery low threshold must be 20-28V";
    return Tzk46_cell_table::validate_cell(col, row);
}

bool Tzk46_psu_table::check()
{
    constexpr int longest_mains_fail_delay = 5400;
    for (int r = 0; r < row_total; ++r)
        if (value(enabled, r) != 0 && value(mains_fail_delay, r) > longest_mains_fail_delay)
            results_printf("PSE %d Mains Fail Delay exceeds that permitted by AS 7240.4:2018.",
                           value(card_address, r));
    return Tzk46_cell_table::check();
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
    // Place 0 of each block is the card row, so outputs need no further offset: output 3 of card 2
    // is row rows_per_card + 3. The card number is not tested.
    return (card - 1) * rows_per_card + output;
}

int Tzk46_roms_table::get_cell_lock(int col, int row)
{
    // The card row has only a mode; an output's other cells open once its mode is not None.
    if (col > mode && (is_card_row(row, rows_per_card) || value(mode, row) == mode_none))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_roms_table::set_cell_value(int new_value, int col, int row)
{
    // The mode is stored before it is read back as chosen. On a card row None clears the outputs
    // and hides them; on an output None clears only that row's later cells.
    const bool stored = Tzk46_cell_table::set_cell_value(new_value, col, row);
    if (col != mode)
        return stored;
    const int chosen = value(mode, row);
    if (is_card_row(row, rows_per_card)) {
        if (chosen == mode_none)
            reset_rows(row + 1, row + rows_per_card - 1, mode);
        show_points(row, chosen != mode_none);
    } else if (chosen == mode_none) {
        reset_rows(row, row, mode + 1);
    } else if (is_edit() && db) {
        // The pattern joins output kind and mode name: output 3 set to Logic looks for
        // "VAD|Logic", output 12 set to Zone Evac only for "RLY|Zone Evac only".
        std::string pattern(rom_output_kind(row));
        pattern += '|';
        pattern += choice_name(rom_mode_choices, chosen);
        set_linked_text(db->relay_output_profiles.match_profile_rows(pattern), profile, row);
    }
    return stored;
}

int Tzk46_roms_table::is_value_unavailable(int col, int row, int value)
{
    if (col == mode && row >= 0) {
        // A card is fitted or not; "Enabled" means nothing to one output.
        if (is_card_row(row, rows_per_card))
            return value == mode_none || value == mode_enabled ? 0 : not_shown;
        return value == mode_enabled ? not_shown : 0;
    }
    if (col == profile && row >= 0 && !is_card_row(row, rows_per_card) && db)
        return profile_applies(db->relay_output_profiles, value, rom_output_kind(row)) ? 0 : not_shown;
    return Tzk46_cell_table::is_value_unavailable(col, row, value);
}

bool Tzk46_roms_table::check()
{
    for (int card = 1; card <= card_total; ++card) {
        if (!is_card_enabled(card))
            continue;
        for (int output = 1; output < rows_per_card; ++output) {
            const int row = get_output_row(card, output);
            const int output_mode = value(mode, row);
            // A zone mode without a zone is only advice, while Logic with a zone is raised as an
            // error on the Mode cell, since then two sources would control one output.
            if (is_zone_mode(output_mode) && value(control_zone, row) < 1)
                results_printf("VAD/Relay %d.%d is in Zone Mode, but is not mapped to a zone.", card, output);
            if (output_mode == mode_logic && value(control_zone, row) > 0)
                throw_check_error(mode, row, "VAD/Relay %d.%d is in Logic Mode, so cannot be controlled by a zone.",
                                  card, output);
        }
    }
    return Tzk46_cell_table::check();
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
    // Unlike an amplifier, a relay module has the same number of outputs whenever it is enabled,
    // so none is left out of the count.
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
