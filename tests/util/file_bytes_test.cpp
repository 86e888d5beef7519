/*
 * Exercises reading and writing whole files, closing a C stream and showing system errors, using
 * real files in a temporary folder. Reading and writing each have a quiet form and a raising one:
 * a failure shows as an empty buffer or a false result, or as a file_error that names the path.
 * System messages go to a scripted user interface, which records them for the checks.
 */
#include "util/file_bytes.h"
#include "util/system_error.h"
#include "platform/files.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zk46 {
namespace {

TEST(ReadFileBytes, MissingOrEmptyFilesGiveNothingOrRaise)
{
    test::temp_folder folder;
    test::put_file(folder.file("empty"), "");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing file", folder.file("missing")},
        {"empty file", folder.file("empty")},
        {"a folder", folder.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old content in the buffer exposes a failed read that merely leaves it alone: it must end
        // up empty in both modes, even after the exception.
        vec<char> out = {'o', 'l', 'd'};
        read_file_bytes(c.path, out, false);
        EXPECT_TRUE(out.empty());

        out = {'o', 'l', 'd'};
        try {
            read_file_bytes(c.path, out, true);
            ADD_FAILURE() << "no exception";
        } catch (const file_error& e) {
            EXPECT_EQ(std::string(e.what()), "Error reading file " + c.path);
        }
        EXPECT_TRUE(out.empty());
    }
}

TEST(ReadFileBytes, ReadsTheWholeFileUnderItsLimit)
{
    test::temp_folder folder;
    const std::string path = folder.file("doc");
    // The explicit length 3 carries the zero byte into the string; without it the text would end
    // after "a".
    test::put_file(path, std::string("a\0b", 3));
    vec<char> out;
    read_file_bytes(path, out, true);
    EXPECT_EQ(out, (vec<char>{'a', '\0', 'b'}));
    // The file has 3 bytes, so a limit of 2 fails the read as a whole; the first two bytes are not
    // kept.
    read_file_bytes(path, out, false, 2);
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(read_file_bytes(path, out, true, 2), file_error);
}

TEST(WriteFile, ReportsByResultOrRaises)
{
    test::temp_folder folder;
    const std::string good = folder.file("out.bin");
    const std::string bad = folder.file("no folder/out.bin");
    EXPECT_TRUE(write_file(good, "abc", 3));
    EXPECT_EQ(test::file_content(good), "abc");
    EXPECT_FALSE(write_file(bad, "abc", 3));

    // The shorter content shows that the old file is replaced: overwriting "abc" in place would
    // leave "xyc".
    write_file_bytes(good, vec<char>{'x', 'y'});
    EXPECT_EQ(test::file_content(good), "xy");
    try {
        write_file_bytes(bad, vec<char>{'x'});
        ADD_FAILURE() << "no exception";
    } catch (const file_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error writing file " + bad);
    }
}

TEST(CloseFile, ClosesOnceAndForgets)
{
    test::temp_folder folder;
    std::FILE* file = std::fopen(folder.file("f").c_str(), "w");
    ASSERT_NE(file, nullptr);
    close_file(file);
    EXPECT_EQ(file, nullptr);
    // The first call set the pointer to null, so this one finds nothing to close. Calling fclose
    // twice on one stream would be undefined behaviour.
    close_file(file);
    EXPECT_EQ(file, nullptr);
}

TEST(SystemError, ShowsTheSystemTextWithTheCaption)
{
    test::scripted_ui ui;
    show_system_error(ENOENT, "Unable to open port");
    // show_last_error takes its code from errno, so no call that could change errno may come
    // between these two lines.
    errno = EACCES;
    show_last_error("Telnet");
    show_system_error(99999, "Odd");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "No such file or directory");
    EXPECT_EQ(ui.messages[0].caption, "Unable to open port");
    EXPECT_EQ(ui.messages[0].icon, icon_information);
    EXPECT_EQ(ui.messages[1].text, "Permission denied");
    EXPECT_EQ(ui.messages[1].caption, "Telnet");
    EXPECT_EQ(ui.messages[2].text, "Unknown error 99999");
}

}  // namespace
}  // namespace zk46
