/*
 * Installs the terminal's busy check, which looks up the session afresh at each call, then
 * registers the document types.
 */
#include "app/register_db_types.h"

#include "comms/terminal_session.h"
#include "table/db_types.h"
#include "zk46db/zk46db.h"

namespace zk46 {

void register_db_types()
{
    set_terminal_busy_check([] { return terminal_is_busy(terminal_session()); });
    register_db_type();
}

}  // namespace zk46
