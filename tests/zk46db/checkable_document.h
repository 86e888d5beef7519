#pragma once

#include "support/panel_site.h"
#include "zk46db/zk46db.h"

namespace zk46::test {

// What a configuration needs to pass the check without a word: an account
// with site configuration access (its key and salt stored as loaded, so no
// key is derived) and a zone in use, which gives group 0, arbitrated here,
// its zone.
inline void make_checkable(Tzk46db& doc)
{
    add_site_account(doc);
    doc.zones.set_cell_text("Zone 1", Tzk46zone_table::zone_name, 0);
    doc.zones.update_links();
}

}  // namespace zk46::test
