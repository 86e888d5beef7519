/*
 * Drives a complete save through do_save: the change log question, the Save As dialog, writing,
 * optional packing and the replacement of the old file. Answers are queued on scripted_ui
 * beforehand, and the outcome is read back from real files in a temporary folder. The rule behind
 * the failure tests is that the old file, the document's name, its modified flag and its change
 * log stay as they were unless the save succeeds. Data folder, compression flag and program
 * arguments are shared by the whole program, so the fixture puts them back after each test.
 */
#include "util/app_flags.h"
#include "util/command_line.h"
#include "util/folders.h"
#include "util/lzma_file.h"
#include "util/version_info.h"
#include "platform/files.h"
#include "support/file_users.h"
#include "support/fixed_clock.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/gendb.h"
#include "table/modification_record.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::file_content;
using test::file_exists;
using test::folder_entries;
using test::put_file;

constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
};

// No writer here produces this text, so finding it unchanged proves that the target was not
// touched.
constexpr const char* old_content = "<ZK46>\r\nthe old document\r\n</ZK46>\r\n";

// How the document's own writer behaves: as it should, or like a disk that
// fills up half-way (an exception) or a writer that reports its own failure.
enum class writer_fault { none, throws, reports };

// A small document whose writer can be told to fail. Both kinds of failure first write half a
// document, so there is something unfinished that the save has to get rid of.
struct zone_document : test::test_document {
    zone_document() : zones(add<test::test_table>("Zones", zone_columns, 2)), log(add<Tmodification_record>())
    {
        // The extensions include their dot. The first is also the one put on an offered name that
        // has another extension or none.
        extension = ".zk46";
        template_extension = ".zk46t";
        type_name = "ZK46";
        panel_marker = "ZK46";
        zones.set_cell_value(1, 0, 0);
        zones.set_cell_value(2, 0, 1);
        zones.set_cell_text("Foyer", 1, 0);
    }

    bool save_to_file() override
    {
        switch (fault) {
        case writer_fault::none:
            if (!Tgendb::save_to_file())
                return false;
            // Runs when the text has been written but do_save has not finished, so a test can look
            // at the folders in the middle of a save.
            if (while_writing)
                while_writing();
            return true;
        case writer_fault::throws:
            write_to_save_file("<ZK46>\r\nhalf a docu");
            // The message and the reason are passed separately and reach the user as two lines of
            // one message.
            throw file_error("Error writing file " + writing_file_name, "No space left on device", ENOSPC);
        case writer_fault::reports:
            write_to_save_file("<ZK46>\r\nhalf a docu");
            // This writer tells the user itself and then returns false. The save must not add a
            // message of its own, as the tests allow exactly one.
            show_error("File Write Error");
            return false;
        }
        return false;
    }

    test::test_table& zones;
    Tmodification_record& log;
    // Both this and the hook below are set by a test before it calls do_save.
    writer_fault fault = writer_fault::none;
    std::function<void()> while_writing;
};

// Unpacks a compressed file to its plain text. A result of 0 from lzma_expand_bytes means success;
// anything else is noted as a failure and the test goes on.
std::string expand(const std::string& path)
{
    const std::string packed = file_content(path);
    std::vector<char> text;
    EXPECT_EQ(lzma_expand_bytes(std::span<const char>(packed.data(), packed.size()), text), 0);
    return std::string(text.begin(), text.end());
}

class SaveFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_version_date = "1.2.3     01/02/2024";
        windows_version = "Linux";
        // The old values are kept first, because the next lines replace them for the whole
        // program.
        saved_data_dir = data_dir();
        // The data folder is where Save As opens for a document whose name has no folder.
        set_data_dir(folder.path());
        saved_compress = compress_files;
        compress_files = false;
        doc.file_name = target;
        // Only a modified document is asked for a change log entry, so the tests start with one.
        doc.modified = true;
    }
    void TearDown() override
    {
        set_data_dir(saved_data_dir);
        compress_files = saved_compress;
        // Takes back the switch set by DiagsSwitchTellsTheFileSize, which would otherwise add a
        // message to later saves.
        set_program_arguments(std::vector<std::string>{"zk46config"});
    }

    // Nothing of a save is left in the temporary folder or beside the target.
    void expect_no_leftovers()
    {
        EXPECT_TRUE(folder_entries(tmp.folder().path()).empty());
        // An unfinished file carries ".saving" in its name and lies beside the target, so the data
        // folder is searched as well.
        for (const std::string& name : folder_entries(folder.path()))
            EXPECT_EQ(name.find(".saving"), std::string::npos) << name;
        EXPECT_TRUE(doc.writing_file_name.empty());
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
    test::temp_dir_variable tmp;
    // Needs folder to exist already, so it must stay declared below it.
    std::string target = folder.file("site.zk46");
    std::string saved_data_dir;
    bool saved_compress = false;
    zone_document doc;
};

