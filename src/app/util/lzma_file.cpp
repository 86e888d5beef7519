#include "app/util/lzma_file.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/files.h"

namespace zk46 {

namespace {

// The fastest preset: documents are small and saved often.
constexpr std::uint32_t encoder_preset = 0;
// A compressed file is never much larger than the document it holds.
constexpr std::size_t max_compressed_file_bytes = max_lzma_document_bytes + max_lzma_document_bytes / 2;
// First guess of the expanded size, as a multiple of the compressed size; the
// buffer grows from there up to the stated size, so a damaged size field
// costs memory only as far as the data really goes.
constexpr std::size_t first_guess_ratio = 8;
constexpr std::size_t min_first_guess_bytes = std::size_t{1} << 20;

struct stream_owner {
    lzma_stream stream = LZMA_STREAM_INIT;
    stream_owner() = default;
    ~stream_owner() { lzma_end(&stream); }
    stream_owner(const stream_owner&) = delete;
    stream_owner& operator=(const stream_owner&) = delete;
};

struct free_options {
    void operator()(void* options) const { std::free(options); }
};

void put_le(char* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get_le(const char* at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

// Runs the coder over all of the input into out from offset `from`, growing
// out (never beyond `cap`) while the coder wants more room.
lzma_ret run_to_end(lzma_stream& stream, std::span<const char> in, std::vector<char>& out, std::size_t from,
                    std::size_t cap)
{
    stream.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
    stream.avail_in = in.size();
    std::size_t done = from;
    for (;;) {
        if (done == out.size()) {
            if (out.size() >= cap)
                return LZMA_BUF_ERROR;
            out.resize(std::min(cap, std::max(out.size() * 2, from + 4096)));
        }
        stream.next_out = reinterpret_cast<std::uint8_t*>(out.data() + done);
        stream.avail_out = out.size() - done;
        const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
        done = out.size() - stream.avail_out;
        if (ret == LZMA_STREAM_END) {
            out.resize(done);
            return LZMA_OK;
        }
        if (ret != LZMA_OK)
            return ret;
    }
}

int fail(std::vector<char>& out, int code)
{
    out.clear();
    return code;
}

}  // namespace

int lzma_compress_bytes(std::span<const char> in, std::vector<char>& out)
{
    out.clear();
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, encoder_preset))
        return LZMA_OPTIONS_ERROR;
    // No end marker: the size in the header says where the data ends.
    options.ext_flags = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_filter properties_filter = {LZMA_FILTER_LZMA1, &options};

    const std::size_t n = in.size();
    out.resize(lzma_header_bytes + n + n / 3 + 128);
    if (const lzma_ret ret = lzma_properties_encode(&properties_filter, reinterpret_cast<std::uint8_t*>(out.data()));
        ret != LZMA_OK)
        return fail(out, ret);
    put_le(out.data() + 5, n, 8);

    stream_owner coder;
    if (const lzma_ret ret = lzma_raw_encoder(&coder.stream, filters); ret != LZMA_OK)
        return fail(out, ret);
    // LZMA grows incompressible data by far less than this.
    const std::size_t most_room = lzma_header_bytes + n + n / 2 + 4096;
    if (const lzma_ret ret = run_to_end(coder.stream, in, out, lzma_header_bytes, most_room); ret != LZMA_OK)
        return fail(out, ret);
    return 0;
}

int lzma_expand_bytes(std::span<const char> in, std::vector<char>& out, std::uint64_t max_bytes)
{
    out.clear();
    if (in.size() < lzma_header_bytes)
        return lzma_file_too_short;
    const std::uint64_t size = get_le(in.data() + 5, 8);
    if (size > max_bytes || size > max_lzma_document_bytes)
        return LZMA_MEMLIMIT_ERROR;

    lzma_filter properties_filter = {LZMA_FILTER_LZMA1, nullptr};
    const lzma_ret decoded =
        lzma_properties_decode(&properties_filter, nullptr, reinterpret_cast<const std::uint8_t*>(in.data()), 5);
    const std::unique_ptr<void, free_options> options_owner(properties_filter.options);
    if (decoded != LZMA_OK)
        return decoded;
    auto& options = *static_cast<lzma_options_lzma*>(properties_filter.options);
    // A dictionary larger than the document is never used; capping it keeps a
    // damaged dictionary size from costing memory.
    options.dict_size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(options.dict_size, std::max<std::uint64_t>(size, LZMA_DICT_SIZE_MIN)));
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, size);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_decoder_memusage(filters) > lzma_decoder_memory_limit_bytes)
        return LZMA_MEMLIMIT_ERROR;

    stream_owner coder;
    if (const lzma_ret ret = lzma_raw_decoder(&coder.stream, filters); ret != LZMA_OK)
        return ret;
    const auto cap = static_cast<std::size_t>(size);
    const std::size_t compressed = in.size() - lzma_header_bytes;
    out.resize(std::min(cap, std::max(min_first_guess_bytes, compressed * first_guess_ratio)));
    // An empty document still has its stream; the coder needs room to say so.
    if (const lzma_ret ret = run_to_end(coder.stream, in.subspan(lzma_header_bytes), out, 0, std::max<std::size_t>(cap, 1));
        ret != LZMA_OK)
        return fail(out, ret);
    if (out.size() != cap)
        return fail(out, LZMA_DATA_ERROR);
    return 0;
}

namespace {

// Reads the source under a limit, converts it in memory and writes the target
// only when the conversion succeeded.
int convert_file(const std::string& source, const std::string& target, std::size_t source_limit,
                 int (*convert)(std::span<const char>, std::vector<char>&))
{
    std::vector<char> in;
    read_whole_file(source, in, source_limit);
    std::vector<char> out;
    if (const int ret = convert(in, out); ret != 0)
        return ret;
    write_whole_file(target, out);
    return 0;
}

int expand_document(std::span<const char> in, std::vector<char>& out)
{
    return lzma_expand_bytes(in, out);
}

}  // namespace

int lzma_compress_file(const std::string& source, const std::string& target)
{
    return convert_file(source, target, max_lzma_document_bytes, lzma_compress_bytes);
}

int lzma_decompress_file(const std::string& source, const std::string& target)
{
    return convert_file(source, target, max_compressed_file_bytes, expand_document);
}

bool is_lzma_header(const vec<char>& header)
{
    return header[1] == 0 && header[9] == 0;
}

}  // namespace zk46
