#pragma once

// Files as other programs pack them, and damaged on purpose: for the tests of
// the readers of archives and compressed documents.

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zk46::test {

// Makes the zip member's headers (local and central) claim another
// uncompressed size.
inline void claim_member_size(std::string& bytes, const std::string& member, std::uint32_t claimed)
{
    const std::string to{static_cast<char>(claimed & 0xff), static_cast<char>((claimed >> 8) & 0xff),
                         static_cast<char>((claimed >> 16) & 0xff), static_cast<char>(claimed >> 24)};
    struct header {
        std::string_view signature;
        std::size_t size_at;
        std::size_t name_at;
    };
    for (const header h : {header{"PK\3\4", 22, 30}, header{"PK\1\2", 24, 46}})
        for (std::size_t at = bytes.find(h.signature); at != std::string::npos; at = bytes.find(h.signature, at + 4))
            if (bytes.compare(at + h.name_at, member.size(), member) == 0)
                bytes.replace(at + h.size_at, 4, to);
}

// A file of the standard .lzma ("alone") encoder, as streaming compressors
// write it: the size stored as unknown (all ones) and an end marker after
// the data.
inline std::string alone_lzma_file(std::string_view data, const lzma_options_lzma& options)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(stream.total_out);
    lzma_end(&stream);
    return out;
}

}  // namespace zk46::test
