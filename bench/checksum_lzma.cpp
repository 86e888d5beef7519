// CRC-32 and LZMA over a 10 MB document, each beside its library's raw speed
// on the same bytes (the anchors): ours must stay within 10% of them.

#include "util/checksum.h"
#include "util/lzma_file.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "xorshift.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Size of the text that each benchmark here works on, before compression. The text and its packed
// form are built once and shared, so a coder and its anchor get equal input. The figures are
// divided by this size, also where the input is the packed form, and the decoding anchors take it
// as the length to expect, so document() must return exactly this many bytes.
constexpr std::size_t document_bytes = 10 * 1000 * 1000;

// Rows of a configuration document: repeated keys, varied values.
const std::string& document()
{
    // Built on the first call and kept until the program ends. The generator starts from its
    // default state, so the text does not depend on which benchmark asks first.
    static const std::string text = [] {
        std::string out;
        // The last row can pass the target by less than its own length, at most 77 bytes, so the
        // spare 256 keep the string from being reallocated.
        out.reserve(document_bytes + 256);
        xorshift32 next;
        while (out.size() < document_bytes) {
            out += "{\"Zone\":" + std::to_string(next() % 600) + ",\"Name\":\"Zone " + std::to_string(next() % 10000) +
                   "\",\"Amplifier\":" + std::to_string(next() % 64) + ",\"Volume\":" + std::to_string(next() % 100) +
                   ",\"Relays\":\"" + std::to_string(next() % 32) + "-" + std::to_string(next() % 32) + "\"},\n";
        }
        // Cuts the last row off mid-way if need be; the coders see only bytes, so the text need
        // not end on a whole row.
        out.resize(document_bytes);
        return out;
    }();
    return text;
}

const std::vector<char>& compressed_document()
{
    // Packed by our own compressor, so it begins with the file header that the raw decoding
    // anchors have to step over. A failure aborts, because there is no benchmark state here to
    // report it to.
    static const std::vector<char> packed = [] {
        std::vector<char> out;
        if (zk46::lzma_compress_bytes(document(), out) != 0)
            std::abort();
        return out;
    }();
    return packed;
}

// On a shared machine the fastest run is the one least disturbed by others.
// The statistic is taken of every figure a run reports, so each figure is one
// where less is faster: the time, and the time per megabyte (a rate in bytes
// per second would have its slowest run picked).
double fastest(const std::vector<double>& runs)
{
    // Needs at least one figure, since the end iterator must not be dereferenced. Figures of 12,
    // 11 and 13 ms give 11.
    return *std::min_element(runs.begin(), runs.end());
}

void report(benchmark::State& state)
{
    // The flags multiply the 10 MB by the iterations, divide by the time and invert the result.
    // With 50 iterations in 1 s that is 500 MB/s, reported as 0.002 s per MB.
    state.counters["s_per_MB"] =
        benchmark::Counter(static_cast<double>(document_bytes) / 1e6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The bytes written to a private sibling of the path, flushed to disk and
// renamed over the path: the least that replacing a file atomically costs.
void replace_file_plainly(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    // The sibling lies in the same directory as the path, so the rename stays within one file
    // system, which rename() requires.
    const std::string sibling = path + ".anchor";
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    // write() may take fewer bytes than it was offered, so the loop goes on from what is done.
    // With size 0 it is skipped and an empty file replaces the target.
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put <= 0)
            std::abort();
        done += static_cast<std::size_t>(put);
    }
    // The order matters: the data must be on disk before the rename makes it visible under the
    // path. The first step that fails stops the chain and aborts.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(sibling.c_str(), path.c_str()) != 0)
        std::abort();
}

// The whole file read with plain read() calls.
void read_file_plainly(const std::string& path, std::vector<std::uint8_t>& out)
{
    // clear() keeps the capacity, so once the first iteration has grown the vector, later reads of
    // the same file need no new memory.
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::uint8_t block[65536];
    // A read may return less than a block, so only the bytes received are appended; the 0 returned
    // at the end of the file stops the loop.
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;)
        out.insert(out.end(), block, block + got);
    ::close(fd);
}

