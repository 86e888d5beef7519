/*
 * Runs the script simulation of the open panel documents as one network, with a session for each
 * document. A user's step first rebuilds the network list, then acts on this session's simulator
 * or the whole network, and most steps end in a network update. Starting initialises the panels,
 * then shows and tiles their windows. Report lines come back into a bounded Results queue, which
 * the last functions print. Helpers such as clear_network and activate_panels do not rebuild the
 * list and rely on a caller that has just done so.
 */
#include "sim/script_run_session.h"

#include "platform/canvas.h"
#include "print/print_job.h"
#include "script/script_error.h"
#include "script/script_machine.h"
#include "sim/change_lists.h"
#include "sim/config_machine.h"
#include "table/db_types.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <cstdio>

namespace zk46 {

namespace {

// Next Cascade gives up on a cascade that would pass a simulated day.
constexpr int max_cascade_seconds = 24 * 60 * 60;

int own_sid(Tzk46db& db)
{
    return db.net.value(Tzk46net_table::sid, 0);
}

// The category box lists its items in the enum's order. The caller checks the range, as the cast
// does not.
Tsim_category category_of_index(int index)
{
    return static_cast<Tsim_category>(index);
}

}  // namespace

// Each pass records the current place, then works out the next one. With a 1000 by 600 monitor at
// 0,0, windows of 400 by 250 and a caption of 20, five windows go to (0,0), (400,0), (0,250),
// (400,250) and, cascading, (420,270).
std::vector<Tsim_window_place> tile_script_windows(int count, int width, int height, int monitor_left,
                                                  int monitor_top, int monitor_width, int monitor_height,
                                                  int caption_height)
{
    const auto inside = [&](int x, int y) {
        return x >= monitor_left && x < monitor_left + monitor_width && y >= monitor_top &&
               y < monitor_top + monitor_height;
    };
    // The far corner must lie strictly inside, so a window whose right edge would equal the
    // monitor's edge does not fit. The first window is placed without this test.
    const auto fits = [&](int x, int y) { return inside(x, y) && inside(x + width, y + height); };
    std::vector<Tsim_window_place> places;
    // A negative count would turn into a huge size in the cast.
    places.reserve(static_cast<std::size_t>(std::max(count, 0)));
    int x = monitor_left;
    int y = monitor_top;
    bool cascading = false;
    for (int i = 0; i < count; ++i) {
        if (cascading) {
            x += caption_height;
            y += caption_height;
        }
        places.push_back({x, y});
        // Once cascading starts it is never left, even if a later place would fit again.
        if (cascading)
            continue;
        if (fits(x + width, y)) {
            x += width;
        } else if (fits(monitor_left, y + height)) {
            x = monitor_left;
            y += height;
        } else {
            cascading = true;
        }
    }
    return places;
}

// The empty network lets members use the pointer before the first build. The list is filled in the
// body, because it needs the finished simulator.
Tscript_run_session::Tscript_run_session(Tzk46db& database)
    : sid_fault(sid_total),
      database(&database),
      network(std::make_shared<Tsim_network>(std::vector<Tsim_network::panel>{})),
      simulator(database, *this)
{
    rebuild_list();
}

Tscript_run_session::~Tscript_run_session()
{
    // The window may still be asked something while it goes.
    run_view.reset();
}

Tscript_run_session* Tscript_run_session::session_of(Tzk46db& db)
{
    // Gives null when the document's simulation is of another type; callers that dereference the
    // result take their documents from the network, which admits none without a session.
    return dynamic_cast<Tscript_run_session*>(db.get_simulation());
}

void Tscript_run_session::build_network_list()
{
    std::vector<Tsim_network::panel> panels;
    for (Tgendb* db : open_documents())
        if (auto* panel = dynamic_cast<Tzk46db*>(db))
            if (Tscript_run_session* const session = session_of(*panel))
                panels.push_back({panel, &session->simulator});
    // This session takes the new network even when its own document is not among the open ones;
    // the loop below then reaches the members.
    network = std::make_shared<Tsim_network>(std::move(panels));
    ++built_networks;
    // Every session and simulator of the network shares the one built last,
    // so none keeps a list that names a closed document.
    for (const Tsim_network::panel& panel : network->panels()) {
        panel.simulator->join(network);
        session_of(*panel.document)->network = network;
    }
}

bool Tscript_run_session::check_for_simulation(Tzk46db& db)
{
    return db.analyse(true, true, 2, nullptr);
}

bool Tscript_run_session::start_simulation()
{
    build_network_list();
    for (const Tsim_network::panel& panel : network->panels()) {
        // The first document that fails ends the start before any window is shown. Panels handled
        // earlier in the loop stay initialised and marked as started.
        if (!check_for_simulation(*panel.document))
            return false;
        panel.simulator->initialise();
        panel.simulator->started = true;
    }
    // A copy, so the loop below keeps its list even if the network is replaced while windows are
    // being shown.
    const std::vector<Tzk46db*> shown_network = network->documents();
    std::vector<Tsim_window_place> places;
    if (run_view) {
        // This window's size and monitor serve for all windows. Without a view the places stay
        // empty, and the size test in the loop then skips the placing.
        const Tscript_run_screen screen = run_view->screen();
        places = tile_script_windows(static_cast<int>(shown_network.size()), screen.width, screen.height,
                                     screen.monitor_left, screen.monitor_top, screen.monitor_width,
                                     screen.monitor_height, screen.caption_height);
    }
    for (std::size_t i = 0; i < shown_network.size(); ++i) {
        Tscript_run_session& session = *session_of(*shown_network[i]);
        session.show();
        if (session.run_view && i < places.size())
            session.run_view->show_at(places[i]);
    }
    refresh_views();
    return true;
}

void Tscript_run_session::set_view(std::unique_ptr<Tscript_run_view> window)
{
    run_view = std::move(window);
}

void Tscript_run_session::refresh_views()
{
    // The step built the network already; a document closed since has left
    // it with its simulator, and taken its window along.
    bool own_refreshed = false;
    for (Tzk46db* db : network->documents()) {
        Tscript_run_session& session = *session_of(*db);
        own_refreshed = own_refreshed || &session == this;
        if (session.run_view)
            session.run_view->refresh();
    }
    // Covers a session whose document is not in the network, without refreshing a listed one
    // twice.
    if (!own_refreshed && run_view)
        run_view->refresh();
}

void Tscript_run_session::close_simulators()
{
    // A document closed since the last step has left the list.
    build_network_list();
    for (Tzk46db* db : network->documents()) {
        Tscript_run_session& session = *session_of(*db);
        session.is_shown = false;
        if (session.run_view)
            session.run_view->hide_window();
    }
    // Repeated for this session, because its document may be missing from the rebuilt list.
    is_shown = false;
    if (run_view)
        run_view->hide_window();
}

void Tscript_run_session::show()
{
    is_shown = true;
    // Results and panels are cleared only when every panel is running; a failed check leaves them
    // as they were.
    if (activate_panels())
        clear_network();
}

bool Tscript_run_session::activate()
{
    build_network_list();
    return activate_panels();
}

// Kept apart from activate so that showing several windows at a start works in the one network
// already built. Panels already started are skipped and keep their state.
bool Tscript_run_session::activate_panels()
{
    for (const Tsim_network::panel& member : network->panels()) {
        Tzk46_simulator& panel = *member.simulator;
        if (panel.started)
            continue;
        if (!check_for_simulation(*member.document))
            return false;
        // A panel that joined after the start runs with its own code and
        // zones at once, rather than as an empty panel until the next start.
        panel.initialise();
        panel.started = true;
    }
    // Selecting the current category again passes it to the simulator and rebuilds the list, whose
    // contents may have changed with the panels.
    select_list_category(category_index);
    // The pointer starts as null and is then set to the document, so the heading and the first
    // report come once in a session's life.
    if (announced_database != database) {
        announced_database = database;
        announce();
        simulator.report_changes(false);
    }
    return true;
}

std::string Tscript_run_session::caption() const
{
    return "ZK46 Script Test " + database->get_system_name();
}

void Tscript_run_session::announce()
{
    add_result_line("DB : " + database->get_system_name() + ". SID=" + std::to_string(own_sid(*database)));
}

void Tscript_run_session::update_network()
{
    network->update();
}

void Tscript_run_session::advance_one_stage()
{
    build_network_list();
    script::IdleResult result = script::IdleResult::NothingWaiting;
    bool day_passed = false;
    {
        Tsim_network& counted = *network;
        // Counting must start before the scheduler runs, as the limit is what ends a cascade that
        // keeps moving the clock.
        counted.start_clock_count(max_cascade_seconds);
        simulator.run_guarded([&] {
            try {
                // The clock limit is caught inside the guarded call, so it ends as a normal stop
                // with its own line and not as an error. Other exceptions end the counting first
                // and then go on to run_guarded.
                result = simulator.get_scheduler().RunUntilIdle();
            } catch (const Tsim_clock_limit&) {
                day_passed = true;
            } catch (...) {
                counted.stop_clock_count();
                throw;
            }
        });
        counted.stop_clock_count();
        const int cascade_clock_steps = counted.counted_clock_steps();
        // Tested first, because the exception leaves result at its initial value. A stall with the
        // full number of clock steps means the scheduler's bound was reached; a stall with fewer
        // means the phasing is stuck.
        if (day_passed)
            result_printf("Next Cascade stopped: no stage within 24 simulated hours");
        else if (result == script::IdleResult::Stalled &&
                 cascade_clock_steps >= script::ScriptScheduler::kMaxIdleRounds)
            result_printf("Next Cascade stopped: no stage within %d clock steps", cascade_clock_steps);
        else if (result == script::IdleResult::Stalled)
            result_printf("Next Cascade stopped: the waiting phasing cannot move on");
    }
    result_printf("********** Advance one stage ************");
    // One update for each panel of the network: three panels give three updates.
    for (std::size_t i = 0; i < network->panels().size(); ++i)
        update_network();
}

void Tscript_run_session::time_step(const char* line, int seconds)
{
    build_network_list();
    // Written before the clock moves, so that lines caused by the step follow its heading. The
    // text goes in as an argument, so a percent sign in it would not be read as a format.
    result_printf("%s", line);
    simulator.advance_network_clock(seconds);
    update_network();
}

void Tscript_run_session::one_sec()
{
    time_step("GP timers + 1 sec", 1);
}

void Tscript_run_session::ten_secs()
{
    time_step("GP timers + 10 secs", 10);
}

void Tscript_run_session::clear()
{
    build_network_list();
    clear_network();
}

void Tscript_run_session::clear_network()
{
    // Faults are reset before the panels clear and listed after it, so the list shows what was
    // marked in between. Results are emptied before the announcement, which would otherwise be
    // lost.
    sid_fault.assign(sid_total, false);
    simulator.shown_state = Tsim_category::alarm_zone;
    clear_results();
    announce();
    select_list_category(0);
    for (const Tsim_network::panel& panel : network->panels())
        panel.simulator->clear();
    for (int sid = 0; sid < sid_total; ++sid)
        if (sid_fault[sid])
            add_result_line("SID " + std::to_string(sid) + " Missing from simulation");
    update_network();
}

void Tscript_run_session::toggle_item(int n)
{
    build_network_list();
    // The change is made and reported on this panel first; the update then carries on through the
    // network.
    simulator.toggle_item(simulator.shown_state, n);
    simulator.report_changes(false);
    update_network();
}

Tscript_line_result Tscript_run_session::run_script_line(std::string_view text)
{
    build_network_list();
    const bool expression = !text.empty() && text.front() == '?';
    if (expression)
        text.remove_prefix(1);
    try {
        // Declared before the machine, so the code outlives the machine that was given a span of
        // it. Compiling is inside the try as well, so a syntax error is shown in the same way as a
        // run error.
        const script::CodeBuffer code =
            database->compile_script(text, expression, script::ScriptContext::SimulatorLine, 0);
        const std::unique_ptr<script::ScriptMachine> machine =
            create_config_machine(&simulator.get_scheduler().Environment(), code.span());
        machine->Run();
        if (expression) {
            // A 16-bit value needs at most six characters, as in -32768, and the terminator.
            char value[16];
            std::snprintf(value, sizeof value, "%hd", machine->ExpressionResult());
            line_result = {std::string("-> ") + value, Tline_colour::green, false};
        } else {
            line_result = {"Done", Tline_colour::green, false};
        }
    } catch (const script::ScriptError& error) {
        line_result = {"Error: " + script_error_text(error), Tline_colour::red, false};
        // A failed line returns without a network update, and its result says so by leaving
        // network_updated false.
        return line_result;
    }
    // An expression is evaluated just to be shown, so the network is not updated for it.
    if (!expression) {
        update_network();
        line_result.network_updated = true;
    }
    return line_result;
}

void Tscript_run_session::select_list_category(int index)
{
    // An index outside the categories, such as -1 for no selection, keeps the present category,
    // but the list is still rebuilt.
    if (index >= 0 && index < static_cast<int>(Tsim_category::count)) {
        category_index = index;
        simulator.shown_state = category_of_index(index);
    }
    rebuild_list();
}

void Tscript_run_session::rebuild_list()
{
    // Limits and items are replaced together, since labels are made from both. A count of 10 with
    // 4 points per card gives candidates 1 to 40, of which the simulator picks those shown.
    limits = simulator.get_list_limits(simulator.state_vector(simulator.shown_state));
    items.clear();
    const int total = limits.count * limits.points_per_card;
    for (int n = 1; n <= total && items.size() < max_list_items; ++n)
        if (simulator.list_item_shown(limits, n))
            items.push_back(n);
}

std::string Tscript_run_session::list_item_label(std::size_t i) const
{
    return format_point_label(limits.points_per_card, items.at(i));
}

bool Tscript_run_session::list_item_checked(std::size_t i)
{
    // i is a position in the list, while the state vector is indexed by the item number found
    // there. A position past the end throws from at().
    return simulator.state_vector(simulator.shown_state)[items.at(i)];
}

void Tscript_run_session::clear_results()
{
    results.clear();
    // The count of added lines keeps rising, so a window needs this second counter to notice that
    // its lines are gone.
    ++emptied;
}

void Tscript_run_session::mark_sid_missing(int sid)
{
    sid_fault[sid] = true;
}

bool Tscript_run_session::sid_missing(int sid) const
{
    return sid_fault[sid];
}

void Tscript_run_session::add_result_line(std::string_view text)
{
    results.emplace_back(text);
    ++lines_added;
    // The oldest line goes once the limit is passed. After 100,001 additions the queue holds
    // 100,000 lines while lines_added stands at 100,001, so the counter is no index into the
    // queue.
    if (results.size() > max_result_lines)
        results.pop_front();
}

// Begins its own first page, so an empty list gives one blank page, and leaves the last page open
// for the caller to finish.
void print_script_run_pages(Tprint_job& job, const std::deque<std::string>& lines, const Tfont_spec& font)
{
    start_page(job, -1, -1);
    job.canvas->set_font(font);
    // At least 1, so that y grows with each line and page breaks still happen if the font reports
    // no height.
    const int line_height = std::max(job.canvas->text_extent("I").height, 1);
    int y = 0;
    for (const std::string& line : lines) {
        // A line that would run off the page starts the next one; a page
        // shorter than a line still takes one line.
        if (y > 0 && y + line_height > job.usable_height) {
            end_page(job);
            start_page(job, -1, -1);
            // Set again because the font is not taken to carry over to a new page.
            job.canvas->set_font(font);
            y = 0;
        }
        job.canvas->text_out(0, y, line, 0);
        y += line_height;
    }
}

bool print_script_run(Tprint_job& job, const std::deque<std::string>& lines, const Tfont_spec& font)
{
    // Set before the job begins, as it is the job's title.
    job.document_path = "ZkCfg Script Run";
    if (!begin_print_job(job, false, false, true, 0, false))
        return false;
    // Drawing is passed in as a callback, so the pages are made inside the job's completion and
    // its result tells whether printing succeeded.
    return complete_print_job(job, [&] { print_script_run_pages(job, lines, font); });
}

std::unique_ptr<Tzk46_simulation> Tscript_run_maker::make(Tzk46db& db)
{
    return std::make_unique<Tscript_run_session>(db);
}

}  // namespace zk46
