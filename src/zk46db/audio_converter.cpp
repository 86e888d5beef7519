/*
 * Turns an audio file held in memory into 16-bit mono PCM at the panel's rate and writes it out as
 * a WAVE stream. open() only stores the bytes; the first request for the duration or the output
 * runs decode(), which reads them through FFmpeg callbacks, decodes one audio stream and passes
 * its frames to pcm_sink for resampling. The result stays in pcm, marked by decoded, for later
 * requests. Negative FFmpeg results become exceptions in check(), and the deleters then release
 * whatever was already built.
 */
#include "zk46db/audio_converter.h"

#include "platform/byte_stream.h"
#include "zk46db/wave_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zk46 {

namespace {

// The file's bytes as FFmpeg reads them.
struct input_cursor {
    // Only a view of audio_converter::input, which must not change while decoding runs.
    std::string_view bytes;
    std::int64_t at = 0;
};

// FFmpeg's read callback. The end is reported as AVERROR_EOF, since a count of 0 is not a valid
// way to signal it.
int read_input(void* opaque, std::uint8_t* buffer, int size)
{
    auto& in = *static_cast<input_cursor*>(opaque);
    const auto left = static_cast<std::int64_t>(in.bytes.size()) - in.at;
    if (left <= 0)
        return AVERROR_EOF;
    const auto count = static_cast<int>(std::min<std::int64_t>(size, left));
    std::memcpy(buffer, in.bytes.data() + in.at, static_cast<std::size_t>(count));
    in.at += count;
    return count;
}

// FFmpeg's seek callback. AVSEEK_SIZE asks for the total size without moving, and AVSEEK_FORCE is
// only a hint, masked off before the comparison. A target equal to the size is allowed; the next
// read then reports the end.
std::int64_t seek_input(void* opaque, std::int64_t offset, int whence)
{
    auto& in = *static_cast<input_cursor*>(opaque);
    const auto size = static_cast<std::int64_t>(in.bytes.size());
    if (whence & AVSEEK_SIZE)
        return size;
    std::int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target += in.at; break;
    case SEEK_END: target += size; break;
    default: return -1;
    }
    if (target < 0 || target > size)
        return -1;
    in.at = target;
    return target;
}

// Zero and positive results pass, so calls that return an index or a count can be checked the same
// way.
void check(int result)
{
    if (result < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, reason, sizeof reason);
        throw audio_converter_error(reason);
    }
}

[[noreturn]] void out_of_memory()
{
    throw audio_converter_error("Not enough memory");
}

[[noreturn]] void too_large()
{
    throw audio_converter_error("The file is too large (more than " + std::to_string(max_audio_file_bytes >> 20) +
                                " MB)");
}

