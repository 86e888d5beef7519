/*
 * Signal numbers are row positions counted from 1; a name the signals table lacks goes to the base
 * class, and no answer is kept between calls.
 */
#include "zk46db/compiler_binding.h"

#include "zk46db/zk46db.h"

namespace zk46 {

std::int16_t Tcompiler_zk_cfg_binding::LookupSignal(std::string_view name) const
{
    const int row = db->signals.find_row_by_key_text(name);
    if (row >= 0)
        return static_cast<std::int16_t>(row + 1);
    return ConfigBinding::LookupSignal(name);
}

std::int16_t Tcompiler_zk_cfg_binding::GetZoneCount() const
{
    return static_cast<std::int16_t>(db->zones.get_max_zone());
}

std::int16_t Tcompiler_zk_cfg_binding::GetVifModuleCount() const
{
    // With networking off, the count in the table is ignored.
    if (!db->networking_enabled())
        return 0;
    return static_cast<std::int16_t>(db->net.get_cell_value(Tzk46net_table::vif_cards, 0));
}

}  // namespace zk46
