#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk46 {

// The panel's one audio format: PCM, 1 channel, 16000 samples per second,
// 16 bits per sample.
inline constexpr int panel_sample_rate = 16000;
inline constexpr int panel_bytes_per_ms = 32;

// The 18-byte format structure of that format as a WAVE "fmt " chunk holds it.
inline constexpr std::array<unsigned char, 18> panel_wave_format = {
    1, 0,               // PCM
    1, 0,               // channels
    0x80, 0x3e, 0, 0,   // 16000 samples per second
    0x00, 0x7d, 0, 0,   // 32000 bytes per second
    2, 0,               // block align
    16, 0,              // bits per sample
    0, 0,               // no extra bytes
};

// Bytes before the samples in a WAVE stream the program writes: the RIFF
// header, the 18-byte format chunk and the data chunk's header.
inline constexpr std::size_t wave_header_bytes = 46;

// Recordings larger than this are refused before they are read whole (over
// two hours of panel audio).
inline constexpr std::size_t max_wave_bytes = std::size_t{256} << 20;

// The header of a panel-format WAVE stream with pcm_bytes of samples.
[[nodiscard]] std::string wave_header(std::uint32_t pcm_bytes);

// Where a WAVE stream's samples lie: offset and size in bytes, the size cut
// to the stream's end.
struct wave_data {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The samples of a WAVE stream in the panel's format, found by walking its
// chunks up to the first "data" chunk. None for a stream in another format,
// without a "data" chunk, or larger than max_wave_bytes.
[[nodiscard]] std::optional<wave_data> find_wave_data(std::string_view bytes);

}  // namespace zk46
