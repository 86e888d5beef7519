/*
 * Checks that a removal monitor which has been given no events returns an empty list of removed
 * ports.
 */
#include "comms/port_monitor.h"

#include <gtest/gtest.h>

namespace zk46 {
namespace {

TEST(PortRemoval, MonitorWithoutEventsReportsNothing)
{
    Tport_removal_monitor monitor;
    EXPECT_TRUE(monitor.removed_ports().empty());
}

}  // namespace
}  // namespace zk46
