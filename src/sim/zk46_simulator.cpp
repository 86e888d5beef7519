/*
 * Holds the simulated state of one panel and moves it on pass by pass. initialise reads counts,
 * point tables, zone mappings and compiled scripts; run_pass then turns inputs into zone alarms,
 * lets the scheduler run the scripts and overlays values from other panels of the network.
 * report_changes prints what differs from the last report. The state lies in bit vectors indexed
 * by zone, variable or flat point number and picked by name through state_vector. Marks of changed
 * PA, ZM and ZC bits have to last until the other panels have merged them; end_network_update then
 * clears them.
 */
#include "sim/zk46_simulator.h"

#include "platform/ui.h"
#include "script/script_error.h"
#include "script/script_machine.h"
#include "sim/change_lists.h"
#include "sim/config_machine.h"
#include "sim/sim_network.h"
#include "sim/sim_report.h"
#include "table/cell_item.h"
#include "util/int_text.h"
#include "util/range_errors.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace zk46 {

namespace {

using groups = Tzk46_group_control_table;
constexpr int wip_inputs_per_card = 20;
constexpr int paging_inputs_per_console = 32;
constexpr int rom_outputs_per_card = 16;
constexpr int list_cards = 16;
constexpr int list_vars = 1018;

// The report's categories, in the order it prints them; the cascade flag
// comes third.
struct report_entry {
    const char* label;
    Tstate_vector state;
};
// Kept apart from the later categories because the cascade flag printed between them is no bit
// vector. report_changes relies on these entries coming first in reported.
constexpr report_entry report_before_flag[] = {
    {"WIP Circuit", Tstate_vector::wip_circuit},
    {"************* Alarm on Zone ", Tstate_vector::zone_alarm},
};
constexpr report_entry report_after_flag[] = {
    {"Paging Console Input", Tstate_vector::paging_input},
    {"Alert Zone", Tstate_vector::zone_alert},
    {"Evac  Zone", Tstate_vector::zone_evac},
    {"PA    Zone", Tstate_vector::zone_pa},
    {"Music Zone", Tstate_vector::zone_music},
    {"PABX  Zone", Tstate_vector::zone_pabx},
    {"ROM Output", Tstate_vector::rom_output},
    {"ROM Output Alert", Tstate_vector::rom_output_alert},
    {"ROM Output Evac", Tstate_vector::rom_output_evac},
};

// The vector each category of the list shows, in the order of the category box.
constexpr Tstate_vector category_vectors[] = {
    Tstate_vector::zone_alarm, Tstate_vector::wip_circuit, Tstate_vector::paging_input, Tstate_vector::zone_alert,
    Tstate_vector::zone_evac, Tstate_vector::zone_pabx, Tstate_vector::u_vars, Tstate_vector::v_vars,
};
static_assert(std::size(category_vectors) == static_cast<std::size_t>(Tsim_category::count));

// An index outside the table falls back to the V variables instead of reading past its end.
Tstate_vector vector_of_category(Tsim_category category)
{
    const auto index = static_cast<std::size_t>(category);
    return index < std::size(category_vectors) ? category_vectors[index] : Tstate_vector::v_vars;
}

bool any_set(const std::vector<bool>& bits)
{
    return std::find(bits.begin(), bits.end(), true) != bits.end();
}

}  // namespace

