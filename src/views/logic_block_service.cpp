/*
 * Holds the installed logic-block generator and asks the user to confirm a deletion.
 */
#include "views/logic_block_service.h"

#include "platform/ui.h"

namespace zk46 {

constinit Tinstalled<Tlogic_block_service, none_installed::null> logic_block_service;

bool confirm_logic_block_delete(const std::string& caption)
{
    // Button 0 is the Yes; any other result counts as no.
    return message_dialog("Delete Logic Block\r\n" + caption + "\r\nThis action cannot be undone.",
                          "Yes, Delete it|No, cancel deletion", "", 0, 1, icon_question) == 0;
}

}  // namespace zk46
