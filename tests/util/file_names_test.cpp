/*
 * Checks path text helpers, the numbering of new documents, the parsing of file filters and the
 * dialogs that use them. The path helpers are tested on plain texts, with no such files needed.
 * New document names depend on the process-wide data folder and on a running counter. The dialogs
 * get their answers from a scripted user interface, which also records each request for the
 * checks.
 */
#include "util/file_names.h"
#include "util/folders.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

TEST(FileNames, PathHelpers)
{
    struct Case {
        const char* path;
        // Ends in exactly one slash: "/home/u/Data//" loses one, and the empty path becomes "/".
        const char* with_slash;
        // Loses all slashes at its end, except that the root stays "/" instead of becoming an
        // empty path.
        const char* stripped;
        // What stands before the last slash, so "/home/u/Data//" gives "/home/u/Data/". Directly
        // under the root it is "/", and a name without a slash gives an empty text.
        const char* folder;
        // The name after the last slash with each '&' doubled, because a single one would mark an
        // accelerator in a caption: "&&&" becomes six.
        const char* caption;
    };
    const Case cases[] = {
        {"/x/y.txt", "/x/y.txt/", "/x/y.txt", "/x", "y.txt"},
        {"/home/u/Data//", "/home/u/Data/", "/home/u/Data", "/home/u/Data/", ""},
        {"/y.txt", "/y.txt/", "/y.txt", "/", "y.txt"},
        {"/", "/", "/", "/", ""},
        {"", "/", "", "", ""},
        {"y.txt", "y.txt/", "y.txt", "", "y.txt"},
        {"/x/A&B.zk46", "/x/A&B.zk46/", "/x/A&B.zk46", "/x", "A&&B.zk46"},
        {"/x/&&&", "/x/&&&/", "/x/&&&", "/x", "&&&&&&"},
        {"/Ordner/\xc3\x84nderung.zk46", "/Ordner/\xc3\x84nderung.zk46/", "/Ordner/\xc3\x84nderung.zk46", "/Ordner",
         "\xc3\x84nderung.zk46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(with_trailing_slash(c.path), c.with_slash);
        EXPECT_EQ(strip_trailing_slashes(c.path), c.stripped);
        EXPECT_EQ(file_folder(c.path), c.folder);
        EXPECT_EQ(file_name_caption(c.path), c.caption);
    }
}

TEST(FileNames, ExtensionIsTheLastDotOfTheNamePart)
{
    struct Case {
        const char* path;
        // Includes the dot and keeps its case. A dot in a folder name does not count, so
        // "/x.d/site" has no extension, while ".hidden" is all extension.
        const char* extension;
    };
    const Case cases[] = {
        {"/x/site.zk46", ".zk46"},     {"/x/site.ZK46", ".ZK46"}, {"/x/site.tar.zk46t", ".zk46t"},
        {"/x.d/site", ""},             {"/x/site.", "."},         {"site.txt", ".txt"},
        {"/home/u/Data/NONAME1", ""},  {"", ""},                  {"/x/.hidden", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_extension(c.path), c.extension);
    }
}

TEST(FileNames, NewDocumentNamesCountUpInTheDataFolder)
{
    const std::string saved = data_dir();
    set_data_dir("/home/u/Data");
    const std::string first = next_new_document_name();
    const std::string second = next_new_document_name();
    // Another spelling of the same folder does not restart the count, and its two slashes become
    // one in the name.
    set_data_dir("/home/u/Data//");
    const std::string third = next_new_document_name();
    // Restored before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the folder changed for later tests.
    set_data_dir(saved);

    const std::string stem = "/home/u/Data/NONAME";
    ASSERT_EQ(first.rfind(stem, 0), 0u) << first;
    // Numbers start at 1 in each run; other tests of this program may have
    // taken some already.
    const int n = std::stoi(first.substr(stem.size()));
    EXPECT_GE(n, 1);
    EXPECT_EQ(second, stem + std::to_string(n + 1));
    EXPECT_EQ(third, stem + std::to_string(n + 2));
}

TEST(FileNames, FilterBecomesDialogEntries)
{
    struct Case {
        const char* name;
        std::string filter;
        // Entries are parted by ";;" and patterns by blanks. "*.*" becomes "*", since taken
        // literally it would miss names without a dot.
        std::string dialog_text;
    };
    const Case cases[] = {
        {"every file", "All Files (*.*)|*.*", "All Files (*)"},
        {"several patterns",
         "All ZK46Config Files (*.zk46;*.zk46t)|*.zk46;*.zk46t|ZK46 (*.zk46)|*.zk46",
         "All ZK46Config Files (*.zk46 *.zk46t);;ZK46 (*.zk46)"},
        {"name without a pattern note", "PDF files|*.pdf", "PDF files (*.pdf)"},
        {"parentheses that are no patterns stay", "Notes (old)|*.txt", "Notes (old) (*.txt)"},
        {"name without pattern lists nothing", "PDF files (*.pdf)|*.pdf|Broken", "PDF files (*.pdf)"},
        {"none", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialog_filter_text(parse_file_filter(c.filter)), c.dialog_text);
    }
    // Parsing cuts the pattern note from the name, and dialog_filter_text writes one anew from the
    // patterns. That is why "PDF files" gains a note, while "(old)", which is no pattern, stays in
    // the name.
    const std::vector<file_filter> one = parse_file_filter("All Files (*.*)|*.*");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "All Files");
    EXPECT_EQ(one[0].patterns, std::vector<std::string>{"*"});
}

