/*
 * Checks on a real file system how whole files are read and replaced, mostly in a temporary folder
 * made for the test. A save writes into a sibling named after the target plus ".saving." and a
 * suffix, then commits by renaming it over the target; without a commit the sibling goes when its
 * object is destroyed. Contents, modes, inodes and folder listings therefore show whether a save
 * took place in full or left the old file alone. The reading tests check size limits and that a
 * failed read empties the buffer. The last tests point TMPDIR at a folder of their own to check
 * private temporary files and folders.
 */
#include "platform/files.h"
#include "support/file_users.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace zk46 {
namespace {

using test::file_content;
using test::file_exists;
using test::file_mode;
using test::put_file;

// Borrows the characters without copying them, so the text has to outlive the span. The length
// comes from the view, which keeps zero bytes inside the text.
std::span<const char> bytes_of(std::string_view text)
{
    return {text.data(), text.size()};
}

// Follows symbolic links. A failed call marks the test as failed but still returns, so the
// caller's own checks run as well.
struct stat stat_of(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t current_umask()
{
    // The mask can only be read by setting another one, so it is zero for a moment and put back at
    // once. A file created by another thread in between would get its mode unmasked.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What a caller sees when a write fails: the program's text and a reason.
template <class F>
file_error caught_file_error(F&& action)
{
    // Only file_error is caught; another exception passes through to the test framework. When
    // nothing is thrown the test is marked as failed and an empty error is returned, so the caller
    // needs no special case.
    try {
        action();
    } catch (const file_error& e) {
        return e;
    }
    ADD_FAILURE() << "no file_error";
    return file_error("", "", 0);
}

TEST(WriteWholeFile, CreatesNewFileWithTheUsualMode)
{
    test::temp_folder folder;
    const std::string target = folder.file("new.zk46");
    // The explicit length of 7 keeps the zero byte and what follows it; without it the text would
    // end after "abc".
    write_whole_file(target, bytes_of(std::string_view("abc\0def", 7)));
    EXPECT_EQ(file_content(target), std::string("abc\0def", 7));
    // With a mask of 022, for example, 0666 becomes 0644.
    EXPECT_EQ(file_mode(target), 0666u & ~current_umask());
    // A single entry in the listing also shows that the sibling is gone after the commit.
    EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"new.zk46"});
}

TEST(WriteWholeFile, ReplacesExistingFileKeepingItsMode)
{
    test::temp_folder folder;
    const std::string target = folder.file("doc.zk46");
    // Longer than the new content, so a write that did not shorten the file would leave a visible
    // tail.
    put_file(target, "old content that is longer");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Taken before the save, because afterwards the same name leads to a different inode.
    const ino_t old_inode = stat_of(target).st_ino;

    write_whole_file(target, bytes_of("new"));

    EXPECT_EQ(file_content(target), "new");
    EXPECT_EQ(file_mode(target), 0640u);
    // Replaced by a rename, never rewritten in place.
    EXPECT_NE(stat_of(target).st_ino, old_inode);
    EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"doc.zk46"});
}

TEST(WriteWholeFile, WritesAnEmptyFile)
{
    test::temp_folder folder;
    const std::string target = folder.file("empty");
    put_file(target, "something");
    // The braces make a span of size zero with a null data pointer. The target must still be
    // replaced by an empty file, not left as it was.
    write_whole_file(target, {});
    EXPECT_EQ(file_content(target), "");
}

