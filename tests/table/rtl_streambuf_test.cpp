/*
 * Exercises Trtl_streambuf, which puts the standard stream buffer interface over a byte_stream and
 * limits reading to a window that starts at the stream's current position. Bytes can be taken
 * singly, in bulk or as lent blocks, and what was read ahead but not taken goes back to the
 * stream. Written bytes are held until a sync or the destructor. Several tests therefore keep the
 * buffer in an inner scope and look at the stream only after it has ended.
 */
#include "table/rtl_streambuf.h"

#include "platform/exception.h"
#include "platform/byte_stream.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <istream>
#include <string>

namespace zk46 {
namespace {

using traits = std::streambuf::traits_type;

std::string read_all(std::streambuf& buffer)
{
    std::string text;
    // The int is compared before it is cast, so byte 255 is not mistaken for the end.
    for (int c = buffer.sbumpc(); c != traits::eof(); c = buffer.sbumpc())
        text += static_cast<char>(c);
    return text;
}

TEST(RtlStreambuf, ALengthOfZeroIsTheEndAtOnce)
{
    memory_stream stream("abc");
    Trtl_streambuf buffer(stream, 0);
    EXPECT_EQ(buffer.sgetc(), traits::eof());
    EXPECT_EQ(buffer.sbumpc(), traits::eof());
    // An empty window must not touch the stream at all.
    EXPECT_EQ(stream.position(), 0);
}

TEST(RtlStreambuf, AWindowDeliversExactlyItsBytes)
{
    // Larger than one block of the buffer, so that the window ends inside a later block.
    std::string text(200000, 'a');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    memory_stream stream(text);
    // The window starts here, so it covers bytes 3 to 150002 and leaves the stream at 150003.
    stream.seek(3);
    {
        Trtl_streambuf buffer(stream, 150000);
        EXPECT_EQ(read_all(buffer), text.substr(3, 150000));
    }
    EXPECT_EQ(stream.position(), 150003);
}

TEST(RtlStreambuf, UnreadBytesAreGivenBackToTheStream)
{
    memory_stream stream("0123456789");
    {
        // Two of the eight bytes are taken. The destructor gives back the other six, the peeked
        // one included, which puts the stream at 2.
        Trtl_streambuf buffer(stream, 8);
        EXPECT_EQ(buffer.sbumpc(), '0');
        EXPECT_EQ(buffer.sbumpc(), '1');
        EXPECT_EQ(buffer.sgetc(), '2') << "a peeked character is not taken";
    }
    EXPECT_EQ(stream.position(), 2);
}

TEST(RtlStreambuf, PeekingTakesNothing)
{
    memory_stream stream("xyz");
    Trtl_streambuf buffer(stream, 3);
    EXPECT_EQ(buffer.sgetc(), 'x');
    EXPECT_EQ(buffer.sgetc(), 'x');
    char block[3] = {};
    // The bulk read has to begin with the peeked 'x', not after it.
    EXPECT_EQ(buffer.sgetn(block, 3), 3);
    EXPECT_EQ(std::string(block, 3), "xyz");
}

TEST(RtlStreambuf, ACharacterCanBePutBackAfterARead)
{
    memory_stream stream("ab");
    Trtl_streambuf buffer(stream, 2);
    EXPECT_EQ(buffer.sputbackc('a'), traits::eof()) << "nothing read yet";
    EXPECT_EQ(buffer.sbumpc(), 'a');
    // The character put back may differ from the one read; the next read returns the new one.
    EXPECT_EQ(buffer.sputbackc('q'), 'q');
    EXPECT_EQ(buffer.sbumpc(), 'q');
    EXPECT_EQ(buffer.sbumpc(), 'b');
    EXPECT_EQ(buffer.sungetc(), 'b');
    EXPECT_EQ(buffer.sbumpc(), 'b');
    EXPECT_EQ(buffer.sbumpc(), traits::eof());
}

TEST(RtlStreambuf, PutBackAcrossABlockBoundary)
{
    // The '!' has index 65546, so more than 65536 bytes have gone through the buffer before a
    // character is put back.
    const std::string text(65536 + 10, 'k');
    memory_stream stream(text + "!");
    Trtl_streambuf buffer(stream, static_cast<std::int64_t>(text.size() + 1));
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer.sbumpc();
    EXPECT_EQ(buffer.sbumpc(), '!');
    EXPECT_EQ(buffer.sungetc(), '!');
    EXPECT_EQ(buffer.sbumpc(), '!');
}

TEST(RtlStreambuf, EveryByteValueIsACharacter)
{
    // The length is given because a plain literal would end at the zero byte. Bytes from 128 up
    // must come out as positive numbers, or 255 would look like the end.
    memory_stream stream(std::string("\xFF\x00\x80", 3));
    Trtl_streambuf buffer(stream, 3);
    EXPECT_EQ(buffer.sbumpc(), 255);
    EXPECT_EQ(buffer.sbumpc(), 0);
    EXPECT_EQ(buffer.sbumpc(), 128);
    EXPECT_EQ(buffer.sbumpc(), traits::eof());
}

TEST(RtlStreambuf, ATextStreamReadsThroughIt)
{
    // The window is exactly as long as the text, so the second word is ended by the window and not
    // by a space.
    memory_stream stream("12 words");
    Trtl_streambuf buffer(stream, 8);
    std::istream in(&buffer);
    int number = 0;
    std::string word;
    in >> number >> word;
    EXPECT_EQ(number, 12);
    EXPECT_EQ(word, "words");
}

TEST(RtlStreambuf, WritesReachTheStreamWhenSyncedOrDestroyed)
{
    memory_stream stream;
    const std::string large(100000, 'L');
    {
        Trtl_streambuf buffer(stream, Trtl_streambuf::no_limit);
        buffer.sputc('<');
        buffer.sputn("small", 5);
        EXPECT_EQ(stream.size(), 0u) << "held in the buffer";
        EXPECT_EQ(buffer.pubsync(), 0);
        EXPECT_EQ(stream.view(), "<small");
        // A bulk write of 100000 bytes is followed by 70000 single ones and must not overtake or
        // lose any of them. The last part reaches the stream through the destructor.
        buffer.sputn(large.data(), static_cast<std::streamsize>(large.size()));
        for (int i = 0; i < 70000; ++i)
            buffer.sputc('c');
        buffer.sputc('>');
    }
    EXPECT_EQ(stream.view(), "<small" + large + std::string(70000, 'c') + ">");
}

TEST(RtlStreambuf, BlocksOfMemoryAreLentInPlace)
{
    memory_stream stream("0123456789");
    stream.seek(2);
    // Starting at 2 with length 5, the window is "23456". Taking 3 puts the stream at 5 and leaves
    // "56"; once all is taken the stream stands at 2 + 5 = 7.
    Trtl_streambuf buffer(stream, 5);
    const std::string_view block = buffer.available();
    EXPECT_EQ(block, "23456") << "the window, not the rest of the stream";
    EXPECT_EQ(block.data(), stream.view().data() + 2) << "not copied";
    buffer.consume(3);
    EXPECT_EQ(stream.position(), 5);
    EXPECT_EQ(buffer.available(), "56");
    EXPECT_EQ(buffer.sbumpc(), '5') << "characters can still be taken one by one";
    buffer.consume(0);
    EXPECT_EQ(buffer.available(), "6");
    buffer.consume(1);
    EXPECT_EQ(buffer.available(), "");
    EXPECT_EQ(stream.position(), 7);
}

TEST(RtlStreambuf, BlocksOfAFileComeThroughTheBuffer)
{
    test::temp_folder folder;
    const std::string path = folder.file("member.json");
    test::put_file(path, std::string(70000, 'f') + "tail");
    file_stream stream(path);
    {
        // The file has 70004 bytes and the window ends two short of that, after "ta".
        Trtl_streambuf buffer(stream, 70002);
        std::string read;
        // An empty block means the end of the window. A block may be shorter than what is left, so
        // the loop takes each one before it asks for the next.
        for (std::string_view block = buffer.available(); !block.empty(); block = buffer.available()) {
            read += block;
            buffer.consume(block.size());
        }
        EXPECT_EQ(read, std::string(70000, 'f') + "ta");
    }
    EXPECT_EQ(stream.position(), 70002);
}

// A stream on which every write fails and every read finds the end.
class failing_stream final : public byte_stream {
public:
    std::size_t read(char*, std::size_t) override { return 0; }
    void write(const char*, std::size_t) override { throw Exception("Disk full"); }
    std::int64_t position() const override { return 0; }
    void seek(std::int64_t) override {}
};

TEST(RtlStreambuf, AFailedWriteIsRaisedBySync)
{
    failing_stream stream;
    Trtl_streambuf buffer(stream, Trtl_streambuf::no_limit);
    // Nothing is thrown here, as the four bytes are only held; the failure shows when pubsync
    // passes them on. The destructor runs later on the same failing stream and must let no
    // exception out.
    buffer.sputn("data", 4);
    EXPECT_THROW(buffer.pubsync(), Exception);
}

}  // namespace
}  // namespace zk46
