/*
 * Checks two streams that share one interface for reading, writing, seeking and asking the
 * position: one held in memory that grows when written, and one over a file on disk that only
 * reads. In the first two tests a single position moves through the calls, so each expected value
 * depends on the calls before it. A refused seek or write has to throw and leave the position or
 * the file as it was.
 */
#include "platform/byte_stream.h"

#include "platform/exception.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

TEST(MemoryStream, ReadsWritesAndSeeks)
{
    memory_stream stream("hello");
    char part[3] = {};
    EXPECT_EQ(stream.read(part, 3), 3u);
    EXPECT_EQ(std::string(part, 3), "hel");
    // Starts at position 3, overwrites "lo" and runs past the end, so the five bytes grow to 3 + 7
    // = 10.
    stream.write("LOWORLD", 7);
    EXPECT_EQ(stream.view(), "helLOWORLD");
    EXPECT_EQ(stream.position(), 10);
    EXPECT_EQ(stream.read(part, 3), 0u) << "at the end";
    stream.seek(0);
    EXPECT_EQ(stream.read(part, 2), 2u);
    // The length is 10, so 11 is the first position past the end.
    EXPECT_THROW(stream.seek(11), Exception);
    EXPECT_THROW(stream.seek(-1), Exception);
    EXPECT_EQ(stream.position(), 2);
}

TEST(FileStream, ReadsAFileAndRefusesToWrite)
{
    test::temp_folder folder;
    const std::string path = folder.file("config.json");
    test::put_file(path, "{\"a\": 1}");
    file_stream stream(path);
    char text[16] = {};
    EXPECT_EQ(stream.read(text, sizeof text), 8u);
    EXPECT_EQ(std::string(text, 8), "{\"a\": 1}");
    EXPECT_EQ(stream.position(), 8);
    stream.seek(6);
    EXPECT_EQ(stream.read(text, 1), 1u);
    EXPECT_EQ(text[0], '1');
    // The file has 8 bytes, so 9 lies past its end.
    EXPECT_THROW(stream.seek(9), Exception);
    EXPECT_THROW(stream.write("x", 1), Exception);
    EXPECT_EQ(test::file_content(path), "{\"a\": 1}");
}

TEST(FileStream, ReportsWhatCannotBeOpened)
{
    test::temp_folder folder;
    try {
        file_stream stream(folder.file("missing.json"));
        ADD_FAILURE() << "opened";
    } catch (const file_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error reading file " + folder.file("missing.json"));
        EXPECT_EQ(e.reason(), "No such file or directory");
    }
    EXPECT_THROW(file_stream stream(folder.path()), file_error) << "a folder is no file";
}

}  // namespace
}  // namespace zk46
