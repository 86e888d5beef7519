// Recognising a file's document type from its content (zip archive, text
// with a marker or header line, compressed document) among the two kinds of
// test documents. The recogniser reads a path, so each input is a file in a
// private folder; a recognised compressed file must come with its expanded copy.

#include "app/document_opener.h"
#include "util/lzma_file.h"
#include "support/opener_fakes.h"
#include "support/temp_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct fixture {
    zk46::test::registered_test_types types;
    zk46::test::temp_folder folder;
    std::string path = folder.file("input.zk46");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The expander sets up a dictionary as large as the size a compressed
    // file states (up to 1 GiB), which the sanitizers' bookkeeping turns
    // into seconds per input. Claims of 16 MiB and more (byte 8 of the
    // size) are left to the lzma_document target, whose limit is small;
    // here they would only report time-outs.
    if (size >= zk46::lzma_header_bytes && data[1] == 0 && data[9] == 0 && data[8] != 0)
        return 0;
    static fixture f;
    zk46::test::put_file(f.path, std::string_view(reinterpret_cast<const char*>(data), size));
    const zk46::Tfile_format format = zk46::recognise_file_format(f.path);
    if (format.error.empty() == (format.type_index < 0))
        std::abort();
    if (format.expanded && format.load_path != format.expanded->path())
        std::abort();
    return 0;
}
