/*
 * Checks load_network_files, which takes the Panel IDs in a document's Remote SIDs, opens the
 * files they name and goes on from those files in turn. The tests write small panel files to a
 * temporary folder, open the first through the test host and let the walk run. The host logs the
 * files opened and the names looked up in the job folder, while refused IDs appear in the Results
 * lines of the scripted UI.
 */
#include "zk46db/network_files.h"

#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "zk46db/panel_files_host.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using sids = Tzk46_sids_table;

class NetworkFiles : public ::testing::Test {
protected:
    // A panel file whose Remote SIDs name these Panel IDs, slot by slot.
    void panel(const std::string& path, const std::vector<std::string>& panel_ids)
    {
        Tzk46db doc;
        test::as_opened(doc, path);
        doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
        for (std::size_t k = 0; k < panel_ids.size(); ++k) {
            // Slot 0 gets SID 10, slot 1 gets SID 11 and so on, which is where the SID numbers in
            // the expected messages come from.
            doc.sids.set_cell_value(static_cast<int>(k) + 10, sids::sid_number, static_cast<int>(k));
            doc.sids.cell(sids::panel_id, static_cast<int>(k)).text = panel_ids[k];
        }
        ASSERT_TRUE(doc.save_to_file());
    }
    // Opens the first panel as the user would, then its network.
    Tzk46db& open_and_walk(const std::string& name)
    {
        Tzk46db* first = dynamic_cast<Tzk46db*>(host.open_file(folder.file(name)));
        EXPECT_NE(first, nullptr);
        // Forgets the first panel, so the log holds what the walk itself opened.
        host.opened_names.clear();
        load_network_files(*first, host);
        return *first;
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
    test::panel_files_host host;
};

TEST_F(NetworkFiles, PlainPanelIds)
{
    struct Case {
        std::string_view id;
        bool plain;
    };
    // An ID is refused when it is empty, "." or "..", or has a slash, backslash, colon or null in
    // it. The string with a null needs its length given, or it would end at "P".
    const Case cases[] = {
        {"PANEL2", true},       {"Panel 2 (east)", true}, {"p.2", true},         {"", false},
        {".", false},           {"..", false},            {"../PANEL2", false},  {"sub/PANEL2", false},
        {"/etc/PANEL2", false}, {"sub\\PANEL2", false},   {"C:PANEL2", false},   {std::string_view("P\0X", 3), false},
        {"...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        EXPECT_EQ(is_plain_panel_id(c.id), c.plain);
    }
}

TEST_F(NetworkFiles, AChainOpensDepthFirstInRowOrder)
{
    panel(folder.file("A.zk46"), {"B", "D"});
    panel(folder.file("B.zk46"), {"C"});
    panel(folder.file("C.zk46"), {});
    panel(folder.file("D.zk46"), {"", "NOWHERE"});
    open_and_walk("A.zk46");
    // C before D shows the walk finishing B's branch first; level by level it would be B, D, C.
    // The empty slot in D asks for nothing, and NOWHERE, found in neither place, adds no line to
    // the results.
    EXPECT_EQ(host.opened_names, (std::vector<std::string>{"B.zk46", "C.zk46", "D.zk46"}));
    EXPECT_EQ(host.job_folder_asked, std::vector<std::string>{"NOWHERE.zk46"}) << "only for a file not beside it";
    EXPECT_TRUE(ui.result_lines().empty());
}

TEST_F(NetworkFiles, PanelsNamingEachOtherOpenOnceEach)
{
    panel(folder.file("A.zk46"), {"B"});
    panel(folder.file("B.zk46"), {"A", "C", "B"});
    panel(folder.file("C.zk46"), {"A", "B"});
    open_and_walk("A.zk46");
    // B names A and itself, and C points back to both. The walk ends because a panel already open
    // is not opened again, and A counts although the walk did not open it.
    EXPECT_EQ(host.opened_names, (std::vector<std::string>{"B.zk46", "C.zk46"}));
}

TEST_F(NetworkFiles, APanelIdThatIsNoPlainNameOpensNothingAndIsNamed)
{
    std::filesystem::create_directory(folder.file("site"));
    std::filesystem::create_directory(folder.file("site/sub"));
    // These files exist, so a refused ID is refused for its form and not because nothing was
    // found.
    panel(folder.file("secret.zk46"), {});
    panel(folder.file("site/sub/inner.zk46"), {});
    panel(folder.file("site/C.zk46"), {});
    panel(folder.file("site/A.zk46"), {"../secret", "sub/inner", "sub\\inner", "C:inner", "..", "C"});
    Tzk46db* first = dynamic_cast<Tzk46db*>(host.open_file(folder.file("site/A.zk46")));
    ASSERT_NE(first, nullptr);
    host.opened_names.clear();
    load_network_files(*first, host);
    EXPECT_EQ(host.opened_names, std::vector<std::string>{"C.zk46"});
    EXPECT_EQ(ui.result_lines(),
              (std::vector<std::string>{
                  "Panel ID \"../secret\" of SID 10 in A.zk46 is not a plain file name: not opened",
                  "Panel ID \"sub/inner\" of SID 11 in A.zk46 is not a plain file name: not opened",
                  "Panel ID \"sub\\inner\" of SID 12 in A.zk46 is not a plain file name: not opened",
                  "Panel ID \"C:inner\" of SID 13 in A.zk46 is not a plain file name: not opened",
                  "Panel ID \"..\" of SID 14 in A.zk46 is not a plain file name: not opened",
              }));
    EXPECT_EQ(ui.results_log.back(), "show: Results");
}

TEST_F(NetworkFiles, APanelFileNotBesideTheDocumentIsLookedForInTheJobFolder)
{
    std::filesystem::create_directory(folder.file("jobs"));
    panel(folder.file("A.zk46"), {"Q1234", "GONE"});
    panel(folder.file("jobs/Q1234.zk46"), {});
    host.job_folders["Q1234.zk46"] = folder.file("jobs/Q1234.zk46");
    // The job folder gives a path here, but no file was written there, so GONE stays out of the
    // log.
    host.job_folders["GONE.zk46"] = folder.file("jobs/GONE.zk46");
    open_and_walk("A.zk46");
    EXPECT_EQ(host.opened_names, std::vector<std::string>{"Q1234.zk46"});
}

TEST_F(NetworkFiles, TheCheckMenuOffersTheWalkThroughTheInstalledOpener)
{
    panel(folder.file("A.zk46"), {"B"});
    panel(folder.file("B.zk46"), {});
    Tzk46db* first = dynamic_cast<Tzk46db*>(host.open_file(folder.file("A.zk46")));
    ASSERT_NE(first, nullptr);
    std::vector<Tdocument_command> commands = first->check_menu_commands();
    // The Check menu ends with Show Circuit Usage and Load Network Files.
    ASSERT_EQ(commands.size(), 2u);
    const Tdocument_command& load = commands[1];
    EXPECT_EQ(load.caption, "Load Network Files");

    load.run();
    EXPECT_EQ(host.opened_names, std::vector<std::string>{"A.zk46"}) << "no opener installed: nothing opens";
    {
        // Installs the host until the end of the block. The command was made earlier, so it must
        // look up the opener when it runs.
        const auto installed = network_file_host.scoped(host);
        load.run();
    }
    EXPECT_EQ(host.opened_names, (std::vector<std::string>{"A.zk46", "B.zk46"}));
}

}  // namespace
}  // namespace zk46
