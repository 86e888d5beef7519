#pragma once

#include "platform/installed.h"

#include <string>
#include <vector>

namespace zk46 {

class Tgendb;

// One sub-item of the Edit menu's logic-block submenus. The caption is shown
// as it stands (the window doubles its '&'s); the item's data is the
// definition's file name (Add) or the index of the block's header line in the
// text (Edit and Delete).
struct Tlogic_block_menu_item {
    std::string caption;
    std::string file_name;
    int header_line = -1;

    bool operator==(const Tlogic_block_menu_item&) const = default;
};

// What the three submenus offer now.
struct Tlogic_block_menus {
    bool visible = true;
    // One per definition file, sorted by name.
    std::vector<Tlogic_block_menu_item> add;
    // One per block in the document's default text table, in text order;
    // the Edit and Delete submenus both list them.
    std::vector<Tlogic_block_menu_item> blocks;
};

// The logic-block generator as the document window reaches it: it lives in a
// library above the window's, which the program installs.
class Tlogic_block_service {
public:
    virtual ~Tlogic_block_service() = default;
    [[nodiscard]] virtual Tlogic_block_menus build_logic_block_menus(Tgendb& document) = 0;
    virtual void add_logic_block(Tgendb& document, const std::string& file_name) = 0;
    virtual void edit_logic_block(Tgendb& document, int header_line) = 0;
    virtual void delete_logic_block(Tgendb& document, int header_line) = 0;
};

// Null while none is installed: the submenus stay empty.
extern constinit Tinstalled<Tlogic_block_service, none_installed::null> logic_block_service;

// Asks before a block is deleted; true for "Yes, Delete it".
[[nodiscard]] bool confirm_logic_block_delete(const std::string& caption);

}  // namespace zk46