struct io_deleter {
    void operator()(AVIOContext* io) const
    {
        // FFmpeg may have replaced the buffer it was given, so the context's current one is freed,
        // and before the context, which does not free it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct format_deleter {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct codec_deleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct packet_deleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct frame_deleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct resampler_deleter {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

// Turns decoded frames of whatever layout, format and rate into panel PCM.
// The resampler is rebuilt when a frame's format differs from the last, as
// streams that change mid-way (a chained MP3, a new AAC configuration) do.
class pcm_sink {
public:
    // Appends to the caller's string, which must outlive the sink.
    explicit pcm_sink(std::string& out) : out(out) {}
    ~pcm_sink() { av_channel_layout_uninit(&in_layout); }
    pcm_sink(const pcm_sink&) = delete;
    pcm_sink& operator=(const pcm_sink&) = delete;

    void take(const AVFrame& frame)
    {
        if (!resampler || frame.format != in_format || frame.sample_rate != in_rate ||
            av_channel_layout_compare(&frame.ch_layout, &in_layout) != 0)
            restart(frame);
        convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    }

    // Null input makes the resampler give up the samples it still holds back; without this the end
    // of the audio would be missing.
    void finish()
    {
        if (resampler)
            convert(nullptr, 0);
    }

private:
    void restart(const AVFrame& frame)
    {
        // Empties the old resampler before it is replaced, so that the audio before a format
        // change keeps its tail.
        finish();
        av_channel_layout_uninit(&in_layout);
        check(av_channel_layout_copy(&in_layout, &frame.ch_layout));
        in_format = frame.format;
        in_rate = frame.sample_rate;
        if (in_rate <= 0 || in_layout.nb_channels <= 0)
            throw audio_converter_error("The audio has no sample rate or no channels");
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* made = nullptr;
        check(swr_alloc_set_opts2(&made, &mono, AV_SAMPLE_FMT_S16, panel_sample_rate, &in_layout,
                                  static_cast<AVSampleFormat>(in_format), in_rate, 0, nullptr));
        // Ownership is taken before swr_init(), so a failure there still frees the resampler.
        resampler.reset(made);
        check(swr_init(resampler.get()));
    }

    void convert(const std::uint8_t** samples, int count)
    {
        // This is an upper bound, so the string is grown to it and then cut to what was really
        // made. With room for 1030 samples and 1024 made, it grows by 2060 bytes and keeps 2048.
        const int room = swr_get_out_samples(resampler.get(), count);
        check(room);
        if (room == 0)
            return;
        const std::size_t start = out.size();
        const std::size_t wanted = start + static_cast<std::size_t>(room) * 2;
        // Checked before the string grows, so the limit of 3600 * 32000 = 115,200,000 bytes also
        // bounds memory.
        if (wanted > max_decoded_bytes)
            throw audio_converter_error("The recording is longer than an hour");
        out.resize(wanted);
        std::uint8_t* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
        const int made = swr_convert(resampler.get(), &target, room, samples, count);
        check(made);
        out.resize(start + static_cast<std::size_t>(made) * 2);
    }

    std::string& out;
    std::unique_ptr<SwrContext, resampler_deleter> resampler;
    AVChannelLayout in_layout{};
    int in_format = -1;
    int in_rate = 0;
};

// Hands every frame the decoder has ready to the sink; false at the
// decoder's end.
bool drain_decoder(AVCodecContext& codec, AVFrame& frame, pcm_sink& sink)
{
    for (;;) {
        const int got = avcodec_receive_frame(&codec, &frame);
        // EAGAIN means the decoder needs another packet; EOF comes only after the null packet that
        // decode() sends last.
        if (got == AVERROR(EAGAIN))
            return true;
        if (got == AVERROR_EOF)
            return false;
        check(got);
        sink.take(frame);
        av_frame_unref(&frame);
    }
}

}  // namespace

void audio_converter::open(std::string_view bytes)
{
    // Refused before anything is changed, so the file opened earlier stays usable.
    if (bytes.size() > max_audio_file_bytes)
        too_large();
    input.assign(bytes);
    pcm.clear();
    decoded = false;
}

void audio_converter::open(byte_stream& stream)
{
    stream.seek(0);
    std::string bytes;
    std::array<char, 65536> block;
    for (;;) {
        const std::size_t got = stream.read(block.data(), block.size());
        if (got == 0)
            break;
        // Checked before appending, as the stream's length is not known beforehand.
        if (bytes.size() + got > max_audio_file_bytes)
            too_large();
        bytes.append(block.data(), got);
    }
    open(bytes);
}

// Works into a local string and sets pcm and decoded last. After an exception decoded is still
// false, and the next request starts over.
void audio_converter::decode()
{
    if (decoded)
        return;
    // This setting holds for FFmpeg in the whole process; the reasons for failures reach the
    // caller through check().
    av_log_set_level(AV_LOG_QUIET);
    // Declared before io and format, so it is destroyed after them; both read through its address.
    input_cursor cursor{input};
    constexpr int io_buffer_bytes = 32768;
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_bytes));
    if (!buffer)
        out_of_memory();
    std::unique_ptr<AVIOContext, io_deleter> io(
        avio_alloc_context(buffer, io_buffer_bytes, 0, &cursor, read_input, nullptr, seek_input));
    if (!io) {
        // No context owns the buffer yet, so it is freed by hand.
        av_free(buffer);
        out_of_memory();
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        out_of_memory();
    opened->pb = io.get();
    // Tells FFmpeg that pb belongs to the caller: closing the format leaves it alone, and io frees
    // it afterwards.
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context itself when it fails.
    check(avformat_open_input(&opened, nullptr, nullptr, nullptr));
    std::unique_ptr<AVFormatContext, format_deleter> format(opened);
    check(avformat_find_stream_info(format.get(), nullptr));
    const AVCodec* decoder = nullptr;
    // Both -1 values leave the choice of stream to FFmpeg, which also fills in the matching
    // decoder.
    const int stream_index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    check(stream_index);
    if (!decoder)
        throw audio_converter_error("No decoder for the file's audio");
    std::unique_ptr<AVCodecContext, codec_deleter> codec(avcodec_alloc_context3(decoder));
    if (!codec)
        out_of_memory();
    check(avcodec_parameters_to_context(codec.get(), format->streams[stream_index]->codecpar));
    check(avcodec_open2(codec.get(), decoder, nullptr));

    std::unique_ptr<AVPacket, packet_deleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, frame_deleter> frame(av_frame_alloc());
    if (!packet || !frame)
        out_of_memory();
    std::string out;
    pcm_sink sink(out);
    // Every read moves through the file or ends it, so this loop ends.
    for (;;) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        check(read);
        // Packets of other streams, such as cover art, are skipped but must be released too.
        if (packet->stream_index == stream_index) {
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            check(sent);
            // Drained after each packet, because a decoder with frames waiting may refuse the next
            // one with EAGAIN, which check() would turn into an error.
            drain_decoder(*codec, *frame, sink);
        } else {
            av_packet_unref(packet.get());
        }
    }
    // The null packet makes the decoder hand out delayed frames. These must reach the sink before
    // finish() empties the resampler.
    check(avcodec_send_packet(codec.get(), nullptr));
    drain_decoder(*codec, *frame, sink);
    sink.finish();
    // A stream that yields no audio at all is no recording.
    if (out.empty())
        throw audio_converter_error("The file holds no audio");
    pcm = std::move(out);
    decoded = true;
}

std::int32_t audio_converter::duration_ms()
{
    decode();
    // A part-millisecond is dropped: at 32000 bytes a second, 48,010 bytes count as 1500 ms.
    return static_cast<std::int32_t>(pcm.size() / panel_bytes_per_ms);
}

void audio_converter::convert_to_wave(byte_stream& out, int sample_rate)
{
    if (sample_rate != panel_sample_rate)
        throw audio_converter_error("Only " + std::to_string(panel_sample_rate) + " samples a second are supported");
    decode();
    // The header states the data size, so decoding has to be complete first. The decoded limit
    // keeps that size well within 32 bits.
    const std::string header = wave_header(static_cast<std::uint32_t>(pcm.size()));
    out.write(header.data(), header.size());
    out.write(pcm.data(), pcm.size());
}

}  // namespace zk46
