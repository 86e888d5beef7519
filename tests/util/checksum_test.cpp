/*
 * Checks the CRC-16 and CRC-32 routines against known values, then checks that a checksum can be
 * carried from one buffer to the next. Both update functions take the running value as their last
 * argument, so the result for a first part is the start value for the second. The stream tests
 * build on this: stream_crc32 has to give the checksum of the whole content wherever the stream
 * stood, and leave it at position 0.
 */
#include "util/checksum.h"

#include "platform/byte_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

// The customary input for CRC check values.
constexpr std::string_view check_text = "123456789";

TEST(Checksum, Crc16ArcKnownValues)
{
    struct Case {
        const char* name;
        std::string data;
        std::uint16_t start;
        std::uint16_t crc;
    };
    // The zero byte is built with a count, since a plain "\0" literal would convert to an empty
    // string.
    const Case cases[] = {
        {"check value", std::string(check_text), 0, 0xBB3D},
        {"empty keeps the start value", "", 0x1234, 0x1234},
        {"single byte A", "A", 0, 0x30C0},
        {"single zero byte", std::string(1, '\0'), 0, 0x0000},
        {"single 0xFF byte", "\xff", 0, 0x4040},
        // CRC-16/MODBUS is the same table started from 0xFFFF.
        {"start value 0xFFFF", std::string(check_text), 0xFFFF, 0x4B37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crc16_update(c.data.data(), c.data.size(), c.start), c.crc);
    }
}

TEST(Checksum, Crc16ChainsAcrossBuffers)
{
    // Both ends are included, so the first or the second buffer is empty at splits 0 and 9.
    for (std::size_t split = 0; split <= check_text.size(); ++split) {
        SCOPED_TRACE(split);
        const std::uint16_t first = crc16_update(check_text.data(), split, 0);
        EXPECT_EQ(crc16_update(check_text.data() + split, check_text.size() - split, first), 0xBB3D);
    }
}

TEST(Checksum, Crc32KnownValues)
{
    struct Case {
        const char* name;
        std::string data;
        std::uint32_t crc;
    };
    // A start value of 0 gives the standard CRC-32, so the usual inversions happen inside
    // crc32_update. That is what lets a finished value be passed back in as the next start.
    const Case cases[] = {
        {"empty", "", 0x00000000},
        {"check value", std::string(check_text), 0xCBF43926},
        {"a", "a", 0xE8B7BE43},
        {"quick brown fox", "The quick brown fox jumps over the lazy dog", 0x414FA339},
        {"32 zero bytes", std::string(32, '\0'), 0x190A55AD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crc32_update(c.data.data(), c.data.size(), 0), c.crc);
    }
}

TEST(Checksum, Crc32ChainsAcrossBuffersSplitAnywhere)
{
    for (std::size_t split = 0; split <= check_text.size(); ++split) {
        SCOPED_TRACE(split);
        const std::uint32_t first = crc32_update(check_text.data(), split, 0);
        EXPECT_EQ(crc32_update(check_text.data() + split, check_text.size() - split, first), 0xCBF43926u);
    }
}

TEST(Checksum, StreamCrc32ReadsFromTheStartAndRewinds)
{
    struct Case {
        const char* name;
        std::string content;
        std::int64_t position_before;
        std::uint32_t crc;
    };
    // Longer than one 32 KiB block, so the blocks must chain.
    std::string long_content(100000, '\0');
    // The cast keeps the low byte, so the pattern repeats after 256 bytes. The 100000 bytes make
    // three full blocks of 32768 and a last one of 1696.
    for (std::size_t i = 0; i < long_content.size(); ++i)
        long_content[i] = static_cast<char>(i * 7 + 3);
    // Python's zlib.crc32 of the same bytes.
    constexpr std::uint32_t long_crc = 0xF730CAA8;
    // Reading on from position 4 would cover only "56789", and from position 9 nothing, so these
    // cases fail unless the stream is first taken back to its start.
    const Case cases[] = {
        {"empty stream", "", 0, 0},
        {"check value from the middle", std::string(check_text), 4, 0xCBF43926},
        {"stream already at its end", std::string(check_text), 9, 0xCBF43926},
        {"several blocks", long_content, 70000, long_crc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memory_stream stream(c.content);
        stream.seek(c.position_before);
        const stream_crc whole = stream_crc32(stream);
        EXPECT_EQ(whole.crc, c.crc);
        EXPECT_EQ(whole.size, c.content.size());
        EXPECT_EQ(stream.position(), 0);
    }
}

TEST(Checksum, StreamCrc32RecoversAStreamLeftAtEndOfFile)
{
    memory_stream stream("abc");
    char all[8];
    // The first read returns just the 3 bytes there are, and the second returns 0, which leaves
    // the stream at end of file. Seeking to the end, as in the test above, does not involve such a
    // failed read.
    ASSERT_EQ(stream.read(all, sizeof all), 3u);
    ASSERT_EQ(stream.read(all, sizeof all), 0u);
    EXPECT_EQ(stream_crc32(stream).crc, 0x352441C2u);
    EXPECT_EQ(stream.position(), 0);
}

}  // namespace
}  // namespace zk46