TEST_F(SaveFlow, WritesTheDocumentOverTheOldFileWithItsChangeLogEntry)
{
    struct Case {
        const char* name;
        bool compress;
    };
    // The plain run comes first, because its text is what the unpacked text of the second run is
    // compared with.
    const Case cases[] = {{"plain", false}, {"compressed", true}};
    std::string plain_text;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_file(target, old_content);
        compress_files = c.compress;
        doc.modified = true;
        // Empties the log. Otherwise the second run would write two entries and its text would
        // differ from the first.
        doc.log.restore_entries({});
        ui.recent_files_added.clear();
        ui.answer_change_entry(true, "Ann", "Added the foyer");

        ASSERT_TRUE(doc.do_save());

        const std::string text = c.compress ? expand(target) : file_content(target);
        EXPECT_NE(text.find("<Zones ZoneNo=\"1\" ZoneName=\"Foyer\" />"), std::string::npos);
        // The day has no leading zero but the month has: 5/03/2024.
        EXPECT_NE(text.find("<ChangeLog Date=\"5/03/2024\" Person=\"Ann\" ChangeDescription=\"Added the foyer\" />"),
                  std::string::npos);
        if (c.compress)
            EXPECT_EQ(text, plain_text);  // the same document, only packed
        else
            plain_text = text;
        EXPECT_FALSE(doc.modified);
        EXPECT_EQ(doc.file_name, target);
        EXPECT_EQ(ui.recent_files_added, std::vector<std::string>{target});
        // The name has the right extension and no Save As is forced, so no dialog may appear.
        EXPECT_TRUE(ui.file_dialogs.empty());
        EXPECT_TRUE(ui.messages.empty());
        expect_no_leftovers();
    }
    EXPECT_EQ(ui.change_entry_questions, 2);
}

TEST_F(SaveFlow, CompressedFileStartsWithTheDocumentHeader)
{
    compress_files = true;
    ASSERT_TRUE(doc.do_save());
    const std::string packed = file_content(target);
    ASSERT_GT(packed.size(), lzma_header_bytes);
    // The file on disk must not begin with readable text; the header appears only after unpacking.
    EXPECT_EQ(packed.rfind("<ZK46>", 0), std::string::npos);
    EXPECT_EQ(expand(target).rfind("<ZK46>\r\n<Sys_Info", 0), 0u);
}

