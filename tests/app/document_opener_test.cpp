/*
 * Tests how a file becomes an open document: its format is recognised from its content, compressed
 * text is expanded, the document is loaded, and a window is shown for it. The first fixture works
 * with small test document types, a scripted user interface and a host that records what it is
 * told, so tests can compare messages, windows and recent files exactly. The second fixture
 * registers the real panel type and feeds it damaged archives. Files are written to a temporary
 * folder, which is also the data folder. Site file lookup, the open dialog and the template menu
 * are covered as well.
 */
#include "app/document_opener.h"

#include "table/db_types.h"
#include "app/register_db_types.h"
#include "util/app_flags.h"
#include "zk46db/zk46db.h"
#include "util/results.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "util/lzma_file.h"
#include "platform/files.h"
#include "support/file_users.h"
#include "support/opener_fakes.h"
#include "support/packed_files.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "table/gendb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::file_exists;
using test::put_file;

// Builds the least that passes for an archive: a 4-byte signature, 40 bytes of filler, then an end
// record of 22 bytes with the comment behind it. With "ZK46" that makes 70 bytes. The length field
// is low byte first and its high byte is fixed at 0, so a comment must stay below 256 characters.
std::string zip_bytes(std::string_view comment)
{
    // Only the signature, the end record and the comment after it matter to recognition.
    const char comment_length[2] = {static_cast<char>(comment.size()), 0};
    // The lengths are given explicitly because comment_length has a zero byte in it and no
    // terminator.
    return std::string("PK\x03\x04", 4) + std::string(40, '\x01') + std::string("PK\x05\x06", 4) +
           std::string(16, '\0') + std::string(comment_length, 2) + std::string(comment);
}

std::string compressed(std::string_view text)
{
    std::vector<char> out;
    // EXPECT and not ASSERT, since the fatal form returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(lzma_compress_bytes(std::span<const char>(text.data(), text.size()), out), 0);
    return std::string(out.begin(), out.end());
}

// As streaming compressors write it: the size not stated.
std::string streamed(std::string_view text)
{
    // The preset fills in all the encoder settings; level 0 is the fastest one.
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 0);
    return test::alone_lzma_file(text, options);
}

std::string lines_then(int blank_lines, std::string_view last)
{
    std::string text;
    for (int i = 0; i < blank_lines; ++i)
        text += "nothing to see here\r\n";
    return text + std::string(last) + "\r\n";
}

class DocumentOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        results_clear();
        // Documents made from templates are named in the data folder, so pointing it at the
        // temporary folder lets the tests predict their full paths.
        set_data_dir(dir.path());
        // The number in these names runs on through the whole program. Restarting it makes NONAME1
        // the first name in every test, whatever ran before.
        restart_new_document_names();
        // The count of windows made is static and would otherwise carry over from the previous
        // test.
        test::fake_document_window::made = 0;
    }

    std::string write(std::string_view name, std::string_view content)
    {
        const std::string path = dir.file(name);
        put_file(path, content);
        return path;
    }

    // Declared first and so destroyed last: the types stay registered while the other members are
    // taken down.
    test::registered_test_types types;
    test::scripted_ui ui;
    test::temp_folder dir;
    test::recording_open_host host;
};

