#pragma once

#include "zk46db/zk46db.h"

namespace zk46::test {

// What a configuration needs to pass the check without a word: an account
// with site configuration access (its key and salt stored as loaded, so no
// key is derived) and a zone in use, which gives group 0, arbitrated here,
// its zone.
inline void make_checkable(Tzk46db& doc)
{
    using pw = Tzk46_passwords_table;
    doc.passwords.set_cell_text("Engineer", pw::user_name, 0);
    doc.passwords.set_cell_text_value("a2V5a2V5a2V5a2V5a2V5a2V5a2U=|AQIDBA==", pw::password, 0);
    doc.passwords.set_cell_text_value("a2V5a2V5a2V5a2V5a2V5a2V5a2U=", pw::password_confirm, 0);
    doc.passwords.set_cell_value(1, pw::site_configuration, 0);
    doc.zones.set_cell_text("Zone 1", Tzk46zone_table::zone_name, 0);
    doc.zones.update_links();
}

}  // namespace zk46::test
