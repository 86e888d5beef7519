#pragma once

#include "platform/installed.h"

#include <memory>

namespace zk46 {

class Tzk46db;

// A panel document's simulation as the document sees it. The simulation
// lives in a library above the document's, which builds without it.
class Tzk46_simulation {
public:
    virtual ~Tzk46_simulation() = default;
    // The Simulate command: every panel of the network passes its check and
    // starts; false as soon as one fails (it has reported why).
    virtual bool start_simulation() = 0;
    // The document's run window is showing.
    [[nodiscard]] virtual bool shown() const = 0;
    // Closes the run windows of the whole network; the simulated state stays.
    virtual void close_simulators() = 0;
};

// Makes the simulation of a document when it is first asked for. The
// program installs one for its lifetime; without one a document has none.
class Tzk46_simulation_maker {
public:
    virtual ~Tzk46_simulation_maker() = default;
    [[nodiscard]] virtual std::unique_ptr<Tzk46_simulation> make(Tzk46db& db) = 0;
};

extern constinit Tinstalled<Tzk46_simulation_maker, none_installed::null> simulation_maker;

}  // namespace zk46
