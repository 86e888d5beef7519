/*
 * Runs the functions behind the main window's menu commands without a real main window. The
 * fixture's scripted UI stands in for the dialogs: a test queues an answer, calls a command, then
 * reads back which messages, dialogs and opened documents were recorded. Commands that work on a
 * document take the active one as an argument and fall back on the global current_db or on the
 * default document of a registered type. Tests therefore register their types first and set
 * current_db and advanced_mode just before the call that reads them.
 */
#include "app/main_commands.h"

#include "util/app_flags.h"
#include "table/db_types.h"
#include "util/folders.h"
#include "platform/memory_settings.h"
#include "support/opener_fakes.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

class MainCommands : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the recorded lists start empty and the
    // exact counts below hold whichever tests ran before.
    test::scripted_ui ui;
};

TEST_F(MainCommands, FileMenuFollowsTheActiveDocumentAndTheTypes)
{
    struct Case {
        std::string_view name;
        bool two_types;
        bool with_window;
        bool document_items;
        bool transfer_current;
        std::string_view caption;
        bool transfer_selected;
    };
    // With one registered type the caption can name it even without a window. With two types and
    // no window nothing tells which is meant, so the caption is general and the current transfer
    // is off. A GEN window settles the question again.
    const Case cases[] = {
        {"one type, no window", false, false, false, true, "Transfer ZK46 DB to/from Panel", false},
        {"two types, no window", true, false, false, false, "Transfer DB to/from Panel", true},
        {"two types, GEN window", true, true, true, true, "Transfer GEN DB to/from Panel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::registered_test_types types(c.two_types);
        // Built for every case but passed on only when with_window is set, so its type name cannot
        // affect the first two rows.
        test::other_document active;
        active.type_name = "GEN";
        const Tfile_menu_state state = file_menu_state(c.with_window ? &active : nullptr, false);
        EXPECT_EQ(state.document_items_enabled, c.document_items);
        EXPECT_EQ(state.transfer_current_enabled, c.transfer_current);
        EXPECT_EQ(state.transfer_current_caption, c.caption);
        EXPECT_EQ(state.transfer_selected_enabled, c.transfer_selected);
    }
}

TEST_F(MainCommands, MergeAndTerminalDefaultFollowTheCurrentDocument)
{
    test::registered_test_types types;
    // Merge shows only when advanced_mode is on and a current document exists. The steps below
    // switch one condition at a time.
    advanced_mode = true;
    EXPECT_FALSE(file_menu_state(nullptr, false).merge_visible);
    EXPECT_FALSE(file_menu_state(nullptr, false).terminal_current_enabled);
    // Only the second argument differs from the call before, so it alone enables the terminal item
    // while no document is current.
    EXPECT_TRUE(file_menu_state(nullptr, true).terminal_current_enabled);
    current_db = &default_db(1);
    EXPECT_TRUE(file_menu_state(nullptr, false).merge_visible);
    advanced_mode = false;
    EXPECT_FALSE(file_menu_state(nullptr, false).merge_visible);
    // advanced_mode is a global that outlives the fixture, so it is put back on for later tests.
    advanced_mode = true;
}

TEST_F(MainCommands, ExportChecksFirstAndNeedsADocument)
{
    test::registered_test_types types;
    export_document(nullptr);
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "Nothing to export");

    test::xml_document doc;
    // check_result is static and so shared by every xml_document. It has to return to true, or
    // later exports in this program would be refused as well.
    test::xml_document::check_result = false;
    export_document(&doc);
    EXPECT_EQ(doc.exports, 0);
    test::xml_document::check_result = true;
    export_document(&doc);
    EXPECT_EQ(doc.exports, 1);
    // Still the one message from the null call: the export stopped by the failed check adds none
    // here.
    EXPECT_EQ(ui.messages.size(), 1U);
}

