#pragma once

#include "platform/installed.h"
#include "sim/script_run_session.h"
#include "support/scripted_ui.h"
#include "table/db_types.h"
#include "zk46db/checkable_document.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zk46::test {

// Panel documents open in windows, each with its run session, and the
// scripted user interface their checks and errors go to.
class simulation_fixture : public ::testing::Test {
protected:
    ~simulation_fixture() override
    {
        for (const auto& doc : docs)
            forget_open_document(doc.get());
    }

    // A panel that passes its check, named "Panel <sid>", with zones 1 to
    // zones in use (group 0, arbitrated here) and the given own SID. Open,
    // as the list of open documents has it.
    Tzk46db& add_panel(int sid = 1, int zones = 1)
    {
        Tzk46db& doc = *docs.emplace_back(std::make_unique<Tzk46db>());
        make_checkable(doc);
        doc.sys.set_cell_text("Panel " + std::to_string(sid), Tzk46sys_table::system_name, 0);
        doc.net.set_cell_value(sid, Tzk46net_table::sid, 0);
        for (int z = 1; z <= zones; ++z)
            doc.zones.set_cell_text("Zone " + std::to_string(z), Tzk46zone_table::zone_name, z - 1);
        doc.update_all_links();
        add_open_document(doc);
        return doc;
    }

    static void set_scripts(Tzk46db& doc, std::string_view init, std::string_view main, std::string_view alarm,
                            std::string_view phasing)
    {
        doc.init_script.text_control->set_text(init);
        doc.main_script.text_control->set_text(main);
        doc.alarm_script.text_control->set_text(alarm);
        doc.phasing_script.text_control->set_text(phasing);
    }

    static Tscript_run_session& session(Tzk46db& doc) { return *Tscript_run_session::session_of(doc); }
    static Tzk46_simulator& simulator(Tzk46db& doc) { return session(doc).get_simulator(); }

    // The Results lines of a document's run window from the given one on.
    static std::vector<std::string> lines(Tzk46db& doc, std::size_t from = 0)
    {
        const auto& all = session(doc).result_lines();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    static std::size_t line_count(Tzk46db& doc) { return session(doc).result_lines().size(); }

    // The error boxes shown.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> texts;
        for (const auto& message : ui.messages)
            texts.push_back(message.text);
        return texts;
    }

    scripted_ui ui;
    Tscript_run_maker maker;
    Tinstalled<Tzk46_simulation_maker, none_installed::null>::scope installed{simulation_maker, maker};
    std::vector<std::unique_ptr<Tzk46db>> docs;
};

}  // namespace zk46::test
