#include "util/lzma_file.h"

#include "platform/files.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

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
// Compression starts with room for this fraction of the document.
constexpr std::size_t first_output_fraction = 4;
// Expanding into a file goes through a buffer of this size, small enough to
// stay in the processor's cache.
constexpr std::size_t expand_piece_bytes = 256 * 1024;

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

void set_input(lzma_stream& stream, std::span<const char> in)
{
    stream.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
    stream.avail_in = in.size();
}

// Runs the coder over the rest of its input into out from offset `from`,
// growing out (never beyond `cap`) while the coder wants more room.
lzma_ret run_to_end(lzma_stream& stream, std::vector<char>& out, std::size_t from, std::size_t cap)
{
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

// The decoder of one compressed file, set up from its header and fed the
// stream that follows it.
class document_decoder {
public:
    // 0 when ready, else the result to report.
    int open(std::span<const char> file, std::uint64_t max_bytes)
    {
        if (file.size() < lzma_header_bytes)
            return lzma_file_too_short;
        const std::uint64_t stated = get_le(file.data() + 5, 8);
        known = stated != lzma_unknown_size;
        if (known && (stated > max_bytes || stated > max_lzma_document_bytes))
            return LZMA_MEMLIMIT_ERROR;
        // Without a stated size the stream's end marker ends the document,
        // and the caller's bound is all it may expand to.
        size = known ? stated : std::min(max_bytes, max_lzma_document_bytes);

        lzma_filter properties_filter = {LZMA_FILTER_LZMA1, nullptr};
        const lzma_ret decoded =
            lzma_properties_decode(&properties_filter, nullptr, reinterpret_cast<const std::uint8_t*>(file.data()), 5);
        const std::unique_ptr<void, free_options> options_owner(properties_filter.options);
        if (decoded != LZMA_OK)
            return decoded;
        auto& options = *static_cast<lzma_options_lzma*>(properties_filter.options);
        // A dictionary larger than the document is never used; capping it
        // keeps a damaged dictionary size from costing memory.
        options.dict_size = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(options.dict_size, std::max<std::uint64_t>(size, LZMA_DICT_SIZE_MIN)));
        options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(options, stated);
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_decoder_memusage(filters) > lzma_decoder_memory_limit_bytes)
            return LZMA_MEMLIMIT_ERROR;
        if (const lzma_ret ret = lzma_raw_decoder(&coder.stream, filters); ret != LZMA_OK)
            return ret;
        set_input(coder.stream, file.subspan(lzma_header_bytes));
        return 0;
    }

    // The stated size, or the most the document may expand to when the
    // header does not state it.
    [[nodiscard]] std::uint64_t document_size() const { return size; }
    [[nodiscard]] bool size_known() const { return known; }
    lzma_stream& stream() { return coder.stream; }

private:
    stream_owner coder;
    std::uint64_t size = 0;
    bool known = true;
};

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
    // Documents shrink several times over; starting small touches only the
    // memory the stream needs, and the buffer grows for data that does not
    // compress.
    out.resize(lzma_header_bytes + n / first_output_fraction + 4096);
    if (const lzma_ret ret = lzma_properties_encode(&properties_filter, reinterpret_cast<std::uint8_t*>(out.data()));
        ret != LZMA_OK)
        return fail(out, ret);
    put_le(out.data() + 5, n, 8);

    stream_owner coder;
    if (const lzma_ret ret = lzma_raw_encoder(&coder.stream, filters); ret != LZMA_OK)
        return fail(out, ret);
    set_input(coder.stream, in);
    // LZMA grows incompressible data by far less than this (its own advice
    // for a whole buffer is n + n / 3 + 128).
    const std::size_t most_room = lzma_header_bytes + n + n / 2 + 4096;
    if (const lzma_ret ret = run_to_end(coder.stream, out, lzma_header_bytes, most_room); ret != LZMA_OK)
        return fail(out, ret);
    return 0;
}

