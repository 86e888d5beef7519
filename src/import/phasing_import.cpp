/*
 * Reads a zone phasing matrix and zone names from a spreadsheet and puts them into a panel
 * database. The layout comes from detect_layout, which looks for telltale rows, or from dialog
 * texts through take_import_settings. The read method then collects a complete result without
 * writing to the database and gives up with a refusal text at the first thing it cannot accept.
 * Next, run compares the result with the zones in use, lets the user widen or trim it, and only
 * then has apply_phasing_import write it as one undo step. Rows and columns are 0-based
 * throughout, while zones and stages count from 1 and a zone is lowered by one to index an array.
 */
#include "import/phasing_import.h"

#include "import/xlsx_reader.h"
#include "platform/exception.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/undo_step.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zk46 {

namespace {

constexpr std::string_view stage_prefix = "Stage ";
constexpr std::string_view zone_prefix = "Zone ";
constexpr std::string_view short_zone_prefix = "Z";
constexpr std::string_view undo_description = "Import Spreadsheet";
// Six zone numbers in six adjacent columns (five steps of one) make the
// zone-number row: fewer is too likely a row of other numbers.
constexpr int runs_for_zone_numbers = 5;

// Zero fails here, and read relies on that: it puts 0 in place of a zone number it could not get.
bool is_valid_zone(int zone)
{
    return zone >= 1 && zone <= Tphasing_import::max_zone;
}

// The stage cell's letter: A or E, in either case and with blanks and
// control characters around it; 0 for anything else.
char stage_letter(std::string_view text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // stripped as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    if (text.size() != 1)
        return 0;
    // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41). It changes other bytes too, but only the
    // two cases of A and E come out as letters the next line accepts.
    const char letter = static_cast<char>(text[0] & ~0x20);
    return letter == 'A' || letter == 'E' ? letter : 0;
}

// Messages show rows as a spreadsheet numbers them: row 0 is "1".
std::string row_text(int row)
{
    return std::to_string(row + 1);
}

// The zones of each zone column of one sheet's zone-number row, read once per
// sheet rather than once per stage row.
class zone_columns {
public:
    // Stores the lists of all columns end to end: the zones of column first + k are those from
    // starts[k] up to, but not including, starts[k + 1]. Columns listing 1, then 2 and 3, then
    // nothing give zones 1, 2, 3 and starts 0, 1, 3, 3.
    void read(const Txlsx_reader& reader, int zone_number_row, int first_column)
    {
        first = first_column;
        starts.clear();
        zones.clear();
        for (int c = first_column; c < reader.get_width(); ++c) {
            starts.push_back(zones.size());
            for (const int zone : reader.cell_number_list(c, zone_number_row))
                if (is_valid_zone(zone))
                    zones.push_back(zone);
        }
        // The closing offset gives the last column an end, so starts holds one entry more than
        // there are columns.
        starts.push_back(zones.size());
    }
    template <class Use>
    void for_each_zone(int col, Use use) const
    {
        const auto at = static_cast<std::size_t>(col - first);
        // The col < first test cannot be left to the size test: for the column just before first,
        // at + 1 wraps round to 0 and would pass. A column outside the range read has no zones.
        if (col < first || at + 1 >= starts.size())
            return;
        for (std::size_t i = starts[at]; i < starts[at + 1]; ++i)
            use(zones[i]);
    }

private:
    int first = 0;
    std::vector<std::size_t> starts;
    std::vector<int> zones;
};

}  // namespace

// Layout detection.

bool Tphasing_import::find_zone_number_run()
{
    // Works on the row in zone_number_row and reports through first_zone_column as well as its
    // result. That column is set as soon as a run begins, so a run too short to return true still
    // leaves its start there, and a later run replaces it.
    if (!zone_number_row)
        return false;
    std::optional<int> previous;
    int run = 0;
    for (int c = 0; c < reader.get_width(); ++c) {
        const std::optional<int> value = reader.cell_number_after_prefix(c, *zone_number_row, std::nullopt, std::nullopt);
        // Widened: a cell may hold the largest number there is (an order or phone number).
        if (value && previous && *value == std::int64_t{*previous} + 1) {
            // A run counts steps, so it shows up first at its second cell. With 1 to 6 in columns
            // C to H, the step at D (c is 3) sets the column to 2, and the fifth step, at H, ends
            // the search.
            if (run == 0)
                first_zone_column = c - 1;
            if (++run == runs_for_zone_numbers)
                return true;
        } else {
            run = 0;
        }
        // Also done for a cell without a number, so that a gap breaks the run rather than being
        // bridged.
        previous = value;
    }
    return false;
}

