// List cells: text stored into each list column of the sample zones in its
// normal form, then read back as items and numbers. The normal form stores
// as itself.

#include "platform/exception.h"
#include "support/sample_document.h"
#include "support/scripted_ui.h"
#include "table/base_table.h"
#include "table/column_def.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    const test::scripted_ui ui;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    test::sample_document document;
    test::test_table& zones = document.zones;
    for (int col = 0; col < zones.get_column_count(); ++col) {
        if (zones.storage_type(col) != ft_string || !(zones.get_column_flags(col) & cf_list))
            continue;
        if (!zones.store_list_text(text, col, 0))
            continue;
        const std::string normal = zones.get_cell_text(col, 0);
        if (!zones.store_list_text(normal, col, 1) || zones.get_cell_text(col, 1) != normal)
            std::abort();
        for (const Tcell_item& item : zones.get_cell_list(col, 0))
            (void)zones.format_list_item(col, item);
        (void)zones.get_cell_item_numbers(col, 0);
        try {
            (void)zones.get_cell_items(col, 0);
        } catch (const Exception&) {
            // An entry that is no integer is reported by name.
        }
    }
    return 0;
}
