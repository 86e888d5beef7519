/*
 * Checks how the program finds its folders: the user's documents, the installed data, the
 * program's own folder and the data folder remembered in the settings. Rules about text are tested
 * with plain strings, the others with real folders below a temporary one. The DataFolder fixture
 * points HOME and XDG_CONFIG_HOME into such a folder and afterwards restores them, the umask and
 * the process-wide data folder, so that tests neither touch the user's real home nor affect each
 * other.
 */
#include "util/folders.h"
#include "build_info.h"
#include "platform/memory_settings.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace zk46 {
namespace {

TEST(Folders, DocumentsFolderFromTheUserDirsFile)
{
    struct Case {
        const char* name;
        std::string home;
        // The content of the user-dirs file itself, not its path; an empty text stands for a
        // missing file.
        std::string user_dirs;
        // Comes without a trailing slash. A value counts if it is absolute or starts with $HOME
        // and a slash, so "$HOMER/Docs" is not read as $HOME plus "R/Docs"; otherwise the default
        // below home holds. Without a home the result is empty, even if the file names an absolute
        // folder.
        std::string documents;
    };
    const Case cases[] = {
        {"no file", "/home/u", "", "/home/u/Documents"},
        {"home with a slash", "/home/u/", "", "/home/u/Documents"},
        {"under home", "/home/u", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
        {"absolute", "/home/u", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
        {"home itself", "/home/u", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u"},
        {"other entries and comments",
         "/home/u",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "#XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n  XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         "/home/u/Papers"},
        {"last one holds", "/home/u", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"", "/home/u/B"},
        {"escaped quote", "/home/u", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/home/u/My \"Docs\""},
        {"unterminated value is ignored", "/home/u", "XDG_DOCUMENTS_DIR=\"$HOME/Broken\n", "/home/u/Documents"},
        {"relative value is ignored", "/home/u", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "/home/u/Documents"},
        {"another variable is ignored", "/home/u", "XDG_DOCUMENTS_DIR=\"$HOMER/Docs\"\n", "/home/u/Documents"},
        {"no home", "", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documents_dir_from(c.home, c.user_dirs), c.documents);
    }
}

TEST(Folders, InstalledDataBesideTheProgramElseInTheBuildTree)
{
    test::temp_folder prefix;
    std::filesystem::create_directories(prefix.file("bin"));
    // Only bin exists so far, so the fallback is used. Once share/zk46config stands beside bin it
    // wins. Both results end in a slash, though the fallback was passed without one.
    EXPECT_EQ(installed_data_dir_for(prefix.file("bin/"), "/src/share/zk46config"), "/src/share/zk46config/");
    std::filesystem::create_directories(prefix.file("share/zk46config"));
    EXPECT_EQ(installed_data_dir_for(prefix.file("bin/"), "/src/share/zk46config"),
              prefix.file("share/zk46config/"));
}

TEST(Folders, ProgramFolderIsWhereThisProgramLives)
{
    const std::string& folder = app_dir();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The running test program is expected under the name test_util, so renaming its build target
    // breaks this check.
    EXPECT_TRUE(std::filesystem::exists(folder + "test_util"));
    // Run from the build tree, installed data is the source tree's share folder.
    EXPECT_EQ(installed_data_dir(), std::string(ZK46_BUILD_SHARE_DIR) + "/");
}

// A home folder of the test's own, with the variables that lead to it.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        keep("HOME", saved_home);
        keep("XDG_CONFIG_HOME", saved_config);
        // Everything to be restored is read before the first change below; read later, it would
        // bring back the test's own values.
        saved_data_dir = data_dir();
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        // umask returns the mask it replaces. With an empty mask, new folders get just the mode
        // the program asks for, so the mode checks do not depend on who runs the tests.
        saved_umask = ::umask(0);
    }
    void TearDown() override
    {
        ::umask(saved_umask);
        restore("HOME", saved_home);
        restore("XDG_CONFIG_HOME", saved_config);
        set_data_dir(saved_data_dir);
    }

    static void keep(const char* name, std::optional<std::string>& saved)
    {
        // getenv gives null for an unset variable; saved then stays without a value, which differs
        // from a variable set to an empty text.
        if (const char* value = std::getenv(name))
            saved = value;
    }
    static void restore(const char* name, const std::optional<std::string>& saved)
    {
        // A variable that was unset is removed again, since setting it to "" would leave it
        // present in the environment.
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

    test::temp_folder home;
    test::scripted_ui ui;
    memory_settings store;
    std::optional<std::string> saved_home;
    std::optional<std::string> saved_config;
    std::string saved_data_dir;
    // Only a start value: SetUp stores the real mask here before TearDown reads it.
    mode_t saved_umask = 022;
};

TEST_F(DataFolder, MadeInDocumentsAndNeverWorldWritable)
{
    // umask 0 would let a careless mkdir make a folder anyone can write to.
    const std::string folder = common_data_dir();
    EXPECT_EQ(folder, home.file("Documents/ZK46Config"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The temporary home starts empty, so both levels are newly made and both modes are checked.
    // 0755 lets the owner write and everyone else only read and enter.
    EXPECT_EQ(test::file_mode(folder), 0755u);
    EXPECT_EQ(test::file_mode(home.file("Documents")), 0755u);
    EXPECT_TRUE(ui.messages.empty());
    // A second start finds it.
    EXPECT_EQ(common_data_dir(), folder);
}

TEST_F(DataFolder, FollowsTheUserDirsFile)
{
    std::filesystem::create_directories(home.file("config"));
    // XDG_CONFIG_HOME points to this config folder, so the file is looked for here and not in
    // .config below home.
    test::put_file(home.file("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(common_data_dir(), home.file("Dokumente/ZK46Config"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Dokumente/ZK46Config")));
}

TEST_F(DataFolder, FolderThatCannotBeMadeIsReportedAndTheProgramGoesOn)
{
    // A plain file in place of the parent makes creating ZK46Config below it fail with "Not a
    // directory". Unlike missing write permission, this stops root as well.
    test::put_file(home.file("Documents"), "a file where the folder should be");
    // The path is returned although the folder could not be made, so the caller cannot take a
    // result as proof that the folder exists.
    EXPECT_EQ(common_data_dir(), home.file("Documents/ZK46Config"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Unable to make data dir");
    EXPECT_EQ(ui.messages[0].text, "Not a directory");
    EXPECT_EQ(ui.messages[0].icon, icon_information);
}

TEST_F(DataFolder, NoDocumentsFolderAtAllEndsTheProgram)
{
    try {
        (void)common_data_dir_in("");
        ADD_FAILURE() << "the program went on";
    } catch (const test::program_exit& e) {
        // Ending the program arrives here as an exception, so the test process lives on and can
        // check the exit code and the message.
        EXPECT_EQ(e.code, 1);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Common Documents Folder not found. Consult Ostervan");
    EXPECT_EQ(ui.messages[0].icon, icon_error);
}

TEST_F(DataFolder, SettingNamesTheFolderWhenItExists)
{
    std::filesystem::create_directories(home.file("Panels"));
    const std::string fallback = home.file("Documents/ZK46Config");
    struct Case {
        const char* name;
        // At most one of text and number is set. With neither, the key is not written at all; the
        // number stands for a setting of the wrong type.
        std::optional<std::string> text;
        std::optional<int> number;
        std::string chosen;
    };
    const Case cases[] = {
        {"not set", std::nullopt, std::nullopt, fallback},
        {"an existing folder", home.file("Panels"), std::nullopt, home.file("Panels")},
        {"a folder that is gone", home.file("Gone"), std::nullopt, fallback},
        {"empty", "", std::nullopt, fallback},
        {"a number", std::nullopt, 5, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each case, or a folder written by an earlier one would answer in the
        // "not set" case.
        memory_settings settings;
        if (c.text)
            settings.write_string(default_dir_key, *c.text);
        if (c.number)
            settings.write_int(default_dir_key, *c.number);
        EXPECT_EQ(choose_data_dir(settings), c.chosen);
    }
}

TEST_F(DataFolder, ChosenFolderIsRemembered)
{
    remember_data_dir(store, "/home/u/Panels");
    EXPECT_EQ(data_dir(), "/home/u/Panels");
    // The key is spelled out instead of using default_dir_key, so changing the constant, which
    // would orphan settings already stored, fails here.
    EXPECT_EQ(store.read_string("DefaultDir", ""), "/home/u/Panels");
}

}  // namespace
}  // namespace zk46