bool Tphasing_import::find_stage_heading()
{
    // Only the first column is searched for the Stage 1 heading.
    stage_column = 0;
    phasing_zone_column.reset();
    for (int r = 0; r < reader.get_height(); ++r) {
        if (reader.cell_number_after_prefix(0, r, stage_prefix, std::nullopt) != 1)
            continue;
        start_row = r - 1;
        // A zone heading right above Stage 1 makes both columns the same, which read takes as the
        // sign that each block carries its zone in a prefixed heading. Without one, the phasing
        // zone column stays unset and read takes the zones from the zone-number row.
        if (reader.cell_number_after_prefix(0, r - 1, zone_prefix, short_zone_prefix))
            phasing_zone_column = stage_column;
        return true;
    }
    stage_column.reset();
    return false;
}

void Tphasing_import::detect_layout()
{
    // The setting doubles as the input of find_zone_number_run: each row is tried by setting it
    // and dropped again when no run is found, so a sheet without such a row leaves it empty.
    zone_number_row.reset();
    for (int r = 0; r < reader.get_height(); ++r) {
        zone_number_row = r;
        if (find_zone_number_run())
            break;
        zone_number_row.reset();
    }
    find_stage_heading();
}

// The import.

std::optional<Tphasing_import_result> Tphasing_import::read(std::string& refusal)
{
    // Lets a check refuse and leave in one return statement. The ending of the sentence is added
    // here, so callers pass a clause without a full stop.
    const auto refuse = [&](std::string why) -> std::optional<Tphasing_import_result> {
        refusal = std::move(why) + "; nothing was imported.";
        return std::nullopt;
    };
    // Looks the name up at each call because the current sheet changes during a one-zone-per-sheet
    // import.
    const auto sheet_name = [&] {
        const int sheet = reader.get_current_sheet();
        const auto& names = reader.get_sheet_names();
        return sheet >= 0 && sheet < static_cast<int>(names.size()) ? "sheet \"" + names[static_cast<std::size_t>(sheet)] + "\""
                                                                     : std::string("the sheet");
    };
    if (!zone_number_row)
        return refuse("No zone number row is set");
    if (!stage_column)
        return refuse("No stage column is set");

    Tphasing_import_result result;
    result.matrix.assign(max_zone, Tzk46_phasing_matrix_table::Tblock{});
    // No value means the sheet says nothing about the zone's name, which then stays as it is. An
    // empty string is a different thing: it replaces the name with nothing.
    result.zone_names.assign(max_zone, std::nullopt);
    // Called for first_zone_column alone. The result does not matter, because the row is already
    // settled and a sheet may have fewer than six zones.
    find_zone_number_run();

    // Zone names come from the first sheet only.
    for (int c = first_zone_column; c < reader.get_width(); ++c) {
        const std::optional<int> zone = reader.cell_number_after_prefix(c, *zone_number_row, std::nullopt, std::nullopt);
        // The names end at the first column without a valid zone number, so whatever stands to the
        // right of the zones gives none.
        if (!zone || !is_valid_zone(*zone))
            break;
        if (zone_name_row)
            result.zone_names[static_cast<std::size_t>(*zone - 1)] = reader.cell_text(c, *zone_name_row);
    }

    zone_columns columns;
    columns.read(reader, *zone_number_row, first_zone_column);
    int blocks = 0;
    bool sheet_gave_block = false;
    Txlsx_reader::number_buffer buffer;
    const int first_row = start_row.value_or(0);
    int row = first_row;
    while (row < reader.get_height()) {
        std::optional<int> stage = reader.cell_number_after_prefix(*stage_column, row, stage_prefix, std::nullopt);
        // An empty optional also differs from 1, so blank rows and headings are passed over. Only
        // a Stage 1 opens a block.
        if (stage != 1) {
            ++row;
            continue;
        }
        std::vector<int> zones;
        std::string where;
        // Sheets are numbered onwards from the first one's zone: with 5 as the start, the third
        // sheet (two blocks done) is zone 7. The sum is 64 bits wide so that a huge start cannot
        // overflow; a zone out of range becomes 0 and is refused below.
        if (one_zone_per_sheet && first_sheet_zone) {
            const std::int64_t zone = std::int64_t{*first_sheet_zone} + blocks;
            zones = {zone >= 1 && zone <= max_zone ? static_cast<int>(zone) : 0};
            where = "Start Sheet Phasing Zone " + std::to_string(*first_sheet_zone) + " on " + sheet_name();
        } else if (phasing_zone_column && *phasing_zone_column == *stage_column) {
            zones = {reader.cell_number_after_prefix(*phasing_zone_column, row - 1, zone_prefix, short_zone_prefix)
                         .value_or(0)};
        } else if (phasing_zone_column) {
            // In a column of its own, the cell above Stage 1 may list several zones.
            zones = reader.cell_number_list(*phasing_zone_column, row - 1);
        } else {
            // With no phasing zone column, blocks are paired with the zone columns in order: the
            // first block takes the zone number of the first zone column, the second that of the
            // next.
            zones = {reader.cell_number_after_prefix(first_zone_column + blocks, *zone_number_row, std::nullopt,
                                                     std::nullopt)
                         .value_or(0)};
            where = "zone column " + column_letters(first_zone_column + blocks) + " of " + sheet_name();
        }
        if (where.empty())
            where = "the heading above Stage 1 at row " + row_text(row) + " of " + sheet_name();
        // One bad number in the list refuses the whole import, even though only the first zone is
        // used.
        if (zones.empty() || std::any_of(zones.begin(), zones.end(), [](int z) { return !is_valid_zone(z); }))
            return refuse("The phasing zone of " + where + " is not a zone from 1 to " + std::to_string(max_zone));
        ++blocks;
        sheet_gave_block = true;
        // Several zones may head a block; its stages go to the first of them.
        const int phasing_zone = zones.front();
        result.phasing_zones.set(static_cast<std::size_t>(phasing_zone - 1));
        // A second block of the same zone writes over the cells it names only.
        Tzk46_phasing_matrix_table::Tblock& block = result.matrix[static_cast<std::size_t>(phasing_zone - 1)];
        // These make the earliest row win within a block: a zone with an A at stages 2 and 4 is
        // alerted at 2. They start empty for each block.
        Tzone_set alerted;
        Tzone_set evacuated;
        while (stage) {
            if (*stage < 1 || *stage > max_stage)
                return refuse("Stage " + std::to_string(*stage) + " at row " + row_text(row) + " of " + sheet_name() +
                              " is outside 1 to " + std::to_string(max_stage));
            const auto stage_number = static_cast<std::uint16_t>(*stage);
            for (int c = first_zone_column; c < reader.get_width(); ++c) {
                // Goes over every column to the right edge, but a letter counts only where the
                // zone-number row lists a valid zone. A column listing several zones gives its
                // letter to each of them.
                const char letter = stage_letter(reader.cell_view(c, row, buffer));
                if (!letter)
                    continue;
                Tzone_set& done = letter == 'A' ? alerted : evacuated;
                columns.for_each_zone(c, [&](int zone) {
                    const auto z = static_cast<std::size_t>(zone - 1);
                    if (done.test(z))
                        return;
                    done.set(z);
                    (letter == 'A' ? block[z].alert : block[z].evac) = stage_number;
                });
            }
            ++row;
            // A block lasts until the first row without a stage number. The stages need not rise,
            // and a further Stage 1 with no other row between still belongs to the same block.
            stage = row < reader.get_height()
                        ? reader.cell_number_after_prefix(*stage_column, row, stage_prefix, std::nullopt)
                        : std::nullopt;
        }
        if (one_zone_per_sheet) {
            // Leaving here after the last sheet keeps sheet_gave_block true, so a complete import
            // gets no stop message.
            if (reader.get_current_sheet() + 1 >= reader.get_sheet_count())
                break;
            if (!reader.read_sheet(reader.get_current_sheet() + 1))
                return refuse(sheet_name() + " could not be read");
            // Cleared until the new sheet shows a Stage 1; if it never does, the loop runs off its
            // end and the message below names this sheet.
            sheet_gave_block = false;
            // Each sheet has its own zone-number row contents, but the row and the first zone
            // column found on the first sheet hold for all.
            columns.read(reader, *zone_number_row, first_zone_column);
            row = first_row;
        }
        // Passes the row that ended the block, which holds no stage. After a change of sheet it
        // moves on from first_row, so later sheets are searched from the row below it.
        ++row;
    }
    if (blocks == 0)
        return refuse("No row of " + sheet_name() + " holds Stage 1 in column " + column_letters(*stage_column));
    // Each sheet gives one block; the first sheet without one ends the import.
    result.sheets = one_zone_per_sheet ? blocks : 1;
    // Can be true only in a one-zone-per-sheet import, since blocks is above 0 here and the flag
    // is cleared only on moving to another sheet.
    if (!sheet_gave_block)
        result.stopped = "The import stopped at " + sheet_name() + ": no row below row " + row_text(first_row) +
                         " holds Stage 1 in column " + column_letters(*stage_column) + ".";
    return result;
}

