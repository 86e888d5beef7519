/*
 * Runs several panel simulators as one system, ordered by their documents' SID, with one clock and
 * a joint update. The members and the plain list of documents are parallel and must change
 * together. Clock moves reach every simulator at once, and an update passes zone changes between
 * panels after each pass.
 */
#include "sim/sim_network.h"

#include "sim/zk46_simulator.h"
#include "zk46db/zk46db.h"

#include <algorithm>

namespace zk46 {

namespace {

int own_sid(Tzk46db& db)
{
    return db.net.value(Tzk46net_table::sid, 0);
}

}  // namespace

Tsim_network::Tsim_network(std::vector<panel> panels) : members(std::move(panels))
{
    // Stable, so documents with equal SIDs, including those that fall back to 0, keep the order
    // given.
    std::stable_sort(members.begin(), members.end(),
                     [](const panel& a, const panel& b) { return own_sid(*a.document) < own_sid(*b.document); });
    docs.reserve(members.size());
    for (const panel& p : members)
        docs.push_back(p.document);
}

bool Tsim_network::contains(const Tzk46_simulator& simulator) const
{
    return std::any_of(members.begin(), members.end(), [&](const panel& p) { return p.simulator == &simulator; });
}

const Tsim_network::panel* Tsim_network::find(int sid) const
{
    for (const panel& p : members)
        if (own_sid(*p.document) == sid)
            return &p;
    return nullptr;
}

void Tsim_network::forget(const Tzk46_simulator& simulator)
{
    const auto gone = std::find_if(members.begin(), members.end(),
                                   [&](const panel& p) { return p.simulator == &simulator; });
    if (gone == members.end())
        return;
    // The position is worked out from gone, which the erase from members makes invalid, so docs
    // goes first.
    docs.erase(docs.begin() + (gone - members.begin()));
    members.erase(gone);
}

void Tsim_network::start_clock_count(int max_seconds)
{
    counted_seconds = 0;
    counted_steps = 0;
    max_counted_seconds = max_seconds;
}

void Tsim_network::advance_clock(int seconds)
{
    if (counted_seconds >= 0) {
        // Tested before anything moves, so a throw leaves count and clocks as they were. With a
        // limit of 100 and 95 counted, 5 passes and 6 throws.
        if (counted_seconds + seconds > max_counted_seconds)
            throw Tsim_clock_limit{};
        counted_seconds += seconds;
        ++counted_steps;
    }
    for (const panel& p : members)
        p.simulator->elapsed_seconds += seconds;
}

void Tsim_network::update()
{
    bool failed = false;
    for (int sweep = 0; sweep < 3 && !failed; ++sweep) {
        for (const panel& p : members) {
            Tzk46_simulator& simulator = *p.simulator;
            if (!simulator.run_guarded([&simulator] { simulator.run_pass(); })) {
                failed = true;
                break;
            }
            for (const panel& other : members)
                other.simulator->apply_remote_zones();
            simulator.report_changes(false);
        }
    }
    // Done after a failed pass too, for every panel.
    for (const panel& p : members)
        p.simulator->end_network_update();
}

}  // namespace zk46