TEST(FileDialog, AsksTheUserInterfaceAndReturnsTheChoice)
{
    test::scripted_ui ui;
    // The answer has to be waiting before file_dialog asks, as the call returns with it at once.
    ui.answer_file_dialog(file_dialog_answer{"/home/u/new.pdf", 1});
    std::string path = "/home/u/doc.pdf";
    int filter_index = 0;
    // The path goes in as the proposal and comes out as the choice; the recorded request still
    // holds the proposal.
    EXPECT_TRUE(file_dialog(path, "PDF files (*.pdf)|*.pdf", "pdf", "", "/home/u", true, &filter_index));
    EXPECT_EQ(path, "/home/u/new.pdf");
    EXPECT_EQ(filter_index, 1);

    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    const file_dialog_request& asked = ui.file_dialogs[0];
    EXPECT_EQ(asked.title, "Save As");
    EXPECT_EQ(asked.path, "/home/u/doc.pdf");
    EXPECT_EQ(asked.default_extension, "pdf");
    EXPECT_EQ(asked.initial_folder, "/home/u");
    EXPECT_TRUE(asked.save);
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].patterns, std::vector<std::string>{"*.pdf"});
}

TEST(FileDialog, CancelLeavesThePathAlone)
{
    test::scripted_ui ui;
    std::string path = "/home/u/doc.zk46";
    int filter_index = 7;
    // With no answer queued, the scripted interface acts as if the user had cancelled. The start
    // value 7 would show a write to the index.
    EXPECT_FALSE(file_dialog(path, "", "", "", "", false, &filter_index, true));
    EXPECT_EQ(path, "/home/u/doc.zk46");
    EXPECT_EQ(filter_index, 7);
    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    // An empty title is replaced by one that suits the mode: "Open" here, "Save As" when saving.
    EXPECT_EQ(ui.file_dialogs[0].title, "Open");
    EXPECT_TRUE(ui.file_dialogs[0].allow_new_file);
    EXPECT_TRUE(ui.file_dialogs[0].filters.empty());
}

TEST(FileDialog, OpenDoesNotReportAFilterIndex)
{
    test::scripted_ui ui;
    ui.answer_file_dialog(file_dialog_answer{"/a/b.zk46", 2});
    std::string path;
    int filter_index = 0;
    EXPECT_TRUE(file_dialog(path, "A|*.a|B|*.zk46", "", "File to send", "", false, &filter_index));
    EXPECT_EQ(path, "/a/b.zk46");
    // The answer names filter 2, but the caller's index is written only when saving.
    EXPECT_EQ(filter_index, 0);
    EXPECT_EQ(ui.file_dialogs[0].title, "File to send");
}

TEST(BrowseForFolder, GivesTheChosenFolderOrNothing)
{
    test::scripted_ui ui;
    ui.answer_folder("/home/u/Panels");
    EXPECT_EQ(browse_for_folder("Select folder for data files", "/home/u"), "/home/u/Panels");
    // The one queued answer is used up, so this call counts as cancelled and gives an empty text;
    // its request is still recorded.
    EXPECT_EQ(browse_for_folder("Select folder for data files", "/home/u"), "");
    ASSERT_EQ(ui.folder_dialogs.size(), 2u);
    EXPECT_EQ(ui.folder_dialogs[0].first, "Select folder for data files");
    EXPECT_EQ(ui.folder_dialogs[0].second, "/home/u");
}

}  // namespace
}  // namespace zk46