// Sizes the vectors once, so that later code can use zone and flat point numbers directly as
// indices. In the two input tables 0 means that the input belongs to no zone. The database and the
// report are kept as pointers and have to outlive the simulator.
Tzk46_simulator::Tzk46_simulator(Tzk46db& database, Tsim_report& report)
    : fip_input_zone(wip_bits, 0),
      mcp_input_zone(wip_bits, 0),
      zone_alert(zone_bits),
      zone_evac(zone_bits),
      zone_alarm(zone_bits),
      zone_alarm_inputs(zone_bits),
      zone_fip_alarm(zone_bits),
      zone_mcp_alarm(zone_bits),
      zone_alarm_latch(zone_bits),
      zone_pa(zone_bits),
      zone_pa_changed(zone_bits),
      zone_music(zone_bits),
      zone_pabx(zone_bits),
      zone_c_bits(zone_bits),
      zone_d_bits(zone_bits),
      zone_zm_bits(zone_bits),
      zone_zc_bits(zone_bits),
      zone_zm_changed(zone_bits),
      zone_zc_changed(zone_bits),
      u_vars(var_bits),
      v_vars(var_bits),
      wip_circuit(wip_bits),
      paging_input(paging_bits),
      paging_input_seen(paging_bits),
      rom_output(rom_bits),
      rom_output_alert(rom_bits),
      rom_output_evac(rom_bits),
      database(&database),
      reports(&report),
      scheduler(this)
{
    for (const report_entry& entry : report_before_flag)
        reported.push_back({entry.label, entry.state, std::vector<bool>(state_vector(entry.state).size())});
    for (const report_entry& entry : report_after_flag)
        reported.push_back({entry.label, entry.state, std::vector<bool>(state_vector(entry.state).size())});
}

// The network hands out plain pointers to its simulators, so this one has to be taken out before
// it is gone.
Tzk46_simulator::~Tzk46_simulator()
{
    if (net)
        net->forget(*this);
}

std::uint32_t Tzk46_simulator::GetTimeMs()
{
    return static_cast<std::uint32_t>(elapsed_seconds) * 1000U;
}

// Rounds up to whole seconds, the unit of the simulated clock: 1 and 1000 ms give 1 second, 1001
// ms give 2. The 64-bit sum keeps a time near the 32-bit limit from wrapping when 999 is added.
void Tzk46_simulator::AdvanceTime(std::uint32_t ms)
{
    const int seconds = static_cast<int>((static_cast<std::uint64_t>(ms) + 999) / 1000);
    reports->result_printf("GP timers + %d secs", seconds);
    advance_network_clock(seconds);
}

void Tzk46_simulator::advance_network_clock(int seconds)
{
    if (net)
        net->advance_clock(seconds);
    // A member of the network leaves its clock to the network's advance_clock, so that the seconds
    // are not counted twice. Otherwise the panel counts for itself.
    if (!net || !net->contains(*this))
        elapsed_seconds += seconds;
}

std::int16_t Tzk46_simulator::GetZoneCount()
{
    return static_cast<std::int16_t>(zone_count);
}

bool Tzk46_simulator::GetZoneState(std::int32_t zone, script::ZoneStateKind kind)
{
    switch (kind) {
    case script::ZoneStateKind::Alert:
        return zone_alert[zone];
    case script::ZoneStateKind::Evac:
        return zone_evac[zone];
    case script::ZoneStateKind::Alarm:
        return zone_alarm[zone];
    }
    throw std::logic_error("Zone state kind " + std::to_string(static_cast<int>(kind)) + " is not one of the panel's");
}

// Alert and Evac are written just where this panel arbitrates the zone; elsewhere the value is
// dropped without an error. Setting an alarm raises logic_error, which run_guarded does not catch.
void Tzk46_simulator::SetZoneState(std::int32_t zone, script::ZoneStateKind kind, bool value)
{
    switch (kind) {
    case script::ZoneStateKind::Alert:
    case script::ZoneStateKind::Evac:
        if (zone_arbitration_here(zone))
            (kind == script::ZoneStateKind::Alert ? zone_alert : zone_evac)[zone] = value;
        return;
    case script::ZoneStateKind::Alarm:
        throw std::logic_error("A script cannot set a zone's alarm");
    }
    // Higher kinds are not the panel's outputs: nothing to set.
}

bool Tzk46_simulator::ZoneMayProceed(std::int32_t zone)
{
    return zone_in_auto(zone);
}

