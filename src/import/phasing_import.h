#pragma once

#include "zk46db/phasing_matrix.h"

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tzk46db;
class Txlsx_reader;

// Zones 1 to 600 as bits 0 to 599.
using Tzone_set = std::bitset<Tzk46_phasing_matrix_table::zone_total>;

// What an import found in the workbook, before anything of the document
// changes: the whole phasing matrix and the zone names the sheet gives.
struct Tphasing_import_result {
    std::vector<Tzk46_phasing_matrix_table::Tblock> matrix;
    // Per zone (index 0 to 599) the name the sheet gives it, if any.
    std::vector<std::optional<std::string>> zone_names;
    // The alarm zones whose stage blocks the import read.
    Tzone_set phasing_zones;
    // The sheets that gave a block.
    int sheets = 0;
    // Zones named "Zone N" so that the document keeps their phasing.
    Tzone_set added_zones;
    // Why a one-zone-per-sheet import ended before the workbook's last sheet,
    // naming that sheet; empty when it read through to the last.
    std::string stopped;
};

// What an import holds beyond the zones the document keeps: a document keeps
// the phasing of its zones in use only, up to the highest zone that the
// Emergency Zones table holds anything for.
struct Tzones_beyond_use {
    // The highest zone in use once the sheet's zone names are in.
    int zones_in_use = 0;
    // Alarm zones with a stage set, and zones with a stage in any alarm zone.
    Tzone_set alarm_zones;
    Tzone_set zone_columns;

    [[nodiscard]] bool none() const { return alarm_zones.none() && zone_columns.none(); }
};
[[nodiscard]] Tzones_beyond_use zones_beyond_use(Tzk46db& db, const Tphasing_import_result& result);
// The question that lets the user keep those zones, leave them out or cancel.
[[nodiscard]] std::string zones_beyond_use_question(const Tzones_beyond_use& beyond);
inline constexpr const char* zones_beyond_use_buttons = "Import and Keep Them|Only Zones in Use|Cancel";
// Makes the zones beyond part of the configuration: each that the sheet gives
// no name is named "Zone" and its number.
void keep_zones_beyond_use(Tphasing_import_result& result, const Tzones_beyond_use& beyond);
// Leaves out every stage of alarm zones and zones above zones_in_use.
void trim_to_zones_in_use(Tphasing_import_result& result, int zones_in_use);
// The message that ends an import: what the document took, and where a
// one-zone-per-sheet import stopped.
[[nodiscard]] std::string phasing_import_report(const Tphasing_import_result& result);

// Reads a phasing plan laid out in a worksheet into a panel configuration:
// the layout settings (0-based rows and columns), their detection, and the
// import.
class Tphasing_import {
public:
    static constexpr int max_zone = Tzk46_phasing_matrix_table::zone_total;
    static constexpr int max_stage = Tzk46_phasing_matrix_table::stage_total;

    Tphasing_import(Tzk46db& db, Txlsx_reader& reader) : db(db), reader(reader) {}

    // Guesses the zone-number row, the first zone column, the stage column,
    // the start row and the phasing-zone column from the current sheet.
    void detect_layout();
    // Looks for six consecutive zone numbers in adjacent columns of
    // zone_number_row; sets first_zone_column.
    bool find_zone_number_run();
    // Looks for Stage 1 in column A; sets stage_column, start_row and
    // phasing_zone_column.
    bool find_stage_heading();
    // Reads the sheet (and in one-zone-per-sheet mode the sheets after it)
    // and, unless it finds nothing to import or something it cannot, puts the
    // result into the document as one step the user can undo. Phasing beyond
    // the zones in use is kept or left out as the user answers, or nothing is
    // imported. Every outcome is told to the user; true when the document
    // took the import.
    bool run();
    // The reading half of run: the result, or the reason nothing can be
    // imported. The document is not touched.
    [[nodiscard]] std::optional<Tphasing_import_result> read(std::string& refusal);

    std::optional<int> stage_column;
    std::optional<int> phasing_zone_column;
    std::optional<int> zone_number_row;
    std::optional<int> zone_name_row;
    std::optional<int> start_row;
    bool one_zone_per_sheet = false;
    std::optional<int> first_sheet_zone;
    int first_zone_column = 0;

private:
    Tzk46db& db;
    Txlsx_reader& reader;
};

// Puts an import's result into the document: the matrix cells and zone
// names that differ, recorded as one undo step, the document marked
// modified when anything changed. Returns how many alarm-zone blocks and
// names changed.
int apply_phasing_import(Tzk46db& db, const Tphasing_import_result& result);

// After the Import Spreadsheet dialog closes, however it closed: the zones'
// derived data, the phasing matrix's tabs, and the table on show.
void refresh_after_phasing_import(Tzk46db& db);

// The dialog's settings as typed. A row: nothing for a disabled or blank
// edit, else the decimal number, made 0-based when asked (0 stays 0); text
// that is no number raises zk46::Exception. A column: nothing for a blank
// edit, else the column its letters name.
[[nodiscard]] std::optional<int> read_row_setting(std::string_view text, bool enabled, bool make_0_based);
[[nodiscard]] std::optional<int> read_column_setting(std::string_view text);
// What a column edit keeps of typed text: its letters, in upper case.
[[nodiscard]] std::string column_setting_text(std::string_view typed);
// A detected setting as its edit shows it: a row 1-based in decimal, a
// column by its letters, blank without a value.
[[nodiscard]] std::string row_edit_text(std::optional<int> row);
[[nodiscard]] std::string column_edit_text(std::optional<int> column);

// Which controls of the Import Spreadsheet dialog act, by what is chosen:
// the sheet list once a file is; the mode, the layout settings and OK once a
// sheet is; the first sheet's phasing zone in one-zone-per-sheet mode.
struct Timport_form_enabling {
    bool worksheet = false;
    bool settings = false;
    bool first_sheet_zone = false;

    bool operator==(const Timport_form_enabling&) const = default;
};
[[nodiscard]] Timport_form_enabling import_form_enabling(bool has_file, bool sheet_chosen, bool one_zone_per_sheet);

// The dialog's fields as the user left them.
struct Timport_setting_texts {
    std::string zone_name_row;
    std::string zone_number_row;
    std::string start_row;
    std::string stage_column;
    std::string phasing_zone_column;
    std::string first_sheet_zone;
    bool one_zone_per_sheet = false;
};
// Puts the fields into the import's settings, all of them or none: the
// message that refuses OK, or "" when they were taken. Numbers are digits
// only; the zone number row and the stage column must be given, the other
// settings may be left blank.
[[nodiscard]] std::string take_import_settings(Tphasing_import& import, const Timport_setting_texts& texts);

}  // namespace zk46