int apply_phasing_import(Tzk46db& db, const Tphasing_import_result& result)
{
    // Lives to the end of the function, so matrix and names are undone together.
    const Tundo_step step(&db, undo_description);
    int changed = 0;
    for (int a = 0; a < Tphasing_import::max_zone; ++a) {
        // Every zone's block is handed over, the ones the sheet left empty included.
        if (db.phasing_matrix.replace_block(a + 1, result.matrix[static_cast<std::size_t>(a)]))
            ++changed;
    }
    for (int z = 0; z < Tphasing_import::max_zone; ++z) {
        const std::optional<std::string>& name = result.zone_names[static_cast<std::size_t>(z)];
        std::string& text = db.zones.cell(Tzk46zone_table::zone_name, z).text;
        // Skipping equal names keeps them out of both the undo step and the count.
        if (!name || *name == text)
            continue;
        // Has to come before the assignment below, as it takes the old text.
        db.zones.push_linked_undo(text, Tzk46zone_table::zone_name, z);
        text = *name;
        ++changed;
    }
    if (changed > 0)
        db.set_modified(true);
    return changed;
}

// Zones beyond the zones in use.

namespace {

// The two words bring their own leading space, because the number is put straight in front of
// them.
std::string plural(std::size_t count, const char* one, const char* more)
{
    return std::to_string(count) + (count == 1 ? one : more);
}

// "7-600" or "2, 5-9, 12": a set scattered over many ranges is cut short, as
// it would fill the screen.
std::string zone_ranges_text(const Tzone_set& zones)
{
    constexpr int shown_ranges = 12;
    std::string text;
    int ranges = 0;
    for (std::size_t z = 0; z < zones.size(); ++z) {
        if (!zones.test(z))
            continue;
        std::size_t last = z;
        // Stretches the range over all neighbours that are set, so zones 5 to 9 come out as "5-9"
        // and a lone 12 as "12".
        while (last + 1 < zones.size() && zones.test(last + 1))
            ++last;
        // The count goes up after the comparison, so twelve ranges are written and the thirteenth
        // gives the dots.
        if (ranges++ == shown_ranges)
            return text + ", ...";
        if (!text.empty())
            text += ", ";
        text += std::to_string(z + 1);
        if (last > z)
            text += "-" + std::to_string(last + 1);
        // The loop's own step then goes on behind the range, so none of its zones is listed twice.
        z = last;
    }
    return text;
}

// The highest zone in use once the sheet's names are in: a name with text
// puts its row in use, an empty one leaves the row to what else it holds.
int zones_in_use_after(Tzk46db& db, const std::vector<std::optional<std::string>>& names)
{
    // Goes from the top down, so the first row found in use is the answer and the rows below need
    // no look. The result is a zone number, or 0 when no row is in use.
    for (int r = Tphasing_import::max_zone - 1; r >= 0; --r) {
        const std::optional<std::string>& name = names[static_cast<std::size_t>(r)];
        if (!name) {
            if (db.zones.is_row_saved(r))
                return r + 1;
        } else if (!name->empty()) {
            return r + 1;
        } else {
            // The row is asked with its name emptied, and given it back.
            std::string& text = db.zones.cell(Tzk46zone_table::zone_name, r).text;
            std::string kept = std::exchange(text, std::string());
            const bool used = db.zones.is_row_saved(r);
            text = std::move(kept);
            if (used)
                return r + 1;
        }
    }
    return 0;
}

// Gives 0 for an empty set, which works as "no zones" in the max taken by keep_zones_beyond_use.
int highest_zone(const Tzone_set& zones)
{
    for (int z = static_cast<int>(zones.size()); z > 0; --z)
        if (zones.test(static_cast<std::size_t>(z - 1)))
            return z;
    return 0;
}

}  // namespace

