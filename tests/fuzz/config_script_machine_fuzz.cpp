// Lines typed into a script run window: the input holds script lines, one a
// line ("?" first: an expression, as the window takes it). Each is compiled
// as the window compiles it and run by the configuration script machine on
// the script site, SID 1 of a simulated network with SID 2; a statement is
// followed by the network update the window runs. Each machine has a budget
// of instructions, so that a line looping for ever ends as a script error.
// Every input starts from a cleared network. A script error is the expected
// way out; any other exception, a crash or a hang is a finding.

#include "platform/installed.h"
#include "sim/script_run_session.h"
#include "sim/zk_cfg_script_machine.h"
#include "support/recording_canvas.h"
#include "support/script_site.h"
#include "support/scripted_ui.h"
#include "table/db_types.h"
#include "zk46db/simulation_link.h"
#include "zk46db/zk46db.h"

#include "script/script_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace zk46;

// 20,000 instructions per machine: far more than any typed line needs.
constexpr int batch_limit = 200;
// Lines of one input beyond this are not run: each runs a network update.
constexpr int max_lines = 32;

class bounded_machine : public Tzk_cfg_script_machine {
public:
    using Tzk_cfg_script_machine::Tzk_cfg_script_machine;

    void OnInstructionBatch() override
    {
        if (++batches > batch_limit)
            throw script::ScriptError("instruction budget spent");
    }

private:
    int batches = 0;
};

// Two panels open and simulated, built once.
struct fuzz_network {
    fuzz_network()
    {
        test::make_script_site(first, 1, 2);
        test::make_script_site(second, 2, 1, 5);
        add_open_document(first);
        add_open_document(second);
        if (!session().start_simulation())
            std::abort();
    }
    ~fuzz_network()
    {
        forget_open_document(&first);
        forget_open_document(&second);
        Tzk46wip_button_mapping_table::install_label_canvas(previous_label_canvas);
    }

    Tscript_run_session& session() { return *Tscript_run_session::session_of(first); }

    // The start's check measures WIP labels; the print canvas would load fonts.
    test::recording_canvas labels;
    Tcanvas* const previous_label_canvas = Tzk46wip_button_mapping_table::install_label_canvas(&labels);
    test::scripted_ui ui;
    Tscript_run_maker maker;
    Tinstalled<Tzk46_simulation_maker, none_installed::null>::scope installed{simulation_maker, maker};
    Tzk46db first;
    Tzk46db second;
};

void run_line(fuzz_network& network, std::string_view line)
{
    const bool expression = !line.empty() && line.front() == '?';
    if (expression)
        line.remove_prefix(1);
    Tscript_run_session& session = network.session();
    try {
        const script::CodeBuffer code =
            network.first.compile_script(line, expression, script::ScriptContext::SimulatorLine, 0);
        bounded_machine machine(&session.get_simulator().get_scheduler().Environment(), code.span(), false);
        machine.Run();
        if (expression)
            (void)machine.ExpressionResult();
    } catch (const script::ScriptError&) {
        return;
    }
    if (!expression)
        session.update_network();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz_network network;
    network.session().clear();
    network.ui.messages.clear();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < max_lines && !rest.empty(); ++i) {
        const std::size_t end = rest.find('\n');
        run_line(network, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
