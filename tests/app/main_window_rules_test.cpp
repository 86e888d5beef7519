/*
 * Checks the recent files list, the version texts and the reading of the system's name. The list
 * has six places, and an empty string marks a free one. Adding a path changes the list in place,
 * while loading and saving map each place to a numbered settings key, so free places in the middle
 * survive the round trip.
 */
#include "app/recent_files.h"
#include "util/version_info.h"
#include "platform/memory_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

// Fills the list from the front and leaves the remaining places free. The index is not checked, so
// pass no more than six paths.
Trecent_files files(std::initializer_list<const char*> paths)
{
    Trecent_files result;
    std::size_t i = 0;
    for (const char* p : paths)
        result[i++] = p;
    return result;
}

TEST(RecentFiles, AddMovesOrDrops)
{
    struct Case {
        const char* name;
        Trecent_files before;
        const char* added;
        Trecent_files after;
    };
    // Adding "/f" gives the same list whether the sixth entry is found and moved or is dropped and
    // then added anew, so a search may stop at the fifth.
    const Case cases[] = {
        {"known path moves to the top", files({"/a", "/b", "/c", "/d", "/e", "/f"}), "/c",
         files({"/c", "/a", "/b", "/d", "/e", "/f"})},
        {"new path drops the sixth", files({"/a", "/b", "/c", "/d", "/e", "/f"}), "/g",
         files({"/g", "/a", "/b", "/c", "/d", "/e"})},
        {"sixth entry is not searched", files({"/a", "/b", "/c", "/d", "/e", "/f"}), "/f",
         files({"/f", "/a", "/b", "/c", "/d", "/e"})},
        {"case matters on Linux", files({"/a/x.zk46"}), "/A/X.zk46", files({"/A/X.zk46", "/a/x.zk46"})},
        {"empty path changes nothing", files({"/a"}), "", files({"/a"})},
        {"first free entries", files({}), "/a", files({"/a"})},
        {"already first", files({"/a", "/b"}), "/a", files({"/a", "/b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trecent_files list = c.before;
        add_recent_file(list, c.added);
        EXPECT_EQ(list, c.after);
    }
}

TEST(RecentFiles, SettingsRoundTripKeepsFreeEntries)
{
    memory_settings settings;
    settings.write_string("File1", "/data/x.zk46");
    settings.write_string("File3", "/data/y.zk46");
    settings.write_int("File4", 7);  // a number where a path belongs reads as free
    const Trecent_files loaded = load_recent_files(settings);
    EXPECT_EQ(loaded, files({"/data/x.zk46", "", "/data/y.zk46", "", "", ""}));
    // Saving writes the free places too: the old File3 path must be overwritten, or it would
    // return at the next load. The "?" default tells a stored empty text from a missing key.
    save_recent_files(settings, files({"/n"}));
    EXPECT_EQ(settings.read_string("File1", "?"), "/n");
    EXPECT_EQ(settings.read_string("File3", "?"), "");
}

TEST(VersionInfo, OsReleaseName)
{
    // PRETTY_NAME wins over NAME. Without it, NAME and VERSION are joined by a space, with either
    // kind of quote removed. The last case shows that a longer key with the same beginning does
    // not match.
    EXPECT_EQ(os_release_name("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(os_release_name("NAME=Fedora\nVERSION='40'\n"), "Fedora 40");
    EXPECT_EQ(os_release_name("ID=x\n"), "");
    EXPECT_EQ(os_release_name("PRETTY_NAME_X=\"no\"\n"), "");
}

TEST(VersionInfo, TextsOfThisProgram)
{
    load_version_texts();
    EXPECT_EQ(program_version.substr(0, program_version.find('.')), "0");
    EXPECT_EQ(std::count(program_version.begin(), program_version.end(), '.'), 3);
    // The dated text is the version, five spaces, then more text. The size check proves that
    // something follows the spaces.
    EXPECT_EQ(program_version_date.substr(0, program_version.size() + 5), program_version + "     ");
    EXPECT_GT(program_version_date.size(), program_version.size() + 5);
    EXPECT_EQ(file_date_text("/no/such/file"), "Can't get date of file /no/such/file");
}

}  // namespace
}  // namespace zk46