Tzones_beyond_use zones_beyond_use(Tzk46db& db, const Tphasing_import_result& result)
{
    Tzones_beyond_use beyond;
    beyond.zones_in_use = zones_in_use_after(db, result.zone_names);
    // The highest zone in use, counted from 1, is also the 0-based index of the first zone beyond:
    // with 6 in use, index 6 is zone 7.
    const auto first_beyond = static_cast<std::size_t>(beyond.zones_in_use);
    for (std::size_t a = 0; a < result.matrix.size(); ++a) {
        const Tzk46_phasing_matrix_table::Tblock& block = result.matrix[a];
        for (std::size_t z = 0; z < block.size(); ++z) {
            if (block[z] == Tphasing_cell{})
                continue;
            // The two tests are separate because a cell can lie beyond in both directions, and the
            // question lists alarm zones and zone columns apart.
            if (a >= first_beyond)
                beyond.alarm_zones.set(a);
            if (z >= first_beyond)
                beyond.zone_columns.set(z);
        }
    }
    return beyond;
}

std::string zones_beyond_use_question(const Tzones_beyond_use& beyond)
{
    const int in_use = beyond.zones_in_use;
    std::string text = in_use == 0   ? std::string("This document has no zones in use yet")
                       : in_use == 1 ? std::string("This document has zone 1 in use")
                                     : "This document has zones 1 to " + std::to_string(in_use) + " in use";
    text += ", and a document keeps the phasing of its zones in use only (up to the highest zone that the "
            "Emergency Zones table holds anything for). The sheet also phases:\n";
    // Adds nothing for an empty set, so the question shows only the kinds of zones that are really
    // beyond. The total is given only for more than one zone.
    const auto list = [&text](const char* one, const char* more, const Tzone_set& zones) {
        if (zones.none())
            return;
        text += "\n";
        text += zones.count() == 1 ? one : more;
        text += zone_ranges_text(zones);
        if (zones.count() > 1)
            text += ", " + std::to_string(zones.count()) + " in all";
    };
    list("alarm zone ", "alarm zones ", beyond.alarm_zones);
    list("zone column ", "zone columns ", beyond.zone_columns);
    // The button names in this text must stay in step with zones_beyond_use_buttons, and their
    // meanings with the answers that run tells apart.
    return text + "\n\nImport and Keep Them adds these zones to the Emergency Zones table (a zone the sheet "
                  "gives no name is named \"Zone\" and its number). Only Zones in Use leaves their phasing out. "
                  "Cancel imports nothing.";
}