TEST(WriteWholeFile, FollowsSymbolicLinksAndKeepsThem)
{
    struct Case {
        const char* name;
        const char* link_text;  // what the link holds; "@" stands for the folder
        const char* real_file;  // the file that must receive the content
    };
    const Case cases[] = {
        {"relative link", "real.txt", "real.txt"},
        {"absolute link", "@/real.txt", "real.txt"},
        {"link into a sub-folder", "sub/inner.txt", "sub/inner.txt"},
        {"dangling link makes the file it names", "sub/missing.txt", "sub/missing.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::temp_folder folder;
        // The dangling link needs this folder too: only the last part of its path may be missing,
        // since a save does not make folders.
        std::filesystem::create_directory(folder.file("sub"));
        put_file(folder.file("real.txt"), "old");
        put_file(folder.file("sub/inner.txt"), "old");
        std::string link_text = c.link_text;
        // "@/real.txt" turns into the folder's path followed by "/real.txt", because the folder's
        // name is known only while the test runs.
        if (link_text.starts_with('@'))
            link_text = folder.path() + link_text.substr(1);
        const std::string link = folder.file("link.zk46");
        // A link may hold a path that does not exist. Relative text counts from the folder the
        // link is in, not from the working directory, so the save has to resolve it that way.
        ASSERT_EQ(::symlink(link_text.c_str(), link.c_str()), 0);

        write_whole_file(link, bytes_of("new"));

        // A rename onto the link's own name would replace the link by a regular file; the save has
        // to rename onto the file it leads to.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(file_content(folder.file(c.real_file)), "new");
        EXPECT_FALSE(file_exists(folder.file(c.real_file) + ".saving"));
        EXPECT_FALSE(file_exists(link + ".saving"));
    }
}

TEST(WriteWholeFile, ChainOfLinksReachesTheFile)
{
    test::temp_folder folder;
    put_file(folder.file("real"), "old");
    ASSERT_EQ(::symlink("real", folder.file("b").c_str()), 0);
    // The chain is a, b, real. A save that followed one step only would put a regular file in the
    // place of b, which the last check would notice.
    ASSERT_EQ(::symlink("b", folder.file("a").c_str()), 0);
    write_whole_file(folder.file("a"), bytes_of("new"));
    EXPECT_EQ(file_content(folder.file("real")), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("b")));
}

TEST(WriteWholeFile, RefusesTargetsItCannotReplace)
{
    test::temp_folder folder;
    std::filesystem::create_directory(folder.file("a folder"));
    // A link that names itself never resolves, so following links has to end in an error and not
    // in an endless loop.
    ASSERT_EQ(::symlink("loop", folder.file("loop").c_str()), 0);
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"missing folder", folder.file("no such folder/doc.zk46")},
        {"a folder", folder.file("a folder")},
        {"a link to itself", folder.file("loop")},
        {"empty name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const file_error e = caught_file_error([&] { write_whole_file(c.target, bytes_of("x")); });
        // The message carries the path as the caller gave it, even when it is empty, and not a
        // resolved path or the sibling's name.
        EXPECT_EQ(std::string(e.what()), "Error writing file " + c.target);
        EXPECT_FALSE(e.reason().empty());
    }
    // The refused save must not have removed the folder or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("a folder")));
    EXPECT_FALSE(file_exists(folder.file("a folder.saving")));
}

TEST(WriteWholeFile, FailedWriteLeavesTargetAndNoSibling)
{
    test::temp_folder folder;
    const std::string target = folder.file("doc.zk46");
    put_file(target, "precious");
    const std::string big(64 * 1024, 'x');
    // Declared outside the block so that the error outlives the limit, which has to be lifted
    // before the checks run.
    file_error e("", "", 0);
    {
        // The content has 65536 bytes and the limit is 1024, so the failure comes while the
        // sibling is being written, before any rename could touch the target.
        const test::file_size_limit limit(1024);
        e = caught_file_error([&] { write_whole_file(target, bytes_of(big)); });
    }
    EXPECT_EQ(std::string(e.what()), "Error writing file " + target);
    EXPECT_EQ(e.error_number(), EFBIG);
    EXPECT_EQ(e.reason(), "File too large");
    EXPECT_EQ(file_content(target), "precious");
    EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"doc.zk46"});
}

// Each case replaces doc.zk46 in a folder of its own.
class FileReplacement : public ::testing::Test {
protected:
    // Declared before target, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    test::temp_folder folder;
    const std::string target = folder.file("doc.zk46");
};

TEST_F(FileReplacement, AbandonedReplacementRemovesItsSibling)
{
    put_file(target, "precious");
    try {
        // Lives inside the try block, so the exception destroys it before the handler is entered.
        // With no commit made, its destructor has to delete the sibling.
        file_replacement replacement(target);
        replacement.write(bytes_of("half a docu"));
        EXPECT_TRUE(file_exists(replacement.sibling_path()));
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(file_content(target), "precious");
    EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"doc.zk46"});
}