// Gives a zone's row of the phasing matrix, packed on first request and kept until initialise runs
// again. A change of the matrix in between does not show in rows already built.
script::PhasingRow Tzk46_simulator::GetPhasingData(std::int32_t zone)
{
    if (zone < 1 || zone > max_zone)
        throw_vec_range_error(max_zone, sizeof(std::uint32_t), zone);
    const auto alarm_zone = static_cast<std::size_t>(zone - 1);
    const auto row_words = static_cast<std::size_t>(Tzk46_phasing_matrix_table::zone_total);
    // The whole matrix is sized in one go, so building a further row does not move those built
    // earlier.
    if (phasing_words.empty()) {
        phasing_words.assign(static_cast<std::size_t>(max_zone) * row_words, 0);
        phasing_row_built.assign(static_cast<std::size_t>(max_zone), false);
    }
    std::uint32_t* const words = phasing_words.data() + alarm_zone * row_words;
    if (!phasing_row_built[alarm_zone]) {
        const Tzk46_phasing_matrix_table::Tblock& cells = database->phasing_matrix.zone_cells(zone - 1);
        // Alert goes into the low 16 bits and evac into the high 16: alert 3 with evac 2 becomes 2
        // * 65536 + 3 = 131075.
        for (std::size_t i = 0; i < row_words; ++i)
            words[i] = static_cast<std::uint32_t>(cells[i].alert) | static_cast<std::uint32_t>(cells[i].evac) << 16;
        phasing_row_built[alarm_zone] = true;
    }
    return script::PhasingRow(words, static_cast<std::uint32_t>(row_words));
}

std::unique_ptr<script::ScriptMachine> Tzk46_simulator::CreateMachine(script::ScriptEnvironment* environment)
{
    return create_config_machine(environment, {});
}

// Has to run again after a configuration change, as the tables made here are not refreshed by a
// pass. The zone count must be read before read_remote_mappings, which limits its rows by it.
void Tzk46_simulator::initialise()
{
    wip_count = database->wips.get_max_input();
    zone_count = database->zones.get_max_zone();
    read_point_tables();
    read_remote_mappings();
    // The matrix may have changed since the last start.
    phasing_words.clear();
    phasing_row_built.clear();
    init_code = database->compiled.init;
    main_code = database->compiled.main;
    alarm_code = database->compiled.alarm;
    phasing_code = database->compiled.phasing;
    scheduler.Load(init_code.span(), main_code.span(), alarm_code.span(), phasing_code.span());
}

// Turns the zone table round: a row there names the inputs of a zone, while evaluate_inputs needs
// the zone of an input. An input named twice in a column keeps the later zone.
void Tzk46_simulator::read_point_tables()
{
    std::fill(fip_input_zone.begin(), fip_input_zone.end(), 0);
    std::fill(mcp_input_zone.begin(), mcp_input_zone.end(), 0);
    Tzk46zone_table& zones = database->zones;
    for (int row = 0; row < Tzk46zone_table::row_total; ++row) {
        const int zone = row + 1;
        for (const int col : {Tzk46zone_table::fips, Tzk46zone_table::mcps}) {
            const std::string& text = zones.cell(col, row).text;
            std::size_t pos = 0;
            std::string_view token;
            while (next_list_token(text, pos, token)) {
                const Tcell_item item = zones.parse_list_item(col, token);
                // Lettered items (HLI and other points) are no WIP inputs. An
                // input outside the modules is skipped: the zone check names it.
                if (!item.prefix.empty() || item.numbers.size() != 2)
                    continue;
                const int card = item.numbers[0];
                const int input = item.numbers[1];
                if (card < 1 || card > list_cards || input < 1 || input > wip_inputs_per_card)
                    continue;
                // Card 2 input 5 becomes 20 * 1 + 5 = 25, the number that also indexes
                // wip_circuit. The test above keeps it within 1 to 320.
                const int flat = wip_inputs_per_card * (card - 1) + input;
                (col == Tzk46zone_table::fips ? fip_input_zone : mcp_input_zone)[flat] = zone;
            }
        }
    }
}

