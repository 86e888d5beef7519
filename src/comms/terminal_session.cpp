#include "comms/terminal_session.h"

namespace zk46 {

void Tterminal_session::port_opened(std::string name, int id)
{
    open_port_name = std::move(name);
    open_port_id = id;
}

void Tterminal_session::close_port()
{
    open_port_name.clear();
    open_port_id = -1;
}

Tterminal_session& terminal_session()
{
    static Tterminal_session session;
    return session;
}

bool terminal_is_busy(const Tterminal_session& terminal)
{
    return terminal.sending_document || terminal.capturing_document;
}

}  // namespace zk46
