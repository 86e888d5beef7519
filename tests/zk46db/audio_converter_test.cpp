/*
 * Runs whole audio files, held in memory as byte strings, through audio_converter and checks the
 * wave that comes out. The order of calls is open() with the bytes, then duration_ms() or
 * convert_to_wave(); bad input is expected to surface at duration_ms(), as an
 * audio_converter_error. Results are judged against wave_header() and find_wave_data(), so the
 * converter and the wave format code have to agree.
 */
#include "zk46db/audio_converter.h"

#include "audio_test_files.h"
#include "platform/byte_stream.h"
#include "zk46db/wave_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zk46 {
namespace {

using test::audio_file;

// The copy into a string matters: the stream is local, and a view of it would dangle after the
// return.
std::string converted(const std::string& file)
{
    audio_converter converter;
    converter.open(file);
    memory_stream out;
    converter.convert_to_wave(out, panel_sample_rate);
    return std::string(out.view());
}

TEST(AudioConverter, EveryOfferedFormatBecomesPanelWaveOfItsDecodedLength)
{
    // Encoders add priming and padding that decoders only partly remove, so
    // the decoded length lies near the tone's one second.
    struct Case {
        std::string_view name;
    } cases[] = {{"tone.wav"}, {"tone.aac"}, {"tone.m4a"}, {"tone.mp3"}, {"tone.wma"}, {"odd_list.wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = audio_file(std::string(c.name));
        audio_converter converter;
        converter.open(file);
        const std::int32_t duration = converter.duration_ms();
        const std::int32_t expected = c.name == "odd_list.wav" ? 500 : 1000;
        EXPECT_LE(std::abs(duration - expected), 80) << duration;

        memory_stream out;
        converter.convert_to_wave(out, panel_sample_rate);
        const std::string_view wave = out.view();
        // An ASSERT, because the unsigned subtraction below would wrap on output shorter than a
        // header.
        ASSERT_GE(wave.size(), wave_header_bytes);
        const std::size_t pcm = wave.size() - wave_header_bytes;
        EXPECT_EQ(wave.substr(0, wave_header_bytes), wave_header(static_cast<std::uint32_t>(pcm)));
        // The duration is the length of what was converted, not the container's estimate.
        EXPECT_EQ(static_cast<std::size_t>(duration), pcm / panel_bytes_per_ms);
    }
}

TEST(AudioConverter, PanelWaveKeepsItsSamples)
{
    const std::string file = audio_file("odd_list.wav");
    const std::optional<wave_data> data = find_wave_data(file);
    ASSERT_TRUE(data);
    const std::string wave = converted(file);
    // Compared byte for byte, so a resampling or rescaling pass over samples already in the
    // panel's format would show.
    EXPECT_EQ(std::string_view(wave).substr(wave_header_bytes), std::string_view(file).substr(data->offset, data->size));
}

TEST(AudioConverter, DamagedOrForeignInputIsAConversionFailureWithItsReason)
{
    // The RIFF case passes its length of 12, since the zero bytes would otherwise end the literal
    // after 5 characters. The last case is a header with no samples behind it, so it gets past
    // parsing and fails for another reason.
    struct Case {
        std::string_view name;
        std::string bytes;
        std::string_view reason;
    } cases[] = {
        {"text named .mp3", audio_file("text.mp3"), "Invalid data found when processing input"},
        {"empty", "", "Invalid data found when processing input"},
        {"RIFF header only", std::string("RIFF\x24\0\0\0WAVE", 12), "Invalid data found when processing input"},
        {"panel header, no samples", wave_header(0), "The file holds no audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio_converter converter;
        // Outside the try on purpose: an exception from open() would fail the test instead of
        // matching a reason.
        converter.open(c.bytes);
        try {
            (void)converter.duration_ms();
            FAIL() << "no error";
        } catch (const audio_converter_error& e) {
            EXPECT_EQ(std::string_view(e.what()), c.reason);
        }
    }
}

TEST(AudioConverter, TruncatedMp3GivesWhatItHoldsOrFails)
{
    // Cut inside a frame: the whole frames decode, the torn one is dropped.
    audio_converter converter;
    converter.open(audio_file("truncated.mp3"));
    const std::int32_t duration = converter.duration_ms();
    EXPECT_GT(duration, 0);
    EXPECT_LT(duration, 1000);
}

TEST(AudioConverter, LongRecordingReportsItsLength)
{
    audio_converter converter;
    converter.open(audio_file("long.mp3"));
    EXPECT_GE(converter.duration_ms(), 31000);
    EXPECT_LT(converter.duration_ms(), 31300);
}

TEST(AudioConverter, OnlyThePanelRateIsWritten)
{
    audio_converter converter;
    converter.open(audio_file("tone.wav"));
    memory_stream out;
    // The rate has to be refused before anything is written, or the stream would not stay empty.
    EXPECT_THROW(converter.convert_to_wave(out, 44100), audio_converter_error);
    EXPECT_EQ(out.size(), 0U);
}

}  // namespace
}  // namespace zk46