// Makes one entry for each zone and SID column that names at least one usable remote zone, so that
// apply_remote_zones need not parse text on each pass.
void Tzk46_simulator::read_remote_mappings()
{
    remote_mappings.clear();
    Tzk46_zone_mapping_table& mapping = database->zone_mapping;
    const std::vector<int> sids = mapping.column_sids();
    const int zones = std::min(zone_count, Tzk46_zone_mapping_table::row_total);
    for (int z = 1; z <= zones; ++z) {
        for (int col = Tzk46_zone_mapping_table::first_sid_column; col < Tzk46_zone_mapping_table::column_total;
             ++col) {
            const int sid = sids[static_cast<std::size_t>(col)];
            if (sid == 0)
                continue;
            const std::string& text = mapping.cell(col, z - 1).text;
            std::vector<int> remote;
            std::size_t pos = 0;
            std::string_view token;
            while (next_list_token(text, pos, token)) {
                const std::optional<int> r = whole_text_to_int(token);
                // Entries that are no number or lie outside 1 to max_zone are dropped without a
                // message. apply_remote_zones relies on this, as it indexes the other panel's
                // vectors without a test.
                if (r && *r >= 1 && *r <= max_zone)
                    remote.push_back(*r);
            }
            if (!remote.empty())
                remote_mappings.push_back({z, sid, std::move(remote)});
        }
    }
}

// Works the FIP and MCP alarms out anew each time, but only adds to the latch. An alarm therefore
// stays on after its input has gone off; clear and toggle_item reset the latch.
void Tzk46_simulator::evaluate_inputs()
{
    set_all(zone_mcp_alarm, false);
    // Alarms set through toggle_item are the starting point, as no WIP circuit need stand behind
    // them.
    zone_fip_alarm = zone_alarm_inputs;
    for (int i = 0; i < wip_bits; ++i) {
        if (!wip_circuit[i])
            continue;
        if (const int zone = fip_input_zone[i]; zone != 0)
            zone_fip_alarm[zone] = true;
        if (const int zone = mcp_input_zone[i]; zone != 0)
            zone_mcp_alarm[zone] = true;
    }
    any_fip_alarm = any_mcp_alarm = false;
    for (int z = 0; z < zone_bits; ++z) {
        if (zone_fip_alarm[z]) {
            any_fip_alarm = true;
            zone_alarm_latch[z] = zone_alarm[z] = true;
        }
    }
    for (int z = 0; z < zone_bits; ++z) {
        if (zone_mcp_alarm[z]) {
            any_mcp_alarm = true;
            zone_alarm_latch[z] = zone_alarm[z] = true;
        }
    }
    // Rebuilds zone_alarm from the latch and adds the alarms of other panels, so it must come
    // before the common flags are taken.
    apply_remote_zones();
    common_zone_alarm = any_set(zone_alarm);
    common_zone_alert = any_set(zone_alert);
    common_zone_evac = any_set(zone_evac);
}

void Tzk46_simulator::toggle_item(Tsim_category category, int n)
{
    vec<bool>& shown = state_vector(category);
    const bool value = !shown[n];
    if (&shown == &zone_alert || &shown == &zone_evac) {
        // Alert and Evac exclude each other: switching either one clears the other for the zone.
        // Where this panel does not arbitrate, nothing changes.
        if (zone_arbitration_here(n)) {
            (&shown == &zone_alert ? zone_evac : zone_alert)[n] = false;
            shown[n] = value;
        }
    } else {
        shown[n] = value;
    }
    if (&shown == &zone_alarm) {
        // A latch left on would bring a cleared alarm straight back. An alarm whose WIP circuit is
        // still on returns all the same, because evaluate_inputs marks it again.
        zone_alarm_inputs[n] = zone_fip_alarm[n] = zone_alarm_latch[n] = shown[n];
        evaluate_inputs();
        apply_remote_zones();
    }
}

