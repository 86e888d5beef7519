// The LZMA document reader: a 13-byte header and a raw stream, from memory.
// Whatever expands must compress and expand back to the same bytes.
//
// The input is read twice: as a whole file, and as a stream behind a valid
// header, so that most inputs reach the decoder rather than stop at the
// header. For the second, the first byte picks the size the header states
// (sizes around the bounds, the "unknown" all ones, or the next two bytes)
// and the rest is the stream.

#include "util/lzma_file.h"
#include "util/vec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// The reader's own limit is 1 GiB; a smaller one keeps every run fast and
// within the fuzzer's memory limit while walking the same paths.
constexpr std::uint64_t max_document_bytes = std::uint64_t{16} << 20;

// What the header states as the size: unknown, or a size the decoder has
// to meet exactly.
constexpr std::uint64_t unknown_size = ~std::uint64_t{0};
constexpr std::uint64_t size_from_input = unknown_size - 1;
constexpr std::array<std::uint64_t, 10> stated_sizes = {
    0, 1, 2, 4096, max_document_bytes - 1, max_document_bytes, max_document_bytes + 1, unknown_size - 2,
    unknown_size, size_from_input,
};

// The properties our encoder writes: lc 3, lp 0, pb 2, a 256 KiB dictionary.
constexpr std::array<std::uint8_t, 5> properties = {0x5D, 0x00, 0x00, 0x04, 0x00};

// Expands a whole file and checks what the reader promises: a failure leaves
// nothing, a size above the bound is refused, a stated size is met, and what
// expands compresses and expands back to itself.
void expand(std::span<const char> in)
{
    if (in.size() >= 10) {
        zk46::vec<char> header;
        header.assign(in.begin(), in.begin() + 10);
        (void)zk46::is_lzma_header(header);
    }
    std::uint64_t stated = unknown_size;
    if (in.size() >= zk46::lzma_header_bytes) {
        stated = 0;
        for (std::size_t i = 0; i < 8; ++i)
            stated |= std::uint64_t{static_cast<std::uint8_t>(in[5 + i])} << (8 * i);
    }
    std::vector<char> document;
    if (zk46::lzma_expand_bytes(in, document, max_document_bytes) != 0) {
        if (!document.empty())
            std::abort();
        return;
    }
    if (stated != unknown_size && (stated > max_document_bytes || document.size() != stated))
        std::abort();
    if (document.size() > max_document_bytes)
        std::abort();
    std::vector<char> compressed;
    std::vector<char> again;
    if (zk46::lzma_compress_bytes(document, compressed) != 0 ||
        zk46::lzma_expand_bytes(compressed, again, max_document_bytes) != 0 || again != document)
        std::abort();
}

// The input's stream behind a valid header stating the size its first byte picks.
std::vector<char> framed(std::span<const std::uint8_t> in)
{
    std::uint64_t size = stated_sizes[in[0] % stated_sizes.size()];
    in = in.subspan(1);
    if (size == size_from_input) {
        size = 0;
        for (std::size_t i = 0; i < 2 && !in.empty(); ++i) {
            size |= std::uint64_t{in[0]} << (8 * i);
            in = in.subspan(1);
        }
    }
    std::vector<char> file(zk46::lzma_header_bytes + in.size());
    for (std::size_t i = 0; i < properties.size(); ++i)
        file[i] = static_cast<char>(properties[i]);
    for (std::size_t i = 0; i < 8; ++i)
        file[5 + i] = static_cast<char>(size >> (8 * i));
    for (std::size_t i = 0; i < in.size(); ++i)
        file[zk46::lzma_header_bytes + i] = static_cast<char>(in[i]);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    expand(std::span<const char>(reinterpret_cast<const char*>(data), size));
    if (size > 0)
        expand(framed(std::span<const std::uint8_t>(data, size)));
    return 0;
}