TEST_F(MainCommands, MergeTakesTheChosenFileIntoTheCurrentDocument)
{
    test::registered_test_types types;
    test::temp_folder dir;
    test::xml_document doc;
    doc.panel_marker = "ZK46";
    current_db = &doc;
    const std::string path = dir.file("other.zk46");
    test::put_file(path, test::sites_text("ZK46", "Merged"));

    // No answer is queued yet, so the file dialog counts as cancelled. The command must then stop
    // before it opens the merge dialog.
    merge_into_current("ZK46 Files (*.zk46)|*.zk46", "/data/");
    EXPECT_TRUE(ui.merge_dialogs.empty());
    ASSERT_EQ(ui.file_dialogs.size(), 1U);
    EXPECT_EQ(ui.file_dialogs[0].title, "Open");
    EXPECT_EQ(ui.file_dialogs[0].initial_folder, "/data/");

    // Both answers must be queued before the call, because the command asks for the file and for
    // the tables to merge in a single run.
    ui.answer_file_dialog(file_dialog_answer{path, 1});
    ui.answer_merge(test::scripted_ui::merge_boxes{{true, true}});
    merge_into_current("ZK46 Files (*.zk46)|*.zk46", "/data/");
    ASSERT_EQ(ui.merge_dialogs.size(), 1U);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc.sites.get_cell_text(1, 0), "Merged");
    // doc is a local object, so the global pointer to it is cleared before it goes out of scope.
    current_db = nullptr;
}

TEST_F(MainCommands, CompareNeedsTwoWindowsOfOneKind)
{
    const std::string two_windows = "You must have exactly two windows open -\n"
                                    "the current version and the old version you want to compare it with.\n"
                                    "The current version must be on top.";
    test::xml_document a;
    test::xml_document b;
    test::other_document c;
    // A count other than two is refused even when both documents are given. The types are compared
    // once the count is right, and an empty result means the comparison may go ahead.
    EXPECT_EQ(compare_refusal(3, &a, &b), two_windows);
    EXPECT_EQ(compare_refusal(1, &a, nullptr), two_windows);
    EXPECT_EQ(compare_refusal(2, &a, &c), "The database types are not the same");
    EXPECT_EQ(compare_refusal(2, &a, &b), "");
}

TEST_F(MainCommands, TransferRunsOnTheDefaultDocumentWithoutAWindow)
{
    test::registered_test_types types(false);
    transfer_current(nullptr);
    // A dynamic_cast to a reference throws if the default document is of another class, so the
    // test fails here instead of reading a wrong object.
    auto& fallback = dynamic_cast<test::xml_document&>(default_db(0));
    EXPECT_EQ(fallback.transfers, 1);
    EXPECT_EQ(current_db, &fallback);

    // The active window's document is current again afterwards.
    test::xml_document active;
    active.type_name = "ZK46";
    // With no current document the transfer runs on the default one, which is why fallback counts
    // to 2 although a window is active. Afterwards current_db points at the window's document.
    current_db = nullptr;
    transfer_selected(0, &active);
    EXPECT_EQ(fallback.transfers, 2);
    EXPECT_EQ(current_db, &active);
    transfer_current(&active);
    EXPECT_EQ(active.transfers, 1);
}

TEST_F(MainCommands, TransferSelectedUsesTheCurrentDocumentOnlyOfItsType)
{
    test::registered_test_types types;
    test::xml_document zk46;
    zk46.type_name = "ZK46";
    current_db = &zk46;
    // Index 1 is not the type of the current ZK46 document, so the transfer goes to that type's
    // default document and zk46 stays at 0.
    transfer_selected(1, nullptr);
    EXPECT_EQ(zk46.transfers, 0);
    EXPECT_EQ(dynamic_cast<test::xml_document&>(default_db(1)).transfers, 1);
    // Set again because a transfer may move current_db. With index 0 the type matches and the
    // current document itself is used.
    current_db = &zk46;
    transfer_selected(0, nullptr);
    EXPECT_EQ(zk46.transfers, 1);
}

