#pragma once

#include "sim/script_run_view.h"
#include "sim/sim_network.h"
#include "sim/sim_report.h"
#include "sim/zk46_simulator.h"
#include "util/vec.h"
#include "zk46db/simulation_link.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tzk46db;
struct Tfont_spec;
struct Tprint_job;

// The colour of the run window's script line result.
enum class Tline_colour { black, green, red };

// What a typed script line gave.
struct Tscript_line_result {
    std::string label;
    Tline_colour colour = Tline_colour::black;
    bool network_updated = false;
};

// Where the run windows of a network go when a simulation starts: left to
// right while a window fits wholly on the monitor, then a new row at the
// left under the last window, and when that does not fit either, the rest
// cascade by one caption height from the last place.
[[nodiscard]] std::vector<Tsim_window_place> tile_script_windows(int count, int width, int height, int monitor_left,
                                                                 int monitor_top, int monitor_width,
                                                                 int monitor_height, int caption_height);

// The core of one document's "ZK46 Script Run" window: its document's
// simulator, the network it last saw, the per-SID faults, the category its
// list shows, the Results lines, and the steps its buttons start. Every
// window of a network works on the same simulators; each reports into its
// own Results.
class Tscript_run_session : public Tzk46_simulation, public Tsim_report {
public:
    static constexpr std::size_t max_result_lines = 100'000;
    static constexpr int max_list_items = 1018;

    explicit Tscript_run_session(Tzk46db& database);
    Tscript_run_session(const Tscript_run_session&) = delete;
    Tscript_run_session& operator=(const Tscript_run_session&) = delete;
    ~Tscript_run_session() override;

    // Tzk46_simulation.
    bool start_simulation() override;
    [[nodiscard]] bool shown() const override { return is_shown; }
    void close_simulators() override;

    // The window; the session owns it. Without one (tests of the core) the
    // session runs the same, with nothing placed or drawn.
    void set_view(std::unique_ptr<Tscript_run_view> window);
    [[nodiscard]] Tscript_run_view* view() const noexcept { return run_view.get(); }
    // Every window of the network the last step built shows what its session
    // now holds: a step of one window reports into the Results of all.
    void refresh_views();

    // The network of the open panel documents with a session, which every
    // one of their sessions and simulators takes.
    void build_network_list();
    // How many networks this session has built: one per step or activation.
    [[nodiscard]] std::uint64_t networks_built() const noexcept { return built_networks; }
    // The session of a document; made when first asked for.
    [[nodiscard]] static Tscript_run_session* session_of(Tzk46db& db);

    // The window became active; false when a document failed its check.
    bool activate();
    // "ZK46 Script Test " and the system name.
    [[nodiscard]] std::string caption() const;
    // The Close button: the window hides, the simulation state stays.
    void done() { is_shown = false; }

    // Steps. Each ends with a network update.
    void update_network();
    // Next Cascade. It never hangs: it stops, with a line saying why, when
    // the waiting phasing cannot move on, after the scheduler's bound of
    // clock steps, or before the clock would pass a simulated day.
    void advance_one_stage();
    void clear();               // Clear
    void one_sec();             // +1 Sec
    void ten_secs();            // +10 Sec
    void toggle_item(int n);    // a click on item n of the list
    void set_auto(bool on) { simulator.auto_mode = on; }

    // A line typed into the script line and Enter; "?" first makes the rest
    // an expression whose value is shown.
    Tscript_line_result run_script_line(std::string_view text);
    // Any other key turns the result text black.
    void script_line_key() { line_result.colour = Tline_colour::black; }
    [[nodiscard]] const Tscript_line_result& script_line_result() const noexcept { return line_result; }

    // The category box (its item index; others keep the category shown).
    void select_list_category(int index);
    [[nodiscard]] int list_category_index() const noexcept { return category_index; }
    // The item numbers the list shows, at most max_list_items.
    [[nodiscard]] const std::vector<int>& list_items() const noexcept { return items; }
    [[nodiscard]] const Tlist_limits& list_limits() const noexcept { return limits; }
    // Item i of the list: its label and whether its box is ticked.
    [[nodiscard]] std::string list_item_label(std::size_t i) const;
    [[nodiscard]] bool list_item_checked(std::size_t i);
    void rebuild_list();

    // Results lines.
    void add_result_line(std::string_view text) override;
    using Tsim_report::result_printf;
    void clear_results();
    [[nodiscard]] const std::deque<std::string>& result_lines() const noexcept { return results; }
    // Lines ever added, and times emptied: a window that showed the lines up
    // to a count, with no emptying since, appends only what is new.
    [[nodiscard]] std::uint64_t result_lines_added() const noexcept { return lines_added; }
    [[nodiscard]] std::uint64_t results_emptied() const noexcept { return emptied; }

    [[nodiscard]] Tzk46db& document() const noexcept { return *database; }
    [[nodiscard]] Tzk46_simulator& get_simulator() noexcept { return simulator; }
    // The network's documents in order of their own SID, then window order.
    [[nodiscard]] const std::vector<Tzk46db*>& network_list() const noexcept { return network->documents(); }

    // One bit per SID: a Remote SID that no document of the network has.
    vec<bool> sid_fault;
    void mark_sid_missing(int sid) override;
    [[nodiscard]] bool sid_missing(int sid) const override;

private:
    // The check pass for simulation; false when the document fails it.
    static bool check_for_simulation(Tzk46db& db);
    void announce();
    // Showing the window as a simulation starts: activation, then Clear, in
    // the network the start built.
    void show();
    // Activation and Clear in the network the step last built.
    bool activate_panels();
    void clear_network();
    // A time button: the line, the clock of the network, a network update.
    void time_step(const char* line, int seconds);

    Tzk46db* database;
    std::shared_ptr<Tsim_network> network;
    std::uint64_t built_networks = 0;
    std::deque<std::string> results;
    std::uint64_t lines_added = 0;
    std::uint64_t emptied = 0;
    Tzk46db* announced_database = nullptr;
    Tlist_limits limits;
    std::vector<int> items;
    int category_index = 0;
    Tscript_line_result line_result;
    bool is_shown = false;
    // Let go of first, by the destructor, while the session is whole.
    std::unique_ptr<Tscript_run_view> run_view;
    // Last: the machines its scheduler makes while it is built may reach
    // every other member of this session.
    Tzk46_simulator simulator;
};

// Prints the Results lines at the left edge from the top of each page, one
// line of the font's "I" height below the other, on the print dialog's
// printer; the job is titled "ZkCfg Script Run". False when the user
// cancelled or the job failed (the user has been told).
bool print_script_run(Tprint_job& job, const std::deque<std::string>& lines, const Tfont_spec& font);
// The pages of it, on a job already begun.
void print_script_run_pages(Tprint_job& job, const std::deque<std::string>& lines, const Tfont_spec& font);

// Gives every panel document its run session; installed as the documents'
// simulation maker by the program that shows run windows, and by tests.
class Tscript_run_maker : public Tzk46_simulation_maker {
public:
    std::unique_ptr<Tzk46_simulation> make(Tzk46db& db) override;
};

}  // namespace zk46