// Overlays what the mapped zones of other panels contribute. It reads their latch rather than
// their zone_alarm, so an alarm taken over from a third panel is not passed on, and two panels
// mapped to each other do not keep an alarm alive between them.
void Tzk46_simulator::apply_remote_zones()
{
    zone_alarm = zone_alarm_latch;
    for (const remote_mapping& mapping : remote_mappings) {
        const Tzk46_simulator* const remote = find_network_simulator(mapping.sid);
        if (!remote)
            continue;
        const int z = mapping.zone;
        for (const int r : mapping.remote_zones) {
            if (remote->zone_alarm_latch[r])
                zone_alarm[z] = true;
            // PA, ZM and ZC are copied just when the other panel has marked them as changed;
            // without a mark the local value stands.
            if (remote->zone_pa_changed[r])
                zone_pa[z] = remote->zone_pa[r];
            if (remote->zone_zm_changed[r])
                zone_zm_bits[z] = remote->zone_zm_bits[r];
            if (remote->zone_zc_changed[r])
                zone_zc_bits[z] = remote->zone_zc_bits[r];
        }
        if (auto_mode && zone_arbitrated_by(mapping.sid, z)) {
            for (const int r : mapping.remote_zones) {
                zone_alert[z] = remote->zone_alert[r];
                zone_evac[z] = remote->zone_evac[r];
            }
        }
    }
}

// The order counts: scripts must see the alarms of this pass, and the merge is repeated because
// the scripts may have changed zones that another panel arbitrates.
void Tzk46_simulator::run_pass()
{
    evaluate_inputs();
    // In manual the V variables start each pass cleared, so a value set by a script does not carry
    // over to the next one.
    if (!auto_mode)
        set_all(v_vars, false);
    scheduler.RunPass();
    apply_remote_zones();
}

void Tzk46_simulator::clear()
{
    report_changes(true);
    if (net && !net->empty()) {
        Tzk46_sids_table& sids = database->sids;
        for (int row = 0; row < Tzk46_sids_table::row_total; ++row) {
            const int sid = sids.value(Tzk46_sids_table::sid_number, row);
            if (sid > 0 && sid < Tsim_report::sid_total && !find_network_database(sid))
                reports->mark_sid_missing(sid);
        }
    }
    // Apart from zone_pa, these vectors are not among the reported ones, so report_changes has not
    // cleared them.
    for (vec<bool>* bits : {&zone_alarm_inputs, &zone_fip_alarm, &zone_mcp_alarm, &u_vars, &v_vars,
                            &zone_alarm_latch, &zone_zm_bits, &zone_zc_bits, &zone_pa})
        set_all(*bits, false);
    // A script error is shown and goes no further, so the flags below are cleared even then.
    run_guarded([this] { scheduler.Reset(); });
    any_fip_alarm = any_mcp_alarm = common_zone_alarm = false;
}

void Tzk46_simulator::report_changes(bool reset)
{
    // State and copy are cleared together, so the next report prints no OFF lines for what was on
    // before.
    if (reset) {
        for (reported_vector& entry : reported) {
            set_all(state_vector(entry.state), false);
            std::fill(entry.copy.begin(), entry.copy.end(), false);
        }
        reported_cascade_cleared = false;
        return;
    }
    std::string on;
    std::string off;
    const auto report = [&](reported_vector& entry) {
        const vec<bool>& state = state_vector(entry.state);
        list_bit_changes(state, entry.copy, on, off, get_list_limits(state).points_per_card);
        if (!on.empty())
            reports->add_result_line(std::string(entry.label) + on + " ON");
        if (!off.empty())
            reports->add_result_line(std::string(entry.label) + off + " OFF");
    };
    const std::size_t before_flag = std::size(report_before_flag);
    for (std::size_t i = 0; i < before_flag; ++i)
        report(reported[i]);
    if (const bool cleared = scheduler.CascadeCleared(); cleared != reported_cascade_cleared) {
        reported_cascade_cleared = cleared;
        reports->result_printf("%s %s", "Clear Cascade", cleared ? "ON" : "OFF");
    }
    for (std::size_t i = before_flag; i < reported.size(); ++i)
        report(reported[i]);
}