TEST(StatusHints, FloatBelowTheCursorImage)
{
    // The origin is cursor position plus image size minus hot spot: 100+32-0=132 and 50+32-0=82,
    // then 100+32-10=122 and 50+32-4=78.
    EXPECT_EQ(hint_window_origin({100, 50}, {32, 32}, {0, 0}), (Tpoint{132, 82}));
    EXPECT_EQ(hint_window_origin({100, 50}, {32, 32}, {10, 4}), (Tpoint{122, 78}));
    // An empty text and a single space both mean no hint, while two spaces already count as text.
    EXPECT_TRUE(hides_hint(""));
    EXPECT_TRUE(hides_hint(" "));
    EXPECT_FALSE(hides_hint("  "));
    // The long hint starts after the first bar. Later bars stay in the text, and a text without a
    // bar is returned whole.
    EXPECT_EQ(long_hint("Open|Open a document file"), "Open a document file");
    EXPECT_EQ(long_hint("Zone name"), "Zone name");
    EXPECT_EQ(long_hint("a|b|c"), "b|c");
}

TEST(AboutBox, ListsVersionCommandLineSystemAndMemory)
{
    // Sizes are rounded down to whole units: 5*1024+1023 bytes give 5 kb, and 3*1048576+5 bytes
    // give 3 Mb.
    Tabout_facts facts{"KB7459", "1.0.0.4     3/04/2025 10:00", {"/usr/bin/zk46config", "a.zk46", "/diags"},
                       "Debian GNU/Linux 12", 5 * 1024 + 1023, 3ULL * 1048576 + 5};
    EXPECT_EQ(about_text(facts), "KB7459 Version 1.0.0.4     3/04/2025 10:00\n\n"
                                 "/usr/bin/zk46config a.zk46 /diags\n\n"
                                 "OS = Debian GNU/Linux 12\n"
                                 "Dynamic Memory Used = 5 kb\n"
                                 "Total Physical Memory = 3 Mb");
    // An unknown system name drops its whole line instead of leaving an empty "OS = ".
    facts.os_name.clear();
    EXPECT_EQ(about_text(facts).find("OS = "), std::string::npos);
}

TEST_F(MainCommands, InstalledDocumentsOpenWithTheDesktopOrAreReportedMissing)
{
    test::temp_folder installed;
    EXPECT_EQ(licence_document("KB7459"), "licence_techterms.rtf");
    EXPECT_EQ(licence_document("KB0000"), "");

    // The temporary folder is still empty, so the manual cannot be found and the message gives the
    // full path that was tried.
    open_installed_document(manual_document, "Manual", installed.path());
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "Manual not found: " + installed.file("manual/index.htm"));
    EXPECT_EQ(ui.messages[0].icon, icon_error);

    test::put_file(installed.file("licence_techterms.rtf"), "{\\rtf1}");
    // The folder is passed with a trailing slash here and without one above. The opened path must
    // come out the same, with no doubled slash.
    open_installed_document(licence_document("KB7459"), "Licence terms", installed.path() + "/");
    EXPECT_EQ(ui.opened_documents, std::vector<std::string>{installed.file("licence_techterms.rtf")});
}

TEST_F(MainCommands, ChosenDataFolderBecomesTheOpenFolderAndIsKept)
{
    test::temp_folder chosen;
    memory_settings store;
    set_data_dir("/old/data");
    std::string last_open = "/old/open/";

    // No folder is queued, so the choice counts as cancelled: last_open keeps its value, and the
    // recorded dialog shows it started from the data folder.
    choose_data_folder(store, last_open);
    EXPECT_EQ(last_open, "/old/open/");
    ASSERT_EQ(ui.folder_dialogs.size(), 1U);
    EXPECT_EQ(ui.folder_dialogs[0], std::make_pair(std::string("Select folder for data files"), std::string("/old/data")));

    ui.answer_folder(chosen.path());
    choose_data_folder(store, last_open);
    // One accepted choice has to reach three places: the data folder in use, the caller's open
    // folder and the stored setting.
    EXPECT_EQ(data_dir(), chosen.path());
    EXPECT_EQ(last_open, chosen.path());
    EXPECT_EQ(store.read_string(default_dir_key, ""), chosen.path());
}

}  // namespace
}  // namespace zk46