void BM_crc32_update(benchmark::State& state)
{
    const std::string& data = document();
    // The whole document goes through in one call, starting from CRC 0 as the zlib anchor does.
    // DoNotOptimize keeps the compiler from dropping a result that nothing else reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(zk46::crc32_update(data.data(), data.size(), 0));
    report(state);
}
// The library computes the added "min" figure over repetitions, so it takes a run with several of
// them to show it.
BENCHMARK(BM_crc32_update)->ComputeStatistics("min", fastest);

void BM_anchor_zlib_crc32(benchmark::State& state)
{
    const std::string& data = document();
    // crc32_z takes its length as a size_t-wide value, so the size passes without narrowing.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    report(state);
}
BENCHMARK(BM_anchor_zlib_crc32)->ComputeStatistics("min", fastest);

void BM_stream_crc32_file(benchmark::State& state)
{
    const zk46::private_temp_file file;
    zk46::write_whole_file(file.path(), document());
    // The stream is opened once, outside the timing, while the anchor below opens and closes its
    // file in each iteration. Declared after the temporary file, it is also destroyed before it.
    zk46::file_stream stream(file.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(zk46::stream_crc32(stream));
    report(state);
}
BENCHMARK(BM_stream_crc32_file)->ComputeStatistics("min", fastest);

// The same file read with plain read() calls into a 32 KiB buffer, each block
// folded in by zlib: what reading a file costs at the least.
void BM_anchor_read_and_zlib_crc32(benchmark::State& state)
{
    const zk46::private_temp_file file;
    zk46::write_whole_file(file.path(), document());
    std::vector<Bytef> block(32768);
    for (auto _ : state) {
        const int fd = ::open(file.path().c_str(), O_RDONLY);
        uLong crc = 0;
        // Each block continues from the CRC of the one before, which gives the same value as a
        // single pass. With full blocks the 10,000,000 bytes take 305 reads of 32,768 and one of
        // 5,760, then a read of 0 that ends the loop.
        for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;)
            crc = crc32_z(crc, block.data(), static_cast<std::size_t>(got));
        ::close(fd);
        benchmark::DoNotOptimize(crc);
    }
    report(state);
}
BENCHMARK(BM_anchor_read_and_zlib_crc32)->ComputeStatistics("min", fastest);

// liblzma with our settings and nothing else: the raw coder over buffers
// allocated once.
lzma_options_lzma anchor_options()
{
    // The braces zero the extended fields as well; with ext_flags at 0 the encoder writes no end
    // marker, so a decoder has to learn the length some other way.
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 0);
    return options;
}

