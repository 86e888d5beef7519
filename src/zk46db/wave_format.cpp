/*
 * Writes and reads the byte layout of WAVE streams in the panel's one audio format. The writer
 * builds a fixed-size header for the samples that are to follow. The reader checks the format at
 * its fixed place, then walks the chunks and answers where the samples lie, copying nothing. Both
 * use little-endian helpers, so the host's byte order does not matter.
 */
#include "zk46db/wave_format.h"

#include <algorithm>
#include <cstring>

namespace zk46 {

namespace {

void put_u32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// Four bytes must lie from at on: the index is not checked here, so find_wave_data tests the
// length first.
std::uint32_t get_u32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool has_tag(std::string_view bytes, std::size_t at, std::string_view tag)
{
    return bytes.substr(at, 4) == tag;
}

}  // namespace

std::string wave_header(std::uint32_t pcm_bytes)
{
    std::string out;
    out.reserve(wave_header_bytes);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 bytes: 32000 bytes of samples give
    // 32038.
    put_u32(out, static_cast<std::uint32_t>(wave_header_bytes - 8 + pcm_bytes));
    out += "WAVEfmt ";
    put_u32(out, panel_wave_format.size());
    out.append(reinterpret_cast<const char*>(panel_wave_format.data()), panel_wave_format.size());
    out += "data";
    put_u32(out, pcm_bytes);
    return out;
}

std::optional<wave_data> find_wave_data(std::string_view bytes)
{
    constexpr std::size_t format_at = 20;
    if (bytes.size() > max_wave_bytes || bytes.size() < format_at + panel_wave_format.size())
        return std::nullopt;
    if (!has_tag(bytes, 0, "RIFF") || !has_tag(bytes, 8, "WAVE") || !has_tag(bytes, 12, "fmt "))
        return std::nullopt;
    const std::uint32_t format_size = get_u32(bytes, 16);
    // A longer format chunk passes when its first 18 bytes match; a 16-byte one is refused.
    if (format_size < panel_wave_format.size() ||
        std::memcmp(bytes.data() + format_at, panel_wave_format.data(), panel_wave_format.size()) != 0)
        return std::nullopt;
    // Sizes are summed in 64 bits, so a chunk that claims 4 GB cannot wrap the
    // walk back into the stream; a chunk of odd size is followed by a pad byte.
    std::uint64_t at = std::uint64_t{format_at} + format_size + (format_size & 1U);
    while (at + 8 <= bytes.size()) {
        const auto header = static_cast<std::size_t>(at);
        const std::uint32_t size = get_u32(bytes, header + 4);
        if (has_tag(bytes, header, "data")) {
            const std::size_t offset = header + 8;
            // The loop condition keeps offset within the stream, so the subtraction cannot wrap. A
            // chunk that claims 1000 bytes with 600 left answers 600.
            return wave_data{offset, static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset))};
        }
        at += 8 + std::uint64_t{size} + (size & 1U);
    }
    return std::nullopt;
}

}  // namespace zk46