TEST_F(DocumentOpener, RecognisesEachKindOfFile)
{
    struct Case {
        std::string_view name;
        std::string content;
        int type_index;
        bool import;
        std::string_view error;
    };
    // Long enough to fill two scan pieces, so the marker behind it is met in a later piece of the
    // same line.
    const std::string long_line(format_scan_piece_chars * 2, 'x');
    // The archive cut before its end record loses its last 30 of 70 bytes, which leaves the
    // signature and 36 bytes of filler. Markers are matched in exact case anywhere in a line,
    // while header lines ignore case but must start the line and mean an import.
    const Case cases[] = {
        {"zip archive tagged ZK46", zip_bytes("ZK46"), 0, false, ""},
        {"zip archive with another comment", zip_bytes("ZK47"), -1, false, "Unrecognised file format"},
        {"zip archive cut short", std::string("PK\x03\x04", 4), -1, false, "damaged"},
        {"zip archive cut before its end record", zip_bytes("ZK47").substr(0, zip_bytes("ZK47").size() - 30), -1,
         false, "damaged"},
        {"marker on line 3", "first\r\nsecond\r\n<ZK46>\r\n", 0, false, ""},
        {"marker of the second type", "<GENDOC>\r\n", 1, false, ""},
        {"header line in another case", ";CREATED BY ZKCFG 1.2\r\nrest\r\n", 0, true, ""},
        {"second header line", "#Second Generic\r\n", 1, true, ""},
        {"header line not at the start", " ;Created by ZkCfg\r\n", -1, false, "Unrecognised file format"},
        {"marker in lower case", "zk46\r\n", -1, false, "Unrecognised file format"},
        {"marker on line 500", lines_then(max_format_scan_lines - 1, "ZK46"), 0, false, ""},
        {"marker on line 501", lines_then(max_format_scan_lines, "ZK46"), -1, false, "Unrecognised file format"},
        {"marker after a long line's pieces", long_line + "ZK46\r\n", 0, false, ""},
        {"empty file", "", -1, false, "Unrecognised file format"},
        {"compressed text with the marker", compressed("one\r\n<ZK46>\r\n</ZK46>\r\n"), 0, false, ""},
        {"compressed text with a header line", compressed(";created by zkcfg\r\n"), 0, true, ""},
        {"compressed text of a size not stated", streamed("one\r\n<ZK46>\r\n</ZK46>\r\n"), 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("file", c.content);
        const Tfile_format format = recognise_file_format(path);
        // The full message contains the path, which is not known when the table is written, so the
        // word in the table selects it here.
        if (c.error == "damaged")
            EXPECT_EQ(format.error, "The file " + path + " is damaged: the archive is incomplete or broken");
        else
            EXPECT_EQ(format.error, c.error);
        EXPECT_EQ(format.type_index, c.type_index);
        EXPECT_EQ(format.import, c.import);
        // A file that was expanded is loaded from its copy, whose path cannot be foretold. The
        // others must be loaded from where they are.
        if (c.error.empty() && !format.expanded) {
            EXPECT_EQ(format.load_path, path);
        }
    }
}

TEST_F(DocumentOpener, ExpandsACompressedFileIntoAPrivateCopyRemovedAfterwards)
{
    const test::temp_dir_variable tmp;
    const std::string text = "<ZK46>\r\n</ZK46>\r\n";
    const std::string path = write("packed.zk46", compressed(text));
    // Kept outside the inner block, so that the path can still be tested after the format object
    // is gone.
    std::string load_path;
    {
        // The format object owns the expanded copy. It must live as long as the copy is read, and
        // the end of this block is what removes it.
        const Tfile_format format = recognise_file_format(path);
        ASSERT_EQ(format.error, "");
        load_path = format.load_path;
        EXPECT_NE(load_path, path);
        EXPECT_EQ(test::file_content(load_path), text);
        // Readable and writable by the owner alone, since the text of a document may not be meant
        // for other users of the machine.
        EXPECT_EQ(std::filesystem::status(load_path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // No name in any folder: an open killed now leaves nothing behind.
        EXPECT_TRUE(std::filesystem::is_empty(tmp.folder().path()));
    }
    EXPECT_FALSE(file_exists(load_path));
}

TEST_F(DocumentOpener, CompressedFileLargerThanADocumentIsRefusedBeforeItIsExpanded)
{
    // The size stated in the header, or not stated (then the bound applies
    // to what the stream expands to).
    for (const auto pack : {compressed, streamed}) {
        const test::temp_dir_variable tmp;
        // The interface lasts for both rounds, so the messages of the first must go before those
        // of the second are compared.
        ui.messages.clear();
        // One byte more than a document may hold. Zeros pack very tightly, which keeps the file
        // itself small.
        const std::string path = write("bomb.zk46", pack(std::string(Tgendb::max_xml_bytes + 1, '\0')));
        // The packed file is under 1 MiB, so a refusal must come from the expanded size and not
        // from the size on disk.
        ASSERT_LT(test::file_content(path).size(), std::size_t{1} << 20);

        EXPECT_EQ(open_database_file(path, false, host), nullptr);

        EXPECT_EQ(ui.message_texts(),
                  std::vector<std::string>{"The file " + path + " expands to more than the 64 MB a document may hold"});
        // Nothing may be left of a partly expanded copy, which matters most when the size was not
        // stated and expanding had to begin.
        EXPECT_TRUE(std::filesystem::is_empty(tmp.folder().path()));
        EXPECT_TRUE(open_documents().empty());

        // A document of the limit itself is no bomb.
        const std::string largest = "<ZK46>\r\n" + std::string(Tgendb::max_xml_bytes - 8, ' ');
        // The first line takes 8 bytes and the spaces fill the rest, so the text has exactly the
        // permitted size and must still be accepted.
        EXPECT_EQ(recognise_file_format(write("largest.zk46", pack(largest))).error, "");
    }
}

TEST_F(DocumentOpener, ACompressedDocumentOfASizeNotStatedOpens)
{
    const std::string path = write("streamed.zk46", streamed(test::sites_text("ZK46", "Harbour")));
    Tgendb* db = open_database_file(path, false, host);
    ASSERT_NE(db, nullptr);
    // The text after << is evaluated only if the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(static_cast<test::xml_document*>(db)->sites.get_cell_text(1, 0), "Harbour");
}

TEST_F(DocumentOpener, OpeningRemovesWhatKilledSavesOfTheFileLeftAndNothingElse)
{
    const std::string path = write("Site.zk46", test::sites_text("ZK46", "Harbour"));
    // A save of the file killed while it wrote.
    test::run_in_killed_process([&] {
        // The process dies before the replacement is finished or its destructor runs, so the
        // partly written file stays beside the document.
        file_replacement save(path);
        save.write(std::string_view("half a document"));
        test::kill_this_process();
    });
    // Makes sure that the killed save did leave a file. Without it the test would pass with
    // nothing to clean up.
    ASSERT_EQ(test::folder_entries(dir.path()).size(), 2u);
    write("Site.zk46.saving.Ab3dE9", "an older save's archive copy");
    // Names close to a leftover that must survive: one belongs to another document, and the others
    // have no suffix or one of the wrong form. Deleting by the ".saving" part alone would remove
    // the user's files.
    const std::vector<std::string> kept = {"Other.zk46.saving.Ab3dE9xZ", "Site.zk46",
                                           "Site.zk46.saving",           "Site.zk46.saving.bak",
                                           "Site.zk46.saving.notes.txt", "Site.zk46.saving.x"};
    // The document itself is skipped, because overwriting it would leave nothing that can be
    // opened.
    for (const std::string& name : kept)
        if (name != "Site.zk46")
            write(name, "the user's own");

    ASSERT_NE(open_database_file(path, false, host), nullptr);

    // Comparing the whole folder shows both things at once: the two leftovers are gone and
    // everything else is still there.
    EXPECT_EQ(test::folder_entries(dir.path()), kept);
}

TEST_F(DocumentOpener, ReportsFilesItCannotRead)
{
    // Bytes 1 and 9 are 0, so this reads as a compressed file, but its
    // properties byte names no valid LZMA settings.
    std::string broken(32, '\0');
    // A properties byte can be at most 224, and this one is 255.
    broken[0] = static_cast<char>(0xff);
    const std::string broken_path = write("broken.zk46", broken);
    EXPECT_EQ(recognise_file_format(broken_path).error,
              "The file " + broken_path + " is damaged: its compressed data cannot be expanded (error " +
                  std::to_string(LZMA_OPTIONS_ERROR) + ")");

    // Half of the file keeps its header intact, so the settings are accepted and expanding fails
    // later, when the input runs out. That gives a different error code from the case above.
    std::string truncated = compressed(std::string(5000, 'z'));
    truncated.resize(truncated.size() / 2);
    const std::string cut_path = write("cut.zk46", truncated);
    EXPECT_EQ(recognise_file_format(cut_path).error,
              "The file " + cut_path + " is damaged: its compressed data cannot be expanded (error " +
                  std::to_string(LZMA_BUF_ERROR) + ")");

    const std::string missing = dir.file("missing.zk46");
    EXPECT_EQ(recognise_file_format(missing).error,
              "Could not open " + missing + " for reading: No such file or directory");
}

TEST_F(DocumentOpener, OpensADocumentInItsWindow)
{
    const std::string path = write("Site.zk46", test::sites_text("ZK46", "Harbour"));
    // The detour through "/./" must not reach the document: its file name is expected in the plain
    // form.
    Tgendb* db = open_database_file(dir.path() + "/./Site.zk46", false, host);
    ASSERT_NE(db, nullptr);
    // A cast to a reference throws if the document has another type, so the lines below cannot
    // work on a wrong object.
    auto& doc = dynamic_cast<test::xml_document&>(*db);
    EXPECT_EQ(doc.sites.get_cell_text(1, 0), "Harbour");
    EXPECT_EQ(doc.file_name, path);
    EXPECT_EQ(doc.extension, ".zk46");
    EXPECT_EQ(doc.template_extension, ".zk46t");
    EXPECT_EQ(doc.type_name, "ZK46");
    EXPECT_EQ(doc.panel_marker, "ZK46");
    // One entry means one load, and false means that it was not an import.
    EXPECT_EQ(doc.import_flags, std::vector<bool>{false});
    EXPECT_EQ(current_db, db);
    EXPECT_EQ(open_documents(), std::vector<Tgendb*>{db});
    ASSERT_EQ(host.shown.size(), 1U);
    EXPECT_EQ(host.shown[0], db->window);
    // The link is checked in both directions, from document to window and back.
    EXPECT_EQ(document_of_window(db->window), db);
    const auto& window = dynamic_cast<test::fake_document_window&>(*db->window);
    EXPECT_EQ(window.caption_updates, 1);
    EXPECT_EQ(window.back_history_clears, 1);
    EXPECT_EQ(host.recent, std::vector<std::string>{path});
    EXPECT_TRUE(ui.messages.empty());
    // The busy cursor is switched on once and off once, also checked below for loads that fail.
    EXPECT_EQ(ui.busy_cursor_changes, (std::vector<bool>{true, false}));
}

TEST_F(DocumentOpener, RefusesAFileAlreadyOpenUnderAnotherSpelling)
{
    // Two separate files whose names differ only in case. This needs a file system that tells them
    // apart.
    write("Site.zk46", test::sites_text("ZK46", "A"));
    write("site.zk46", test::sites_text("ZK46", "B"));
    std::filesystem::create_directory(dir.file("sub"));
    // A link has a different path but leads to the same file, so comparing path text alone would
    // not find it.
    std::filesystem::create_symlink(dir.file("Site.zk46"), dir.file("link.zk46"));
    ASSERT_NE(open_database_file(dir.file("Site.zk46"), false, host), nullptr);

    for (const std::string& spelling : {dir.file("sub/../Site.zk46"), dir.file("link.zk46")}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(open_database_file(spelling, false, host), nullptr);
    }
    EXPECT_EQ(ui.message_texts(), (std::vector<std::string>{"That file is already open", "That file is already open"}));
    // Still the first window: the refused attempts left none behind.
    EXPECT_EQ(test::fake_document_window::live, 1);

    // Names differing in case are different files here.
    EXPECT_NE(open_database_file(dir.file("site.zk46"), false, host), nullptr);
    EXPECT_EQ(open_documents().size(), 2U);
}

TEST_F(DocumentOpener, ReportsFilesOfNoKnownKindAndCreatesNothing)
{
    // Reading a pipe would wait for a writer that never comes.
    const std::string fifo = dir.file("pipe.zk46");
    // A real pipe, made with mkfifo. If the opener tried to read it the test would hang rather
    // than fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string_view name;
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"missing", dir.file("gone.zk46"),
         "Could not open " + dir.file("gone.zk46") + " for reading: No such file or directory"},
        {"folder", dir.path(), "Could not open " + dir.path() + " for reading: it is a folder"},
        {"pipe", fifo, "Could not open " + fifo + " for reading: it is not a file"},
        {"unrecognised", write("plain.txt", "just text\n"), "Unrecognised file format"},
        {"zip of no type", write("other.zip", zip_bytes("ABCD")), "Unrecognised file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the comparison below also proves that exactly one message
        // was shown.
        ui.messages.clear();
        EXPECT_EQ(open_database_file(c.file, false, host), nullptr);
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{c.error});
    }
    EXPECT_EQ(test::fake_document_window::live, 0);
    EXPECT_TRUE(host.recent.empty());
    // After all these failures the cursor must not be left busy.
    EXPECT_EQ(ui.busy_cursor_changes.back(), false);
}

TEST_F(DocumentOpener, AFailedLoadNeverMakesAWindowAndLeavesTheDocumentInFrontCurrent)
{
    const std::string path = write("bad.zk46", test::sites_text("ZK46", "x"));
    // Plays the document in front. It serves both as current and as terminal document, so a failed
    // load that disturbs either pointer is noticed.
    Tgendb* before = &default_db(0);
    current_db = before;
    terminal_db = before;

    // A load can fail in two ways. The first reports failure through its result and gives a null
    // document; the second, further down, throws.
    test::xml_document::load_result = false;
    EXPECT_EQ(open_database_file(path, false, host), nullptr);
    EXPECT_EQ(current_db, before);
    EXPECT_EQ(terminal_db, before);
    EXPECT_EQ(test::fake_document_window::made, 0);

    test::xml_document::load_result = true;
    test::xml_document::load_throws = true;
    // The exception is passed on to the caller, but only after the half-made document has been put
    // away, as the pointers show.
    EXPECT_THROW(open_database_file(path, false, host), std::runtime_error);
    EXPECT_EQ(current_db, before);
    EXPECT_EQ(terminal_db, before);
    terminal_db = nullptr;
    EXPECT_EQ(test::fake_document_window::made, 0);

    EXPECT_EQ(test::fake_document_window::live, 0);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(open_documents().empty());
    EXPECT_TRUE(host.recent.empty());
    // The path must not stay marked as open, or the user could not try the file again.
    EXPECT_FALSE(is_file_open(path));
    // Two pairs, one for each failure. The second shows that the cursor is restored when an
    // exception passes through.
    EXPECT_EQ(ui.busy_cursor_changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DocumentOpener, TemplatesOpenAsNumberedNewDocuments)
{
    const std::string template_path = write("normal.zk46t", test::sites_text("ZK46", "Template site"));
    // Opened twice on purpose. The file is not refused as already open, because each document
    // takes a new name and not the template's path.
    Tgendb* first = open_database_file(template_path, true, host);
    Tgendb* second = open_database_file(template_path, true, host);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->file_name, dir.path() + "/NONAME1");
    EXPECT_EQ(second->file_name, dir.path() + "/NONAME2");
    // The content still comes from the template, although the document does not carry its name.
    EXPECT_EQ(dynamic_cast<test::xml_document&>(*first).loaded_from, std::vector<std::string>{template_path});
    EXPECT_EQ(dynamic_cast<test::xml_document&>(*second).sites.get_cell_text(1, 0), "Template site");
    EXPECT_EQ(host.shown.size(), 2U);
    // A new document has no file of its own yet, so there is nothing to list as recent.
    EXPECT_TRUE(host.recent.empty());
}

TEST_F(DocumentOpener, AMissingTemplateStillGivesANewDocumentOfItsType)
{
    // The file does not exist, so its type can be told from the extension alone, which is matched
    // here in upper case.
    Tgendb* db = open_database_file(dir.file("Normal.GENT"), true, host);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->type_name, "GEN");
    EXPECT_EQ(db->file_name, dir.path() + "/NONAME1");
    // Nothing was loaded, so the document keeps what its factory gave it and the user is warned
    // about that.
    EXPECT_TRUE(dynamic_cast<test::xml_document&>(*db).loaded_from.empty());
    EXPECT_EQ(host.shown.size(), 1U);
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Could not open template file, initial data NOT correct"});

    // With an unknown extension there is no type to create, so this attempt gives no document and
    // no further window.
    EXPECT_EQ(open_database_file(dir.file("normal.unknown"), true, host), nullptr);
    EXPECT_EQ(host.shown.size(), 1U);
}