void BM_lzma_compress_bytes(benchmark::State& state)
{
    // Declared outside the loop so that one vector serves all iterations and any storage it keeps
    // can be used again.
    std::vector<char> out;
    for (auto _ : state) {
        if (zk46::lzma_compress_bytes(document(), out) != 0)
            state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state);
}
BENCHMARK(BM_lzma_compress_bytes)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_anchor_liblzma_raw_encode(benchmark::State& state)
{
    const std::string& data = document();
    // Room for input that grows in coding: 13,333,461 bytes for the 10,000,000. The single
    // lzma_code call below must fit its whole output here, or it does not reach the end of the
    // stream.
    std::vector<std::uint8_t> out(data.size() + data.size() / 3 + 128);
    lzma_options_lzma options = anchor_options();
    // The chain ends at the LZMA_VLI_UNKNOWN entry. It holds a pointer to the options, not a copy,
    // so they must outlive its use.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    for (auto _ : state) {
        // Setting up and freeing the encoder is timed too, once per iteration, while the buffers
        // are not.
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
            state.SkipWithError("encoder");
        stream.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
        stream.avail_in = data.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        // LZMA_FINISH says that no more input follows. LZMA_STREAM_END then means that the input
        // was consumed and the output flushed; a full buffer would return something else and be
        // reported.
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
            state.SkipWithError("encode");
        // Frees what the encoder allocated. SkipWithError does not leave the function, so a failed
        // iteration still gets here.
        lzma_end(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    report(state);
}
BENCHMARK(BM_anchor_liblzma_raw_encode)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_lzma_expand_bytes(benchmark::State& state)
{
    // Fetched before the loop, so that building the packed form is not timed.
    const std::vector<char>& packed = compressed_document();
    std::vector<char> out;
    for (auto _ : state) {
        if (zk46::lzma_expand_bytes(packed, out) != 0)
            state.SkipWithError("expansion failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state);
}
BENCHMARK(BM_lzma_expand_bytes)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_anchor_liblzma_raw_decode(benchmark::State& state)
{
    const std::vector<char>& packed = compressed_document();
    std::vector<std::uint8_t> out(document_bytes);
    lzma_options_lzma options = anchor_options();
    // The decoder is told the exact unpacked length and may still accept an end marker.
    // lzma_set_ext_size splits the 64-bit length over two 32-bit fields.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, document_bytes);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    for (auto _ : state) {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
            state.SkipWithError("decoder");
        // A raw decoder understands only the coded data, so the header is skipped and its length
        // taken off the input size.
        stream.next_in = reinterpret_cast<const std::uint8_t*>(packed.data() + zk46::lzma_header_bytes);
        stream.avail_in = packed.size() - zk46::lzma_header_bytes;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
            state.SkipWithError("decode");
        lzma_end(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    report(state);
}
BENCHMARK(BM_anchor_liblzma_raw_decode)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The whole-file forms, with reading, writing and the flush to disk, timed by
// the clock on the wall: waiting for the disk is part of their cost.
void BM_lzma_compress_file(benchmark::State& state)
{
    const zk46::private_temp_file source;
    const zk46::private_temp_file target;
    // The source is written once, before the timing. The target path is the same in each
    // iteration, so later ones meet the result of the one before.
    zk46::write_whole_file(source.path(), document());
    for (auto _ : state) {
        if (zk46::lzma_compress_file(source.path(), target.path()) != 0)
            state.SkipWithError("compression failed");
    }
    report(state);
}
BENCHMARK(BM_lzma_compress_file)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_lzma_decompress_file(benchmark::State& state)
{
    const zk46::private_temp_file source;
    const zk46::private_temp_file target;
    // The packed form is written with its header, as a complete input for the decompressor.
    zk46::write_whole_file(source.path(), compressed_document());
    for (auto _ : state) {
        if (zk46::lzma_decompress_file(source.path(), target.path()) != 0)
            state.SkipWithError("expansion failed");
    }
    report(state);
}
BENCHMARK(BM_lzma_decompress_file)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// Anchors of the whole-file forms: the same reading, raw coding, writing,
// flush to disk and rename, with nothing else.
void BM_anchor_file_raw_encode(benchmark::State& state)
{
    const zk46::private_temp_file source;
    const zk46::private_temp_file target;
    zk46::write_whole_file(source.path(), document());
    std::vector<std::uint8_t> in;
    // Sized like the in-memory anchor's buffer, but its first lzma_header_bytes are set aside for
    // a header.
    std::vector<std::uint8_t> out(document_bytes + document_bytes / 3 + 128);
    lzma_options_lzma options = anchor_options();
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    for (auto _ : state) {
        read_file_plainly(source.path(), in);
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
            state.SkipWithError("encoder");
        // Set only after the read, which may have moved the vector's storage.
        stream.next_in = in.data();
        stream.avail_in = in.size();
        stream.next_out = out.data() + zk46::lzma_header_bytes;
        stream.avail_out = out.size() - zk46::lzma_header_bytes;
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
            state.SkipWithError("encode");
        // Writes the header's space and the coded bytes. The header is left as zeros, so the file
        // has the size of a real one but serves only to time the writing.
        replace_file_plainly(target.path(), out.data(), zk46::lzma_header_bytes + stream.total_out);
        lzma_end(&stream);
    }
    report(state);
}
BENCHMARK(BM_anchor_file_raw_encode)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_anchor_file_raw_decode(benchmark::State& state)
{
    const zk46::private_temp_file source;
    const zk46::private_temp_file target;
    zk46::write_whole_file(source.path(), compressed_document());
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out(document_bytes);
    lzma_options_lzma options = anchor_options();
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, document_bytes);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    for (auto _ : state) {
        read_file_plainly(source.path(), in);
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
            state.SkipWithError("decoder");
        stream.next_in = in.data() + zk46::lzma_header_bytes;
        // The subtraction is unsigned, so the file must be at least as long as the header; the one
        // written above is.
        stream.avail_in = in.size() - zk46::lzma_header_bytes;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
            state.SkipWithError("decode");
        lzma_end(&stream);
        // The buffer is exactly the document's length, so it is written whole.
        replace_file_plainly(target.path(), out.data(), out.size());
    }
    report(state);
}
BENCHMARK(BM_anchor_file_raw_decode)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

}  // namespace
