/*
 * Checks the wave header that is written in front of samples and the search that finds samples in
 * a file. Small files are assembled in memory from u32, panel_format and wave_header, then passed
 * to find_wave_data, which gives an offset and a size or refuses the input. One test reads a real
 * file to confirm the same result outside hand-built data.
 */
#include "zk46db/wave_format.h"

#include "audio_test_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zk46 {
namespace {

// Gives the four bytes lowest first, as RIFF sizes are stored: 0x01020304 becomes 04 03 02 01.
std::string u32(std::uint32_t v)
{
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
            static_cast<char>(v >> 24)};
}

// Builds a file start that ends right after the format chunk, ready for more chunks. With the
// default size it is 12 + 8 + 18 = 38 bytes long; a larger size is filled up with zeros. The RIFF
// size is left at 0, so cases built on it that still find samples show that the search does not
// depend on that field.
std::string panel_format(std::uint32_t size = 18)
{
    std::string f(reinterpret_cast<const char*>(panel_wave_format.data()), panel_wave_format.size());
    f.resize(size, '\0');
    return "RIFF" + u32(0) + "WAVEfmt " + u32(size) + f;
}

TEST(WaveFormat, HeaderIsTheFortySixBytesOfThePanelFormat)
{
    const std::string header = wave_header(32000);
    ASSERT_EQ(header.size(), 46U);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    // A RIFF size leaves out the tag and the size field itself, hence the 8 bytes taken off.
    EXPECT_EQ(header.substr(4, 4), u32(46 - 8 + 32000));
    EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(header.substr(16, 4), u32(18));
    // The length is given because the text contains zero bytes, which would otherwise end it
    // early.
    EXPECT_EQ(header.substr(20, 18), std::string("\1\0\1\0\x80\x3e\0\0\0\x7d\0\0\2\0\x10\0\0\0", 18));
    EXPECT_EQ(header.substr(38, 4), "data");
    EXPECT_EQ(header.substr(42, 4), u32(32000));
}

TEST(WaveFormat, ChunkWalkFindsTheSamples)
{
    // Offsets follow from adding up the chunks. The odd LIST case is 38 + 8 + 3 + 1 pad = 50, plus
    // the 8-byte data header = 58. For the 4 GB case, 46 + 0xfffffff8 in 32 bits would wrap back
    // to 38, the start of the same LIST chunk, so the walk must refuse it.
    struct Case {
        std::string_view name;
        std::string bytes;
        std::optional<std::pair<std::size_t, std::size_t>> expected;
    } cases[] = {
        {"panel header", wave_header(4) + "abcd", std::pair{46U, 4U}},
        {"data size past the end is cut", wave_header(100) + "ab", std::pair{46U, 2U}},
        {"odd LIST chunk skipped with its pad byte",
         panel_format() + "LIST" + u32(3) + "xyz" + std::string(1, '\0') + "data" + u32(2) + "ab", std::pair{58U, 2U}},
        {"odd format chunk is padded", panel_format(19) + std::string(1, '\0') + "data" + u32(2) + "ab",
         std::pair{48U, 2U}},
        {"chunk claiming 4 GB does not wrap", panel_format() + "LIST" + u32(0xfffffff8U) + "data" + u32(2) + "ab",
         std::nullopt},
        {"no data chunk", panel_format() + "LIST" + u32(2) + "xy", std::nullopt},
        {"format chunk of 16 bytes", "RIFF" + u32(0) + "WAVEfmt " + u32(16) + std::string(16, '\0') + "data" + u32(0),
         std::nullopt},
        {"not RIFF", "RIFX" + wave_header(0).substr(4), std::nullopt},
        {"too short", "RIFF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<wave_data> found = find_wave_data(c.bytes);
        // Must stop the test on a mismatch, since the lines below read c.expected whenever
        // something was found.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->offset, c.expected->first);
            EXPECT_EQ(found->size, c.expected->second);
        }
    }
}

TEST(WaveFormat, OtherFormatsAreRefused)
{
    // Each case changes a single byte of a header that is otherwise accepted, so a refusal can be
    // traced to that one field.
    struct Case {
        std::string_view name;
        std::size_t at;
        char value;
    } cases[] = {{"two channels", 22, 2}, {"44100 per second", 24, 0x44}, {"8 bits", 34, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = wave_header(2) + "ab";
        bytes[c.at] = c.value;
        EXPECT_FALSE(find_wave_data(bytes));
    }
}

TEST(WaveFormat, CommittedFileWithOddListChunk)
{
    const std::string file = test::audio_file("odd_list.wav");
    const std::optional<wave_data> found = find_wave_data(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size, 16000U);
    // The samples must run exactly to the end of the file, so a wrong skip over the odd chunk
    // would show up here.
    EXPECT_EQ(found->offset + found->size, file.size());
}

}  // namespace
}  // namespace zk46
