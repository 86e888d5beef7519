// Saves under the ways real machines fail them: the program killed at any
// moment, and two programs saving one file at once.
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/file_users.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "util/app_flags.h"
#include "util/lzma_file.h"
#include "zk46db/config_archive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zk46 {
namespace {

using clock_type = std::chrono::steady_clock;

constexpr column_def line_columns[] = {
    {.name = "No", .type = ft_int, .flags = cf_key | 60000},
    {.name = "Text", .type = ft_string, .flags = 200},
};

// One kind of document file, in two versions that a save switches between.
class saved_kind {
public:
    // The tests hold each kind through a pointer to this base, so deleting it must reach the
    // derived document.
    virtual ~saved_kind() = default;
    // Version 0 or 1. The two must differ in what read_back() answers, as that is how a test tells
    // which save is on disk.
    virtual void set_version(int version) = 0;
    virtual Tgendb& document() = 0;
    // What the file holds, read whole; throws or answers "" when it is not a
    // whole file of this kind.
    virtual std::string read_back(const std::string& path) = 0;
};

// The panel's archive with a recording large enough that a save takes a
// while, its members stored or deflated.
class archive_kind final : public saved_kind {
public:
    explicit archive_kind(const std::string& path)
    {
        // A fixed seed gives the same recording, and so the same file name, in every run. Its 256
        // KiB hold 13 different byte values, so deflating has real work to do and still shrinks
        // it.
        std::mt19937 noise(46);
        std::string wave = "RIFF";
        wave.resize(std::size_t{1} << 18);
        for (std::size_t i = 4; i < wave.size(); ++i)
            wave[i] = static_cast<char>(noise() % 13);
        // The name is worked out from the contents, so it must be taken before the next line moves
        // them away.
        recording = audio_file_name(wave) + ".wav";
        store_audio(doc.audio, recording, std::make_shared<const audio_data>(std::move(wave)));
        doc.messages.set_cell_text(recording, Tzk46_messages_table::filename, 0);
        doc.type_name = "ZK46";
        doc.extension = ".zk46";
        doc.file_name = path;
    }
    void set_version(int version) override
    {
        doc.sys.set_cell_text(version == 0 ? "Harbour North" : "Harbour South", Tzk46sys_table::system_name, 0);
    }
    Tgendb& document() override { return doc; }
    std::string read_back(const std::string& path) override
    {
        // The recording is the same in both versions, so it is compared with the one in memory and
        // left out of the answer. The JSON alone tells the versions apart.
        config_archive_reader reader(path);
        std::string json = reader.read_config();
        std::vector<std::string> remarks;
        const auto audio = reader.read_audio({recording}, remarks);
        if (audio.size() != 1 || *audio[0].second != *find_audio(doc.audio, recording))
            return "";
        return json;
    }

private:
    Tzk46db doc;
    std::string recording;
};

// A text document compressed when saved.
class compressed_text_kind final : public saved_kind {
public:
    explicit compressed_text_kind(const std::string& path)
        : lines(doc.add<test::test_table>("Lines", line_columns, line_count))
    {
        doc.extension = ".zk46";
        doc.type_name = "ZK46";
        doc.file_name = path;
        // The product scatters the numbers, 0, 7919, 5831 for the first rows, so neighbouring
        // lines differ and the text does not compress to almost nothing.
        for (int row = 0; row < line_count; ++row) {
            lines.set_cell_value(row + 1, 0, row);
            lines.set_cell_text("line " + std::to_string(row * 7919 % 10007) + " of the document", 1, row);
        }
    }
    void set_version(int version) override { lines.set_cell_text(version == 0 ? "first" : "second", 1, 0); }
    Tgendb& document() override { return doc; }
    std::string read_back(const std::string& path) override
    {
        std::vector<char> packed;
        // The limit is 64 MiB, so a damaged or wrong file cannot make the read grow without end.
        read_whole_file(path, packed, std::size_t{64} << 20);
        std::vector<char> text;
        if (lzma_expand_bytes(packed, text) != 0)
            return "";
        return {text.begin(), text.end()};
    }

private:
    static constexpr int line_count = 6000;
    // Must stay ahead of lines: members are built in this order, and lines refers to a table that
    // doc creates.
    test::test_document doc;
    test::test_table& lines;
};

// The compress value goes into the global compress_files before make is called and the document
// saved.
struct Case {
    const char* name;
    bool compress;
    std::function<std::unique_ptr<saved_kind>(const std::string&)> make;
};

std::vector<Case> kinds()
{
    return {
        {"archive, stored", false, [](const std::string& p) { return std::make_unique<archive_kind>(p); }},
        {"archive, deflated", true, [](const std::string& p) { return std::make_unique<archive_kind>(p); }},
        {"compressed text", true, [](const std::string& p) { return std::make_unique<compressed_text_kind>(p); }},
    };
}

// Saves the versions in turn, for ever or count times; in a child process,
// which ends with the number of saves that failed.
[[noreturn]] void save_in_a_loop(saved_kind& kind, int first_version, int count)
{
    // An exit status keeps only eight bits, so 256 failures would read as 0; hence the cap at 100.
    // The child leaves by _exit, which runs no destructors, so it does not remove the temporary
    // folders that the parent is still using.
    int failed = 0;
    for (int i = 0; count < 0 || i < count; ++i) {
        kind.set_version((first_version + i) % 2);
        if (!kind.document().do_save())
            ++failed;
    }
    ::_exit(std::min(failed, 100));
}

// The child works on its own copy of the document, so its version changes never reach the
// parent's. The answer is -1 if no process could be started.
pid_t start_saver(saved_kind& kind, int first_version, int count)
{
    const pid_t child = ::fork();
    if (child == 0)
        save_in_a_loop(kind, first_version, count);
    return child;
}

// What the file holds, or a description of what was wrong with it.
std::string opened(saved_kind& kind, const std::string& path)
{
    // A failed read becomes text in parentheses. It matches no version, so callers count it as a
    // bad open and can still show what went wrong.
    try {
        const std::string content = kind.read_back(path);
        return content.empty() ? "(not whole)" : content;
    } catch (const std::exception& e) {
        return std::string("(") + e.what() + ")";
    }
}

class SaveUnderFailure : public ::testing::Test {
protected:
    // compress_files is shared by the whole program, so its value is put back even when a test
    // ends early on a failed assertion.
    void SetUp() override { saved_compress = compress_files; }
    void TearDown() override { compress_files = saved_compress; }

