#pragma once

#include "platform/exception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk46 {

class byte_stream;

// Any failure to read or convert an audio file; its text is the reason,
// in FFmpeg's words where FFmpeg refused.
class audio_converter_error : public Exception {
public:
    explicit audio_converter_error(const std::string& reason) : Exception(reason) {}
};

// Audio files larger than this are refused before they are read.
inline constexpr std::size_t max_audio_file_bytes = std::size_t{256} << 20;
// Decoded audio longer than this (in panel-format bytes, an hour) is refused
// rather than held in memory.
inline constexpr std::size_t max_decoded_bytes = std::size_t{3600} * 32000;

// Decodes an audio file of any kind FFmpeg reads (AAC, M4A, MP3, WAV, WMA and
// more) into the panel's WAVE format. Open once, ask the duration, convert.
class audio_converter {
public:
    audio_converter() = default;
    audio_converter(const audio_converter&) = delete;
    audio_converter& operator=(const audio_converter&) = delete;

    // Takes the file's bytes (up to max_audio_file_bytes); nothing is decoded
    // yet. Raises audio_converter_error for a file too large.
    void open(std::string_view bytes);
    // Reads the whole stream from its start (up to max_audio_file_bytes).
    void open(byte_stream& stream);
    // The length of the decoded audio in milliseconds. Containers often only
    // estimate theirs, so the audio is decoded here (once) and counted.
    [[nodiscard]] std::int32_t duration_ms();
    // Writes the decoded audio as a panel-format WAVE stream at the stream's
    // position. Only the panel's rate (16000) is supported.
    void convert_to_wave(byte_stream& out, int sample_rate);

private:
    void decode();

    std::string input;
    std::string pcm;
    bool decoded = false;
};

}  // namespace zk46