int lzma_expand_bytes(std::span<const char> in, std::vector<char>& out, std::uint64_t max_bytes)
{
    out.clear();
    document_decoder decoder;
    if (const int ret = decoder.open(in, max_bytes); ret != 0)
        return ret;
    const auto size = static_cast<std::size_t>(decoder.document_size());
    const std::size_t compressed = in.size() - lzma_header_bytes;
    out.resize(std::min(size, std::max(min_first_guess_bytes, compressed * first_guess_ratio)));
    // An empty document still has its stream; the coder needs room to say so.
    // Without a stated size, room for one byte past the bound tells a
    // document too large from one that just fits.
    const std::size_t room = decoder.size_known() ? std::max<std::size_t>(size, 1) : size + 1;
    const lzma_ret ret = run_to_end(decoder.stream(), out, 0, room);
    if (decoder.stream().total_out > size)
        return fail(out, LZMA_MEMLIMIT_ERROR);
    if (ret != LZMA_OK)
        return fail(out, ret);
    if (decoder.size_known() && out.size() != size)
        return fail(out, LZMA_DATA_ERROR);
    return 0;
}

int lzma_compress_file(const std::string& source, const std::string& target)
{
    std::vector<char> document;
    read_whole_file(source, document, max_lzma_document_bytes);
    std::vector<char> compressed;
    if (const int ret = lzma_compress_bytes(document, compressed); ret != 0)
        return ret;
    write_whole_file(target, compressed);
    return 0;
}

namespace {

// Decodes the rest of the stream piece by piece into write: no buffer the size
// of the document. A document without a stated size that expands beyond its
// bound is lzma_file_too_large, and nothing beyond the bound is written.
template <class Write>
int expand_pieces(document_decoder& decoder, Write&& write)
{
    lzma_stream& stream = decoder.stream();
    std::vector<char> piece(static_cast<std::size_t>(
        std::clamp<std::uint64_t>(decoder.document_size(), 1, expand_piece_bytes)));
    for (;;) {
        stream.next_out = reinterpret_cast<std::uint8_t*>(piece.data());
        stream.avail_out = piece.size();
        const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
        if (stream.total_out > decoder.document_size())
            return lzma_file_too_large;
        write(std::span<const char>(piece.data(), piece.size() - stream.avail_out));
        if (ret == LZMA_STREAM_END)
            break;
        if (ret != LZMA_OK)
            return ret;
    }
    return !decoder.size_known() || stream.total_out == decoder.document_size() ? 0 : LZMA_DATA_ERROR;
}

}  // namespace

int lzma_decompress_file(const std::string& source, const std::string& target)
{
    std::vector<char> compressed;
    read_whole_file(source, compressed, max_compressed_file_bytes);
    document_decoder decoder;
    if (const int ret = decoder.open(compressed, max_lzma_document_bytes); ret != 0)
        return ret;
    // A failure removes what was written; the target stays.
    file_replacement replacement(target);
    if (const int ret = expand_pieces(decoder, [&](std::span<const char> piece) { replacement.write(piece); }); ret != 0)
        return ret == lzma_file_too_large ? LZMA_MEMLIMIT_ERROR : ret;
    replacement.commit();
    return 0;
}

int lzma_expand_file(const std::string& source, anonymous_temp_file& target, std::uint64_t max_bytes)
{
    std::vector<char> compressed;
    read_whole_file(source, compressed, max_compressed_file_bytes);
    // Refused on its word: the decoder never writes more than the header states.
    if (const std::uint64_t stated = compressed.size() >= lzma_header_bytes ? get_le(compressed.data() + 5, 8) : 0;
        stated != lzma_unknown_size && stated > max_bytes)
        return lzma_file_too_large;
    document_decoder decoder;
    if (const int ret = decoder.open(compressed, max_bytes); ret != 0)
        return ret;
    return expand_pieces(decoder, [&](std::span<const char> piece) { target.write(piece); });
}

bool is_lzma_header(const vec<char>& header)
{
    if (header[1] != 0)
        return false;
    if (header[9] == 0)
        return true;
    // A size the writer did not know: all eight bytes set.
    if (header.size() < lzma_header_bytes)
        return false;
    for (std::size_t i = 5; i < lzma_header_bytes; ++i)
        if (static_cast<unsigned char>(header[i]) != 0xFF)
            return false;
    return true;
}

}  // namespace zk46
