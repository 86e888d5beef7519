// Pasting whatever the clipboard holds into a table of every kind of column:
// the table block (checked, then walked) or, when the first byte says so,
// text. The first byte also places the cursor and may select several rows,
// so that a paste fills them.

#include "support/edit_table.h"
#include "support/memory_clipboard.h"
#include "support/sample_document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const char* const rest = reinterpret_cast<const char*>(data) + 1;

    test::memory_clipboard clipboard;
    if (mode & 1)
        clipboard.put({}, std::string(rest, size - 1));
    else
        clipboard.put(std::vector<char>(rest, rest + size - 1), {});

    test::edit_setup setup(test::sample_zone_columns(), test::sample_document::zone_rows);
    setup.table.subrow_owners = {2};
    const int col = (mode >> 1) % setup.table.get_column_count();
    if (mode & 0x80)
        setup.select(col, 1, col, 4);
    else
        setup.put_cursor(col, 1 + (mode >> 5 & 3));
    setup.table.paste();
    return 0;
}