TEST_F(FileReplacement, SiblingIsPrivateUniqueAndLockedUntilCommit)
{
    put_file(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    file_replacement replacement(target);
    // A second save of the same target may begin while the first is open, which is why the
    // siblings need different names.
    file_replacement other(target);
    const std::string& sibling = replacement.sibling_path();
    // rfind with start 0 matches at the beginning only, so this asks whether the name starts with
    // the prefix. The next check makes sure that a suffix follows it.
    EXPECT_EQ(sibling.rfind(target + ".saving.", 0), 0u) << sibling;
    EXPECT_GT(sibling.size(), (target + ".saving.").size());
    EXPECT_NE(other.sibling_path(), sibling);
    // While it is being written the sibling is readable by its owner alone; the target's 0644 is
    // given to it by the time the commit is done.
    EXPECT_EQ(file_mode(sibling), 0600u);
    // Opening the file again gives a separate open file description. flock treats it as a
    // different holder, so the lock conflicts even within one process.
    const int probe = ::open(sibling.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    // LOCK_NB makes the attempt fail at once; without it the test would wait for a lock that its
    // own process holds.
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "a living save holds its sibling";
    ::close(probe);
    replacement.write(bytes_of("new"));
    replacement.commit();
    EXPECT_EQ(file_mode(target), 0644u);
}

TEST_F(FileReplacement, OnlySiblingsThatKilledSavesLeftGo)
{
    put_file(target, "old");
    // A save still writing; what killed saves left (ours, the archive
    // library's copy of an older save's); and names that are not siblings of
    // this document, the user's own files among them.
    const file_replacement living(target);
    // Both suffixes consist of letters and digits only, eight in the first and six in the second.
    // Nobody holds a lock on these files, unlike on the living save's sibling.
    const std::vector<std::string> abandoned = {"doc.zk46.saving.Ab3dE9xZ", "doc.zk46.saving.k3x9qa"};
    for (const std::string& name : abandoned)
        put_file(folder.file(name), "left by a killed save");
    // Near misses of the abandoned form. Ab3dE9x has seven characters and Ab3dE9xZ0 has nine,
    // another contains a dash, and the last one carries a second suffix after a valid first. The
    // target itself is in the list because the listing will contain it.
    std::vector<std::string> kept = {"doc.zk46",
                                     "other.zk46.saving.Ab3dE9xZ",
                                     "doc.zk46.savings",
                                     "doc.zk46.saving",
                                     "doc.zk46.saving.",
                                     "doc.zk46.saving.bak",
                                     "doc.zk46.saving.notes.txt",
                                     "doc.zk46.saving.x",
                                     "doc.zk46.saving.Ab3dE9x",
                                     "doc.zk46.saving.Ab3dE9xZ0",
                                     "doc.zk46.saving.Ab3d-9xZ",
                                     "doc.zk46.saving.Ab3dE9xZ.k3x9qa"};
    for (const std::string& name : kept)
        if (name != "doc.zk46")
            put_file(folder.file(name), "not a sibling");
    // The name has the right form, but it belongs to a folder, and only files are cleared away.
    std::filesystem::create_directory(folder.file("doc.zk46.saving.Folder01"));
    kept.push_back("doc.zk46.saving.Folder01");
    // Another user's, of the very form: not this user's to remove.
    const std::string foreign = "doc.zk46.saving.Other123";
    put_file(folder.file(foreign), "someone else's save");
    // Giving a file away needs privileges. When that fails the file still belongs to this user and
    // would rightly be cleared away as abandoned, so it is removed here and the case is dropped.
    if (::chown(folder.file(foreign).c_str(), test::other_user_id, test::other_user_id) == 0)
        kept.push_back(foreign);
    else
        std::filesystem::remove(folder.file(foreign));

    // An ordinary save does the clearing; no separate call is needed.
    write_whole_file(target, bytes_of("new"));

    // Cuts the folder's path and the slash after it, leaving the bare name that the listing shows.
    kept.push_back(living.sibling_path().substr(folder.path().size() + 1));
    // Vectors are compared element by element, so the expected names have to be in the listing's
    // sorted order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(test::folder_entries(folder.path()), kept);
    EXPECT_EQ(file_content(target), "new");
}

TEST_F(FileReplacement, CommitPutsInPlaceWhatItsDescriptorWrote)
{
    // Another program that puts a file of its own under the sibling's name
    // does not get it committed as the document.
    put_file(target, "precious");
    file_replacement replacement(target);
    replacement.write(bytes_of("new"));
    const std::string elsewhere = folder.file("intruder");
    put_file(elsewhere, "not what this save wrote");
    // The sibling's name now leads to the other file, while the replacement's descriptor still
    // refers to the one it wrote, which has no name left. Renaming by name alone would commit the
    // wrong content.
    ASSERT_EQ(::rename(elsewhere.c_str(), replacement.sibling_path().c_str()), 0);
    const file_error e = caught_file_error([&] { replacement.commit(); });
    EXPECT_EQ(std::string(e.what()), "Error writing file " + target);
    EXPECT_EQ(file_content(target), "precious");
}

TEST_F(FileReplacement, TargetTheUserMayNotWriteIsRefused)
{
    // Who carries out the save: this process as it is, or one of two helpers that change its
    // rights for the call. A helper returns false when it cannot do so, and the case is then
    // skipped.
    enum class runner { as_started, without_file_override, other_user };
    struct Case {
        const char* name;
        runner run;
        unsigned mode;
    };
    // The owner's bits decide for the owner: 0466 lets group and others write but gives the owner
    // read only, so it counts as read-only. In the last case the owner could write under 0644, but
    // the save runs as somebody else.
    const Case cases[] = {
        {"own read-only file", runner::without_file_override, 0444},
        // The administrator may write anything, but the owner's mark holds.
        {"read-only file, whoever runs the program", runner::as_started, 0444},
        {"file only its group and others may write", runner::as_started, 0466},
        {"another user's file in a world-writable folder", runner::other_user, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::temp_folder place;
        // Any user may create and rename files in this folder, so a rename would succeed. Only a
        // check of the file's own permissions can refuse the save.
        ASSERT_EQ(::chmod(place.path().c_str(), 0777), 0);
        const std::string file = place.file("doc.zk46");
        put_file(file, "precious");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        file_error e("", "", 0);
        // Stores the error through a reference, because the helpers report only whether they could
        // run it.
        const auto save = [&] { e = caught_file_error([&] { write_whole_file(file, bytes_of("new")); }); };
        bool ran = true;
        switch (c.run) {
        case runner::as_started:
            save();
            break;
        case runner::without_file_override:
            ran = test::run_without_file_override(save);
            break;
        case runner::other_user:
            ran = test::run_as_other_user(save);
            break;
        }
        if (!ran) {
            std::cout << "[  SKIPPED ] " << c.name << ": this test cannot act as another user\n";
            continue;
        }
        EXPECT_EQ(std::string(e.what()), "Error writing file " + file);
        EXPECT_EQ(e.reason(), "The file is read-only");
        EXPECT_EQ(file_content(file), "precious");
        EXPECT_EQ(file_mode(file), c.mode);
        // A replacement made by the other user would belong to that user, so an unchanged owner is
        // further proof that no rename took place.
        EXPECT_EQ(stat_of(file).st_uid, ::geteuid());
        EXPECT_EQ(test::folder_entries(place.path()), std::vector<std::string>{"doc.zk46"});
    }
}

TEST_F(FileReplacement, ReplacedFileKeepsItsOwnerAndGroup)
{
    put_file(target, "old");
    const unsigned other = test::other_user_id;
    if (::chown(target.c_str(), other, other) != 0)
        GTEST_SKIP() << "only the administrator can give a file to another user";
    // Set after chown, which can clear the set-user-ID and set-group-ID bits. The leading 2 is the
    // set-group-ID bit, and it has to survive the save as well.
    ASSERT_EQ(::chmod(target.c_str(), 02640), 0);

    write_whole_file(target, bytes_of("new"));

    EXPECT_EQ(file_content(target), "new");
    EXPECT_EQ(stat_of(target).st_uid, other);
    EXPECT_EQ(stat_of(target).st_gid, other);
    EXPECT_EQ(file_mode(target), 02640u);
}

TEST_F(FileReplacement, CommitFailsWhenTheNewContentIsGone)
{
    put_file(target, "precious");
    file_replacement replacement(target);
    replacement.write(bytes_of("new"));
    // The content still exists behind the open descriptor, but there is no name left to rename.
    // The commit has to report this and leave the target alone.
    ASSERT_EQ(::unlink(replacement.sibling_path().c_str()), 0);
    const file_error e = caught_file_error([&] { replacement.commit(); });
    EXPECT_EQ(e.error_number(), ENOENT);
    EXPECT_EQ(file_content(target), "precious");
}

TEST(FileKinds, RegularFilesAndFoldersFollowLinks)
{
    test::temp_folder folder;
    const std::string file = folder.file("doc.zk46");
    put_file(file, "x");
    const std::string link = folder.file("link.zk46");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string folder_link = folder.file("folder_link");
    ASSERT_EQ(::symlink(folder.path().c_str(), folder_link.c_str()), 0);
    struct Case {
        std::string path;
        bool regular;
        bool is_a_folder;
    };
    // A missing path and an empty one are neither kind and raise no error. /dev/null exists but is
    // a device, so it is neither kind as well.
    const Case cases[] = {
        {file, true, false},          {link, true, false},   {folder.path(), false, true},
        {folder_link, false, true},   {folder.file("gone"), false, false},
        {"", false, false},           {"/dev/null", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_regular_file(c.path), c.regular);
        EXPECT_EQ(is_folder(c.path), c.is_a_folder);
    }
}

TEST(ReadWholeFile, ReadsEveryByteAndReplacesWhatTheBufferHeld)
{
    test::temp_folder folder;
    const std::string path = folder.file("data");
    // Ten bytes, with a zero at each end. The length is given because the text would otherwise end
    // at its very first byte.
    const std::string content("\x00\x01\xff text \x00", 10);
    put_file(path, content);
    // These three bytes must be replaced; appending to them would give 13 bytes.
    std::vector<char> out = {'o', 'l', 'd'};
    read_whole_file(path, out, 100);
    EXPECT_EQ(std::string(out.begin(), out.end()), content);
}

TEST(ReadFileHead, ReadsNoFurtherThanAsked)
{
    test::temp_folder folder;
    const std::string path = folder.file("data");
    put_file(path, "PK\3\4 and the rest");
    EXPECT_EQ(read_file_head(path, 2), "PK");
    // Asking for more than the file holds is no error: the result is just shorter.
    EXPECT_EQ(read_file_head(path, 100), "PK\3\4 and the rest");
    put_file(path, "");
    EXPECT_EQ(read_file_head(path, 2), "");
    // A file without end: only its first bytes are read.
    EXPECT_EQ(read_file_head("/dev/zero", 4), std::string(4, '\0'));
    const file_error e = caught_file_error([&] { (void)read_file_head(folder.file("missing"), 2); });
    EXPECT_EQ(std::string(e.what()), "Error reading file " + folder.file("missing"));
}

TEST(ReadWholeFile, LimitIsInclusive)
{
    test::temp_folder folder;
    const std::string path = folder.file("data");
    put_file(path, std::string(100, 'z'));
    std::vector<char> out;
    read_whole_file(path, out, 100);
    EXPECT_EQ(out.size(), 100u);

    // The buffer still holds 100 bytes from the read before, so finding it empty afterwards shows
    // that the failure cleared it.
    const file_error e = caught_file_error([&] { read_whole_file(path, out, 99); });
    EXPECT_EQ(std::string(e.what()), "Error reading file " + path);
    EXPECT_EQ(e.reason(), "the file has 100 bytes, more than the limit of 99");
    EXPECT_TRUE(out.empty());
}

TEST(ReadWholeFile, FilesThatStateNoSizeAreReadToTheEndUnderTheLimit)
{
    std::vector<char> out;
    // Files under /proc state a size of 0 although they have content, so the size cannot be
    // trusted to tell how much to read.
    read_whole_file("/proc/self/status", out, 1 << 20);
    EXPECT_NE(std::string(out.begin(), out.end()).find("Name:"), std::string::npos);

    const file_error e = caught_file_error([&] { read_whole_file("/proc/self/status", out, 16); });
    // With no stated size the limit is noticed only during reading, so the message cannot give the
    // full size as it does for an ordinary file.
    EXPECT_EQ(e.reason(), "the file has more than 16 bytes, the limit");
    EXPECT_TRUE(out.empty());
}

TEST(ReadWholeFile, ReportsWhatCannotBeRead)
{
    test::temp_folder folder;
    struct Case {
        const char* name;
        std::string path;
        int error_number;
    };
    // On Linux a folder can be opened for reading without an error, so a successful open alone
    // does not settle the second case.
    const Case cases[] = {
        {"missing file", folder.file("missing"), ENOENT},
        {"a folder", folder.path(), EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> out = {'x'};
        const file_error e = caught_file_error([&] { read_whole_file(c.path, out, 100); });
        EXPECT_EQ(std::string(e.what()), "Error reading file " + c.path);
        EXPECT_EQ(e.error_number(), c.error_number);
        EXPECT_TRUE(out.empty());
    }
}

class TempFolderEnv : public ::testing::Test {
protected:
    // Has to come before folder, which is a reference to the folder this object holds.
    test::temp_dir_variable tmpdir;
    const test::temp_folder& folder = tmpdir.folder();
};

TEST_F(TempFolderEnv, PrivateTempFilesAreUniquePrivateAndRemoved)
{
    // The call is to the function under test, which shares its name with the class
    // test::temp_folder.
    EXPECT_EQ(temp_folder(), folder.path());
    // Outlives the block below, so the paths can be looked up after the files' objects are
    // destroyed.
    std::set<std::string> names;
    {
        private_temp_file first;
        private_temp_file second;
        for (const private_temp_file* file : {&first, &second}) {
            EXPECT_EQ(file->path().rfind(folder.path() + "/", 0), 0u) << file->path();
            EXPECT_EQ(file_mode(file->path()), 0600u);
            EXPECT_EQ(stat_of(file->path()).st_size, 0);
            names.insert(file->path());
        }
        EXPECT_EQ(names.size(), 2u);
        // Content written into it later stays private.
        write_whole_file(first.path(), bytes_of("expanded document"));
        // The save replaces the file and carries the old mode over; a newly created file could be
        // open to others, depending on the mask.
        EXPECT_EQ(file_mode(first.path()), 0600u);
    }
    for (const std::string& name : names)
        EXPECT_FALSE(file_exists(name));
}

TEST_F(TempFolderEnv, TempFolderFallsBackWhenTheVariableIsNoFolder)
{
    ::setenv("TMPDIR", folder.file("missing").c_str(), 1);
    EXPECT_EQ(temp_folder(), "/tmp");
    ::setenv("TMPDIR", "relative/dir", 1);
    EXPECT_EQ(temp_folder(), "/tmp");
    ::setenv("TMPDIR", (folder.path() + "//").c_str(), 1);
    // Both trailing slashes are cut, so that appending "/" and a name gives a path without doubled
    // slashes.
    EXPECT_EQ(temp_folder(), folder.path());
}

TEST_F(TempFolderEnv, PrivateTempDirIsTheUsersOwnAndRefusesAnyOtherFolder)
{
    const std::string dir = private_temp_dir();
    // The user's number is part of the name, so users who share one temporary folder get different
    // folders.
    EXPECT_EQ(dir, folder.path() + "/zk46config-" + std::to_string(::getuid()));
    EXPECT_EQ(file_mode(dir), 0700u);
    EXPECT_EQ(private_temp_dir(), dir) << "found again";

    ::chmod(dir.c_str(), 0755);
    // An existing folder with wider rights than 0700 is refused, not quietly tightened.
    EXPECT_THROW(private_temp_dir(), file_error) << "open to others";
    ::rmdir(dir.c_str());
    // The name is free again after rmdir. A link in its place is refused even though it leads to
    // an existing folder.
    ASSERT_EQ(::symlink(folder.path().c_str(), dir.c_str()), 0);
    EXPECT_THROW(private_temp_dir(), file_error) << "a link to another folder";
}

}  // namespace
}  // namespace zk46