// Must wait until the other panels have run apply_remote_zones; cleared sooner, a changed bit
// would not reach them.
void Tzk46_simulator::end_network_update()
{
    set_all(zone_pa_changed, false);
    set_all(zone_zm_changed, false);
    set_all(zone_zc_changed, false);
}

// Turns a ScriptError into the error box and a false result. Other exceptions pass through to the
// caller.
bool Tzk46_simulator::run_guarded(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const script::ScriptError& error) {
        show_script_error(error);
        return false;
    }
}

void Tzk46_simulator::show_script_error(const script::ScriptError& error)
{
    // A command or zone script, or an error without a place, has no table
    // to show: only the box is shown then.
    Tbase_table* const table = error.HasLocation()
        ? database->get_script_table(static_cast<script::ScriptContext>(error.Context()), error.Index())
        : nullptr;
    if (table && table->text_control && error.Line() > 0) {
        const std::vector<std::string>& lines = table->text_control->lines();
        // Lines count from 1. One beyond the end is pulled back to just after the last line, where
        // the length is 0.
        const std::size_t line = std::min<std::size_t>(error.Line(), lines.size() + 1);
        std::size_t position = 0;
        for (std::size_t i = 0; i + 1 < line; ++i)
            position += lines[i].size() + 1;
        const std::size_t length = line <= lines.size() ? lines[line - 1].size() : 0;
        database->show_table_position(*table, 0, 0, static_cast<int>(position), static_cast<int>(length));
    }
    std::string text = "Runtime Script Error\n\n" + script_error_text(error);
    if (!error.InstructionText().empty())
        text += "\n\n" + error.InstructionText();
    show_error(text);
}

// Recognises the vector by its address, so it has to be given a member of this simulator; a copy
// would get the zone limits at the end.
Tlist_limits Tzk46_simulator::get_list_limits(const vec<bool>& state) const
{
    if (&state == &wip_circuit)
        return {list_cards, wip_inputs_per_card, Tlist_limits::filter::wip_inputs};
    if (&state == &paging_input)
        return {list_cards, paging_inputs_per_console, Tlist_limits::filter::paging_inputs};
    if (&state == &rom_output || &state == &rom_output_alert || &state == &rom_output_evac)
        return {list_cards, rom_outputs_per_card, Tlist_limits::filter::all};
    if (&state == &u_vars || &state == &v_vars)
        return {list_vars, 1, Tlist_limits::filter::all};
    return {zone_count, 1, Tlist_limits::filter::all};
}

// Splits n, counted from 1, back into card and point: with 20 per card, 25 is card 2 point 5. The
// answer depends on the configuration, not on the bit's state.
bool Tzk46_simulator::list_item_shown(const Tlist_limits& limits, int n) const
{
    const int card = (n - 1) / limits.points_per_card + 1;
    const int point = (n - 1) % limits.points_per_card + 1;
    switch (limits.shown) {
    case Tlist_limits::filter::all:
        return true;
    case Tlist_limits::filter::wip_inputs: {
        const int type = database->wips.get_input_type(card, point);
        return type != Tzk46_wips_table::type_none && type != Tzk46_wips_table::type_master_wip;
    }
    case Tlist_limits::filter::paging_inputs:
        return database->sys.paging_console_has_input(card, point);
    }
    return false;
}