void keep_zones_beyond_use(Tphasing_import_result& result, const Tzones_beyond_use& beyond)
{
    // A name is what puts a zone in use, so each zone beyond gets one unless the sheet already
    // names it. With 6 in use and only alarm zone 9 beyond, zone 9 becomes "Zone 9" and the result
    // is trimmed to 9 zones; 7 and 8 get no name here.
    const Tzone_set zones = beyond.alarm_zones | beyond.zone_columns;
    for (std::size_t z = 0; z < zones.size(); ++z) {
        std::optional<std::string>& name = result.zone_names[z];
        if (!zones.test(z) || (name && !name->empty()))
            continue;
        name = "Zone " + std::to_string(z + 1);
        // Remembered so that the report tells made-up names from those the sheet gave.
        result.added_zones.set(z);
    }
    // Blocks without a stage above the new highest zone are not kept either.
    trim_to_zones_in_use(result, std::max(beyond.zones_in_use, highest_zone(zones)));
}

void trim_to_zones_in_use(Tphasing_import_result& result, int zones_in_use)
{
    const auto kept = static_cast<std::size_t>(std::max(zones_in_use, 0));
    for (std::size_t a = 0; a < result.matrix.size(); ++a) {
        Tzk46_phasing_matrix_table::Tblock& block = result.matrix[a];
        // With 6 zones kept, blocks 0 to 5 lose their columns from index 6 on, and the later
        // blocks are cleared from 0. The count must not exceed the length of a block, or the fill
        // would start past its end.
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(a < kept ? kept : 0), block.end(), Tphasing_cell{});
    }
    // The report counts these flags, so they have to shrink along with the matrix.
    for (std::size_t a = kept; a < result.phasing_zones.size(); ++a)
        result.phasing_zones.reset(a);
}