TEST_F(DocumentOpener, ATypeWithoutAWindowCannotOpen)
{
    // Type 1 stays registered and its files are still recognised, so the opener gets as far as
    // needing a window before it gives up.
    set_window_factory(1, nullptr);
    EXPECT_EQ(open_database_file(write("a.gen", "<GENDOC>\r\n</GENDOC>\r\n"), false, host), nullptr);
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"No window can show GEN documents"});
}

TEST(SiteFilePath, LooksInTheFolderOfTheNumberRange)
{
    struct Case {
        std::string_view name;
        std::string_view path;
        std::string_view expected;
    };
    // The first four characters and two x make the range folder, so QA1234 belongs in QA12xx. If
    // the given folder is itself a range, it is replaced by its sibling and keeps its capitals;
    // otherwise the range is added as a sub-folder. An extension in the name is kept, and a name
    // that is not Q, one character and four digits gives an empty path.
    const Case cases[] = {
        {"sibling range folder", "/Sites/QA56XX/QA1234", "/Sites/QA12XX/QA1234.zk46"},
        {"range sub-folder", "/Sites/QA1234.zk46", "/Sites/QA12xx/QA1234.zk46"},
        {"lower-case q and own extension", "/Sites/qb9876.cfg", "/Sites/qb98xx/qb9876.cfg"},
        {"range folder at the root", "/QA56xx/QA1234", "/QA12xx/QA1234.zk46"},
        {"folder that is no range", "/Sites/QA56XY/QA1234", "/Sites/QA56XY/QA12xx/QA1234.zk46"},
        {"just six characters", "/Sites/QZ0001", "/Sites/QZ00xx/QZ0001.zk46"},
        {"five characters", "/Sites/QA123", ""},
        {"letter among the digits", "/Sites/QA12B4", ""},
        {"not beginning with Q", "/Sites/PA1234", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(site_file_path(c.path, ".zk46"), c.expected);
    }
}

TEST_F(DocumentOpener, OpenDialogLooksForSiteDocumentsAndAsksAgainForNamesFoundNowhere)
{
    std::filesystem::create_directories(dir.file("QA12XX"));
    std::filesystem::create_directories(dir.file("QA56XX"));
    const std::string site = write("QA12XX/QA1234.zk46", "ZK46");
    // This name does not exist and has no site form, so the dialog must be shown again with the
    // second answer.
    ui.answer_file_dialog(file_dialog_answer{dir.file("nothing.zk46"), 1});
    // Names the right site in the wrong range folder. The lookup goes from QA56XX to its sibling
    // QA12XX, where the file was written.
    ui.answer_file_dialog(file_dialog_answer{dir.file("QA56XX/QA1234"), 1});
    std::string last_dir = "/start/";

    EXPECT_EQ(ask_open_path("ZK46 Files (*.zk46)|*.zk46", last_dir), site);
    // The remembered folder is where the file was found, not the one typed in the dialog.
    EXPECT_EQ(last_dir, dir.path() + "/QA12XX/");
    ASSERT_EQ(ui.file_dialogs.size(), 2U);
    EXPECT_EQ(ui.file_dialogs[0].title, "Open");
    EXPECT_EQ(ui.file_dialogs[0].initial_folder, "/start/");
    EXPECT_TRUE(ui.file_dialogs[0].allow_new_file);
    EXPECT_FALSE(ui.file_dialogs[0].save);
    // A name of no site form leaves nothing to start the next dialog from.
    EXPECT_EQ(ui.file_dialogs[1].path, "");

    // Both scripted answers are used up, so no file is chosen. The path comes back empty and the
    // remembered folder does not change.
    EXPECT_EQ(ask_open_path("", last_dir), "");
    EXPECT_EQ(last_dir, dir.path() + "/QA12XX/");
}

TEST_F(DocumentOpener, NewMenuListsTheTemplatesOfEachType)
{
    // A second folder, so that installed templates and those in the data folder can be told apart
    // in the menu.
    test::temp_folder installed;
    put_file(installed.file("site.zk46t"), "");
    put_file(installed.file("Normal.zk46t"), "");
    put_file(installed.file("readme.txt"), "");
    put_file(installed.file("blank.gent"), "");
    // An extension in capitals must be found too, and the item must keep the spelling of the file.
    write("mine.ZK46T", "");

    const Tnew_menu menu = new_menu_items(0, installed.path(), dir.path());
    ASSERT_EQ(menu.installed.size(), 2U);
    // The default template comes first, although it was created after the other one.
    EXPECT_EQ(menu.installed[0].caption, "Normal.zk46t");
    EXPECT_EQ(menu.installed[0].path, installed.file("Normal.zk46t"));
    EXPECT_TRUE(menu.installed[0].is_default);
    EXPECT_EQ(menu.installed[1].caption, "site.zk46t");
    EXPECT_FALSE(menu.installed[1].is_default);
    ASSERT_EQ(menu.in_data_folder.size(), 1U);
    EXPECT_EQ(menu.in_data_folder[0].path, dir.file("mine.ZK46T"));
    EXPECT_EQ(menu.in_data_folder[0].tag, 1);

    // The same folders seen from the other type: the templates of type 0 and the text file must
    // not appear.
    const Tnew_menu generic = new_menu_items(1, installed.path(), dir.path());
    ASSERT_EQ(generic.installed.size(), 1U);
    EXPECT_TRUE(generic.installed[0].is_default);
    EXPECT_TRUE(generic.in_data_folder.empty());

    // A folder that does not exist gives an empty list rather than an exception.
    EXPECT_TRUE(new_menu_items(0, dir.file("no such folder"), dir.path()).installed.empty());
    EXPECT_EQ(no_templates_caption(), "No pre-defined template(s) found. Re-install ZK46Config");
}

// The panel's own kind of document, opened as the program opens it.
class PanelArchiveOpener : public ::testing::Test {
protected:
    PanelArchiveOpener()
    {
        // Clears the registry first, so that the panel type gets index 0, for which the window
        // factory is set below.
        clear_db_types();
        register_db_types();
        set_window_factory(0, test::make_fake_document_window);
        set_data_dir(dir.path());
    }
    ~PanelArchiveOpener() override
    {
        // A global switch that saved_with_recordings changes, so it is put back for the tests that
        // follow.
        compress_files = false;
        // Documents still open are forgotten before their types are cleared, so none is left
        // registered when the next test begins.
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
        clear_db_types();
    }

    // A saved configuration whose messages name five recordings; answers the
    // file's bytes and the recordings' names.
    std::string saved_with_recordings(bool deflated, std::vector<std::string>& names)
    {
        // Decides whether the archive's members are deflated or stored as they are. The test below
        // needs the stored form to find a recording's bytes in the file.
        compress_files = deflated;
        Tzk46db doc;
        doc.type_name = "ZK46";
        doc.extension = ".zk46";
        doc.file_name = path;
        for (int row = 0; row < 5; ++row) {
            // Recordings of 4004 bytes, filled with '1' to '5' in turn. Their names are worked out
            // from the content, so different content is what keeps the five names apart.
            std::string wave = "RIFF" + std::string(4000, static_cast<char>('1' + row));
            // The name must be taken before the next line moves the bytes out of wave.
            names.push_back(audio_file_name(wave) + ".wav");
            store_audio(doc.audio, names.back(), std::make_shared<const audio_data>(std::move(wave)));
            doc.messages.set_cell_text(names.back(), Tzk46_messages_table::filename, row);
        }
        EXPECT_TRUE(doc.do_save());
        return test::file_content(path);
    }

    test::scripted_ui ui;
    test::temp_folder dir;
    test::recording_open_host host;
    // Initialised from dir and so declared after it, since members are built in the order of their
    // declaration.
    std::string path = dir.file("site.zk46");
};

TEST_F(PanelArchiveOpener, EveryRefusalOfTheArchiveIsTheOneBoxAndNoDocument)
{
    std::vector<std::string> names;
    std::string over_cap = saved_with_recordings(true, names);
    // Only the stated size changes, not the data. Five recordings of 60 MiB, 62914560 bytes each,
    // come to the 314572800 in the message; four would still be under the cap.
    for (const std::string& name : names)
        test::claim_member_size(over_cap, name, 60U << 20);
    // The helper appends to the list, so without this names[2] would still refer to the first
    // archive.
    names.clear();
    std::string bad_crc = saved_with_recordings(false, names);
    // The run of '3' belongs to the third recording, names[2]. Flipping the lowest bit in its
    // middle turns one '3' into a '2', so the length still fits and just the checksum does not.
    bad_crc[bad_crc.find(std::string(4000, '3')) + 2000] ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"recordings over the cap", over_cap,
         "The archive's recordings come to 314572800 bytes, more than the 268435456 bytes (256 MiB) a "
         "configuration may hold"},
        {"a recording's CRC", bad_crc, "Archive member " + names[2] + " could not be read: CRC error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        // Both archives were saved to this same path, so the bytes kept in memory are written back
        // for each case.
        test::put_file(path, c.bytes);
        // Declared outside the macro, so that the result can be tested after it.
        Tgendb* opened = nullptr;
        EXPECT_NO_THROW(opened = open_database_file(path, false, host));
        EXPECT_EQ(opened, nullptr);
        // Exactly one message is expected, with the reason from the archive reader under a fixed
        // first line.
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Can't open archive\n\n" + c.reason});
        EXPECT_TRUE(open_documents().empty());
        EXPECT_TRUE(host.shown.empty());
    }
}

}  // namespace
}  // namespace zk46
