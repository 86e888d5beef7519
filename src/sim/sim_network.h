#pragma once

#include "platform/exception.h"

#include <cstddef>
#include <vector>

namespace zk46 {

class Tzk46db;
class Tzk46_simulator;

// A clock move past the limit a counted run set.
struct Tsim_clock_limit : Exception {
    Tsim_clock_limit() : Exception("Next Cascade passed a simulated day") {}
};

// The panels simulated together: the open panel documents with their
// simulators, in order of the documents' own SID (documents of one SID in
// window order). Documents open and close between steps, so a network is
// built for each step; its panels reach each other through it.
class Tsim_network {
public:
    struct panel {
        Tzk46db* document;
        Tzk46_simulator* simulator;
    };

    explicit Tsim_network(std::vector<panel> panels);
    Tsim_network(const Tsim_network&) = delete;
    Tsim_network& operator=(const Tsim_network&) = delete;

    [[nodiscard]] const std::vector<Tzk46db*>& documents() const noexcept { return docs; }
    [[nodiscard]] const std::vector<panel>& panels() const noexcept { return members; }
    [[nodiscard]] bool empty() const noexcept { return members.empty(); }
    [[nodiscard]] bool contains(const Tzk46_simulator& simulator) const;
    // The first panel whose own SID is sid; null when none is.
    [[nodiscard]] const panel* find(int sid) const;
    // A simulator going away leaves the network.
    void forget(const Tzk46_simulator& simulator);

    // The shared clock: every panel moves together.
    void advance_clock(int seconds);
    // From here on the clock's moves are counted, and one that would take
    // them past max_seconds throws Tsim_clock_limit instead.
    void start_clock_count(int max_seconds);
    void stop_clock_count() { counted_seconds = -1; }
    [[nodiscard]] int counted_clock_steps() const noexcept { return counted_steps; }

    // Three sweeps over the panels, each running every panel's pass and
    // following the mapped zones of the others, reporting each panel's
    // changes; a script error ends them.
    void update();

private:
    std::vector<panel> members;
    std::vector<Tzk46db*> docs;
    int counted_seconds = -1;
    int counted_steps = 0;
    int max_counted_seconds = 0;
};

}  // namespace zk46
