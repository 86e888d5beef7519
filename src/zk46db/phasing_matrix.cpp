/*
 * Holds, for each alarm zone, the stage at which each zone goes to Alert and to Evac, and shows it
 * as a grid of stages by zones with one tab per alarm zone. No grid rows are stored: a cell's
 * state is worked out from the zone's two stage numbers, and an edit is turned back into them.
 * Undo works on whole blocks, a block being the zones of one alarm zone. JSON, text form and
 * compare report read the blocks directly. Tabs, columns, fills, printing and saving follow
 * highest_zone, so refresh has to run after that changes.
 */
#include "zk46db/phasing_matrix.h"

#include "platform/grid_view.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/json.h"
#include "table/undo_step.h"
#include "util/int_text.h"
#include "util/results.h"
#include "util/text_case.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zk46 {

namespace {

constexpr const char* stage_header = "Stage \xE2\x96\xBC";
// Indexed by the state value, as are the captions below, so both must keep the order inactive,
// alert, evac.
constexpr const char* state_texts[] = {" ", "A", "E"};
constexpr const char* state_captions[] = {"Inactive", "Alert", "Evac"};
constexpr Tcolour alert_colour = make_colour(255, 188, 0);
constexpr Tcolour evac_colour = make_colour(255, 208, 208);
constexpr int stage_column_width = 45;
constexpr int zone_column_width = 20;
constexpr int stage_row_height = 15;
// Zones printed around the alarm zone when not every zone prints.
constexpr int print_window_zones = 28;
// With more zones in use than fit, alarm zone 50 prints with zones 36 to 63.
constexpr int print_window_before = 14;

// A text of nothing but spaces becomes empty, so the blank text of the inactive state matches an
// empty cell too.
std::string_view without_spaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The stage at which a zone goes two up and one down from the alarm zone:
// the alarm zone first, then each zone below it one stage later, and each
// pair of zones above it one stage later.
int two_up_one_down_stage(int alarm_zone, int zone)
{
    // For alarm zone 5: zone 5 goes at stage 1, zone 4 at stage 2, zones 6 and 7 at stage 2 and
    // zone 8 at stage 3. The integer division is what pairs the zones above.
    return zone <= alarm_zone ? alarm_zone - zone + 1 : (zone - alarm_zone + 3) / 2;
}

std::string_view string_of(const json_value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// The number that a text holds whole; nothing for any other text.
std::optional<int> whole_number(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Both tests are needed: "12a" parses but stops early, and an empty text does not parse. A
    // minus sign is accepted, so callers check the range.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// Gives for example "Alert 2, Evac 3". A stage of 0 means the zone never goes to that state and is
// left out, so a blank cell gives an empty text.
std::string cell_description(const Tphasing_cell& cell)
{
    std::string text;
    if (cell.alert)
        text = "Alert " + int_to_text(cell.alert);
    if (cell.evac) {
        if (!text.empty())
            text += ", ";
        text += "Evac " + int_to_text(cell.evac);
    }
    return text;
}

}  // namespace

Tzk46_phasing_matrix_table::Tzk46_phasing_matrix_table() : store(zone_total)
{
    set_layout({});
    // A first set of tabs; refresh builds them again from the highest zone of the moment.
    rebuild_tabs();
}

Tzk46_phasing_matrix_table::Tblock& Tzk46_phasing_matrix_table::zone_cells(int alarm_zone_index)
{
    // The index counts from 0, while the callers' alarm zones count from 1.
    if (alarm_zone_index < 0 || alarm_zone_index >= zone_total)
        throw_vec_range_error(zone_total, sizeof(Tblock), alarm_zone_index);
    return store[static_cast<std::size_t>(alarm_zone_index)];
}

// Both zones count from 1 and are range checked. The stage is not, and it is narrowed to 16 bits,
// so the caller must keep it between 0 (never) and stage_total.
void Tzk46_phasing_matrix_table::set_alert_stage(int alarm_zone, int zone, int stage)
{
    zone_cells(alarm_zone - 1).at(static_cast<std::size_t>(zone - 1)).alert = static_cast<std::uint16_t>(stage);
}

void Tzk46_phasing_matrix_table::set_evac_stage(int alarm_zone, int zone, int stage)
{
    zone_cells(alarm_zone - 1).at(static_cast<std::size_t>(zone - 1)).evac = static_cast<std::uint16_t>(stage);
}

void Tzk46_phasing_matrix_table::clear_matrix()
{
    // Records no undo and does not mark the document modified; a caller that needs either must see
    // to it.
    std::fill(store.begin(), store.end(), Tblock{});
}

int Tzk46_phasing_matrix_table::highest_zone()
{
    // Without a panel document there is no zone list to ask, so the full range counts as in use.
    return db ? db->zones.get_max_zone() : zone_total;
}

// Counts up to the last zone that has a stage. Blank zones before it are included because the
// saved forms tell zones by position: stages in zones 2 and 5 alone give 5.
int Tzk46_phasing_matrix_table::used_zone_count(const Tblock& block)
{
    int count = zone_total;
    while (count > 0 && block[static_cast<std::size_t>(count - 1)] == Tphasing_cell{})
        --count;
    return count;
}

// All stage rows of an alarm zone lead to the same cell for a given zone, so a change made through
// one row shows in the others. With 1000 stages, row 1002 and column 7 give zone 7 of alarm zone
// 2.
Tphasing_cell& Tzk46_phasing_matrix_table::cell_at(int col, int row)
{
    if (row < 0 || row >= get_row_count())
        throw_row_range_error(row);
    if (col < 1 || col > zone_total)
        throw TableRangeErrorException("Attempt to access column " + int_to_text(col) + " of Phasing Matrix");
    return store[static_cast<std::size_t>(row / stage_total)][static_cast<std::size_t>(col - 1)];
}

// The grid's view.

Tcell* Tzk46_phasing_matrix_table::get_row(int row)
{
    // There are no stored cells to point at; the grid's values come from get_cell_value and
    // get_cell_text.
    return nullptr;
}

int Tzk46_phasing_matrix_table::get_column_count()
{
    // The stage column plus one column per zone in use, with at least one zone column even when no
    // zone is in use.
    return db ? std::max(2, highest_zone() + 1) : zone_total + 1;
}

int Tzk46_phasing_matrix_table::get_column_type(int col)
{
    return col == 0 ? ft_int : ft_choice;
}

std::uint32_t Tzk46_phasing_matrix_table::get_column_flags(int col)
{
    return col == 0 ? std::uint32_t{cf_key} : std::uint32_t{0};
}

std::string Tzk46_phasing_matrix_table::get_column_name(int col)
{
    return col == 0 ? std::string(stage_header) : int_to_text(col);
}

int Tzk46_phasing_matrix_table::get_column_width(int col)
{
    return col == 0 ? stage_column_width : zone_column_width;
}

void Tzk46_phasing_matrix_table::get_choices(int col, int row, vec<std::string>& choices)
{
    choices.assign(std::begin(state_texts), std::end(state_texts));
}

void Tzk46_phasing_matrix_table::get_cell_choices(int col, int row, vec<std::string>& choices,
                                                  vec<std::string>* captions, vec<std::string>* notes)
{
    get_choices(col, row, choices);
    // The stage column has no states to caption, so its captions are left as the caller passed
    // them.
    if (captions && col > 0)
        captions->assign(std::begin(state_captions), std::end(state_captions));
    if (notes)
        notes->clear();
}

int Tzk46_phasing_matrix_table::get_cell_value(int col, int row)
{
    if (col == 0)
        return 0;
    const Tphasing_cell& cell = cell_at(col, row);
    const int stage = stage_of(row);
    // A state lasts from its stage onwards, and Evac is asked first because it overrides Alert.
    // With alert 2 and evac 4, stage 1 is inactive, stages 2 and 3 are Alert, and stage 4 and
    // later are Evac.
    if (cell.evac != 0 && stage >= cell.evac)
        return state_evac;
    if (cell.alert != 0 && stage >= cell.alert)
        return state_alert;
    return state_inactive;
}

std::string Tzk46_phasing_matrix_table::get_cell_text(int col, int row)
{
    if (col == 0) {
        // The stage column never reaches cell_at, so the row is checked here.
        if (row < 0 || row >= get_row_count())
            throw_row_range_error(row);
        return int_to_text(stage_of(row));
    }
    return state_texts[get_cell_value(col, row)];
}

bool Tzk46_phasing_matrix_table::set_cell_value(int value, int col, int row)
{
    // The stage numbers are fixed; a value for them is accepted and ignored, so it does not count
    // as a failure.
    if (col == 0)
        return true;
    Tphasing_cell& cell = cell_at(col, row);
    const auto stage = static_cast<std::uint16_t>(stage_of(row));
    // While pasting, an earlier stage already set wins.
    switch (value) {
    case state_inactive:
        // Clears both stages whichever stage was edited: with alert 2 and evac 4, setting stage 3
        // inactive blanks the zone for all stages.
        cell = {};
        break;
    case state_alert:
        // A pasted column brings "A" for each stage the alert lasts. Pasting it at stages 2, 3 and
        // 4 must leave the alert at 2, where without this test each row would move it on to 4. A
        // single edit does move it.
        if (!(pasting && cell.alert != 0 && cell.alert <= stage))
            cell.alert = stage;
        // An evac at this stage or earlier would hide the new alert, so it is removed: with evac
        // 4, setting Alert at stage 6 leaves alert 6 and no evac.
        if (stage >= cell.evac)
            cell.evac = 0;
        break;
    case state_evac:
        // The alert is kept, so a zone can go to Alert first and to Evac later.
        if (!(pasting && cell.evac != 0 && cell.evac <= stage))
            cell.evac = stage;
        break;
    default:
        return false;
    }
    return true;
}

bool Tzk46_phasing_matrix_table::set_cell_text(std::string_view text, int col, int row)
{
    if (col == 0)
        return Tzk46_table::set_cell_text(text, col, row);
    const std::string_view state = without_spaces(text);
    // Takes the cell's letter or its caption in either case, so "a", "Alert" and " A " all mean
    // Alert.
    for (int value = state_inactive; value <= state_evac; ++value) {
        if (equal_ignoring_case(state, without_spaces(state_texts[value])) ||
            equal_ignoring_case(state, state_captions[value]))
            return set_cell_value(value, col, row);
    }
    return false;
}

// block_column is not a column of the grid: its text is the raw bytes of a whole block, which is
// how undo carries one. A row anywhere within the alarm zone's stages finds the block.
std::string Tzk46_phasing_matrix_table::get_carried_text(int col, int row)
{
    if (col != block_column)
        return Tzk46_table::get_carried_text(col, row);
    const Tblock& block = zone_cells(row / stage_total);
    return {reinterpret_cast<const char*>(block.data()), sizeof(Tblock)};
}

bool Tzk46_phasing_matrix_table::set_carried_text(std::string_view text, int col, int row)
{
    if (col != block_column)
        return Tzk46_table::set_carried_text(text, col, row);
    // The bytes are copied over the block as they are, so a record of another size must be refused
    // before the copy.
    if (text.size() != sizeof(Tblock) || row < 0 || row >= get_row_count())
        throw Exception("Phasing Matrix undo record of " + int_to_text(static_cast<long long>(text.size())) +
                        " bytes, expected " + int_to_text(static_cast<long long>(sizeof(Tblock))));
    std::memcpy(store[static_cast<std::size_t>(row / stage_total)].data(), text.data(), sizeof(Tblock));
    return true;
}

// Must be called before the block changes, since it records what the block holds now. Further
// calls for the same alarm zone in one undo group add nothing, so pasting over many stages costs a
// single record.
void Tzk46_phasing_matrix_table::record_block_undo(int alarm_zone)
{
    if (!document)
        return;
    // A new group forgets which blocks were recorded. The empty test covers the first use, when
    // the group number alone could happen to match.
    if (recorded_group != document->undo_group_serial() || recorded_blocks.empty()) {
        recorded_blocks.assign(zone_total, false);
        recorded_group = document->undo_group_serial();
    }
    const auto index = static_cast<std::size_t>(alarm_zone - 1);
    if (recorded_blocks[index])
        return;
    recorded_blocks[index] = true;
    const int row = (alarm_zone - 1) * stage_total;
    // Calls the base directly, because the override in this class leads back here for ordinary
    // cells.
    Tzk46_table::push_undo(get_carried_text(block_column, row), block_column, row);
}

bool Tzk46_phasing_matrix_table::replace_block(int alarm_zone, const Tblock& block)
{
    Tblock& cells = zone_cells(alarm_zone - 1);
    // An equal block leaves neither an undo record nor a modified document, and the result tells
    // the caller so.
    if (cells == block)
        return false;
    record_block_undo(alarm_zone);
    cells = block;
    mark_modified();
    return true;
}

// Fills.

void Tzk46_phasing_matrix_table::fill_block(Tblock& block, int alarm_zone, int highest, Tphasing_fill fill)
{
    // Zones above the highest keep what they hold; even a blank fill does not clear them.
    const int zones = std::clamp(highest, 0, zone_total);
    for (int z = 1; z <= zones; ++z) {
        Tphasing_cell& cell = block[static_cast<std::size_t>(z - 1)];
        switch (fill) {
        case Tphasing_fill::two_up_one_down_alert: {
            const int stage = two_up_one_down_stage(alarm_zone, z);
            // Evac follows one stage behind alert. For alarm zone 5, zone 5 gets alert 1 and evac
            // 2, and zone 7 gets alert 2 and evac 3.
            cell = {static_cast<std::uint16_t>(stage), static_cast<std::uint16_t>(stage + 1)};
            break;
        }
        case Tphasing_fill::two_up_one_down_evac:
            cell = {0, static_cast<std::uint16_t>(two_up_one_down_stage(alarm_zone, z))};
            break;
        case Tphasing_fill::all_out_evac:
            // No alert, and Evac from the first stage for all zones filled.
            cell = {0, 1};
            break;
        case Tphasing_fill::blank:
            cell = {};
            break;
        }
    }
}

// Alarm zone 0 stands for all alarm zones up to the highest in use, at least the first. A single
// alarm zone may lie above the highest, as long as it exists in the matrix.
void Tzk46_phasing_matrix_table::fill(Tphasing_fill fill, int alarm_zone)
{
    const int highest = std::min(highest_zone(), zone_total);
    const bool all = alarm_zone == 0;
    const int first = all ? 1 : alarm_zone;
    const int last = all ? std::max(highest, 1) : alarm_zone;
    if (first < 1 || last > zone_total)
        throw TableRangeErrorException("Attempt to fill alarm zone " + int_to_text(first) + " of Phasing Matrix");
    // Lives until the method returns, so filling all alarm zones is undone as one step.
    const Tundo_step step(document, "Fill");
    for (int a = first; a <= last; ++a) {
        // The old block has to be recorded before fill_block writes over it.
        record_block_undo(a);
        fill_block(store[static_cast<std::size_t>(a - 1)], a, highest, fill);
    }
}

int Tzk46_phasing_matrix_table::current_alarm_zone() const
{
    // With no valid tab selected, commands act on alarm zone 1.
    if (current_tab < 0 || current_tab >= tab_total)
        return 1;
    return tab_alarm_zone[static_cast<std::size_t>(current_tab)];
}

void Tzk46_phasing_matrix_table::fill_command(Tphasing_fill kind)
{
    // A fill stops at the highest zone, so that number is brought up to date before the fill reads
    // it.
    if (db)
        db->zones.update_max_zone();
    const int answer = message_dialog("Fill Which Zones?", "Current|All|Cancel", "", 0, 2, icon_question);
    if (answer == 0)
        fill(kind, current_alarm_zone());
    else if (answer == 1)
        fill(kind, 0);
    mark_modified();
    if (grid)
        grid->invalidate_all();
}

// One edit can change both stages of a zone, and with them its state at many rows, so the old text
// of one cell would not restore it. The whole block is recorded instead and the text is not used.
void Tzk46_phasing_matrix_table::push_undo(std::string_view old_text, int col, int row)
{
    if (col == 0 || col == block_column || !document) {
        Tzk46_table::push_undo(old_text, col, row);
        return;
    }
    record_block_undo(alarm_zone_of(row));
}


Tcolour Tzk46_phasing_matrix_table::get_cell_background(int col, int row)
{
    if (col > 0 && row >= 0) {
        switch (get_cell_value(col, row)) {
        case state_alert:
            return alert_colour;
        case state_evac:
            return evac_colour;
        default:
            break;
        }
    }
    return Tzk46_table::get_cell_background(col, row);
}

Tcolour Tzk46_phasing_matrix_table::print_cell_colour(int col, int row)
{
    return col > 0 ? get_cell_background(col, row) : Tzk46_table::print_cell_colour(col, row);
}

int Tzk46_phasing_matrix_table::get_row_height(int which)
{
    return which == 0 ? stage_row_height : Tzk46_table::get_row_height(which);
}

std::string Tzk46_phasing_matrix_table::get_row_header_text(int display_col, int display_row)
{
    if (display_row != 0 || display_col < 1 || !db)
        return {};
    // Displayed and logical columns are numbered apart, so the zone is looked up by the logical
    // one. Zone n is row n - 1 of the zone table.
    const int col = logical_column(display_col);
    if (col < 1 || col > zone_total)
        return {};
    return db->zones.cell(Tzk46zone_table::zone_name, col - 1).text;
}

// Tabs: one per alarm zone up to the highest zone in use.

void Tzk46_phasing_matrix_table::rebuild_tabs()
{
    // The two arrays are each other's inverse, and -1 marks an entry not in use. With highest zone
    // 3, tabs 0 to 2 stand for alarm zones 1 to 3.
    tab_alarm_zone.fill(-1);
    alarm_zone_tab.fill(-1);
    tab_total = 0;
    const int highest = highest_zone();
    for (int i = 1; i <= zone_total; ++i) {
        // Alarm zone 1 gets a tab even when no zone is in use, so there is one to select.
        if (i != 1 && i > highest)
            break;
        tab_alarm_zone[static_cast<std::size_t>(tab_total)] = i;
        alarm_zone_tab[static_cast<std::size_t>(i - 1)] = tab_total;
        ++tab_total;
    }
}

int Tzk46_phasing_matrix_table::get_tab_count()
{
    return tab_total;
}

std::string Tzk46_phasing_matrix_table::get_tab_caption(int tab)
{
    if (tab < 0 || tab >= tab_total)
        return {};
    return "Z" + int_to_text(tab_alarm_zone[static_cast<std::size_t>(tab)]);
}

std::string Tzk46_phasing_matrix_table::get_tab_hint(int tab)
{
    if (tab < 0 || tab >= tab_total || !db)
        return {};
    return db->zones.cell(Tzk46zone_table::zone_name, tab_alarm_zone[static_cast<std::size_t>(tab)] - 1).text;
}

bool Tzk46_phasing_matrix_table::is_in_tab(int tab, int index)
{
    if (tab < 0 || tab >= tab_total)
        return false;
    return alarm_zone_of(index) == tab_alarm_zone[static_cast<std::size_t>(tab)];
}

// The end of the span is one past the last row: with 1000 stages the tab of Z3 covers rows 2000 up
// to, but not including, 3000. A tab that does not exist gives the whole table.
Tbase_table::Trow_span Tzk46_phasing_matrix_table::get_tab_rows(int tab)
{
    if (tab < 0 || tab >= tab_total)
        return {0, get_row_count()};
    const int alarm_zone = tab_alarm_zone[static_cast<std::size_t>(tab)];
    return {(alarm_zone - 1) * stage_total, alarm_zone * stage_total};
}

bool Tzk46_phasing_matrix_table::is_tab_enabled(int col)
{
    // The first zone column stays enabled when no zone is in use, in step with the two columns
    // get_column_count always leaves.
    return col <= 1 || col <= highest_zone();
}

void Tzk46_phasing_matrix_table::refresh()
{
    const int highest = highest_zone();
    // The highest zone may have dropped below the selected column, which then no longer exists.
    // The selection moves to the last zone left, or to column 1 when there is none.
    if (current_col > highest)
        current_col = std::max(highest, 1);
    enable_fills(true);
    rebuild_tabs();
    // Asked after the tabs are rebuilt, since the count may have shrunk below the selected tab.
    if (current_tab >= tab_total)
        current_tab = 0;
    Tzk46_table::refresh();
}

bool Tzk46_phasing_matrix_table::commit_edits()
{
    // The fill commands go off when the table is left; refresh turns them on again.
    enable_fills(false);
    return Tzk46_table::commit_edits();
}

void Tzk46_phasing_matrix_table::enable_fills(bool enabled)
{
    if (document && document->window)
        document->window->enable_command(Twindow_command::phasing_fills, enabled);
}

// Printing: per tab the zones around its alarm zone, down to the last stage
// any of them uses.

Tzk46_phasing_matrix_table::Tzone_window Tzk46_phasing_matrix_table::print_window(int alarm_zone)
{
    const int highest = std::clamp(highest_zone(), 1, zone_total);
    Tzone_window window;
    window.first = std::max(1, alarm_zone - print_window_before);
    window.last = std::min(highest, window.first + print_window_zones - 1);
    // Near the top the window is moved down to stay full: with highest zone 100, alarm zone 95
    // starts as 81 to 100 and becomes 73 to 100. Alarm zone 5 gets 1 to 28, and with fewer than 28
    // zones in use all are printed.
    if (window.last == highest)
        window.first = std::max(1, window.last - print_window_zones + 1);
    return window;
}

// Returns the row within the alarm zone's block, counted from 0: a last stage of 4 gives 3. A
// window without stages gives -1, which puts last_printed_row just before the block.
int Tzk46_phasing_matrix_table::last_stage(int alarm_zone)
{
    const Tblock& block = zone_cells(alarm_zone - 1);
    const Tzone_window window = print_window(alarm_zone);
    int last = 0;
    for (int z = window.first; z <= window.last; ++z) {
        const Tphasing_cell& cell = block[static_cast<std::size_t>(z - 1)];
        // Once a zone is at Evac it changes no more, so its evac stage is its last; the alert
        // counts when there is no evac.
        last = std::max(last, static_cast<int>(cell.evac != 0 ? cell.evac : cell.alert));
    }
    return last - 1;
}

bool Tzk46_phasing_matrix_table::is_column_printable(int col)
{
    // Reads the window that print stored for the tab being printed, so the answer holds for that
    // tab alone.
    return col == 0 || (col >= printed_zones.first && col <= printed_zones.last);
}

bool Tzk46_phasing_matrix_table::is_row_used(int row)
{
    return row <= last_printed_row;
}

void Tzk46_phasing_matrix_table::print(const std::string& title, int tab)
{
    if (tab < 0) {
        // A negative tab prints them all, each by its own call, because the zone window and last
        // row differ from tab to tab.
        for (int t = 0; t < tab_total; ++t)
            print(title, t);
        return;
    }
    if (tab >= tab_total)
        return;
    const int alarm_zone = tab_alarm_zone[static_cast<std::size_t>(tab)];
    // Both members must be set before the base prints, as is_column_printable and is_row_used
    // answer from them.
    printed_zones = print_window(alarm_zone);
    last_printed_row = (alarm_zone - 1) * stage_total + last_stage(alarm_zone);
    Tzk46_table::print(title, tab);
}

bool Tzk46_phasing_matrix_table::include_in_print(int choice)
{
    return choice != print_all_without_phasing;
}

// The configuration JSON: {"Z5": [[alert, evac], ...], ...}.

template <class Handler>
bool Tzk46_phasing_matrix_table::write_json_events(Handler& handler)
{
    // The same events feed the JSON document and the direct writer, so the two ways of saving give
    // the same content. Alarm zones above the highest in use are not saved.
    const int last_alarm_zone = std::min(highest_zone(), zone_total);
    std::string name;
    rapidjson::SizeType members = 0;
    handler.StartObject();
    for (int a = 1; a <= last_alarm_zone; ++a) {
        const Tblock& block = store[static_cast<std::size_t>(a - 1)];
        const int zones = used_zone_count(block);
        // A blank alarm zone gets no member at all, and in the others the blank zones after the
        // last used one are left out.
        if (zones == 0)
            continue;
        name = "Z";
        append_int(name, a);
        // The last argument asks for a copy of the name, since the same string is overwritten for
        // the next alarm zone.
        handler.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
        handler.StartArray();
        for (int z = 0; z < zones; ++z) {
            handler.StartArray();
            handler.Uint(block[static_cast<std::size_t>(z)].alert);
            handler.Uint(block[static_cast<std::size_t>(z)].evac);
            handler.EndArray(2);
        }
        handler.EndArray(static_cast<rapidjson::SizeType>(zones));
        ++members;
    }
    // The document handler takes this many members off its stack to build the object, so the count
    // must leave out the skipped alarm zones. The array ends depend on their counts in the same
    // way.
    handler.EndObject(members);
    return true;
}

void Tzk46_phasing_matrix_table::write_json(json_document& document)
{
    json_allocator& allocator = document.GetAllocator();
    // Built with the target document's own allocator, so the finished matrix can be moved in below
    // without copying its cells.
    json_document matrix(&allocator);
    auto events = [this](json_document& handler) { return write_json_events(handler); };
    matrix.Populate(events);
    document.AddMember(json_value(get_key().c_str(), allocator), matrix.Move(), allocator);
}

// Writes the events straight out, without building the matrix in memory as write_json does.
bool Tzk46_phasing_matrix_table::write_json_to(Tjson_pretty_output& output)
{
    const std::string key = get_key();
    output.writer().Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    return write_json_events(output.writer());
}

void Tzk46_phasing_matrix_table::read_json(const json_value& value)
{
    // Alarm zones that the JSON does not name, and zones past the end of a list, keep what they
    // hold. A name that is not Z with a number in range is passed over.
    for (const auto& member : value.GetObject()) {
        const std::string_view name = string_of(member.name);
        if (name.size() < 2 || name[0] != 'Z')
            continue;
        const std::optional<int> alarm_zone = whole_number(name.substr(1));
        if (!alarm_zone || *alarm_zone < 1 || *alarm_zone > zone_total)
            continue;
        Tblock& block = store[static_cast<std::size_t>(*alarm_zone - 1)];
        std::size_t z = 0;
        for (const json_value& pair : member.value.GetArray()) {
            // Pairs beyond the last zone of the matrix are ignored.
            if (z == block.size())
                break;
            const auto cell = pair.GetArray();
            const unsigned alert = cell[0].GetUint();
            const unsigned evac = cell[1].GetUint();
            // Checked before the narrowing to 16 bits below, where a larger number would turn into
            // another stage.
            if (alert > stage_total || evac > stage_total)
                throw_json_assert("expected a stage of at most 1000");
            block[z] = {static_cast<std::uint16_t>(alert), static_cast<std::uint16_t>(evac)};
            ++z;
        }
    }
}

// The text form.

bool Tzk46_phasing_matrix_table::is_row_saved(int row)
{
    // The text form has one row per alarm zone, its first stage row, and that row carries the
    // whole block. Blank alarm zones are not saved.
    if (row % stage_total != 0 || alarm_zone_of(row) > highest_zone())
        return false;
    return used_zone_count(store[static_cast<std::size_t>(row / stage_total)]) > 0;
}

std::string Tzk46_phasing_matrix_table::get_extra_xml_attributes(int row)
{
    const Tblock& block = store[static_cast<std::size_t>(row / stage_total)];
    const int zones = used_zone_count(block);
    // Each zone is written as alert.evac by position: alarm zone 2 with evac 2 in zone 1 and evac
    // 1 in zone 2 gives Z="2" Cells="0.2 0.1".
    std::string text = "Z=\"";
    append_int(text, alarm_zone_of(row));
    text += "\" Cells=\"";
    for (int z = 0; z < zones; ++z) {
        if (z > 0)
            text += ' ';
        append_int(text, block[static_cast<std::size_t>(z)].alert);
        text += '.';
        append_int(text, block[static_cast<std::size_t>(z)].evac);
    }
    text += "\" ";
    return text;
}

// The key is the alarm zone number written as Z. It leads to the alarm zone's first stage row, the
// one is_row_saved picks: with 1000 stages, key 3 gives row 2000. Any other text gives -1.
int Tzk46_phasing_matrix_table::find_row_by_key(std::string_view key, std::string_view second)
{
    const std::optional<int> alarm_zone = whole_number(key);
    if (!alarm_zone || *alarm_zone < 1 || *alarm_zone > zone_total)
        return -1;
    return (*alarm_zone - 1) * stage_total;
}

void Tzk46_phasing_matrix_table::read_xml_attribute(int row, std::string_view name, std::string_view value)
{
    if (name != "Cells")
        return;
    Tblock& block = store[static_cast<std::size_t>(row / stage_total)];
    std::size_t pos = 0;
    std::size_t z = 0;
    while (pos < value.size() && z < block.size()) {
        std::size_t end = value.find(' ', pos);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view pair = value.substr(pos, end - pos);
        const std::size_t dot = pair.find('.');
        // Without a dot the whole pair is taken as the alert, but the evac then stays empty and
        // the pair is refused.
        const std::optional<int> alert = whole_number(pair.substr(0, dot));
        const std::optional<int> evac = dot == std::string_view::npos ? std::nullopt : whole_number(pair.substr(dot + 1));
        // A bad pair ends the reading of this alarm zone, because the zones are told by position.
        // Those read before it keep their new stages and the rest stay as they were.
        if (!alert || !evac || *alert < 0 || *alert > stage_total || *evac < 0 || *evac > stage_total) {
            results_printf("Table <%s> has an unreadable cell <%.*s>", get_title().c_str(),
                           static_cast<int>(pair.size()), pair.data());
            return;
        }
        block[z++] = {static_cast<std::uint16_t>(*alert), static_cast<std::uint16_t>(*evac)};
        // Steps over the space. After the last pair this lies beyond the end of the text, which
        // ends the loop.
        pos = end + 1;
    }
}

// The compare report: one line per zone whose stages differ.

void Tzk46_phasing_matrix_table::compare_with(Tbase_table& other_table)
{
    // A table of another kind has no blocks to compare, so nothing is reported.
    auto* other = dynamic_cast<Tzk46_phasing_matrix_table*>(&other_table);
    if (!other)
        return;
    results_add_line("---------------" + get_title() + " Table---------------");
    // Goes through the whole matrix, not just the zones in use, so stages left above the highest
    // zone show up too.
    for (std::size_t a = 0; a < store.size(); ++a) {
        const Tblock& mine = store[a];
        const Tblock& theirs = other->store[a];
        if (std::memcmp(mine.data(), theirs.data(), sizeof(Tblock)) == 0)
            continue;
        for (std::size_t z = 0; z < mine.size(); ++z) {
            if (mine[z] == theirs[z])
                continue;
            // The other table is the earlier state and this one the present. Evac 2 there against
            // alert 1 and evac 2 here reads: was "Evac 2" now "Alert 1, Evac 2".
            results_add_line("Z" + int_to_text(static_cast<int>(a) + 1) + ": Zone " + int_to_text(static_cast<int>(z) + 1) +
                             " was \"" + cell_description(theirs[z]) + "\" now \"" + cell_description(mine[z]) + "\"");
        }
    }
    results_add_line("");
}

}  // namespace zk46