    // Saves both versions; answers their contents and how long a save takes.
    std::set<std::string> both_versions(saved_kind& kind, clock_type::duration& save_time)
    {
        // A set, so its size shows that both versions were read back and differ. Later reads are
        // judged by membership alone.
        std::set<std::string> contents;
        const auto start = clock_type::now();
        for (int version : {0, 1}) {
            kind.set_version(version);
            EXPECT_TRUE(kind.document().do_save());
            contents.insert(kind.read_back(target));
        }
        // The average for one version, with the reading back included, so it is somewhat longer
        // than a bare save. Version 1 is left on disk.
        save_time = (clock_type::now() - start) / 2;
        EXPECT_EQ(contents.size(), 2u);
        return contents;
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
    test::temp_dir_variable tmp;
    // Uses folder, and so must be declared after it.
    std::string target = folder.file("site.zk46");
    bool saved_compress = false;
};

TEST_F(SaveUnderFailure, KilledSavesLeaveTheOldOrTheNewFileWholeAndNothingElse)
{
    // Whichever comes first, the number of kills or the time, ends the loop for a kind, which
    // bounds the run on a slow machine.
    constexpr int max_kills = 110;
    constexpr auto time_per_kind = std::chrono::seconds(15);
    std::mt19937 random(4646);
    for (const Case& c : kinds()) {
        SCOPED_TRACE(c.name);
        compress_files = c.compress;
        const std::unique_ptr<saved_kind> kind = c.make(target);
        clock_type::duration save_time{};
        const std::set<std::string> versions = both_versions(*kind, save_time);
        // Kills land anywhere from before the first save to the second.
        const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(save_time * 2);
        // With a save time of 4 ms the delay is drawn from 0 to 8000 microseconds. The floor of
        // 1000 keeps a useful range when saves are very quick.
        std::uniform_int_distribution<long> delay(0, std::max<long>(longest.count(), 1000));

        int kills = 0;
        int bad_opens = 0;
        std::string first_bad;
        const auto end = clock_type::now() + time_per_kind;
        while (kills < max_kills && clock_type::now() < end) {
            const pid_t child = start_saver(*kind, kills % 2, -1);
            // Has to stop the test here: passing -1 on to kill would signal every process this
            // user may signal.
            ASSERT_GT(child, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            // Waiting makes sure the child is gone before the file is opened, so nothing is still
            // writing to it, and leaves no zombie behind.
            int status = 0;
            ::waitpid(child, &status, 0);
            ++kills;
            if (const std::string content = opened(*kind, target); !versions.contains(content)) {
                if (bad_opens++ == 0)
                    first_bad = content.substr(0, 200);
            }
        }
        // Guards against a pass that proves little because hardly any save was interrupted.
        EXPECT_GE(kills, 10);
        EXPECT_EQ(bad_opens, 0) << "of " << kills << " kills; first: " << first_bad;

        // The next save removes whatever the killed ones left.
        kind->set_version(0);
        // The parent was never killed and its document is intact, so this is an ordinary save that
        // also has to clear up after the others.
        ASSERT_TRUE(kind->document().do_save());
        EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"site.zk46"});
        EXPECT_EQ(test::folder_entries(tmp.folder().path()), std::vector<std::string>{});
        EXPECT_TRUE(versions.contains(opened(*kind, target)));
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    }
}

// What a save killed after it began writing leaves: its sibling, named as
// every save names it.
std::string killed_save_leftover(const std::string& target, const test::temp_folder& folder)
{
    // The end of the sibling's name differs from save to save, so it is found by comparing the
    // folder before and after.
    const std::vector<std::string> before = test::folder_entries(folder.path());
    test::run_in_killed_process([&] {
        // The process dies while this object is alive, so its destructor never gets the chance to
        // remove the unfinished file.
        file_replacement save(target);
        save.write(std::string_view("half a docu"));
        test::kill_this_process();
    });
    std::vector<std::string> left;
    for (const std::string& name : test::folder_entries(folder.path()))
        if (std::find(before.begin(), before.end(), name) == before.end())
            left.push_back(name);
    EXPECT_EQ(left.size(), 1u);
    return left.empty() ? "" : left.front();
}

TEST_F(SaveUnderFailure, ASaveRemovesWhatKilledSavesLeftAndNoFileOfTheUsers)
{
    const std::unique_ptr<saved_kind> kind = kinds().front().make(target);
    ASSERT_TRUE(kind->document().do_save());
    const std::string leftover = killed_save_leftover(target, folder);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    ASSERT_EQ(leftover.rfind("site.zk46.saving.", 0), 0u) << leftover;
    // Names a save's sibling might have but does not, another user's file of
    // a sibling's very form, and a copy the archive library made for an
    // older save.
    std::vector<std::string> users = {"site.zk46.saving", "site.zk46.saving.bak", "site.zk46.saving.notes.txt",
                                      "site.zk46.saving.Abc1234", "site.zk46.saving.Abc123456"};
    // The near misses include endings one character shorter and one longer than the eight of
    // "Other123", so a match on the prefix alone or on a looser length would delete a user's file.
    for (const std::string& name : users)
        test::put_file(folder.file(name), "the user's own");
    const std::string foreign = folder.file("site.zk46.saving.Other123");
    test::put_file(foreign, "another user's save");
    // Giving a file away needs privileges. Without them it would still belong to us and look like
    // one of our own leftovers, so it is taken out of the test.
    if (::chown(foreign.c_str(), test::other_user_id, test::other_user_id) == 0)
        users.push_back("site.zk46.saving.Other123");
    else
        ::unlink(foreign.c_str());
    // Deliberately not added to users: the save has to remove this one.
    test::put_file(folder.file("site.zk46.saving.k3x9qa"), "an older save's archive copy");

    kind->set_version(1);
    ASSERT_TRUE(kind->document().do_save());

    users.push_back("site.zk46");
    // Sorted for the comparison with the folder listing. The exact match shows both that the
    // leftovers went and that every user file stayed.
    std::sort(users.begin(), users.end());
    EXPECT_EQ(test::folder_entries(folder.path()), users);
}

TEST_F(SaveUnderFailure, TwoProgramsSavingOneFileNeverShowItEmptyAndBothSucceed)
{
    constexpr int saves_each = 20;
    for (const Case& c : kinds()) {
        SCOPED_TRACE(c.name);
        compress_files = c.compress;
        const std::unique_ptr<saved_kind> kind = c.make(target);
        clock_type::duration save_time{};
        const std::set<std::string> versions = both_versions(*kind, save_time);

        // The savers start on opposite versions, so the file keeps changing between the two while
        // they overlap.
        const pid_t savers[] = {start_saver(*kind, 0, saves_each), start_saver(*kind, 1, saves_each)};
        int opens = 0;
        int bad_opens = 0;
        std::string first_bad;
        std::vector<int> failed_saves;
        // Reads go on for as long as either saver runs, so they fall between and during the saves
        // of both.
        while (failed_saves.size() < 2) {
            if (const std::string content = opened(*kind, target); !versions.contains(content)) {
                if (bad_opens++ == 0)
                    first_bad = content.substr(0, 200);
            }
            ++opens;
            for (const pid_t saver : savers) {
                int status = 0;
                // Does not block, so reading continues. A saver already collected no longer
                // answers with its own id, so each is counted once. One that died from a signal is
                // entered as -1.
                if (::waitpid(saver, &status, WNOHANG) == saver)
                    failed_saves.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            }
        }
        EXPECT_EQ(failed_saves, (std::vector<int>{0, 0}));
        // Makes sure that the file was looked at often enough while the saves were going on.
        EXPECT_GT(opens, 10);
        EXPECT_EQ(bad_opens, 0) << "of " << opens << " opens; first: " << first_bad;
        // The last save to finish is the file, whole; nothing else is left.
        EXPECT_TRUE(versions.contains(opened(*kind, target)));
        EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"site.zk46"});
        EXPECT_EQ(test::folder_entries(tmp.folder().path()), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace zk46