std::string phasing_import_report(const Tphasing_import_result& result)
{
    std::size_t named = 0;
    // Empty names and names made up for added zones are left out; the latter get a sentence of
    // their own below.
    for (std::size_t z = 0; z < result.zone_names.size(); ++z)
        if (result.zone_names[z] && !result.zone_names[z]->empty() && !result.added_zones.test(z))
            ++named;
    std::string report = "Imported the phasing of " + plural(result.phasing_zones.count(), " zone", " zones");
    if (named > 0)
        report += " and " + plural(named, " zone name", " zone names");
    if (result.sheets > 1)
        report += " from " + std::to_string(result.sheets) + " sheets";
    report += ".";
    // With a single zone in the set, the highest one is that zone.
    if (const std::size_t added = result.added_zones.count(); added == 1) {
        const std::string zone = "Zone " + std::to_string(highest_zone(result.added_zones));
        report += " " + zone + " was added to the Emergency Zones table as \"" + zone + "\".";
    } else if (added > 1) {
        report += " Zones " + zone_ranges_text(result.added_zones) +
                  " were added to the Emergency Zones table, each named \"Zone\" and its number.";
    }
    if (!result.stopped.empty())
        report += " " + result.stopped;
    return report;
}

bool Tphasing_import::run()
{
    std::string refusal;
    std::optional<Tphasing_import_result> result = read(refusal);
    if (!result) {
        show_error(refusal);
        return false;
    }
    // Decided before anything changes, so that the report counts what the
    // document keeps.
    if (const Tzones_beyond_use beyond = zones_beyond_use(db, *result); !beyond.none()) {
        const int answer = message_dialog(zones_beyond_use_question(beyond), zones_beyond_use_buttons, "", 0, 2,
                                          icon_question);
        // Both choices change only the result. Any other answer leaves before
        // apply_phasing_import, with the document as it was.
        if (answer == 0)
            keep_zones_beyond_use(*result, beyond);
        else if (answer == 1)
            trim_to_zones_in_use(*result, beyond.zones_in_use);
        else
            return false;
    }
    apply_phasing_import(db, *result);
    show_info(phasing_import_report(*result));
    return true;
}

// Not called by run, so whoever runs the import has to call this afterwards. The two tables an
// import writes come first, then the table on show is redrawn in the view it is shown in, form or
// grid.
void refresh_after_phasing_import(Tzk46db& db)
{
    db.zones.update_links();
    db.phasing_matrix.refresh();
    Tbase_table* table = db.current_table;
    if (!table)
        return;
    if (db.window && db.window->is_form_view_shown())
        db.window->refresh_form_view();
    else
        table->show_in_grid(false);
}

// The dialog's settings.

std::optional<int> read_row_setting(std::string_view text, bool enabled, bool make_0_based)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // A disabled field counts as blank whatever it holds. The test also makes the front() call
    // below valid.
    if (!enabled || text.empty())
        return std::nullopt;
    int value = 0;
    // from_chars takes no leading plus sign, so one is stepped over here.
    const auto [end, error] = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), text.data() + text.size(), value);
    // A stop before the end means trailing characters, as in "12a"; a number too large for an int
    // sets the error code.
    if (error != std::errc() || end != text.data() + text.size())
        throw Exception("'" + std::string(text) + "' is not a valid integer value");
    // Zero is left alone rather than becoming -1, so "0" and "1" both give row 0, and "8" gives 7.
    return make_0_based && value != 0 ? value - 1 : value;
}

std::optional<int> read_column_setting(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    return column_number(text);
}

