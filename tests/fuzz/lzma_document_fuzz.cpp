// The LZMA document reader: a 13-byte header and a raw stream, from memory.
// Whatever expands must compress and expand back to the same bytes.

#include "util/lzma_file.h"
#include "util/vec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// The reader's own limit is 1 GiB; a smaller one keeps every run fast and
// within the fuzzer's memory limit while walking the same paths.
constexpr std::uint64_t max_document_bytes = std::uint64_t{16} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const char> in(reinterpret_cast<const char*>(data), size);
    if (size >= 10) {
        zk46::vec<char> header;
        header.assign(in.begin(), in.begin() + 10);
        (void)zk46::is_lzma_header(header);
    }
    std::vector<char> document;
    if (zk46::lzma_expand_bytes(in, document, max_document_bytes) != 0) {
        if (!document.empty())
            std::abort();
        return 0;
    }
    std::vector<char> compressed;
    std::vector<char> again;
    if (zk46::lzma_compress_bytes(document, compressed) != 0 ||
        zk46::lzma_expand_bytes(compressed, again, max_document_bytes) != 0 || again != document)
        std::abort();
    return 0;
}
