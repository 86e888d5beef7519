/*
 * Checks .lzma compression and expansion, on files and in memory, against documents made here and
 * streams from liblzma's own encoder. A typical file test sends text through the fixture's
 * compress, changes bytes of the result if damage is wanted, writes it back to packed and compares
 * the return code and the expanded file. Much turns on the size field at bytes 5 to 12, which may
 * state the true length, a false one, or all ones for unknown. Failures are also checked for what
 * they leave behind.
 */
#include "util/lzma_file.h"
#include "util/range_errors.h"
#include "platform/files.h"
#include "support/packed_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <string>

namespace zk46 {
namespace {

using test::file_content;
using test::file_exists;
using test::put_file;

// A document-like text that compresses well but not trivially.
std::string sample_document(std::size_t bytes)
{
    // The loop passes the wanted length by less than one row, which the 64 spare bytes absorb; the
    // final resize may leave the last row incomplete.
    std::string text;
    text.reserve(bytes + 64);
    for (int row = 0; text.size() < bytes; ++row)
        text += "Zone " + std::to_string(row) + ",Level " + std::to_string(row % 7) + ",\"Evacuate\",1-5,7\n";
    text.resize(bytes);
    return text;
}

// Bytes that do not compress: a simple generator, fixed seed.
std::string noise(std::size_t bytes)
{
    std::string data(bytes, '\0');
    // A xorshift state must not be zero, since zero shifts and xors to zero for ever.
    std::uint32_t x = 2463534242u;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

// Rebuilds the little-endian size from its highest byte down: 88 13 and six zeros give 0x1388, or
// 5000. The unsigned cast keeps a byte such as 0x88 from being sign-extended. The file must hold
// at least 13 bytes.
std::uint64_t stored_size(const std::string& file)
{
    std::uint64_t size = 0;
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(file[5 + static_cast<std::size_t>(i)]);
    return size;
}

// Inverse of stored_size: overwrites the eight bytes in place, lowest first, so a test can make a
// header disagree with its stream.
void store_size(std::string& file, std::uint64_t size)
{
    for (int i = 0; i < 8; ++i)
        file[5 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
}

// A file from the standard .lzma ("alone") encoder: it always ends its stream
// with an end marker and stores the size as unknown.
std::string alone_file(const std::string& data, std::uint32_t lc, std::uint32_t lp, std::uint32_t pb)
{
    lzma_options_lzma options{};
    // The preset also sets lc, lp and pb, so it has to run before the caller's three values are
    // stored.
    lzma_lzma_preset(&options, 1);
    options.lc = lc;
    options.lp = lp;
    options.pb = pb;
    return test::alone_lzma_file(data, options);
}

class LzmaFile : public ::testing::Test {
protected:
    // Leaves the compressed file at packed and returns its bytes, so a test can expand it at once
    // or write a changed copy over it. It reports with EXPECT because the fatal ASSERT macros work
    // only in functions returning void.
    std::string compress(const std::string& data)
    {
        put_file(source, data);
        EXPECT_EQ(lzma_compress_file(source, packed), 0);
        return file_content(packed);
    }

    // Must stay ahead of the three paths, which are initialised from it in declaration order.
    test::temp_folder folder;
    const std::string source = folder.file("doc.zk46");
    const std::string packed = folder.file("doc.zk46.lzma");
    const std::string expanded = folder.file("expanded.zk46");
};

TEST_F(LzmaFile, RoundTripsDocumentsOfEverySize)
{
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"a short text", sample_document(1000)},
        {"larger than the dictionary", sample_document(600 * 1024)},
        {"incompressible", noise(200 * 1024)},
        {"long run of zero bytes", std::string(3 * 1024 * 1024, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = compress(c.data);
        // Stops an incomplete header here, because stored_size reads up to byte 12 unchecked.
        ASSERT_GE(file.size(), lzma_header_bytes);
        EXPECT_EQ(stored_size(file), c.data.size());
        EXPECT_EQ(lzma_decompress_file(packed, expanded), 0);
        EXPECT_EQ(file_content(expanded), c.data);
    }
}

TEST_F(LzmaFile, HeaderIsLaidOutAsTheFormatSays)
{
    const std::string file = compress(sample_document(5000));
    // lc 3, lp 0, pb 2: (2 × 5 + 0) × 9 + 3.
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 0x5D);
    EXPECT_EQ(file[1], 0);
    std::uint32_t dictionary = 0;
    std::memcpy(&dictionary, file.data() + 1, 4);
    EXPECT_GE(dictionary, 4096u);
    // 5000 is 0x1388, stored low byte first. The explicit length is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(file.substr(5, 8), std::string("\x88\x13\0\0\0\0\0\0", 8));
    EXPECT_TRUE(is_lzma_header(vec<char>(file.begin(), file.begin() + 20)));
}

TEST_F(LzmaFile, EmptyDocumentGivesHeaderAndShortStream)
{
    const std::string file = compress("");
    // Even without data the encoder flushes its range coder, so a few bytes follow the header.
    EXPECT_GT(file.size(), lzma_header_bytes);
    EXPECT_LT(file.size(), lzma_header_bytes + 16);
    EXPECT_EQ(file.substr(5, 8), std::string(8, '\0'));
}

TEST(LzmaHeader, RecognisesOnlyCompressedDocuments)
{
    struct Case {
        const char* name;
        std::string first_bytes;
        bool compressed;
    };
    // The 4 GiB size is 2^32, so byte 9 is 1 while bytes 5 to 8 are zero. A set byte 9 is accepted
    // only as part of a size that is all ones, and byte 1 must be zero even then.
    const Case cases[] = {
        {"zip archive", std::string("PK\x03\x04\x14\0\0\0\x08\0\0\0", 12), false},
        {"text document", ";Created by ZkCfg\r\n", false},
        {"text with second byte 0", std::string("A\0BCDEFGHIJ", 11), false},
        {"our header", std::string("\x5D\0\0\x04\0\x88\x13\0\0\0\0\0\0", 13), true},
        {"size of 4 GiB", std::string("\x5D\0\0\x04\0\0\0\0\0\x01\0\0\0", 13), false},
        {"size unknown", std::string("\x5D\0\0\x04\0", 5) + std::string(8, '\xff'), true},
        {"size unknown but byte 1 set", std::string("\x5D\x01\0\x04\0", 5) + std::string(8, '\xff'), false},
        {"byte 9 set, the others not", std::string("\x5D\0\0\x04\0\xff\xff\xff\xff\xff\xff\xff\x7f", 13), false},
        {"size unknown cut to 10 bytes", std::string("\x5D\0\0\x04\0", 5) + std::string(5, '\xff'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_lzma_header(vec<char>(c.first_bytes.begin(), c.first_bytes.end())), c.compressed);
    }
    // Ten bytes are enough for an answer, as the last case shows; nine raise instead of returning
    // false.
    EXPECT_THROW((void)is_lzma_header(vec<char>(9, '\0')), VecRangeErrorException);
}

TEST_F(LzmaFile, DamagedFilesFailWithoutWritingTheTarget)
{
    const std::string document = sample_document(50000);
    const std::string good = compress(document);
    std::string corrupt = good;
    // XOR with a non-zero value is certain to change each of the 60 bytes. They lie behind the
    // 13-byte header, so the damage is in the stream.
    for (std::size_t i = 200; i < 260; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    std::string four_gib = good;
    store_size(four_gib, std::uint64_t{4} << 30);
    std::string too_small = good;
    // The stream still carries the whole document, so one byte is left over when the stated size
    // is reached.
    store_size(too_small, document.size() - 1);
    std::string too_large = good;
    // Here the stream runs out one byte before the stated size, which counts as missing input and
    // not as bad data.
    store_size(too_large, document.size() + 1);
    struct Case {
        const char* name;
        std::string file;
        int result;
    };
    // Input that ends early gives LZMA_BUF_ERROR, contradicting data LZMA_DATA_ERROR. A properties
    // byte of 0xFF is 255, above the highest valid value, (4 × 5 + 4) × 9 + 8 = 224.
    const Case cases[] = {
        {"last bytes cut off", good.substr(0, good.size() - 10), LZMA_BUF_ERROR},
        {"only the header", good.substr(0, lzma_header_bytes), LZMA_BUF_ERROR},
        {"shorter than a header", good.substr(0, 12), lzma_file_too_short},
        {"empty file", "", lzma_file_too_short},
        {"bytes changed in the middle", corrupt, LZMA_DATA_ERROR},
        {"size of 4 GiB", four_gib, LZMA_MEMLIMIT_ERROR},
        // Without a stated size the stream must end with its marker; ours has none.
        {"size unknown", std::string(good).replace(5, 8, 8, '\xff'), LZMA_BUF_ERROR},
        {"size one short", too_small, LZMA_DATA_ERROR},
        {"size one more", too_large, LZMA_BUF_ERROR},
        {"properties out of range", std::string(good).replace(0, 1, 1, '\xff'), LZMA_OPTIONS_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_file(packed, c.file);
        EXPECT_EQ(lzma_decompress_file(packed, expanded), c.result);
        // This test puts nothing at expanded itself, so a file there, or under the .saving name
        // beside it, could only come from a failed call.
        EXPECT_FALSE(file_exists(expanded));
        EXPECT_FALSE(file_exists(expanded + ".saving"));
    }
}

TEST_F(LzmaFile, FailureLeavesAnExistingTargetAsItWas)
{
    const std::string good = compress(sample_document(20000));
    put_file(packed, good.substr(0, good.size() / 2));
    put_file(expanded, "the old document");
    EXPECT_NE(lzma_decompress_file(packed, expanded), 0);
    EXPECT_EQ(file_content(expanded), "the old document");
}

TEST_F(LzmaFile, ExpandsStreamsOfOtherEncodersWithAnyProperties)
{
    const std::string document = sample_document(70000);
    struct Case {
        const char* name;
        std::uint32_t lc, lp, pb;
    };
    // liblzma allows lc + lp up to 4; the last two cases reach that limit, one through each value.
    const Case cases[] = {
        {"defaults", 3, 0, 2},
        {"no literal context", 0, 0, 0},
        {"positions", 0, 4, 4},
        {"four context bits", 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = alone_file(document, c.lc, c.lp, c.pb);
        // For the third case this is (4 × 5 + 4) × 9 + 0 = 216. The cast makes both sides compare
        // as char, which may be signed.
        ASSERT_EQ(file[0], static_cast<char>((c.pb * 5 + c.lp) * 9 + c.lc));
        // The end marker stays after the data; only the size is filled in.
        store_size(file, document.size());
        put_file(packed, file);
        EXPECT_EQ(lzma_decompress_file(packed, expanded), 0);
        EXPECT_EQ(file_content(expanded), document);
    }
}

TEST_F(LzmaFile, ASizeNotStatedIsReadToTheEndMarkerWithinTheBound)
{
    // Streaming compressors write the size as all ones and end the stream
    // with its marker.
    const std::string document = sample_document(90000);
    const std::string file = alone_file(document, 3, 0, 2);
    ASSERT_EQ(file.substr(5, 8), std::string(8, '\xff'));
    ASSERT_TRUE(is_lzma_header(vec<char>(file.begin(), file.begin() + 20)));
    put_file(packed, file);
    EXPECT_EQ(lzma_decompress_file(packed, expanded), 0);
    EXPECT_EQ(file_content(expanded), document);

    std::vector<char> out;
    struct Case {
        const char* name;
        std::uint64_t bound;
        int memory_result;
        int file_result;
    };
    // The bound is inclusive. Beyond it the memory call returns liblzma's code and the file call
    // one of its own.
    const Case cases[] = {
        {"bound above the document", document.size() + 1, 0, 0},
        {"bound of the document's size", document.size(), 0, 0},
        {"bound one short", document.size() - 1, LZMA_MEMLIMIT_ERROR, lzma_file_too_large},
        {"bound far below", 1000, LZMA_MEMLIMIT_ERROR, lzma_file_too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lzma_expand_bytes(file, out, c.bound), c.memory_result);
        // A refused document leaves out empty although the case before filled it. Comparing inside
        // EXPECT_TRUE keeps 90000 bytes out of a failure message.
        EXPECT_TRUE(std::string(out.begin(), out.end()) == (c.memory_result == 0 ? document : ""));
        anonymous_temp_file target;
        EXPECT_EQ(lzma_expand_file(packed, target, c.bound), c.file_result);
        // Unlike the memory call, the file call may leave part of the document in its target when
        // it fails.
        const std::string written = file_content(target.path());
        if (c.file_result == 0)
            EXPECT_TRUE(written == document);
        else
            EXPECT_LE(written.size(), c.bound) << "nothing beyond the bound is written";
    }
    // Cut before its end marker it is damaged, not short.
    EXPECT_EQ(lzma_expand_bytes(std::span<const char>(file.data(), file.size() - 8), out, document.size()),
              LZMA_BUF_ERROR);
}

TEST_F(LzmaFile, BytesAfterTheStreamAreIgnored)
{
    // The stated size ends the document; whatever follows the stream is not read.
    const std::string document = sample_document(40000);
    for (const std::string& tail : {std::string(4, '\0'), std::string("garbage!"), std::string(8, '\xff')}) {
        SCOPED_TRACE(tail.size());
        // compress writes packed itself, so the tail is added by writing the file a second time.
        put_file(packed, compress(document) + tail);
        EXPECT_EQ(lzma_decompress_file(packed, expanded), 0);
        EXPECT_EQ(file_content(expanded), document);
    }
}

TEST(LzmaBytes, RefusesADocumentOverTheCallersLimit)
{
    std::vector<char> packed;
    const std::string document = sample_document(3000);
    ASSERT_EQ(lzma_compress_bytes(document, packed), 0);
    std::vector<char> out;
    EXPECT_EQ(lzma_expand_bytes(packed, out, 2999), LZMA_MEMLIMIT_ERROR);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(lzma_expand_bytes(packed, out, 3000), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), document);
}

TEST(LzmaBytes, HugeStatedSizeOverTinyStreamCostsLittle)
{
    // 1 GiB claimed, a few bytes given: the error comes before memory for the
    // claim is taken (the first guess is bounded by the compressed size).
    std::vector<char> packed;
    ASSERT_EQ(lzma_compress_bytes("abc", packed), 0);
    std::string file(packed.begin(), packed.end());
    // This size is still within the default limit, so the call fails on the missing data and not
    // with LZMA_MEMLIMIT_ERROR.
    store_size(file, max_lzma_document_bytes);
    std::vector<char> out;
    EXPECT_EQ(lzma_expand_bytes(file, out), LZMA_BUF_ERROR);
    EXPECT_TRUE(out.empty());
    EXPECT_LE(out.capacity(), std::size_t{2} << 20);
}

TEST_F(LzmaFile, UnreadableSourceRaisesFileError)
{
    EXPECT_THROW((void)lzma_compress_file(folder.file("missing"), packed), file_error);
    EXPECT_THROW((void)lzma_decompress_file(folder.file("missing"), expanded), file_error);
    // The source must exist here, so that the missing target folder is the only cause left.
    put_file(source, "data");
    EXPECT_THROW((void)lzma_compress_file(source, folder.file("no folder/x.lzma")), file_error);
}

}  // namespace
}  // namespace zk46