TEST_F(SaveFlow, SaveAsRules)
{
    const std::string f = folder.path();
    // Has "noname" in a folder's name, to show that only the file's own name is checked for it.
    ASSERT_EQ(::mkdir((f + "/noname projects").c_str(), 0755), 0);
    struct Answer {
        std::string path;
        // Filters are counted from 1: 1 is the document type, 2 the template type.
        int filter;
    };
    struct Case {
        const char* name;
        std::string file_name;
        bool force_save_as;
        // Given in order, one for each dialog. A refused answer brings its warning and then the
        // dialog again.
        std::vector<Answer> answers;
        // The first dialog: the name offered and the folder it opens in.
        std::string offered;
        std::string initial_folder;
        std::vector<std::string> warnings;
        std::string saved_as;
    };
    const std::string ext_warning = "Please save with a file extension (.zk46)\nor a template extension (.zk46t)";
    const std::string template_warning = "You selected Save As template file type, so please enter a .zk46t extension";
    const std::string noname_warning = "Please don't include 'NONAME' as part of the file name";
    // The filter rule works one way only. With filter 2, abc.zk46 is refused and abc.zk46t
    // accepted; with filter 1, abc.zk46t is accepted without a warning. A NONAME document is
    // offered an empty name and the folder it is in. For other names the offered path already
    // holds the folder, so initial_folder is empty, except for "site.txt", which has none and
    // opens in the data folder.
    const Case cases[] = {
        {"new document", f + "/NONAME1", false, {{f + "/site.zk46", 1}}, "", f, {}, f + "/site.zk46"},
        {"new document offered nothing on the second try",
         f + "/NONAME1",
         false,
         {{f + "/site.doc", 1}, {f + "/site.zk46", 1}},
         "",
         f,
         {ext_warning},
         f + "/site.zk46"},
        {"upper-case extension is not saved directly", f + "/site.ZK46", false, {{f + "/site.ZK46", 1}},
         f + "/site.zk46", "", {}, f + "/site.ZK46"},
        {"foreign extension replaced", f + "/site.txt", false, {{f + "/site.zk46", 1}}, f + "/site.zk46", "", {},
         f + "/site.zk46"},
        {"missing extension added", f + "/site", false, {{f + "/site.zk46", 1}}, f + "/site.zk46", "", {},
         f + "/site.zk46"},
        {"template filter wants the template extension",
         f + "/site.txt",
         false,
         {{f + "/abc.zk46", 2}, {f + "/abc.zk46t", 2}},
         f + "/site.zk46",
         "",
         {template_warning},
         f + "/abc.zk46t"},
        {"template extension with the first filter", f + "/site.txt", false, {{f + "/abc.zk46t", 1}},
         f + "/site.zk46", "", {}, f + "/abc.zk46t"},
        {"NONAME in the chosen name in any case",
         f + "/site.txt",
         false,
         {{f + "/noname_copy.zk46", 1}, {f + "/copy.zk46", 1}},
         f + "/site.zk46",
         "",
         {noname_warning},
         f + "/copy.zk46"},
        {"NONAME in a folder name is no obstacle", f + "/site.txt", false,
         {{f + "/noname projects/site.zk46", 1}}, f + "/site.zk46", "", {}, f + "/noname projects/site.zk46"},
        {"forced Save As offers the current name", f + "/site.zk46", true, {{f + "/other.zk46", 1}},
         f + "/site.zk46", "", {}, f + "/other.zk46"},
        {"name without folder opens in the data folder", "site.txt", false, {{f + "/site.zk46", 1}}, "site.zk46",
         f, {}, f + "/site.zk46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that dialogs, warnings and renamed tabs are counted from
        // zero.
        test::scripted_ui dialog_ui;
        test::memory_window window;
        zone_document d;
        d.window = &window;
        d.file_name = c.file_name;
        d.force_save_as = c.force_save_as;
        d.modified = true;
        for (const Answer& a : c.answers)
            dialog_ui.answer_file_dialog(file_dialog_answer{a.path, a.filter});

        ASSERT_TRUE(d.do_save());

        // As many dialogs as answers means that no accepted name was asked for twice.
        ASSERT_EQ(dialog_ui.file_dialogs.size(), c.answers.size());
        const file_dialog_request& first = dialog_ui.file_dialogs[0];
        EXPECT_EQ(first.path, c.offered);
        EXPECT_EQ(first.initial_folder, c.initial_folder);
        EXPECT_TRUE(first.save);
        EXPECT_EQ(first.title, "Save As");
        EXPECT_EQ(first.default_extension, ".zk46");
        ASSERT_EQ(first.filters.size(), 3u);
        EXPECT_EQ(first.filters[0].name, "ZK46 files");
        EXPECT_EQ(first.filters[0].patterns, std::vector<std::string>{"*.zk46"});
        EXPECT_EQ(first.filters[1].name, "ZK46 template files");
        EXPECT_EQ(first.filters[1].patterns, std::vector<std::string>{"*.zk46t"});
        EXPECT_EQ(first.filters[2].patterns, std::vector<std::string>{"*"});
        std::vector<std::string> warnings;
        for (const auto& m : dialog_ui.messages)
            warnings.push_back(m.text);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(d.file_name, c.saved_as);
        // The name alone is not enough: the document must really be in the chosen file.
        EXPECT_NE(file_content(c.saved_as).find("<Zones ZoneNo=\"1\""), std::string::npos);
        EXPECT_FALSE(d.force_save_as);
        EXPECT_FALSE(d.modified);
        // A tab is renamed only if the name changed. The case with the upper-case extension goes
        // through the dialog but ends with the name it had, so it takes the other branch.
        if (c.saved_as != c.file_name) {
            ASSERT_EQ(dialog_ui.renamed_tabs.size(), 1u);
            EXPECT_EQ(dialog_ui.renamed_tabs[0].first, &window);
            EXPECT_EQ(dialog_ui.renamed_tabs[0].second, c.saved_as);
        } else {
            EXPECT_TRUE(dialog_ui.renamed_tabs.empty());
        }
        EXPECT_EQ(dialog_ui.recent_files_added, std::vector<std::string>{c.saved_as});
        EXPECT_GE(window.caption_updates, 1);
        ::unlink(c.saved_as.c_str());
    }
}

TEST_F(SaveFlow, CancelledQuestionsWriteNothing)
{
    struct Case {
        const char* name;
        bool change_entry_ok;
        bool force_save_as;
        bool force_kept;
    };
    // The change entry is asked for before the Save As dialog. Cancelling it leaves the forced
    // Save As pending, while cancelling the dialog itself uses it up.
    const Case cases[] = {
        {"change entry cancelled", false, true, true},
        {"Save As cancelled", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui cancel_ui;
        put_file(target, old_content);
        zone_document d;
        d.file_name = target;
        d.force_save_as = c.force_save_as;
        d.modified = true;
        // No file dialog answer is queued, so in the second case the dialog counts as cancelled.
        cancel_ui.answer_change_entry(c.change_entry_ok, "Ann", "Renamed");

        EXPECT_FALSE(d.do_save());

        EXPECT_EQ(file_content(target), old_content);
        EXPECT_TRUE(d.modified);
        EXPECT_EQ(d.file_name, target);
        EXPECT_EQ(d.force_save_as, c.force_kept);
        // In the second case the entry was confirmed before the save was cancelled, and still it
        // must not stay in the log.
        EXPECT_FALSE(d.log.is_row_saved(0));
        EXPECT_TRUE(cancel_ui.recent_files_added.empty());
        expect_no_leftovers();
    }
}

TEST_F(SaveFlow, ChangeLogAsksOnlyAModifiedDocumentAndSkipsAnEmptyEntry)
{
    // An unmodified document is written all the same; just the question is left out.
    doc.modified = false;
    ASSERT_TRUE(doc.do_save());
    EXPECT_EQ(ui.change_entry_questions, 0);

    doc.modified = true;
    // Confirmed with both texts empty: the save goes on, but no row of the log is used.
    ui.answer_change_entry(true, "", "");
    ASSERT_TRUE(doc.do_save());
    EXPECT_EQ(ui.change_entry_questions, 1);
    EXPECT_FALSE(doc.log.is_row_saved(0));
    EXPECT_EQ(file_content(target).find("<ChangeLog"), std::string::npos);
}

TEST_F(SaveFlow, FailedWriteKeepsTheOldFileAndTheDocumentModified)
{
    struct Case {
        const char* name;
        writer_fault fault;
        bool compress;
        // When empty, only the reason within the message is checked.
        std::string message;
    };
    const Case cases[] = {
        {"disk full", writer_fault::throws, false, "Error writing file " + target + "\nNo space left on device"},
        {"disk full while compressing", writer_fault::throws, true, ""},
        {"writer reports its failure", writer_fault::reports, false, "File Write Error"},
        {"writer reports its failure while compressing", writer_fault::reports, true, "File Write Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that exactly one message can be required.
        test::scripted_ui fault_ui;
        put_file(target, old_content);
        compress_files = c.compress;
        zone_document d;
        d.file_name = target;
        d.modified = true;
        d.fault = c.fault;
        fault_ui.answer_change_entry(true, "Ann", "Added the foyer");

        EXPECT_FALSE(d.do_save());

        // Half a document had been written by now, so this shows that it never went into the old
        // file.
        EXPECT_EQ(file_content(target), old_content);
        EXPECT_TRUE(d.modified);
        EXPECT_EQ(d.file_name, target);
        ASSERT_EQ(fault_ui.messages.size(), 1u);
        EXPECT_EQ(fault_ui.messages[0].icon, icon_error);
        if (!c.message.empty())
            EXPECT_EQ(fault_ui.messages[0].text, c.message);
        else
            EXPECT_NE(fault_ui.messages[0].text.find("No space left on device"), std::string::npos);
        // The next save asks again; the entry of the failed one is not kept.
        EXPECT_FALSE(d.log.is_row_saved(0));
        EXPECT_TRUE(fault_ui.recent_files_added.empty());
        expect_no_leftovers();
    }
}

// The new name is taken on before the writing starts, so a failure has to put the old one back.
// The tab must not be renamed before the save has succeeded.
TEST_F(SaveFlow, FailedSaveAsKeepsTheOldName)
{
    test::memory_window window;
    doc.window = &window;
    doc.force_save_as = true;
    doc.fault = writer_fault::throws;
    const std::string other = folder.file("other.zk46");
    ui.answer_file_dialog(file_dialog_answer{other, 1});

    EXPECT_FALSE(doc.do_save());

    EXPECT_EQ(doc.file_name, target);
    EXPECT_FALSE(file_exists(other));
    // The target was never written in this test, so the folder has to be completely empty, without
    // any unfinished file.
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{});
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(ui.renamed_tabs.empty());
    EXPECT_GE(window.caption_updates, 2);  // the new name, then the old one again
}

TEST_F(SaveFlow, UnwritablePlaceIsReportedWithItsReasonAndOfferedSaveAs)
{
    put_file(folder.file("plain"), "a file, not a folder");
    // The link points to its own name, so opening it can never reach a file.
    ASSERT_EQ(::symlink("loop.zk46", folder.file("loop.zk46").c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    // These paths fail whatever rights the user has, so the test needs no change of user. The
    // reasons are the system's own error texts.
    const Case cases[] = {
        {"a link to itself", folder.file("loop.zk46"), "Too many levels of symbolic links"},
        {"a folder that is a file", folder.file("plain/site.zk46"), "Not a directory"},
        {"a missing folder", folder.file("gone/site.zk46"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui place_ui;
        zone_document d;
        d.file_name = c.path;
        d.modified = true;

        EXPECT_FALSE(d.do_save());

        EXPECT_TRUE(d.modified);
        EXPECT_EQ(place_ui.message_texts(),
                  std::vector<std::string>{"Could not open " + c.path + " for write\n" + c.reason});
        // After the error the user is offered another place, starting from the path that failed.
        // No answer is queued, so the dialog counts as cancelled and the save ends as failed.
        ASSERT_EQ(place_ui.file_dialogs.size(), 1u);
        EXPECT_EQ(place_ui.file_dialogs[0].path, c.path);
    }
}

TEST_F(SaveFlow, FileTheUserMayNotWriteIsRefusedAsReadOnly)
{
    // Who performs the save: the user running the tests, the same user without the right to
    // override file permissions, or another user.
    enum class runner { as_started, without_file_override, other_user };
    struct Case {
        const char* name;
        runner run;
        unsigned mode;
    };
    const Case cases[] = {
        {"own read-only file", runner::without_file_override, 0444},
        // Run by the administrator, who may write anything: still read-only.
        {"read-only file, whoever runs the program", runner::as_started, 0444},
        {"another user's file in a world-writable folder", runner::other_user, 0644},
    };
    // Anyone may create and replace files in this folder. A new file beside the target could
    // therefore take its place, so it is the target's own permissions that have to stop the save.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_file(target, old_content);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        test::scripted_ui refusal_ui;
        // Cancels the Save As dialog that follows the refusal.
        refusal_ui.answer_file_dialog(std::nullopt);
        zone_document d;
        d.file_name = target;
        d.modified = true;
        // Starts as true, so a save that never ran cannot pass for a refused one.
        bool saved = true;
        const auto save = [&] { saved = d.do_save(); };
        // The comma expression runs the save and then gives true; the two helpers report whether
        // they could change the user's rights.
        const bool ran = c.run == runner::as_started ? (save(), true)
                         : c.run == runner::other_user ? test::run_as_other_user(save)
                                                       : test::run_without_file_override(save);
        // Only this case is left out; the others still run.
        if (!ran) {
            std::cout << "[  SKIPPED ] " << c.name << ": this test cannot act as another user\n";
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(refusal_ui.message_texts(),
                  std::vector<std::string>{"Could not open " + target + " for write\nThe file is read-only"});
        EXPECT_EQ(refusal_ui.file_dialogs.size(), 1u);
        EXPECT_EQ(file_content(target), old_content);
        // The save must not make the file writable in order to get past the refusal.
        EXPECT_EQ(test::file_mode(target), c.mode);
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"site.zk46"});
        ::unlink(target.c_str());
    }
}

TEST_F(SaveFlow, CompressedSaveWritesOnlyBesideTheDocument)
{
    // A save killed at any moment leaves nothing in the temporary folder:
    // the text is packed from memory into the target's sibling.
    compress_files = true;
    put_file(target, old_content);
    std::vector<std::string> in_temp;
    std::vector<std::string> beside;
    // Records both folders in the middle of the save, since afterwards the unfinished file is
    // gone.
    doc.while_writing = [&] {
        in_temp = folder_entries(tmp.folder().path());
        beside = folder_entries(folder.path());
    };

    ASSERT_TRUE(doc.do_save());

    EXPECT_EQ(in_temp, std::vector<std::string>{});
    // The old file is still there under its own name while the new one is being made beside it.
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[0], "site.zk46");
    // Only the beginning is compared, because the name has a further part after the dot.
    EXPECT_EQ(beside[1].rfind("site.zk46.saving.", 0), 0u) << beside[1];
    EXPECT_EQ(expand(target).rfind("<ZK46>", 0), 0u);
    expect_no_leftovers();
}

TEST_F(SaveFlow, ReadOnlyFolderKeepsTheOldFile)
{
    const std::string locked = folder.file("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    const std::string in_locked = locked + "/site.zk46";
    put_file(in_locked, old_content);
    // Without write permission on the folder no new file can be made in it, even though the old
    // document lies there.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // The first answer stays in the locked folder and fails in the same way; the second one
    // cancels. That makes two messages and two dialogs.
    ui.answer_file_dialog(file_dialog_answer{locked + "/copy.zk46", 1});
    ui.answer_file_dialog(std::nullopt);
    doc.file_name = in_locked;

    bool saved = true;
    // Permissions are given back right after the save, before the skip below can leave the test,
    // so that the folder can be emptied again.
    const bool ran = test::run_without_file_override([&] { saved = doc.do_save(); });
    ::chmod(locked.c_str(), 0755);
    if (!ran)
        GTEST_SKIP() << "read-only folders stay writable here";

    EXPECT_FALSE(saved);
    EXPECT_EQ(file_content(in_locked), old_content);
    EXPECT_EQ(folder_entries(locked), std::vector<std::string>{"site.zk46"});
    EXPECT_TRUE(doc.modified);
    // The name tried through Save As must not stick after the failure.
    EXPECT_EQ(doc.file_name, in_locked);
    EXPECT_EQ(ui.message_texts(),
              (std::vector<std::string>{"Could not open " + in_locked + " for write\nPermission denied",
                                        "Could not open " + locked + "/copy.zk46 for write\nPermission denied"}));
    EXPECT_EQ(ui.file_dialogs.size(), 2u);
}

TEST_F(SaveFlow, DiagsSwitchTellsTheFileSize)
{
    // The first argument is the program's name, so the switch comes second.
    set_program_arguments(std::vector<std::string>{"zk46config", "/diags"});
    ASSERT_TRUE(doc.do_save());
    const std::string written = file_content(target);
    // The number told is the size of the finished file on disk.
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"File size " + std::to_string(written.size()) + " bytes"});
}

}  // namespace
}  // namespace zk46
