#include "app/register_db_types.h"

#include "comms/terminal_session.h"
#include "sim/script_run_session.h"
#include "table/db_types.h"
#include "zk46db/zk46db.h"

namespace zk46 {

void register_db_types()
{
    set_terminal_busy_check([] { return terminal_is_busy(terminal_session()); });
    register_db_type();
    // Every panel document gets its simulation from the program's one maker.
    static Tscript_run_maker simulations;
    simulation_maker.install(&simulations);
}

}  // namespace zk46
