/*
 * Keeps the remote side of a networked panel in three linked tables: the slots of remote SIDs, the
 * map from local zones to zones at those SIDs, and the control groups with who arbitrates them. A
 * slot's row number picks its column in the map, and a map row's control group picks a row of the
 * group table. In a check pass, check_cells of the map and of the groups reads its lists once and
 * keeps the result when it can, and check then uses that. If nothing was kept, check reads the
 * cells itself.
 */
#include "zk46db/remote_tables.h"

#include "table/keys.h"
#include "table/number_list.h"
#include "table/subpoint_rules.h"
#include "util/int_text.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace zk46 {

namespace {

constexpr column_def sid_columns[] = {
    {.name = "SID Number", .type = ft_int, .flags = cf_blank_zero | 254},
    {.name = "RM88", .type = ft_bool},
    {.name = "Panel ID", .type = ft_string},
    {.name = "Panel Description", .type = ft_string},
    {.name = "Audio Segments to reach", .type = ft_string, .flags = cf_list | 255},
    {.name = "Accept All Call", .type = ft_bool, .width = 34},
    {.name = "Accept Silence Buzzer", .type = ft_bool, .width = 38},
    {.name = "Accept Reset", .type = ft_bool, .width = 35},
    {.name = "Accept Silence Warning", .type = ft_bool, .width = 40},
    {.name = "Accept Remote Faults", .type = ft_bool, .width = 40},
    {.name = "VoIP Dial Number", .type = ft_int, .flags = cf_blank_zero | 99},
    {.name = "VoIP WIP Dial Number", .type = ft_int, .flags = cf_blank_zero | 99},
    {.name = "VoIP WIP All-Call Dial Number", .type = ft_int, .flags = cf_blank_zero | 99, .width = 80},
};
static_assert(std::size(sid_columns) == Tzk46_sids_table::column_total);

// The fixed columns, then one list of remote zones per Remote SIDs slot; the
// SID columns are named by their slot's SID when asked.
constexpr std::array<column_def, Tzk46_zone_mapping_table::column_total> zone_mapping_columns = [] {
    std::array<column_def, Tzk46_zone_mapping_table::column_total> columns{};
    columns[0] = {.name = "Local Zone", .type = ft_int, .flags = cf_key | 600, .width = 35};
    columns[1] = {.name = "Zone Name", .type = ft_string, .flags = cf_read_only, .width = 120};
    columns[2] = {.name = "Control Group", .type = ft_int, .flags = 128, .width = 45};
    for (std::size_t k = Tzk46_zone_mapping_table::first_sid_column; k < columns.size(); ++k)
        columns[k] = {.name = "", .type = ft_string, .flags = cf_list | 600};
    return columns;
}();

constexpr std::uint32_t yes = 1;

constexpr column_def group_columns[] = {
    {.name = "Group", .type = ft_int, .flags = cf_key | 127},
    {.name = "Modbus Group", .type = ft_int, .flags = 127},
    {.name = "Auto manual arbitration and control here", .type = ft_bool, .width = 75},
    {.name = "SID priority", .type = ft_string, .flags = cf_list | cf_reference | 254, .width = 150},
    {.name = "Arbitrating SID", .type = ft_int, .flags = cf_blank_zero | 254, .width = 80},
    {.name = "Follow local UI Manual button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Silence Warning button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Reset button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Delay button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Test button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Map to Common LEDs", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Remote manual blocks local speech", .type = ft_bool, .width = 72},
    {.name = "Delay mode on by default", .type = ft_bool, .width = 62},
    {.name = "Notes", .type = ft_string, .width = 200, .form_width = 200},
};
static_assert(std::size(group_columns) == Tzk46_group_control_table::column_total);

// SIDs run from 1 to 254; a sid_number of 0 marks an empty slot.
constexpr int max_sid = 254;
constexpr int max_remote_zone = 600;
// Remote zones of one column that more than one run of local zones may share.
constexpr int max_runs = 2;

// Whether a table judged cells itself, for the length of one cell check
// only: the next may find the cells changed.
class judged_for_this_check {
public:
    // The flag is cleared on every way out, an early return or an exception included. It goes back
    // to false rather than to its earlier value, so two guards on one flag must not be nested.
    judged_for_this_check(bool& flag, bool judged) : flag(flag) { flag = judged; }
    ~judged_for_this_check() { flag = false; }
    judged_for_this_check(const judged_for_this_check&) = delete;
    judged_for_this_check& operator=(const judged_for_this_check&) = delete;

private:
    bool& flag;
};

// A table without a database counts as not networked, so the callers need no null test of their
// own before asking.
bool networked(Tzk46db* db)
{
    return db && db->networking_enabled();
}

// A text of one to three digits, as nearly every remote zone is, read in
// line; -1 for any other (plain_number reads longer ones).
int short_number(const char* text, std::size_t size)
{
    // A character below '0' wraps round to a huge unsigned value, so one test against 9 rejects
    // characters on both sides of the digits. "042" gives 42, "4a" and " 4" give -1, and "1000"
    // falls to the default case.
    const auto digit = [text](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
    switch (size) {
    case 1:
        return digit(0) <= 9 ? static_cast<int>(digit(0)) : -1;
    case 2:
        return digit(0) <= 9 && digit(1) <= 9 ? static_cast<int>(digit(0) * 10 + digit(1)) : -1;
    case 3:
        return digit(0) <= 9 && digit(1) <= 9 && digit(2) <= 9
                   ? static_cast<int>(digit(0) * 100 + digit(1) * 10 + digit(2))
                   : -1;
    default:
        return -1;
    }
}

bool is_blank_list(std::string_view text)
{
    // Most cells of the mapping are empty: those are answered without a search.
    return text.empty() || text.find_first_not_of(' ') == std::string_view::npos;
}

// The remote zones of the active SID columns, followed row by row as the
// cells lie in memory, every column at once. Per column and remote zone it
// keeps twice the last row that named it, plus one while that row is the
// only one (-1: not named yet).
class Tremote_zone_runs {
public:
    // Each column owns one bit of a 64-bit word, which sets this limit.
    static constexpr std::size_t most_columns = 64;

    // Room for `most` columns (at most most_columns).
    Tremote_zone_runs(std::size_t most, bool judge) : judge(judge), named(std::min(most, most_columns))
    {
        for (Tnamed& zones : named)
            zones.fill(-1);
        fault_rows.fill(-1);
    }
    // The columns hold pointers into `named`, and those of a copy would still point into the
    // original's storage.
    Tremote_zone_runs(const Tremote_zone_runs&) = delete;
    Tremote_zone_runs& operator=(const Tremote_zone_runs&) = delete;

    // Walks the column next; `accepted` is the cell check's list rule for
    // its cells of one number.
    void add_column(int col, Tsingle_number_range accepted)
    {
        // Both at() calls throw past the capacity, which also keeps the shift below within 64
        // bits. A column's bit number is its place in the order of adding, so the caller must keep
        // that order to turn bits back into columns.
        Tcolumn& column = columns.at(count);
        column.col = static_cast<std::size_t>(col);
        column.accepted = accepted;
        // Without judging, any number is taken, and those from 1 to max_remote_zone followed.
        column.first = judge ? std::max(accepted.lowest, 1) : 1;
        // Bounded by max_remote_zone, and below by 1, so that walk_row can index the column's 601
        // entries without a further test.
        column.last = judge ? std::min(accepted.highest, max_remote_zone) : max_remote_zone;
        column.bit = std::uint64_t{1} << count;
        column.named = named.at(count).data();
        ++count;
    }

    // Walks one row: the bits of its mapped columns, by the order they
    // were added in. When judging, a cell that is not empty or one plain
    // number its column accepts ends the walk: refused() tells. Out of
    // line, so that its loop has the registers to itself.
    [[gnu::noinline]] std::uint64_t walk_row(const Tcell* cells, int row)
    {
        // The row is doubled to leave the lowest bit for the "only row so far" mark: row 4 alone
        // is stored as 9, and once row 5 continues it the entry becomes 10. With 600 rows the
        // largest value is 1199, well within 16 bits.
        const auto only_this_row = static_cast<std::int16_t>(2 * row + 1);
        std::uint64_t mapped = 0;
        // Nearly every mapped cell names one remote zone of one to three
        // digits, which its column accepts and no earlier row named: such a
        // cell is weighed here and every other in cell().
        for (const Tcolumn& column : std::span(columns.data(), count)) {
            const std::string& text = cells[column.col].text;
            if (text.empty())
                continue;
            // A text that is no short number gives -1, which is below first (at least 1), so it
            // drops through to cell() without a test of its own.
            const int remote = short_number(text.data(), text.size());
            if (remote >= column.first && remote <= column.last && column.named[remote] < 0) {
                column.named[remote] = only_this_row;
                mapped |= column.bit;
            } else if (!cell(static_cast<std::size_t>(&column - columns.data()), text, remote, row, mapped)) {
                // cell() sets the column's bit itself where the text maps something. It returns
                // false only when judging; a walk that does not judge gets through all its rows.
                refusal = true;
                return 0;
            }
        }
        return mapped;
    }
    [[nodiscard]] bool refused() const { return refusal; }

    // The first column that breaks a remote zone's run of local zones, and
    // the first row where it does; -1 for none.
    [[nodiscard]] std::pair<int, int> fault() const
    {
        // Columns are searched in the order they were added, not by row: with faults at row 50 of
        // the first column and row 3 of the second, the first column and row 50 are returned.
        for (std::size_t k = 0; k < count; ++k)
            if (fault_rows[k] >= 0)
                return {static_cast<int>(columns[k].col), fault_rows[k]};
        return {-1, -1};
    }

private:
    struct Tcolumn {
        std::size_t col = 0;
        Tsingle_number_range accepted;
        // The numbers both accepted and followed (none when first > last).
        int first = 1;
        int last = 0;
        std::uint64_t bit = 0;
        // Points into the outer `named`, whose size is fixed at construction, so the pointer stays
        // good as long as the walk object lives.
        std::int16_t* named = nullptr;
    };
    using Tnamed = std::array<std::int16_t, max_remote_zone + 1>;

    // short_remote: short_number of the text.
    [[gnu::noinline]] bool cell(std::size_t k, const std::string& text, int short_remote, int row,
                                std::uint64_t& mapped)
    {
        // Handles what walk_row does not settle itself: a remote zone named before, a longer or
        // refused number, a real list, or blanks. When judging, anything but one accepted number
        // returns false, even a cell of spaces, and the ordinary cell check then decides.
        const Tcolumn& column = columns[k];
        int remote = short_remote;
        if (remote < 0)
            remote = plain_number(text).value_or(-1);
        if (remote >= 0) {
            if (judge && !column.accepted.contains(remote))
                return false;
            // A lone number marks the column as mapped even where follow() ignores it for lying
            // outside 1 to 600.
            mapped |= column.bit;
            follow(k, row, remote);
            return true;
        }
        if (judge)
            return false;
        if (is_blank_list(text))
            return true;
        mapped |= column.bit;
        std::size_t pos = 0;
        std::string_view token;
        // An entry that is no number is passed over and the rest still count: from the entries 3,
        // x and 5, the zones 3 and 5 are followed.
        while (next_list_token(text, pos, token))
            if (const std::optional<int> number = whole_text_to_int(token))
                follow(k, row, *number);
        return true;
    }
    void follow(std::size_t k, int row, int remote)
    {
        // The cell check refuses anything else.
        if (remote < 1 || remote > max_remote_zone)
            return;
        std::int16_t& last = columns[k].named[remote];
        if (last < 0) {
            last = static_cast<std::int16_t>(2 * row + 1);
            return;
        }
        // The row must come directly after the last one that named this remote zone. An odd entry
        // means that row stood alone, so a new run begins and is counted against max_runs; an even
        // one is a run already counted. Remote zone 7 at rows 3, 4 and 5 stores 7, 8 and 10 and
        // counts one run. If row 9 names it next, 9 is not 6 and the column gets its fault. A
        // second mention within the same row fails in the same way.
        const bool continues = row == (last >> 1) + 1 && ((last & 1) == 0 || ++runs[k] <= max_runs);
        if (!continues && fault_rows[k] < 0)
            fault_rows[k] = row;
        // Stored even after a fault, so later rows are compared with the latest mention; the fault
        // row itself stays the first one found.
        last = static_cast<std::int16_t>(2 * row);
    }

    bool judge;
    // Not reset once set: an object serves a single walk over the rows.
    bool refusal = false;
    std::size_t count = 0;
    std::array<Tcolumn, most_columns> columns{};
    std::vector<Tnamed> named;
    // Remote zones of the column with a run of more than one local zone.
    std::array<int, most_columns> runs{};
    std::array<int, most_columns> fault_rows{};
};

// The numbers of a list cell, up to the first entry that is none (the cell
// check reports that one).
std::vector<int> list_numbers(std::string_view text)
{
    // Stops at the first bad entry, unlike the walk of the zone map, which skips it: from 3, x and
    // 5 this returns 3 alone.
    std::vector<int> numbers;
    std::size_t pos = 0;
    std::string_view token;
    while (next_list_token(text, pos, token)) {
        const std::optional<int> number = whole_text_to_int(token);
        if (!number)
            break;
        numbers.push_back(*number);
    }
    return numbers;
}

}  // namespace

// Remote SIDs.

Tzk46_sids_table::Tzk46_sids_table() : Tzk46_cell_table("Remote SIDs", sid_columns, row_total, Tstorage::vector)
{
    lay_out();
    // Every slot, used or not, starts with audio segment 1, because the list must hold at least
    // one entry. on_cell_changed puts the same value back when a slot is emptied.
    for (int r = 0; r < row_total; ++r)
        cell(audio_segments, r).text = "1";
}

// Without networking the table is not applicable, and then check() passes without looking at the
// rows and find_sid() finds nothing.
int Tzk46_sids_table::get_table_state()
{
    return networked(db) ? Tzk46_cell_table::get_table_state() : table_not_applicable;
}

int Tzk46_sids_table::get_cell_lock(int col, int row)
{
    // A slot is opened by its SID: while that is 0, its other columns are locked, and the SID cell
    // itself keeps the base rule so that it can be filled in.
    if (col != sid_number && value(sid_number, row) == 0)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

int Tzk46_sids_table::get_min_value(int col, int row)
{
    return col == audio_segments ? 1 : Tzk46_cell_table::get_min_value(col, row);
}

int Tzk46_sids_table::get_list_value_limit(int col)
{
    return col == audio_segments ? 10 : Tzk46_cell_table::get_list_value_limit(col);
}

// The limit is a lower bound: walk_sid_columns and read_priority_lists take this value as the
// fewest entries a list needs. One means that an empty audio segment list is not accepted.
int Tzk46_sids_table::get_list_entry_limit(int col)
{
    return col == audio_segments ? 1 : Tzk46_cell_table::get_list_entry_limit(col);
}

bool Tzk46_sids_table::set_cell_value(int new_value, int col, int row)
{
    // Read before the base stores the new value, as it could not be recovered afterwards.
    const int old = col == sid_number ? value(sid_number, row) : 0;
    const bool stored = Tzk46_cell_table::set_cell_value(new_value, col, row);
    if (col != sid_number || loading)
        return stored;
    // Remembers the SID a slot held last, so that report_dropped_entries can name it once the slot
    // is empty. The stored value is compared rather than new_value, since the base may not have
    // taken it. Changing 12 to 0 records 12; changing 0 to 30 later records nothing, so 12
    // remains.
    if (old != value(sid_number, row) && old >= 1 && old <= max_sid)
        previous_sids[static_cast<std::size_t>(row)] = old;
    // The headings of the zone map contain the SIDs, so a different SID can change the width a
    // column needs.
    if (db)
        db->zone_mapping.reset_column_widths();
    return stored;
}

// Clearing a slot's SID empties the rest of the slot too. Other edits, including a change from one
// SID to another, leave the remaining columns alone.
void Tzk46_sids_table::on_cell_changed(int col, int row)
{
    if (col != sid_number || value(sid_number, row) != 0)
        return;
    // Recorded with the edit that cleared the SID, so one undo brings the slot back.
    if (document && !document->undo_recording_off)
        for (int c = sid_number + 1; c < column_total; ++c)
            push_undo(get_carried_text(c, row), c, row);
    // Must follow the undo loop above, which reads the old texts from these very cells.
    reset_cells(row, row, sid_number + 1);
    cell(audio_segments, row).text = "1";
    show_row(row);
}

// An empty slot is not the local SID, even where the Network table holds 0 as well.
bool Tzk46_sids_table::is_local_sid(int row)
{
    const int sid = value(sid_number, row);
    return sid != 0 && db && sid == db->net.value(Tzk46net_table::sid, 0);
}

// Accepts a list whose first entry is the panel's own audio bus segment or, with the control buses
// joined, the joined segment. With bus segment 2, a list starting with 3 is refused, unless the
// join is on and the joined segment is 3. An empty list, one that starts with no number, or a
// missing database passes here and is left to the other rules.
bool Tzk46_sids_table::first_segment_ok(int row)
{
    const std::vector<int> segments = list_numbers(cell(audio_segments, row).text);
    if (segments.empty() || !db)
        return true;
    Tzk46net_table& net = db->net;
    return segments.front() == net.value(Tzk46net_table::audio_bus_segment, 0) ||
           (net.value(Tzk46net_table::control_bus_join, 0) != 0 &&
            segments.front() == net.value(Tzk46net_table::joined_bus_segment, 0));
}

bool Tzk46_sids_table::is_cell_valid(int col, int row)
{
    if (col == sid_number && is_local_sid(row))
        return false;
    // The segment rule is applied only to a list the base accepts, so a malformed list fails for
    // its own reason. validate_cell tests in the same order to give the matching message.
    if (col == audio_segments && Tzk46_cell_table::is_cell_valid(col, row) && !first_segment_ok(row))
        return false;
    return Tzk46_cell_table::is_cell_valid(col, row);
}

std::string Tzk46_sids_table::validate_cell(int col, int row)
{
    if (col == audio_segments && Tzk46_cell_table::is_cell_valid(col, row) && !first_segment_ok(row))
        return "First audio segment must appear on Network table";
    return Tzk46_cell_table::validate_cell(col, row);
}

// Checks the slots against the Network table and each other. A SID equal to the local one or used
// twice is raised as an error; a missing VoIP dial number is only reported, and the loop goes on.
bool Tzk46_sids_table::check()
{
    if (get_table_state() == table_not_applicable || !db)
        return true;
    Tzk46net_table& net = db->net;
    const int local = net.value(Tzk46net_table::sid, 0);
    const int type = net.value(Tzk46net_table::type, 0);
    const int bus_segment = net.value(Tzk46net_table::audio_bus_segment, 0);
    std::array<bool, max_sid + 1> seen{};
    for (int row = 0; row < row_total; ++row) {
        const int sid = value(sid_number, row);
        // Skips empty slots and also keeps the index into seen within its bounds.
        if (sid < 1 || sid > max_sid)
            continue;
        if (sid == local)
            throw_check_error(sid_number, row, "Remote SID cannot equal the local SID number");
        if (seen[static_cast<std::size_t>(sid)])
            throw_check_error(sid_number, row, "Multiple entries for SID %d", sid);
        seen[static_cast<std::size_t>(sid)] = true;
        if (value(voip_dial_number, row) != 0)
            continue;
        const std::vector<int> segments = list_numbers(cell(audio_segments, row).text);
        const bool other_segment = std::any_of(segments.begin(), segments.end(),
                                               [&](int segment) { return segment != bus_segment; });
        const bool own_segment = std::find(segments.begin(), segments.end(), bus_segment) != segments.end();
        // Whether the SID must be reached by VoIP depends on the type of the panel's network.
        // Fibre needs it whatever the segments are, the two RS485 types as soon as one listed
        // segment is not the bus segment, and fibre with copper when the bus segment is listed.
        // With bus segment 1, a list of 1 and 3 needs a dial number on RS485, but a list of 1
        // alone does not.
        const bool needs_voip = type == Tzk46net_table::type_fibre ||
                                ((type == Tzk46net_table::type_rs485 || type == Tzk46net_table::type_rs485_joined) &&
                                 other_segment) ||
                                (type == Tzk46net_table::type_fibre_copper && own_segment);
        if (needs_voip)
            results_printf("SID %d has no VoIP dial number", sid);
    }
    return Tzk46_cell_table::check();
}

// Returns the first slot that holds the SID, or -1. Zero is turned away at once because it would
// match an empty slot.
int Tzk46_sids_table::find_sid(int sid)
{
    if (sid <= 0 || get_table_state() == table_not_applicable)
        return -1;
    for (int r = 0; r < row_total; ++r)
        if (value(sid_number, r) == sid)
            return r;
    return -1;
}

// Remote Zone Mapping.

Tzk46_zone_mapping_table::Tzk46_zone_mapping_table()
    : Tzk46_cell_table("Remote Zone Mapping", zone_mapping_columns, row_total, Tstorage::vector)
{
    lay_out();
    // Row r holds local zone r + 1; check() relies on this when it names zones.
    number_rows(local_zone, 1);
}

// Gives the SID a column stands for: column first_sid_column + 5 belongs to slot 5 of Remote SIDs.
// The result is 0 for a fixed column, an empty slot, a SID out of range and a panel without
// networking, and the other methods read 0 as "column not in use".
int Tzk46_zone_mapping_table::column_sid(int col)
{
    if (col < first_sid_column || col >= column_total || !networked(db))
        return 0;
    const int sid = db->sids.value(Tzk46_sids_table::sid_number, col - first_sid_column);
    return sid >= 1 && sid <= max_sid ? sid : 0;
}

// The zone name is taken from the same row of the zone table, so it is not kept a second time
// here.
std::string Tzk46_zone_mapping_table::get_cell_text(int col, int row)
{
    if (col == zone_name && db)
        return db->zones.get_cell_text(Tzk46zone_table::zone_name, row);
    return Tzk46_cell_table::get_cell_text(col, row);
}

std::string Tzk46_zone_mapping_table::get_column_name(int col)
{
    if (col < first_sid_column)
        return Tzk46_cell_table::get_column_name(col);
    const int sid = column_sid(col);
    return sid ? "Zones at SID " + int_to_text(sid) : std::string();
}

std::string_view Tzk46_zone_mapping_table::get_column_key(int col)
{
    // The slots' SIDs can change at any time, and the key with them.
    if (col >= first_sid_column && col < column_total)
        column_keys[col] = make_key(get_column_name(col));
    return Tzk46_cell_table::get_column_key(col);
}

bool Tzk46_zone_mapping_table::is_tab_enabled(int col)
{
    return col < first_sid_column || column_sid(col) != 0;
}

bool Tzk46_zone_mapping_table::is_column_printable(int col)
{
    return is_tab_enabled(col);
}

// Entries under an unused slot stay in memory but are left out when saving. They return to use if
// the slot gets a SID again, and report_dropped_entries warns of them meanwhile.
bool Tzk46_zone_mapping_table::is_cell_saved(int col, int row)
{
    if (col >= first_sid_column && column_sid(col) == 0)
        return false;
    return Tzk46_cell_table::is_cell_saved(col, row);
}

// A row counts as used as soon as its zone is, even if nothing has been mapped for it yet.
bool Tzk46_zone_mapping_table::is_row_used(int row)
{
    return Tzk46_cell_table::is_row_used(row) || (db && db->zones.is_row_used(row));
}

// Indexed by column number, with 0 for the fixed columns and those not in use.
std::vector<int> Tzk46_zone_mapping_table::column_sids()
{
    std::vector<int> sids(column_total);
    for (int col = first_sid_column; col < column_total; ++col)
        sids[static_cast<std::size_t>(col)] = column_sid(col);
    return sids;
}

// The columns come in ascending order. walk_sid_columns numbers its bits by this order, and
// kept_walk compares the list as a whole.
std::vector<int> Tzk46_zone_mapping_table::active_sid_columns()
{
    std::vector<int> columns;
    for (int col = first_sid_column; col < column_total; ++col)
        if (column_sid(col) != 0)
            columns.push_back(col);
    return columns;
}

std::vector<std::set<int>> Tzk46_zone_mapping_table::group_remote_sids()
{
    const std::array<Tsid_set, Tzk46_group_control_table::row_total> sets = group_remote_sid_set();
    std::vector<std::set<int>> groups(sets.size());
    for (std::size_t g = 0; g < sets.size(); ++g)
        for (int sid = 1; sid <= max_sid; ++sid)
            if (sets[g].test(static_cast<std::size_t>(sid)))
                groups[g].insert(sid);
    return groups;
}

// Takes the sets from the walk kept by the cell check if it covers the same columns. Otherwise it
// walks the cells afresh without judging, which cannot be refused, so the return value need not be
// looked at.
std::array<Tzk46_zone_mapping_table::Tsid_set, Tzk46_group_control_table::row_total>
Tzk46_zone_mapping_table::group_remote_sid_set()
{
    std::vector<int> active = active_sid_columns();
    if (const Tsid_walk* kept = kept_walk(active))
        return kept->groups;
    Tsid_walk walk;
    walk.columns = std::move(active);
    walk_sid_columns(walk, false);
    return walk.groups;
}

const Tzk46_zone_mapping_table::Tsid_walk* Tzk46_zone_mapping_table::kept_walk(const std::vector<int>& active) const
{
    const Tsid_walk* const kept = walk_of_pass.get();
    // A walk over other columns, made while different slots were in use, does not count. The
    // pointer is borrowed from walk_of_pass and must not outlive what is kept there.
    return kept && kept->columns == active ? kept : nullptr;
}

// Reads the SID columns once, row by row, and fills in which rows are mapped, the first broken run
// and the remote SIDs of each group. With judge set it also stands in for the cell check and
// returns false at the first thing it cannot decide; the walk is then partly filled and must be
// dropped. Without judge it returns true.
bool Tzk46_zone_mapping_table::walk_sid_columns(Tsid_walk& walk, bool judge)
{
    static_assert(group_total == Tzk46_group_control_table::row_total);
    static_assert(column_total - first_sid_column <= Tremote_zone_runs::most_columns);
    const std::size_t count = walk.columns.size();
    if (count == 0)
        return true;
    std::array<const Tcell*, row_total> rows{};
    // The row's control group, group_total for one without a row of its own.
    std::array<std::uint8_t, row_total> group_of{};
    // A row the table has no cells for reads as empty.
    static const std::array<Tcell, column_total> empty_row{};
    for (int row = 0; row < row_total; ++row) {
        const Tcell* cells = row_cells(row);
        if (!cells && judge)
            return false;
        rows[static_cast<std::size_t>(row)] = cells ? cells : empty_row.data();
        const int group = cells ? cells[control_group].value : -1;
        // Rows whose group is out of range share the extra place group_total. They still count as
        // mapped, but add no SID to any group.
        group_of[static_cast<std::size_t>(row)] =
            static_cast<std::uint8_t>(group >= 0 && group < group_total ? group : group_total);
    }
    Tremote_zone_runs runs(count, judge);
    for (const int col : walk.columns) {
        const Tcolumn_info column = column_info(col);
        const int fewest = get_list_entry_limit(col);
        // An empty cell must be valid too, or the cell check's rules take the column.
        if (judge && (column.type != ft_string || (column.flags & (cf_list | cf_reference)) != cf_list ||
                      !is_column_checked_as_stored(col) || fewest > 0))
            return false;
        // Columns go in by the order of walk.columns, so bit k of a mapped row means
        // walk.columns[k].
        runs.add_column(col, single_number_range(get_min_value(col, -1), get_max_value(col, -1), fewest,
                                                 static_cast<unsigned>(get_list_value_limit(col))));
    }
    // Per group (the last for rows without one): the columns that map into it.
    std::array<std::uint64_t, group_total + 1> group_columns{};
    for (int row = 0; row < row_total; ++row) {
        const std::uint64_t mapped = runs.walk_row(rows[static_cast<std::size_t>(row)], row);
        if (runs.refused())
            return false;
        if (mapped) {
            walk.mapped[static_cast<std::size_t>(row)] = true;
            // Collects the columns of all rows in a group: a row with bit 0 and another with bit 2
            // leave binary 101 for their group.
            group_columns[group_of[static_cast<std::size_t>(row)]] |= mapped;
        }
    }
    // Holds -1 for both column and row when no run was broken.
    std::tie(walk.fault_col, walk.fault_row) = runs.fault();
    std::array<int, Tremote_zone_runs::most_columns> sids{};
    // Looked up once per column here, as the loop below may need the same SID for many groups.
    for (std::size_t k = 0; k < count; ++k)
        sids[k] = column_sid(walk.columns[k]);
    // Most groups are mapped at the same SIDs as the group before.
    std::uint64_t last_columns = 0;
    Tsid_set last_sids;
    for (std::size_t g = 0; g < group_total; ++g) {
        const std::uint64_t hit = group_columns[g];
        // Both start out empty, so leading groups without mapped columns get the empty set with no
        // work.
        if (hit != last_columns) {
            last_sids.reset();
            // Each round takes the lowest set bit as a column index and then clears it: binary 101
            // gives column 0, then column 2, and ends.
            for (std::uint64_t left = hit; left; left &= left - 1)
                last_sids.set(static_cast<std::size_t>(sids[static_cast<std::size_t>(std::countr_zero(left))]));
            last_columns = hit;
        }
        walk.groups[g] = last_sids;
    }
    return true;
}

// Warns of zones still mapped under columns that have no SID in use, one line per column, and
// returns the number of lines. Cells of spaces alone are not counted.
int Tzk46_zone_mapping_table::report_dropped_entries()
{
    std::vector<int> unused;
    for (int col = first_sid_column; col < column_total; ++col)
        if (column_sid(col) == 0)
            unused.push_back(col);
    // Counted row by row: the table is 600 rows of 67 cells, and a column
    // at a time read one cache line per cell from all over it.
    std::array<int, column_total> zones{};
    for (int row = 0; row < row_total && !unused.empty(); ++row) {
        const Tcell* const cells = row_cells(row);
        for (const int col : unused)
            if (const std::string& text = cells[col].text; !text.empty() && !is_blank_list(text))
                ++zones[static_cast<std::size_t>(col)];
    }
    int lines = 0;
    for (const int col : unused) {
        if (zones[static_cast<std::size_t>(col)] == 0)
            continue;
        const int slot = col - first_sid_column;
        int sid = db ? db->sids.value(Tzk46_sids_table::sid_number, slot) : 0;
        // A SID still in range here means that networking is off, and that SID is named. For an
        // emptied slot the one it held before is used instead, or whatever previous_sid gives if
        // none was recorded.
        if (sid < 1 || sid > max_sid)
            sid = db ? db->sids.previous_sid(slot) : 0;
        results_printf("Remote Zone Mapping: %d local zone(s) mapped at SID %d will not be saved, as that SID is not "
                       "in use",
                       zones[static_cast<std::size_t>(col)], sid);
        ++lines;
    }
    return lines;
}

bool Tzk46_zone_mapping_table::check_cells()
{
    Tsid_walk walk;
    walk.columns = active_sid_columns();
    // The short way is tried only for a table in its normal state with at least one active column.
    // If the walk refuses, the base checks these cells one by one.
    const bool judged =
        get_table_state() == table_normal && !walk.columns.empty() && walk_sid_columns(walk, true);
    const judged_for_this_check judging(sid_cells_judged, judged);
    // Runs while the guard is alive, since is_column_judged_by_table answers true for the SID
    // columns only during that time.
    if (!Tzk46_cell_table::check_cells())
        return false;
    // Kept only after the other cells have passed as well, so check() finds no walk from a pass
    // whose cell check failed.
    if (judged)
        walk_of_pass.keep(std::move(walk));
    return true;
}

bool Tzk46_zone_mapping_table::is_column_judged_by_table(int col)
{
    return sid_cells_judged && col >= first_sid_column && column_sid(col) != 0;
}

bool Tzk46_zone_mapping_table::check()
{
    if (!db)
        return Tzk46_cell_table::check();
    std::vector<int> active = active_sid_columns();
    const Tsid_walk* walk = kept_walk(active);
    std::optional<Tsid_walk> own;
    // Without a kept walk the cells are read again, this time without judging. `own` is declared
    // outside the block because walk points into it until the end of the method. With no active
    // column walk stays null, and both the row loop and the run test are skipped.
    if (!walk && !active.empty()) {
        own.emplace();
        own->columns = std::move(active);
        walk_sid_columns(*own, false);
        walk = &*own;
    }
    Tzk46_group_control_table& groups = db->group_control;
    for (int row = 0; walk && row < row_total; ++row) {
        if (!walk->mapped[static_cast<std::size_t>(row)])
            continue;
        const int zone = row + 1;
        const int group = value(control_group, row);
        // Group 0 is refused before the arbitration test, which it would otherwise fail with a
        // less exact message.
        if (group == 0)
            throw_check_error(control_group, row, "Zone %d mapped to remote zone but assigned to Control Group 0.",
                              zone);
        // A group without a row of its own is arbitrated nowhere.
        const bool arbitrated = group > 0 && group < Tzk46_group_control_table::row_total &&
                                (groups.value(Tzk46_group_control_table::arbitrated_here, group) != 0 ||
                                 groups.value(Tzk46_group_control_table::arbitrating_sid, group) != 0);
        if (!arbitrated)
            throw_check_error(control_group, row,
                              "Zone %d mapped to remote zone but assigned to Control Group with no Arbitrating SID "
                              "assigned.",
                              zone);
        // A missing name is only reported, unlike the group errors above, so the remaining rows
        // are still checked.
        if (db->zones.cell(Tzk46zone_table::zone_name, row).text.empty())
            results_printf("Zone %d mapped to remote zone, but has empty name, thus doesn't appear on MUI.", zone);
    }
    // A remote zone named again must continue the run of local zones that
    // first named it; at most max_runs remote zones of a column have a run.
    if (walk && walk->fault_col >= 0)
        throw_check_error(walk->fault_col, walk->fault_row,
                          "Non-sequential local zones mapped to the same remote zone\nor more than two "
                          "sequences of local zones mapping to a remote zone");
    // Reached even with no active column, which is when all the mapped entries are at risk of
    // being dropped.
    report_dropped_entries();
    return Tzk46_cell_table::check();
}

// Group Control.

Tzk46_group_control_table::Tzk46_group_control_table()
    : Tzk46_cell_table("Group Control", group_columns, row_total, Tstorage::vector)
{
    lay_out();
    // Row g is group g, so the code here and in the zone map uses a group number directly as a
    // row.
    number_rows(group, 0);
    // Group 0 starts out arbitrated here and stays so: get_cell_lock makes the cell read-only and
    // read_json_cell ignores what a file gives for it.
    cell(arbitrated_here, 0).value = 1;
}

int Tzk46_group_control_table::get_cell_lock(int col, int row)
{
    // Where a group is arbitrated decides which cells apply. The priority list needs networking
    // and local arbitration, the arbitrating SID needs networking and no local arbitration, so the
    // two are not open together. The columns from follow_manual to notes apply once either kind of
    // arbitration is set; that test compares column numbers, so a column moved into or out of this
    // span changes its locking.
    const bool here = value(arbitrated_here, row) != 0;
    if (col == sid_priority && !(networked(db) && here && row != 0))
        return lock_not_applicable;
    if (col == arbitrating_sid && !(networked(db) && !here))
        return lock_not_applicable;
    if (col >= follow_manual && col <= notes && !here && value(arbitrating_sid, row) == 0)
        return lock_not_applicable;
    if (row == 0 && col == arbitrated_here)
        return lock_read_only;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

int Tzk46_group_control_table::get_default_value(int col, int row)
{
    if (col == modbus_group)
        return row < 0 ? 0 : row;
    return Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46_group_control_table::get_list_value_limit(int col)
{
    return col == sid_priority ? row_total : Tzk46_cell_table::get_list_value_limit(col);
}

std::string Tzk46_group_control_table::get_subpoint_separators(int col)
{
    return col == sid_priority ? "=" : Tzk46_cell_table::get_subpoint_separators(col);
}

Tpart_range Tzk46_group_control_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    // Each part of an entry in the priority list must itself be a SID from 1 to 254.
    return col == sid_priority ? Tpart_range{1, max_sid} : Tzk46_cell_table::get_subpoint_part_range(col, prefix);
}

std::span<const int> Tzk46_group_control_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    // One limit per part, every SID bounded alike; a list longer than the
    // SIDs there are has too many parts for the column whatever its limits.
    static constexpr auto sid_limits = [] {
        std::array<int, max_sid> limits{};
        limits.fill(max_sid);
        return limits;
    }();
    // The count is clamped to what the array holds: 0 parts give one limit and 300 give 254. The
    // array is static, so the returned span stays valid after the call.
    if (col == sid_priority)
        return std::span<const int>(sid_limits).first(static_cast<std::size_t>(std::clamp(parts, 1, max_sid)));
    return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
}

void Tzk46_group_control_table::read_json_cell(const json_value& value, int col, int row)
{
    // Group 0 is always arbitrated here, whatever a file says.
    if (row == 0 && (col == arbitrated_here || col == sid_priority || col == arbitrating_sid))
        return;
    Tzk46_cell_table::read_json_cell(value, col, row);
}

bool Tzk46_group_control_table::is_row_saved(int row)
{
    // Group 0 is saved whether or not the base finds anything in the row worth saving.
    return row == 0 || Tzk46_cell_table::is_row_saved(row);
}

// Reads the priority lists of all groups into sets, provided they consist of plain accepted
// numbers. It returns false at the first list that does not; the lists are then partly filled and
// the caller drops them, leaving the column to the base check.
bool Tzk46_group_control_table::read_priority_lists(Tpriority_lists& lists)
{
    const Tcolumn_info column = column_info(sid_priority);
    // The quick reading holds only for a list of references checked as stored and in use; any
    // other setup of the column goes to the base check.
    if (column.type != ft_string || (column.flags & (cf_list | cf_reference)) != (cf_list | cf_reference) ||
        !is_column_checked_as_stored(sid_priority) || !is_column_in_use(sid_priority))
        return false;
    Tsubpoint_rules rules(*this, sid_priority);
    const int fewest = get_list_entry_limit(sid_priority);
    for (int row = 0; row < row_total; ++row) {
        const std::string& text = cell(sid_priority, row).text;
        Tzk46_zone_mapping_table::Tsid_set& sids = lists.sids[static_cast<std::size_t>(row)];
        bool accepted = true;
        int count = 0;
        const std::size_t end = read_plain_list_numbers(text, [&](int sid) {
            // A list with a SID refused is read again by the check (sids is not kept).
            if (rules.accepts_plain(sid) && sid <= max_sid)
                sids[static_cast<std::size_t>(sid)] = true;
            else
                accepted = false;
            ++count;
        });
        // An end before the end of the text means that something other than plain numbers follows
        // there, which this reading cannot judge.
        if (!accepted || end != text.size() || count < fewest)
            return false;
        // Kept beside the set so that check() can tell an empty list without looking through the
        // bits.
        lists.named[static_cast<std::size_t>(row)] = count > 0;
    }
    return true;
}

// Follows the same order as check_cells of the zone map: read, set the flag, run the base check
// under it, and keep the lists only if that passes.
bool Tzk46_group_control_table::check_cells()
{
    Tpriority_lists lists;
    const bool judged = get_table_state() == table_normal && read_priority_lists(lists);
    const judged_for_this_check judging(priorities_judged, judged);
    if (!Tzk46_cell_table::check_cells())
        return false;
    if (judged)
        lists_of_pass.keep(std::move(lists));
    return true;
}

// Checks the groups against the zones, the zone map, the phasing delays and the Remote SIDs table.
// What the groups need from those tables is gathered first, so the loop over the groups mostly
// looks up prepared sets. SIDs that are not configured raise an error; the other findings are
// reported and the loop goes on.
bool Tzk46_group_control_table::check()
{
    if (!db)
        return Tzk46_cell_table::check();
    const bool networked_panel = networked(db);
    const int local = db->net.value(Tzk46net_table::sid, 0);
    // Which groups have zones, and zones that wait before phasing acts.
    std::array<bool, row_total> has_zones{};
    std::array<bool, row_total> has_delayed_zones{};
    const int zones = db->zones.get_max_zone();
    for (int zone = 1; zone <= zones; ++zone) {
        // Zones count from 1 and rows from 0, so zone 1 is looked up in row 0.
        const int g = db->zone_mapping.value(Tzk46_zone_mapping_table::control_group, zone - 1);
        if (g < 0 || g >= row_total)
            continue;
        has_zones[static_cast<std::size_t>(g)] = true;
        if (db->phasing_zone_options.zone_delay(zone) > 0)
            has_delayed_zones[static_cast<std::size_t>(g)] = true;
    }
    const auto remote_sids = db->zone_mapping.group_remote_sid_set();
    // The SIDs of the Remote SIDs table, asked once rather than per SID of every list.
    Tzk46_zone_mapping_table::Tsid_set configured;
    const bool sids_apply = db->sids.get_table_state() != table_not_applicable;
    for (int row = 0; sids_apply && row < Tzk46_sids_table::row_total; ++row)
        if (const int sid = db->sids.value(Tzk46_sids_table::sid_number, row); sid > 0 && sid < 256)
            configured.set(static_cast<std::size_t>(sid));
    const auto is_configured = [&](int sid) {
        // The set covers SIDs below 256; a number outside it is put to the table itself.
        return sid > 0 && sid < 256 ? configured.test(static_cast<std::size_t>(sid)) : db->sids.has_sid(sid);
    };
    const std::string separators = get_subpoint_separators(sid_priority);
    // The lists as this pass's cell check read them, when it could.
    const Tpriority_lists* const kept = lists_of_pass.get();
    for (int g = 0; g < row_total; ++g) {
        const bool here = value(arbitrated_here, g) != 0;
        const int arbitrator = value(arbitrating_sid, g);
        if (value(follow_silence_warning, g) == 0 && value(follow_reset, g) != 0)
            results_printf("Group %d: reset is disallowed if silence warning is not asserted", g);
        // Asked only where the arbitrating SID has a meaning, on a networked panel for a group not
        // arbitrated here. An arbitrator of 0 is reported further down, and only if the group has
        // zones.
        if (networked_panel && !here && arbitrator > 0 && !is_configured(arbitrator))
            throw_check_error(arbitrating_sid, g, "Arbitrating SID %d not configured in Remote SIDs table.",
                              arbitrator);
        bool priority_empty = true;
        if (networked_panel && here) {
            Tzk46_zone_mapping_table::Tsid_set priority;
            // Takes one SID of the list: it must be configured or be the local SID, which has no
            // slot of its own in Remote SIDs. It is then added to the set and the list counts as
            // not empty.
            const auto weigh = [&](int sid) {
                if (!is_configured(sid) && sid != local)
                    throw_check_error(sid_priority, g, "SID %d in priority list not configured in Remote SIDs table.",
                                      sid);
                if (sid >= 0 && sid < 256)
                    priority.set(static_cast<std::size_t>(sid));
                priority_empty = false;
            };
            // A SID not configured is named as the list gives it first: the
            // list is read again then.
            bool read_again = true;
            if (kept) {
                priority = kept->sids[static_cast<std::size_t>(g)];
                priority_empty = !kept->named[static_cast<std::size_t>(g)];
                // What remains of the kept list after removing the configured SIDs and the local
                // one is unknown. With a list of 3, 7 and 9, local SID 7 and SID 3 configured, 9
                // is left and the text is read again to raise the error.
                Tzk46_zone_mapping_table::Tsid_set unknown = priority & ~configured;
                if (local > 0 && local < 256)
                    unknown.reset(static_cast<std::size_t>(local));
                read_again = unknown.any();
            }
            // An empty text stands for "nothing to read again": both loops below then find no
            // entry, and the set taken from the kept lists stays as it is.
            const std::string text = read_again ? get_cell_text(sid_priority, g) : std::string();
            // Takes the plain numbers at the start of the text and returns where it stopped; the
            // loop goes on from there with the entries that need closer reading.
            std::size_t pos = read_plain_list_numbers(text, weigh);
            std::string_view token;
            while (next_list_token(text, pos, token)) {
                if (const std::optional<int> sid = plain_number(token)) {
                    weigh(*sid);
                    continue;
                }
                // An entry that is no plain number can stand for several SIDs. If the view holds
                // all of them they are used directly; otherwise the slower parse_list_item
                // supplies the numbers.
                const Tcell_item_view item = read_list_item(token, separators);
                if (item.is_whole()) {
                    for (const int sid : item.kept())
                        weigh(sid);
                } else {
                    for (const int sid : parse_list_item(sid_priority, token).numbers)
                        weigh(sid);
                }
            }
            // A SID outside 0 to 255 is none of the mapped SIDs, which are 1 to 254.
            const Tzk46_zone_mapping_table::Tsid_set unlisted = remote_sids[static_cast<std::size_t>(g)] & ~priority;
            // Reports SIDs that map into the group but are missing from its list: with zones
            // mapped at SIDs 3 and 9 and a list of 3 alone, SID 9 is named. The any() test spares
            // the loop when nothing is missing.
            for (int sid = 1; unlisted.any() && sid <= max_sid; ++sid)
                if (unlisted.test(static_cast<std::size_t>(sid)))
                    results_printf("Group %d: SID %d not in priority list, but it has zone(s) mapping to local zone(s) "
                                   "in this group.",
                                   g, sid);
        }
        // Group 0 is left out because its priority list is locked and cannot be filled in.
        if (g != 0 && here && networked_panel && priority_empty)
            results_printf("Group %d: SID priority list empty, but arbitrated here", g);
        if (here && !has_zones[static_cast<std::size_t>(g)])
            results_printf("Group %d: Group arbitrated here, but has no zones assigned", g);
        if (has_delayed_zones[static_cast<std::size_t>(g)] && value(delay_mode_default, g) == 0)
            results_printf("Group %d: does not have delay mode on by default, but has zones that use phasing delay "
                           "before action.",
                           g);
        // On a panel without networking the arbitrating SID counts for nothing, so a group with
        // zones that is not arbitrated here is reported even if that cell holds a number.
        if (has_zones[static_cast<std::size_t>(g)] && !here && (!networked_panel || arbitrator == 0))
            results_printf("Group %d: neither arbitrated here or at a remote SID, yet has zones assigned", g);
    }
    return Tzk46_cell_table::check();
}

}  // namespace zk46
