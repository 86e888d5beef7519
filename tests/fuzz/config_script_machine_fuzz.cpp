// Lines typed into a script run window: the input holds script lines, one a
// line ("?" first: an expression, as the window takes it). Each goes through
// the entry the window calls, on the script site, SID 1 of a simulated
// network with SID 2. Every input starts from a cleared network. The entry
// must answer "Done", "-> n" (n a 16-bit number) or "Error: " and a reason,
// in green for the first two and red for an error; an exception that
// escapes it, a crash or a hang is a finding.

#include "platform/installed.h"
#include "sim/script_run_session.h"
#include "support/recording_canvas.h"
#include "support/script_site.h"
#include "support/scripted_ui.h"
#include "table/db_types.h"
#include "zk46db/simulation_link.h"
#include "zk46db/zk46db.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using namespace zk46;

// Lines of one input beyond this are not run: each runs a network update.
constexpr int max_lines = 32;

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
    }

    Tscript_run_session& session() { return *Tscript_run_session::session_of(first); }

    // The start's check measures WIP labels; the print canvas would load fonts.
    test::recording_canvas labels;
    Tinstalled<Tcanvas, none_installed::null>::scope installed_labels{Tzk46wip_button_mapping_table::label_canvas,
                                                                     labels};
    test::scripted_ui ui;
    Tscript_run_maker maker;
    Tinstalled<Tzk46_simulation_maker, none_installed::null>::scope installed{simulation_maker, maker};
    Tzk46db first;
    Tzk46db second;
};

// "-> n" with n the decimal text of a 16-bit number, as the window shows it.
bool is_value_label(std::string_view label)
{
    if (!label.starts_with("-> "))
        return false;
    const std::string_view number = label.substr(3);
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && end == number.data() + number.size() && value >= -32768 && value <= 32767 &&
           std::to_string(value) == number;
}

void run_line(fuzz_network& network, std::string_view line)
{
    Tscript_line_result result;
    try {
        result = network.session().run_script_line(line);
    } catch (...) {
        std::abort();
    }
    const std::string& label = result.label;
    const bool expression = !line.empty() && line.front() == '?';
    const bool answered = expression ? is_value_label(label) : label == "Done";
    const bool error = label.starts_with("Error: ") && label.size() > 7;
    if (!(answered && result.colour == Tline_colour::green) && !(error && result.colour == Tline_colour::red))
        std::abort();
    if (result.network_updated != (answered && !expression))
        std::abort();
    if (!(network.session().script_line_result().label == label))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz_network network;
    network.session().clear();
    network.ui.messages.clear();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < max_lines && !rest.empty(); ++i) {
        // The window's line holds no line break of any kind.
        const std::size_t end = rest.find_first_of("\r\n");
        run_line(network, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
