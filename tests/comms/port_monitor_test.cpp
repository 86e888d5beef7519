#include "comms/port_monitor.h"
#include "comms/terminal_session.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

TEST(PortRemoval, ClosesOnlyTheTerminalsOwnPort)
{
    Tterminal_session& terminal = terminal_session();
    terminal.port_opened("/dev/ttyUSB0", 3);
    port_removed("/dev/ttyUSB1");
    EXPECT_EQ(terminal.port_name(), "/dev/ttyUSB0");
    EXPECT_EQ(terminal.port_id(), 3);
    port_removed("/dev/ttyUSB0");
    EXPECT_EQ(terminal.port_name(), "");
    EXPECT_EQ(terminal.port_id(), -1);

    // With no port open, an empty name must not match.
    port_removed("");
    EXPECT_EQ(terminal.port_id(), -1);
}

TEST(PortRemoval, MonitorWithoutEventsReportsNothing)
{
    Tport_removal_monitor monitor;
    EXPECT_TRUE(monitor.removed_ports().empty());
}

}  // namespace
}  // namespace zk46