// Single flags such as any_fip_alarm are no vectors and end in logic_error, as do the circuit type
// names used by the token rules.
const vec<bool>& Tzk46_simulator::state_vector(Tstate_vector name) const
{
    using state = Tstate_vector;
    switch (name) {
    case state::zone_alert: return zone_alert;
    case state::zone_evac: return zone_evac;
    case state::zone_alarm: return zone_alarm;
    case state::zone_pa: return zone_pa;
    case state::zone_music: return zone_music;
    case state::zone_pabx: return zone_pabx;
    case state::zone_fip_alarm: return zone_fip_alarm;
    case state::zone_mcp_alarm: return zone_mcp_alarm;
    case state::zone_c_bits: return zone_c_bits;
    case state::zone_d_bits: return zone_d_bits;
    case state::zone_zc_bits: return zone_zc_bits;
    case state::zone_zm_bits: return zone_zm_bits;
    case state::u_vars: return u_vars;
    case state::v_vars: return v_vars;
    case state::rom_output: return rom_output;
    case state::rom_output_alert: return rom_output_alert;
    case state::rom_output_evac: return rom_output_evac;
    case state::zone_alarm_inputs: return zone_alarm_inputs;
    case state::zone_alarm_latch: return zone_alarm_latch;
    case state::zone_pa_changed: return zone_pa_changed;
    case state::zone_zc_changed: return zone_zc_changed;
    case state::zone_zm_changed: return zone_zm_changed;
    case state::wip_circuit: return wip_circuit;
    case state::paging_input: return paging_input;
    case state::paging_input_seen: return paging_input_seen;
    default: break;
    }
    throw std::logic_error("State " + std::to_string(static_cast<int>(name)) + " is no bit vector of the panel");
}

// Casting const away is sound because the object itself is not const here; it spares a second copy
// of the switch.
vec<bool>& Tzk46_simulator::state_vector(Tstate_vector name)
{
    return const_cast<vec<bool>&>(std::as_const(*this).state_vector(name));
}

const vec<bool>& Tzk46_simulator::state_vector(Tsim_category category) const
{
    return state_vector(vector_of_category(category));
}

vec<bool>& Tzk46_simulator::state_vector(Tsim_category category)
{
    return state_vector(vector_of_category(category));
}

// Returns -1 for a zone outside the mapping table. The group methods below answer false for such a
// number, except group_in_auto, which answers true.
int Tzk46_simulator::zone_group(int zone) const
{
    if (zone < 1 || zone > Tzk46_zone_mapping_table::row_total)
        return -1;
    return database->zone_mapping.value(Tzk46_zone_mapping_table::control_group, zone - 1);
}

bool Tzk46_simulator::group_follows_manual(int group) const
{
    return group >= 0 && group < groups::row_total && database->group_control.value(groups::follow_manual, group) != 0;
}

bool Tzk46_simulator::group_in_auto(int group) const
{
    return auto_mode || !group_follows_manual(group);
}

bool Tzk46_simulator::group_arbitration_here(int group) const
{
    return group >= 0 && group < groups::row_total && database->group_control.value(groups::arbitrated_here, group) != 0;
}

// Local arbitration comes first, so a SID left in the table for a group arbitrated here has no
// effect.
bool Tzk46_simulator::group_arbitrated_by(int sid, int group) const
{
    if (group < 0 || group >= groups::row_total || group_arbitration_here(group))
        return false;
    return database->group_control.value(groups::arbitrating_sid, group) == sid;
}

// A null pointer is accepted and leaves the panel on its own, since the other methods test net
// before using it.
void Tzk46_simulator::join(std::shared_ptr<Tsim_network> network)
{
    net = std::move(network);
}

Tzk46db* Tzk46_simulator::find_network_database(int sid) const
{
    const Tsim_network::panel* const panel = net ? net->find(sid) : nullptr;
    return panel ? panel->document : nullptr;
}

// Null without a network or without a member of that SID; apply_remote_zones then skips the
// mapping.
Tzk46_simulator* Tzk46_simulator::find_network_simulator(int sid) const
{
    const Tsim_network::panel* const panel = net ? net->find(sid) : nullptr;
    return panel ? panel->simulator : nullptr;
}

}  // namespace zk46