std::string column_setting_text(std::string_view typed)
{
    std::string letters;
    // Everything but ASCII letters is dropped and the rest put in upper case: "b 1c" gives "BC".
    for (const char c : typed)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters += static_cast<char>(c & ~0x20);
    return letters;
}

// The reverse of read_row_setting with make_0_based: row 0 shows as "1", and an unset row as a
// blank field.
std::string row_edit_text(std::optional<int> row)
{
    return row ? std::to_string(*row + 1) : std::string();
}

std::string column_edit_text(std::optional<int> column)
{
    return column ? column_letters(*column) : std::string();
}

Timport_form_enabling import_form_enabling(bool has_file, bool sheet_chosen, bool one_zone_per_sheet)
{
    // Each stage of the form depends on the one before: a file opens the sheet choice, a chosen
    // sheet the settings, and the start zone also needs one zone per sheet.
    const bool has_sheet = has_file && sheet_chosen;
    return {.worksheet = has_file, .settings = has_sheet, .first_sheet_zone = has_sheet && one_zone_per_sheet};
}

std::string take_import_settings(Tphasing_import& import, const Timport_setting_texts& texts)
{
    std::string refusal;
    // A number field: blank, or digits only (blanks around them allowed).
    const auto number = [&refusal](const std::string& text, const char* label, bool enabled, bool make_0_based) {
        std::optional<int> value;
        // After the first refusal the remaining fields are passed over, so the user is told of the
        // first bad field in the order of the calls below. A disabled field is not examined, so
        // leftover text in it blocks nothing.
        if (!refusal.empty() || !enabled)
            return value;
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        const std::string_view digits = first == std::string::npos
                                            ? std::string_view()
                                            : std::string_view(text).substr(first, last - first + 1);
        // Stricter than read_row_setting, which would take a sign. Blank text passes and comes
        // back as no value.
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
            refusal = std::string(label) + " must be a number (digits only)";
            return value;
        }
        try {
            value = read_row_setting(digits, true, make_0_based);
        } catch (const Exception&) {
            // Only digits reach the call above, so the one way left for it to fail is a number
            // beyond the range of an int.
            refusal = std::string(label) + " is too large";
        }
        return value;
    };
    const std::optional<int> zone_name_row = number(texts.zone_name_row, "Zone Name Row", true, true);
    const std::optional<int> zone_number_row = number(texts.zone_number_row, "Zone Number Row", true, true);
    const std::optional<int> start_row = number(texts.start_row, "Start at Row", true, true);
    const std::optional<int> first_sheet_zone =
        number(texts.first_sheet_zone, "Start Sheet Phasing Zone", texts.one_zone_per_sheet, false);
    if (!refusal.empty())
        return refusal;
    // The column edits keep letters only; anything else is no column.
    const auto column = [](const std::string& text) -> std::optional<int> {
        const std::string letters = column_setting_text(text);
        // Compares the letters kept with the characters that are not blanks: "A1" keeps one letter
        // of two and is no column, while " b " keeps one of one and is.
        if (letters.empty() || letters.size() != text.size() - std::count(text.begin(), text.end(), ' '))
            return std::nullopt;
        return read_column_setting(letters);
    };
    const std::optional<int> stage_column = column(texts.stage_column);
    const std::optional<int> phasing_zone_column = column(texts.phasing_zone_column);
    if (!zone_number_row)
        return "Please enter the Zone Number Row";
    if (!stage_column)
        return "Please enter the Stage Column (its letters)";
    // The column is optional, so a blank field is fine, but text that gives no column is refused
    // instead of being taken for blank.
    if (!phasing_zone_column && texts.phasing_zone_column.find_first_not_of(' ') != std::string::npos)
        return "The Phasing Zone Column must be given by its letters";
    import.zone_name_row = zone_name_row;
    import.zone_number_row = zone_number_row;
    import.start_row = start_row;
    import.stage_column = stage_column;
    import.phasing_zone_column = phasing_zone_column;
    import.one_zone_per_sheet = texts.one_zone_per_sheet;
    import.first_sheet_zone = first_sheet_zone;
    // An empty text means the settings were taken. They are assigned only after all the checks, so
    // a refusal leaves the import's earlier settings whole.
    return {};
}

}  // namespace zk46
